#pragma once

// The scene's sound manager over the audio backend: every playing sound is a
// TVXSoundItem owning its own copy of the sound bytes and one backend stream
// over them, remembered with the object and event id it plays for. Check,
// called by the scene once per action pass, reports the sounds that have ended;
// stop commands report through OnForceStop, replaced and ended sounds through
// OnStopped.
//
// Threads: the scene calls the manager on the user-interface thread, script
// bodies running on their own threads may call it too; a lock guards the list,
// and events are fired after the list work of a call is done, with the lock
// released, so a handler may call the manager again.

#include "engine/sound_manager.h"

#include "platform/audio.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace mirelo {

class TVXObjBase;

// The largest sound file PlayFile reads.
inline constexpr int64_t kMaxSoundFileBytes = int64_t(64) * 1024 * 1024;

class TVXSoundItem {
public:
    // backend must outlive the item.
    explicit TVXSoundItem(platform::TAudioBackend& backend);
    ~TVXSoundItem();
    TVXSoundItem(const TVXSoundItem&) = delete;
    TVXSoundItem& operator=(const TVXSoundItem&) = delete;

    // Keeps a copy of the bytes (the caller may drop its own at once).
    void LoadFromMemory(const QByteArray& bytes);
    // Reads the whole file at path (at most kMaxSoundFileBytes); a file that
    // cannot be read leaves the item empty.
    void LoadFromFile(const QString& path);
    // Starts a new stream over the bytes from the start; false when there are
    // none or the backend cannot read or start them.
    bool Play(bool loop);
    void Stop();
    void Pause();
    void Resume();
    // The stream exists and plays (paused and ended streams do not).
    bool Playing() const;
    // Volume in percent, 0..200 (clamped), default 100. A new stream plays at
    // full volume; the volume is applied when it is changed.
    int32_t Volume() const { return FVolume; }
    void SetVolume(int32_t percent);

    platform::TAudioHandle Stream() const { return FStream; }
    int64_t SoundSize() const { return FSound.size(); }
    const QString& SoundFilename() const { return FSoundFilename; }

    TVXObjBase* ObjectID = nullptr; // not owned; none once the object went
    int32_t EventID = 0;
    bool SoundReady = false;
    bool Looping = false; // never set: every stop variant treats sounds alike

private:
    void ReleaseStream();

    platform::TAudioBackend& FBackend;
    platform::TAudioHandle FStream = 0;
    QByteArray FSound;
    QString FSoundFilename;
    int32_t FVolume = 100;
};

class TVXAudioSoundManager final : public TVXSoundManager {
public:
    // backend must outlive the manager. PlayFile finds files in soundFolder and
    // the content folders only.
    TVXAudioSoundManager(platform::TAudioBackend& backend, QString soundFolder);
    // Frees every sound without events.
    ~TVXAudioSoundManager() override;

    bool Play(const QByteArray& bytes, TVXObjBase* obj, int32_t id, bool loop) override;
    bool PlayFile(const QString& fileName, TVXObjBase* obj, int32_t id, bool loop) override;
    void Stop(TVXObjBase* obj, int32_t id) override;
    void Stop(TVXObjBase* obj) override;
    void StopAll() override;
    void StopAllNonNotify() override;
    // volume in percent (0..200; fractions are rounded).
    void SetVolume(TVXObjBase* obj, int32_t id, float volume) override;
    void Check() override;
    void Pause() override;
    void Resume() override;
    // The object's sounds play on without an owner; their end is reported with
    // none.
    void ObjectInvalid(TVXObjBase* obj) override;
    platform::TAudioBackend* AudioBackend() override { return &FBackend; }

    // Every sound stops, each owned one reported through OnForceStop.
    void StopAllWithoutLoop();
    // Every sound stops, each reported through OnStopped.
    void StopAllWithNotify();

    // The sounds, in the order they were started (tests, the sound player).
    int Count() const;
    // Stream, owner and id of the sound at index; nothing out of range.
    struct TItemInfo {
        platform::TAudioHandle Stream = 0;
        TVXObjBase* Obj = nullptr;
        int32_t ID = 0;
        bool SoundReady = false;
        int32_t Volume = 100;
    };
    bool ItemInfo(int index, TItemInfo& info) const;

private:
    enum class TEventKind { Stopped, Play, ForceStop };
    struct TEvent {
        TEventKind Kind;
        TVXObjBase* Obj;
        int32_t ID;
    };
    using TEvents = std::vector<TEvent>;

    bool PlayItem(std::unique_ptr<TVXSoundItem> item, TVXObjBase* obj, int32_t id, bool loop);
    void StopSoundsOf(TVXObjBase* obj, int32_t id, TEvents& events);
    void StopAllReporting(TEventKind kind);
    void Fire(const TEvents& events);

    platform::TAudioBackend& FBackend;
    QString FSoundFolder;
    mutable std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TVXSoundItem>> FSoundList;
};

// The manager for a scene of the program: one over the process's audio output
// while it runs (platform InitAudio), else the silent one, which plays nothing.
std::unique_ptr<TVXSoundManager> MakeSoundManager(const QString& soundFolder);

} // namespace mirelo
