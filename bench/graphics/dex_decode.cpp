// Decoding a 1024 x 768 DEX picture held in memory, in PNG form and in
// JPEG-plus-plane form, against decoding the same picture as a plain PNG file
// with QImage. Prints each form's time and its ratio to the plain PNG decode
// (target for the PNG form: at most 1.2).

#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace mirelo;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A picture like a scene background with a soft-edged overlay: smooth
// gradients, some texture, and a border whose alpha falls off to transparent.
TBitmap* Picture()
{
    auto* bm = new TBitmap(kWidth, kHeight);
    uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 7);
            const int r = (x * 255 / kWidth + noise) & 255;
            const int g = (y * 255 / kHeight + noise) & 255;
            const int b = int(128 + 100 * std::sin((x + y) / 40.0)) & 255;
            const int edge = std::min({ x, y, kWidth - 1 - x, kHeight - 1 - y });
            const int a = edge >= 64 ? 255 : edge * 4;
            bm->ScanLine(y)[x] = qPremultiply(qRgba(r, g, b, a));
        }
    }
    return bm;
}

struct TData {
    QByteArray DexPng;
    QByteArray DexJpeg;
    QByteArray PlainPng;

    TData()
    {
        TDibObject dib(false);
        dib.AssignBitmap(std::unique_ptr<TBitmap>(Picture()));
        dib.SaveDexToBuffer(DexPng, 100);
        dib.SaveDexToBuffer(DexJpeg, 85);
        dib.Image()->Encode(PlainPng, "PNG");
    }
};

const TData& Data()
{
    static const TData data;
    return data;
}

void DecodeDex(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        TDibObject dib(false);
        TByteReader r(bytes);
        if (!dib.LoadFromBuffer(r) || dib.Width() != kWidth)
            state.SkipWithError("DEX block did not decode");
        benchmark::DoNotOptimize(dib.Image());
    }
}

void BM_DexPng(benchmark::State& state) { DecodeDex(state, Data().DexPng); }
void BM_DexJpegPlane(benchmark::State& state) { DecodeDex(state, Data().DexJpeg); }

void BM_QImagePng(benchmark::State& state)
{
    const QByteArray& bytes = Data().PlainPng;
    for (auto _ : state) {
        QImage image = QImage::fromData(bytes, "PNG");
        if (image.width() != kWidth)
            state.SkipWithError("PNG did not decode");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Keeps the fastest time per iteration of each benchmark (CPU time of this

constexpr int kRounds = 5;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Data();
    for (int round = 0; round < kRounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("DexPng" + suffix).c_str(), BM_DexPng)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
        benchmark::RegisterBenchmark(("DexJpegPlane" + suffix).c_str(), BM_DexJpegPlane)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
        benchmark::RegisterBenchmark(("QImagePng" + suffix).c_str(), BM_QImagePng)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
    }
    mirelo::bench::TBestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto raw = reporter.Best("QImagePng");
    if (!raw.Valid())
        return 0;
    std::printf(
        "DEX decode of %d x %d, best of %d rounds (sizes: DEX PNG %lld, DEX JPEG+plane %lld, plain PNG %lld bytes)\n",
        kWidth, kHeight, kRounds, static_cast<long long>(Data().DexPng.size()),
        static_cast<long long>(Data().DexJpeg.size()), static_cast<long long>(Data().PlainPng.size()));
    std::printf("  plain PNG with QImage: %.3f ms (CPU; %.3f ms wall)\n", raw.Cpu, raw.Real);
    for (const char* name : { "DexPng", "DexJpegPlane" }) {
        const auto ours = reporter.Best(name);
        if (!ours.Valid())
            continue;
        std::printf("  %-13s %.3f ms (CPU; %.3f ms wall), ratio to plain PNG: %.3f CPU, %.3f wall%s\n", name, ours.Cpu,
            ours.Real, ours.Cpu / raw.Cpu, ours.Real / raw.Real,
            std::string(name) == "DexPng" ? " (target <= 1.2)" : "");
    }
    return 0;
}
