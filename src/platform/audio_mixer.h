#pragma once

// The mixer behind the audio device: any number of streams, each decoded to
// PCM (audio.h) on a worker thread of the mixer, summed with their volumes
// into the device's buffer by Mix.
//
// Threads: the user-interface thread calls the TAudioBackend operations; the
// device's thread calls Mix; the decoding thread installs finished PCM. One
// mutex guards the channel table; Mix holds it only while it sums one buffer,
// decoding runs outside it. Tests call Mix themselves to move time on.

#include "platform/audio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mirelo::platform {

class TSoundDecoder;

class TAudioMixer final : public TAudioBackend {
public:
    // maxFrames caps each sound's decoded length (frames of output).
    explicit TAudioMixer(int64_t maxFrames = -1);
    ~TAudioMixer() override;
    TAudioMixer(const TAudioMixer&) = delete;
    TAudioMixer& operator=(const TAudioMixer&) = delete;

    TAudioHandle CreateStream(const QByteArray& bytes, bool loop) override;
    void FreeStream(TAudioHandle stream) override;
    bool Play(TAudioHandle stream, bool restart) override;
    void Stop(TAudioHandle stream) override;
    void Pause(TAudioHandle stream) override;
    TAudioState State(TAudioHandle stream) const override;
    void SetVolume(TAudioHandle stream, float volume) override;
    void SetLoop(TAudioHandle stream, bool loop) override;
    int64_t Length(TAudioHandle stream) const override;
    int64_t Position(TAudioHandle stream) const override;
    bool SetPosition(TAudioHandle stream, int64_t bytes) override;

    // Fills frames frames of interleaved stereo 16-bit samples with the sum of
    // the playing streams and moves them on. Called by the device's thread.
    void Mix(int16_t* out, int frames);

    // Sets what starts the sound output on the first Play (before the mixer
    // is shared): it answers whether the output runs. The first Play calls it
    // once; when it fails, that Play and every later one answer false, as
    // without sound. A mixer without one plays into Mix only.
    void SetOutputStarter(std::function<bool()> start);

    // Blocks until every stream created so far is decoded (tests).
    void WaitForDecoding();
    // Streams that exist.
    int StreamCount() const;

private:
    struct TChannel {
        std::shared_ptr<TSoundDecoder> Decoder; // until decoded
        std::vector<int16_t> Pcm;
        bool Decoded = false;
        int64_t LengthFrames = 0; // estimate until decoded
        int64_t PosFrames = 0;
        bool Loop = false;
        float Volume = 1.0f;
        TAudioState State = TAudioState::Stopped;
    };
    struct TJob {
        TAudioHandle Handle = 0;
        std::shared_ptr<TSoundDecoder> Decoder;
    };

    bool StartOutput();
    TChannel* Find(TAudioHandle stream);
    const TChannel* Find(TAudioHandle stream) const;
    void DecodeLoop();

    int64_t FMaxFrames;
    mutable std::mutex FMutex;
    std::map<TAudioHandle, std::unique_ptr<TChannel>> FChannels;
    TAudioHandle FNextHandle = 1;
    std::vector<int32_t> FSum;

    // The output's start (Play may come from a script's thread): 0 not yet
    // asked for, 1 running, -1 failed; the starter serialises itself.
    std::function<bool()> FOutputStarter;
    std::atomic<int> FOutputState { 0 };

    // The decoding thread and its queue (guarded by FMutex).
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<TJob> FJobs;
    int FBusy = 0;
    bool FQuit = false;
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::thread FWorker;
};

} // namespace mirelo::platform
