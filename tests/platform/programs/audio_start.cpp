// platform_audio_start STEP...: the process's sound start-up from a fresh
// process (a library once loaded stays, so only a new process shows a
// missing one). Each step is one line of output:
//   OUTPUT,DECODING  names the sound libraries (empty: the usual ones) and
//                    starts sound: "init <result> <mixer>", the mixer "none"
//                    or "mixer<n>", n counting the distinct mixers made
//   play             plays a second of sound: "play <Play's answer 0/1>
//                    <state number>"
// Exits 2 on a bad step.

#include "platform/audio_decoder.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace mirelo::platform;
    std::vector<const TAudioMixer*> mixers;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "play") {
            TAudioMixer* mixer = SharedAudio();
            const QByteArray wav = EncodeSound(std::vector<int16_t>(2 * kAudioRate, 500), 2, kAudioRate, TSoundFileKind::Wav);
            const TAudioHandle stream = mixer ? mixer->CreateStream(wav, false) : 0;
            const bool played = stream != 0 && mixer->Play(stream, true);
            std::printf("play %d %d\n", int(played), stream ? int(mixer->State(stream)) : -1);
            continue;
        }
        const size_t comma = step.find(',');
        if (comma == std::string::npos)
            return 2;
        SetAudioLibraries({ step.substr(0, comma), step.substr(comma + 1) });
        const int result = InitAudio();
        const TAudioMixer* mixer = SharedAudio();
        if (mixer && (mixers.empty() || mixers.back() != mixer))
            mixers.push_back(mixer);
        std::printf("init %d %s\n", result, mixer ? ("mixer" + std::to_string(mixers.size())).c_str() : "none");
    }
    ShutdownAudio();
    return 0;
}
