#pragma once

// The audio device: an SDL2 output device (44.1 kHz, stereo, 16-bit) whose
// callback pulls from a TAudioMixer, and the process's audio start-up.
//
// Threads: the first sound may start on a script's thread, so the process's
// device is opened and closed under one lock; its mixer is made and freed by
// the user-interface thread.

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

// Prepares sound output for the process once and answers 0: the process's
// mixer is made, and the device opens when the first sound plays (opening it,
// and loading the sound library, costs the start of the program nothing). A
// device that does not open then leaves every sound silent (its Play answers
// false, as without sound), with one log line, until ShutdownAudio.
int InitAudio();
// Opens the device now (after InitAudio): true when it runs. The first sound
// does this by itself; tests call it to stop the device's callback.
bool StartAudioOutput();
// The process's mixer between InitAudio and ShutdownAudio, else null.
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
