// Sound files from memory: any bytes through the decoder, with a short cap on
// the decoded length so that a header announcing hours stays cheap.

#include "fuzz_support.h"

#include "platform/audio_decoder.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<int16_t> pcm;
    constexpr int64_t kCap = 44100 * 5;
    mirelo::platform::DecodeSound(bytes, pcm, kCap);
    if (pcm.size() % 2 != 0 || int64_t(pcm.size()) > kCap * 2)
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    using mirelo::platform::EncodeSound;
    using mirelo::platform::TSoundFileKind;
    std::vector<int16_t> stereo;
    for (int i = 0; i < 2000; ++i) {
        stereo.push_back(int16_t((i % 100) * 300 - 15000));
        stereo.push_back(int16_t(15000 - (i % 100) * 300));
    }
    const std::vector<int16_t> mono(stereo.begin(), stereo.begin() + 1500);
    std::vector<QByteArray> seeds;
    for (auto kind : { TSoundFileKind::Wav, TSoundFileKind::Ogg, TSoundFileKind::Mp3 }) {
        for (const QByteArray& s : { EncodeSound(stereo, 2, 44100, kind), EncodeSound(mono, 1, 22050, kind) }) {
            if (!s.isEmpty())
                seeds.push_back(s);
        }
    }
    return seeds;
}
