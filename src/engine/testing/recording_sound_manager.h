#pragma once

// A sound manager for tests: records every call and keeps a list of "playing"
// sounds the way the real manager does (a new sound of an object replaces its
// sound of the same id, or all its sounds for id 0, reporting each replaced one
// through OnStopped). Nothing is heard; sounds end only through Finish.

#include "engine/sound_manager.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo::testing {

class TRecordingSoundManager final : public TVXSoundManager {
public:
    enum class TCallKind { Play, PlayFile, Stop, StopObject, StopAll, StopAllNonNotify, SetVolume, Check, Pause,
        Resume, ObjectInvalid };

    struct TCall {
        TCallKind Kind = TCallKind::Play;
        TVXObjBase* Obj = nullptr;
        int32_t ID = 0;
        bool Loop = false;
        // Play: the bytes' size; PlayFile: 0.
        int64_t Size = 0;
        QByteArray Bytes;
        QString FileName;
    };

    struct TPlaying {
        TVXObjBase* Obj = nullptr;
        int32_t ID = 0;
        QByteArray Bytes;
        bool Loop = false;
    };

    // Answered by Play and PlayFile.
    bool PlayResult = true;
    // Answered by AudioBackend (a test's own backend, or none).
    platform::TAudioBackend* Backend = nullptr;

    platform::TAudioBackend* AudioBackend() override { return Backend; }

    bool Play(const QByteArray& bytes, TVXObjBase* obj, int32_t id, bool loop) override
    {
        Record(TCallKind::Play, obj, id, loop, bytes.size(), bytes);
        return Start(bytes, obj, id, loop);
    }
    bool PlayFile(const QString& fileName, TVXObjBase* obj, int32_t id, bool loop) override
    {
        Record(TCallKind::PlayFile, obj, id, loop, 0, {}, fileName);
        return Start({}, obj, id, loop);
    }
    void Stop(TVXObjBase* obj, int32_t id) override
    {
        Record(TCallKind::Stop, obj, id);
        for (size_t i = 0; i < Playing.size(); ++i) {
            if (Playing[i].Obj == obj && Playing[i].ID == id) {
                Playing.erase(Playing.begin() + std::ptrdiff_t(i));
                break;
            }
        }
        Notify(OnForceStop, obj, 0);
    }
    void Stop(TVXObjBase* obj) override
    {
        Record(TCallKind::StopObject, obj);
        for (size_t i = 0; i < Playing.size();) {
            if (Playing[i].Obj == obj) {
                Playing.erase(Playing.begin() + std::ptrdiff_t(i));
                Notify(OnForceStop, obj, 0);
            } else {
                ++i;
            }
        }
    }
    void StopAll() override
    {
        Record(TCallKind::StopAll);
        const std::vector<TPlaying> stopped = std::exchange(Playing, {});
        for (auto it = stopped.rbegin(); it != stopped.rend(); ++it) {
            if (it->Obj)
                Notify(OnForceStop, it->Obj, 0);
        }
    }
    void StopAllNonNotify() override
    {
        Record(TCallKind::StopAllNonNotify);
        Playing.clear();
    }
    void SetVolume(TVXObjBase* obj, int32_t id, float volume) override
    {
        Record(TCallKind::SetVolume, obj, id, false, int64_t(volume));
    }
    void Check() override { Record(TCallKind::Check); }
    void Pause() override { Record(TCallKind::Pause); }
    void Resume() override { Record(TCallKind::Resume); }
    void ObjectInvalid(TVXObjBase* obj) override
    {
        Record(TCallKind::ObjectInvalid, obj);
        for (auto& sound : Playing) {
            if (sound.Obj == obj)
                sound.Obj = nullptr;
        }
    }

    // Ends the playing sound at index as Check would find it ended.
    void Finish(size_t index)
    {
        if (index >= Playing.size())
            return;
        const TPlaying ended = Playing[index];
        Playing.erase(Playing.begin() + std::ptrdiff_t(index));
        Notify(OnStopped, ended.Obj, ended.ID);
    }

    // The calls of one kind, in order.
    std::vector<TCall> CallsOf(TCallKind kind) const
    {
        std::vector<TCall> out;
        for (const auto& call : Calls) {
            if (call.Kind == kind)
                out.push_back(call);
        }
        return out;
    }

    std::vector<TCall> Calls;
    std::vector<TPlaying> Playing;
    // OnStopped reports, in order (also recorded when no handler is set).
    std::vector<TPlaying> Stopped;

private:
    void Record(TCallKind kind, TVXObjBase* obj = nullptr, int32_t id = 0, bool loop = false, int64_t size = 0,
        const QByteArray& bytes = {}, const QString& fileName = {})
    {
        TCall call;
        call.Kind = kind;
        call.Obj = obj;
        call.ID = id;
        call.Loop = loop;
        call.Size = size;
        call.Bytes = bytes;
        call.FileName = fileName;
        Calls.push_back(std::move(call));
    }

    bool Start(const QByteArray& bytes, TVXObjBase* obj, int32_t id, bool loop)
    {
        if (obj) {
            for (size_t i = Playing.size(); i-- > 0;) {
                if (Playing[i].Obj == obj && (id == 0 || Playing[i].ID == id)) {
                    const TPlaying replaced = Playing[i];
                    Playing.erase(Playing.begin() + std::ptrdiff_t(i));
                    Notify(OnStopped, replaced.Obj, replaced.ID);
                }
            }
        }
        if (!PlayResult)
            return false;
        Playing.push_back(TPlaying {obj, id, bytes, loop});
        Notify(OnPlay, obj, id);
        return true;
    }

    void Notify(const std::function<void(TVXObjBase*, int32_t)>& event, TVXObjBase* obj, int32_t id)
    {
        if (&event == &OnStopped)
            Stopped.push_back(TPlaying {obj, id, {}, false});
        if (event)
            event(obj, id);
    }
};

} // namespace mirelo::testing
