#pragma once

// What the sample's pages that take words share (the text page, the exercise
// page, the worksheet page, the holder page and the picture page): the
// on-screen keyboard put away, and the notes that tell a child what a check
// found.
//
// The program slides its keyboard out when a scene's focus goes to nothing
// (or on user event 100). On these pages a tap that no object takes, Escape,
// and every check button put it away; and whatever a child needs while typing
// (the answer boxes, their check buttons and notes) lies above
// KeyboardFreeBottom, which the keyboard leaves in view in every window.

#include "sample_scene/sample_pages.h"

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXObjLabel;
class TVXObjTextfield;
class TVXScene;

namespace sample {

// The keyboard (810 x 233 pixels, shrunk whole in a window narrower than that
// or lower than three times its height) covers a page from y 415 down in a
// window of 1024 x 600, from 443 at 800 x 600, 388 at 912 x 600 (where a band
// lies above the stage), 423 at 1280 x 720 and 497 at 1920 x 1080; in no
// window from 640 x 480 up does it reach above 376.
inline constexpr float KeyboardFreeBottom = 375;

// The script line that puts the on-screen keyboard away.
inline const QString KeyboardAwayScript = QStringLiteral("SetFocus NULL");

// A tap on the page that no object takes, and Escape, put the keyboard away
// (the scene's mouse-down script and its key-down script of Escape).
void PutKeyboardAwayOnTaps(TVXScene& scene);

// A text field of one line, w x h at (x, y), its text in DejaVu Sans of that
// size (regular) and in that colour ($00BBGGRR), with a border of that width
// and colour; added to the scene.
TVXObjTextfield* AddTextBox(TVXScene& scene, const QString& name, float x, float y, int32_t w, int32_t h,
    int16_t size, uint32_t color, int16_t border, uint32_t borderColor);

// A check's two notes at the same place, both hidden until the check: name +
// "Right" in NoteRightColor and name + "Wrong" in NoteWrongColor, bold text of
// that size on one line.
void AddCheckNotes(TVXScene& scene, const QString& name, const QString& right, const QString& wrong, float x,
    float y, int32_t w, int32_t h, int16_t size);
// Script lines that show the right note when condition (a formula) holds and
// the wrong one otherwise; and that hide both.
QString ShowCheckNotesScript(const QString& name, const QString& condition);
QString HideCheckNotesScript(const QString& name);

} // namespace sample
} // namespace mirelo
