#pragma once

// Character files for the player's tests and the fuzz seeds, made by our
// writer: gestures described in a line each, every frame a small opaque
// picture of its own colour (with a transparent top-left pixel), so a probe of
// what was drawn tells the gesture and the frame.

#include "graphics/dib_char.h"
#include "graphics/dib_char_writer.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo::test {

inline constexpr int32_t kCharFrameSize = 8;

// The colour of frame f (0-based) of gesture g, opaque.
inline uint32_t CharFrameColour(int32_t g, int32_t f)
{
    return 0xFF000000u | uint32_t(40 + 20 * g) << 16 | uint32_t(30 + 25 * f) << 8 | 0x60u;
}

struct TCharGestureLine {
    QString Name;
    uint8_t Style = 0;
    std::vector<uint32_t> Durations; // one per frame
    QString PrevGes {};
    QString NextGes {};
    bool EnableReturn = false;
    int32_t Dx = 0; // every frame's move
    int32_t Dy = 0;
};

// Owns the pictures while the file is written.
class TCharFileBuilder {
public:
    QByteArray Build(uint32_t version, const std::vector<TCharGestureLine>& gestures, uint16_t quality = 100)
    {
        TCharFileData data;
        data.Version = version;
        data.Name = QStringLiteral("Tester");
        data.Width = kCharFrameSize;
        data.Height = kCharFrameSize;
        for (size_t gi = 0; gi < gestures.size(); ++gi) {
            const TCharGestureLine& line = gestures[gi];
            TCharGestureData g;
            g.Name = line.Name;
            g.Style = line.Style;
            g.PrevGes = line.PrevGes;
            g.NextGes = line.NextGes;
            g.EnableReturn = line.EnableReturn;
            g.Trailing = QByteArray("end");
            const int32_t frames = int32_t(line.Durations.size());
            if (version >= 0x00030000 && frames > 0) {
                TBitmap strip(kCharFrameSize * frames, kCharFrameSize);
                for (int32_t f = 0; f < frames; ++f)
                    Paint(strip, f * kCharFrameSize, CharFrameColour(int32_t(gi), f));
                g.Strip = Keep(std::move(strip));
                FPictures.back()->CreateFrames(frames, true);
            }
            for (int32_t f = 0; f < frames; ++f) {
                TCharFrameData frame;
                frame.During = line.Durations[size_t(f)];
                frame.Dx = line.Dx;
                frame.Dy = line.Dy;
                if (version < 0x00030000) {
                    TBitmap bm(kCharFrameSize, kCharFrameSize);
                    Paint(bm, 0, CharFrameColour(int32_t(gi), f));
                    frame.Picture = Keep(std::move(bm));
                }
                g.Frames.push_back(frame);
            }
            data.Gestures.push_back(std::move(g));
        }
        return WriteCharacterFile(data, quality);
    }

private:
    static void Paint(TBitmap& bm, int32_t left, uint32_t colour)
    {
        for (int32_t y = 0; y < kCharFrameSize; ++y)
            for (int32_t x = 0; x < kCharFrameSize; ++x)
                bm.ScanLine(y)[left + x] = x == 0 && y == 0 ? 0u : colour;
    }

    const TDibObject* Keep(TBitmap bm)
    {
        auto dib = std::make_unique<TDibObject>(true);
        dib->AssignBitmap(std::make_unique<TBitmap>(std::move(bm)));
        FPictures.push_back(std::move(dib));
        return FPictures.back().get();
    }

    std::vector<std::unique_ptr<TDibObject>> FPictures;
};

// A character of every kind of gesture: a rest pose, a walk, a wave led in
// by a raise, loops that turn, return or go slowly, and plain gestures.
inline std::vector<TCharGestureLine> SampleCharacterGestures()
{
    return {
        { .Name = QStringLiteral("RestPose"), .Style = 2, .Durations = { 2, 2 } },
        { .Name = QStringLiteral("GoRight"), .Style = 2, .Durations = { 1, 1, 1 }, .Dx = 20 },
        { .Name = QStringLiteral("Raise"), .Durations = { 1, 1 }, .NextGes = QStringLiteral("Wave") },
        { .Name = QStringLiteral("Wave"), .Durations = { 1, 1, 1, 1 }, .PrevGes = QStringLiteral("Raise") },
        { .Name = QStringLiteral("Nod"), .Style = 1, .Durations = { 1, 1, 1 }, .EnableReturn = true },
        { .Name = QStringLiteral("Bow"), .Durations = { 1, 1, 1 }, .EnableReturn = true },
        { .Name = QStringLiteral("Swing"), .Style = 1, .Durations = { 1, 1, 1, 1 } },
        { .Name = QStringLiteral("Slow"), .Style = 2, .Durations = { 3, 1 } },
        { .Name = QStringLiteral("Stop"), .Durations = { 1, 1 } },
    };
}

// What the player draws now: "<gesture>:<frame>" (frames from 1), or "-".
inline QString DrawnFrame(const TDibCharacter& c)
{
    const TGesture* g = c.CurrentGesture();
    if (!g || !g->Drawing())
        return QStringLiteral("-");
    return QStringLiteral("%1:%2").arg(g->GestureName).arg(g->Drawing()->FIndex);
}

// Little-endian fields patched into a file.
template<typename T>
void PutLE(QByteArray& bytes, qsizetype offset, T value)
{
    StoreLE<T>(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
}

template<typename T>
T GetLE(const QByteArray& bytes, qsizetype offset)
{
    return LoadLE<T>(reinterpret_cast<const uint8_t*>(bytes.constData()) + offset);
}

// The file with its recorded size made to match its length (when it has room).
inline QByteArray WithRecordedSize(QByteArray bytes)
{
    if (bytes.size() >= 40)
        PutLE<uint32_t>(bytes, 36, uint32_t(bytes.size()));
    return bytes;
}

// Offset of the record of index entry i.
inline uint32_t RecordAddress(const QByteArray& file, int32_t i)
{
    return GetLE<uint32_t>(file, TDibCharacter::kHeaderSize + i * TDibCharacter::kIndexEntrySize + 16);
}

} // namespace mirelo::test
