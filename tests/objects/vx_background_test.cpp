// The background object: setter limits, property text and codes, drawing of
// framed, rounded, turned, sheared and scaled rectangles, hit tests, and the
// script drawing on its own bitmap.

#include "objects/vx_background.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/recording_runner.h"
#include "engine/vx_factory.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace mirelo {
namespace {

// A fully transparent pixel, which is what Context.Clear leaves wherever nothing was drawn.
constexpr uint32_t kClear = 0;
// Colours are given as $00BBGGRR but pixels read back as ARGB. For example, kRed 0x0000FF becomes
// kRedPixel 0xFFFF0000: red moves to the high channel and alpha becomes opaque.
constexpr uint32_t kRed = 0x0000FF; // $00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kRedPixel = 0xFFFF0000u; // premultiplied ARGB
constexpr uint32_t kBluePixel = 0xFF0000FFu;
constexpr uint32_t kGreenPixel = 0xFF00FF00u;

// Returns an owning pointer, so a test can keep the object itself or hand it to a scene or group
// through AddObject.
std::unique_ptr<TVXObjBackground> MakeBackground(float x, float y, int32_t w, int32_t h, uint32_t color)
{
    auto bg = std::make_unique<TVXObjBackground>();
    bg->SetPosition(x, y);
    bg->SetSize(w, h);
    bg->SetColor(color);
    return bg;
}

// Pixels of the own bitmap.
uint32_t Own(const TVXObjBackground& bg, int32_t x, int32_t y)
{
    // The caller must have given the object its own bitmap first, through SetUseBitmap, AsBitmap
    // or pcUseAsBitmap. Until then DibCanvas() is null, as CreateDefaults shows.
    return bg.DibCanvas()->Bitmap()->Pixel(x, y);
}

// A scene-sized surface that objects draw on.
struct TStage {
    TVXDibContext Context;
    explicit TStage(int32_t w = 64, int32_t h = 64)
        : Context(w, h, TCanvasQuality::HighQuality)
    {
    }
    void Draw(TVXObjBase& obj)
    {
        // Clears before every draw, so a test that draws the same object again after changing it
        // sees only the new picture.
        Context.Clear();
        // ASSERT_TRUE in a void method returns from Draw only; the calling test keeps running.
        ASSERT_TRUE(Context.BeginScene());
        obj.Draw(Context);
        Context.EndScene();
    }
    uint32_t At(int32_t x, int32_t y) const { return Context.Bitmap()->Pixel(x, y); }
};

TEST(Background, CreateDefaults)
{
    TVXObjBackground bg;
    EXPECT_EQ(bg.Style(), 0);
    EXPECT_EQ(bg.ID(), -1);
    EXPECT_EQ(bg.FDibStyle, 0);
    EXPECT_EQ(bg.FillBrush().Color, 0xFF000000u);
    EXPECT_EQ(bg.StrokeBrush().Color, 0xFFFFFFFFu);
    EXPECT_EQ(bg.StrokeBrush().Cap, TStrokeCap::Round);
    EXPECT_EQ(bg.Corners(), crAll);
    EXPECT_EQ(bg.DibCanvas(), nullptr);
    EXPECT_TRUE(bg.Fill);
}

// Setters clamp their values: border size to 0..20, scale to 0.05..5, skew distance to -89..89 and
// round size to at least 0. With FProportional set, either scale moves both: SetScaleX(0) gives
// 0.05 for both, then SetScaleY(9) gives 5 for both.
TEST(Background, SetterLimits)
{
    TVXObjBackground bg;
    bg.SetBorderSize(30);
    EXPECT_EQ(bg.BorderSize(), 20);
    bg.SetBorderSize(-3);
    EXPECT_EQ(bg.BorderSize(), 0);
    bg.SetPropertyFromText(QStringLiteral("BorderSize"), QStringLiteral("30"));
    EXPECT_EQ(bg.BorderSize(), 30); // read values are not limited

    bg.FProportional = true;
    bg.SetScaleX(0);
    EXPECT_FLOAT_EQ(bg.ScaleX(), 0.05f);
    EXPECT_FLOAT_EQ(bg.ScaleY(), 0.05f);
    bg.SetScaleY(9);
    EXPECT_FLOAT_EQ(bg.ScaleX(), 5.0f);

    bg.SetSkewDistance(120);
    EXPECT_FLOAT_EQ(bg.SkewDistance(), 89.0f);
    bg.SetSkewDistance(-500);
    EXPECT_FLOAT_EQ(bg.SkewDistance(), -89.0f);
    bg.SetRoundSize(-4);
    EXPECT_EQ(bg.RoundSize(), 0);

    // Corners is a bit set: clearing the top-left and bottom-right flags leaves crTopRight |
    // crBottomLeft.
    bg.SetLeftTop(false);
    bg.SetRightBottom(false);
    EXPECT_EQ(bg.Corners(), crTopRight | crBottomLeft);
}

// Each code is set through SetValue and read back as a number. The Get column shows what the
// setter does to the value: 255.4 reads back as 255, 258 as 2, 3 as 1, 6.5 as 6, and scale 7 and
// border 25 are clamped.
TEST(Background, PropertyCodes)
{
    struct TCase {
        uint16_t Code;
        double Set;
        double Get;
    };
    const std::array<TCase, 19> cases { {
        { pcAngle, 30.5, 30.5 },
        { pcColor, 255.4, 255 },
        { pcBorderColor, 65280, 65280 },
        { pcBorderSize, 25, 20 },
        { pcFill, 0, 0 },
        { pcOrientation, 258, 2 },
        { pcScaleX, 7, 5 },
        { pcScaleY, 0.5, 0.5 },
        { pcSkew, 3, 1 },
        { pcSkewDistance, -100, -89 },
        { pcUseAsBitmap, 1, 1 },
        { pcCenterX, 0.25, 0.25 },
        { pcCenterY, 0.75, 0.75 },
        { pcProportional, 1, 1 },
        { pcRoundSize, 6.5, 6 },
        { pcLeftTop, 0, 0 },
        { pcRightTop, 0, 0 },
        { pcLeftBottom, 0, 0 },
        { pcRightBottom, 1, 1 },
    } };
    TVXObjBackground bg;
    bg.SetSize(8, 8);
    for (const TCase& c : cases) {
        bg.SetValue(c.Code, c.Set, QString(), nullptr);
        double number = -1;
        QString text;
        TVXObjBase* object = nullptr;
        EXPECT_EQ(bg.GetValue(c.Code, number, text, object), TValueKind::Number) << c.Code;
        EXPECT_DOUBLE_EQ(number, c.Get) << c.Code;
    }
    // The four corner codes are applied in order, so only the last one, RightBottom = 1, is left
    // set. pcUseAsBitmap = 1 is what created the canvas.
    EXPECT_EQ(bg.Corners(), crBottomRight);
    EXPECT_NE(bg.DibCanvas(), nullptr);
    bg.SetValue(pcUseAsBitmap, 0, QString(), nullptr);
    EXPECT_EQ(bg.DibCanvas(), nullptr);

    TDataStringList list;
    bg.GetPropsToList(list);
    ASSERT_GE(list.Count(), 15);
    // Only the last 15 entries of the list are checked, in this fixed order.
    const std::array<int32_t, 15> tail { 136, 197, 141, 140, 441, 442, 443, 444, 445, 354, 216, 217, 365, 355, 356 };
    for (size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(list.GetData(list.Count() - 15 + int32_t(i)), tail[i]);
}

TEST(Background, PropertyTextKeysInOrder)
{
    TVXObjBackground bg;
    const QString text = bg.PropertiesToText();
    // The + 1 skips the leading \r, so own starts at "Color:"; the text up to there is left
    // unchecked.
    const QString own = text.mid(text.lastIndexOf(QStringLiteral("\rColor:")) + 1);
    EXPECT_EQ(own,
              QStringLiteral("Color:$00000000\rBorderSize:0\rBorderColor:$00FFFFFF\rRoundSize:0\rLeftTop:1\r"
                             "RightTop:1\rLeftBottom:1\rRightBottom:1\rFill:1\rAsBitmap:0\rAngle:0.00\r"
                             "ScaleX:1.00\rScaleY:1.00\rProportional:0\rCenterX:0.50\rCenterY:0.50\rSkew:0\r"
                             "Orient:0\rSkewDis:0.00\r"));
}

// Text that does not parse leaves the value as it was: the scale stays 1, the centre 0.5 and the
// angle 0. Orient 257 reads as 1.
TEST(Background, PropertyTextFallbacks)
{
    TVXObjBackground bg;
    bg.SetPropertyFromText(QStringLiteral("ScaleX"), QStringLiteral("abc"));
    bg.SetPropertyFromText(QStringLiteral("CenterY"), QStringLiteral("?"));
    bg.SetPropertyFromText(QStringLiteral("Angle"), QStringLiteral("x"));
    bg.SetPropertyFromText(QStringLiteral("Orient"), QStringLiteral("257"));
    bg.SetPropertyFromText(QStringLiteral("SkewDis"), QStringLiteral("120"));
    bg.SetPropertyFromText(QStringLiteral("ScaleY"), QStringLiteral("9"));
    EXPECT_FLOAT_EQ(bg.ScaleX(), 1);
    EXPECT_FLOAT_EQ(bg.CenterPos().Y, 0.5f);
    EXPECT_FLOAT_EQ(bg.Angle(), 0);
    EXPECT_EQ(bg.SkewOrientation(), 1);
    EXPECT_FLOAT_EQ(bg.SkewDistance(), 120); // read values are not limited
    EXPECT_FLOAT_EQ(bg.ScaleY(), 9);
    // corners are rebuilt after every key, base keys included
    bg.FLeftTop = false;
    bg.SetPropertyFromText(QStringLiteral("Name"), QStringLiteral("b"));
    EXPECT_EQ(bg.Corners(), crAll & ~crTopLeft);
}

// AsBitmap comes before Width, Height and Color, yet the canvas ends up 12 x 6 and red, so later
// keys resize and repaint a bitmap that already exists.
TEST(Background, AsBitmapFollowedByFurtherLines)
{
    TVXObjBackground bg;
    for (const auto& [key, value] : std::array<std::pair<const char*, const char*>, 4> { {
             { "AsBitmap", "1" }, { "Width", "12" }, { "Height", "6" }, { "Color", "$000000FF" } } })
        bg.SetPropertyFromText(QString::fromLatin1(key), QString::fromLatin1(value));
    ASSERT_NE(bg.DibCanvas(), nullptr);
    EXPECT_EQ(bg.DibCanvas()->Bitmap()->Width(), 12);
    EXPECT_EQ(bg.DibCanvas()->Bitmap()->Height(), 6);
    EXPECT_EQ(Own(bg, 0, 0), kRedPixel);
    EXPECT_EQ(Own(bg, 11, 5), kRedPixel);
}

// A 20 x 12 rectangle at (10, 10) with a border 2 wide: pixels 10..11 and 28..29 are border and
// 12..27 are fill. The right and bottom edges stop before x 30 and y 22.
TEST(Background, FramedAndRoundedRectangles)
{
    TStage stage;
    auto bg = MakeBackground(10, 10, 20, 12, kRed);
    bg->SetBorderColor(kBlue);
    bg->SetBorderSize(2);
    stage.Draw(*bg);
    EXPECT_EQ(stage.At(10, 10), kBluePixel);
    EXPECT_EQ(stage.At(11, 11), kBluePixel);
    EXPECT_EQ(stage.At(12, 12), kRedPixel);
    EXPECT_EQ(stage.At(27, 19), kRedPixel);
    EXPECT_EQ(stage.At(29, 21), kBluePixel);
    EXPECT_EQ(stage.At(30, 22), kClear);

    bg->Fill = false; // only the border, as rings
    stage.Draw(*bg);
    EXPECT_EQ(stage.At(11, 15), kBluePixel);
    EXPECT_EQ(stage.At(15, 15), kClear);

    bg->Fill = true;
    bg->SetBorderSize(0);
    // With round size 5 every corner pixel is cut. SetLeftTop(false) squares only the top-left
    // corner, so (29, 21) stays clear.
    bg->SetRoundSize(5);
    stage.Draw(*bg);
    EXPECT_EQ(stage.At(10, 10), kClear); // rounded corner
    EXPECT_EQ(stage.At(20, 10), kRedPixel);
    bg->SetLeftTop(false);
    stage.Draw(*bg);
    EXPECT_EQ(stage.At(10, 10), kRedPixel);
    EXPECT_EQ(stage.At(29, 21), kClear);
}

TEST(Background, RotationAboutTheCentreAndHitTests)
{
    TStage stage;
    auto bg = MakeBackground(10, 10, 20, 10, kRed);
    bg->SetAngle(90);
    stage.Draw(*bg);
    // 20 x 10 turned about its middle (20, 15): x 15..25, y 5..25
    EXPECT_EQ(stage.At(20, 6), kRedPixel);
    EXPECT_EQ(stage.At(17, 22), kRedPixel);
    EXPECT_EQ(stage.At(12, 15), kClear);
    EXPECT_EQ(stage.At(20, 3), kClear);

    struct THit {
        float X, Y;
        bool In;
    };
    for (const THit& h : std::array<THit, 5> { { { 20, 6, true }, { 17, 22, true }, { 12, 15, false },
             { 28, 15, false }, { 20, 26, false } } })
        EXPECT_EQ(bg->PtInObject(h.X, h.Y), h.In) << h.X << "," << h.Y;
    // Offsets are taken from the object's position (10, 10): scene (20, 6) becomes (10, -4).
    EXPECT_TRUE(bg->IsSolidAt(10, -4)); // (20, 6) relative to the object
    // LocalRect is the box of the turned shape, 10 wide and 20 tall, not the unturned 20 x 10.
    const TRectF r = bg->LocalRect();
    EXPECT_NEAR(r.Left, 15, 1e-3);
    EXPECT_NEAR(r.Top, 5, 1e-3);
    EXPECT_NEAR(r.Right, 25, 1e-3);
    EXPECT_NEAR(r.Bottom, 25, 1e-3);
}

TEST(Background, CentreMovesTheDrawingButNotTheHitTest)
{
    TStage stage;
    auto bg = MakeBackground(10, 10, 20, 10, kRed);
    bg->SetAngle(90);
    bg->SetCenterX(0);
    stage.Draw(*bg);
    // turned about the middle of its left edge (10, 15): x 5..15, y 15..35
    EXPECT_EQ(stage.At(10, 30), kRedPixel);
    EXPECT_EQ(stage.At(20, 10), kClear);
    // hit testing still turns points back about the rectangle's middle
    EXPECT_FALSE(bg->PtInObject(10, 30));
    EXPECT_TRUE(bg->PtInObject(20, 10));
}

TEST(Background, HorizontalSkew)
{
    TStage stage;
    auto bg = MakeBackground(10, 10, 20, 10, kRed);
    bg->SetSkew(true);
    bg->SetSkewDistance(45);
    stage.Draw(*bg);
    // rows shift by (y - 5): the top row covers x 5..25, the bottom row 14..34
    EXPECT_EQ(stage.At(7, 10), kRedPixel);
    EXPECT_EQ(stage.At(27, 10), kClear);
    EXPECT_EQ(stage.At(32, 19), kRedPixel);
    EXPECT_EQ(stage.At(12, 19), kClear);
    // x 7.5 lies left of the unsheared rectangle's edge at 10 but inside the shifted top row, so
    // the hit test follows the shear.
    EXPECT_TRUE(bg->PtInObject(7.5f, 10.5f));
}

// Only the alpha byte is checked, so the test proves coverage and not the colour the sheared draw
// of the own bitmap produces.
TEST(Background, SkewedOwnBitmapGoesThroughTheShearedDraw)
{
    TStage stage;
    auto bg = MakeBackground(10, 10, 20, 10, kRed);
    bg->SetUseBitmap(true);
    bg->SetSkew(true);
    bg->SetSkewOrientation(1);
    bg->SetSkewDistance(45);
    stage.Draw(*bg);
    // columns shift down by (x - 10) from the object's top: the column at
    // screen x 11 covers y 1..11, the one at 28 covers y 18..28
    EXPECT_EQ(stage.At(11, 4) >> 24, 0xFFu);
    EXPECT_EQ(stage.At(11, 16), kClear);
    EXPECT_EQ(stage.At(28, 23) >> 24, 0xFFu);
    EXPECT_EQ(stage.At(28, 12), kClear);
}

TEST(Background, OwnBitmapScaledAboutItsCentre)
{
    TStage stage;
    auto bg = MakeBackground(20, 20, 10, 10, kGreen);
    bg->SetUseBitmap(true);
    bg->SetScaleX(2);
    bg->SetScaleY(2);
    stage.Draw(*bg);
    // 10 x 10 at (20, 20) doubled about (25, 25): 15..35
    EXPECT_EQ(stage.At(16, 16), kGreenPixel);
    EXPECT_EQ(stage.At(34, 34), kGreenPixel);
    EXPECT_EQ(stage.At(14, 25), kClear);
    EXPECT_EQ(stage.At(36, 25), kClear);
    // Hit tests follow the scale, so (16, 16) is inside although it lies outside the unscaled
    // 20..30 square.
    EXPECT_TRUE(bg->PtInObject(16, 16));
    EXPECT_FALSE(bg->PtInObject(14, 25));
    // An invisible object draws nothing at all, even in the middle of its area.
    bg->SetVisible(false);
    stage.Draw(*bg);
    EXPECT_EQ(stage.At(25, 25), kClear);
}

TEST(Background, ShortWidePenStrokeIsASquare)
{
    auto bg = MakeBackground(0, 0, 30, 30, kClear);
    bg->Fill = false;
    bg->SetUseBitmap(true);
    bg->SetGraphAttr(kRed, 6);
    bg->MoveTo(10, 10);
    bg->LineTo(12, 10); // length 2, pen 6: a 6 x 6 square centred on (11, 10)
    for (int32_t y = 7; y < 13; ++y)
        for (int32_t x = 8; x < 14; ++x)
            ASSERT_EQ(Own(*bg, x, y), kRedPixel) << x << "," << y;
    EXPECT_EQ(Own(*bg, 7, 10), kClear);
    EXPECT_EQ(Own(*bg, 14, 10), kClear);
    EXPECT_EQ(Own(*bg, 11, 6), kClear);
    EXPECT_EQ(Own(*bg, 11, 13), kClear);
    // After LineTo the pen rests at the line's end point.
    EXPECT_FLOAT_EQ(bg->GraphPos().X, 12);
}

TEST(Background, LineToOnABitmapTurnedNinetyDegrees)
{
    // The object is turned 90 degrees, so LineTo takes object coordinates while GraphPos and the
    // painted pixels are in bitmap coordinates.
    auto bg = MakeBackground(100, 100, 80, 80, kClear);
    bg->Fill = false;
    bg->SetUseBitmap(true);
    bg->SetAngle(90);
    bg->SetGraphAttr(kRed, 1);
    bg->LineTo(10, 60);
    const TPointF start = bg->GraphPos();
    bg->Clear();
    bg->LineTo(60, 60); // 50 to the right on screen
    const TPointF end = bg->GraphPos();
    // Moving the target 50 to the right on screen leaves the pen's bitmap X unchanged and lowers
    // its Y by 50, because the bitmap is turned 90 degrees.
    EXPECT_NEAR(end.X, start.X, 1e-3);
    EXPECT_NEAR(start.Y - end.Y, 50, 1e-3);
    // a line 50 long along the bitmap's vertical axis
    const int32_t column = int32_t(start.X);
    int32_t painted = 0;
    for (int32_t y = 0; y < 80; ++y)
        painted += Own(*bg, column, y) != kClear || Own(*bg, column - 1, y) != kClear;
    EXPECT_NEAR(painted, 50, 1);
    int32_t elsewhere = 0;
    for (int32_t x = 0; x < 80; ++x)
        elsewhere += std::abs(x - column) > 2 && Own(*bg, x, int32_t(end.Y) + 10) != kClear;
    EXPECT_EQ(elsewhere, 0);
}

TEST(Background, BarAndEllipse)
{
    auto bg = MakeBackground(5, 5, 30, 30, kClear);
    bg->Fill = false;
    bg->SetUseBitmap(true);
    bg->SetGraphAttr(kBlue, 1);
    bg->MoveTo(20, 20);
    // From (20, 20) to (4, 6) the bar fills x 4..19 and y 6..19: the far corner's column and row
    // are left out.
    bg->BarTo(4, 6); // corners in any order
    EXPECT_EQ(Own(*bg, 4, 6), kBluePixel);
    EXPECT_EQ(Own(*bg, 19, 19), kBluePixel);
    EXPECT_EQ(Own(*bg, 20, 19), kClear);
    EXPECT_EQ(Own(*bg, 3, 10), kClear);
    bg->Clear();
    bg->MoveTo(0, 0);
    // Ellipse in the box (0, 0)–(20, 20): the centre (10, 10) is painted and the corner pixel (1,
    // 1) lies outside the curve. The pen then rests at the box's far corner.
    bg->ElippseTo(20, 20);
    EXPECT_EQ(Own(*bg, 10, 10), kBluePixel);
    EXPECT_EQ(Own(*bg, 1, 1), kClear);
    EXPECT_FLOAT_EQ(bg->GraphPos().X, 20);
}

// Without an own bitmap the drawing calls paint nothing and create no canvas, and LineTo, BarTo
// and ElippseTo leave the pen where MoveTo put it.
TEST(Background, ScriptDrawingNeedsTheOwnBitmap)
{
    auto bg = MakeBackground(0, 0, 10, 10, kRed);
    bg->MoveTo(3, 4);
    bg->LineTo(8, 8);
    bg->BarTo(8, 8);
    bg->ElippseTo(8, 8);
    bg->Clear();
    bg->DrawObject(bg.get(), false);
    EXPECT_EQ(bg->DibCanvas(), nullptr);
    EXPECT_FLOAT_EQ(bg->GraphPos().X, 3); // only MoveTo moved the pen
}

TEST(Background, RepaintWipesDrawingsAndUsesThePenColour)
{
    auto bg = MakeBackground(0, 0, 20, 20, kGreen);
    bg->SetUseBitmap(true);
    bg->SetGraphAttr(kBlue, 1);
    bg->MoveTo(0, 0);
    bg->BarTo(5, 5);
    EXPECT_EQ(Own(*bg, 2, 2), kBluePixel);
    // SetColor repaints the whole own bitmap with the fill colour, so the blue bar drawn earlier
    // is gone.
    bg->SetColor(kRed);
    EXPECT_EQ(Own(*bg, 2, 2), kRedPixel); // only the new rectangle

    bg->SetGraphAttr(kGreen, 1); // the pen shares the fill and stroke brushes
    bg->SetSize(16, 16);
    EXPECT_EQ(Own(*bg, 2, 2), kGreenPixel);
    // SetColor compares with the stored colour, which is still kRed even though SetGraphAttr made
    // the brushes green; since the value is equal, nothing is repainted and the pixel stays green.
    bg->SetColor(kRed); // the same value: nothing
    EXPECT_EQ(Own(*bg, 2, 2), kGreenPixel);
    bg->SetColor(kBlue);
    EXPECT_EQ(Own(*bg, 2, 2), kBluePixel);
    // Clear leaves the own bitmap transparent rather than refilling it with the colour.
    bg->Clear();
    EXPECT_EQ(Own(*bg, 2, 2), kClear);
}

TEST(Background, DrawObjectAndGroup)
{
    auto bg = MakeBackground(10, 10, 30, 30, kClear);
    bg->Fill = false;
    bg->SetUseBitmap(true);
    auto other = MakeBackground(50, 50, 4, 4, kRed);
    other->SetVisible(false);
    bg->MoveTo(5, 6);
    // The 4 x 4 object is drawn with its corner at the pen, (5, 6), covering 5..8 and 6..9, even
    // though it is hidden. Its position and visibility are as before afterwards.
    bg->DrawObject(other.get(), false);
    EXPECT_EQ(Own(*bg, 5, 6), kRedPixel);
    EXPECT_EQ(Own(*bg, 8, 9), kRedPixel);
    EXPECT_EQ(Own(*bg, 9, 9), kClear);
    EXPECT_FLOAT_EQ(other->XPos(), 50); // put back
    EXPECT_FALSE(other->Visible());

    bg->Clear();
    bg->MoveTo(2, 3);
    bg->DrawObject(other.get(), true); // the pen taken relative to the object: (2, 3) on an unturned bitmap
    EXPECT_EQ(Own(*bg, 2, 3), kRedPixel);
    EXPECT_EQ(Own(*bg, 1, 2), kClear);

    TVXObjGroup group;
    group.AddObject(MakeBackground(0, 0, 3, 3, kBlue));
    group.AddObject(MakeBackground(4, 0, 3, 3, kGreen));
    bg->Clear();
    bg->MoveTo(10, 12);
    // Group members keep their offsets from the pen: the blue one covers 10..12 and the green one
    // 14..16, leaving column 13 empty.
    bg->DrawObject(&group, false);
    EXPECT_EQ(Own(*bg, 10, 12), kBluePixel);
    EXPECT_EQ(Own(*bg, 15, 13), kGreenPixel);
    EXPECT_EQ(Own(*bg, 13, 13), kClear);

    // never into itself, directly or as a member of the drawn group
    bg->Clear();
    bg->SetGraphAttr(kRed, 1);
    bg->MoveTo(0, 0);
    bg->BarTo(2, 2);
    // Drawing itself draws nothing, so only the red 2 x 2 bar stays.
    bg->DrawObject(bg.get(), false);
    EXPECT_EQ(Own(*bg, 1, 1), kRedPixel);
    EXPECT_EQ(Own(*bg, 5, 5), kClear);
    auto* member = static_cast<TVXObjBackground*>(group.AddObject(MakeBackground(20, 20, 6, 6, kGreen)));
    member->SetUseBitmap(true);
    member->MoveTo(0, 0);
    // The member's 6 x 6 bitmap gets the blue first member at the pen (0, 0). Its own entry is
    // skipped, so its green fill stays at (5, 5).
    member->DrawObject(&group, false);
    EXPECT_EQ(Own(*member, 0, 0), kBluePixel); // the first member landed on it
    EXPECT_EQ(Own(*member, 5, 5), kGreenPixel); // its own rectangle, not itself again
}

TEST(Background, CopyKeepsColoursNotDrawings)
{
    auto bg = MakeBackground(0, 0, 10, 10, kRed);
    bg->SetBorderColor(0);
    bg->SetBorderSize(1);
    bg->SetUseBitmap(true);
    bg->SetAngle(15);
    bg->SetGraphAttr(kGreen, 1);
    bg->MoveTo(3, 3);
    bg->BarTo(6, 6);
    TVXObjBackground copy;
    // The copy takes the colours, angle and own bitmap setting, and its bitmap is repainted from
    // them: a black border from colour 0 and a red fill. The green bar and the pen position are
    // not copied.
    copy.CopyFrom(*bg);
    EXPECT_EQ(copy.Style(), 0);
    EXPECT_EQ(copy.Color(), kRed);
    EXPECT_EQ(copy.BorderColor(), 0u);
    EXPECT_FLOAT_EQ(copy.Angle(), 15);
    ASSERT_NE(copy.DibCanvas(), nullptr);
    EXPECT_EQ(Own(copy, 0, 0), 0xFF000000u); // black border
    EXPECT_EQ(Own(copy, 4, 4), kRedPixel); // the drawing stayed behind
    EXPECT_EQ(Own(*bg, 4, 4), kGreenPixel);
    EXPECT_FLOAT_EQ(copy.GraphPos().X, 0);
}

TEST(Background, MouseDownReportsItsOwnCoordinates)
{
    testing::TRecordingRunner runner;
    TVXScene scene;
    scene.SetScriptRunner(&runner);
    auto* bg = static_cast<TVXObjBackground*>(scene.AddObject(MakeBackground(10, 10, 20, 10, kRed)));
    bg->SetEventMacro(EventSlotOfCode(ecMouseDown), std::make_unique<TMacroList>(QStringLiteral("x")));
    bg->SetAngle(90);
    bg->FLeftDown = true;
    // The handler gets coordinates in the unturned rectangle. Scene (20, 6) turned back about the
    // middle (20, 15) lands at (11, 15), which is (1, 5) from the rectangle's top-left corner (10,
    // 10).
    bg->DoOnMouseDown(10, -4); // scene (20, 6): the top of the turned rectangle
    ASSERT_EQ(runner.Runs.size(), 1u);
    EXPECT_NEAR(runner.Runs[0].EventValue1, 1, 1e-3);
    EXPECT_NEAR(runner.Runs[0].EventValue2, 5, 1e-3);
}

TEST(Background, ActionFollowsItsPathOnlyWhenNoParentMovedIt)
{
    TVXObjBackground bg;
    TStage stage(8, 8);
    int32_t moves = 0;
    bg.FOnMoved = [&](TVXObjBase*) { ++moves; };
    bg.FParentSetPos = true;
    // The first Action clears FParentSetPos; neither call reports a move through FOnMoved.
    bg.Action(stage.Context);
    EXPECT_FALSE(bg.FParentSetPos);
    bg.Action(stage.Context);
    EXPECT_EQ(moves, 0);
}

TEST(Background, SavedSceneReloadsTheBackground)
{
    RegisterObjectKinds();
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const QString path = folder.FilePath(QStringLiteral("bg.gmf"));
    QString expected;
    {
        TVXScene scene;
        scene.SetDibAttr(64, 64);
        auto bg = MakeBackground(3, 4, 12, 8, kBlue);
        bg->FName = QStringLiteral("Board");
        bg->SetBorderColor(kRed);
        bg->SetBorderSize(2);
        bg->SetRoundSize(3);
        bg->SetRightBottom(false);
        bg->SetAngle(12.5f);
        bg->SetScaleX(1.5f);
        bg->SetCenterY(0.25f);
        bg->SetSkewOrientation(1);
        bg->SetSkewDistance(-30);
        bg->SetUseBitmap(true);
        // The property text is captured before the object is added, so after reloading it must
        // match field for field.
        expected = bg->PropertiesToText();
        scene.AddObject(std::move(bg));
        ASSERT_TRUE(scene.SaveToFile(path));
    }
    TVXScene back;
    ASSERT_TRUE(back.LoadFromFile(path));
    ASSERT_EQ(back.ObjectCount(), 1);
    auto* bg = dynamic_cast<TVXObjBackground*>(back.GetObject(0));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->PropertiesToText(), expected);
    // RightBottom was turned off before saving, so the reloaded corners are the other three.
    EXPECT_EQ(bg->Corners(), crTopLeft | crTopRight | crBottomLeft);
    ASSERT_NE(bg->DibCanvas(), nullptr);
    EXPECT_EQ(bg->DibCanvas()->Bitmap()->Width(), 12);
    // The reloaded object builds its own 12 x 8 bitmap again, filled with the saved blue colour.
    EXPECT_EQ(Own(*bg, 6, 4), kBluePixel);
    // The loaded object also supports IVXBackgroundKind, as a TVXObjBackground.
    EXPECT_NE(dynamic_cast<IVXBackgroundKind*>(back.GetObject(0)), nullptr);
}

} // namespace
} // namespace mirelo
