#pragma once

// The audio device: an SDL2 output device (44.1 kHz, stereo, 16-bit) whose
// callback pulls from a TAudioMixer, and the process's audio start-up.

#include "platform/audio.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo::platform {

class TAudioMixer;

class TAudioDevice {
public:
    // Opens the default output device feeding from mixer (which must outlive
    // the device) and starts it. Nothing, with one log line, when no device can
    // be opened.
    static std::unique_ptr<TAudioDevice> Open(TAudioMixer& mixer);
    ~TAudioDevice();
    TAudioDevice(const TAudioDevice&) = delete;
    TAudioDevice& operator=(const TAudioDevice&) = delete;

    // Stops or restarts the callback (tests pump the mixer themselves while it
    // is stopped).
    void SetRunning(bool running);
    // Frames the device asks for in one callback.
    int BufferFrames() const { return FBufferFrames; }

private:
    TAudioDevice() = default;
    uint32_t FDevice = 0;
    int FBufferFrames = 0;
    TAudioMixer* FMixer = nullptr;
};

// Starts sound output for the process once: 0 when it runs (or already did),
// -3 when no audio device can be opened; the program then runs silent and
// SharedAudio() stays null, so a later call tries again.
int InitAudio();
// The process's mixer while sound output runs, else null.
TAudioMixer* SharedAudio();
// The open device, else null (tests stop its callback).
TAudioDevice* SharedAudioDevice();
// Closes the device and frees the mixer (program end, tests).
void ShutdownAudio();

// The folder the application names for sounds at start-up; kept for it, the
// sound layer does not read it.
void SetSoundFolder(const QString& folder);
QString SoundFolder();

} // namespace mirelo::platform
