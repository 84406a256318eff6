/*
 * Converts PCM byte counts to seconds and back, decodes whole sound files held in memory into 44.1
 * kHz interleaved stereo 16-bit samples through libsndfile, and can write such samples back out as
 * a file. Both directions run libsndfile over a TMemoryFile through the virtual-I/O callbacks
 * below, so no disk is touched. Open reads only the header, checks the rate and channel count and
 * keeps them. DecodeAll then reads the source in chunks, folds it to stereo at the source rate,
 * and resamples it linearly to 44,100 Hz when the rates differ.
 */
#include "platform/audio_decoder.h"

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/sndfile/sndfile_api.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace mirelo::platform {

double AudioBytesToSeconds(int64_t bytes)
{
    // One second is 44,100 frames of 4 bytes, which is 176,400 bytes, so 88,200 bytes gives 0.5.
    return double(bytes) / double(kAudioRate * kAudioBytesPerFrame);
}

int64_t AudioSecondsToBytes(double seconds)
{
    // NaN, infinities and times of zero or less give 0 bytes.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // Rounded down to a whole frame: 0.00001 s is 0.441 frames and gives 0 bytes, while 1 s gives
    // 44,100 frames, or 176,400 bytes.
    const double frames = std::floor(seconds * kAudioRate);
    // Saturates at the largest whole-frame byte count that fits in int64_t, so the multiply below
    // cannot overflow.
    if (frames >= double(std::numeric_limits<int64_t>::max() / kAudioBytesPerFrame))
        return std::numeric_limits<int64_t>::max() / kAudioBytesPerFrame * kAudioBytesPerFrame;
    return int64_t(frames) * kAudioBytesPerFrame;
}

namespace {

// The rate and channel ranges Open accepts; anything outside them is refused with a log line.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 64;
// Source frames read per libsndfile call; this is also how far DecodeAll can run on after cancel
// is set.
constexpr sf_count_t kChunkFrames = 4096;

// A growable memory file for libsndfile's virtual I/O: reading over the
// decoder's bytes, writing into the encoder's.
struct TMemoryFile {
    QByteArray Data;
    // The read/write cursor. MemSeek keeps it within 0..INT32_MAX, but it may stand past the end
    // of Data.
    sf_count_t Pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<TMemoryFile*>(user)->Data.size(); }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<TMemoryFile*>(user);
    sf_count_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = f->Pos; break;
    case SEEK_END: base = f->Data.size(); break;
    // An unknown whence fails the seek and leaves Pos unchanged.
    default: return -1;
    }
    // No position outside 0..2 GiB: offsets come from the file's own fields.
    if ((offset > 0 && base > std::numeric_limits<int32_t>::max() - offset) || base + offset < 0)
        return -1;
    f->Pos = base + offset;
    return f->Pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<TMemoryFile*>(user);
    // Reading at or past the end, for instance after a seek beyond the data, gives 0 bytes.
    if (count <= 0 || f->Pos >= f->Data.size())
        return 0;
    // A short read at the tail: with 10 bytes left, a request for 4096 copies 10.
    const sf_count_t n = std::min<sf_count_t>(count, f->Data.size() - f->Pos);
    std::memcpy(ptr, f->Data.constData() + f->Pos, size_t(n));
    f->Pos += n;
    return n;
}

sf_count_t MemWrite(const void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<TMemoryFile*>(user);
    if (count <= 0)
        return 0;
    const sf_count_t end = f->Pos + count;
    // A write that would take the file past INT32_MAX bytes is refused by reporting 0 bytes
    // written.
    if (end > std::numeric_limits<int32_t>::max())
        return 0;
    // Writing past the end, including after a seek beyond it, zero-fills the gap.
    if (end > f->Data.size())
        f->Data.resize(qsizetype(end), '\0');
    std::memcpy(f->Data.data() + f->Pos, ptr, size_t(count));
    f->Pos = end;
    return count;
}

sf_count_t MemTell(void* user) { return static_cast<TMemoryFile*>(user)->Pos; }

// The callbacks in the field order of SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO MemoryIo() { return SF_VIRTUAL_IO { MemLength, MemSeek, MemRead, MemWrite, MemTell }; }

// Output frames for srcFrames source frames at srcRate.
int64_t OutputFrames(int64_t srcFrames, int srcRate)
{
    if (srcFrames <= 0)
        return 0;
    // At the same rate there is one output frame per source frame and no resampling.
    if (srcRate == kAudioRate)
        return srcFrames;
    // The first and last source frames map onto the first and last output frames: 100 frames at
    // 22,050 Hz give 99 * 44100 / 22050 + 1 = 199 frames.
    return (srcFrames - 1) * kAudioRate / srcRate + 1;
}

} // namespace

// open_virtual is handed the addresses of Io and File, so both live in this one heap block, which
// outlives Sf.
struct TSoundDecoder::TState {
    TMemoryFile File;
    SF_VIRTUAL_IO Io = MemoryIo();
    SNDFILE* Sf = nullptr;
    ~TState()
    {
        if (Sf)
            SndfileApi()->close(Sf);
    }
};

std::unique_ptr<TSoundDecoder> TSoundDecoder::Open(QByteArray bytes)
{
    if (!SndfileApi())
        return nullptr; // no libsndfile: logged when it was looked for
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<TSoundDecoder> d(new TSoundDecoder);
    d->FState = std::make_unique<TState>();
    // The bytes move into the memory file before opening, and libsndfile reads them from there.
    d->FState->File.Data = std::move(bytes);
    SF_INFO info {};
    // open_virtual fills info from the file's header.
    d->FState->Sf = SndfileApi()->open_virtual(&d->FState->Io, SFM_READ, &info, &d->FState->File);
    if (!d->FState->Sf) {
        qCWarning(lcPlatform, "sound: not a sound file we read (%lld bytes in memory): %s",
            static_cast<long long>(d->FState->File.Data.size()), SndfileApi()->strerror(nullptr));
        return nullptr;
    }
    if (info.samplerate < kMinRate || info.samplerate > kMaxRate || info.channels < 1
        || info.channels > kMaxChannels) {
        qCWarning(lcPlatform, "sound: refused %d Hz with %d channels (memory, offset 0)", info.samplerate,
            info.channels);
        return nullptr;
    }
    // Float data is scaled into the 16-bit range instead of clipped.
    SndfileApi()->command(d->FState->Sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    // The rate and channel count are kept for DecodeAll, which reads past the header later.
    d->FSourceRate = info.samplerate;
    d->FSourceChannels = info.channels;
    // libsndfile answers a huge count when it does not know the length.
    d->FSourceFrames = (info.frames > 0 && info.frames < std::numeric_limits<int32_t>::max()) ? info.frames : -1;
    return d;
}

TSoundDecoder::~TSoundDecoder() = default;

int64_t TSoundDecoder::EstimatedFrames() const
{
    // Example: 22,050 source frames at 22,050 Hz give 22,049 * 2 + 1 = 44,099 output frames,
    // capped at ten minutes.
    if (FSourceFrames < 0)
        return -1;
    return std::min(OutputFrames(FSourceFrames, FSourceRate), kMaxSoundFrames);
}

bool TSoundDecoder::DecodeAll(std::vector<int16_t>& out, int64_t maxFrames, const std::atomic<bool>* cancel)
{
    out.clear();
    if (!FState || !FState->Sf || maxFrames <= 0)
        return false;
    // No call decodes more than ten minutes, whatever it asks for.
    maxFrames = std::min(maxFrames, kMaxSoundFrames);
    const int ch = FSourceChannels;
    // Source frames that can give at most maxFrames output frames.
    const int64_t maxSource = (maxFrames - 1) * int64_t(FSourceRate) / kAudioRate + 1;

    // The source as stereo at its own rate.
    std::vector<int16_t> stereo;
    // The buffer is reserved only when the header gave a length.
    if (FSourceFrames > 0)
        stereo.reserve(size_t(std::min(FSourceFrames, maxSource)) * 2);
    // One chunk holds kChunkFrames frames with all of the source channels interleaved.
    std::vector<int16_t> chunk(size_t(kChunkFrames) * size_t(ch));
    bool ok = true;
    int64_t have = 0;
    while (have < maxSource) {
        // Cancel is checked between chunks; the load is relaxed because the flag carries no other
        // data.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            ok = false;
            break;
        }
        const sf_count_t want = std::min<sf_count_t>(kChunkFrames, maxSource - have);
        const sf_count_t got = SndfileApi()->readf_short(FState->Sf, chunk.data(), want);
        // Zero frames ends the loop. It counts as a failure only when libsndfile reports an error,
        // so a clean end of file keeps ok true.
        if (got <= 0) {
            if (SndfileApi()->error(FState->Sf) != SF_ERR_NO_ERROR)
                ok = false;
            break;
        }
        // Each source frame gives two samples: mono is doubled, and channels past the second are
        // dropped.
        for (sf_count_t i = 0; i < got; ++i) {
            const int16_t* frame = chunk.data() + i * ch;
            stereo.push_back(frame[0]);
            stereo.push_back(ch >= 2 ? frame[1] : frame[0]);
        }
        have += got;
    }

    // At 44,100 Hz maxSource equals maxFrames, so stereo is already the finished output.
    if (FSourceRate == kAudioRate) {
        out = std::move(stereo);
        return ok;
    }
    const int64_t srcFrames = int64_t(stereo.size() / 2);
    // An empty decode gives 0 output frames, so the loop below never reads stereo.
    const int64_t outFrames = std::min(OutputFrames(srcFrames, FSourceRate), maxFrames);
    out.resize(size_t(outFrames) * 2);
    for (int64_t i = 0; i < outFrames; ++i) {
        // Source position i * rate / 44100 in whole frames and 1/44100 parts.
        const int64_t num = i * FSourceRate;
        const int64_t idx = num / kAudioRate;
        const int64_t frac = num % kAudioRate;
        // The last source frame pairs with itself, which keeps every read inside stereo.
        const int64_t next = std::min(idx + 1, srcFrames - 1);
        for (int c = 0; c < 2; ++c) {
            const int64_t a = stereo[size_t(idx * 2 + c)];
            const int64_t b = stereo[size_t(next * 2 + c)];
            // From a 22,050 Hz source, output frame 3 has num 66,150, idx 1 and frac 22,050, so it
            // is the midpoint of source frames 1 and 2.
            out[size_t(i * 2 + c)] = int16_t(a + (b - a) * frac / kAudioRate);
        }
    }
    // Even when ok is false, the frames decoded so far stay in out.
    return ok;
}

bool DecodeSound(const QByteArray& bytes, std::vector<int16_t>& out, int64_t maxFrames)
{
    // out is emptied even when the bytes do not open.
    out.clear();
    auto decoder = TSoundDecoder::Open(bytes);
    return decoder && decoder->DecodeAll(out, maxFrames);
}

QByteArray EncodeSound(const std::vector<int16_t>& samples, int channels, int rate, TSoundFileKind kind)
{
    // The sample count must be a whole number of frames: 5 samples in stereo are refused.
    if (channels < 1 || channels > 2 || samples.size() % size_t(channels) != 0 || !SndfileApi())
        return {};
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    switch (kind) {
    case TSoundFileKind::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case TSoundFileKind::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case TSoundFileKind::Mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
    }
    // Refuses a format and rate pair that the installed libsndfile cannot write.
    if (!SndfileApi()->format_check(&info))
        return {};
    TMemoryFile file;
    SF_VIRTUAL_IO io = MemoryIo();
    SNDFILE* sf = SndfileApi()->open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf)
        return {};
    const sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    // The write succeeds only if every frame was written.
    const bool ok = SndfileApi()->writef_short(sf, samples.data(), frames) == frames;
    // The bytes are handed back only when the close also succeeds.
    if (SndfileApi()->close(sf) != 0 || !ok)
        return {};
    return file.Data;
}

} // namespace mirelo::platform
