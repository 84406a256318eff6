#pragma once

// The exercise mark pictures the exercise kinds hand to their models: the
// scene's own (TVXScene::BitmapCheck, BitmapQA, BitmapConnect, BitmapWrong),
// or, when the host handed the scene none, a set drawn by our code that every
// scene shares, so that a check always shows its marks: boxes, options and
// knobs 40 x 40 units (a fingertip), the wrong mark 20 x 20, all drawn at two
// pixels a unit.
//
// User-interface thread only.

namespace mirelo {

class TDEXImage;
class TVXScene;

// Status and tick boxes: empty, ticked, crossed, wrong.
TDEXImage* SceneCheckMarks(const TVXScene* scene);
// Option boxes: not chosen, chosen, chosen and wrong.
TDEXImage* SceneChoiceMarks(const TVXScene* scene);
// Connection knobs: not joined, joined.
TDEXImage* SceneConnectMarks(const TVXScene* scene);
// The mark over a wrong answer (one frame: a red disc with a white cross).
TDEXImage* SceneWrongMark(const TVXScene* scene);

} // namespace mirelo
