#pragma once

// The sample page "sound-data.gmf": sound and data objects. A dialogue plays
// two tones made here, a low one and a high one; each item's scripts light
// the lamp of its tone while it sounds. A table object opens "scores.odf", a
// table our table writer makes (SoundDataFiles, put beside the page), and the
// page's start script shows the score it reads as a row of stars. A click on
// the play button runs the dialogue again.

#include "sample_scene/sample_pages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString SoundDataFile = QStringLiteral("sound-data.gmf");
inline const QString ScoresTable = QStringLiteral("scores.odf");
// What the table holds: one learner's name and score.
inline const QString ScoreName = QStringLiteral("Lan");
inline constexpr int32_t ScoreValue = 4;

// Object names.
inline const QString DialogueName = QStringLiteral("Talk");
inline const QString LowLampName = QStringLiteral("LowLamp");
inline const QString HighLampName = QStringLiteral("HighLamp");
inline const QString LowGlowName = QStringLiteral("LowGlow");
inline const QString HighGlowName = QStringLiteral("HighGlow");
inline const QString ScoresName = QStringLiteral("Scores");
inline const QString StarsName = QStringLiteral("Stars");
inline const QString PlayName = QStringLiteral("PlayTalk");

// Places on the page (PageWidth x PageHeight scene units).
inline constexpr int32_t LampSize = 120;
inline constexpr float LowLampX = 300;
inline constexpr float HighLampX = 880;
inline constexpr float LampY = 160;
inline constexpr int32_t PlaySize = 96;
inline constexpr float PlayX = 602;
inline constexpr float PlayY = 172;
inline constexpr int32_t ScoreStarSize = 48;
inline constexpr int32_t ScoreStarGap = 12;
inline constexpr float ScoreStarsX = 536;
inline constexpr float ScoreStarsY = 440;

// The colours (framework colours, opaque) and the page's sky ($00BBGGRR).
inline constexpr uint32_t LowColor = 0xFF3060D0u;
inline constexpr uint32_t HighColor = 0xFFE08020u;
inline constexpr uint32_t GlowColor = 0xFFFFF080u;
inline constexpr uint32_t StarColor = 0xFFF0C000u;
inline constexpr uint32_t PlayColor = 0xFF30A040u;
inline constexpr uint32_t PageSky = 0x00E8F4FCu;

// Fills an empty scene with the page.
void BuildSoundDataPage(TVXScene& scene);
// The files the page reads: the score table, made by our table writer.
std::vector<TSampleFile> SoundDataFiles();
// Writes the score table at path; false when it cannot be written.
bool WriteScoresTable(const QString& path);

} // namespace sample
} // namespace mirelo
