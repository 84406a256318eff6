/*
 * Holds the helpers the page builders share, and the list of pages. Buttons and notes are labels
 * added straight to the scene. The check, again and arranging helpers only build script text in
 * the scene's script language. AddPageButton compiles that text into a button's click script.
 * WrittenFiles and SamplePages give the course the files and builders of each page.
 */
#include "sample_scene/sample_pages.h"

#include "sample_scene/character_page.h"
#include "sample_scene/effects_page.h"
#include "sample_scene/rich_page.h"
#include "sample_scene/motion_page.h"
#include "sample_scene/outdoors_page.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/holder_page.h"
#include "sample_scene/picture_page.h"
#include "sample_scene/practice_page.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/sound_data_page.h"
#include "sample_scene/speech_page.h"
#include "sample_scene/text_page.h"
#include "sample_scene/toys_page.h"
#include "sample_scene/worksheet_page.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "objects/vx_background.h"
#include "objects/vx_label.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>

namespace mirelo::sample {

TVXObjLabel* AddPageButton(TVXScene& scene, const QString& name, const QString& text, float x, float y, int32_t w,
    uint32_t fillColor, const QString& script, int32_t h)
{
    auto label = std::make_unique<TVXObjLabel>();
    label->FName = name;
    label->FTextID = text;
    label->Fx = x;
    label->Fy = y;
    label->FWidth = w;
    label->FHeight = h;
    label->FFontSize = 18;
    label->FFontColor = 0x00FFFFFF;
    label->FCurrentColor = 0x00FFFFFF;
    label->FFill = true;
    label->FFillColor = fillColor;
    // The caption in the middle of the face, on one line.
    label->FVAlign = 1;
    label->FWrapText = false;
    // The region matches the face: a 150-wide, 44-high button at (150, 560) covers (150, 560) to
    // (300, 604).
    label->FRegion = {x, y, x + float(w), y + float(h)};
    label->UpdateLocalRect();
    // AddObject hands back the object now held by the scene, so the returned pointer stays usable
    // after the unique_ptr is moved.
    auto* added = static_cast<TVXObjLabel*>(scene.AddObject(std::move(label)));
    // Objects ignore the pointer unless told otherwise: a button takes presses.
    if (!script.isEmpty()) {
        added->SetIgnoreClick(false);
        // The label compiles the script itself into its click slot; with an empty script the label
        // only shows its caption.
        added->SetEventMacro(EventSlotOfCode(ecClick), added->CompileMacroText(script));
    }
    return added;
}

QString NoteAllRight() { return QString::fromUtf8("Đúng hết rồi!"); }

QString NoteSomeRight(int32_t right, int32_t parts)
{
    // NoteSomeRight(2, 3) gives "Đúng 2/3, thử lại nhé".
    return QString::fromUtf8("Đúng %1/%2, thử lại nhé").arg(right).arg(parts);
}

TVXObjLabel* AddCheckNote(TVXScene& scene, const QString& name, float x, float y, int32_t w)
{
    // The note stays blank until a check script writes its Info and FontColor.
    TVXObjLabel* note = AddLabel(scene, name, QString(), x, y, w, 30, 15, NoteRightColor);
    note->FAlign = 2;
    note->FVAlign = 1;
    return note;
}

QString CheckScript(const QString& exercise, const QString& note, int32_t parts)
{
    // NoteSomeRight's words around the count the script works out.
    const QString some = NoteSomeRight(1000, parts);
    const qsizetype at = some.indexOf(QStringLiteral("1000"));
    // The exercise is marked done before its ResultMark is read. ResultMark 1 means all right; any
    // other value is scaled by parts and rounded, so 0.67 with 3 parts shows 2.
    return QStringLiteral("%1.Status := \"Done\"\n"
                          "If %1.ResultMark = 1\n%2.FontColor := %3\n%2.Info := \"%4\"\n"
                          "Else\n%2.FontColor := %5\n%2.Info := \"%6\" + STR(ROUND(%1.ResultMark * %7)) + \"%8\"\n"
                          "EndIf")
        .arg(exercise, note)
        .arg(NoteRightColor)
        .arg(NoteAllRight())
        .arg(NoteWrongColor)
        .arg(some.left(at))
        .arg(parts)
        .arg(some.mid(at + 4));
}

QString AgainScript(const QString& exercise, const QString& note)
{
    return QStringLiteral("%1.Status := \"Redo\"\n%2.Info := \"\"").arg(exercise, note);
}

QString ArrangeScript(const QString& arranger, const QStringList& lines, const QString& targets)
{
    // Line breaks and the backslash as characters: a script's text cannot
    // hold them.
    QStringList parts;
    for (const QString& line : lines)
        parts << QStringLiteral("\"%1\"").arg(line);
    // Shuffling is turned off before the arranger is cleared and refilled. For lines "A" and "B"
    // with targets "2,1", the script ends X.DataText := "A" + CHR(10) + "B" + CHR(92) + "2,1".
    return QStringLiteral("%1.AutoShuffle := 0\nClear %1\n%1.DataText := %2 + CHR(92) + \"%3\"")
        .arg(arranger, parts.join(QStringLiteral(" + CHR(10) + ")), targets);
}

QString ArrangeHint()
{
    return QString::fromUtf8("Chạm chậm 2 lần vào một câu để nhấc lên, rồi chạm vào chỗ mới.");
}

void SetUpPage(TVXScene& scene, const QString& backgroundName, uint32_t color)
{
    // These are the same first steps BuildRichPage takes: the stage size, the view, then a
    // background covering the whole page.
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);
    auto back = std::make_unique<TVXObjBackground>();
    back->FName = backgroundName;
    back->SetSize(PageWidth, PageHeight);
    back->SetColor(color);
    scene.AddObject(std::move(back));
}

void SetPageScript(TVXScene& scene, uint8_t code, const QString& text)
{
    TScriptRunner* runner = scene.ScriptRunner();
    // Without a runner the text is kept as an unparsed macro list.
    scene.SetSceneMacro(code, runner ? runner->ParseMacroText(text, false) : std::make_unique<TMacroList>(text));
}

std::vector<TSampleFile> WrittenFiles(bool (*write)(const QString& folder))
{
    platform::TTempFolder folder(QStringLiteral("mirelo-page-files"));
    // A folder that cannot be made, or a writer that fails, gives an empty list.
    if (!folder.Valid() || !write(folder.Path()))
        return {};
    std::vector<TSampleFile> files;
    // Files come back sorted by name; a file that cannot be opened empties the whole result
    // instead of leaving part of it.
    for (const QString& name : QDir(folder.Path()).entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.FilePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        files.emplace_back(name, file.readAll());
    }
    return files;
}

const std::vector<TSamplePage>& SamplePages()
{
    // Built once, on the first call, and kept for the rest of the run; entries with four fields
    // leave Files null.
    static const std::vector<TSamplePage> pages = {
        { OutdoorsPageFile, QString::fromUtf8("Ngoài trời"), &BuildOutdoorsPage, OutdoorsPageColor },
        { CharacterPageFile, QString::fromUtf8("Nhân vật"), &BuildCharacterPage, CharacterPageColor,
            &CharacterPageFiles },
        { QStringLiteral("text.gmf"), QString::fromUtf8("Chữ viết"), &BuildTextPage, 0xFFC08040u },
        { QStringLiteral("effects.gmf"), QString::fromUtf8("Hiệu ứng"), &BuildEffectsPage, 0xFF5060C0u },
        { QStringLiteral("rich.gmf"), QString::fromUtf8("Hoạt hình"), &BuildRichPage, 0xFF8050C0u },
        { MotionPageFile, QString::fromUtf8("Chuyển động"), &BuildMotionPage, 0xFF7A3FC8u },
        { SpeechPageFile, QString::fromUtf8("Giọng đọc"), &BuildSpeechPage, SpeakerColor },
        { QStringLiteral("exercises.gmf"), QString::fromUtf8("Bài tập"), &BuildExercisesPage, 0xFF2E8B8Bu },
        { WorksheetPageFile, QString::fromUtf8("Ghép từ"), &BuildWorksheetPage, WorksheetPageColor,
            &WorksheetPageFiles },
        { HolderPageFile, QString::fromUtf8("Đọc truyện"), &BuildHolderPage, HolderPageColor, &HolderPageFiles },
        { SoundDataFile, QString::fromUtf8("Âm thanh"), &BuildSoundDataPage, 0xFF3060D0u, &SoundDataFiles },
        { PracticePageFile, QString::fromUtf8("Luyện tập"), &BuildPracticePage, PracticePageColor },
        { PicturePageFile, QString::fromUtf8("Tranh ảnh"), &BuildPicturePage, PicturePageColor, &PicturePageFiles },
        { ToysPageFile, QString::fromUtf8("Đồ chơi"), &BuildToysPage, ToysPageColor, &ToysPageFiles },
    };
    return pages;
}

} // namespace mirelo::sample
