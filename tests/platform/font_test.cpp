#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font.h"

#include <QColor>

#include <gtest/gtest.h>

namespace mirelo {

TEST(Font, NotifiesOnEveryRealChange)
{
    TFont font;
    int changes = 0;
    font.OnChanged = [&] { ++changes; };
    font.SetSize(14);
    font.SetSize(14);
    font.SetFamily(QStringLiteral("DejaVu Serif"));
    font.SetStyle(fsBold | fsItalic);
    EXPECT_EQ(changes, 3);
    TFont other;
    other.Assign(font);
    font.Assign(other);
    EXPECT_EQ(changes, 3) << "assigning equal settings changes nothing";
    other.SetSize(20);
    font.Assign(other);
    EXPECT_EQ(changes, 4) << "one notification for an assignment";
}

TEST(TextLayout, MeasuresTrailingBlanksAndScalesWithPixelSize)
{
    TTextLayout layout;
    layout.SetFont(QStringLiteral("DejaVu Sans"), 20, 0);
    layout.SetText(QStringLiteral("ab"));
    const float ab = layout.TextWidth();
    layout.SetText(QStringLiteral("  "));
    const float blanks = layout.TextWidth();
    layout.SetText(QStringLiteral("ab  "));
    EXPECT_GT(blanks, 0) << "blanks have a width";
    EXPECT_NEAR(layout.TextWidth(), ab + blanks, 0.01f);
    layout.SetText(QStringLiteral("A"));
    const float h20 = layout.TextHeight();
    layout.SetFont(QStringLiteral("DejaVu Sans"), 40, 0);
    EXPECT_NEAR(layout.TextHeight(), 2 * h20, 2.0f);
    EXPECT_GT(TTextLayout::Baseline(QStringLiteral("DejaVu Sans"), 40, 0), TTextLayout::Baseline(QStringLiteral("DejaVu Sans"), 20, 0));
}

TEST(TextLayout, WrapsAndAlignsInsideTheMaximumSize)
{
    TTextLayout layout;
    layout.SetFont(QStringLiteral("DejaVu Sans"), 16, 0);
    layout.SetText(QStringLiteral("one two three four five six"));
    const float oneLine = layout.TextHeight();
    const float fullWidth = layout.TextWidth();
    layout.BeginUpdate();
    layout.SetMaxSize({ fullWidth / 2, 500 });
    layout.SetWordWrap(true);
    layout.EndUpdate();
    EXPECT_GE(layout.TextHeight(), 2 * oneLine - 0.01f);
    EXPECT_LE(layout.TextWidth(), fullWidth / 2 + 0.01f);

    layout.SetWordWrap(false);
    layout.SetMaxSize({ 1000, 100 });
    layout.SetText(QStringLiteral("x"));
    layout.SetHorizontalAlign(TTextAlign::Trailing);
    layout.SetVerticalAlign(TTextAlign::Center);
    const TRectF r = layout.TextRect();
    EXPECT_NEAR(r.Right, 1000, 0.01f);
    EXPECT_NEAR(r.Top + r.Bottom, 100, 0.01f) << "centred vertically";

    layout.SetText(QStringLiteral("a\r\nb\nc"));
    layout.SetVerticalAlign(TTextAlign::Leading);
    EXPECT_NEAR(layout.TextHeight(), 3 * oneLine, 0.5f) << "CR LF, LF break lines";
}

TEST(TextLayout, TextsLaidOutBeforeMeasureAsFreshOnes)
{
    // One layout goes back and forth between settings it laid out before;
    // every answer must equal that of a layout that never saw the others.
    struct TSetting {
        const char* Text;
        float Pixels;
        TFontStyles Style;
        bool Wrap;
        TTextAlign HAlign;
        TTextAlign VAlign;
        float Width;
    };
    const TSetting settings[] = {
        { "one two three", 16, 0, false, TTextAlign::Leading, TTextAlign::Leading, 1000 },
        { "one two three", 16, 0, false, TTextAlign::Leading, TTextAlign::Leading, 50 },
        { "one two three", 16, 0, true, TTextAlign::Leading, TTextAlign::Leading, 50 },
        { "one two three", 16, 0, true, TTextAlign::Leading, TTextAlign::Leading, 80 },
        { "one two three", 16, 0, false, TTextAlign::Center, TTextAlign::Leading, 300 },
        { "one two three", 16, 0, false, TTextAlign::Trailing, TTextAlign::Trailing, 300 },
        { "one two three", 16, fsBold, false, TTextAlign::Leading, TTextAlign::Center, 300 },
        { "one two three", 24, 0, false, TTextAlign::Leading, TTextAlign::Leading, 300 },
        { "x", 16, 0, false, TTextAlign::Leading, TTextAlign::Leading, 300 },
    };
    auto apply = [](TTextLayout& layout, const TSetting& s) {
        layout.BeginUpdate();
        layout.SetFont(QStringLiteral("DejaVu Sans"), s.Pixels, s.Style);
        layout.SetText(QString::fromLatin1(s.Text));
        layout.SetWordWrap(s.Wrap);
        layout.SetHorizontalAlign(s.HAlign);
        layout.SetVerticalAlign(s.VAlign);
        layout.SetMaxSize({ s.Width, 200 });
        layout.EndUpdate();
    };
    TTextLayout shared;
    for (int pass = 0; pass < 2; ++pass) {
        for (const TSetting& s : settings) {
            TTextLayout fresh;
            apply(fresh, s);
            apply(shared, s);
            const TRectF a = shared.TextRect();
            const TRectF b = fresh.TextRect();
            EXPECT_EQ(a.Left, b.Left) << s.Text << " " << s.Width << " pass " << pass;
            EXPECT_EQ(a.Top, b.Top) << s.Text << " " << s.Width << " pass " << pass;
            EXPECT_EQ(a.Right, b.Right) << s.Text << " " << s.Width << " pass " << pass;
            EXPECT_EQ(a.Bottom, b.Bottom) << s.Text << " " << s.Width << " pass " << pass;
        }
    }
}

TEST(TextLayout, RendersInItsColourAtItsTopLeft)
{
    TBitmap target(100, 40);
    TTextLayout layout;
    layout.SetFont(QStringLiteral("DejaVu Sans"), 20, fsBold);
    layout.SetText(QStringLiteral("HH"));
    layout.SetColor(0xFFFF0000u);
    layout.SetTopLeft({ 50, 5 });
    {
        TBitmapCanvas canvas(target);
        canvas.BeginScene();
        layout.RenderLayout(canvas);
        canvas.EndScene();
    }
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb p = target.ScanLine(y)[x];
            if (qAlpha(p) == 0)
                continue;
            ++inked;
            EXPECT_GE(x, 50);
            EXPECT_EQ(qGreen(p), 0);
        }
    EXPECT_GT(inked, 20);

    TRecordingCanvas recorder(100, 40);
    layout.RenderLayout(recorder);
    ASSERT_EQ(recorder.Records().size(), 1u);
    EXPECT_EQ(recorder.Records()[0].Text, QStringLiteral("HH"));
    EXPECT_EQ(recorder.Records()[0].Dst.Left, 50);
}

TEST(TextLayout, WindowsFamiliesLayOutInTheirMetricCompatibleFaces)
{
    struct Case {
        const char* Named;
        const char* Installed;
    };
    for (const Case& c : { Case { "Times New Roman", "Liberation Serif" }, Case { "arial", "Liberation Sans" },
             Case { "Courier New", "Liberation Mono" }, Case { "DejaVu Sans", "DejaVu Sans" } }) {
        EXPECT_EQ(MetricCompatibleFamily(QString::fromLatin1(c.Named)), QString::fromLatin1(c.Installed)) << c.Named;
        TTextLayout named;
        named.SetFont(QString::fromLatin1(c.Named), 20, 0);
        named.SetText(QStringLiteral("Xin chào các em"));
        TTextLayout installed;
        installed.SetFont(QString::fromLatin1(c.Installed), 20, 0);
        installed.SetText(QStringLiteral("Xin chào các em"));
        EXPECT_FLOAT_EQ(named.TextWidth(), installed.TextWidth()) << c.Named;
    }
}

TEST(TextLayout, StretchIsPartOfTheLayout)
{
    TTextLayout layout;
    layout.SetFont(QStringLiteral("Liberation Sans"), 20, 0);
    layout.SetText(QStringLiteral("condensed"));
    const float regular = layout.TextWidth();
    layout.SetFontStretch(TFontStretch::Condensed);
    EXPECT_EQ(layout.FontStretch(), TFontStretch::Condensed);
    EXPECT_LT(layout.TextWidth(), regular);
}

} // namespace mirelo
