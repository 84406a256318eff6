#include "sample_scene/practice_page.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_list.h"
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

void AddTitle(TVXScene& scene, const QString& name, const QString& text, const TPracticePlace& at)
{
    AddLabel(scene, name, text, at.X, at.Y - 34, at.Width, 30, 17, kInk);
}

// The title above the exercise, and its note under it.
void AddTitleAndNote(TVXScene& scene, const QString& exercise, const QString& text, const TPracticePlace& at)
{
    AddTitle(scene, exercise + QStringLiteral("Title"), text, at);
    AddCheckNote(scene, PracticeNoteName(exercise), at.X, at.Y + float(at.Height) + 2, at.Width)->FAlign = 0;
}

} // namespace

QString PracticeNoteName(const QString& exercise) { return exercise + QStringLiteral("Note"); }

QString PracticeCheckerText()
{
    // 2 a tick (true), 1 a cross (false).
    return QStringLiteral("2\\Fish live in water.\r\n1\\The sun is cold.\r\n2\\A cat has four legs.");
}

QString PracticeConnectorText()
{
    return QString::fromUtf8("cat\r\ndog\r\nbird\\\r\n3,1,2\r\ncon chó\r\ncon chim\r\ncon mèo");
}

QString PracticeGridText()
{
    return QString::fromUtf8("Câu\tĐúng\tSai\r\n10\\Birds can fly.\r\n01\\Fish can walk.\r\n10\\Ice is cold.");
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

    AddTitleAndNote(scene, PracticeCheckerName, QString::fromUtf8("Đúng hay sai? Chạm 1 lần: sai, 2 lần: đúng."), PracticeChecker);
    AddExercise<TVXObjChecker>(scene, PracticeCheckerName, PracticeChecker)->SetDataText(PracticeCheckerText());

    AddTitleAndNote(scene, PracticeConnectorName, QString::fromUtf8("Nối từ với nghĩa."), PracticeConnector);
    AddExercise<TVXObjConnector>(scene, PracticeConnectorName, PracticeConnector)
        ->SetDataText(PracticeConnectorText());

    // One answer a row: the option style.
    AddTitleAndNote(scene, PracticeGridName, QString::fromUtf8("Chọn Đúng hoặc Sai."), PracticeGrid);
    auto* grid = AddExercise<TVXObjMultiChecker>(scene, PracticeGridName, PracticeGrid);
    grid->SetCheckMode(1);
    grid->SetHeaderFontName(QStringLiteral("DejaVu Sans"));
    grid->SetHeaderFontSize(15);
    grid->SetHeaderFontBold(true);
    grid->Grid().SetItemDistance(PracticeGridSpacing);
    grid->SetDataText(PracticeGridText());

    AddTitleAndNote(scene, PracticeArrangerName, QString::fromUtf8("Sắp xếp các câu."), PracticeArranger);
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
