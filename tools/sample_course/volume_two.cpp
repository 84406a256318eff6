/*
 * Builds the three pages of volume 2 and lists them for the course. Each page builder hands a
 * heading, an exercise text and a count of parts to `BuildPage`. `BuildPage` lays out the page,
 * adds the exercise, the `Kiểm tra` and `Làm lại` buttons and the note. `VolumeTwoPages` ties each
 * page file to its title, its builder and its colour. The scripts find the exercise and the note
 * by `StarExerciseName` and `StarNoteName`, so the objects must keep those names.
 */
#include "sample_course/volume_two.h"

#include "engine/vx_scene.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/vx_label.h"
#include "sample_scene/exercises_page.h"

namespace mirelo::course {

namespace {

constexpr uint32_t kInk = 0x00402818;
constexpr uint32_t kTextColor = 0x00602010;
constexpr uint32_t kButtonColor = 0x00806020;

// A page: the night's light background, its heading, the exercise of kind T
// given its text (of parts parts to get right), the check and again buttons
// and the note; again runs more after the exercise's own again.
template<typename T>
void BuildPage(TVXScene& scene, const QString& heading, const QString& text, int32_t parts, const QString& again = {})
{
    // The page is set up first, so the heading and the exercise go onto the page's own size and
    // background.
    sample::SetUpPage(scene, QStringLiteral("Night"), 0x00F8EEE6);
    sample::AddLabel(scene, QStringLiteral("Heading"), heading, StarExerciseX, 24, StarExerciseWidth, 44, 24, kInk);
    auto owned = std::make_unique<T>();
    owned->FName = StarExerciseName;
    owned->Fx = StarExerciseX;
    owned->Fy = StarExerciseY;
    owned->SetFontName(QStringLiteral("DejaVu Sans"));
    // The arranger's numbers stand in its fixed number column.
    owned->SetFontSize(17);
    owned->SetFontColor(kTextColor);
    // The scene takes ownership of the object; size and data are then set through the pointer that
    // `AddObject` returns.
    auto* exercise = static_cast<T*>(scene.AddObject(std::move(owned)));
    exercise->SetSize(StarExerciseWidth, StarExerciseHeight);
    exercise->SetDataText(text);
    sample::AddPageButton(scene, QStringLiteral("Check"), QString::fromUtf8("Kiểm tra"), StarCheckX, StarButtonY,
        StarButtonWidth, kButtonColor, sample::CheckScript(StarExerciseName, StarNoteName, parts));
    sample::AddPageButton(scene, QStringLiteral("Again"), QString::fromUtf8("Làm lại"), StarAgainX, StarButtonY,
        StarButtonWidth, kButtonColor,
        sample::AgainScript(StarExerciseName, StarNoteName) + (again.isEmpty() ? QString() : u'\n' + again));
    // The note sits 7 units below the buttons' top, so its text lines up beside them.
    TVXObjLabel* note = sample::AddCheckNote(scene, StarNoteName, StarNoteX, StarButtonY + 7, StarNoteWidth);
    note->FAlign = 0;
}

void BuildSkyPage(TVXScene& scene)
{
    BuildPage<TVXObjConnector>(scene, QString::fromUtf8("Nối mỗi từ với nghĩa của nó."), StarSkyText(), 3);
}

void BuildStarsPage(TVXScene& scene)
{
    BuildPage<TVXObjChecker>(scene, QString::fromUtf8("Đúng hay sai? Chạm 1 lần: sai, 2 lần: đúng."),
        StarTrueFalseText(), 3);
}

void BuildEveningPage(TVXScene& scene)
{
    // The script puts the four given lines at the places 3, 1, 4, 2.
    const QString arrange = sample::ArrangeScript(StarExerciseName, StarEveningLines(), StarEveningTargets);
    BuildPage<TVXObjArranger>(scene, QString::fromUtf8("Sắp xếp buổi tối của em."), StarEveningText(), 4, arrange);
    // The script also runs when the page opens, so the lines start in the same mixed order that
    // `Làm lại` gives.
    sample::SetPageScript(scene, SceneMacro::OnInit, arrange);
}

} // namespace

QString StarSkyText()
{
    return QString::fromUtf8("star\r\nmoon\r\ncloud\\\r\n2,3,1\r\nđám mây\r\nngôi sao\r\nmặt trăng");
}

QString StarTrueFalseText()
{
    // 2 a tick (true), 1 a cross (false).
    return QStringLiteral("2\\We see stars at night.\r\n1\\The moon is a fish.\r\n2\\The sky is dark at night.");
}

QString StarEveningText()
{
    return QStringLiteral("I eat dinner.\r\nI take a bath.\r\nI read a story.\r\nI go to bed.");
}

QStringList StarEveningLines()
{
    return {QStringLiteral("I read a story."), QStringLiteral("I eat dinner."), QStringLiteral("I go to bed."),
        QStringLiteral("I take a bath.")};
}

const std::vector<sample::TSamplePage>& VolumeTwoPages()
{
    // The list is built once, on the first call, and the returned reference stays valid.
    static const std::vector<sample::TSamplePage> pages = {
        { QStringLiteral("sky.gmf"), QString::fromUtf8("Bầu trời"), &BuildSkyPage, 0xFF3A6EA5u },
        { QStringLiteral("stars.gmf"), QString::fromUtf8("Đúng sai"), &BuildStarsPage, 0xFF8A5AB0u },
        { QStringLiteral("evening.gmf"), QString::fromUtf8("Buổi tối"), &BuildEveningPage, 0xFFB0703Au },
    };
    return pages;
}

} // namespace mirelo::course
