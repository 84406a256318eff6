#include "platform/audio_device.h"

#include "platform/audio_mixer.h"
#include "platform/log.h"
#include "platform/sdl/sdl_api.h"
#include "platform/sndfile/sndfile_api.h"

#include <mutex>

namespace mirelo::platform {

namespace {

constexpr int kDeviceBufferFrames = 512;

void SDLCALL FeedDevice(void* user, Uint8* stream, int len)
{
    auto* mixer = static_cast<TAudioMixer*>(user);
    mixer->Mix(reinterpret_cast<int16_t*>(stream), len / kAudioBytesPerFrame);
}

// Process-wide audio state. The mixer and the folder belong to the
// user-interface thread; the device and its failure are guarded by Lock.
struct TAudioGlobals {
    std::unique_ptr<TAudioMixer> Mixer;
    std::mutex Lock;
    std::unique_ptr<TAudioDevice> Device;
    bool OutputFailed = false;
    QString Folder;
};

TAudioGlobals& Globals()
{
    static TAudioGlobals g;
    return g;
}

} // namespace

std::unique_ptr<TAudioDevice> TAudioDevice::Open(TAudioMixer& mixer)
{
    const TSdlApi* sdl = SdlApi();
    if (!sdl)
        return nullptr; // no libSDL2: logged when it was looked for
    // The program keeps its own signal handling.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qCWarning(lcPlatform, "audio: no audio system: %s", sdl->GetError());
        return nullptr;
    }
    SDL_AudioSpec want {};
    want.freq = kAudioRate;
    want.format = AUDIO_S16LSB;
    want.channels = Uint8(kAudioChannels);
    want.samples = kDeviceBufferFrames;
    want.callback = FeedDevice;
    want.userdata = &mixer;
    SDL_AudioSpec have {};
    // No changes allowed: SDL converts when the hardware wants something else.
    const SDL_AudioDeviceID id = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        qCWarning(lcPlatform, "audio: no output device could be opened: %s", sdl->GetError());
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<TAudioDevice> device(new TAudioDevice);
    device->FDevice = id;
    device->FBufferFrames = have.samples;
    device->FMixer = &mixer;
    sdl->PauseAudioDevice(id, 0);
    return device;
}

TAudioDevice::~TAudioDevice()
{
    if (FDevice != 0) {
        const TSdlApi* sdl = SdlApi(); // loaded: the device was opened through it
        sdl->CloseAudioDevice(FDevice);
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void TAudioDevice::SetRunning(bool running)
{
    if (FDevice != 0)
        SdlApi()->PauseAudioDevice(FDevice, running ? 0 : 1);
}

void SetAudioLibraries(const TAudioLibraries& libraries)
{
    SetSdlLibraryName(libraries.Output);
    SetSndfileLibraryName(libraries.Decoding);
}

int InitAudio()
{
    TAudioGlobals& g = Globals();
    if (g.Mixer)
        return 0;
    // The output library first: without it nothing else is loaded. A library
    // that failed to load before is tried again.
    if (!SdlApi(true) || !SndfileApi(true)) {
        qCWarning(lcPlatform, "audio: a sound library is missing; no sound can play");
        return kAudioLibraryMissing;
    }
    PrepareAudio();
    return 0;
}

void PrepareAudio()
{
    TAudioGlobals& g = Globals();
    if (g.Mixer)
        return;
    g.Mixer = std::make_unique<TAudioMixer>();
    g.Mixer->SetOutputStarter(StartAudioOutput);
}

bool StartAudioOutput()
{
    TAudioGlobals& g = Globals();
    if (!g.Mixer)
        return false;
    std::lock_guard lock(g.Lock);
    if (!g.Device && !g.OutputFailed) {
        g.Device = TAudioDevice::Open(*g.Mixer);
        g.OutputFailed = !g.Device;
        if (g.OutputFailed)
            qCInfo(lcPlatform, "audio: no sound output; sounds stay silent");
    }
    return g.Device != nullptr;
}

TAudioMixer* SharedAudio()
{
    return Globals().Mixer.get();
}

TAudioDevice* SharedAudioDevice()
{
    TAudioGlobals& g = Globals();
    std::lock_guard lock(g.Lock);
    return g.Device.get();
}

void ShutdownAudio()
{
    TAudioGlobals& g = Globals();
    {
        // The device's callback stops before the mixer it reads goes.
        std::lock_guard lock(g.Lock);
        g.Device.reset();
        g.OutputFailed = false;
    }
    g.Mixer.reset();
}

void SetSoundFolder(const QString& folder)
{
    Globals().Folder = folder;
}

QString SoundFolder()
{
    return Globals().Folder;
}

} // namespace mirelo::platform
