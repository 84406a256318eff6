// The scene functions of the formula language, run on a scene built in code:
// objects by name and by container, positions, line geometry, list items and
// labels, cursors and the host's answers through the scene's events, and what
// a freed object gives afterwards.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_path.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "platform/files.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/scene_script_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace mirelo {
namespace {

// A list box whose answers are computed from the index alone: text "item" plus the index, data
// index times 10, icon index plus 100 and trail icon index plus 200. Each lookup a formula makes
// can therefore be checked by arithmetic. The methods that change the list do nothing.
class TFakeListBox final : public TVXObjBase, public IVXListBoxKind {
public:
    void Clear() override {}
    void AddItem(const QString&, int32_t) override {}
    void DeleteItem(int32_t) override {}
    QString GetItemText(int32_t index) const override { return QStringLiteral("item%1").arg(index); }
    int32_t GetItemData(int32_t index) const override { return index * 10; }
    void Sort() override {}
    int32_t GetItemIconIndex(int32_t index) const override { return index + 100; }
    int32_t GetItemTrailIconIndex(int32_t index) const override { return index + 200; }
};

// A string list: items but no icons.
class TFakeStringList final : public TVXObjBase, public IVXStringListKind {
public:
    void Clear() override {}
    void AddItem(const QString&, int32_t) override {}
    void DeleteItem(int32_t) override {}
    // Every index gives the text "s" and the data 7, so ITEMDATA reads 7 for any index. This kind
    // has no icon methods, and the icon functions give 0 on it.
    QString GetItemText(int32_t) const override { return QStringLiteral("s"); }
    int32_t GetItemData(int32_t) const override { return 7; }
};

// A label that records each point WordAt is asked about and always answers "cat". CanAddText
// accepts only texts shorter than four characters, so "abc" passes and "abcd" fails.
class TFakeLabel final : public TVXObjBase, public IVXLabelKind {
public:
    TVXKindFont KindFont() const override { return {}; }
    QString WordAt(float x, float y) const override
    {
        // Recording the point lets ListItemsAndLabels check how WORDINTEXTATPOS rounds its
        // coordinates before they reach the label.
        Asked.push_back({ x, y });
        return QStringLiteral("cat");
    }
    bool CanAddText(const QString& text) const override { return text.size() < 4; }
    // mutable because WordAt is const but must still record each call.
    mutable std::vector<TPointF> Asked;
};

// A path mover whose points are whatever a test puts into Points. PathPoints hands out their
// address, so points added after the object joins the scene are still seen by MOVEBYPATH.
class TFakeMover final : public TVXObjBase, public IVXPathMoverKind {
public:
    void PathTo(float, float) override {}
    void Clear() override {}
    const TPathItemList* PathPoints() const override { return &Points; }
    TPathItemList Points;
};

// A character that keeps the context and the nine numbers of the last DrawEx call. Numbers stays
// empty until a CHARDRAW call actually reaches it.
class TFakeCharacter final : public TVXObjBase, public IVXCharacterKind {
public:
    void DrawEx(TVXDibContext& context, int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t w, int32_t h,
        int32_t fx, int32_t fy, int32_t opacity) override
    {
        Context = &context;
        Numbers = { x, y, ox, oy, w, h, fx, fy, opacity };
    }
    TVXDibContext* Context = nullptr;
    std::vector<int32_t> Numbers;
};

// Kind is what the evaluator or handler returned. Value is read through FNumber, FText or FObject
// according to Kind, and objects also carry a number in FNumber.
struct TEvaluated {
    uint8_t Kind = 0;
    TFormulaValue Value;
};

class SceneFunctions : public ::testing::Test {
protected:
    // Every test starts from this scene. A (0,0,20,20) and B (10,10,20,20) overlap. C at (100,100)
    // lies outside the 50 by 50 visible bounds. Group G holds G1 and G2. That gives four top-level
    // objects in the order A, B, C, G.
    void SetUp() override
    {
        // The 640 by 480 view is the border ENDLINEPOINTOFANGLE runs to when no rectangle is
        // given; the visible bounds are what ISINVIEW tests against.
        scene.SetViewTo(640, 480);
        scene.SetVisibleBounds(TRectF { 0, 0, 50, 50 });
        a = Add(std::make_unique<TVXObjBase>(), "A", 0, 0, 20, 20);
        b = Add(std::make_unique<TVXObjBase>(), "B", 10, 10, 20, 20);
        c = Add(std::make_unique<TVXObjBase>(), "C", 100, 100, 10, 10);
        auto group = std::make_unique<TVXObjGroup>();
        group->SetObjName(QStringLiteral("G"));
        for (const char* name : { "G1", "G2" }) {
            auto member = std::make_unique<TVXObjBase>();
            member->SetObjName(QString::fromLatin1(name));
            // The members join G in this loop's order, and the cases expect G1 at position 1 and
            // G2 at position 2 inside G.
            group->InsertObjectAt(nullptr, std::move(member));
        }
        g = scene.AddObject(std::move(group));
    }

    // Names, places and sizes the object, then hands ownership to the scene. The returned pointer
    // is the scene's own, so tests can compare it with what formulas give back.
    TVXObjBase* Add(std::unique_ptr<TVXObjBase> obj, const char* name, float x, float y, int w, int h)
    {
        obj->SetObjName(QString::fromLatin1(name));
        obj->SetPosition(x, y);
        obj->SetWidth(w);
        obj->SetHeight(h);
        return scene.AddObject(std::move(obj));
    }

    // Runs formula text through the whole chain: parse it, prepare it against the scene's formula
    // host, then evaluate it with the built-in function table. No object and no local variables
    // are passed.
    TEvaluated Eval(const QString& text)
    {
        auto formula = ParseFormula(text);
        TFormulaScene& host = TSceneScriptState::Of(scene).Formulas();
        // Prepare uses the same host the evaluation below then uses, so names in the formula are
        // bound against this scene.
        formula->Prepare(&host);
        TEvaluated result;
        result.Kind = EvaluateFormula(&host, nullptr, nullptr, *formula, result.Value, &BuiltinFormulaFunctions());
        return result;
    }

    // Calls the handler of `name` with fixed arguments.
    TEvaluated Call(const char* name, std::vector<TFixedFormulaCall::TArg> args)
    {
        TFormulaContext context;
        context.FScene = &TSceneScriptState::Of(scene).Formulas();
        context.FFunctions = &BuiltinFormulaFunctions();
        const uint16_t code = GetFunctionCode(QString::fromLatin1(name));
        // A fixed call hands the handler ready-made argument values instead of parsed expressions.
        // That way a reference to an object the scene has already freed can be passed in directly.
        TFixedFormulaCall call(code, std::move(args), context);
        TEvaluated result;
        TFormulaHandler handler = BuiltinFormulaFunctions().Find(code);
        // A missing handler fails the test without stopping it: the default TEvaluated comes back,
        // and the surrounding loop goes on to the next case.
        EXPECT_NE(handler, nullptr) << name;
        if (handler)
            result.Kind = handler(call, result.Value);
        return result;
    }

    TVXScene scene;
    TVXObjBase* a = nullptr;
    TVXObjBase* b = nullptr;
    TVXObjBase* c = nullptr;
    TVXObjBase* g = nullptr;
};

using F = TFixedFormulaCall;

TEST_F(SceneFunctions, NumbersAndTexts)
{
    // For boolean results Number is still read from FNumber, with 1 for true and 0 for false.
    struct TCase {
        const char* Formula;
        // Every row here expects a number or boolean kind, so these functions keep their usual
        // kind even when they fail.
        uint8_t Kind;
        double Number;
    };
    // GETOBJCOUNT with 0, an empty name or a missing object counts the four top-level objects, and
    // with G counts its two members; an object without members or an unknown name gives 0.
    // PTINRECT takes x, y, left, top, width, height. It includes the left and top edges but not x
    // 10 or y 20, and 9.4 lies inside. ANGLEOFLINE runs clockwise from straight up: (0,10) to
    // (10,0) gives 45, (0,0) to (10,10) gives 135. Too few arguments or a text where a number
    // belongs give 0.
    const TCase cases[] = {
        { "GETOBJCOUNT(0)", vk::kNumber, 4 },
        { "GETOBJCOUNT(\"\")", vk::kNumber, 4 },
        { "GETOBJCOUNT(\"G\")", vk::kNumber, 2 },
        { "GETOBJCOUNT(\"g1\")", vk::kNumber, 0 },
        { "GETOBJCOUNT(\"Nobody\")", vk::kNumber, 0 },
        { "GETOBJCOUNT(GETOBJECT(\"A\"))", vk::kNumber, 0 },
        { "GETOBJCOUNT(GETOBJECT(\"Nobody\"))", vk::kNumber, 4 },
        { "GETOBJCOUNT()", vk::kNumber, 0 },
        { "PTINRECT(10, 10, 0, 0, 10, 20)", vk::kBoolean, 0 },
        { "PTINRECT(9.4, 19, 0, 0, 10, 20)", vk::kBoolean, 1 },
        { "PTINRECT(0, 0, 0, 0, 10, 20)", vk::kBoolean, 1 },
        { "PTINRECT(5, 20, 0, 0, 10, 20)", vk::kBoolean, 0 },
        { "PTINRECT(\"5\", 5, 0, 0, 10, 20)", vk::kBoolean, 0 },
        { "PTINRECT(5, 5, 0, 0, 10)", vk::kBoolean, 0 },
        { "INTERSECT(GETOBJECT(\"A\"), GETOBJECT(\"B\"))", vk::kNumber, 1 },
        { "INTERSECT(GETOBJECT(\"A\"), GETOBJECT(\"C\"))", vk::kNumber, 0 },
        { "INTERSECT(GETOBJECT(\"A\"), GETOBJECT(\"B\"), 1)", vk::kNumber, 0 },
        { "INTERSECT(GETOBJECT(\"A\"), GETOBJECT(\"Nobody\"))", vk::kNumber, 0 },
        { "ISINVIEW(GETOBJECT(\"A\"))", vk::kNumber, 1 },
        { "ISINVIEW(GETOBJECT(\"C\"))", vk::kNumber, 0 },
        { "COLLIDED(GETOBJECT(\"A\"))", vk::kNumber, 0 },
        { "ANGLEOFLINE(0, 10, 10, 0)", vk::kNumber, 45 },
        { "ANGLEOFLINE(0, 0, 10, 10)", vk::kNumber, 135 },
        { "ANGLEOFLINE(0, 0, 10)", vk::kNumber, 0 },
        { "LINELENGTH(0, 0, 3, 4)", vk::kNumber, 5 },
        { "LINELENGTH(0, 0, 3.4, 3.6)", vk::kNumber, 5 },
        { "LINELENGTH(0, 0, \"3\", 4)", vk::kNumber, 0 },
        { "GETANIMATEVALUE(GETOBJECT(\"A\"), \"Spin\")", vk::kNumber, -1 },
        { "SETANIMATEVALUE(GETOBJECT(\"Nobody\"), \"Spin\", \"Angle\", 3)", vk::kNumber, -1 },
        { "SETANIMATEVALUE(GETOBJECT(\"A\"), \"Spin\", \"Angle\", 3)", vk::kNumber, 0 },
        { "MOVEONLINE(GETOBJECT(\"Nobody\"), 0, 0, 10, 0, 1)", vk::kNumber, 0 },
        { "MOVEONLINE(GETOBJECT(\"A\"), 0, 0, 10, 0)", vk::kNumber, 0 },
        { "TEXTWIDTH(GETOBJECT(\"A\"), \"abc\")", vk::kNumber, 0 },
        { "TEXTWIDTH(GETOBJECT(\"A\"))", vk::kNumber, 0 },
        { "ITEMDATA(GETOBJECT(\"A\"), 1)", vk::kNumber, 0 },
        { "SOUNDIDOF(\"nothing\")", vk::kNumber, -1 },
        { "SOUNDIDOF(3)", vk::kNumber, -1 },
        { "QUERYVALUE(3)", vk::kNumber, 0 },
        { "ADDCURSOR(0, 1, 2, 3)", vk::kNumber, -1 },
        { "REPLACECURSOR(4, 0, 1, 2, 3)", vk::kNumber, -1 },
    };
    for (const TCase& t : cases) {
        // The same Eval path is used for every row. A failure names the formula, so the table can
        // grow without losing track of which row broke.
        const TEvaluated r = Eval(QString::fromLatin1(t.Formula));
        EXPECT_EQ(r.Kind, t.Kind) << t.Formula;
        // Besides the geometry, the table expects the following. INTERSECT gives 1 for the
        // overlapping A and B, 0 for the distant C and 0 with a third argument 1. ISINVIEW is 1
        // for A inside the bounds and 0 for C. The animation functions give -1 for a missing
        // object or animation. ADDCURSOR with four and REPLACECURSOR with five arguments give -1.
        EXPECT_DOUBLE_EQ(r.Value.FNumber, t.Number) << t.Formula;
    }
}

TEST_F(SceneFunctions, ObjectsByNameAndPosition)
{
    struct TCase {
        const char* Formula;
        const char* Name; // null: no object
    };
    // GETOBJECT also finds G2 inside the group, and a number finds nothing. GETOBJECTOF counts
    // from 1, and 0.6 reads as 1. 0 or an empty name means the top level. It gives no object for
    // index 0, an index past the end, a text index, a missing index, a container without members
    // or an unknown name. In this scene GETFOCUS gives no object.
    const TCase cases[] = {
        { "GETOBJECT(\"B\")", "B" },
        { "GETOBJECT(\"G2\")", "G2" },
        { "GETOBJECT(\"Nobody\")", nullptr },
        { "GETOBJECT(5)", nullptr },
        { "GETOBJECTOF(0, 1)", "A" },
        { "GETOBJECTOF(\"\", 4)", "G" },
        { "GETOBJECTOF(0, 0)", nullptr },
        { "GETOBJECTOF(0, 5)", nullptr },
        { "GETOBJECTOF(0, 0.6)", "A" },
        { "GETOBJECTOF(\"G\", 2)", "G2" },
        { "GETOBJECTOF(GETOBJECT(\"G\"), 1)", "G1" },
        { "GETOBJECTOF(\"A\", 1)", nullptr },
        { "GETOBJECTOF(\"Nobody\", 1)", nullptr },
        { "GETOBJECTOF(0, \"1\")", nullptr },
        { "GETOBJECTOF(0)", nullptr },
        { "GETFOCUS()", nullptr },
    };
    for (const TCase& t : cases) {
        const TEvaluated r = Eval(QString::fromLatin1(t.Formula));
        // Even when nothing is found the kind stays kObject, so callers can tell an empty object
        // from another kind.
        EXPECT_EQ(r.Kind, vk::kObject) << t.Formula;
        TVXObjBase* obj = r.Value.FObject.Get();
        if (t.Name) {
            ASSERT_NE(obj, nullptr) << t.Formula;
            EXPECT_EQ(obj->ObjName(), QString::fromLatin1(t.Name)) << t.Formula;
            // An object value carries the object's number in FNumber as well as the reference, and
            // both must agree.
            EXPECT_EQ(r.Value.FNumber, ObjectNumber(obj)) << t.Formula;
        } else {
            EXPECT_EQ(obj, nullptr) << t.Formula;
            // With no object the number is 0.
            EXPECT_EQ(r.Value.FNumber, 0) << t.Formula;
        }
    }
}

TEST_F(SceneFunctions, EndPointOfAngleMeetsTheViewOrTheGivenRectangle)
{
    struct TCase {
        const char* Formula;
        const char* Text;
    };
    // From (x, y) the ray at the given angle runs to the border of the 640 by 480 view, or of the
    // rectangle given by four more numbers. The result is a text of two lines, X= and Y=, joined
    // by CR LF. 90 from (5,5) in 0,0,20,20 stops at X=20. 100.4 comes out as 100. Any text
    // argument gives the empty text.
    const TCase cases[] = {
        { "ENDLINEPOINTOFANGLE(0, 100, 100)", "X=100\r\nY=0" },
        { "ENDLINEPOINTOFANGLE(90, 100, 100)", "X=640\r\nY=100" },
        { "ENDLINEPOINTOFANGLE(180, 100.4, 100)", "X=100\r\nY=480" },
        { "ENDLINEPOINTOFANGLE(90, 5, 5, 0, 0, 20, 20)", "X=20\r\nY=5" },
        { "ENDLINEPOINTOFANGLE(\"0\", 100, 100)", "" },
        { "ENDLINEPOINTOFANGLE(0, 100, 100, 0, 0, \"20\", 20)", "" },
    };
    for (const TCase& t : cases) {
        const TEvaluated r = Eval(QString::fromLatin1(t.Formula));
        // The kind is text even when the result is empty.
        EXPECT_EQ(r.Kind, vk::kText) << t.Formula;
        EXPECT_EQ(r.Value.FText, QString::fromLatin1(t.Text)) << t.Formula;
    }
}

TEST_F(SceneFunctions, NewObjectFromClonesExceptInDesignMode)
{
    // The engine kinds are registered before NEWOBJECTFROM runs in either mode.
    RegisterEngineKinds();
    // In design mode NEWOBJECTFROM gives an object value with no object and leaves the count at
    // four.
    scene.Designing = true;
    TEvaluated r = Eval(QStringLiteral("NEWOBJECTFROM(GETOBJECT(\"G\"))"));
    EXPECT_EQ(r.Kind, vk::kObject);
    EXPECT_EQ(r.Value.FObject.Get(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 4);

    scene.Designing = false;
    r = Eval(QStringLiteral("NEWOBJECTFROM(GETOBJECT(\"G\"))"));
    ASSERT_NE(r.Value.FObject.Get(), nullptr);
    // The clone is a new object, not G itself.
    EXPECT_NE(r.Value.FObject.Get(), g);
    EXPECT_EQ(scene.GetObject(4), r.Value.FObject.Get()); // right above the source
    EXPECT_EQ(scene.ObjectCount(), 5);
    // A number where an object belongs clones nothing.
    EXPECT_EQ(Eval(QStringLiteral("NEWOBJECTFROM(5)")).Value.FObject.Get(), nullptr);
}

TEST_F(SceneFunctions, MoveOnLineMakesAStraightPathAndStartsIt)
{
    // Rotation is switched on first, so the test can see MOVEONLINE turn it off for its straight
    // path.
    a->PathObject().EnableRotating = true;
    // The sixth argument is needed: the five-argument form in NumbersAndTexts gives 0.
    const TEvaluated r = Eval(QStringLiteral("MOVEONLINE(GETOBJECT(\"A\"), 0, 0, 10, 0, 2)"));
    EXPECT_EQ(r.Kind, vk::kNumber);
    EXPECT_EQ(r.Value.FNumber, 1);
    EXPECT_FALSE(a->PathObject().EnableRotating);
    // The line from (0,0) to (10,0) becomes more than one path point, starting at x 0.
    EXPECT_GT(a->PathObject().MaxPoint(), 1);
    EXPECT_EQ(a->PathObject().GetPoint(0).X, 0);
}

TEST_F(SceneFunctions, MoveByPathCopiesTheMoversPathFromTheGivenPoint)
{
    auto* mover = static_cast<TFakeMover*>(Add(std::make_unique<TFakeMover>(), "M", 0, 0, 1, 1));
    // The mover's path has two points: (10,10) and (20,15).
    mover->Points.Add(TPathItem::Create(10, 10, 0));
    mover->Points.Add(TPathItem::Create(20, 15, 90));

    // B is a plain object and no path mover, so nothing is copied.
    EXPECT_EQ(Eval(QStringLiteral("MOVEBYPATH(GETOBJECT(\"A\"), GETOBJECT(\"B\"), 0, 0, 1)")).Value.FNumber, 0)
        << "no path mover";
    // Four arguments are too few, and the result is 0.
    EXPECT_EQ(Eval(QStringLiteral("MOVEBYPATH(GETOBJECT(\"A\"), GETOBJECT(\"M\"), 0, 0)")).Value.FNumber, 0);
    // The copy starts at (100.4, 50), read as (100, 50), and keeps the mover's offsets. Its second
    // point lies 10 right and 5 down of its first, which gives (110, 55).
    const TEvaluated r = Eval(QStringLiteral("MOVEBYPATH(GETOBJECT(\"A\"), GETOBJECT(\"M\"), 100.4, 50, 1)"));
    EXPECT_EQ(r.Kind, vk::kNumber);
    EXPECT_EQ(r.Value.FNumber, 1);
    const TVXPathObject& path = a->PathObject();
    ASSERT_EQ(path.MaxPoint(), 2);
    EXPECT_EQ(path.GetPoint(0).X, 100);
    EXPECT_EQ(path.GetPoint(0).Y, 50);
    EXPECT_EQ(path.GetPoint(1).X, 110);
    EXPECT_EQ(path.GetPoint(1).Y, 55);
    // A last argument of 1 turns rotation on; the call below with 0 turns it off again.
    EXPECT_TRUE(path.EnableRotating);
    EXPECT_EQ(Eval(QStringLiteral("MOVEBYPATH(GETOBJECT(\"A\"), GETOBJECT(\"M\"), 0, 0, 0)")).Value.FNumber, 1);
    EXPECT_FALSE(a->PathObject().EnableRotating);
}

TEST_F(SceneFunctions, CharDrawHandsTheNineNumbersAndTheCanvasToTheCharacter)
{
    auto* character = static_cast<TFakeCharacter*>(Add(std::make_unique<TFakeCharacter>(), "Kid", 0, 0, 1, 1));
    // Eight numbers are one too few, so the result is 0.
    EXPECT_EQ(Eval(QStringLiteral("CHARDRAW(GETOBJECT(\"Kid\"), 1, 2, 3, 4, 5, 6, 7, 8)")).Value.FNumber, 0);
    // A plain object is no character, so the result is 0.
    EXPECT_EQ(Eval(QStringLiteral("CHARDRAW(GETOBJECT(\"A\"), 1, 2, 3, 4, 5, 6, 7, 8, 9)")).Value.FNumber, 0);
    // Neither failed call reached DrawEx.
    EXPECT_TRUE(character->Numbers.empty());
    const TEvaluated r = Eval(QStringLiteral("CHARDRAW(GETOBJECT(\"Kid\"), 1, 2, 3, 4, 5, 6, 7, 8, 9.6)"));
    EXPECT_EQ(r.Kind, vk::kNumber);
    EXPECT_EQ(r.Value.FNumber, 1);
    // 9.6 arrives as 10, so each number is rounded to an integer. The nine numbers reach DrawEx in
    // the formula's order.
    EXPECT_EQ(character->Numbers, (std::vector<int32_t> { 1, 2, 3, 4, 5, 6, 7, 8, 10 }));
    // The character draws into the context of the scene's canvas.
    EXPECT_EQ(character->Context, scene.Canvas().Context());
}

TEST_F(SceneFunctions, ListItemsAndLabels)
{
    Add(std::make_unique<TFakeListBox>(), "List", 0, 0, 10, 10);
    Add(std::make_unique<TFakeStringList>(), "Strings", 0, 0, 10, 10);
    auto* label = static_cast<TFakeLabel*>(Add(std::make_unique<TFakeLabel>(), "Label", 0, 0, 10, 10));
    struct TCase {
        const char* Formula;
        uint8_t Kind;
        double Number;
        const char* Text;
    };
    // ITEMS reads 2.6 as index 3 and gives item3; with no index it gives the empty text. ITEMDATA
    // gives index times 10 on the list box and 7 on the string list. The icon functions give index
    // plus 100 or 200 on the list box and 0 on kinds without icons. CANADDTEXT follows the label's
    // under-four rule and gives 0 on a plain object. WORDINTEXTATPOS gives the empty text on
    // anything but a label.
    const TCase cases[] = {
        { "ITEMS(GETOBJECT(\"List\"), 2.6)", vk::kText, 0, "item3" },
        { "ITEMS(GETOBJECT(\"A\"), 1)", vk::kText, 0, "" },
        { "ITEMS(GETOBJECT(\"List\"))", vk::kText, 0, "" },
        { "ITEMDATA(GETOBJECT(\"List\"), 2)", vk::kNumber, 20, "" },
        { "ITEMDATA(GETOBJECT(\"Strings\"), 2)", vk::kNumber, 7, "" },
        { "ITEMICON(GETOBJECT(\"List\"), 1)", vk::kNumber, 101, "" },
        { "ITEMTRAILICON(GETOBJECT(\"List\"), 1)", vk::kNumber, 201, "" },
        { "ITEMICON(GETOBJECT(\"Strings\"), 1)", vk::kNumber, 0, "" },
        { "ITEMTRAILICON(GETOBJECT(\"A\"), 1)", vk::kNumber, 0, "" },
        { "WORDINTEXTATPOS(GETOBJECT(\"Label\"), 3.6, 4.4)", vk::kText, 0, "cat" },
        { "WORDINTEXTATPOS(GETOBJECT(\"A\"), 3, 4)", vk::kText, 0, "" },
        { "CANADDTEXT(GETOBJECT(\"Label\"), \"abc\")", vk::kNumber, 1, "" },
        { "CANADDTEXT(GETOBJECT(\"Label\"), \"abcd\")", vk::kNumber, 0, "" },
        { "CANADDTEXT(GETOBJECT(\"A\"), \"abc\")", vk::kNumber, 0, "" },
    };
    for (const TCase& t : cases) {
        const TEvaluated r = Eval(QString::fromLatin1(t.Formula));
        EXPECT_EQ(r.Kind, t.Kind) << t.Formula;
        // Text rows compare the text and ignore Number; other rows compare the number.
        if (t.Kind == vk::kText)
            EXPECT_EQ(r.Value.FText, QString::fromLatin1(t.Text)) << t.Formula;
        else
            EXPECT_DOUBLE_EQ(r.Value.FNumber, t.Number) << t.Formula;
    }
    ASSERT_EQ(label->Asked.size(), 1u);
    EXPECT_EQ(label->Asked[0].X, 4);
    // Only the one WORDINTEXTATPOS call on the label reached WordAt. It received 3.6 and 4.4 as 4
    // and 4, so the coordinates are rounded before the label sees them.
    EXPECT_EQ(label->Asked[0].Y, 4);
}

TEST_F(SceneFunctions, CursorsAndHostAnswersGoThroughTheSceneEvents)
{
    struct TAdded {
        TDibObject* Dib;
        int32_t Frames, Speed, HotX, HotY;
    };
    std::vector<TAdded> added;
    std::vector<std::vector<int32_t>> replaced;
    // Records each cursor request and sets the id to 41, which ADDCURSOR then returns.
    scene.OnCRSAdd = [&](TObject*, TDibObject* dib, int32_t frames, int32_t speed, int32_t hx, int32_t hy, int32_t& id) {
        added.push_back({ dib, frames, speed, hx, hy });
        id = 41;
    };
    // Records the id and the four numbers it is given; the picture pointer is not kept.
    scene.OnCRSReplace = [&](TObject*, int32_t id, TDibObject*, int32_t frames, int32_t speed, int32_t hx, int32_t hy) {
        replaced.push_back({ id, frames, speed, hx, hy });
    };
    scene.OnCRSVisible = [](TObject*) { return false; };
    scene.OnCRSCount = [](TObject*) { return 3; };
    // Only the id Level gets an answer. For other ids the value is left alone, and QUERYVALUE
    // gives 0.
    scene.OnQueryValue = [](TObject*, const QString& id, double& value) {
        if (id == QLatin1String("Level"))
            value = 12.5;
    };
    // Echoes the id with "!" added, so the result shows the id reached the event.
    scene.OnQueryString = [](TObject*, const QString& id, QString& value) { value = id + QStringLiteral("!"); };
    auto entry = std::make_unique<TSoundEntry>();
    entry->SoundName = QStringLiteral("Ding");
    // One sound entry named Ding. SOUNDIDOF("ding") finds it as 0, so letter case is ignored;
    // unknown names and numbers give -1.
    scene.AppendSoundEntry(std::move(entry));
    auto dib = std::make_unique<TDibObject>(true);
    // The returned id is how ADDCURSOR names the picture in a formula.
    const int32_t dibId = scene.AddDib(std::move(dib), QStringLiteral("arrow"));

    // Four arguments are too few for ADDCURSOR: it gives -1 and the event never fires.
    EXPECT_EQ(Eval(QStringLiteral("ADDCURSOR(%1, 1, 2, 3)").arg(dibId)).Value.FNumber, -1);
    EXPECT_TRUE(added.empty());
    // With five arguments the event receives the scene's picture for that id and 4, 5 and 7, with
    // 5.4 read as 5. ADDCURSOR returns the id the event set.
    EXPECT_EQ(Eval(QStringLiteral("ADDCURSOR(%1, 4, 5.4, 6, 7)").arg(dibId)).Value.FNumber, 41);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].Dib, scene.GetDib(dibId));
    EXPECT_EQ(added[0].Frames, 4);
    EXPECT_EQ(added[0].Speed, 5);
    EXPECT_EQ(added[0].HotY, 7);
    // REPLACECURSOR returns the id it was given, 9. The event receives that id followed by the
    // four numbers.
    EXPECT_EQ(Eval(QStringLiteral("REPLACECURSOR(9, %1, 1, 2, 3, 4)").arg(dibId)).Value.FNumber, 9);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0], (std::vector<int32_t> { 9, 1, 2, 3, 4 }));

    // The event's false comes back as 0.
    EXPECT_EQ(Eval(QStringLiteral("CURSORVISIBLE()")).Value.FNumber, 0);
    EXPECT_EQ(Eval(QStringLiteral("CURSORCOUNT()")).Value.FNumber, 3);
    EXPECT_EQ(Eval(QStringLiteral("QUERYVALUE(\"Level\")")).Value.FNumber, 12.5);
    EXPECT_EQ(Eval(QStringLiteral("QUERYVALUE(\"Other\")")).Value.FNumber, 0);
    const TEvaluated s = Eval(QStringLiteral("QUERYSTRING(\"Name\")"));
    EXPECT_EQ(s.Kind, vk::kText);
    EXPECT_EQ(s.Value.FText, QStringLiteral("Name!"));
    EXPECT_EQ(Eval(QStringLiteral("SOUNDIDOF(\"ding\")")).Value.FNumber, 0);
}

TEST_F(SceneFunctions, SceneExistsUsesTheCurrentSceneExtensionInsideTheSceneFolder)
{
    platform::TTempFolder folder;
    const QString dir = folder.Path() + QStringLiteral("/scenes/");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Two scene files and a text file inside the scene folder. text.txt has a matching name but a
    // different extension.
    for (const QString& name : { QStringLiteral("main.gmf"), QStringLiteral("next.gmf"), QStringLiteral("text.txt") }) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A scene file one folder above, reachable only through "../".
    QFile outside(folder.Path() + QStringLiteral("/out.gmf"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The scene folder and the current file fix where SCENEEXISTS looks and which extension it
    // uses.
    scene.ScenePath = dir;
    scene.SceneFilename = dir + QStringLiteral("main.gmf");
    struct TCase {
        const char* Name;
        double Result;
    };
    // Any extension given is swapped for the current one, so next.txt and next both find next.gmf,
    // and so does NEXT.GMF. text.txt looks for text.gmf and fails. "../out" gives 0 even though
    // out.gmf exists above the folder. The empty name also gives 0.
    const TCase cases[] = {
        { "next.gmf", 1 }, { "next.txt", 1 }, { "next", 1 }, { "NEXT.GMF", 1 },
        { "text.txt", 0 }, { "missing", 0 }, { "../out", 0 }, { "", 0 },
    };
    for (const TCase& t : cases) {
        const TEvaluated r = Eval(QStringLiteral("SCENEEXISTS(\"%1\")").arg(QString::fromLatin1(t.Name)));
        EXPECT_EQ(r.Kind, vk::kNumber) << t.Name;
        EXPECT_EQ(r.Value.FNumber, t.Result) << t.Name;
    }
    // A number as the name gives 0.
    EXPECT_EQ(Eval(QStringLiteral("SCENEEXISTS(1)")).Value.FNumber, 0);
}

// A reference kept from before an object was freed reads as no object: every
// function gives its default, and nothing touches freed memory (the
// sanitizer build runs this).
TEST_F(SceneFunctions, AFreedObjectGivesTheDefaults)
{
    // A list box is added so the item functions can also be tried on a freed object of a kind that
    // has items.
    Add(std::make_unique<TFakeListBox>(), "List", 0, 0, 10, 10);
    TVXObjBase* list = scene.GetObjectName(QStringLiteral("List"));
    // Both references are taken while the objects are alive and are kept after they are freed.
    const F::TArg gone = F::Object(a);
    const F::TArg goneList = F::Object(list);
    scene.DeleteThis(a);
    scene.DeleteThis(list);
    // The objects are freed here, before any check runs.
    scene.FreeMarkedObjects();
    ASSERT_EQ(scene.GetObjectName(QStringLiteral("A")), nullptr);

    struct TCase {
        const char* Name;
        std::vector<F::TArg> Args;
        uint8_t Kind;
        double Number;
    };
    // A freed object reads as no object. GETOBJCOUNT then counts the three remaining top-level
    // objects, B, C and G. GETOBJECTOF takes the top level, where B now comes first. The animation
    // functions give -1, the others 0. Object results keep the kind kObject with number 0.
    const std::vector<TCase> cases = {
        { "INTERSECT", { gone, F::Object(b) }, vk::kNumber, 0 },
        { "INTERSECT", { F::Object(b), gone }, vk::kNumber, 0 },
        { "COLLIDED", { gone, F::Object(b) }, vk::kNumber, 0 },
        { "ISINVIEW", { gone }, vk::kNumber, 0 },
        { "ALPHAAT", { gone, F::Number(1), F::Number(1) }, vk::kNumber, 0 },
        { "GETOBJCOUNT", { gone }, vk::kNumber, 3 },
        { "GETOBJECTOF", { gone, F::Number(1) }, vk::kObject, ObjectNumber(b) },
        { "MOVEONLINE", { gone, F::Number(0), F::Number(0), F::Number(5), F::Number(5), F::Number(1) }, vk::kNumber, 0 },
        { "SETANIMATEVALUE", { gone, F::Text("S"), F::Text("P"), F::Number(1) }, vk::kNumber, -1 },
        { "GETANIMATEVALUE", { gone, F::Text("S"), F::Text("P") }, vk::kNumber, -1 },
        { "TEXTOUT", { gone, F::Number(0), F::Number(0), F::Text("x") }, vk::kNumber, 0 },
        { "TEXTWIDTH", { gone, F::Text("x") }, vk::kNumber, 0 },
        { "TEXTHEIGHT", { gone, F::Text("x") }, vk::kNumber, 0 },
        { "ITEMDATA", { goneList, F::Number(1) }, vk::kNumber, 0 },
        { "ITEMICON", { goneList, F::Number(1) }, vk::kNumber, 0 },
        { "ITEMTRAILICON", { goneList, F::Number(1) }, vk::kNumber, 0 },
        { "CANADDTEXT", { gone, F::Text("x") }, vk::kNumber, 0 },
        { "GETCONTAINER", { gone }, vk::kObject, 0 },
        { "NEWOBJECTFROM", { gone }, vk::kObject, 0 },
    };
    for (const TCase& t : cases) {
        // Call is used rather than Eval, because formula text has no way to name an object that is
        // already gone.
        const TEvaluated r = Call(t.Name, t.Args);
        EXPECT_EQ(r.Kind, t.Kind) << t.Name;
        EXPECT_EQ(r.Value.FNumber, t.Number) << t.Name;
    }
    EXPECT_EQ(Call("ITEMS", { goneList, F::Number(1) }).Value.FText, QString());
    EXPECT_EQ(Call("WORDINTEXTATPOS", { gone, F::Number(1), F::Number(1) }).Value.FText, QString());
    // Three top-level objects remain, so NEWOBJECTFROM on the freed object created nothing.
    EXPECT_EQ(scene.ObjectCount(), 3);
}

} // namespace
} // namespace mirelo
