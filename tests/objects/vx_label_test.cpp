// The label (kind 30): its record and property text, script codes and clamps,
// the direct-or-buffer decision, wrapping and AutoSize, stacked fractions,
// the sensitive region, WordAt and CanAddText, drift, bounce, spin and rocking,
// hover colours and the press scale, checked by layout numbers and pixel
// probes, with Vietnamese text.

#include "objects/vx_label.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_builders.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {
namespace {

const QString kVietnamese = QString::fromUtf8("Tiếng Việt: chúng ta học tiếng Anh – café 5€");

bool Inked(const TBitmap& bm, int32_t x, int32_t y) { return (bm.Pixel(x, y) >> 24) != 0; }

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }
    void TearDown() override { Scene.Font = nullptr; }

    // The scene's own bitmap font, read back from our writer's bytes: glyphs
    // 6 wide (the blank 4), cells 10 high, every glyph a solid box of ink.
    void UseSceneFont(const test::TSyntheticFont& shape = {})
    {
        Font = test::LoadSyntheticFont(shape);
        ASSERT_NE(Font, nullptr);
        Scene.Font = Font.get();
    }

    TVXObjLabel* AddLabel(const QString& text, int32_t w, int32_t h, bool dibFont)
    {
        auto owned = std::make_unique<TVXObjLabel>();
        owned->FName = QStringLiteral("Caption");
        owned->FUseDibFont = dibFont;
        owned->FFontName.clear();
        owned->FWidth = w;
        owned->FHeight = h;
        owned->FTextID = text;
        auto* label = static_cast<TVXObjLabel*>(Scene.AddObject(std::move(owned)));
        label->Rebuild();
        return label;
    }

    void SetScript(TVXObjBase* obj, int32_t eventCode, const QString& text)
    {
        obj->SetEventMacro(EventSlotOfCode(eventCode), obj->CompileMacroText(text));
        obj->AnalyzeMacros();
    }

    std::unique_ptr<TDibFont> Font;
    TVXScene Scene;
};

TEST_F(LabelTest, TheRecordRoundTripsByteForByteWithVietnameseText)
{
    TVXObjLabel label;
    label.FName = QStringLiteral("Caption");
    label.FTextID = kVietnamese;
    label.FValue = 3.25;
    label.FUseDibFont = true;
    label.FFontName = QString::fromUtf8("Phông");
    label.FFontColor = 0x00102030;
    label.FRegion = {1, 2, 300, 400.5f};
    label.FAngle = 12.5f;
    label.FDecimalSepChar = QStringLiteral(",");
    label.FLineWidth = 3;
    const QStringList lines = label.PropertiesToText().split(QChar(13), Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString& line : lines.mid(lines.size() - 46))
        keys << line.section(u':', 0, 0);
    EXPECT_EQ(keys, (QStringList {"AlphaSens", "Value", "UseDibFont", "UseValue", "Fontname", "FontSize", "Bold",
                        "Italic", "Underline", "FontColor", "SelColor", "Outline", "OColor", "Shadow", "SColor",
                        "SOffset", "SOpacity", "Align", "VAlign", "DecimalSepChar", "DX", "DY", "Region", "CenterX",
                        "CenterY", "Angle", "DAngle", "Rocking", "MinAngle", "MaxAngle", "ScaleX", "ScaleY",
                        "Proportional", "Skew", "Orient", "SkewDis", "AutoSize", "WrapText", "Fill", "FillColor",
                        "BorderSize", "BorderColor", "RoundSize", "AutoScale", "UseFraction", "LineWidth"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Value:3.25")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Region:1.00,2.00,300.00,400.50")));

    const QByteArray record = testing::RecordOf(label);
    EXPECT_TRUE(record.contains("&#7871#")); // ế, written in its escaped form ...
    EXPECT_TRUE(record.contains("&#8364#")); // ... as are € and the dash
    EXPECT_TRUE(record.contains("caf\xE9")); // é is one byte
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjLabel*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Info(), kVietnamese);
    EXPECT_EQ(back->FFontName, QString::fromUtf8("Phông"));
    EXPECT_EQ(back->FCurrentColor, 0x00102030u); // FontColor reads through its setter
    EXPECT_EQ(back->FBrush.Color, 0xFF000000u);
    EXPECT_EQ(testing::RecordOf(*back), record);
}

TEST_F(LabelTest, TextThatDoesNotConvertTakesTheReadDefaults)
{
    TVXObjLabel label;
    // Every number to something else first, then text that does not convert.
    const char* keys[] = {"FontSize", "SOffset", "SOpacity", "Align", "VAlign", "Orient", "BorderSize", "RoundSize",
        "LineWidth", "Value", "DX", "DY", "CenterX", "CenterY", "Angle", "DAngle", "MinAngle", "MaxAngle", "ScaleX",
        "ScaleY", "SkewDis", "AutoScale"};
    for (const char* key : keys)
        label.SetPropertyFromText(QString::fromLatin1(key), QStringLiteral("7"));
    for (const char* key : keys)
        label.SetPropertyFromText(QString::fromLatin1(key), QStringLiteral("n/a"));
    EXPECT_EQ(label.FFontSize, 10);
    EXPECT_EQ(label.FShadOffs, 2);
    EXPECT_EQ(label.FShadOpacity, 75);
    EXPECT_EQ(label.FAlign, 0);
    EXPECT_EQ(label.FVAlign, 0);
    EXPECT_EQ(label.FSkewOrient, 0);
    EXPECT_EQ(label.FBorderSize, 0);
    EXPECT_EQ(label.FRoundSize, 0);
    EXPECT_EQ(label.FLineWidth, 2);
    EXPECT_EQ(label.FValue, 0);
    EXPECT_EQ(label.FDx, 0);
    EXPECT_EQ(label.FDy, 0);
    EXPECT_EQ(label.FCenter, (TPointF {0.5f, 0.5f}));
    EXPECT_EQ(label.FAngle, 1);
    EXPECT_EQ(label.FDelta, 1);
    EXPECT_EQ(label.FMinAngle, 0);
    EXPECT_EQ(label.FMaxAngle, 0);
    EXPECT_EQ(label.FScaleX, 1);
    EXPECT_EQ(label.FScaleY, 1);
    EXPECT_EQ(label.FSkewDistance, 0);
    EXPECT_EQ(label.FAutoScale, 1);
    // Read values are not clamped, but RoundSize never goes below 0.
    label.SetPropertyFromText(QStringLiteral("BorderSize"), QStringLiteral("40"));
    label.SetPropertyFromText(QStringLiteral("ScaleX"), QStringLiteral("9"));
    label.SetPropertyFromText(QStringLiteral("RoundSize"), QStringLiteral("-4"));
    EXPECT_EQ(label.FBorderSize, 40);
    EXPECT_EQ(label.FScaleX, 9);
    EXPECT_EQ(label.FRoundSize, 0);
    // The brushes follow their colours after every line.
    label.SetPropertyFromText(QStringLiteral("FillColor"), QStringLiteral("$000000FF"));
    EXPECT_EQ(label.FBrush.Color, 0xFFFF0000u);
}

TEST_F(LabelTest, ScriptCodesStoreClampAndList)
{
    TVXObjLabel* label = AddLabel(QStringLiteral("x"), 50, 20, false);
    ExecuteMacroText(Scene, nullptr,
        QStringLiteral("Caption.ScaleX := 7\nCaption.BorderSize := -3\nCaption.ShadowOpacity := 150\n"
                       "Caption.LineWidth := 1\nCaption.DecimalSepChar := \",\"\nCaption.DecimalSepChar := \"\"\n"
                       "Caption.SkewDistance := -100\nCaption.SelFontColor := 65280\nCaption.Text := \"số 7\"\n"
                       "Caption.Value := 2.5\nCaption.UseValue := 1\nCaption.RoundSize := -2"));
    EXPECT_EQ(label->FScaleX, 5);
    EXPECT_EQ(label->FBorderSize, 0);
    EXPECT_EQ(label->FShadOpacity, 100);
    EXPECT_EQ(label->FLineWidth, 2);
    EXPECT_EQ(label->FDecimalSepChar, QStringLiteral(","));
    EXPECT_EQ(label->FSkewDistance, -89);
    EXPECT_EQ(label->FSelColor, 65280u);
    EXPECT_EQ(label->Info(), QString::fromUtf8("số 7"));
    EXPECT_EQ(label->ShownText(), QStringLiteral("2,5"));
    EXPECT_EQ(label->FRoundSize, 0);
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Caption.LineWidth := 4\nCaption.Proportional := 1\nCaption.ScaleY := 0"));
    EXPECT_EQ(label->FLineWidth, 4);
    EXPECT_FLOAT_EQ(label->FScaleY, 0.01f);
    EXPECT_FLOAT_EQ(label->FScaleX, 0.01f);

    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    EXPECT_EQ(label->GetValue(pcText, number, text, object), TValueKind::Text);
    EXPECT_EQ(text, QString::fromUtf8("số 7"));
    EXPECT_EQ(label->GetValue(pcDecimalSepChar, number, text, object), TValueKind::Text);
    EXPECT_EQ(label->GetValue(pcAlphaSensitive, number, text, object), TValueKind::Number);
    EXPECT_EQ(number, 0);
    label->SetValue(pcAlphaSensitive, 1, QString(), nullptr);
    EXPECT_FALSE(label->FAlphaSensitive); // set through the property text only
    EXPECT_EQ(label->GetValue(pcTextHeight, number, text, object), TValueKind::Number);
    EXPECT_GT(number, 0);

    TDataStringList list;
    label->GetPropsToList(list);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    ASSERT_EQ(list.Count(), base.Count() + 51);
    EXPECT_EQ(list.GetData(base.Count()), pcFontName);
    EXPECT_EQ(list.GetData(base.Count() + 47), pcAlphaSensitive);
    for (int32_t i = 0; i < list.Count(); ++i)
        EXPECT_NE(list.GetData(i), pcSelFontColor);
}

TEST_F(LabelTest, ShortUntransformedBitmapFontTextDrawsWithoutABuffer)
{
    UseSceneFont();
    TVXObjLabel* label = AddLabel(QStringLiteral("ngắn"), 100, 20, true);
    label->SetWrapText(false);
    label->BuildBuffer();
    const struct {
        const char* Text;
        bool Buffer;
    } cases[] = {{"12345", false}, {"123456789", false}, {"1234567890", true}, {"123456789012345", true}};
    for (const auto& c : cases) {
        label->FTextID = QString::fromLatin1(c.Text);
        label->BuildBuffer();
        EXPECT_EQ(label->Buffer() != nullptr, c.Buffer) << c.Text;
        EXPECT_EQ(label->DibObject() == label->Buffer(), true);
    }
    // The buffer stays when the text becomes short again, until the decision
    // is taken again.
    label->SetInfo(QStringLiteral("ab"));
    EXPECT_NE(label->Buffer(), nullptr);
    label->BuildBuffer();
    EXPECT_EQ(label->Buffer(), nullptr);
    // Any transform or wrapping needs the buffer.
    label->SetAngle(10);
    EXPECT_NE(label->Buffer(), nullptr);
    label->SetAngle(0);
    label->BuildBuffer();
    EXPECT_EQ(label->Buffer(), nullptr);
    label->SetUseFraction(true);
    label->SetInfo(QStringLiteral("1/2"));
    label->BuildBuffer();
    EXPECT_NE(label->Buffer(), nullptr);

    // Drawn straight from the font: ink in the label's box.
    label->SetUseFraction(false);
    label->SetInfo(QStringLiteral("ab"));
    label->BuildBuffer();
    ASSERT_EQ(label->Buffer(), nullptr);
    label->Fx = 10;
    label->Fy = 5;
    label->SetFontColor(0x000000FF);
    TVXDibContext context(160, 40);
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    label->Draw(context);
    context.EndScene();
    // Centred: "ab" is 12 wide in a 100 wide box.
    EXPECT_EQ(context.Bitmap()->Pixel(10 + 50, 5 + 5), 0xFFFF0000u);
    EXPECT_FALSE(Inked(*context.Bitmap(), 10 + 40, 5 + 5));
}

TEST_F(LabelTest, AutoSizeFollowsTheTextWidthAndLineHeight)
{
    test::TSyntheticFont shape;
    shape.Height = 18;
    shape.RightOverhang = [](int) { return -0.08f; }; // 6.08 a glyph
    UseSceneFont(shape);
    TVXObjLabel* label = AddLabel(QStringLiteral("abcde"), 10, 10, true);
    label->SetWrapText(false);
    label->SetAutoSize(true);
    EXPECT_EQ(label->Width(), 34); // Round(30.4) + 4
    EXPECT_EQ(label->Height(), 22); // 18 + 4
    // An empty text keeps the size, and renders.
    label->SetInfo(QString());
    EXPECT_EQ(label->Width(), 34);
    // Wrapped: the width stays, the height follows the lines (words of 24
    // units and blanks of 4 in a 50-wide label: three lines).
    UseSceneFont();
    label->SetInfo(QStringLiteral("aaaa bbbb cccc"));
    label->SetWrapText(true);
    label->SetSize(50, 10);
    EXPECT_EQ(label->Width(), 50);
    EXPECT_EQ(label->Height(), 3 * 10 + 4);
}

TEST_F(LabelTest, FractionsStackTheirNumbersAboveAndBelowABar)
{
    UseSceneFont();
    TVXObjLabel* label = AddLabel(QStringLiteral("x = 3/4"), 100, 40, true);
    label->SetAlign(0);
    label->SetWrapText(false);
    label->SetFontColor(0x000000FF);
    label->SetUseFraction(true);
    ASSERT_NE(label->Buffer(), nullptr);
    // "x = " 20 wide, the fraction max(6, 6) + 6 = 12 and a blank.
    EXPECT_EQ(label->LayoutFractionLine(0, 0, label->ShownText(), true), 36);
    const TBitmap& bm = *label->Buffer()->Image();
    const uint32_t ink = 0xFFFF0000u;
    EXPECT_EQ(bm.Pixel(2, 7), ink); // the plain words half a line down ...
    EXPECT_FALSE(Inked(bm, 2, 3)); // ... not at the top
    EXPECT_EQ(bm.Pixel(25, 3), ink); // the numerator at the top, centred over the bar
    EXPECT_FALSE(Inked(bm, 21, 3));
    EXPECT_EQ(bm.Pixel(21, 10), ink); // the bar one line down, LineWidth high
    EXPECT_EQ(bm.Pixel(31, 11), ink);
    EXPECT_FALSE(Inked(bm, 33, 11));
    EXPECT_EQ(bm.Pixel(25, 13), ink); // the denominator LineWidth below the bar
    EXPECT_FALSE(Inked(bm, 21, 13));
    // AutoSize: the line's width + 4, two lines high.
    label->SetAutoSize(true);
    EXPECT_EQ(label->Width(), 40);
    EXPECT_EQ(label->Height(), 20);
    // Wrapped: a line with a fraction takes two lines.
    label->SetAutoSize(false);
    label->SetSize(30, 60);
    label->SetInfo(QStringLiteral("ab 1/2 cd"));
    label->SetWrapText(true);
    EXPECT_EQ(label->LayoutFractionText(label->ShownText(), true), 10 + 20 + 10);
}

TEST_F(LabelTest, TheSensitiveRegionShrinksToTheDrawnPixels)
{
    UseSceneFont();
    TVXObjLabel* label = AddLabel(QStringLiteral("x"), 100, 40, true);
    label->Fx = 200;
    label->Fy = 100;
    label->SetPropertyFromText(QStringLiteral("AlphaSens"), QStringLiteral("1"));
    label->SetSensitive(true);
    label->SetVAlign(1);
    label->Rebuild(); // wrapped: a buffer
    const TRectF r = label->SensRegion();
    EXPECT_EQ(r.Left, 47); // (100 - 6) / 2
    EXPECT_EQ(r.Right, 52); // the last inked column
    EXPECT_EQ(r.Bottom - r.Top, 9);
    EXPECT_GT(r.Top, 0);
    EXPECT_TRUE(label->PtInObject(200 + 49, 100 + r.Top + 4));
    EXPECT_FALSE(label->PtInObject(200 + 2, 100 + 2));
    EXPECT_FALSE(label->PtInObject(200 + 52, 100 + r.Top + 4)); // right edge excluded
    // A blank text: the whole label.
    label->SetInfo(QStringLiteral(" "));
    EXPECT_EQ(label->SensRegion(), (TRectF {0, 0, 100, 40}));
    EXPECT_TRUE(label->PtInObject(200 + 2, 100 + 2));
}

TEST_F(LabelTest, WordAtFindsTheWordUnderAPointOfABitmapFontLabel)
{
    UseSceneFont();
    TVXObjLabel* label = AddLabel(QString::fromUtf8("xin chào bạn"), 200, 40, true);
    label->Fx = 100;
    label->Fy = 50;
    label->SetAlign(0);
    label->EnsureFont();
    // "xin" 18 wide, a blank of 4, "chào" 24 wide.
    EXPECT_EQ(label->WordAt(5, float(label->Ascent()) + 5), QStringLiteral("xin"));
    EXPECT_EQ(label->WordAt(30, float(label->Ascent()) + 5), QString::fromUtf8("chào"));
    EXPECT_EQ(label->WordAt(20, float(label->Ascent()) + 5), QString()); // the blank
    label->SetUseDibFont(false);
    EXPECT_EQ(label->WordAt(5, 5), QString());
}

TEST_F(LabelTest, CanAddTextAsksWhetherTheTextStillFits)
{
    UseSceneFont();
    TVXObjLabel* label = AddLabel(QStringLiteral("abcd"), 30, 12, true);
    label->SetWrapText(false);
    EXPECT_TRUE(label->CanAddText(QString())); // nothing to add always fits
    EXPECT_FALSE(label->CanAddText(QStringLiteral("abc"))); // 42 wide
    EXPECT_FALSE(label->CanAddText(QStringLiteral("a"))); // 30: not less
    label->SetInfo(QStringLiteral("abc"));
    EXPECT_TRUE(label->CanAddText(QStringLiteral("a"))); // 24
    // Wrapped: while the lines' height fits.
    label->SetSize(30, 25);
    label->SetWrapText(true);
    EXPECT_TRUE(label->CanAddText(QStringLiteral(" abcd"))); // two lines of 10
    EXPECT_FALSE(label->CanAddText(QStringLiteral(" abcd abcd")));
}

TEST_F(LabelTest, DriftBounceSpinAndRock)
{
    TVXObjLabel* label = AddLabel(QStringLiteral("x"), 20, 10, false);
    SetScript(label, ecCollide, QStringLiteral("Caption.TagFloat := Caption.TagFloat + 1"));
    TVXDibContext context(8, 8);
    // At rest: nothing moves.
    label->Fx = 639;
    label->Action(context);
    EXPECT_EQ(label->Fx, 639);
    EXPECT_EQ(label->FTagFloat, 0);
    // Over the region's right edge: bounced.
    label->FDx = 3;
    label->FDelta = 2;
    label->Action(context);
    EXPECT_EQ(label->Fx, 642);
    EXPECT_EQ(label->FDx, -3);
    EXPECT_EQ(label->FDelta, -2);
    EXPECT_EQ(label->FTagFloat, 1);
    EXPECT_EQ(Scene.EventObject.Get(), nullptr);
    label->Action(context);
    EXPECT_EQ(label->Fx, 639);
    EXPECT_EQ(label->FTagFloat, 1); // at 639 inside again: no bounce
    // Spinning past a full turn starts again at 0.
    label->FDx = 0;
    label->FDelta = 10;
    label->FAngle = 355;
    label->Action(context);
    EXPECT_EQ(label->FAngle, 0);
    // Rocking turns back at its limits; equal limits stop it.
    label->FRocking = true;
    label->FMinAngle = -5;
    label->FMaxAngle = 5;
    label->FDelta = 2;
    label->FAngle = 4;
    label->Action(context);
    EXPECT_EQ(label->FAngle, 6);
    EXPECT_EQ(label->FDelta, -2);
    label->FMaxAngle = -5;
    label->Action(context);
    EXPECT_FALSE(label->FRocking);
    EXPECT_EQ(label->FAngle, 4);
    // The region moves with the scene's scroll, unless the label is locked.
    label->ChangePosition({10, 20});
    EXPECT_EQ(label->FRegion, (TRectF {10, 20, 650, 420}));
    label->FLocked = true;
    label->ChangePosition({10, 20});
    EXPECT_EQ(label->FRegion, (TRectF {10, 20, 650, 420}));
}

TEST_F(LabelTest, HoverColoursAndThePressScale)
{
    TVXObjLabel* label = AddLabel(QStringLiteral("nút"), 60, 20, false);
    label->SetSensitive(true);
    label->SetMouseIn(true);
    EXPECT_EQ(label->FCurrentColor, 255u);
    label->SetMouseIn(false);
    EXPECT_EQ(label->FCurrentColor, 0xFFFFFFu);
    label->SetMouseIn(true);
    label->SetSensitive(false);
    EXPECT_EQ(label->FCurrentColor, 0xFFFFFFu);

    label->SetSensitive(true);
    label->FAutoScale = 1.5f;
    ASSERT_TRUE(Scene.MouseDown(30, 10));
    EXPECT_EQ(label->FScaleX, 1.5f);
    EXPECT_EQ(label->FScaleY, 1); // only with Proportional
    TMouseGestureInfo gesture;
    Scene.MouseUp(30, 10, &gesture);
    EXPECT_EQ(label->FScaleX, 1);
}

TEST_F(LabelTest, TheBufferTurnsAboutTheCentreWhileHitTestsUseTheMiddle)
{
    TVXObjLabel* label = AddLabel(QString(), 40, 10, false);
    label->Fx = 100;
    label->Fy = 100;
    label->SetFillColor(0x00FF0000);
    label->SetFill(true);
    label->SetCenterX(0);
    label->SetAngle(90);
    TVXDibContext context(200, 200);
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    label->Draw(context);
    context.EndScene();
    // Turned about its left middle (100, 105): it hangs down from there.
    EXPECT_EQ(context.Bitmap()->Pixel(100, 130), 0xFF0000FFu);
    EXPECT_FALSE(Inked(*context.Bitmap(), 120, 102));
    // Hit tests turn about the middle (120, 105).
    EXPECT_TRUE(label->PtInObject(120, 90));
    EXPECT_FALSE(label->PtInObject(100, 130));
}

TEST_F(LabelTest, AFilledLabelWithoutASceneShowsItsDesignOutline)
{
    TVXObjLabel label;
    label.SetSize(30, 10);
    label.SetFillColor(0x00FF0000);
    label.SetFill(true);
    label.SetInfo(QStringLiteral("a"));
    ASSERT_NE(label.Buffer(), nullptr);
    EXPECT_EQ(label.Buffer()->Image()->Pixel(1, 0), TVXObjLabel::DesignOutlineColor);
    // In a scene that plays: the fill only.
    TVXObjLabel* played = AddLabel(QStringLiteral("a"), 30, 10, false);
    played->SetFillColor(0x00FF0000);
    played->SetFill(true);
    EXPECT_EQ(played->Buffer()->Image()->Pixel(1, 0), 0xFF0000FFu);
}

TEST_F(LabelTest, VietnameseTextIsInkedInsideTheLabelsBox)
{
    TVXObjLabel* label = AddLabel(kVietnamese, 240, 60, false);
    label->Fx = 20;
    label->Fy = 30;
    label->SetFontSize(12);
    label->SetFontColor(0x00000000);
    TVXDibContext context(300, 140);
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    label->Draw(context);
    context.EndScene();
    const TBitmap& bm = *context.Bitmap();
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < bm.Height(); ++y)
        for (int32_t x = 0; x < bm.Width(); ++x) {
            if (!Inked(bm, x, y))
                continue;
            if (x >= 20 && x < 20 + 240 && y >= 30 && y < 30 + 60)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    // Wrapped into the 240-unit width: more than one line, within the height.
    EXPECT_GT(label->LabelTextWidth(), 240);
}

} // namespace
} // namespace mirelo
