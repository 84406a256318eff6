#pragma once

// The sample page "practice.gmf": the exercise kinds that take their
// exercise as text, on one page of practice for a morning at school.
//   - a status checker (kind 51): true or false for three sentences;
//   - a connector (kind 53): English animal words joined to their Vietnamese;
//   - a multi-check grid (kind 52): yes or no for three sentences;
//   - an arranger (kind 49): four lines of a morning put back in order;
//   - a list box (kind 39) of the days of the week; a tap on a day shows it.
// "Kiểm tra" checks the four exercises at once, "Làm lại" starts them over.

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString PracticePageFile = QStringLiteral("practice.gmf");
inline constexpr uint32_t PracticePageColor = 0xFFC0506Au;
// The page's background ($00BBGGRR).
inline constexpr uint32_t PracticeBackColor = 0x00E8F4FB;
inline const QString PracticeCheckerName = QStringLiteral("TrueFalse");
inline const QString PracticeConnectorName = QStringLiteral("Animals");
inline const QString PracticeGridName = QStringLiteral("YesNo");
inline const QString PracticeArrangerName = QStringLiteral("Morning");
inline const QString PracticeDaysName = QStringLiteral("Days");
inline const QString PracticeDayName = QStringLiteral("Day");

// Where the exercises are (scene units, left, top, width, height).
struct TPracticePlace
{
    float X, Y;
    int32_t Width, Height;
};
inline constexpr TPracticePlace PracticeChecker {120, 60, 520, 200};
inline constexpr TPracticePlace PracticeConnector {680, 60, 530, 200};
inline constexpr TPracticePlace PracticeGrid {120, 330, 520, 190};
inline constexpr TPracticePlace PracticeArranger {680, 330, 340, 190};
inline constexpr TPracticePlace PracticeDays {1040, 330, 170, 190};
inline constexpr float PracticeButtonY = 560;

// The exercises' texts.
QString PracticeCheckerText();
QString PracticeConnectorText();
QString PracticeGridText();
QString PracticeArrangerText();
QString PracticeDaysText();

// Fills an empty scene (with its script runner set) with the page.
void BuildPracticePage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
