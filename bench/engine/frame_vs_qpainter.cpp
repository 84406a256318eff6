// One full frame of a playing scene (the action pass, then the draw pass into
// a cleared 640 x 400 context) against raw QPainter drawing the same pictures
// at the same places, in the same run.
//
// The scene holds 300 objects of a bench kind that, in its action step, moves
// by its own velocity (bouncing off the view's edges) and turns by its own
// spin, and draws its 64 x 64 picture rotated about its centre at its own
// opacity (30 to 90 %). The reference keeps the same 300 states in a plain
// array, advances them the same way and draws each with QPainter (same matrix,
// opacity and render hints) onto a QImage it fills transparent first. Before
// the rounds, a few frames of both sides from the same start are compared
// pixel by pixel; the rounds record the number of pictures each side drew.

#include "bench_support.h"

#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/qt/qt_access.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

using namespace mirelo;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kSize = 64;
constexpr int kPictures = 300;

// The moving state of one picture, shared by both sides.
struct TMotion {
    float X = 0, Y = 0;
    float Dx = 0, Dy = 0;
    float Angle = 0;
    float Spin = 0;
    uint16_t Opacity = 100;

    void Step()
    {
        X += Dx;
        Y += Dy;
        if (X < -kSize / 2 || X > kWidth - kSize / 2)
            Dx = -Dx;
        if (Y < -kSize / 2 || Y > kHeight - kSize / 2)
            Dy = -Dy;
        Angle += Spin;
        if (Angle >= 360)
            Angle -= 360;
        else if (Angle < 0)
            Angle += 360;
    }
};

std::vector<TMotion> StartMotions()
{
    std::vector<TMotion> motions;
    uint32_t seed = 4711;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(range));
    };
    for (int i = 0; i < kPictures; ++i) {
        TMotion m;
        m.X = float(next(kWidth - kSize));
        m.Y = float(next(kHeight - kSize));
        m.Dx = float(next(9) - 4) * 0.75f;
        m.Dy = float(next(9) - 4) * 0.75f;
        m.Angle = float(next(360));
        m.Spin = float(next(11) - 5);
        m.Opacity = uint16_t(30 + next(61));
        motions.push_back(m);
    }
    return motions;
}

// A round sprite with a soft edge.
QImage Sprite()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const int cx = x - kSize / 2, cy = y - kSize / 2;
            const int d = cx * cx + cy * cy;
            const int a = d < 28 * 28 ? 255 : d < 32 * 32 ? 128 : 0;
            line[x] = qPremultiply(qRgba((x * 4) & 255, (y * 4) & 255, 200, a));
        }
    }
    return image;
}

// The bench kind: a picture that moves and turns by itself.
class TSpinKind : public TVXObjBase {
public:
    static constexpr uint8_t KindCode = 200;
    explicit TSpinKind(const TMotion& motion)
        : Motion(motion)
    {
        FStyle = KindCode;
        Place();
    }

    void Action(TVXDibContext&) override
    {
        Motion.Step();
        Place();
    }
    void Draw(TVXDibContext& context) override
    {
        context.DrawRotate(FDib, Fx, Fy, {1, 1}, {0.5f, 0.5f}, Motion.Angle, Motion.Opacity);
    }

    TMotion Motion;

private:
    void Place()
    {
        Fx = Motion.X;
        Fy = Motion.Y;
        FWidth = kSize;
        FHeight = kSize;
        FTrans = int16_t(Motion.Opacity);
        UpdateLocalRect();
    }
};

struct TShared {
    QImage Image = Sprite();
    TDibObject Picture;
    platform::TTempFolder Folder {QStringLiteral("mirelo-bench-frame")};
    QString SceneFile;

    TShared()
    {
        Picture.AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(Image)));
        SceneFile = Folder.FilePath(QStringLiteral("frame.gmf"));
        TVXScene empty;
        empty.SetDibAttr(kWidth, kHeight);
        empty.SetViewTo(kWidth, kHeight);
        if (!Folder.Valid() || !empty.SaveToFile(SceneFile))
            std::abort();
    }
};

TShared& Shared()
{
    static TShared shared;
    return shared;
}

// A playing scene of the 300 pictures, from the start states.
std::unique_ptr<TVXScene> MakeScene()
{
    auto scene = std::make_unique<TVXScene>();
    if (!scene->LoadFromFile(Shared().SceneFile))
        std::abort();
    for (const TMotion& m : StartMotions()) {
        auto obj = std::make_unique<TSpinKind>(m);
        obj->SetExternalDib(&Shared().Picture);
        scene->AddObject(std::move(obj));
    }
    scene->SetPlaying(true);
    scene->BeforePlay();
    return scene;
}

void SceneFrame(TVXScene& scene, TVXDibContext& ctx)
{
    ctx.BeginScene();
    ctx.Clear();
    scene.DoAction(&ctx);
    scene.DoDraw(&ctx);
    ctx.EndScene();
}

// The reference's matrix, composed in single precision like the context's.
QTransform Turned(float x, float y, float degrees)
{
    const float half = kSize / 2.0f;
    const float r = float(double(degrees) * std::numbers::pi / 180);
    const float c = std::cos(r), s = std::sin(r);
    // move by -half, turn, move to (x + half, y + half)
    const float dx = -half * c + half * s + x + half;
    const float dy = -half * s - half * c + y + half;
    return QTransform(c, s, -s, c, dx, dy);
}

void QPainterFrame(std::vector<TMotion>& motions, QImage& target)
{
    target.fill(Qt::transparent);
    for (TMotion& m : motions)
        m.Step();
    const QImage& picture = Shared().Image;
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TMotion& m : motions) {
        if (m.X >= kWidth || m.Y >= kHeight || m.X + kSize <= 0 || m.Y + kSize <= 0)
            continue;
        p.setOpacity(float(m.Opacity) / 100);
        p.setTransform(Turned(m.X, m.Y, m.Angle));
        p.drawImage(QRectF(0, 0, kSize, kSize), picture, QRectF(0, 0, kSize - 1, kSize - 1));
    }
    p.end();
}

void BM_SceneFrame(benchmark::State& state)
{
    std::unique_ptr<TVXScene> scene = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    for (auto _ : state) {
        SceneFrame(*scene, ctx);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
    bench::TChecksum sum;
    sum.AddValue(int64_t(scene->ObjectCount()));
    bench::RecordResult("Scene", sum.Value);
}

void BM_QPainter(benchmark::State& state)
{
    std::vector<TMotion> motions = StartMotions();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainterFrame(motions, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    bench::TChecksum sum;
    sum.AddValue(int64_t(motions.size()));
    bench::RecordResult("QPainter", sum.Value);
}

// Runs a few frames of both sides from the start and reports how many pixels
// differ in the last one.
void ComparePixels()
{
    std::unique_ptr<TVXScene> scene = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    std::vector<TMotion> motions = StartMotions();
    QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < 5; ++frame) {
        SceneFrame(*scene, ctx);
        QPainterFrame(motions, raw);
    }
    const TBitmap& ours = *ctx.Bitmap();
    int differ = 0, drawn = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(raw.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            differ += ours.ScanLine(y)[x] != line[x];
            drawn += qAlpha(line[x]) != 0;
        }
    }
    std::printf("fifth frame: %d pixels drawn, %d of them differ between the scene and raw QPainter\n", drawn, differ);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ComparePixels();
    bench::RegisterAlternating("Scene", BM_SceneFrame, "QPainter", BM_QPainter, 7,
        [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ok = reporter.PrintComparison(
        "one scene frame (action and draw passes, 300 moving, rotating, semi-transparent pictures) vs raw QPainter",
        "Scene", "QPainter", "target <= 1.3");
    return ok ? 0 : 1;
}
