// One frame of a scene with a particle emitter at its cap and a scroll box of
// 200 members (the action pass, then the draw pass into a cleared 1300 x 640
// context) against raw QPainter drawing the same pixels, in the same run.
//
// The emitter clones a 24 x 24 star every frame into the lower part of the
// page, at most 2,000 live; each lives 2,050 frames and fades over its last
// ten, so at the cap a star is born whenever one has gone. Above them a box
// as wide as the page holds 200 cards of 120 x 160 (ten pictures) and is
// flung: every frame moves it on and lays its members out again.
//
// Every round builds the scene, plays it to the cap (2,100 frames of action
// passes, untimed) with the random source pinned, flings the box and times 60
// frames. The reference keeps the same states in plain arrays (the same
// births from the same random numbers, ages and fades, the same fling) and
// draws them with QPainter at the same places and opacities, the cards
// clipped to the box; each side records the pixels of its last frame, so a
// side that skips a star, a card or a frame leaves other pixels.

#include "bench_pixels.h"
#include "bench_scene.h"
#include "bench_support.h"

#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "objects/vx_draw.h"
#include "objects/vx_particle.h"
#include "objects/vx_scrollbox.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/paint_threads.h"
#include "platform/qt/qt_access.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace mirelo;
using namespace mirelo::bench;

namespace {

constexpr int kWidth = 1300;
constexpr int kHeight = 640;

constexpr int kStarSize = 24;
constexpr int kMaxStars = TVXObjParticle::MaxLiveParticles;
constexpr int kLifeTime = 2050;
const TRectF kRegion {0, 200, float(kWidth - kStarSize), float(kHeight - kStarSize)};
constexpr uint32_t kSeed = 20240611;
// Action passes that bring the emitter to its cap with stars coming and going.
constexpr int kWarmUpFrames = 2100;

constexpr int kCards = 200;
constexpr int kCardPictures = 10;
constexpr int kCardWidth = 120;
constexpr int kCardHeight = 160;
constexpr int kSpacing = 8;
constexpr int kBoxTop = 10;
constexpr int kBoxHeight = 180;
// A fling to the left: 24 units the first frame, 0.2 less every frame.
constexpr float kFling = -2400;

constexpr int kFramesPerRound = 60;

// A star with a soft edge (premultiplied).
QImage StarImage()
{
    QImage image(kStarSize, kStarSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kStarSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kStarSize; ++x) {
            const double d = std::hypot(x - 11.5, y - 11.5);
            const double r = 5 + 6 * std::pow(std::fabs(std::cos(2.5 * std::atan2(y - 11.5, x - 11.5))), 3);
            const int a = d < r - 1 ? 255 : d < r ? 120 : 0;
            line[x] = qPremultiply(qRgba(255, 200 + (x * 2) % 50, 40 + y * 4, a));
        }
    }
    return image;
}

// Card i of the ten: a white edge around a colour of its own with stripes.
QImage CardImage(int i)
{
    QImage image(kCardWidth, kCardHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kCardHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kCardWidth; ++x) {
            const bool edge = x < 4 || y < 4 || x >= kCardWidth - 4 || y >= kCardHeight - 4;
            const int stripe = ((x + y) / 12) % 2 * 30;
            line[x] = edge ? qRgb(255, 255, 255)
                           : qRgb((40 + 23 * i + stripe) & 255, (200 - 17 * i) & 255, (90 + 29 * i + stripe) & 255);
        }
    }
    return image;
}

struct TPictures {
    QImage Star = StarImage();
    std::array<QImage, kCardPictures> Cards;
    TPictures()
    {
        for (int i = 0; i < kCardPictures; ++i)
            Cards[size_t(i)] = CardImage(i);
    }
};

TPictures& Pictures()
{
    static TPictures pictures;
    return pictures;
}

std::unique_ptr<TDibObject> Picture(const QImage& image)
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(image)));
    dib->CreateAlphaBuffer();
    return dib;
}

const TEmptySceneFile& SceneFile()
{
    static const TEmptySceneFile file(QStringLiteral("mirelo-bench-particles"), kWidth, kHeight);
    return file;
}

// ---- The scene ----

struct TSceneSide {
    std::unique_ptr<TVXScene> Scene = SceneFile().Load();
    TVXObjParticle* Emitter = nullptr;
    TVXObjScrollbox* Box = nullptr;
};

TVXObjDraw* AddPictureObject(TVXScene& scene, const QString& name, int32_t id)
{
    auto obj = std::make_unique<TVXObjDraw>();
    obj->FName = name;
    obj->FID = int16_t(id);
    obj->SetDibObject(scene.GetDib(id));
    return static_cast<TVXObjDraw*>(scene.AddObject(std::move(obj)));
}

// The playing scene, its emitter at the cap, the box just flung.
TSceneSide MakeScene(TVXDibContext& ctx)
{
    TSceneSide side;
    TVXScene& scene = *side.Scene;
    TVXObjDraw* star = AddPictureObject(scene, QStringLiteral("Star"),
                                        scene.AddDib(Picture(Pictures().Star), QStringLiteral("star")));
    star->SetVisible(false);

    auto emitter = std::make_unique<TVXObjParticle>();
    emitter->FName = QStringLiteral("Stars");
    emitter->FObjNames = {QStringLiteral("Star")};
    emitter->FRegion = kRegion;
    emitter->FInterval = 1;
    emitter->FMax = kMaxStars;
    emitter->FLifeTime = kLifeTime;
    emitter->FFade = true;
    side.Emitter = static_cast<TVXObjParticle*>(scene.AddObject(std::move(emitter)));

    std::array<int32_t, kCardPictures> cards {};
    for (int i = 0; i < kCardPictures; ++i)
        cards[size_t(i)] = scene.AddDib(Picture(Pictures().Cards[size_t(i)]), QStringLiteral("card%1").arg(i));
    auto box = std::make_unique<TVXObjScrollbox>();
    box->FName = QStringLiteral("Cards");
    box->Fx = 0;
    box->Fy = kBoxTop;
    box->FWidth = kWidth;
    box->FHeight = kBoxHeight;
    box->FSpacing = kSpacing;
    box->FAutoCenter = false;
    for (int i = 0; i < kCards; ++i) {
        auto card = std::make_unique<TVXObjDraw>();
        const int32_t id = cards[size_t(i % kCardPictures)];
        card->FName = QStringLiteral("Card%1").arg(i);
        card->FID = int16_t(id);
        card->SetDibObject(scene.GetDib(id));
        card->FParent = &scene;
        card->FGroup = box.get();
        box->AddObject(std::move(card));
    }
    side.Box = static_cast<TVXObjScrollbox*>(scene.AddObject(std::move(box)));

    platform::GlobalRandom().SetSeed(kSeed);
    scene.SetPlaying(true);
    scene.BeforePlay();
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
        scene.DoAction(&ctx);
    if (side.Emitter->ParticleCount() < kMaxStars - 1)
        std::abort();
    side.Box->StartSwipe(kFling);
    return side;
}

// ---- The reference: the same states in plain arrays ----

struct TReference {
    struct TStar {
        float X = 0, Y = 0;
        int32_t Life = kLifeTime;
        int32_t Opacity = 100; // percent
        bool Gone = false;     // out at the start of the next frame
    };
    // In order of birth; the newest waits a frame before it is drawn.
    std::vector<TStar> Stars;
    bool Waiting = false;
    platform::TRandom Random {kSeed};

    float Origin = 0;
    float MaxScroll = float(kCards * (kCardWidth + kSpacing) - kWidth);
    double Swipe = 0;
    float Direction = 1;

    TReference()
    {
        Stars.reserve(kMaxStars + 1);
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            Step();
        Direction = kFling < 0 ? 1 : -1;
        Swipe = std::fabs(double(kFling)) / 100;
    }

    void Step()
    {
        std::erase_if(Stars, [](const TStar& s) { return s.Gone; });
        Waiting = false;
        for (TStar& s : Stars) {
            const int32_t life = --s.Life;
            if (life < 10)
                s.Opacity = std::max(life, 0) * 10;
            s.Gone = life <= 0;
        }
        if (int(Stars.size()) < kMaxStars) {
            Random.Random(1); // the source of the one name
            const float w = float(Round(kRegion.Width()));
            const float h = float(Round(kRegion.Height()));
            TStar s;
            s.X = float(kRegion.Left + w * Random.RandomFloat());
            s.Y = float(kRegion.Top + h * Random.RandomFloat());
            Stars.push_back(s);
            Waiting = true;
        }
        if (Swipe > 0) {
            Origin = std::clamp(float(double(Origin) + Swipe * Direction), -0.0f, MaxScroll);
            Swipe -= 0.2;
        }
    }

    void Draw(QImage& target) const
    {
        target.fill(Qt::transparent);
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QImage& star = Pictures().Star;
        const QRectF starRect(0, 0, kStarSize, kStarSize);
        const float half = kStarSize / 2.0f;
        // Each new star goes right above the source: the newest lowest.
        for (size_t i = Stars.size() - (Waiting ? 1 : 0); i-- > 0;) {
            const TStar& s = Stars[i];
            if (s.Opacity <= 0)
                continue;
            p.setOpacity(float(s.Opacity) / 100);
            p.setTransform(QTransform::fromTranslate(-half + (s.X + half), -half + (s.Y + half)));
            p.drawImage(starRect, star, starRect);
        }
        p.setOpacity(1);
        p.resetTransform();
        p.setClipRect(QRect(0, kBoxTop, kWidth, kBoxHeight));
        const float w = kCardWidth / 2.0f, h = kCardHeight / 2.0f;
        const QRectF cardRect(0, 0, kCardWidth, kCardHeight);
        const float top = (kBoxHeight - kCardHeight) / 2.0f + kBoxTop;
        float x = -Origin;
        for (int i = 0; i < kCards; ++i, x += float(kCardWidth) + float(kSpacing)) {
            if (x + kCardWidth < 0 || x > kWidth)
                continue;
            p.setTransform(QTransform::fromTranslate(-w + (x + w), -h + (top + h)));
            p.drawImage(cardRect, Pictures().Cards[size_t(i % kCardPictures)], cardRect);
        }
    }
};

// ---- Benchmarks ----

void BM_Scene(benchmark::State& state)
{
    TVXDibContext ctx(kWidth, kHeight);
    TSceneSide side = MakeScene(ctx);
    for (auto _ : state) {
        SceneFrame(*side.Scene, ctx);
        benchmark::DoNotOptimize(ctx.Bitmap()->ScanLine(0));
    }
    RecordResult("Scene", BitmapChecksum(*ctx.Bitmap()));
}

void BM_QPainter(benchmark::State& state)
{
    TReference reference;
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        reference.Step();
        reference.Draw(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    RecordResult("QPainter", ImageChecksum(target));
}

// Runs a few frames of both sides and reports how many pixels differ in the
// last one.
void ComparePixels()
{
    TVXDibContext ctx(kWidth, kHeight);
    TSceneSide side = MakeScene(ctx);
    TReference reference;
    QImage raw(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < 5; ++frame) {
        SceneFrame(*side.Scene, ctx);
        reference.Step();
        reference.Draw(raw);
    }
    const TPixelDifference d = bench::ComparePixels(*ctx.Bitmap(), raw);
    std::printf("fifth frame: %d live stars, %d pixels drawn, %d of them differ between the scene and raw QPainter\n",
                side.Emitter->ParticleCount(), d.Drawn, d.Differ);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // the program's painting threads (a window makes the same call)
    platform::KeepPaintingOnOneCore();
    RegisterObjectKinds();
    benchmark::Initialize(&argc, argv);
    ComparePixels();
    RegisterAlternating("Scene", BM_Scene, "QPainter", BM_QPainter, 7,
        [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(kFramesPerRound); });
    TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ok = reporter.PrintComparison("particles_scrollbox",
        "one scene frame (an emitter at its cap of 2,000 stars, a flung scroll box of 200 cards) vs raw QPainter",
        "Scene", "QPainter");
    return ok ? 0 : 1;
}
