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
#include <string>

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

// The sound libraries the sound start-up loads, as names the system's loader
// finds (or paths); empty for the usual ones.
struct TAudioLibraries {
    std::string Output;   // SDL2, the output device: libSDL2-2.0.so.0
    std::string Decoding; // libsndfile, the sound files: libsndfile.so.1
};
// Names the sound libraries for the loads to come (the program's settings,
// tests). A library loaded already stays.
void SetAudioLibraries(const TAudioLibraries& libraries);

// What InitAudio answers when a sound library cannot be loaded.
inline constexpr int kAudioLibraryMissing = -3;

// Starts sound output for the process: loads the sound libraries and makes the
// process's mixer. 0 when sound runs, or runs silent; kAudioLibraryMissing,
// with a log line, when a library (or one of its functions) is missing: then
// nothing is made, no sound code reaches the libraries, and a later call
// tries again. Once it answered 0 (or PrepareAudio ran), every call answers 0
// at once until ShutdownAudio. The device opens when the first sound plays;
// one that does not open leaves every sound silent (its Play answers false,
// as without sound), with one log line, until ShutdownAudio. Loading the
// libraries costs tens of milliseconds: the course starts its sound behind
// its intro.
int InitAudio();
// Makes the process's mixer as InitAudio does but loads nothing: the
// libraries load when the first sound needs them, and without them every
// sound stays silent (logged). For a single scene, whose first frame must
// not wait for them.
void PrepareAudio();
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
