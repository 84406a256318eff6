/*
 * Builds the gap-filling exercise page and the helpers other pages reuse. AddLabel and
 * AddKeyButton create and register labels and three-frame keys, and CheckStrip paints the keys'
 * shared picture. The script functions return the macro text run by the keys and by the page's
 * start. A TVXObjODF, activated by the start script, holds the results table that the check script
 * appends to. WriteResultsTable and ReadResultsTable create and read the same two-field layout
 * outside the scene. BuildExercisesPage passes the key picture's index on to AddChoiceQuestion for
 * the right half.
 */
#include "sample_scene/exercises_page.h"

#include "base/general_types.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/vx_background.h"
#include "objects/vx_button.h"
#include "objects/vx_label.h"
#include "objects/vx_odf.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "platform/bitmap.h"
#include "sample_scene/choice_question.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/word_pages.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace mirelo::sample {

namespace {

// The page's ink ($00BBGGRR).
constexpr uint32_t InkColor = 0x00403020;

} // namespace

TVXObjLabel* AddLabel(TVXScene& scene, const QString& name, const QString& text, float x, float y, int32_t w,
    int32_t h, int16_t size, uint32_t color)
{
    auto label = std::make_unique<TVXObjLabel>();
    label->FName = name;
    label->FTextID = text;
    label->Fx = x;
    label->Fy = y;
    label->FWidth = w;
    label->FHeight = h;
    label->FFontSize = size;
    label->FFontColor = color;
    label->FCurrentColor = color;
    label->FWrapText = false;
    label->FAlign = 0;
    // The label's region covers exactly its box, and FCurrentColor starts equal to the font
    // colour.
    label->FRegion = {x, y, x + float(w), y + float(h)};
    label->UpdateLocalRect();
    return static_cast<TVXObjLabel*>(scene.AddObject(std::move(label)));
}

void AddKeyButton(TVXScene& scene, const QString& name, const QString& caption, float x, float y, int16_t keyPicture,
    const QString& script)
{
    auto key = std::make_unique<TVXObjButton>();
    key->FName = name;
    // The frame count is set before the key is added; position, picture and macro are then set on
    // the object the scene holds.
    key->SetFrames(3);
    auto* button = static_cast<TVXObjButton*>(scene.AddObject(std::move(key)));
    button->Fx = x;
    button->Fy = y;
    button->FID = keyPicture;
    button->SetDibObject(scene.GetDib(keyPicture));
    button->SetStates(1, 1, 2, 2, 3, 3);
    button->SetEventMacro(EventSlotOfCode(ecClick), button->CompileMacroText(script));
    button->UpdateLocalRect();
    // The caption lets presses through to the key.
    TVXObjLabel* label = AddLabel(scene, name + QStringLiteral("Caption"), caption, x, y, ExercisesCheckWidth,
        ExercisesCheckHeight, 18, 0x00FFFFFF);
    label->FAlign = 1;
    label->FVAlign = 1;
}

namespace {

// Three frames (normal, hot, pressed) of a rounded green key.
std::unique_ptr<TDibObject> CheckStrip()
{
    static constexpr uint32_t shades[3] = {0xFF3C9A3Cu, 0xFF52B852u, 0xFF2A702Au};
    const int32_t w = ExercisesCheckWidth;
    const int32_t h = ExercisesCheckHeight;
    return PaintPicture(3 * w, h, [w, h](int32_t px, int32_t y) -> uint32_t {
        // px runs across all three frames: x is the position inside one frame and px / w picks the
        // shade. With w = 160, px = 170 is x = 10 in the hot frame.
        const int32_t x = px % w;
        // Corners cut round with a radius of 10.
        const int32_t cx = x < 10 ? 10 - x : (x >= w - 10 ? x - (w - 11) : 0);
        const int32_t cy = y < 10 ? 10 - y : (y >= h - 10 ? y - (h - 11) : 0);
        if (cx * cx + cy * cy > 100)
            return 0;
        return shades[px / w];
    });
}

} // namespace

QString ExercisesCheckScript()
{
    // The mark is Answer.Equal. The outer If records only an answer that differs from $Kept, so
    // repeated checks of one answer append a single record. The inner If skips recording while the
    // results object is not active. The notes script gets an empty name prefix.
    return KeyboardAwayScript
        + QStringLiteral("\nMark.Value := Answer.Equal\n"
                         "If Answer.Text # $Kept\n"
                         "$Kept := Answer.Text\n"
                         "If %1.Active = 1\n"
                         "odfAppendBlank %1\n"
                         "%1.$LESSON := \"%2\"\n"
                         "%1.$MARK := Answer.Equal\n"
                         "EndIf\n"
                         "EndIf\n")
              .arg(ExercisesResultsName, ExercisesLesson)
        + ShowCheckNotesScript(QString(), QStringLiteral("Answer.Equal = 1"));
}

QString ExercisesAgainScript()
{
    // $Kept is left unchanged, so checking the same answer again after Again appends no new
    // record.
    return KeyboardAwayScript + QStringLiteral("\n%1.Text := \"\"\nMark.Value := 0\n").arg(ExercisesAnswerName)
        + HideCheckNotesScript(QString());
}

QString ExercisesStartScript()
{
    // Activates the results object, then declares $Kept, which the check script compares against.
    return ExercisesResultsName + QStringLiteral(".Active := 1\nGlobal $Kept String");
}

bool WriteResultsTable(const QString& path)
{
    // Never replaces an existing file. Both fields are added and positioned by UpdatePosition
    // before CreateNew. Success needs both a zero state and a successful flush.
    if (QFileInfo::exists(path))
        return false;
    auto fields = std::make_unique<TODFStructure>();
    fields->Add(odfString, QStringLiteral("LESSON"), 20, 0);
    fields->Add(odfByte, QStringLiteral("MARK"), 0, 0);
    fields->UpdatePosition();
    std::unique_ptr<TODFFile> table = TODFFile::CreateNew(path, std::move(fields));
    return table->State() == 0 && table->Flush();
}

std::optional<std::vector<TExerciseResult>> ReadResultsTable(const QString& path)
{
    std::unique_ptr<TODFFile> table = TODFFile::Create(path, fmOpenRead);
    // Both fields are looked up only when the table opened with state 0, and a miss on either
    // returns nullopt. An empty table gives an empty list, not nullopt.
    TStructItem* lesson = table->State() == 0 ? table->GetStructOfName(u"LESSON") : nullptr;
    TStructItem* mark = table->State() == 0 ? table->GetStructOfName(u"MARK") : nullptr;
    if (!lesson || !mark)
        return std::nullopt;
    std::vector<TExerciseResult> results;
    // Records are numbered from 1, and each Go makes record n current before its fields are read.
    // Both values are read as text and trimmed; a mark that is not a number becomes 0 through
    // toInt.
    for (uint32_t n = 1; n <= table->Reccount(); ++n) {
        table->Go(n);
        results.push_back({lesson->GetDataStr().trimmed(), int32_t(mark->GetDataStr().trimmed().toInt())});
    }
    return results;
}

void BuildExercisesPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto back = std::make_unique<TVXObjBackground>();
    back->FName = QStringLiteral("Board");
    back->SetSize(PageWidth, PageHeight);
    back->SetColor(RGBToColor(RedOf(ExercisesPageColor), GreenOf(ExercisesPageColor), BlueOf(ExercisesPageColor)));
    scene.AddObject(std::move(back));

    // The title clear of the course's button back, beside it in the corner.
    AddLabel(scene, QStringLiteral("Title"), QString::fromUtf8("Điền từ còn thiếu"), ExercisesTitleX, 30, 500, 50, 26,
        InkColor);
    AddLabel(scene, QStringLiteral("Hint"), QString::fromUtf8("Gõ từ đúng vào ô rồi bấm Kiểm tra (am, is, are)."),
        ExercisesTitleX, 100, 500, 40, 16, InkColor)
        ->FFontBold = false;
    // The sentence is split into pieces around the answer box. "I" ends at x 330, where the box
    // starts, and "a pupil." starts 10 past the box's right edge, at 540.
    AddLabel(scene, ExercisesQuestionName, QStringLiteral("I"), 300, ExercisesAnswerY, 30, ExercisesAnswerHeight, 24,
        InkColor);
    AddLabel(scene, QStringLiteral("QuestionEnd"), QStringLiteral("a pupil."), ExercisesAnswerX + ExercisesAnswerWidth + 10,
        ExercisesAnswerY, 118, ExercisesAnswerHeight, 24, InkColor);

    // The answer box: one line, English check.
    TVXObjTextfield* field = AddTextBox(scene, ExercisesAnswerName, ExercisesAnswerX, ExercisesAnswerY,
        ExercisesAnswerWidth, ExercisesAnswerHeight, 20, ExercisesAnswerColor, 2, 0x00C08040);
    field->FTextID = ExercisesAnswer;
    field->FRoundSize = 6;
    field->FAlign = 1;
    field->FEnglish = true;
    // The last check's note goes as soon as the answer changes: it spoke of
    // the answer that was there.
    field->SetCustomMacro(1, field->CompileMacroText(HideCheckNotesScript(QString())));

    // The Check and Again buttons, the mark beside them, and the notes under
    // them (room for the whole of the longer one).
    const int16_t key = int16_t(scene.AddDib(CheckStrip(), QStringLiteral("check")));
    // Again sits at 150 + 160 + 12 = 322, the mark caption at 322 + 160 + 20 = 502 and its value
    // 85 further on. Caption and value both sit 6 below the keys' top.
    AddKeyButton(scene, ExercisesCheckName, QString::fromUtf8("Kiểm tra"), ExercisesCheckX, ExercisesCheckY, key,
        ExercisesCheckScript());
    AddKeyButton(scene, ExercisesAgainName, QString::fromUtf8("Làm lại"), ExercisesAgainX, ExercisesCheckY, key,
        ExercisesAgainScript());
    AddLabel(scene, QStringLiteral("MarkCaption"), QString::fromUtf8("Điểm:"), ExercisesMarkX, ExercisesCheckY + 6, 80,
        36, 18, InkColor);
    TVXObjLabel* mark =
        AddLabel(scene, ExercisesMarkName, QString(), ExercisesMarkX + 85, ExercisesCheckY + 6, 60, 36, 18, InkColor);
    mark->FUseValue = true;
    AddCheckNotes(scene, QString(), QString::fromUtf8("Đúng rồi!"), QString::fromUtf8("Chưa đúng, em thử lại nhé."),
        ExercisesNoteX, ExercisesNoteY, ExercisesNoteWidth, ExercisesNoteHeight, 18);

    // The results table, opened for writing when the page starts.
    auto results = std::make_unique<TVXObjODF>();
    results->FName = ExercisesResultsName;
    results->FFileName = ExercisesResultsTable;
    // Writable, so the check script's odfAppendBlank and field assignments can store records.
    results->FReadOnly = false;
    scene.AddObject(std::move(results));
    SetPageScript(scene, SceneMacro::OnInit, ExercisesStartScript());
    PutKeyboardAwayOnTaps(scene);

    // Added last, with the same key picture so its keys match Check and Again.
    AddChoiceQuestion(scene, key);
}

} // namespace mirelo::sample
