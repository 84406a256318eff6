#pragma once

// What a scene asks of its sound manager. The player's audio implements it;
// without audio a scene keeps the silent manager, which plays nothing.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace mirelo {

namespace platform {
class TAudioBackend;
} // namespace platform

class TVXObjBase;

class TVXSoundManager {
public:
    virtual ~TVXSoundManager() = default;

    // Plays a copy of the bytes (a whole sound file) for obj under event id; a
    // sound of the same object and id that is playing is replaced. True when
    // it started.
    virtual bool Play(const QByteArray& bytes, TVXObjBase* obj, int32_t id, bool loop) = 0;
    virtual bool PlayFile(const QString& fileName, TVXObjBase* obj, int32_t id, bool loop) = 0;
    virtual void Stop(TVXObjBase* obj, int32_t id) = 0;
    virtual void Stop(TVXObjBase* obj) = 0;
    virtual void StopAll() = 0;
    virtual void StopAllNonNotify() = 0;
    virtual void SetVolume(TVXObjBase* obj, int32_t id, float volume) = 0;
    // Reports finished sounds.
    virtual void Check() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The object is being freed: its sounds play on without an owner, and their
    // end is reported with none.
    virtual void ObjectInvalid(TVXObjBase* obj) = 0;
    // The audio output the manager plays through, for objects that run
    // streams of their own (the sound player); none when the manager plays
    // nothing. It outlives the manager.
    virtual platform::TAudioBackend* AudioBackend() { return nullptr; }

    // Notifications: a sound of obj with id ended, started, was stopped.
    std::function<void(TVXObjBase* obj, int32_t id)> OnStopped;
    std::function<void(TVXObjBase* obj, int32_t id)> OnPlay;
    std::function<void(TVXObjBase* obj, int32_t id)> OnForceStop;
};

// Plays nothing; every call succeeds quietly except Play, which answers false.
class TSilentSoundManager : public TVXSoundManager {
public:
    bool Play(const QByteArray&, TVXObjBase*, int32_t, bool) override { return false; }
    bool PlayFile(const QString&, TVXObjBase*, int32_t, bool) override { return false; }
    void Stop(TVXObjBase*, int32_t) override {}
    void Stop(TVXObjBase*) override {}
    void StopAll() override {}
    void StopAllNonNotify() override {}
    void SetVolume(TVXObjBase*, int32_t, float) override {}
    void Check() override {}
    void Pause() override {}
    void Resume() override {}
    void ObjectInvalid(TVXObjBase*) override {}
};

} // namespace mirelo
