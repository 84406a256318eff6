/*
 * Scripts use these formula functions to reach the running scene: they find, count and create
 * objects, test collisions and view bounds, start path moves, read and set animation values, do
 * line geometry, draw and measure text, read list and label items, manage drawn cursors and query
 * the host and the scene's files. Each handler gets the engine scene through the call's context,
 * evaluates its arguments in order, and returns its kind with the output untouched, or at a preset
 * -1, when the scene, the count or an argument does not fit. Object arguments are weak references,
 * so a handler reads an object again after later arguments run, since those may free it.
 * RegisterSceneFunctions binds the names to the handlers.
 */
#include "script/formula_fn_scene.h"

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_path.h"
#include "engine/vx_scene.h"
#include "equation/geometry.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/paths.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"

#include <QFileInfo>

#include <algorithm>

namespace mirelo {

namespace {

// A date counts as a number here, since both kinds carry their value in FNumber.
bool IsNumberKind(uint8_t kind)
{
    return kind == vk::kNumber || kind == vk::kDate;
}

// Handlers that need the scene return their default kind when this gives null.
TVXScene* SceneOf(TFormulaCall& call)
{
    TFormulaScene* scene = call.Context().FScene;
    return scene ? scene->VXScene() : nullptr;
}

// Argument i as a weak reference to a scene object: empty for another kind,
// a missing argument or an object freed since it was named. Later arguments
// may run scripts that free it: read it again after evaluating them.
TVXObjRef ObjectArg(TFormulaCall& call, int i)
{
    TFormulaValue v;
    if (call.Evaluate(i, v) != vk::kObject)
        return {};
    return v.FObject;
}

// Arguments first .. first + n - 1 as numbers; false when one is no number.
bool NumberArgs(TFormulaCall& call, int first, int n, double* values)
{
    // The count is checked before any argument runs; on the first argument that is no number, the
    // ones after it are not evaluated at all.
    if (!ArgsAtLeast(call, first + n))
        return false;
    for (int i = 0; i < n; ++i) {
        TFormulaValue v;
        if (!IsNumberKind(call.Evaluate(first + i, v)))
            return false;
        values[i] = v.FNumber;
    }
    return true;
}

// Arguments first .. first + n - 1 rounded from their number outputs,
// whatever their kinds (a text or no value counts 0).
void RoundedArgs(TFormulaCall& call, int first, int n, int32_t* values)
{
    // There is no count check here, so callers check ArgsAtLeast first; every argument in the
    // range runs, even after one that gave no number.
    for (int i = 0; i < n; ++i) {
        TFormulaValue v;
        call.Evaluate(first + i, v);
        values[i] = Round(v.FNumber);
    }
}

// Argument i as text; false for any other kind, leaving text as it was.
bool TextArg(TFormulaCall& call, int i, QString& text)
{
    TFormulaValue v;
    if (call.Evaluate(i, v) != vk::kText)
        return false;
    text = v.FText;
    return true;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: Left/Right
// 0..10 and 10..20 give max 10 < min 10, which is false.
bool Overlap(const TRectF& a, const TRectF& b)
{
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right)
        && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// ---- finding and creating objects -----------------------------------------

uint8_t FnGetObject(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue v;
    TVXScene* scene = SceneOf(call);
    // A text argument names the object; with another kind or no scene the output object stays
    // unset, but the kind is still object.
    if (call.EvaluateAll(v) == vk::kText && scene)
        out.SetObject(scene->GetObjectName(v.FText));
    return vk::kObject;
}

uint8_t FnGetContainer(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    TFormulaValue v;
    // The container is what the scene's SearchObjBelow gives for the object; an object that is
    // already gone gives none.
    if (call.EvaluateAll(v) == vk::kObject && scene && v.FObject)
        out.SetObject(scene->SearchObjBelow(v.FObject.Get()));
    return vk::kObject;
}

uint8_t FnGetFocus(TFormulaCall& call, TFormulaValue& out)
{
    if (TVXScene* scene = SceneOf(call))
        out.SetObject(scene->FocusedObj());
    return vk::kObject;
}

// The container the first argument names: a number, an empty name or no
// object stand for the scene (FScene set); a name is looked up; an object
// stands for itself (FObject). Neither for an unknown name or another kind.
struct TContainer {
    bool FScene = false;
    TVXObjRef FObject;
};

TContainer ContainerArg(TFormulaCall& call, TVXScene& scene)
{
    TFormulaValue v;
    TContainer c;
    const uint8_t kind = call.Evaluate(0, v);
    // A number or date stands for the scene, whatever its value.
    if (IsNumberKind(kind)) {
        c.FScene = true;
    } else if (kind == vk::kText) {
        if (v.FText.isEmpty())
            c.FScene = true;
        else
            c.FObject = scene.GetObjectName(v.FText);
    } else if (kind == vk::kObject) {
        c.FObject = v.FObject;
        // An object argument that is already gone falls back to the scene, unlike an unknown name,
        // which gives neither.
        c.FScene = !c.FObject;
    }
    return c;
}

// The container's object list: the scene's, or the object's own (null when it
// has none or is gone).
const TVXObjList* ListOf(const TContainer& c, TVXScene& scene)
{
    if (c.FScene)
        return &scene.Objects();
    TVXObjBase* obj = c.FObject.Get();
    // An object with no list of its own gives null, so the callers leave their output unset.
    return obj ? obj->GetObjectList() : nullptr;
}

uint8_t FnGetObjCount(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    if (!ArgsAtLeast(call, 1) || !scene)
        return vk::kNumber;
    // With neither the scene nor a live object (an unknown name or another kind) the count stays
    // at its default.
    if (const TVXObjList* list = ListOf(ContainerArg(call, *scene), *scene))
        out.FNumber = double(list->size());
    return vk::kNumber;
}

uint8_t FnGetObjectOf(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    if (!ArgsAtLeast(call, 2) || !scene)
        return vk::kObject;
    const TContainer container = ContainerArg(call, *scene);
    double n = 0;
    if (!NumberArgs(call, 1, 1, &n))
        return vk::kObject;
    // Read after the index ran: it may have changed the list.
    const TVXObjList* list = ListOf(container, *scene);
    // The index counts from 1 and is rounded: 2.6 becomes 3 and picks entry 2; 0, negatives or
    // anything past the list's size give no object.
    const int64_t index = Round64(n);
    if (list && index >= 1 && index <= int64_t(list->size()))
        out.SetObject((*list)[size_t(index - 1)].get());
    return vk::kObject;
}

uint8_t FnNewObjectFrom(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    TFormulaValue v;
    // New objects are refused while the scene is in design mode.
    if (call.EvaluateAll(v) != vk::kObject || !scene || !v.FObject || scene->Designing)
        return vk::kObject;
    out.SetObject(scene->NewFrom(v.FObject.Get()));
    return vk::kObject;
}

// ---- positions and collisions ---------------------------------------------

// Exactly two scene objects.
bool TwoObjects(TFormulaCall& call, TVXObjBase*& a, TVXObjBase*& b)
{
    if (!ArgsExactly(call, 2))
        return false;
    TVXObjRef first = ObjectArg(call, 0);
    if (!first)
        return false;
    // The second argument runs before either object is read, so a first object it frees makes a
    // null and the call fails.
    TVXObjRef second = ObjectArg(call, 1);
    a = first.Get();
    b = second.Get();
    return a && b;
}

uint8_t FnCollided(TFormulaCall& call, TFormulaValue& out)
{
    TVXObjBase* a = nullptr;
    TVXObjBase* b = nullptr;
    // On failure the output keeps whatever number it held.
    if (TwoObjects(call, a, b))
        out.FNumber = a->IsCollidedWith(b) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnIntersect(TFormulaCall& call, TFormulaValue& out)
{
    TVXObjBase* a = nullptr;
    TVXObjBase* b = nullptr;
    if (TwoObjects(call, a, b))
        out.FNumber = Overlap(a->ObjRect(), b->ObjRect()) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnIsInView(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    if (!ArgsExactly(call, 1) || !scene)
        return vk::kNumber;
    // The object's rectangle is tested against the scene's visible bounds, with the same strict
    // edges as Overlap.
    if (TVXObjRef obj = ObjectArg(call, 0))
        out.FNumber = Overlap(obj->ObjRect(), scene->VisibleBounds()) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnPtInRect(TFormulaCall& call, TFormulaValue& out)
{
    double v[6] = {};
    if (!NumberArgs(call, 0, 6, v))
        return vk::kBoolean;
    const int32_t x = Round(v[0]);
    const int32_t y = Round(v[1]);
    // The arguments are x, y, left, top, right, bottom. Left and top are inside but right and
    // bottom are not: x = 10 with left 0 and right 10 is outside.
    const bool inside = Round(v[2]) <= x && x < Round(v[4]) && Round(v[3]) <= y && y < Round(v[5]);
    out.FNumber = inside ? 1 : 0;
    return vk::kBoolean;
}

uint8_t FnAlphaAt(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    if (!obj)
        return vk::kNumber;
    int32_t p[2] = {};
    RoundedArgs(call, 1, 2, p);
    // The rounded coordinates go to AlphaAt as floats, so fractional positions snap to whole
    // pixels.
    out.FNumber = obj->AlphaAt(float(p[0]), float(p[1]));
    return vk::kNumber;
}

// ---- paths and animated values --------------------------------------------

uint8_t FnMoveOnLine(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 6))
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    if (!obj)
        return vk::kNumber;
    int32_t p[5] = {};
    RoundedArgs(call, 1, 5, p);
    // The five coordinates may have run a script that freed the object, so the weak reference is
    // checked again.
    if (!obj)
        return vk::kNumber;
    // Moving stops before the path is rebuilt as a line without rotation and starts again after,
    // so the object follows only the new line.
    obj->StopPathMoving();
    TVXPathObject& path = obj->PathObject();
    path.EnableRotating = false;
    path.CreateLinear(p[0], p[1], p[2], p[3], p[4]);
    obj->StartPathMoving();
    // 1 marks a started move; every refusal leaves the output as it was.
    out.FNumber = 1;
    return vk::kNumber;
}

uint8_t FnMoveByPath(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 5))
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    if (!obj)
        return vk::kNumber;
    TVXObjRef mover = ObjectArg(call, 1);
    // The mover must have the path mover interface; this is checked before its coordinates run and
    // cast again after them, since they may free it.
    if (!dynamic_cast<IVXPathMoverKind*>(mover.Get()))
        return vk::kNumber;
    int32_t p[3] = {};
    RoundedArgs(call, 2, 3, p);
    auto* path = dynamic_cast<IVXPathMoverKind*>(mover.Get());
    if (!obj || !path)
        return vk::kNumber;
    obj->StopPathMoving();
    TVXPathObject& own = obj->PathObject();
    // The mover's points are copied with the rounded offset p[0], p[1]; a non-zero third number
    // turns rotation along the path on.
    own.CreateFromPathMover(path->PathPoints(), TPointF { float(p[0]), float(p[1]) });
    own.EnableRotating = p[2] != 0;
    obj->StartPathMoving();
    out.FNumber = 1;
    return vk::kNumber;
}

uint8_t FnSetAnimateValue(TFormulaCall& call, TFormulaValue& out)
{
    // -1 marks a refused call; otherwise the result is 1 or 0 as SetAnimationValue accepts or
    // rejects the setting.
    out.FNumber = -1;
    if (!ArgsAtLeast(call, 4))
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    QString name;
    QString setting;
    if (!obj || !TextArg(call, 1, name) || !TextArg(call, 2, setting))
        return vk::kNumber;
    TFormulaValue v;
    // The value must be a number or date; it is passed on as a float.
    if (!IsNumberKind(call.Evaluate(3, v)))
        return vk::kNumber;
    if (!obj)
        return vk::kNumber;
    out.FNumber = obj->SetAnimationValue(name, setting, float(v.FNumber)) ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnGetAnimateValue(TFormulaCall& call, TFormulaValue& out)
{
    // -1 marks a refused call; otherwise the output is the object's value for that name and
    // setting.
    out.FNumber = -1;
    if (!ArgsAtLeast(call, 3))
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    QString name;
    QString setting;
    if (!obj || !TextArg(call, 1, name) || !TextArg(call, 2, setting))
        return vk::kNumber;
    if (!obj)
        return vk::kNumber;
    out.FNumber = obj->GetAnimationValue(name, setting);
    return vk::kNumber;
}

// ---- line geometry --------------------------------------------------------

uint8_t FnEndLinePointOfAngle(TFormulaCall& call, TFormulaValue& out)
{
    // Slots: angle, start x, start y, then an optional left, top, right, bottom of the bounding
    // rectangle.
    double v[7] = {};
    if (!NumberArgs(call, 0, 3, v))
        return vk::kText;
    TRect r;
    // With seven or more arguments the rectangle comes from arguments 3 to 6; otherwise it is the
    // scene's view from 0, 0, and with no scene it stays a default TRect.
    if (call.Count() >= 7) {
        if (!NumberArgs(call, 3, 4, v + 3))
            return vk::kText;
        r = TRect { Round(v[3]), Round(v[4]), Round(v[5]), Round(v[6]) };
    } else if (TVXScene* scene = SceneOf(call)) {
        r = TRect { 0, 0, scene->ViewWidth(), scene->ViewHeight() };
    }
    // The angle is used unrounded; only the start point is rounded.
    const TPoint p = RayRectExit(v[0], Round(v[1]), Round(v[2]), r);
    // The two coordinates are joined by a carriage return and line feed, for example
    // "X=120\r\nY=0".
    out.FText = QStringLiteral("X=%1\r\nY=%2").arg(p.X).arg(p.Y);
    return vk::kText;
}

uint8_t FnAngleOfLine(TFormulaCall& call, TFormulaValue& out)
{
    double v[4] = {};
    // The points are rounded before they become floats, so 1.6 counts as 2.
    if (NumberArgs(call, 0, 4, v))
        out.FNumber = AngleBetweenPoints(float(Round(v[0])), float(Round(v[1])), float(Round(v[2])), float(Round(v[3])));
    return vk::kNumber;
}

uint8_t FnLineLength(TFormulaCall& call, TFormulaValue& out)
{
    double v[4] = {};
    if (NumberArgs(call, 0, 4, v))
        out.FNumber = DistanceBetweenPoints(float(Round(v[0])), float(Round(v[1])), float(Round(v[2])), float(Round(v[3])));
    return vk::kNumber;
}

// ---- text on the canvas, list items, labels --------------------------------

uint8_t FnTextOut(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    if (!ArgsAtLeast(call, 4) || !scene)
        return vk::kNumber;
    // The arguments are the object, x, y and the text at index 3.
    TVXObjRef obj = ObjectArg(call, 0);
    if (!obj)
        return vk::kNumber;
    int32_t p[2] = {};
    RoundedArgs(call, 1, 2, p);
    QString text;
    if (!TextArg(call, 3, text))
        return vk::kNumber;
    // The coordinates and the text may have run scripts that freed the object, so it is read again
    // before drawing.
    if (!obj)
        return vk::kNumber;
    out.FNumber = scene->DATextOut(obj.Get(), p[0], p[1], text);
    return vk::kNumber;
}

// TEXTWIDTH and TEXTHEIGHT share this handler and differ only in the scene member it calls.
template<int32_t (TVXScene::*Measure)(TVXObjBase*, const QString&)>
uint8_t FnTextMeasure(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    if (!ArgsAtLeast(call, 2) || !scene)
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    QString text;
    if (!obj || !TextArg(call, 1, text))
        return vk::kNumber;
    if (!obj)
        return vk::kNumber;
    out.FNumber = (scene->*Measure)(obj.Get(), text);
    return vk::kNumber;
}

uint8_t FnCharDraw(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    // Ten arguments: a character object, then nine rounded numbers passed to DrawEx in order.
    if (!ArgsAtLeast(call, 10) || !scene)
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    if (!dynamic_cast<IVXCharacterKind*>(obj.Get()))
        return vk::kNumber;
    int32_t p[9] = {};
    RoundedArgs(call, 1, 9, p);
    auto* character = dynamic_cast<IVXCharacterKind*>(obj.Get());
    // Drawing needs the scene canvas's context; without one nothing is drawn and the output stays
    // unset.
    TVXDibContext* context = scene->Canvas().Context();
    if (!character || !context)
        return vk::kNumber;
    character->DrawEx(*context, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    out.FNumber = 1;
    return vk::kNumber;
}

// The object and rounded index of the item functions; null when they do not fit.
TVXObjBase* ItemArgs(TFormulaCall& call, TVXScene*& scene, int32_t& index)
{
    // scene is set even when the function gives null, and callers use it only when an object comes
    // back.
    scene = SceneOf(call);
    if (!ArgsAtLeast(call, 2) || !scene)
        return nullptr;
    TVXObjRef obj = ObjectArg(call, 0);
    if (!obj)
        return nullptr;
    // The index is rounded and passed to the scene unchanged; the scene's item functions handle
    // values out of range.
    RoundedArgs(call, 1, 1, &index);
    return obj.Get();
}

uint8_t FnItems(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = nullptr;
    int32_t index = 0;
    if (TVXObjBase* obj = ItemArgs(call, scene, index))
        out.FText = scene->GetItemText(obj, index);
    return vk::kText;
}

uint8_t FnItemData(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = nullptr;
    int32_t index = 0;
    if (TVXObjBase* obj = ItemArgs(call, scene, index))
        out.FNumber = scene->GetItemData(obj, index);
    return vk::kNumber;
}

uint8_t FnItemIcon(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = nullptr;
    int32_t index = 0;
    TVXObjBase* obj = ItemArgs(call, scene, index);
    // ITEMICON and ITEMTRAILICON answer only for list box objects, while ITEMS and ITEMDATA pass
    // any object to the scene.
    if (obj && dynamic_cast<IVXListBoxKind*>(obj))
        out.FNumber = scene->GetItemIcon(obj, index);
    return vk::kNumber;
}

uint8_t FnItemTrailIcon(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = nullptr;
    int32_t index = 0;
    TVXObjBase* obj = ItemArgs(call, scene, index);
    if (obj && dynamic_cast<IVXListBoxKind*>(obj))
        out.FNumber = scene->GetItemTrailIcon(obj, index);
    return vk::kNumber;
}

uint8_t FnWordInTextAtPos(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kText;
    TVXObjRef obj = ObjectArg(call, 0);
    // Only label objects take part; the cast is repeated after the coordinates run, since they may
    // free the object.
    if (!obj || !dynamic_cast<IVXLabelKind*>(obj.Get()))
        return vk::kText;
    int32_t p[2] = {};
    RoundedArgs(call, 1, 2, p);
    if (!obj)
        return vk::kText;
    out.FText = dynamic_cast<IVXLabelKind*>(obj.Get())->WordAt(float(p[0]), float(p[1]));
    return vk::kText;
}

uint8_t FnCanAddText(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 2))
        return vk::kNumber;
    TVXObjRef obj = ObjectArg(call, 0);
    QString text;
    if (!obj || !dynamic_cast<IVXLabelKind*>(obj.Get()) || !TextArg(call, 1, text))
        return vk::kNumber;
    // The text argument may have freed the object, so it is checked again before the cast.
    if (!obj)
        return vk::kNumber;
    out.FNumber = dynamic_cast<IVXLabelKind*>(obj.Get())->CanAddText(text) ? 1 : 0;
    return vk::kNumber;
}

// ---- drawn cursors --------------------------------------------------------

uint8_t FnCursorVisible(TFormulaCall& call, TFormulaValue& out)
{
    if (TVXScene* scene = SceneOf(call))
        out.FNumber = scene->CursorVisible() ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnCursorCount(TFormulaCall& call, TFormulaValue& out)
{
    if (TVXScene* scene = SceneOf(call))
        out.FNumber = scene->CursorCount();
    return vk::kNumber;
}

uint8_t FnAddCursor(TFormulaCall& call, TFormulaValue& out)
{
    // -1 stays when the count or the scene is missing; otherwise the output is AddCursor's result.
    out.FNumber = -1;
    TVXScene* scene = SceneOf(call);
    if (!ArgsAtLeast(call, 5) || !scene)
        return vk::kNumber;
    int32_t p[5] = {};
    RoundedArgs(call, 0, 5, p);
    out.FNumber = scene->AddCursor(p[0], p[1], p[2], p[3], p[4]);
    return vk::kNumber;
}

uint8_t FnReplaceCursor(TFormulaCall& call, TFormulaValue& out)
{
    out.FNumber = -1;
    TVXScene* scene = SceneOf(call);
    if (!ArgsAtLeast(call, 6) || !scene)
        return vk::kNumber;
    int32_t p[6] = {};
    RoundedArgs(call, 0, 6, p);
    scene->ReplaceCursor(p[0], p[1], p[2], p[3], p[4], p[5]);
    // The output is the first argument, rounded, not anything the scene reports.
    out.FNumber = p[0];
    return vk::kNumber;
}

// ---- the host and the scene's files ---------------------------------------

uint8_t FnQueryValue(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    QString id;
    if (ArgsAtLeast(call, 1) && scene && TextArg(call, 0, id))
        out.FNumber = scene->QueryValue(id);
    return vk::kNumber;
}

uint8_t FnQueryString(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    QString id;
    if (ArgsAtLeast(call, 1) && scene && TextArg(call, 0, id))
        out.FText = scene->QueryString(id).left(kMaxFormulaText);
    return vk::kText;
}

uint8_t FnRequireBuffer(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    double v[2] = {};
    if (scene && NumberArgs(call, 0, 2, v))
        out.FNumber = scene->RequireBuffer(Round(v[0]), Round(v[1]));
    return vk::kNumber;
}

// The extension of a file name with its dot ("" when it has none).
QString ExtensionOf(const QString& name)
{
    // A dot counts only after the last slash or backslash: "a.b/c" gives "", while "x/y.txt" gives
    // ".txt".
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > slash ? name.mid(dot) : QString();
}

uint8_t FnSceneExists(TFormulaCall& call, TFormulaValue& out)
{
    TVXScene* scene = SceneOf(call);
    QString name;
    // The scene must have a path, since names resolve against it.
    if (!ArgsAtLeast(call, 1) || !scene || !TextArg(call, 0, name) || scene->ScenePath.isEmpty())
        return vk::kNumber;
    const QString ext = ExtensionOf(name);
    // The given extension is replaced by the scene file's own: "level2.txt" with scene file
    // "main.scn" is looked up as "level2.scn".
    name.chop(ext.size());
    name += ExtensionOf(scene->SceneFilename);
    // The scene's folder joins the content roots the resolved path must lie within; the result is
    // 1 only for a path that resolves to an existing regular file.
    QStringList roots = platform::ContentRoots();
    roots.append(scene->ScenePath);
    const std::optional<QString> path = platform::ResolveContentPath(name, scene->ScenePath, roots);
    out.FNumber = path && QFileInfo(*path).isFile() ? 1 : 0;
    return vk::kNumber;
}

uint8_t FnSoundIdOf(TFormulaCall& call, TFormulaValue& out)
{
    // -1 stays unless there is a scene and a text name; otherwise the output is GetSoundName's
    // result.
    out.FNumber = -1;
    TVXScene* scene = SceneOf(call);
    QString name;
    if (ArgsAtLeast(call, 1) && scene && TextArg(call, 0, name))
        out.FNumber = scene->GetSoundName(name);
    return vk::kNumber;
}

} // namespace

void RegisterSceneFunctions(TFormulaFunctionTable& table)
{
    table.Add("GETOBJECT", &FnGetObject);
    table.Add("GETCONTAINER", &FnGetContainer);
    table.Add("GETFOCUS", &FnGetFocus);
    table.Add("GETOBJCOUNT", &FnGetObjCount);
    table.Add("GETOBJECTOF", &FnGetObjectOf);
    table.Add("NEWOBJECTFROM", &FnNewObjectFrom);
    table.Add("COLLIDED", &FnCollided);
    table.Add("INTERSECT", &FnIntersect);
    table.Add("ISINVIEW", &FnIsInView);
    table.Add("PTINRECT", &FnPtInRect);
    table.Add("ALPHAAT", &FnAlphaAt);
    table.Add("MOVEONLINE", &FnMoveOnLine);
    table.Add("MOVEBYPATH", &FnMoveByPath);
    table.Add("SETANIMATEVALUE", &FnSetAnimateValue);
    table.Add("GETANIMATEVALUE", &FnGetAnimateValue);
    table.Add("ENDLINEPOINTOFANGLE", &FnEndLinePointOfAngle);
    table.Add("ANGLEOFLINE", &FnAngleOfLine);
    table.Add("LINELENGTH", &FnLineLength);
    table.Add("TEXTOUT", &FnTextOut);
    // The template is instantiated once per scene member, giving two separate handlers.
    table.Add("TEXTWIDTH", &FnTextMeasure<&TVXScene::DATextWidth>);
    table.Add("TEXTHEIGHT", &FnTextMeasure<&TVXScene::DATextHeight>);
    table.Add("CHARDRAW", &FnCharDraw);
    table.Add("ITEMS", &FnItems);
    table.Add("ITEMDATA", &FnItemData);
    table.Add("ITEMICON", &FnItemIcon);
    table.Add("ITEMTRAILICON", &FnItemTrailIcon);
    table.Add("WORDINTEXTATPOS", &FnWordInTextAtPos);
    table.Add("CANADDTEXT", &FnCanAddText);
    table.Add("CURSORVISIBLE", &FnCursorVisible);
    table.Add("CURSORCOUNT", &FnCursorCount);
    table.Add("ADDCURSOR", &FnAddCursor);
    table.Add("REPLACECURSOR", &FnReplaceCursor);
    table.Add("QUERYVALUE", &FnQueryValue);
    table.Add("QUERYSTRING", &FnQueryString);
    table.Add("REQUIREBUFFER", &FnRequireBuffer);
    table.Add("SCENEEXISTS", &FnSceneExists);
    table.Add("SOUNDIDOF", &FnSoundIdOf);
}

} // namespace mirelo
