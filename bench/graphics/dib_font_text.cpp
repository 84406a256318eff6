// A 2,000-character paragraph drawn with word wrap into a 640 x 400 context:
// with a bitmap font (DejaVu Sans at 16 pixels rendered into an atlas, saved by
// our writer and read back), against QPainter::drawText of the same paragraph in
// DejaVu Sans at the same pixel size. Prints the time per paragraph of both and
// their ratio (target: the atlas path no slower than the system text, <= 1.0).

#include "bench_support.h"

#include "graphics/dib_font.h"
#include "graphics/vx_context.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "platform/qt/qt_access.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace mirelo;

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
    font.SetFontImage(std::make_unique<TBitmap>(qt::ToBitmap(atlas)));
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

void DrawWithAtlas(TVXDibContext& ctx, TDibFont& font, const QString& text)
{
    ctx.BeginScene();
    ctx.Canvas()->Clear(0);
    font.DrawText(ctx.Canvas(), { 0, 0, float(kWidth), float(kHeight) }, reinterpret_cast<const char16_t*>(text.utf16()),
        int32_t(text.size()), dtoWordBreak);
    ctx.EndScene();
}

void DrawWithQPainter(QImage& target, const QString& text)
{
    target.fill(Qt::transparent);
    QPainter p(&target);
    p.setFont(DejaVu());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, kWidth, kHeight), Qt::TextWordWrap, text);
}

void BM_AtlasFont(benchmark::State& state)
{
    TFixture& f = Fixture();
    TVXDibContext ctx(kWidth, kHeight);
    f.Font->SetFontColor(0);
    for (auto _ : state) {
        DrawWithAtlas(ctx, *f.Font, f.Text);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
}

void BM_QPainterText(benchmark::State& state)
{
    TFixture& f = Fixture();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        DrawWithQPainter(target, f.Text);
        benchmark::DoNotOptimize(target.constBits());
    }
}

constexpr int kRounds = 6;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    {
        // Both sides ink a similar share of the surface.
        TFixture& f = Fixture();
        TVXDibContext ctx(kWidth, kHeight);
        DrawWithAtlas(ctx, *f.Font, f.Text);
        QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        DrawWithQPainter(raw, f.Text);
        int ours = 0, theirs = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                ours += qAlpha(qt::Image(*ctx.Bitmap()).pixel(x, y)) != 0;
                theirs += qAlpha(raw.pixel(x, y)) != 0;
            }
        std::printf("one paragraph of %d characters: %d pixels inked by the atlas font, %d by QPainter::drawText\n",
            int(f.Text.size()), ours, theirs);
    }
    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < kRounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("AtlasFont" + suffix).c_str(), BM_AtlasFont)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
        benchmark::RegisterBenchmark(("QPainterText" + suffix).c_str(), BM_QPainterText)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
    }
    mirelo::bench::TBestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.Best("AtlasFont");
    const auto raw = reporter.Best("QPainterText");
    if (ours.Valid() && raw.Valid()) {
        std::printf("paragraph, best of %d rounds: bitmap font %.3f ms (CPU; %.3f ms wall), QPainter::drawText %.3f ms "
                    "(CPU; %.3f ms wall)\n",
            kRounds, ours.Cpu, ours.Real, raw.Cpu, raw.Real);
        std::printf("bitmap font ratio to QPainter::drawText: %.3f CPU, %.3f wall (target <= 1.0)\n", ours.Cpu / raw.Cpu,
            ours.Real / raw.Real);
    }
    return 0;
}
