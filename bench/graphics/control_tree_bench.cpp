// One frame of a window of 500 controls: picture buttons over DEX pictures
// (buttons that draw their picture directly, and buttons drawn from their
// cached looks) and panels with a tiled bitmap fill, in an 800 x 600 window
// host. Ours: hit-test the pointer positions of one frame (8) through the
// tree, then invalidate everything and paint it. The reference: the same positions tested
// against the same rectangles, and the same pictures drawn at the same places
// with QPainter onto a QImage of the same size (the same source rectangles
// and render hints; a panel is one fill with a texture brush). The two sides alternate in rounds; the comparison
// prints the ratio of medians and of minimums and checks that both hit the
// same controls and left the same pixels.

#include "graphics/dex_button.h"
#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/qt/qt_access.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <vector>

using namespace mirelo;
using mirelo::bench::RecordResult;
using mirelo::bench::TChecksum;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kControls = 500;
// Pointer positions tested per frame: the moves a frame typically handles.
constexpr int kPoints = 8;
constexpr int kTile = 16;

// A round picture with a soft edge.
QImage Sprite(int cells, int size, int seed)
{
    QImage image(cells * size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < cells * size; ++x) {
            const int cx = x % size - size / 2, cy = y - size / 2;
            const int d = cx * cx + cy * cy;
            const int r = size / 2;
            const int a = d < (r - 3) * (r - 3) ? 255 : d < r * r ? 128 : 0;
            line[x] = qPremultiply(qRgba((x * 5 + seed) & 255, (y * 7) & 255, (x / size) * 120 + 60, a));
        }
    }
    return image;
}

QImage Tile()
{
    QImage image(kTile, kTile, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            image.setPixel(x, y, qRgba(x * 16, y * 16, (x ^ y) * 16, 255));
    return image;
}

enum class TKind { Direct, Look, Panel };

// What the reference draws for one control.
struct TItem {
    TKind Kind;
    QRectF Bounds; // in the window
    const QImage* Picture = nullptr;
    QRectF Source; // Direct: the frame; Look: the whole look
};

struct TScene {
    TControlHost Host { kWidth, kHeight };
    std::unique_ptr<TDEXImage> TwoStates = std::make_unique<TDEXImage>(); // two 32 x 32 frames
    std::unique_ptr<TDEXImage> Icon = std::make_unique<TDEXImage>(); // one 20 x 20 picture
    QImage TwoStatesImage = Sprite(2, 32, 0);
    QImage TileImage = Tile();
    TBitmap TileBitmap = qt::ToBitmap(TileImage);
    QBrush TileBrush { TileImage };
    std::vector<TItem> Items;
    std::vector<QImage> Looks; // the cached looks of the look buttons, as the reference draws them
    std::vector<QPointF> Points;

    TScene()
    {
        Host.SetBackgroundColor(0xFFFFFFFFu);
        TDibObject two;
        two.AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(TwoStatesImage)));
        two.CreateFrames(2, true);
        TwoStates->AssignDib(&two);
        TDibObject icon;
        icon.AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(Sprite(1, 20, 90))));
        Icon->AssignDib(&icon);

        uint32_t seed = 4711;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % uint32_t(range));
        };
        std::vector<TControl*> controls;
        for (int i = 0; i < kControls; ++i) {
            const float x = float((i % 25) * 32 + next(8));
            const float y = float((i / 25) * 30 + next(6));
            TControl* control = nullptr;
            switch (i % 5) {
            case 0:
            case 1: {
                auto* b = new TDexButton();
                b->SetImage(TwoStates.get()); // 32 x 32, draws its picture itself
                control = b;
                break;
            }
            case 2:
            case 3: {
                auto* b = new TDexButton();
                b->SetGlyphLayout(TPicButtonLayout::blLeft);
                b->SetImage(Icon.get());
                b->SetSize(40, 30);
                b->SetFill(true);
                b->SetXRadius(4);
                b->SetYRadius(4);
                control = b;
                break;
            }
            default: {
                auto* p = new TAdvPanel();
                p->SetSize(48, 36);
                TStrokeBrush none;
                none.Kind = TBrushKind::None;
                p->SetStroke(none);
                p->SetFillBitmap(TileBitmap);
                control = p;
                break;
            }
            }
            control->SetParent(&Host.Root());
            control->SetPosition({ x, y });
            control->SetEnabled(i % 7 != 3);
            control->Tag = i;
            controls.push_back(control);
        }
        for (int i = 0; i < kPoints; ++i)
            Points.emplace_back(next(kWidth), next(kHeight));

        // Paint once so that the looks exist, then describe the same pictures
        // for the reference.
        Host.InvalidateAll();
        Host.PaintNow();
        Looks.reserve(kControls);
        for (TControl* control : controls) {
            TItem item;
            item.Bounds = QRectF(control->Position().X, control->Position().Y, control->Width(), control->Height());
            if (auto* b = dynamic_cast<TDexButton*>(control)) {
                const uint8_t s = b->CurrentState();
                if (b->GlyphLayout() == TPicButtonLayout::blTwoPic) {
                    item.Kind = TKind::Direct;
                    item.Picture = &TwoStatesImage;
                    const int k = TDexButton::StateIndex(s, b->GlyphCount());
                    item.Source = QRectF(k * 32, 0, 32, 32);
                } else {
                    item.Kind = TKind::Look;
                    const TBitmap* look = b->StateBitmap(s);
                    if (!look)
                        look = b->StateBitmap(bsNormal);
                    Looks.push_back(qt::Image(*look));
                    item.Picture = &Looks.back();
                    item.Source = QRectF(0, 0, look->Width(), look->Height());
                }
            } else {
                item.Kind = TKind::Panel;
                item.Picture = &TileImage;
            }
            Items.push_back(item);
        }
    }
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

uint64_t PixelChecksum(const QImage& image, uint64_t hits)
{
    TChecksum sum;
    sum.AddValue(hits);
    for (int y = 0; y < image.height(); ++y)
        sum.Add(image.constScanLine(y), size_t(image.width()) * 4);
    return sum.Value;
}

void BM_ControlTree(benchmark::State& state)
{
    TScene& s = Scene();
    uint64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const QPointF& p : s.Points) {
            const TControl* hit = s.Host.Root().ObjectAtPoint({ float(p.x()), float(p.y()) });
            hits = hits * 31 + uint64_t(hit && hit != &s.Host.Root() ? hit->Tag + 1 : 0);
        }
        s.Host.InvalidateAll();
        benchmark::DoNotOptimize(s.Host.PaintNow());
    }
    RecordResult("ControlTree", PixelChecksum(qt::Image(s.Host.Backing()), hits));
}

void PaintReference(QImage& target, const TScene& s)
{
    target.fill(0xFFFFFFFFu);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TItem& item : s.Items) {
        switch (item.Kind) {
        case TKind::Direct:
        case TKind::Look:
            p.drawImage(item.Bounds, *item.Picture, item.Source);
            break;
        case TKind::Panel:
            // one fill with a texture brush whose tiles start at the panel's corner
            p.setBrushOrigin(item.Bounds.topLeft());
            p.fillRect(item.Bounds, s.TileBrush);
            break;
        }
    }
}

void BM_QPainter(benchmark::State& state)
{
    TScene& s = Scene();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    uint64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const QPointF& p : s.Points) {
            int hit = 0;
            for (int i = int(s.Items.size()) - 1; i >= 0; --i) {
                const QRectF& r = s.Items[size_t(i)].Bounds;
                if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) {
                    hit = i + 1;
                    break;
                }
            }
            hits = hits * 31 + uint64_t(hit);
        }
        PaintReference(target, s);
        benchmark::DoNotOptimize(target.constBits());
    }
    RecordResult("QPainter", PixelChecksum(target, hits));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RegisterAlternating("ControlTree", BM_ControlTree, "QPainter", BM_QPainter, 7,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok
        = reporter.PrintComparison("control_tree", "500 controls: hit test and repaint", "ControlTree", "QPainter");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
