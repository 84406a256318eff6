// A 2,000-character paragraph drawn with word wrap into a 640 x 400 context:
// with a bitmap font (DejaVu Sans at 16 pixels rendered into an atlas, saved by
// our writer and read back), against QPainter::drawText of the same paragraph in
// DejaVu Sans at the same pixel size, kept as a static text laid out once (as
// a program drawing the same paragraph every frame keeps it); both clear the
// surface first. The sides alternate in rounds; the comparison prints the
// ratio of medians and of minimums and checks the paragraph's ink: both
// wrapped it into the same number of lines and inked every line's band (the
// atlas font's advances are DejaVu's, its spaces whole pixels, which the
// reference matches with word spacing, so the lines break alike). The font
// keeps a paragraph it draws again as a picture of its glyphs' pixels; a
// second comparison, only printed, has it forget that before every draw (a
// paragraph drawn for the first time).

#include "bench_support.h"

#include "graphics/dib_font.h"
#include "graphics/vx_context.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/stream.h"

#include "platform/paint_threads.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace mirelo;
using mirelo::bench::RecordResult;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kPixelSize = 16;
constexpr int kChars = 2000;

QFont DejaVu()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kPixelSize);
    return font;
}

// The system font for the reference side, with the bitmap font's advances: no
// kerning pairs, and spaces whole pixels wide (a bitmap font's space is its
// cell) through extra word spacing. Then both sides break the lines alike.
QFont ReferenceFont()
{
    QFont font = DejaVu();
    font.setKerning(false);
    const qreal space = QFontMetricsF(font).horizontalAdvance(u' ');
    font.setWordSpacing(std::ceil(space) - space);
    return font;
}

// The character of a glyph slot (slots 0-223 are Windows-1252 bytes 32-255;
// 224-237 the extra Vietnamese letters and tone marks).
QChar SlotChar(int slot)
{
    static const char16_t extra[] = { 0x0102, 0x01A0, 0x01AF, 0x0103, 0x01A1, 0x01B0, 0x0131, 0x0111, 0x0301, 0x0300,
        0x0309, 0x0303, 0x0323, u'?' };
    if (slot < 224)
        return QChar(platform::Cp1252ToUnicode(uint8_t(slot + 32)));
    return QChar(extra[slot - 224]);
}

// DejaVu Sans at 16 pixels as a bitmap font: white ink in an atlas, one cell
// per glyph, the advance made exact by the right overhang.
std::unique_ptr<TDibFont> MakeAtlasFont()
{
    const QFont qfont = DejaVu();
    const QFontMetricsF metrics(qfont);
    const int height = int(std::ceil(metrics.ascent() + metrics.descent()));
    const int baseline = int(std::ceil(metrics.ascent()));
    constexpr int kAtlasWidth = 512;
    TDibFont font;
    TDibFontFileHeader& h = font.Header();
    h.SetName(QStringLiteral("DejaVu Sans"));
    h.dfSize = 12;
    h.dfHeight = int16_t(height);
    h.dfBaseline = int16_t(baseline);
    QImage atlas(kAtlasWidth, 8 * (height + 1), QImage::Format_ARGB32_Premultiplied);
    atlas.fill(Qt::transparent);
    QPainter p(&atlas);
    p.setFont(qfont);
    p.setPen(Qt::white);
    int x = 0, y = 0;
    for (int slot = 0; slot <= 237; ++slot) {
        const QChar ch = SlotChar(slot);
        const qreal advance = metrics.horizontalAdvance(ch);
        const int w = std::max(1, int(std::ceil(advance)));
        if (x + w > kAtlasWidth) {
            x = 0;
            y += height + 1;
        }
        TDibFontGlyph& g = h.dfTable[size_t(slot)];
        g.X = uint16_t(x);
        g.Y = uint16_t(y);
        g.Width = uint16_t(w);
        g.RightOverhang = float(w - advance);
        p.drawText(QPointF(x, y + metrics.ascent()), QString(ch));
        x += w + 1;
    }
    p.end();
    for (TDibFontAccent& a : h.dfAccents)
        a = { 0, -2 };
    auto image = std::make_unique<TBitmap>(atlas.width(), atlas.height());
    for (int row = 0; row < atlas.height(); ++row)
        std::memcpy(image->ScanLine(row), atlas.constScanLine(row), size_t(atlas.width()) * 4);
    font.SetFontImage(std::move(image));
    TMemoryStream bytes;
    font.SaveToStream(bytes);
    bytes.SetPosition(0);
    auto loaded = std::make_unique<TDibFont>();
    loaded->LoadFromStream(bytes);
    return loaded;
}

// English with some Vietnamese, cut to 2,000 characters.
QString Paragraph()
{
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the children read their lesson aloud. "
        "Ti\x1EBFng Vi\x1EC7t c\x00F3 nh\x1EEFng d\x1EA5u thanh ri\x00EAng, and every learner practises them "
        "with short sentences, pictures and songs before the next exercise begins. ");
    QString text;
    while (text.size() < kChars)
        text += words;
    text.truncate(kChars);
    return text;
}

struct TFixture {
    std::unique_ptr<TDibFont> Font = MakeAtlasFont();
    QString Text = Paragraph();
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

// Both answer the number of lines the paragraph took.
int DrawWithAtlas(TVXDibContext& ctx, TDibFont& font, const QString& text)
{
    ctx.BeginScene();
    ctx.Clear();
    const float height = font.DrawText(ctx.Canvas(), { 0, 0, float(kWidth), float(kHeight) },
        reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()), dtoWordBreak);
    ctx.EndScene();
    return int(std::lround(height / float(font.TextHeight())));
}

// The reference keeps the paragraph as a static text, laid out once, as a
// program that draws the same paragraph every frame would.
const QStaticText& ReferenceText(const QString& text)
{
    static const QStaticText prepared = [&text] {
        QStaticText t(text);
        t.setTextFormat(Qt::PlainText);
        t.setTextWidth(kWidth);
        t.prepare(QTransform(), ReferenceFont());
        return t;
    }();
    return prepared;
}

// Qt sets the lines at whole pixels (ceil of the font's height) apart.
qreal ReferencePitch() { return std::ceil(QFontMetricsF(ReferenceFont()).height()); }

int DrawWithQPainter(QImage& target, const QString& text)
{
    target.fill(Qt::transparent);
    QPainter p(&target);
    static const QFont font = ReferenceFont();
    p.setFont(font);
    p.setPen(Qt::black);
    const QStaticText& prepared = ReferenceText(text);
    p.drawStaticText(QPointF(0, 0), prepared);
    // the last line adds the font's height itself
    static const qreal h = QFontMetricsF(font).height();
    const qreal used = prepared.size().height();
    return used < h ? 0 : 1 + int(std::lround((used - h) / ReferencePitch()));
}

// The paragraph's ink: its line count and, for every line, whether its band
// of the surface holds ink. A line left out leaves its band empty.
template<typename Pixel>
uint64_t InkChecksum(int lines, double pitch, Pixel alphaAt)
{
    bench::TChecksum sum;
    sum.AddValue(lines);
    for (int line = 0; line < lines; ++line) {
        bool inked = false;
        const int top = int(std::lround(line * pitch));
        const int bottom = std::min(kHeight, int(std::lround((line + 1) * pitch)));
        for (int y = top; y < bottom && !inked; ++y)
            for (int x = 0; x < kWidth && !inked; ++x)
                inked = alphaAt(x, y) != 0;
        sum.AddValue(inked);
    }
    return sum.Value;
}

// The atlas font's side; with forget, the font draws the paragraph as if for
// the first time in every round.
void AtlasFontSide(benchmark::State& state, const char* side, bool forget)
{
    TFixture& f = Fixture();
    TVXDibContext ctx(kWidth, kHeight);
    f.Font->SetFontColor(0);
    int lines = 0;
    for (auto _ : state) {
        if (forget)
            f.Font->ForgetDrawnTexts();
        lines = DrawWithAtlas(ctx, *f.Font, f.Text);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
    const TBitmap& surface = *ctx.Bitmap();
    RecordResult(side, InkChecksum(lines, f.Font->TextHeight(), [&](int x, int y) {
        return qAlpha(surface.ScanLine(y)[x]);
    }));
}

void BM_AtlasFont(benchmark::State& state) { AtlasFontSide(state, "AtlasFont", false); }
void BM_AtlasFontFirst(benchmark::State& state) { AtlasFontSide(state, "AtlasFontFirst", true); }

void BM_QPainterText(benchmark::State& state)
{
    TFixture& f = Fixture();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    int lines = 0;
    for (auto _ : state) {
        lines = DrawWithQPainter(target, f.Text);
        benchmark::DoNotOptimize(target.constBits());
    }
    RecordResult("QPainterText", InkChecksum(lines, ReferencePitch(), [&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb*>(target.constScanLine(y))[x]);
    }));
}

constexpr int kRounds = 7;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // the program's painting threads (a window makes the same call)
    platform::KeepPaintingOnOneCore();
    benchmark::Initialize(&argc, argv);
    {
        // Both sides ink a similar share of the surface.
        TFixture& f = Fixture();
        f.Font->SetFontColor(0);
        TVXDibContext ctx(kWidth, kHeight);
        const int ourLines = DrawWithAtlas(ctx, *f.Font, f.Text);
        QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        const int rawLines = DrawWithQPainter(raw, f.Text);
        int ours = 0, theirs = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                ours += qAlpha(ctx.Bitmap()->ScanLine(y)[x]) != 0;
                theirs += qAlpha(raw.pixel(x, y)) != 0;
            }
        std::printf("one paragraph of %d characters: %d lines and %d pixels inked by the atlas font, %d lines and %d "
                    "pixels by QPainter's static text\n",
            int(f.Text.size()), ourLines, ours, rawLines, theirs);
    }
    const auto configure = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); };
    mirelo::bench::RegisterAlternating("AtlasFont", BM_AtlasFont, "QPainterText", BM_QPainterText, kRounds, configure);
    mirelo::bench::RegisterAlternating(
        "AtlasFontFirst", BM_AtlasFontFirst, "QPainterText", BM_QPainterText, kRounds, configure);
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool ok = reporter.PrintComparison("font_paragraph", "bitmap-font paragraph", "AtlasFont", "QPainterText");
    ok &= reporter.PrintComparison(
        "font_paragraph_first", "bitmap-font paragraph drawn for the first time", "AtlasFontFirst", "QPainterText");
    return ok ? 0 : 1;
}
