// Drawing and measuring laid-out lines: the recorded canvas calls of a line
// (runs and their colours, highlight, marks, tabs and leaders, bar tabs,
// justified blanks, inline objects, shading and borders), the agreement of
// TextIndexToX and XToCharCount with each other and with the drawing, and
// pixel probes of lines drawn with the system's fonts.

#include "layout_fixtures.h"
#include "base/general_types.h"
#include "document/fe_line_draw.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {
namespace {

using test::TLaidOutDoc;
using TOp = TRecordingCanvas::TOp;

constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;

// Draws line i of a laid-out document at y on a recording canvas.
std::vector<TRecordingCanvas::TRecord> DrawLine(TEditorProcessor& doc, int i, int y = 0)
{
    TRecordingCanvas canvas(1000, 1000);
    TParagraphItem* para = doc.eiLines->GetLineInfoEx(i, y);
    DrawLayoutLine(canvas, y, para, doc);
    return canvas.Records();
}

std::vector<TRecordingCanvas::TRecord> Texts(const std::vector<TRecordingCanvas::TRecord>& records)
{
    std::vector<TRecordingCanvas::TRecord> texts;
    for (const auto& r : records)
        if (r.Op == TOp::Text)
            texts.push_back(r);
    return texts;
}

// Where a run drawn at unscaled x lands at scale 2.
float DrawnX(float x) { return float(Round(x * 2)) + 0.5f; }

TEST(LineDraw, RunsChangeAtFormatsAndAtTheHighlight)
{
    TLaidOutDoc d(200);
    const uint8_t red = d.Font(10, kRed);
    d.Add(QStringLiteral("ab "), 0).Add(QStringLiteral("cd"), red).Layout();
    d.Doc.SetHighlightStyle(htText, int32_t(kGreen));
    d.Doc.eiHighStart = 1;
    d.Doc.eiHighEnd = 3; // "b c", both ends included
    const auto texts = Texts(DrawLine(d.Doc, 0));
    ASSERT_EQ(texts.size(), 4u);
    const struct {
        const char* Text;
        float X;
        TAlphaColor Color;
    } expected[] = {
        { "a", 5, 0xFF000000u },
        { "b ", 15, ColorToAlphaColor(kGreen) },
        { "c", 30, ColorToAlphaColor(kGreen) },
        { "d", 40, ColorToAlphaColor(kRed) },
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].Text, QLatin1String(expected[i].Text)) << i;
        EXPECT_EQ(texts[i].TopLeft.X, DrawnX(expected[i].X)) << i;
        EXPECT_EQ(texts[i].TopLeft.Y, 0.5f) << i; // baseline 10, ascent 10
        EXPECT_EQ(texts[i].Color, expected[i].Color) << i;
    }

    // The bar look draws highlighted text white; printing draws no highlight.
    d.Doc.SetHighlightStyle(htBar, int32_t(kGreen));
    EXPECT_EQ(Texts(DrawLine(d.Doc, 0))[1].Color, 0xFFFFFFFFu);
    d.Doc.eiPrinting = true;
    EXPECT_EQ(Texts(DrawLine(d.Doc, 0)).size(), 2u);
    d.Doc.eiPrinting = false;
    // Equal ends are no highlight.
    d.Doc.eiHighEnd = 1;
    EXPECT_EQ(Texts(DrawLine(d.Doc, 0)).size(), 2u);
}

TEST(LineDraw, MarkedTextIsUnderlinedWithAZigzagOrDrawnInTheMarkColour)
{
    TLaidOutDoc d(200);
    TCharFormat underlined = test::CharFormat(QStringLiteral("Arial"), 10, 0, kRed);
    underlined.ftUnderline = 1;
    underlined.ftUnderlineColor = kBlue;
    const uint8_t f = uint8_t(d.Doc.eiFonts->AddFontFormat(underlined));
    d.Add(QStringLiteral("ab"), uint8_t(f | 0x80)).Add(QStringLiteral("cd"), f).Layout();
    auto strokes = [](const std::vector<TRecordingCanvas::TRecord>& records) {
        std::vector<TAlphaColor> colours;
        for (const auto& r : records)
            if (r.Op == TOp::DrawLine || r.Op == TOp::DrawPath)
                if (colours.empty() || colours.back() != r.Color)
                    colours.push_back(r.Color);
        return colours;
    };

    d.Doc.SetMarkType(mtZigzag, kGreen);
    auto records = DrawLine(d.Doc, 0);
    auto texts = Texts(records);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Color, ColorToAlphaColor(kRed));
    // The marked run: a zigzag in the mark colour instead of its own underline.
    EXPECT_EQ(strokes(records), (std::vector<TAlphaColor> { ColorToAlphaColor(kGreen), ColorToAlphaColor(kBlue) }));

    d.Doc.SetMarkType(mtColor, kGreen);
    records = DrawLine(d.Doc, 0);
    texts = Texts(records);
    EXPECT_EQ(texts[0].Color, ColorToAlphaColor(kGreen));
    EXPECT_EQ(texts[1].Color, ColorToAlphaColor(kRed));
    EXPECT_EQ(strokes(records), (std::vector<TAlphaColor> { ColorToAlphaColor(kBlue) }));
}

TEST(LineDraw, TabsLeadersAndBarTabs)
{
    TLaidOutDoc d(300);
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptTabs[0] = { 1.0, 2, 1, 0 }; // right-aligned at 96 with a dot leader
    f.ptTabs[1] = { 1.5, 4, 0, 0 }; // a bar at 144
    f.ptTabs[2] = { 2.5, 1, 0, 0 }; // centred at 240
    d.Add(QStringLiteral("a\tbc\t\td"));
    test::EndDocument(d.Doc, uint8_t(d.Doc.eiParas->AddParaFormat(f)));
    d.Layout();
    const auto records = DrawLine(d.Doc, 0);
    std::vector<float> dots;
    QStringList words;
    std::vector<float> wordX;
    for (const auto& r : Texts(records)) {
        if (r.Text == QLatin1String("."))
            dots.push_back(r.TopLeft.X);
        else {
            words << r.Text;
            wordX.push_back(r.TopLeft.X);
        }
    }
    EXPECT_EQ(words, (QStringList { QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral("d") }));
    // "bc" ends at the right stop (101); "d" is centred on its stop (245).
    EXPECT_EQ(wordX, (std::vector<float> { DrawnX(5), DrawnX(81), DrawnX(240) }));
    // The leader's dots (its glyph has no width: one per pixel) run from the
    // pen after "a" up to where "bc" begins.
    ASSERT_EQ(dots.size(), 66u);
    EXPECT_EQ(dots.front(), DrawnX(15));
    EXPECT_EQ(dots.back(), DrawnX(80));
    // The bar: scale thick, at the bar stop, the line's height.
    const auto bar = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.Op == TOp::DrawLine; });
    ASSERT_NE(bar, records.end());
    EXPECT_EQ(bar->P1.X, (149 + 0.5f) * 2);
    EXPECT_EQ(bar->P1.Y, 0);
    EXPECT_EQ(bar->P2.Y, 24);
    EXPECT_EQ(bar->Thickness, 2);
    EXPECT_EQ(bar->Color, 0xFF000000u);
}

TEST(LineDraw, JustifiedLinesWidenTheirInnerBlanks)
{
    TLaidOutDoc d(90); // usable width 80
    d.Add(QStringLiteral("ab cd ef gh"));
    test::EndDocument(d.Doc, 0, 3);
    d.Layout();
    ASSERT_EQ(d.Starts(), QStringLiteral("0:9 9:2"));
    ASSERT_EQ(d.Line(0).LineInfo.tmBreakCount, 2);
    const auto texts = Texts(DrawLine(d.Doc, 0));
    ASSERT_EQ(texts.size(), 3u);
    // 5 extra pixels over two blanks: each blank 7.5 wide.
    EXPECT_EQ(texts[1].TopLeft.X, DrawnX(32.5f));
    EXPECT_EQ(texts[2].TopLeft.X, DrawnX(60));
    EXPECT_FLOAT_EQ(TextIndexToX(0, 6, d.Doc.eiLines->GetLineInfoEx(0, 0), d.Doc), 60);
    EXPECT_EQ(TFontItem::JustificationExtra(), 0) << "left on after measuring";
    // The last line is not stretched.
    EXPECT_EQ(Texts(DrawLine(d.Doc, 1)).front().TopLeft.X, DrawnX(5));
}

TEST(LineDraw, InlineObjectsShadingAndBorders)
{
    TLaidOutDoc d(100);
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptShading = 0xC0FFFF;
    for (TBorderEdge* e : { &f.ptBorder.btLeft, &f.ptBorder.btTop, &f.ptBorder.btRight, &f.ptBorder.btBottom })
        *e = { 1, 0.0, kBlue };
    d.Add(QStringLiteral("a"));
    TObjectItem* obj = test::AddInline(d.Doc, 30, 20);
    d.Add(QStringLiteral("b"));
    test::EndDocument(d.Doc, uint8_t(d.Doc.eiParas->AddParaFormat(f)));
    d.Doc.eiViewportOrigin = { 3, 4 };
    d.Layout();
    const auto records = DrawLine(d.Doc, 0, 10);
    ASSERT_FALSE(records.empty());
    // Shading first, over the paragraph's box at the line's place.
    EXPECT_EQ(records.front().Op, TOp::FillRect);
    EXPECT_EQ(records.front().Color, ColorToAlphaColor(0xC0FFFF));
    EXPECT_EQ(records.front().Dst, (TRectF { 0, 20, 200, 20 + 2 * 22 }));
    // The object stands on the baseline after "a" (the left border moves the text 2 in).
    EXPECT_EQ(obj->TheX, 17);
    EXPECT_EQ(obj->TheY, 10 + 20);
    EXPECT_EQ(obj->OriginX(), 3);
    EXPECT_EQ(obj->OriginY(), 4);
    const auto texts = Texts(records);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].TopLeft.X, DrawnX(47));
    // The border's edges follow the text, in their colour.
    int edges = 0;
    for (const auto& r : records)
        edges += r.Op == TOp::DrawLine && r.Color == ColorToAlphaColor(kBlue);
    EXPECT_EQ(edges, 4);
    EXPECT_EQ(records.back().Op, TOp::DrawLine);
}

// Every position of line i: XToCharCount of a point between two positions'
// x is the first of them; of points left of the line 0, right of it the
// length. Slack skips characters narrower than 2 + 2 x slack pixels.
void ExpectMeasuresAgree(TEditorProcessor& doc, int i, float slack = 0)
{
    const TLineItem& line = *doc.eiLines->GetItems(i);
    TParagraphItem* para = doc.eiLines->GetLineInfoEx(i, 0);
    const int n = line.LineInfo.tmLength;
    const int at = int(line.At);
    std::vector<float> xs;
    for (int k = 0; k <= n; ++k)
        xs.push_back(TextIndexToX(at, k, para, doc));
    EXPECT_EQ(xs[0], float(line.xLeft())) << "line " << i;
    float reached = xs[0];
    for (int k = 0; k < n; ++k) {
        // Text placed back over earlier text (before a right tab stop) is
        // found as the earlier text.
        reached = std::max(reached, xs[k]);
        if (xs[k + 1] - reached < 2 + 2 * slack)
            continue;
        const int mid = int(std::floor((reached + xs[k + 1]) / 2));
        EXPECT_EQ(XToCharCount(at, mid, para, doc), k) << "line " << i << " position " << k;
    }
    EXPECT_EQ(XToCharCount(at, int(xs[0]) - 5, para, doc), 0);
    EXPECT_EQ(XToCharCount(at, int(xs[n]) + 50, para, doc), n);
    EXPECT_EQ(TextIndexToX(at, n + 10, para, doc), xs[n]) << "positions past the end measure at the end";
    EXPECT_EQ(TFontItem::JustificationExtra(), 0);
}

TEST(LineMeasure, PositionsAndHitTestsAgreeWithEachOtherAndWithTheDrawing)
{
    TLaidOutDoc d(400);
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptTabs[0] = { 1.0, 2, 0, 0 };
    f.ptTabs[1] = { 2.0, 1, 0, 0 };
    f.ptTabs[2] = { 3.0, 0, 0, 0 };
    const uint8_t big = d.Font(16);
    d.Add(QStringLiteral("ab"), 0).Add(QStringLiteral("Cd"), big);
    test::AddInline(d.Doc, 12, 8);
    d.Add(QStringLiteral("\tef gh\tij kl\tmn op qr"), 0);
    test::EndParagraph(d.Doc, uint8_t(d.Doc.eiParas->AddParaFormat(f)), 3);
    d.Add(QStringLiteral("xy zw uv ts rq po nm lk ji hg fe dc ba zy xw vu"), 0);
    test::EndDocument(d.Doc, 0, 3);
    d.Layout();
    ASSERT_GE(d.Lines(), 3);
    for (int i = 0; i < d.Lines(); ++i)
        ExpectMeasuresAgree(d.Doc, i);

    // Each run is drawn where the measuring puts its first character.
    TParagraphItem* para = d.Doc.eiLines->GetLineInfoEx(0, 0);
    std::vector<float> runStarts;
    for (int k : { 0, 2, 6, 12, 18 })
        runStarts.push_back(DrawnX(TextIndexToX(0, k, para, d.Doc)));
    std::vector<float> drawn;
    for (const auto& r : Texts(DrawLine(d.Doc, 0)))
        drawn.push_back(r.TopLeft.X);
    EXPECT_EQ(drawn, runStarts);
}

TEST(LineMeasure, VietnameseLinesInTheSystemFontsAgree)
{
    TEditorProcessor doc(nullptr, TRectF { 0, 0, 300, 1000 });
    doc.eiScale = 1;
    doc.eiFonts->RecreateFonts();
    const uint8_t bold = uint8_t(doc.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Arial"), 12, 1)));
    test::AppendText(doc, QStringLiteral("Đây là bài đọc: "), 0);
    test::AppendText(doc, QStringLiteral("Tiếng Việt có sáu thanh"), bold);
    test::AppendText(doc, QStringLiteral(" — ngang, huyền, sắc, hỏi, ngã, nặng. Các em nghe và nhắc lại."), 0);
    doc.CalculateLines();
    ASSERT_GE(doc.eiLines->Count(), 2);
    for (int i = 0; i < doc.eiLines->Count(); ++i)
        ExpectMeasuresAgree(doc, i, 1);
}

// The first and last columns of pixels that differ from white in rows y0..y1.
std::pair<int, int> InkColumns(const TBitmap& b, int x0, int x1, int y0, int y1)
{
    int first = -1;
    int last = -1;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (b.Pixel(x, y) != 0xFFFFFFFFu) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return { first, last };
}

TEST(LineDraw, PixelsOfALineDrawnWithTheSystemFontsAgreeWithItsMeasures)
{
    TEditorProcessor doc(nullptr, TRectF { 0, 0, 400, 200 });
    const uint8_t red = uint8_t(doc.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Arial"), 14, 0, kRed)));
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptTabs[0] = { 2.0, 4, 0, 0 }; // a bar at 197
    test::AppendText(doc, QStringLiteral("Xin chào"), red);
    test::AppendText(doc, QStringLiteral("\t các em"), 0);
    test::EndDocument(doc, uint8_t(doc.eiParas->AddParaFormat(f)));
    doc.CalculateLines();
    TBitmap bitmap(800, 60);
    bitmap.Clear(0xFFFFFFFFu);
    TBitmapCanvas canvas(bitmap);
    canvas.BeginScene();
    TParagraphItem* para = doc.eiLines->GetLineInfoEx(0, 0);
    DrawLayoutLine(canvas, 0, para, doc);
    canvas.EndScene();
    const float s = doc.eiScale;
    const int height = int(doc.eiLines->GetItems(0)->Height() * s);
    // "Xin chào" in red from the line's start to the tab.
    const auto [first, last] = InkColumns(bitmap, 0, 300, 0, height);
    EXPECT_NEAR(first, TextIndexToX(0, 0, para, doc) * s, 3);
    EXPECT_NEAR(last, TextIndexToX(0, 8, para, doc) * s, 4);
    bool redInk = false;
    for (int x = first; x <= last && !redInk; ++x)
        for (int y = 0; y < height && !redInk; ++y)
            redInk = bitmap.Pixel(x, y) == 0xFFFF0000u;
    EXPECT_TRUE(redInk);
    // The bar: a black column two pixels wide centred on (197 + 0.5) x 2.
    for (int x : { 394, 395 })
        EXPECT_EQ(bitmap.Pixel(x, height / 2), 0xFF000000u) << x;
    for (int x : { 392, 397 })
        EXPECT_EQ(bitmap.Pixel(x, height / 2), 0xFFFFFFFFu) << x;
    // " các em" after the bar.
    const auto [after, end] = InkColumns(bitmap, 397, 800, 0, height);
    EXPECT_NEAR(after, TextIndexToX(0, 10, para, doc) * s, 3);
    EXPECT_NEAR(end, TextIndexToX(0, 16, para, doc) * s, 4);
}

} // namespace
} // namespace mirelo
