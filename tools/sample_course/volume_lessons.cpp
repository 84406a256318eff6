#include "sample_course/volume_lessons.h"

#include "engine/vx_scene.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/vx_label.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/practice_page.h"

#include <type_traits>

namespace mirelo::course {

namespace {

constexpr uint32_t kInk = 0x00402818;
constexpr uint32_t kTextColor = 0x00602010;
constexpr uint32_t kButtonColor = 0x00806020;
// The pages' backgrounds ($00BBGGRR): the night's light one, and a pale sky.
constexpr uint32_t kNightColor = 0x00F8EEE6;
constexpr uint32_t kSkyColor = 0x00FAF0DC;

// A page: its light background, its heading, the exercise of kind T given
// its text (of parts parts to get right), the check and again buttons and the
// note; again runs more after the exercise's own again.
template<typename T>
T* BuildPage(TVXScene& scene, uint32_t background, const QString& heading, const QString& text, int32_t parts,
    const QString& again = {})
{
    sample::SetUpPage(scene, QStringLiteral("Paper"), background);
    sample::AddLabel(scene, QStringLiteral("Heading"), heading, OwnExerciseX, 24, OwnExerciseWidth, 44, 24, kInk);
    auto owned = std::make_unique<T>();
    owned->FName = OwnExerciseName;
    owned->Fx = OwnExerciseX;
    owned->Fy = OwnExerciseY;
    owned->SetFontName(QStringLiteral("DejaVu Sans"));
    // The arranger's numbers stand in its fixed number column.
    owned->SetFontSize(17);
    owned->SetFontColor(kTextColor);
    auto* exercise = static_cast<T*>(scene.AddObject(std::move(owned)));
    exercise->SetSize(OwnExerciseWidth, OwnExerciseHeight);
    if constexpr (std::is_same_v<T, TVXObjMultiChecker>) {
        // One answer a row, the header's words bold.
        exercise->SetCheckMode(1);
        exercise->SetHeaderFontName(QStringLiteral("DejaVu Sans"));
        exercise->SetHeaderFontSize(16);
        exercise->SetHeaderFontBold(true);
        // Rows a finger high: a row's whole Đúng and Sai cells take the tap.
        exercise->Grid().SetItemDistance(sample::PracticeGridSpacing);
        // The numbers stand in the sentences, clear of a wrong row's mark;
        // the grid's own ones, under the mark, are drawn in the page's
        // colour, and so is the row last pressed, on which they would show.
        exercise->Grid().SetNumberColor(background);
        exercise->Grid().SetHighlightColor(background);
    }
    if constexpr (std::is_same_v<T, TVXObjConnector>) {
        // The word last pressed is not marked: after a check or Làm lại no
        // row stays coloured as if still chosen.
        exercise->Matcher().SetHighlightColor(background);
        // Room between the columns for both buttons and the line.
        exercise->Matcher().SetBetweenSpace(sample::JoinSpacing);
    }
    exercise->SetDataText(text);
    sample::AddPageButton(scene, QStringLiteral("Check"), QString::fromUtf8("Kiểm tra"), OwnCheckX, OwnButtonY,
        OwnButtonWidth, kButtonColor, sample::CheckScript(OwnExerciseName, OwnNoteName, parts));
    sample::AddPageButton(scene, QStringLiteral("Again"), QString::fromUtf8("Làm lại"), OwnAgainX, OwnButtonY,
        OwnButtonWidth, kButtonColor,
        sample::AgainScript(OwnExerciseName, OwnNoteName) + (again.isEmpty() ? QString() : u'\n' + again));
    TVXObjLabel* note = sample::AddCheckNote(scene, OwnNoteName, OwnNoteX, OwnButtonY + 7, OwnNoteWidth);
    note->FAlign = 0;
    return exercise;
}

// An arranging page: its lines given in the same mixed order at the start and
// at every Làm lại.
void BuildArrangePage(TVXScene& scene, uint32_t background, const QString& heading, const QString& text,
    const QStringList& lines)
{
    const QString arrange = sample::ArrangeScript(OwnExerciseName, lines, OwnArrangeTargets);
    BuildPage<TVXObjArranger>(scene, background, heading, text, int32_t(lines.size()), arrange);
    // Under the heading: how a line is moved.
    sample::AddLabel(scene, QStringLiteral("Hint"), sample::ArrangeHint(), OwnExerciseX, OwnHintY, OwnExerciseWidth,
        OwnExerciseY - OwnHintY, 16, kInk)
        ->FFontBold = false;
    sample::SetPageScript(scene, SceneMacro::OnInit, arrange);
}

// A matching page: under its heading, as on the arranging pages, the line
// that says how a word is joined to its meaning.
void BuildJoinPage(TVXScene& scene, uint32_t background, const QString& text)
{
    BuildPage<TVXObjConnector>(scene, background, QString::fromUtf8("Nối mỗi từ với nghĩa của nó."), text, 3);
    sample::AddLabel(scene, QStringLiteral("Hint"), sample::JoinHint(), OwnExerciseX, OwnHintY, OwnExerciseWidth,
        OwnExerciseY - OwnHintY, 16, kInk)
        ->FFontBold = false;
}

void BuildSkyPage(TVXScene& scene) { BuildJoinPage(scene, kNightColor, StarSkyText()); }

void BuildStarsPage(TVXScene& scene)
{
    BuildPage<TVXObjMultiChecker>(scene, kNightColor, QString::fromUtf8("Đúng hay sai? Chọn Đúng hoặc Sai cho mỗi câu."),
        StarTrueFalseText(), 3);
}

void BuildEveningPage(TVXScene& scene)
{
    BuildArrangePage(scene, kNightColor, QString::fromUtf8("Sắp xếp buổi tối của em."), StarEveningText(),
        StarEveningLines());
}

void BuildWeatherPage(TVXScene& scene) { BuildJoinPage(scene, kSkyColor, SkyWeatherText()); }

void BuildBirdsPage(TVXScene& scene)
{
    BuildPage<TVXObjMultiChecker>(scene, kSkyColor, QString::fromUtf8("Chọn Đúng hoặc Sai cho mỗi câu."),
        SkyBirdsText(), 3);
}

void BuildRainbowPage(TVXScene& scene)
{
    BuildArrangePage(scene, kSkyColor, QString::fromUtf8("Sắp xếp một ngày mưa."), SkyRainbowText(),
        SkyRainbowLines());
}

} // namespace

QString StarSkyText()
{
    return QString::fromUtf8("star\r\nmoon\r\ncloud\\\r\n2,3,1\r\nđám mây\r\nngôi sao\r\nmặt trăng");
}

QString StarTrueFalseText()
{
    return sample::TrueFalseGridText(
        {{true, "We see stars at night."}, {false, "The moon is a fish."}, {true, "The sky is dark at night."}});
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

QString SkyWeatherText()
{
    return QString::fromUtf8("sun\r\nrain\r\nwind\\\r\n3,1,2\r\nmưa\r\ngió\r\nmặt trời");
}

QString SkyBirdsText()
{
    return sample::TrueFalseGridText(
        {{true, "Birds have wings."}, {false, "A kite is a bird."}, {true, "Planes fly in the sky."}});
}

QString SkyRainbowText()
{
    return QStringLiteral("Dark clouds come.\r\nIt rains.\r\nThe sun comes out.\r\nWe see a rainbow.");
}

QStringList SkyRainbowLines()
{
    return {QStringLiteral("The sun comes out."), QStringLiteral("Dark clouds come."),
        QStringLiteral("We see a rainbow."), QStringLiteral("It rains.")};
}

// The lessons' titles differ from the volumes' names ("Bầu trời" is volume
// 3's).
const std::vector<sample::TSamplePage>& VolumeTwoPages()
{
    static const std::vector<sample::TSamplePage> pages = {
        { QStringLiteral("sky.gmf"), QString::fromUtf8("Trời đêm"), &BuildSkyPage, 0xFF3A6EA5u },
        { QStringLiteral("stars.gmf"), QString::fromUtf8("Đúng sai"), &BuildStarsPage, 0xFF8A5AB0u },
        { QStringLiteral("evening.gmf"), QString::fromUtf8("Buổi tối"), &BuildEveningPage, 0xFFB0703Au },
    };
    return pages;
}

const std::vector<sample::TSamplePage>& VolumeThreePages()
{
    static const std::vector<sample::TSamplePage> pages = {
        { QStringLiteral("weather.gmf"), QString::fromUtf8("Thời tiết"), &BuildWeatherPage, 0xFF2F7FA8u },
        { QStringLiteral("birds.gmf"), QString::fromUtf8("Chim bay"), &BuildBirdsPage, 0xFF4E8A3Eu },
        { QStringLiteral("rainbow.gmf"), QString::fromUtf8("Cầu vồng"), &BuildRainbowPage, 0xFFA8503Au },
    };
    return pages;
}

} // namespace mirelo::course
