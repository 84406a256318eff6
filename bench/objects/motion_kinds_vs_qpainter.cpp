// One scene frame (the action and draw passes into a cleared 640 x 400
// context) of 300 mixed objects of the kinds that move (100 sprites playing a
// four-frame table, drifting and bouncing, turned and scaled; 100 rotating
// pictures spinning; 100 scaling pictures pulsing, all at their own opacity)
// against raw QPainter drawing the same pictures at the same places, in the
// same run.
//
// The reference keeps the same 300 states in plain arrays, advances them by
// the same rules and draws each with QPainter under the matrix the drawing
// context composes (same render hints and opacity) onto a QImage it fills
// transparent first. Each round runs 60 frames from the start on both sides
// and records a checksum of every object's state, so both sides must have
// done the same work; before the rounds a few frames of both sides are
// compared pixel by pixel, and the program fails when more than a handful
// differ.

#include "bench_scene.h"
#include "bench_support.h"

#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "objects/vx_rotate.h"
#include "objects/vx_scale.h"
#include "objects/vx_sprite.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/paint_threads.h"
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
constexpr int kObjects = 300;
constexpr int kFramesPerRound = 60;
constexpr int kCell = 32; // sprite frames, 32 x 32, four side by side
constexpr int kTurn = 48; // the rotating picture
constexpr int kPulse = 40; // the scaling picture

// A soft-edged disc with a stripe, so that turns and frames show.
QImage Disc(int size, int hue)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const int cx = 2 * x + 1 - size, cy = 2 * y + 1 - size;
            const int d = cx * cx + cy * cy;
            const int r = size - 2;
            const int a = d < (r - 4) * (r - 4) ? 255 : d < r * r ? 128 : 0;
            const bool stripe = std::abs(cx) < size / 4;
            line[x] = qPremultiply(qRgba(stripe ? 250 : (hue * 37) & 255, (x * 6) & 255, (hue * 91) & 255, a));
        }
    }
    return image;
}

QImage Sheet()
{
    QImage sheet(4 * kCell, kCell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter p(&sheet);
    for (int f = 0; f < 4; ++f)
        p.drawImage(f * kCell, 0, Disc(kCell, 3 + f));
    return sheet;
}

// ---- The states both sides start from and advance alike ----

struct TSpriteState {
    float X, Y, Dx, Dy, Angle, Scale;
    int16_t Frame = 1, SpeedCount = 2;
    uint16_t Opacity;
};
struct TTurnState {
    float X, Y, Angle, Spin;
    uint16_t Opacity;
};
struct TPulseState {
    float X, Y, Scale, Ds;
    uint16_t Opacity;
};
struct TStates {
    std::vector<TSpriteState> Sprites;
    std::vector<TTurnState> Turns;
    std::vector<TPulseState> Pulses;
};

TStates StartStates()
{
    TStates s;
    uint32_t seed = 4711;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(range));
    };
    for (int i = 0; i < kObjects / 3; ++i) {
        s.Sprites.push_back({float(next(kWidth - 2 * kCell)), float(next(kHeight - 2 * kCell)),
            float(next(9) - 4) * 0.75f, float(next(9) - 4) * 0.5f, float(next(360)), 0.75f + float(next(5)) * 0.25f,
            int16_t(1 + next(4)), 2, uint16_t(40 + next(61))});
        s.Turns.push_back({float(next(kWidth - kTurn)), float(next(kHeight - kTurn)), float(next(360)),
            float(next(11) - 5), uint16_t(40 + next(61))});
        s.Pulses.push_back({float(next(kWidth - kPulse)), float(next(kHeight - kPulse)), 0.5f + float(next(20)) * 0.05f,
            next(2) ? 0.02f : -0.02f, uint16_t(40 + next(61))});
    }
    return s;
}

// The rules of the kinds, for the reference: a sprite drifts inside the view
// and bounces (its right and bottom sides counting), then steps its frame
// every second scene frame round 1..4; a rotating picture turns; a scaling
// picture steps its scale and turns back one step beyond 0.5..1.5.
void Advance(TStates& s)
{
    for (TSpriteState& m : s.Sprites) {
        --m.SpeedCount;
        if (m.Dx != 0 || m.Dy != 0) {
            m.X += m.Dx;
            m.Y += m.Dy;
            const float w = float(kCell);
            const bool left = 0 >= m.X && m.Dx < 0;
            const bool right = m.X + w >= kWidth && m.Dx > 0;
            const bool top = 0 >= m.Y && m.Dy < 0;
            const bool bottom = m.Y + w >= kHeight && m.Dy > 0;
            if (left || right) {
                m.Dx = -m.Dx;
                m.X += m.Dx;
            }
            if (top || bottom) {
                m.Dy = -m.Dy;
                m.Y += m.Dy;
            }
        }
        if (m.SpeedCount <= 0) {
            m.Frame = int16_t(m.Frame + 1);
            m.SpeedCount = 2;
            if (m.Frame > 4)
                m.Frame = 1;
        }
    }
    for (TTurnState& t : s.Turns)
        t.Angle += t.Spin;
    for (TPulseState& p : s.Pulses) {
        if (p.Scale > 1.5f || 0.5f > p.Scale) {
            p.Ds = -p.Ds;
            p.Scale += p.Ds;
        } else {
            p.Scale += p.Ds;
        }
    }
}

// What a checksum covers, as our side's objects report it.
TStates Kept(const TStates& s)
{
    TStates kept;
    for (const TSpriteState& m : s.Sprites)
        kept.Sprites.push_back({m.X, m.Y, 0, 0, 0, 0, m.Frame, 0, 0});
    for (const TTurnState& t : s.Turns)
        kept.Turns.push_back({0, 0, t.Angle, 0, 0});
    for (const TPulseState& p : s.Pulses)
        kept.Pulses.push_back({0, 0, p.Scale, 0, 0});
    return kept;
}

uint64_t StateChecksum(const TStates& s)
{
    bench::TChecksum sum;
    for (const TSpriteState& m : s.Sprites) {
        sum.AddValue(m.X);
        sum.AddValue(m.Y);
        sum.AddValue(m.Frame);
    }
    for (const TTurnState& t : s.Turns)
        sum.AddValue(t.Angle);
    for (const TPulseState& p : s.Pulses)
        sum.AddValue(p.Scale);
    return sum.Value;
}

struct TShared {
    QImage SheetImage = Sheet();
    QImage TurnImage = Disc(kTurn, 11);
    QImage PulseImage = Disc(kPulse, 17);
    bench::TEmptySceneFile Empty {QStringLiteral("mirelo-bench-motion"), kWidth, kHeight};

    TShared() { RegisterObjectKinds(); }
};

TShared& Shared()
{
    static TShared shared;
    return shared;
}

std::unique_ptr<TDibObject> Picture(const QImage& image)
{
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(image)));
    return dib;
}

// ---- Our side: a playing scene of the three kinds ----

struct TOurs {
    std::unique_ptr<TVXScene> Scene;
    std::vector<TVXObjSprite*> Sprites;
    std::vector<TVXObjRotate*> Turns;
    std::vector<TVXObjScale*> Pulses;

    TStates States() const
    {
        TStates s;
        for (TVXObjSprite* o : Sprites)
            s.Sprites.push_back({o->XPos(), o->YPos(), 0, 0, 0, 0, o->FCount, 0, 0});
        for (TVXObjRotate* o : Turns)
            s.Turns.push_back({0, 0, o->FAngle, 0, 0});
        for (TVXObjScale* o : Pulses)
            s.Pulses.push_back({0, 0, o->FScale, 0, 0});
        return s;
    }
};

TOurs MakeScene()
{
    TOurs ours;
    ours.Scene = Shared().Empty.Load();
    TVXScene& scene = *ours.Scene;
    auto sheet = Picture(Shared().SheetImage);
    sheet->CreateFrames(4, true);
    const int16_t sheetId = int16_t(scene.AddDib(std::move(sheet), QStringLiteral("sheet")));
    const int16_t turnId = int16_t(scene.AddDib(Picture(Shared().TurnImage), QStringLiteral("turn")));
    const int16_t pulseId = int16_t(scene.AddDib(Picture(Shared().PulseImage), QStringLiteral("pulse")));
    const TStates start = StartStates();
    for (size_t i = 0; i < start.Sprites.size(); ++i) {
        const TSpriteState& m = start.Sprites[i];
        auto sprite = std::make_unique<TVXObjSprite>();
        sprite->Fx = m.X;
        sprite->Fy = m.Y;
        sprite->FID = sheetId;
        sprite->FParent = &scene;
        sprite->SetDibObject(scene.GetDib(sheetId));
        sprite->FStartFrame = 1;
        sprite->FEndFrame = 4;
        sprite->FReturn = false;
        sprite->FSpeed = 2;
        sprite->FMotion.FDx = m.Dx;
        sprite->FMotion.FDy = m.Dy;
        sprite->FMotion.FRegion = {0, 0, float(kWidth), float(kHeight)};
        sprite->FAngle = m.Angle;
        sprite->FScaleX = sprite->FScaleY = m.Scale;
        sprite->FTrans = int16_t(m.Opacity);
        sprite->UpdateLocalRect();
        ours.Sprites.push_back(static_cast<TVXObjSprite*>(scene.AddObject(std::move(sprite))));

        const TTurnState& t = start.Turns[i];
        auto turn = std::make_unique<TVXObjRotate>();
        turn->Fx = t.X;
        turn->Fy = t.Y;
        turn->FID = turnId;
        turn->FParent = &scene;
        turn->SetDibObject(scene.GetDib(turnId));
        turn->FAngle = t.Angle;
        turn->FDelta = t.Spin;
        turn->FTrans = int16_t(t.Opacity);
        turn->UpdateLocalRect();
        ours.Turns.push_back(static_cast<TVXObjRotate*>(scene.AddObject(std::move(turn))));

        const TPulseState& p = start.Pulses[i];
        auto pulse = std::make_unique<TVXObjScale>();
        pulse->Fx = p.X;
        pulse->Fy = p.Y;
        pulse->FID = pulseId;
        pulse->FParent = &scene;
        pulse->SetDibObject(scene.GetDib(pulseId));
        pulse->FMin = 0.5f;
        pulse->FMax = 1.5f;
        pulse->FScale = p.Scale;
        pulse->FDs = p.Ds;
        pulse->FTrans = int16_t(p.Opacity);
        pulse->UpdateLocalRect();
        ours.Pulses.push_back(static_cast<TVXObjScale*>(scene.AddObject(std::move(pulse))));
    }
    scene.SetPlaying(true);
    scene.BeforePlay();
    // The start frames as the states say (play starts every sprite at PlayFrom).
    for (size_t i = 0; i < start.Sprites.size(); ++i) {
        ours.Sprites[i]->FCount = start.Sprites[i].Frame;
        ours.Sprites[i]->FSpeedCount = 2;
    }
    return ours;
}

void SceneFrame(TVXScene& scene, TVXDibContext& ctx)
{
    ctx.BeginScene();
    ctx.Clear();
    scene.DoAction(&ctx);
    scene.DoDraw(&ctx);
    ctx.EndScene();
}

// ---- The reference: QPainter under the matrices the context composes ----

// An affine matrix applied to row vectors, single precision, as the context's.
struct TAffine {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, m31 = 0, m32 = 0;

    TAffine Then(const TAffine& o) const
    {
        return {m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22, m21 * o.m11 + m22 * o.m21,
            m21 * o.m12 + m22 * o.m22, m31 * o.m11 + m32 * o.m21 + o.m31, m31 * o.m12 + m32 * o.m22 + o.m32};
    }
    static TAffine Move(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static TAffine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static TAffine Turn(double degrees)
    {
        const float r = float(degrees * std::numbers::pi / 180);
        const float c = std::cos(r), s = std::sin(r);
        return {c, s, -s, c, 0, 0};
    }
    QTransform Qt() const { return QTransform(m11, m12, m21, m22, m31, m32); }
    bool AxisAligned() const { return m12 == 0 && m21 == 0; }
};

// Turned pictures are drawn smooth inside with their edges not antialiased,
// as the context draws them; pictures that are only moved and scaled keep
// antialiasing.
void SetMatrix(QPainter& p, const TAffine& m)
{
    p.setRenderHint(QPainter::Antialiasing, m.AxisAligned());
    p.setTransform(m.Qt());
}

void QPainterFrame(TStates& s, QImage& target)
{
    target.fill(Qt::transparent);
    Advance(s);
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage& sheet = Shared().SheetImage;
    const QImage& turn = Shared().TurnImage;
    const QImage& pulse = Shared().PulseImage;
    // The scene's list order: sprite, rotating, scaling, for each triple.
    for (size_t i = 0; i < s.Sprites.size(); ++i) {
        const TSpriteState& m = s.Sprites[i];
        const float half = kCell / 2.0f;
        const TAffine frame = TAffine::Move(-half, -half)
                                  .Then(TAffine::Turn(m.Angle))
                                  .Then(TAffine::Scale(m.Scale, m.Scale))
                                  .Then(TAffine::Move(m.X + half, m.Y + half));
        p.setOpacity(float(m.Opacity) / 100);
        SetMatrix(p, frame);
        p.drawImage(QRectF(0, 0, kCell, kCell), sheet, QRectF((m.Frame - 1) * kCell, 0, kCell - 1, kCell - 1));

        const TTurnState& t = s.Turns[i];
        const float c = kTurn / 2.0f;
        const double angle = t.Angle < 0 ? double(t.Angle) + 360 : double(t.Angle);
        const TAffine turned = TAffine::Move(-c, -c).Then(TAffine::Turn(angle)).Then(TAffine::Move(t.X + c, t.Y + c));
        p.setOpacity(float(t.Opacity) / 100);
        SetMatrix(p, turned);
        p.drawImage(QRectF(0, 0, kTurn, kTurn), turn, QRectF(0, 0, kTurn - 1, kTurn - 1));

        const TPulseState& q = s.Pulses[i];
        const float e = float(kPulse * double(q.Scale));
        const TAffine scaled = TAffine::Turn(0).Then(TAffine::Move(q.X + kPulse / 2.0f, q.Y + kPulse / 2.0f));
        p.setOpacity(float(q.Opacity) / 100);
        SetMatrix(p, scaled);
        p.drawImage(QRectF(-0.5f * e, -0.5f * e, e, e), pulse, QRectF(0, 0, kPulse, kPulse));
    }
    p.end();
}

void BM_Scene(benchmark::State& state)
{
    TOurs ours = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    for (auto _ : state) {
        SceneFrame(*ours.Scene, ctx);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
    bench::RecordResult("Scene", StateChecksum(ours.States()));
}

void BM_QPainter(benchmark::State& state)
{
    TStates states = StartStates();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainterFrame(states, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    bench::RecordResult("QPainter", StateChecksum(Kept(states)));
}

// Runs a few frames of both sides from the start; false when more than a
// handful of pixels differ.
bool ComparePixels()
{
    TOurs ours = MakeScene();
    TVXDibContext ctx(kWidth, kHeight);
    TStates states = StartStates();
    QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < 5; ++frame) {
        SceneFrame(*ours.Scene, ctx);
        QPainterFrame(states, raw);
    }
    if (StateChecksum(ours.States()) != StateChecksum(Kept(states))) {
        std::printf("error: the scene and the reference moved differently\n");
        return false;
    }
    const TBitmap& mine = *ctx.Bitmap();
    int differ = 0, drawn = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(raw.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            differ += mine.ScanLine(y)[x] != line[x];
            drawn += qAlpha(line[x]) != 0;
        }
    }
    std::printf("fifth frame: %d pixels drawn, %d of them differ between the scene and raw QPainter\n", drawn, differ);
    return drawn > kWidth * kHeight / 4 && differ <= drawn / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // the program's painting threads (a window makes the same call)
    platform::KeepPaintingOnOneCore();
    benchmark::Initialize(&argc, argv);
    if (!ComparePixels()) {
        std::printf("error: the scene and raw QPainter drew different pictures\n");
        return 1;
    }
    bench::RegisterAlternating("Scene", BM_Scene, "QPainter", BM_QPainter, 7,
        [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(kFramesPerRound); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ok = reporter.PrintComparison("motion_kinds",
        "one scene frame of 300 sprites, rotating and scaling pictures (action and draw passes) vs raw QPainter",
        "Scene", "QPainter");
    return ok ? 0 : 1;
}
