#pragma once

// Sound output: the interface the sound layer plays through, and the PCM format
// every sound is decoded to.
//
// All positions and lengths are in bytes of the decoded PCM: 44,100 frames a
// second, two channels, signed 16-bit little-endian samples interleaved, so one
// frame is 4 bytes and one second is 176,400 bytes. Compressed sounds (MP3,
// OGG) therefore report the length of what our decoder makes of them.
//
// A stream is named by a handle (0 = none). Every call with a handle that is
// not (or no longer) a stream does nothing and answers false, 0 or -1.
// Backends are called from the user-interface thread; the real one mixes on the
// audio device's thread and guards its channels itself.

#include <QByteArray>

#include <cstdint>

namespace mirelo::platform {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioBytesPerFrame = 4;

using TAudioHandle = uint32_t;

// The state numbers a stream reports: 1 playing, 3 paused; a stream that was
// never started, was stopped or has ended is stopped (0).
enum class TAudioState : int32_t { Stopped = 0, Playing = 1, Paused = 3 };

class TAudioBackend {
public:
    virtual ~TAudioBackend() = default;

    // A stream over the bytes of a whole sound file (WAV, OGG, MP3); the backend
    // keeps what it needs. 0 when the bytes are no sound it can read. The
    // stream starts stopped, at position 0; loop repeats it from the start.
    // Decoding happens off the calling thread: a stream that is still being
    // decoded counts as playing once started and sounds as soon as it is ready.
    virtual TAudioHandle CreateStream(const QByteArray& bytes, bool loop) = 0;
    virtual void FreeStream(TAudioHandle stream) = 0;
    // Starts playing: from the start with restart, else from where it stands
    // (a stream that ran to its end starts again). True when it plays.
    virtual bool Play(TAudioHandle stream, bool restart) = 0;
    virtual void Stop(TAudioHandle stream) = 0;
    virtual void Pause(TAudioHandle stream) = 0;
    virtual TAudioState State(TAudioHandle stream) const = 0;
    // Volume as a factor, 0.0 to 2.0 (values outside are clamped); 1.0 is the
    // sound as decoded, above it the samples are amplified (and clipped).
    virtual void SetVolume(TAudioHandle stream, float volume) = 0;
    virtual void SetLoop(TAudioHandle stream, bool loop) = 0;
    // Length and position in PCM bytes; -1 for no stream. The length of a
    // stream still being decoded is the estimate from its header. The position
    // is where the mixer stands, up to one device buffer (512 frames, about
    // 12 ms) ahead of what is heard.
    virtual int64_t Length(TAudioHandle stream) const = 0;
    virtual int64_t Position(TAudioHandle stream) const = 0;
    // Moves to a byte position (rounded down to a whole frame); false when
    // there is no stream or the position lies past its end.
    virtual bool SetPosition(TAudioHandle stream, int64_t bytes) = 0;
};

// Conversions between PCM bytes and seconds of the format above.
double AudioBytesToSeconds(int64_t bytes);
int64_t AudioSecondsToBytes(double seconds);

} // namespace mirelo::platform
