#include "sample_scene/practice_page.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_list.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_listbox.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/vx_label.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_pages.h"

namespace mirelo::sample {

namespace {

constexpr uint32_t kInk = 0x00403020;
constexpr uint32_t kButtonColor = 0x006A50C0;
constexpr uint32_t kTextColor = 0x00602010;

// An exercise object of kind T at its place, in the page's font.
template<typename T> T* AddExercise(TVXScene& scene, const QString& name, const TPracticePlace& at)
{
    auto owned = std::make_unique<T>();
    owned->FName = name;
    owned->Fx = at.X;
    owned->Fy = at.Y;
    owned->SetFontName(QStringLiteral("DejaVu Sans"));
    owned->SetFontSize(16);
    owned->SetFontColor(kTextColor);
    auto* obj = static_cast<T*>(scene.AddObject(std::move(owned)));
    obj->SetSize(at.Width, at.Height);
    return obj;
}

// A title of one line in the 30 units above the exercise, or a longer one,
// smaller and wrapped, in the height given.
void AddTitle(TVXScene& scene, const QString& name, const QString& text, const TPracticePlace& at, int32_t h = 30)
{
    TVXObjLabel* title = AddLabel(scene, name, text, at.X, at.Y - float(h) - 4, at.Width, h, h > 30 ? 15 : 17, kInk);
    title->FWrapText = h > 30;
    title->FFontBold = h <= 30;
}

// The title above the exercise, and its note under it.
void AddTitleAndNote(
    TVXScene& scene, const QString& exercise, const QString& text, const TPracticePlace& at, int32_t h = 30)
{
    AddTitle(scene, exercise + QStringLiteral("Title"), text, at, h);
    AddCheckNote(scene, PracticeNoteName(exercise), at.X, at.Y + float(at.Height) + 2, at.Width)->FAlign = 0;
}

} // namespace

QString PracticeNoteName(const QString& exercise) { return exercise + QStringLiteral("Note"); }

QString JoinHint() { return QString::fromUtf8("Kéo chấm tròn cạnh mỗi từ đến chấm tròn cạnh nghĩa của nó."); }

QString TrueFalseGridText(std::initializer_list<TTrueFalseRow> rows)
{
    // A row a sentence: "10" ticks Đúng, "01" Sai; the sentence begins with
    // its number.
    QString text = QString::fromUtf8("Câu\tĐúng\tSai");
    int32_t number = 0;
    for (const TTrueFalseRow& row : rows)
        text += QStringLiteral("\r\n%1\\%2. %3")
                    .arg(row.True ? QStringLiteral("10") : QStringLiteral("01"))
                    .arg(++number)
                    .arg(QString::fromUtf8(row.Sentence));
    return text;
}

QString PracticeCheckerTitle() { return QString::fromUtf8("Câu nào sai? Chạm vào ô của câu đó."); }

QString PracticeCheckerText()
{
    // 1 a cross (false); 0 a box left empty (true).
    return QStringLiteral("0\\Fish live in water.\r\n1\\The sun is cold.\r\n1\\A cat has six legs.");
}

QString PracticeConnectorText()
{
    return QString::fromUtf8("cat\r\ndog\r\nbird\\\r\n3,1,2\r\ncon chó\r\ncon chim\r\ncon mèo");
}

QString PracticeGridText()
{
    return TrueFalseGridText({{true, "Birds can fly."}, {false, "Fish can walk."}, {true, "Ice is cold."}});
}

QString PracticeArrangerText()
{
    return QStringLiteral("I get up.\r\nI brush my teeth.\r\nI eat breakfast.\r\nI go to school.");
}

QStringList PracticeArrangerLines()
{
    return {QStringLiteral("I eat breakfast."), QStringLiteral("I get up."), QStringLiteral("I go to school."),
        QStringLiteral("I brush my teeth.")};
}

QString PracticeDaysText()
{
    return QStringLiteral("Monday\r\nTuesday\r\nWednesday\r\nThursday\r\nFriday\r\nSaturday\r\nSunday");
}

void BuildPracticePage(TVXScene& scene)
{
    SetUpPage(scene, QStringLiteral("Desk"), PracticeBackColor);

    AddTitleAndNote(scene, PracticeCheckerName, PracticeCheckerTitle(), PracticeChecker);
    auto* checker = AddExercise<TVXObjChecker>(scene, PracticeCheckerName, PracticeChecker);
    // A tap crosses a box; two more empty it again.
    checker->SetThreeStates(true);
    checker->SetDataText(PracticeCheckerText());

    AddTitleAndNote(scene, PracticeConnectorName, QString::fromUtf8("Nối từ với nghĩa. ") + JoinHint(),
        PracticeConnector, PracticeConnectorTitleHeight);
    auto* connector = AddExercise<TVXObjConnector>(scene, PracticeConnectorName, PracticeConnector);
    // The word last pressed is not marked: after a check or Làm lại no row
    // stays coloured as if still chosen.
    connector->Matcher().SetHighlightColor(PracticeBackColor);
    connector->Matcher().SetBetweenSpace(JoinSpacing);
    connector->SetDataText(PracticeConnectorText());

    // One answer a row: the option style.
    AddTitleAndNote(scene, PracticeGridName, QString::fromUtf8("Chọn Đúng hoặc Sai."), PracticeGrid);
    auto* grid = AddExercise<TVXObjMultiChecker>(scene, PracticeGridName, PracticeGrid);
    grid->SetCheckMode(1);
    grid->SetHeaderFontName(QStringLiteral("DejaVu Sans"));
    grid->SetHeaderFontSize(15);
    grid->SetHeaderFontBold(true);
    grid->Grid().SetItemDistance(PracticeGridSpacing);
    // The numbers stand in the sentences, clear of a wrong row's mark; the
    // grid's own ones, under the mark, are drawn in the page's colour, and so
    // is the row last pressed, on which they would show.
    grid->Grid().SetNumberColor(PracticeBackColor);
    grid->Grid().SetHighlightColor(PracticeBackColor);
    grid->SetDataText(PracticeGridText());

    // The arranger's title says how a line is moved.
    AddTitleAndNote(scene, PracticeArrangerName, QString::fromUtf8("Sắp xếp các câu. ") + ArrangeHint(),
        PracticeArranger, PracticeArrangerTitleHeight);
    auto* morning = AddExercise<TVXObjArranger>(scene, PracticeArrangerName, PracticeArranger);
    morning->SetDataText(PracticeArrangerText());

    AddTitle(scene, QStringLiteral("DaysTitle"), QString::fromUtf8("Các ngày"), PracticeDays);
    auto* days = AddExercise<TVXObjListBox>(scene, PracticeDaysName, PracticeDays);
    days->List().SetMinimumHeight(PracticeDayRow);
    days->SetText(PracticeDaysText());
    days->SetEventMacro(EventSlotOfCode(ecClick),
        days->CompileMacroText(QStringLiteral("%1.Index := %1.ItemIndex\n%2.Info := %1.Text").arg(PracticeDaysName,
            PracticeDayName)));
    AddLabel(scene, PracticeDayName, QString(), PracticeDays.X, PracticeButtonY, PracticeDays.Width, 44, 18, kInk);

    // The checks: the name and the number of parts of each.
    const std::pair<QString, int32_t> all[] = {{PracticeCheckerName, 3}, {PracticeConnectorName, 3},
        {PracticeGridName, 3}, {PracticeArrangerName, 4}};
    QStringList check, again;
    for (const auto& [name, parts] : all) {
        check << CheckScript(name, PracticeNoteName(name), parts);
        again << AgainScript(name, PracticeNoteName(name));
    }
    // The morning comes back in its first order.
    const QString arrange = ArrangeScript(PracticeArrangerName, PracticeArrangerLines(), PracticeArrangerTargets);
    again << arrange;
    SetPageScript(scene, SceneMacro::OnInit, arrange);
    AddPageButton(scene, QStringLiteral("CheckAll"), QString::fromUtf8("Kiểm tra"), PracticeCheckX, PracticeButtonY,
        PracticeButtonWidth, kButtonColor, check.join(u'\n'));
    AddPageButton(scene, QStringLiteral("AgainAll"), QString::fromUtf8("Làm lại"), PracticeAgainX, PracticeButtonY,
        PracticeButtonWidth, kButtonColor, again.join(u'\n'));
}

} // namespace mirelo::sample
