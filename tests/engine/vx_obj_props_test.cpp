// The property text and the property codes of the object base.

#include "engine/testing/recording_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "base/data_string_list.h"
#include "engine/vx_path.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace mirelo {

using testing::TTestKind;

namespace {

// Applies a property text the way the record reader does.
class TTextReader : public TTestKind {
public:
    // Forwards to ApplyPropertyText so a test can apply a bare property text without wrapping it
    // in a record.
    void Apply(const QString& text) { ApplyPropertyText(text); }
};

} // namespace

TEST(ObjPropertyText, DefaultObjectWritesEveryBaseKeyInOrder)
{
    // A default-built base object with no scene: the expected string fixes the default of every
    // key and the order the keys are written in.
    TVXObjBase obj;
    // Each line ends with a carriage return, the last one too. X, Y, TagFloat and DragRgn are
    // written with two decimals, flags as 0 or 1, and the hot colour as "$" with eight hex digits.
    // Any change to the order or the formatting in PropertiesToText breaks this string.
    const QString expected = QStringLiteral(
        "Name:Noname\rText:\rParent:\rX:0.00\rY:0.00\rOX:0\rOY:0\rWidth:0\rHeight:0\rFlipX:1\rFlipY:1\r"
        "Opacity:100\rVisible:1\rLevel:0\rCollided:0\rNegCollide:1\rCollideObj:\rActive:1\rFloated:0\r"
        "Sensitive:0\rLocked:0\rContainer:0\rTag:0\rTagFloat:0.00\rHotCursor:1\rIgnoreClick:1\r"
        "HotColor:$00FFFFFF\rShowHottrack:1\rDragRgn:0.00,0.00,0.00,0.00\rAutoFront:0\rOwnTransform:0\r"
        "AutoDragDrop:0\rFloatID:0\r");
    EXPECT_EQ(obj.PropertiesToText(), expected);
}

TEST(ObjPropertyText, EveryBaseKeyRoundTrips)
{
    // Every base field is moved off its default, so a key that is not read back shows up as a
    // difference between the two written texts.
    TTestKind source;
    source.FName = QStringLiteral("ball");
    // Spaces at both ends and a colon inside the value check that Text keeps everything after the
    // first colon, untrimmed.
    source.FTextID = QStringLiteral(" free: text ");
    source.FParentName = QStringLiteral("box");
    source.Fx = 12.5f;
    source.Fy = -3.25f;
    source.FOriginX = 4;
    source.FOriginY = -2;
    source.FWidth = 40;
    source.FHeight = 30;
    source.FFlipX = -1;
    source.FFlipY = -1;
    source.FTrans = 55;
    source.FEnabled = false;
    source.FLevel = 3;
    source.FCollide = true;
    source.FNegCollide = false;
    source.FWillCollideObjName = QStringLiteral("wall");
    source.FActive = false;
    source.FFloatWhenClick = true;
    source.FSensitive = true;
    source.FLocked = true;
    source.FContainer = true;
    source.FTag = -7;
    // A value with more digits than a float holds checks that TagFloat stays a double through the
    // text.
    source.FTagFloat = 1234567890.0;
    source.FHotCursor = 5;
    source.FIgnoreClick = false;
    source.FHottrackColor = 0x00123456;
    source.FShowHotrack = false;
    source.FDragRegion = {1, 2, 300.5f, 400};
    source.FAutoToFront = true;
    source.FOwnTransform = true;
    source.FAutoDragDrop = true;
    source.FFloatID = 9;
    // FExtra belongs to the kind, so the round trip also covers the lines the kind writes after
    // the base keys.
    source.FExtra = QStringLiteral("kind's own");

    TTextReader copy;
    copy.Apply(source.PropertiesToText());
    // Comparing the whole written texts covers every key at once. The field checks after it catch
    // a value that is written and read wrongly in the same way on both sides.
    EXPECT_EQ(copy.PropertiesToText(), source.PropertiesToText());
    EXPECT_EQ(copy.FName, u"ball");
    EXPECT_EQ(copy.FTextID, u" free: text ");
    EXPECT_EQ(copy.Fx, 12.5f);
    EXPECT_EQ(copy.FTagFloat, 1234567890.0);
    EXPECT_EQ(copy.FHottrackColor, 0x00123456u);
    EXPECT_EQ(copy.FDragRegion, (TRectF{1, 2, 300.5f, 400}));
    EXPECT_FALSE(copy.FEnabled);
    EXPECT_EQ(copy.FExtra, u"kind's own");
}

TEST(ObjPropertyText, ValuesAreReadAsThePartsSay)
{
    struct TCase {
        const char* line;
        std::function<bool(const TTestKind&)> check;
    };
    // Each case checks a field against its default where a value is refused. A number beyond float
    // range reads as 0. A comma works as the decimal separator. An empty or non-numeric Visible
    // keeps its default of 1, while "0" and "0123" clear it. Name is trimmed but Text is not. Text
    // keeps Opacity 250 and Width -5, although the numeric codes clamp both. HotColor drops the
    // top byte. A missing DragRgn part reads 0. A line without a colon is ignored. "\r\n" ends a
    // line like "\r".
    const std::array<TCase, 24> cases = {{
        {"X:1e300", [](const TTestKind& o) { return o.Fx == 0; }}, // beyond single precision
        {"DragRgn:1,-1e39,3,4", [](const TTestKind& o) { return o.FDragRegion == TRectF{1, 0, 3, 4}; }},
        {"Visible:", [](const TTestKind& o) { return o.FEnabled; }},
        {"Visible:0", [](const TTestKind& o) { return !o.FEnabled; }},
        {"Visible:0123", [](const TTestKind& o) { return !o.FEnabled; }},
        {"Visible:false", [](const TTestKind& o) { return o.FEnabled; }},
        {"X:12,5", [](const TTestKind& o) { return o.Fx == 12.5f; }},
        {"X:12.5", [](const TTestKind& o) { return o.Fx == 12.5f; }},
        {"X:junk", [](const TTestKind& o) { return o.Fx == 0; }},
        {"X:NAN", [](const TTestKind& o) { return o.Fx == 0; }},
        {"Name:  ball \t", [](const TTestKind& o) { return o.FName == u"ball"; }},
        {"Text:  a:b ", [](const TTestKind& o) { return o.FTextID == u"  a:b "; }},
        {"Opacity:250", [](const TTestKind& o) { return o.FTrans == 250; }},
        {"Opacity:x", [](const TTestKind& o) { return o.FTrans == 100; }},
        {"FlipX:x", [](const TTestKind& o) { return o.FFlipX == 1; }},
        {"HotCursor:x", [](const TTestKind& o) { return o.FHotCursor == 0; }},
        {"HotColor:#80FF0000", [](const TTestKind& o) { return o.FHottrackColor == 0x00FF0000u; }},
        {"HotColor:$0012", [](const TTestKind& o) { return o.FHottrackColor == 0; }},
        {"DragRgn:1,2", [](const TTestKind& o) { return o.FDragRegion == TRectF{1, 2, 0, 0}; }},
        {"Width:-5", [](const TTestKind& o) { return o.FWidth == -5; }},
        {"Name ball", [](const TTestKind& o) { return o.FName == u"Noname"; }},
        {"name:ball", [](const TTestKind& o) { return o.FName == u"Noname"; }}, // keys keep their case
        {"Tag:1\rTag:2", [](const TTestKind& o) { return o.FTag == 2; }},       // the later line wins
        {"Text:one\r\ntwo:three", [](const TTestKind& o) { return o.FTextID == u"one"; }},
    }};
    // Every case gets a fresh object, so no earlier line can leave a value behind.
    for (const TCase& c : cases) {
        TTextReader obj;
        obj.Apply(QString::fromUtf8(c.line));
        EXPECT_TRUE(c.check(obj)) << c.line;
    }
}

// Two test objects live in one scene with a recording script runner. "other" is named so that
// codes taking an object name can find it there.
class ObjCodes : public ::testing::Test {
protected:
    testing::TRecordingRunner runner;
    TVXScene scene;
    TTestKind* obj = nullptr;
    TTestKind* other = nullptr;

    void SetUp() override
    {
        scene.SetScriptRunner(&runner);
        // AddObject takes ownership and returns the base pointer. The cast holds because a
        // TTestKind was just passed in.
        obj = static_cast<TTestKind*>(scene.AddObject(std::make_unique<TTestKind>()));
        other = static_cast<TTestKind*>(scene.AddObject(std::make_unique<TTestKind>()));
        other->FName = QStringLiteral("other");
    }

    // A fresh null object pointer is passed, so only the number and text results matter to the
    // caller.
    TValueKind Get(uint16_t code, double& number, QString& text)
    {
        TVXObjBase* o = nullptr;
        return obj->GetValue(code, number, text, o);
    }
    double Number(uint16_t code)
    {
        // Seeded with -99 so a code that never writes the number is noticed. The helper also fails
        // the test unless the code answers as a number.
        double n = -99;
        QString t;
        EXPECT_EQ(Get(code, n, t), TValueKind::Number) << code;
        return n;
    }
};

TEST_F(ObjCodes, SetThenGetFollowsTheCodeTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase {
        uint16_t code;
        double set;
        double expected;
    };
    // Each case sets a code and reads it back, showing the conversion SetValue applies. Level
    // rounds half to even (2.5 gives 2, 3.5 gives 4). Width truncates 40.5 to 40 and turns -3 and
    // NaN into 0, and infinity saturates at 2147483647. FlipX maps zero and negatives to -1 and
    // positives to 1. Opacity clamps into 0..100, with NaN giving 0. HotCursor 4.5 and FloatID 2.5
    // lose their fraction. TagFloat keeps 0.1 as a double.
    const std::array<TCase, 33> cases = {{
        {2, 2.5, 2},        // Level: halves to even
        {2, 3.5, 4},
        {5, 12.25, 12.25},  // XPos
        {6, -4, -4},        // YPos
        {7, -3, 0},         // Width: negative becomes 0
        {7, 40.5, 40},
        {7, nan, 0},
        {8, inf, 2147483647}, // saturates, never undefined
        {12, 0, -1},        // FlipX
        {12, 5, 1},
        {12, -1e300, -1},
        {13, 1, 1},
        {14, 250, 100},     // Opacity clamps through the setter
        {14, -5, 0},
        {14, 1e12, 100},
        {14, nan, 0},
        {3, 1, 1},          // Collision
        {4, 0, 0},          // Active
        {16, 1, 1},         // Sensitive
        {116, 0, 0},        // EnableClickEvent
        {117, 0, 0},
        {118, 0, 0},
        {119, 7.5, 7.5},    // FX
        {120, 8.5, 8.5},
        {199, 4.5, 4},      // HotCursor
        {203, 255, 255},    // HottrackColor
        {212, 1, 1},        // Locked answers although it is not listed
        {349, 1.5, 1.5},    // drag region
        {352, 9, 9},
        {353, 1, 1},        // AutoMoveFront
        {378, 0.1, 0.1},    // TagFloat keeps double precision
        {427, 2.5, 2},      // FloatID
        {428, 3, 3},        // DragOrgX
    }};
    // All cases use the same object in sequence. A later case for the same code simply overwrites
    // the earlier one.
    for (const TCase& c : cases) {
        obj->SetValue(c.code, c.set, QString(), nullptr);
        EXPECT_EQ(Number(c.code), c.expected) << "code " << c.code << " set " << c.set;
    }
}

TEST_F(ObjCodes, TextCodesAndReadOnlyCodes)
{
    double n = 0;
    QString t;
    // Codes 1, 135, 438 and 403 answer as text. Code 403 also looks the name up in the scene, so
    // FWillCollideObj ends up pointing at other.
    obj->SetValue(1, 0, QStringLiteral("hello"), nullptr);
    EXPECT_EQ(Get(1, n, t), TValueKind::Text);
    EXPECT_EQ(t, u"hello");
    obj->SetValue(135, 0, QStringLiteral("renamed"), nullptr);
    EXPECT_EQ(Get(135, n, t), TValueKind::Text);
    EXPECT_EQ(t, u"renamed");
    obj->SetValue(438, 0, QStringLiteral("tag text"), nullptr);
    EXPECT_EQ(Get(438, n, t), TValueKind::Text);
    EXPECT_EQ(t, u"tag text");
    obj->SetValue(403, 0, QStringLiteral("other"), nullptr);
    EXPECT_EQ(Get(403, n, t), TValueKind::Text);
    EXPECT_EQ(t, u"other");
    EXPECT_EQ(obj->FWillCollideObj.Get(), other);

    // Code 200 still reads 200 after an attempt to set it to 5.
    obj->SetValue(200, 5, QString(), nullptr); // Style cannot be set
    EXPECT_EQ(Number(200), 200);
    obj->FID = 3;
    // Code 121 reads FID directly.
    EXPECT_EQ(Number(121), 3);
    // A code nobody knows reads 0 and is ignored when set.
    obj->SetValue(999, 5, QStringLiteral("x"), other);
    EXPECT_EQ(Number(999), 0);
    // GetValue clears the text and leaves the object as passed.
    t = QStringLiteral("left over");
    TVXObjBase* passed = other;
    // Code 5 is a number code, yet the text passed in comes back empty and the object pointer is
    // left untouched.
    EXPECT_EQ(obj->GetValue(5, n, t, passed), TValueKind::Number);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(passed, other);
}

TEST_F(ObjCodes, TagAndStoresAnswerObjects)
{
    double n = 0;
    QString t;
    TVXObjBase* o = nullptr;
    // Tag (82) stores a plain number when no object comes with it. When an object comes with it,
    // GetValue answers Object and hands that object back through o.
    obj->SetValue(82, 4, QString(), nullptr);
    EXPECT_EQ(obj->GetValue(82, n, t, o), TValueKind::Number);
    EXPECT_EQ(n, 4);
    obj->SetValue(82, 4, QString(), other);
    EXPECT_EQ(obj->GetValue(82, n, t, o), TValueKind::Object);
    EXPECT_EQ(o, other);

    // For 157 the number passed is other's own ObjectValue, so the pair reads back as the object.
    obj->SetValue(157, other->ObjectValue(), QString(), other);
    o = nullptr;
    EXPECT_EQ(obj->GetValue(157, n, t, o), TValueKind::Object);
    EXPECT_EQ(o, other);
    // Without an object, 0.1 reads back as double(0.1f): this store keeps single precision.
    obj->SetValue(157, 0.1, QString(), nullptr);
    EXPECT_EQ(obj->GetValue(157, n, t, o), TValueKind::Number);
    EXPECT_EQ(n, double(0.1f));
    // A store object with a number that is not the object's: a number.
    obj->SetValue(158, 0.5, QString(), other);
    EXPECT_EQ(obj->GetValue(158, n, t, o), TValueKind::Number);
    EXPECT_EQ(n, 0.5);
}

TEST_F(ObjCodes, SettersWithSideEffects)
{
    // Both flags are preset so the test can see code 15 clear them.
    obj->FContainer = true;
    obj->FIgnoreClick = true;
    const int32_t resets = scene.CursorResetCount();
    // Turning CanFloat on clears IgnoreClick and Container and resets the scene cursor exactly
    // once. Container (132) in turn clears FloatWhenClick, so the two roles exclude each other.
    obj->SetValue(15, 1, QString(), nullptr); // CanFloat
    EXPECT_TRUE(obj->FFloatWhenClick);
    EXPECT_FALSE(obj->FIgnoreClick);
    EXPECT_FALSE(obj->FContainer);
    EXPECT_EQ(scene.CursorResetCount(), resets + 1);
    obj->SetValue(132, 1, QString(), nullptr); // Container clears FloatWhenClick
    EXPECT_TRUE(obj->FContainer);
    EXPECT_FALSE(obj->FFloatWhenClick);

    obj->FIgnoreClick = true;
    // EnableClickEvent (116) on clears FIgnoreClick.
    obj->SetValue(116, 1, QString(), nullptr);
    EXPECT_FALSE(obj->FIgnoreClick);

    // FX moves without Moved: no draw request, no cached rectangle change.
    scene.NeedDrawNow = false;
    obj->SetValue(119, 50, QString(), nullptr);
    EXPECT_FALSE(scene.NeedDrawNow);
    EXPECT_EQ(obj->FLocalRect.Left, 0);
    // XPos (5) goes through the move path: it asks for a draw and updates the cached rectangle,
    // which AbsX (380) reads back as 60.
    obj->SetValue(5, 60, QString(), nullptr);
    EXPECT_TRUE(scene.NeedDrawNow);
    EXPECT_EQ(Number(380), 60); // AbsX reads the cached rectangle

    // Collision is already on before FHasCollided is set. This shows the second set clears the
    // flag even though the value does not change.
    obj->SetValue(3, 1, QString(), nullptr);
    obj->FHasCollided = true;
    obj->SetValue(3, 1, QString(), nullptr);
    EXPECT_FALSE(obj->FHasCollided);
}

TEST_F(ObjCodes, ContainerAndDropNamesDependOnTheRole)
{
    double n = 0;
    QString t;
    obj->FDragDropName = QStringLiteral("pair");
    // Each call overwrites t, since GetValue clears the text. A non-container reports the name
    // under 430; a container reports it under 431. The other code reads empty.
    Get(430, n, t);
    EXPECT_EQ(t, u"pair");
    Get(431, n, t);
    EXPECT_TRUE(t.isEmpty());
    obj->FContainer = true;
    Get(430, n, t);
    EXPECT_TRUE(t.isEmpty());
    Get(431, n, t);
    EXPECT_EQ(t, u"pair");
}

TEST_F(ObjCodes, VisibilityAndViewCodes)
{
    scene.SetVisibleBounds({0, 0, 100, 100});
    obj->SetSize(10, 10);
    // A 10x10 object at 95,95 overlaps the 0..100 view by 5 pixels, so 183 reads 1. At x=100 its
    // left edge only touches the view's right edge, which counts as outside.
    obj->SetPosition(95, 95);
    EXPECT_EQ(Number(183), 1);
    obj->SetPosition(100, 50); // touching the edge only
    EXPECT_EQ(Number(183), 0);

    TTestKind group;
    // Code 404 follows the group's FEnabled, while 9 still reads the object's own visibility.
    // FGroup is cleared before the local group goes out of scope, because obj belongs to the
    // fixture's scene and outlives it.
    obj->FGroup = &group;
    EXPECT_EQ(Number(404), 1);
    group.FEnabled = false;
    EXPECT_EQ(Number(404), 0);
    EXPECT_EQ(Number(9), 1);
    obj->FGroup = nullptr;
}

TEST(ObjPropertyList, ListsTheBaseCodesInOrder)
{
    TVXObjBase obj;
    TDataStringList list;
    // GetPropsToList adds each property name with its code as data: 57 entries, from Style (200)
    // to DropName (431).
    obj.GetPropsToList(list);
    ASSERT_EQ(list.Count(), 57);
    EXPECT_EQ(list.GetItems(0), u"Style");
    EXPECT_EQ(list.GetData(0), 200);
    EXPECT_EQ(list.GetItems(2), u"Name");
    EXPECT_EQ(list.GetData(2), 135);
    EXPECT_EQ(list.GetItems(56), u"DropName");
    EXPECT_EQ(list.GetData(56), 431);
    // Codes 212, 353 and 417 are never listed. 212 and 353 still answer through GetValue, as the
    // code table test shows.
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_NE(list.GetData(i), 212);
        EXPECT_NE(list.GetData(i), 353);
        EXPECT_NE(list.GetData(i), 417);
    }
}

} // namespace mirelo

namespace mirelo {

TEST(ObjPropertyText, AnimationLinesAddAnimationsAndAreWrittenBack)
{
    TVXScene scene;
    // The object is made as a TTextReader so Apply can be called. Ownership then moves to the
    // scene, and o stays valid while the scene holds the object.
    auto obj = std::make_unique<TTextReader>();
    TTextReader* o = obj.get();
    scene.AddObject(std::move(obj));
    const QString text = QStringLiteral("Name:spinner\rAnimation:spin;XPos;0;0;100;0;30;1;0;0;0;\r"
                                        "Animation:fade;Opacity;0;100;0;0;10;0;0;0;0;\r");
    o->Apply(text);
    ASSERT_EQ(o->AnimationsCount(), 2);
    // Each Animation line adds one animation, and the lookup by name ignores case.
    EXPECT_NE(o->AnimationOfName(QStringLiteral("SPIN")), nullptr);
    const QString written = o->PropertiesToText();
    EXPECT_EQ(written.count(QStringLiteral("\rAnimation:")), 2);
    // The animation lines come after the base lines and before the kind's own.
    EXPECT_LT(written.indexOf(QStringLiteral("FloatID:")), written.indexOf(QStringLiteral("Animation:")));
    EXPECT_LT(written.lastIndexOf(QStringLiteral("Animation:")), written.indexOf(QStringLiteral("Extra:")));

    // Written, read back and written again: the same record.
    const QByteArray record = testing::RecordOf(*o);
    TMemoryStream stream(record);
    stream.ReadValue<int16_t>();
    stream.ReadU8();
    TTestKind copy;
    copy.Read(&scene, nullptr, stream, 0);
    // The style lives in the header, not in what Read consumes, so it is set by hand before the
    // records are compared.
    copy.FStyle = TTestKind::KindCode;
    EXPECT_EQ(copy.AnimationsCount(), 2);
    EXPECT_EQ(testing::RecordOf(copy), record);

    // Clones get their own copies.
    TTestKind clone;
    // CopyFrom makes separate animation objects: the pointers differ while the written text is the
    // same.
    clone.CopyFrom(*o);
    EXPECT_EQ(clone.AnimationsCount(), 2);
    EXPECT_NE(clone.GetAnimations(0), o->GetAnimations(0));
    EXPECT_EQ(clone.AnimationsToText(), o->AnimationsToText());
}

TEST(ObjPropertyText, PathCodesReadThePathObject)
{
    TVXScene scene;
    TTestKind* o = static_cast<TTestKind*>(scene.AddObject(std::make_unique<TTestKind>()));
    double n = 0;
    QString t;
    TVXObjBase* none = nullptr;
    // With no path, 362 reads 0. After a linear path is built, it reads the path's MaxPoint, which
    // is above 1 here.
    o->GetValue(362, n, t, none);
    EXPECT_EQ(n, 0);
    o->PathObject().CreateLinear(0, 0, 10, 0, 1);
    o->GetValue(362, n, t, none);
    EXPECT_EQ(n, o->PathObject().MaxPoint());
    EXPECT_GT(n, 1);
    o->SetValue(219, 1, QString(), nullptr); // PathMoving on
    o->GetValue(219, n, t, none);
    EXPECT_EQ(n, 1);
    // Setting PathIndex also moves the object, so XPos matches the X of point 3.
    o->SetValue(363, 3, QString(), nullptr); // PathIndex
    o->GetValue(363, n, t, none);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(o->XPos(), o->PathObject().GetPoint(3).X);
    o->SetValue(219, 0, QString(), nullptr);
    EXPECT_FALSE(o->FPathMoving);
}

} // namespace mirelo
