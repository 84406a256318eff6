#pragma once

// The caret of the focused object, drawn right after that object by every
// loop that draws objects: the scene's draw pass (its list and a group's
// members) and a scroll box's items.

namespace mirelo {

class TVXDibContext;
class TVXObjBase;
class TVXScene;

// Draws the scene's caret (OnDrawCaret) when obj has the focus and owns the
// caret; the canvas's transform is back at identity afterwards, as the caret
// is drawn in the frame its owner left.
void DrawCaretAfter(TVXScene& scene, const TVXObjBase* obj, TVXDibContext& context);

} // namespace mirelo
