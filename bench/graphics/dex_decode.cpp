// Decoding a 1024 x 768 DEX picture held in memory, against what a program
// would otherwise keep: the PNG form against a plain PNG file decoded by QImage
// (target: at most 1.2), and the JPEG-plus-plane form against a plain JPEG of
// the same colours at the same quality (no alpha; no target: the plane's
// inflate and merge come on top, the ratio shows what they cost). Each pair alternates in rounds; the
// comparison prints the ratio of medians and of minimums and checks the results:
// the PNG pair must give the same pixels, the JPEG pair the same colours where
// the picture is opaque.

#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/qt/qt_access.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace mirelo;
using mirelo::bench::RecordResult;
using mirelo::bench::TChecksum;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A picture like a scene background with a soft-edged overlay: smooth
// gradients, some texture, and a border whose alpha falls off to transparent.
QImage Picture()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 7);
            const int r = (x * 255 / kWidth + noise) & 255;
            const int g = (y * 255 / kHeight + noise) & 255;
            const int b = int(128 + 100 * std::sin((x + y) / 40.0)) & 255;
            const int edge = std::min({ x, y, kWidth - 1 - x, kHeight - 1 - y });
            const int a = edge >= 64 ? 255 : edge * 4;
            line[x] = qPremultiply(qRgba(r, g, b, a));
        }
    }
    return image;
}

QImage ToImage(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), size_t(bitmap.Width()) * 4);
    return image;
}

constexpr int kJpegQuality = 85;
// The picture is opaque inside this border.
constexpr int kSoftBorder = 64;

struct TData {
    QByteArray DexPng;
    QByteArray DexJpeg;
    QByteArray PlainPng;
    QByteArray PlainJpeg;

    TData()
    {
        const QImage picture = Picture();
        TDibObject dib(false);
        dib.AssignBitmap(std::make_unique<TBitmap>(qt::ToBitmap(picture)));
        dib.SaveDexToBuffer(DexPng, 100);
        dib.SaveDexToBuffer(DexJpeg, kJpegQuality);
        dib.Image()->Encode(PlainPng, "PNG");
        QBuffer buffer(&PlainJpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", kJpegQuality);
    }
};

const TData& Data()
{
    static const TData data;
    return data;
}

// Every pixel, premultiplied.
uint64_t PixelChecksum(const QImage& decoded)
{
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TChecksum sum;
    for (int y = 0; y < image.height(); ++y)
        sum.Add(image.constScanLine(y), size_t(image.width()) * 4);
    return sum.Value;
}

// The colours of the opaque inside of the picture.
uint64_t OpaqueColourChecksum(const QImage& decoded)
{
    const QImage image = decoded.convertToFormat(QImage::Format_RGB32);
    TChecksum sum;
    for (int y = kSoftBorder; y < image.height() - kSoftBorder; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = kSoftBorder; x < image.width() - kSoftBorder; ++x)
            sum.AddValue(uint32_t(line[x] & 0xFFFFFF));
    }
    return sum.Value;
}

void DecodeDex(benchmark::State& state, const QByteArray& bytes, const char* side, uint64_t (*checksum)(const QImage&))
{
    std::unique_ptr<TDibObject> last;
    for (auto _ : state) {
        auto dib = std::make_unique<TDibObject>(false);
        TByteReader r(bytes);
        if (!dib->LoadFromBuffer(r) || dib->Width() != kWidth) {
            state.SkipWithError("DEX block did not decode");
            return;
        }
        benchmark::DoNotOptimize(dib->Image());
        last = std::move(dib);
    }
    // the pixels the last timed decode gave
    if (last && last->Image())
        RecordResult(side, checksum(ToImage(*last->Image())));
}

void DecodePlain(benchmark::State& state, const QByteArray& bytes, const char* format, const char* side,
    uint64_t (*checksum)(const QImage&))
{
    QImage image;
    for (auto _ : state) {
        image = QImage::fromData(bytes, format);
        if (image.width() != kWidth) {
            state.SkipWithError("the plain file did not decode");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    RecordResult(side, checksum(image));
}

void BM_DexPng(benchmark::State& state) { DecodeDex(state, Data().DexPng, "DexPng", PixelChecksum); }
void BM_QImagePng(benchmark::State& state) { DecodePlain(state, Data().PlainPng, "PNG", "QImagePng", PixelChecksum); }
void BM_DexJpegPlane(benchmark::State& state)
{
    DecodeDex(state, Data().DexJpeg, "DexJpegPlane", OpaqueColourChecksum);
}
void BM_QImageJpeg(benchmark::State& state)
{
    DecodePlain(state, Data().PlainJpeg, "JPG", "QImageJpeg", OpaqueColourChecksum);
}

constexpr int kRounds = 7;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Data();
    std::printf("DEX decode of %d x %d (sizes: DEX PNG %lld, plain PNG %lld, DEX JPEG+plane %lld, plain JPEG %lld "
                "bytes)\n",
        kWidth, kHeight, static_cast<long long>(Data().DexPng.size()), static_cast<long long>(Data().PlainPng.size()),
        static_cast<long long>(Data().DexJpeg.size()), static_cast<long long>(Data().PlainJpeg.size()));
    const auto configure = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); };
    mirelo::bench::RegisterAlternating("DexPng", BM_DexPng, "QImagePng", BM_QImagePng, kRounds, configure);
    mirelo::bench::RegisterAlternating("DexJpegPlane", BM_DexJpegPlane, "QImageJpeg", BM_QImageJpeg, kRounds, configure);
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool ok = reporter.PrintComparison("dex_decode_png", "DEX decode, PNG form", "DexPng", "QImagePng");
    ok &= reporter.PrintComparison("dex_decode_jpeg_plane", "DEX decode, JPEG+plane form", "DexJpegPlane", "QImageJpeg");
    return ok ? 0 : 1;
}
