#pragma once

// Decoding whole sound files (WAV, OGG Vorbis, MP3 and whatever else the
// installed libsndfile reads) from memory into the PCM format of audio.h:
// 44.1 kHz, stereo, signed 16-bit. Mono is copied to both channels, more than
// two channels keep the first two, other rates are resampled linearly.
//
// Opening reads only the header and is cheap; DecodeAll does the work and may
// run on any thread (one decoder is used by one thread at a time).

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo::platform {

// The longest sound we decode: ten minutes (about 106 MB of PCM).
inline constexpr int64_t kMaxSoundFrames = int64_t(44100) * 60 * 10;

class TSoundDecoder {
public:
    // Nothing, with one log line, when the bytes are no sound libsndfile reads or
    // its rate (1,000..384,000 Hz) or channel count (1..64) is out of range.
    static std::unique_ptr<TSoundDecoder> Open(QByteArray bytes);
    ~TSoundDecoder();
    TSoundDecoder(const TSoundDecoder&) = delete;
    TSoundDecoder& operator=(const TSoundDecoder&) = delete;

    int SourceRate() const { return FSourceRate; }
    int SourceChannels() const { return FSourceChannels; }
    // Frames of output the header announces (capped), -1 when it does not say.
    int64_t EstimatedFrames() const;

    // Decodes the whole sound into out (interleaved stereo samples), at most
    // maxFrames frames of output. False when the data breaks off with an error
    // or cancel was set; what was decoded up to there is kept in out.
    bool DecodeAll(std::vector<int16_t>& out, int64_t maxFrames = kMaxSoundFrames,
        const std::atomic<bool>* cancel = nullptr);

private:
    struct TState;
    TSoundDecoder() = default;
    std::unique_ptr<TState> FState;
    int FSourceRate = 0;
    int FSourceChannels = 0;
    int64_t FSourceFrames = -1;
};

// Open and DecodeAll in one; false when the bytes cannot be opened or decoding
// failed.
bool DecodeSound(const QByteArray& bytes, std::vector<int16_t>& out, int64_t maxFrames = kMaxSoundFrames);

// Kinds of sound file EncodeSound writes.
enum class TSoundFileKind { Wav, Ogg, Mp3 };

// Encodes interleaved 16-bit samples (channels 1 or 2, any rate libsndfile
// accepts) as a whole sound file; empty when the installed libsndfile cannot
// write that kind. Tests and fuzz seeds make their sounds with it.
QByteArray EncodeSound(const std::vector<int16_t>& samples, int channels, int rate, TSoundFileKind kind);

} // namespace mirelo::platform
