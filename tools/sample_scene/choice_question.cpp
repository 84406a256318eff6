/*
 * Builds the multiple-choice question on the right of the exercise page. It adds a title label, a
 * TVXObjExerQA filled from ChoiceText, check and redo keys whose click macros are the two scripts
 * below, a mark label and the right/wrong notes. Each script begins with KeyboardAwayScript, so
 * every press puts the on-screen keyboard away before anything else runs.
 */
#include "sample_scene/choice_question.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "exercise/exer_qas.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/vx_label.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/word_pages.h"

namespace mirelo::sample {

namespace {

constexpr uint32_t InkColor = 0x00403020;
constexpr uint32_t QuestionColor = 0x00602010;

} // namespace

QString ChoiceCheckScript()
{
    // The literal begins and ends with a newline so its lines stay separate from
    // KeyboardAwayScript and the notes script. The mark is ResultMark scaled by 10, and the notes
    // script is given Choice.ResultMark = 1 as its test.
    return KeyboardAwayScript + QStringLiteral("\nChoice.Status := \"Done\"\nChoiceMark.Value := Choice.ResultMark * 10\n")
        + ShowCheckNotesScript(ChoiceNotesName, QStringLiteral("Choice.ResultMark = 1"));
}

QString ChoiceRedoScript()
{
    // Mirrors the check script: Status becomes "Redo", the mark goes back to 0 and the notes are
    // hidden.
    return KeyboardAwayScript + QStringLiteral("\nChoice.Status := \"Redo\"\nChoiceMark.Value := 0\n")
        + HideCheckNotesScript(ChoiceNotesName);
}

void AddChoiceQuestion(TVXScene& scene, int16_t keyPicture)
{
    AddLabel(scene, QStringLiteral("ChoiceTitle"), QString::fromUtf8("Chọn câu trả lời đúng"), ChoiceX, 30, 500, 50,
        26, InkColor);

    auto qa = std::make_unique<TVXObjExerQA>();
    qa->FName = ChoiceName;
    qa->Fx = ChoiceX;
    qa->Fy = ChoiceY;
    qa->SetSize(ChoiceWidth, ChoiceHeight);
    qa->SetFontName(QStringLiteral("DejaVu Sans"));
    qa->SetFontSize(16);
    qa->SetFontColor(QuestionColor);
    // Room for a number and its full stop on one line.
    qa->QA().SetNumberWidth(34);
    qa->SetDataText(ChoiceText);
    qa->UpdateLocalRect();
    // A tap on the question is one beside the answer box.
    TVXObjBase* question = scene.AddObject(std::move(qa));
    // The macro is compiled through the object the scene now holds, because qa was moved into
    // AddObject.
    question->SetEventMacro(EventSlotOfCode(ecClick), question->CompileMacroText(KeyboardAwayScript));

    AddKeyButton(scene, ChoiceCheckName, QString::fromUtf8("Kiểm tra"), ChoiceCheckX, ChoiceCheckY, keyPicture,
        ChoiceCheckScript());
    AddLabel(scene, QStringLiteral("ChoiceMarkCaption"), QString::fromUtf8("Điểm:"), ChoiceCheckX, 220, 80, 36, 18,
        InkColor);
    TVXObjLabel* mark = AddLabel(scene, ChoiceMarkName, QString(), ChoiceCheckX + 85, 220, 60, 36, 18, InkColor);
    // FUseValue lets the check script's ChoiceMark.Value assignments show on this label, which
    // starts empty.
    mark->FUseValue = true;
    AddKeyButton(scene, ChoiceRedoName, QString::fromUtf8("Làm lại"), ChoiceCheckX, ChoiceRedoY, keyPicture,
        ChoiceRedoScript());
    AddCheckNotes(scene, ChoiceNotesName, QString::fromUtf8("Đúng hết rồi!"), QString::fromUtf8("Còn câu sai."),
        ChoiceCheckX, ChoiceNoteY, ChoiceNoteWidth, ChoiceNoteHeight, 18);
}

} // namespace mirelo::sample
