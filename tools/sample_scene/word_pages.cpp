/*
 * Helpers the word pages share: the scene scripts that put the keyboard away, a one-line text box,
 * and a pair of check notes together with the script lines that show and hide them. The notes are
 * named name + "Right" and name + "Wrong", and those are the names both script builders write to,
 * so they must be given the same name as AddCheckNotes.
 */
#include "sample_scene/word_pages.h"

#include "engine/vx_scene.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/vx_label.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_pages.h"

#include <memory>
#include <tuple>

namespace mirelo::sample {

void PutKeyboardAwayOnTaps(TVXScene& scene)
{
    SetPageScript(scene, SceneMacro::OnMouseDown, KeyboardAwayScript);
    // Key 7, Escape: its key-down script runs also while a text field has the
    // focus.
    SetPageScript(scene, 7, KeyboardAwayScript);
}

TVXObjTextfield* AddTextBox(TVXScene& scene, const QString& name, float x, float y, int32_t w, int32_t h,
    int16_t size, uint32_t color, int16_t border, uint32_t borderColor)
{
    auto field = std::make_unique<TVXObjTextfield>();
    field->FName = name;
    field->Fx = x;
    field->Fy = y;
    field->FWidth = w;
    field->FHeight = h;
    field->FFontName = QStringLiteral("DejaVu Sans");
    field->FSize = size;
    field->FBold = false;
    field->FColor = color;
    field->FBorderSize = border;
    field->FBorderColor = borderColor;
    field->FWrapText = false;
    // The local rectangle is worked out from the place and size before the field joins the scene.
    field->UpdateLocalRect();
    return static_cast<TVXObjTextfield*>(scene.AddObject(std::move(field)));
}

void AddCheckNotes(TVXScene& scene, const QString& name, const QString& right, const QString& wrong, float x,
    float y, int32_t w, int32_t h, int16_t size)
{
    // One pass for each note: suffix, text and colour differ, while place and size are shared, so
    // the two notes overlap exactly.
    for (const auto& [suffix, text, color] : {std::tuple {QStringLiteral("Right"), right, NoteRightColor},
             std::tuple {QStringLiteral("Wrong"), wrong, NoteWrongColor}}) {
        TVXObjLabel* note = AddLabel(scene, name + suffix, text, x, y, w, h, size, color);
        note->FVAlign = 1;
        note->FEnabled = false;
    }
}

QString ShowCheckNotesScript(const QString& name, const QString& condition)
{
    // arg(name, condition) fills %1 and %2 in one pass, so a % inside the condition is not filled
    // again; e.g. "FillNote" with "Fill.ResultMark = 1" gives If Fill.ResultMark = 1 and then
    // FillNoteRight.Visible := 1.
    return QStringLiteral("If %2\n%1Right.Visible := 1\n%1Wrong.Visible := 0\nElse\n"
                          "%1Right.Visible := 0\n%1Wrong.Visible := 1\nEndIf")
        .arg(name, condition);
}

QString HideCheckNotesScript(const QString& name)
{
    return QStringLiteral("%1Right.Visible := 0\n%1Wrong.Visible := 0").arg(name);
}

} // namespace mirelo::sample
