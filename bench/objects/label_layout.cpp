// 200 labels of mixed Vietnamese and English text laid out and drawn into a
// 1280 x 1200 surface, against QPainter::drawText of the same texts, wrapped
// and centred in the same boxes in the same font; both clear the surface
// before every frame.
//
// A label lays its text out and renders it into its buffer when the text
// changes, and every frame draws the buffer. The first comparison is a second
// of a scene (target in bench/targets): every label gets another of the texts
// (it measures, wraps and renders it again, as after a script changed it),
// then 30 frames are drawn; the reference draws the same 30 frames with
// drawText, which lays the texts out each time. The second, only printed,
// changes every text before every frame: the price of the buffer (the system
// text layout renders at twice the size and is halved) against drawing
// straight to the surface.
//
// Each comparison checks that every box got ink and that the strip below the
// boxes stayed clean, on both sides.

#include "bench_support.h"

#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_label.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/paint_threads.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

using namespace mirelo;
using mirelo::bench::RecordResult;

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 25;
constexpr int kLabels = kColumns * kRows;
constexpr int kBoxWidth = 160;
constexpr int kBoxHeight = 48;
constexpr int kWidth = kColumns * kBoxWidth;
// A strip below the boxes that no side may ink.
constexpr int kHeight = kRows * kBoxHeight + 16;
// Points, as labels give their size (pixels = points x 96 / 72).
constexpr int kFontSize = 11;

const QStringList& Texts()
{
    static const QStringList texts = QString::fromUtf8(
        "Xin chào các bạn nhỏ|Hôm nay trời đẹp quá|Good morning, teacher!|Con mèo nằm trên ghế|"
        "Tiếng Việt có sáu thanh|Let us read together|Bạn tên là gì?|My name is Lan|"
        "Đây là quyển sách của tôi|One, two, three, four|Quả táo màu đỏ|The sun is hot today|"
        "Chúng ta cùng học tiếng Anh|Where is the library?|Mẹ đi chợ mua rau|I like apples and bananas|"
        "Ngày mai là thứ bảy|Please open your book|Em bé đang ngủ say|How old are you?")
                                         .split(u'|');
    return texts;
}

QRectF Box(int i) { return QRectF((i % kColumns) * kBoxWidth, (i / kColumns) * kBoxHeight, kBoxWidth, kBoxHeight); }

QString TextOf(int label, int round) { return Texts()[(label + round) % Texts().size()]; }

// The labels' font for the reference: the family labels map "Arial" to, bold,
// at the labels' pixel size.
QFont ReferenceFont()
{
    QFont font(MetricCompatibleFamily(QStringLiteral("Arial")));
    font.setPixelSize(int(kFontSize * 96 / 72.0 + 0.5));
    font.setBold(true);
    return font;
}

// Whether each box holds ink, and the ink outside every box (none on both sides).
template<typename Alpha>
uint64_t InkChecksum(Alpha alphaAt)
{
    bench::TChecksum sum;
    int outside = 0;
    for (int i = 0; i < kLabels; ++i) {
        const QRect box = Box(i).toRect();
        bool inked = false;
        for (int y = box.top(); y <= box.bottom() && !inked; ++y)
            for (int x = box.left(); x <= box.right() && !inked; ++x)
                inked = alphaAt(x, y) != 0;
        sum.AddValue(inked);
    }
    for (int y = kRows * kBoxHeight; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            outside += alphaAt(x, y) != 0;
    sum.AddValue(outside);
    return sum.Value;
}

struct TLabels {
    TVXScene Scene;
    std::vector<TVXObjLabel*> Labels;
    int Round = 0;

    TLabels()
    {
        Scene.SetDibAttr(kWidth, kHeight);
        Scene.SetViewTo(kWidth, kHeight);
        for (int i = 0; i < kLabels; ++i) {
            auto label = std::make_unique<TVXObjLabel>();
            const QRectF box = Box(i);
            label->Fx = float(box.left());
            label->Fy = float(box.top());
            label->FFontSize = kFontSize;
            label->SetSize(kBoxWidth, kBoxHeight);
            label->FFontColor = 0;
            label->FCurrentColor = 0;
            Labels.push_back(static_cast<TVXObjLabel*>(Scene.AddObject(std::move(label))));
        }
    }
};

// Frames drawn for each change of the texts (30 frames: one second).
template<int FramesPerChange>
void BM_Labels(benchmark::State& state)
{
    static TLabels labels;
    TVXDibContext ctx(kWidth, kHeight);
    for (auto _ : state) {
        ++labels.Round;
        for (int i = 0; i < kLabels; ++i)
            labels.Labels[size_t(i)]->SetInfo(TextOf(i, labels.Round));
        for (int frame = 0; frame < FramesPerChange; ++frame) {
            ctx.BeginScene();
            ctx.Clear();
            for (TVXObjLabel* label : labels.Labels)
                label->Draw(ctx);
            ctx.EndScene();
            benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
        }
    }
    const TBitmap& surface = *ctx.Bitmap();
    RecordResult(FramesPerChange == 1 ? "LabelsRelayout" : "Labels",
        InkChecksum([&](int x, int y) { return surface.ScanLine(y)[x] >> 24; }));
}

template<int FramesPerChange>
void BM_QPainterText(benchmark::State& state)
{
    static int round = 0;
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const QFont font = ReferenceFont();
    for (auto _ : state) {
        ++round;
        for (int frame = 0; frame < FramesPerChange; ++frame) {
            target.fill(Qt::transparent);
            QPainter p(&target);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font);
            p.setPen(Qt::black);
            for (int i = 0; i < kLabels; ++i)
                p.drawText(Box(i), Qt::AlignCenter | Qt::TextWordWrap, TextOf(i, round));
            p.end();
            benchmark::DoNotOptimize(target.constBits());
        }
    }
    RecordResult(FramesPerChange == 1 ? "QPainterRelayout" : "QPainterText", InkChecksum([&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb*>(target.constScanLine(y))[x]);
    }));
}

constexpr int kFramesPerSecond = 30;

constexpr int kRounds = 7;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // the program's painting threads (a window makes the same call)
    platform::KeepPaintingOnOneCore();
    RegisterObjectKinds();
    benchmark::Initialize(&argc, argv);
    const auto configure = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); };
    mirelo::bench::RegisterAlternating("Labels", BM_Labels<kFramesPerSecond>, "QPainterText",
        BM_QPainterText<kFramesPerSecond>, kRounds, configure);
    mirelo::bench::RegisterAlternating(
        "LabelsRelayout", BM_Labels<1>, "QPainterRelayout", BM_QPainterText<1>, kRounds, configure);
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool ok = reporter.PrintComparison(
        "label_layout", "200 labels: a text change and 30 frames", "Labels", "QPainterText");
    ok &= reporter.PrintComparison(
        "label_relayout", "200 labels: a text change every frame", "LabelsRelayout", "QPainterRelayout");
    return ok ? 0 : 1;
}
