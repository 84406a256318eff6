/*
 * Mixes any number of sound streams into one 44.1 kHz stereo 16-bit buffer for the output device,
 * and decodes each stream's file on one background thread. CreateStream reads the header and
 * queues a job. DecodeLoop, started with the first job, decodes outside the lock and then hands
 * the PCM to the channel; until then the channel has only its estimated length and stays silent. A
 * single mutex guards the channels, the job queue and the busy count, and the control calls, the
 * decoding thread and the device callback through Mix all take it.
 */
#include "platform/audio_mixer.h"

#include "platform/audio_decoder.h"
#include "platform/paint_threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace mirelo::platform {

// A limit of zero or less means ten minutes, and larger limits are capped at ten minutes.
TAudioMixer::TAudioMixer(int64_t maxFrames)
    : FMaxFrames(maxFrames > 0 ? std::min(maxFrames, kMaxSoundFrames) : kMaxSoundFrames)
    , FCancel(std::make_shared<std::atomic<bool>>(false))
{
}

TAudioMixer::~TAudioMixer()
{
    {
        std::lock_guard lock(FMutex);
        // Quit is set and the queue emptied under the lock, so the worker takes no new job once it
        // wakes.
        FQuit = true;
        FJobs.clear();
    }
    // A DecodeAll in progress stops at its next chunk, so the join does not wait for a long sound.
    FCancel->store(true);
    FWake.notify_all();
    if (FWorker.joinable())
        FWorker.join();
}

TAudioMixer::TChannel* TAudioMixer::Find(TAudioHandle stream)
{
    auto it = FChannels.find(stream);
    return it == FChannels.end() ? nullptr : it->second.get();
}

const TAudioMixer::TChannel* TAudioMixer::Find(TAudioHandle stream) const
{
    auto it = FChannels.find(stream);
    return it == FChannels.end() ? nullptr : it->second.get();
}

TAudioHandle TAudioMixer::CreateStream(const QByteArray& bytes, bool loop)
{
    if (bytes.isEmpty())
        return 0;
    // Only the header is read here; the decoding thread does the rest.
    std::shared_ptr<TSoundDecoder> decoder = TSoundDecoder::Open(bytes);
    if (!decoder)
        return 0;
    auto channel = std::make_unique<TChannel>();
    channel->Decoder = decoder;
    // Until decoding ends, the length is the header's estimate under the limit, or 0 when the
    // header gave none (-1 clamps to 0).
    channel->LengthFrames = std::max<int64_t>(0, std::min(decoder->EstimatedFrames(), FMaxFrames));
    channel->Loop = loop;

    std::lock_guard lock(FMutex);
    TAudioHandle handle = FNextHandle++;
    // Handles wrap around past the largest value but skip 0, which means no stream.
    if (FNextHandle == 0)
        FNextHandle = 1;
    FChannels[handle] = std::move(channel);
    FJobs.push_back(TJob { handle, decoder });
    // The worker starts with the first stream and is joined only by the destructor.
    if (!FWorker.joinable())
        FWorker = std::thread([this] { DecodeLoop(); });
    FWake.notify_one();
    return handle;
}

void TAudioMixer::DecodeLoop()
{
    UseEveryCore();
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FQuit || !FJobs.empty(); });
        if (FQuit)
            return;
        TJob job = std::move(FJobs.front());
        FJobs.pop_front();
        // FBusy covers the gap between popping a job and handing over its PCM, so WaitForDecoding
        // cannot return in between.
        ++FBusy;
        lock.unlock();

        std::vector<int16_t> pcm;
        // The result is not checked: a cancelled or broken decode still hands over what it
        // decoded.
        job.Decoder->DecodeAll(pcm, FMaxFrames, FCancel.get());
        job.Decoder.reset();

        lock.lock();
        --FBusy;
        // The stream may have been freed during decoding; its PCM is then dropped.
        if (TChannel* c = Find(job.Handle)) {
            c->Pcm = std::move(pcm);
            c->Decoder.reset();
            c->Decoded = true;
            c->LengthFrames = int64_t(c->Pcm.size() / 2);
            // A position set while the length was an estimate is pulled back to the real length.
            if (c->PosFrames > c->LengthFrames)
                c->PosFrames = c->LengthFrames;
            // A sound that decoded to nothing ends at once.
            if (c->LengthFrames == 0 && c->State == TAudioState::Playing)
                c->State = TAudioState::Stopped;
        }
        // Wakes WaitForDecoding once nothing is queued or running.
        if (FJobs.empty() && FBusy == 0)
            FIdle.notify_all();
    }
}

void TAudioMixer::WaitForDecoding()
{
    std::unique_lock lock(FMutex);
    FIdle.wait(lock, [this] { return FQuit || (FJobs.empty() && FBusy == 0); });
}

int TAudioMixer::StreamCount() const
{
    std::lock_guard lock(FMutex);
    return int(FChannels.size());
}

void TAudioMixer::FreeStream(TAudioHandle stream)
{
    std::unique_ptr<TChannel> gone;
    {
        std::lock_guard lock(FMutex);
        auto it = FChannels.find(stream);
        if (it == FChannels.end())
            return;
        // The channel is moved out so that its PCM is destroyed after the lock is released.
        gone = std::move(it->second);
        FChannels.erase(it);
        // A queued decode of it is dropped.
        std::erase_if(FJobs, [stream](const TJob& j) { return j.Handle == stream; });
        // Freeing the last queued stream may leave the mixer idle, so waiters are woken here too.
        if (FJobs.empty() && FBusy == 0)
            FIdle.notify_all();
    }
    // The PCM is freed outside the lock.
}

void TAudioMixer::SetOutputStarter(std::function<bool()> start) { FOutputStarter = std::move(start); }

bool TAudioMixer::StartOutput()
{
    // FOutputState is 0 until the starter answers, then 1 for running or -1 for failed; later
    // calls answer from it. With no starter set, Play is allowed.
    const int state = FOutputState.load();
    if (state != 0 || !FOutputStarter)
        return state >= 0;
    // Outside the channel lock: the device's thread mixes as soon as it runs.
    const bool running = FOutputStarter();
    FOutputState.store(running ? 1 : -1);
    return running;
}

bool TAudioMixer::Play(TAudioHandle stream, bool restart)
{
    if (!StartOutput())
        return false;
    std::lock_guard lock(FMutex);
    TChannel* c = Find(stream);
    if (!c)
        return false;
    // A decoded empty sound cannot play. One still decoding can, and it sounds once its PCM
    // arrives.
    if (c->Decoded && c->LengthFrames == 0)
        return false;
    // A decoded stream standing at its end rewinds; one still decoding keeps its position.
    if (restart || (c->Decoded && c->PosFrames >= c->LengthFrames))
        c->PosFrames = 0;
    c->State = TAudioState::Playing;
    return true;
}

void TAudioMixer::Stop(TAudioHandle stream)
{
    std::lock_guard lock(FMutex);
    if (TChannel* c = Find(stream))
        c->State = TAudioState::Stopped;
}

void TAudioMixer::Pause(TAudioHandle stream)
{
    std::lock_guard lock(FMutex);
    TChannel* c = Find(stream);
    // Only a playing stream pauses, so a stopped stream stays stopped.
    if (c && c->State == TAudioState::Playing)
        c->State = TAudioState::Paused;
}

TAudioState TAudioMixer::State(TAudioHandle stream) const
{
    std::lock_guard lock(FMutex);
    const TChannel* c = Find(stream);
    return c ? c->State : TAudioState::Stopped;
}

void TAudioMixer::SetVolume(TAudioHandle stream, float volume)
{
    // A NaN or infinite volume becomes silence.
    if (!std::isfinite(volume))
        volume = 0.0f;
    std::lock_guard lock(FMutex);
    if (TChannel* c = Find(stream))
        c->Volume = std::clamp(volume, 0.0f, 2.0f);
}

void TAudioMixer::SetLoop(TAudioHandle stream, bool loop)
{
    std::lock_guard lock(FMutex);
    if (TChannel* c = Find(stream))
        c->Loop = loop;
}

int64_t TAudioMixer::Length(TAudioHandle stream) const
{
    std::lock_guard lock(FMutex);
    const TChannel* c = Find(stream);
    return c ? c->LengthFrames * kAudioBytesPerFrame : -1;
}

int64_t TAudioMixer::Position(TAudioHandle stream) const
{
    std::lock_guard lock(FMutex);
    const TChannel* c = Find(stream);
    return c ? c->PosFrames * kAudioBytesPerFrame : -1;
}

bool TAudioMixer::SetPosition(TAudioHandle stream, int64_t bytes)
{
    std::lock_guard lock(FMutex);
    TChannel* c = Find(stream);
    if (!c || bytes < 0)
        return false;
    // Rounded down to a whole frame: 10 bytes is frame 2. A position equal to the length is
    // allowed.
    const int64_t frames = bytes / kAudioBytesPerFrame;
    if (frames > c->LengthFrames)
        return false;
    c->PosFrames = frames;
    return true;
}

void TAudioMixer::Mix(int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    std::lock_guard lock(FMutex);
    // Sums are kept in 32 bits so several loud streams add without overflow, and they are zeroed
    // on every call.
    FSum.assign(size_t(frames) * 2, 0);
    for (auto& [handle, cp] : FChannels) {
        TChannel& c = *cp;
        if (c.State != TAudioState::Playing || !c.Decoded)
            continue;
        // Volume in 1/4096 steps: 0..8192.
        const int32_t gain = int32_t(std::lround(c.Volume * 4096.0f));
        int done = 0;
        while (done < frames) {
            // At the end a looping stream rewinds. An empty one stops even when looping, which
            // keeps this loop from spinning.
            if (c.PosFrames >= c.LengthFrames) {
                if (c.Loop && c.LengthFrames > 0) {
                    c.PosFrames = 0;
                } else {
                    c.State = TAudioState::Stopped;
                    break;
                }
            }
            // Copies up to the end of the buffer or of the sound, whichever comes first.
            const int64_t n = std::min<int64_t>(frames - done, c.LengthFrames - c.PosFrames);
            const int16_t* src = c.Pcm.data() + c.PosFrames * 2;
            int32_t* dst = FSum.data() + size_t(done) * 2;
            for (int64_t i = 0; i < n * 2; ++i)
                dst[i] += (int32_t(src[i]) * gain) >> 12;
            c.PosFrames += n;
            done += int(n);
        }
        // A sound that ends exactly at the buffer's end is over now.
        if (c.State == TAudioState::Playing && c.PosFrames >= c.LengthFrames && !c.Loop)
            c.State = TAudioState::Stopped;
    }
    // The sum is clipped to the 16-bit range.
    for (size_t i = 0; i < FSum.size(); ++i)
        out[i] = int16_t(std::clamp<int32_t>(FSum[i], -32768, 32767));
}

} // namespace mirelo::platform
