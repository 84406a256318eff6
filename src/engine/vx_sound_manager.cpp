/*
 * Plays scene sounds through an audio backend, with one item per sound that holds the sound bytes
 * and at most one backend stream. Play and PlayFile first stop and report the object's matching
 * sounds, then build an item and hand it to PlayItem, which starts it and appends it to the list.
 * Check and the stop variants remove items from the list again. Every public call that reports
 * anything gathers its events while holding the lock and passes them to Fire only after the lock
 * is released. MakeSoundManager picks either the backend-driven manager or the silent one.
 */
#include "engine/vx_sound_manager.h"

#include "engine/engine_log.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirelo {

// ---- Sound items ----

TVXSoundItem::TVXSoundItem(platform::TAudioBackend& backend)
    : FBackend(backend)
{
}

TVXSoundItem::~TVXSoundItem()
{
    // Frees the backend stream so the backend keeps no handle for a destroyed item.
    ReleaseStream();
}

void TVXSoundItem::ReleaseStream()
{
    // The bytes are dropped as well, so a stopped item cannot be played again: Play then sees no
    // bytes and returns false.
    if (FStream != 0)
        FBackend.FreeStream(FStream);
    FStream = 0;
    FSound.clear();
}

void TVXSoundItem::LoadFromMemory(const QByteArray& bytes)
{
    // Any earlier stream is freed before the bytes it was made from are replaced.
    ReleaseStream();
    FSound = bytes;
    FSoundFilename.clear();
}

void TVXSoundItem::LoadFromFile(const QString& path)
{
    ReleaseStream();
    FSoundFilename.clear();
    // The file name is kept only when the read succeeds; on failure the item stays without bytes
    // and a later Play returns false.
    if (auto bytes = platform::ReadFileBounded(path, kMaxSoundFileBytes)) {
        FSound = std::move(*bytes);
        FSoundFilename = path;
    } else {
        qCWarning(lcEngine, "sound: cannot read %s (missing, or over %lld bytes)", qUtf8Printable(path),
            static_cast<long long>(kMaxSoundFileBytes));
    }
}

bool TVXSoundItem::Play(bool loop)
{
    // Unlike ReleaseStream, this frees only the stream and keeps the bytes, so replaying starts a
    // fresh stream from the beginning.
    if (FStream != 0) {
        FBackend.FreeStream(FStream);
        FStream = 0;
    }
    if (FSound.isEmpty())
        return false;
    FStream = FBackend.CreateStream(FSound, loop);
    if (FStream == 0)
        return false;
    return FBackend.Play(FStream, true);
}

void TVXSoundItem::Stop()
{
    if (FStream != 0)
        FBackend.Stop(FStream);
    ReleaseStream();
}

void TVXSoundItem::Pause()
{
    if (FStream != 0)
        FBackend.Pause(FStream);
}

void TVXSoundItem::Resume()
{
    // Only a paused stream is resumed, so a playing or ended stream is not restarted.
    if (FStream != 0 && FBackend.State(FStream) == platform::TAudioState::Paused)
        FBackend.Play(FStream, false);
}

bool TVXSoundItem::Playing() const
{
    return FStream != 0 && FBackend.State(FStream) == platform::TAudioState::Playing;
}

void TVXSoundItem::SetVolume(int32_t percent)
{
    // For example, 250 becomes 200. An unchanged value makes no backend call, and without a stream
    // the value is only stored.
    percent = std::clamp(percent, 0, 200);
    if (percent == FVolume)
        return;
    FVolume = percent;
    // The backend takes a factor, so 150 percent becomes 1.5.
    if (FStream != 0)
        FBackend.SetVolume(FStream, float(percent) / 100.0f);
}

// ---- The manager ----

TVXAudioSoundManager::TVXAudioSoundManager(platform::TAudioBackend& backend, QString soundFolder)
    : FBackend(backend)
    , FSoundFolder(std::move(soundFolder))
{
}

TVXAudioSoundManager::~TVXAudioSoundManager()
{
    std::lock_guard lock(FLock);
    // Items are destroyed under the lock and no events are fired.
    FSoundList.clear();
}

void TVXAudioSoundManager::Fire(const TEvents& events)
{
    for (const TEvent& e : events) {
        // Each event kind maps to exactly one handler; events whose handler is unset are skipped.
        const auto& handler = e.Kind == TEventKind::Stopped ? OnStopped
            : e.Kind == TEventKind::Play                    ? OnPlay
                                                            : OnForceStop;
        if (handler)
            handler(e.Obj, e.ID);
    }
}

void TVXAudioSoundManager::StopSoundsOf(TVXObjBase* obj, int32_t id, TEvents& events)
{
    // Walks backwards so that erasing index i does not shift items that are still to be visited.
    // An id of 0 matches every sound of obj.
    for (size_t i = FSoundList.size(); i-- > 0;) {
        TVXSoundItem& item = *FSoundList[i];
        if (item.ObjectID != obj || (id != 0 && item.EventID != id))
            continue;
        // The event is copied before erase destroys the item.
        const TEvent e { TEventKind::Stopped, item.ObjectID, item.EventID };
        item.Stop();
        FSoundList.erase(FSoundList.begin() + std::ptrdiff_t(i));
        events.push_back(e);
    }
}

bool TVXAudioSoundManager::PlayItem(std::unique_ptr<TVXSoundItem> item, TVXObjBase* obj, int32_t id, bool loop)
{
    TEvents events;
    bool started = false;
    {
        std::lock_guard lock(FLock);
        item->ObjectID = obj;
        item->EventID = id;
        // Only a started item gets SoundReady and a Play event; Check skips items without
        // SoundReady.
        started = item->Play(loop);
        if (started) {
            item->SoundReady = true;
            events.push_back({ TEventKind::Play, obj, id });
        }
        // An item that did not start stays until a stop clears it; Check never
        // reports it.
        FSoundList.push_back(std::move(item));
    }
    Fire(events);
    return started;
}

bool TVXAudioSoundManager::Play(const QByteArray& bytes, TVXObjBase* obj, int32_t id, bool loop)
{
    // A null array is refused here. An empty but non-null one goes on, and its item fails in
    // TVXSoundItem::Play.
    if (bytes.isNull())
        return false;
    TEvents replaced;
    {
        std::lock_guard lock(FLock);
        // A new sound of an object replaces its sound with the same id (all its
        // sounds for id 0).
        if (obj)
            StopSoundsOf(obj, id, replaced);
    }
    // Replaced sounds are reported before the new sound exists, with the lock released, so the
    // handlers cannot see the new sound.
    Fire(replaced);
    auto item = std::make_unique<TVXSoundItem>(FBackend);
    item->LoadFromMemory(bytes);
    return PlayItem(std::move(item), obj, id, loop);
}

bool TVXAudioSoundManager::PlayFile(const QString& fileName, TVXObjBase* obj, int32_t id, bool loop)
{
    // Without a sound folder, no file is ever played.
    if (FSoundFolder.isEmpty() || fileName.isEmpty())
        return false;
    QStringList roots = platform::ContentRoots();
    // The sound folder is placed at the front of the roots passed for the lookup.
    roots.prepend(FSoundFolder);
    const std::optional<QString> path = platform::ResolveContentPath(fileName, FSoundFolder, roots);
    // The path must resolve to an existing regular file; a folder or a missing path is refused
    // with a log line.
    if (!path || !QFileInfo(*path).isFile()) {
        qCInfo(lcEngine, "sound: no sound file %s in %s", qUtf8Printable(fileName), qUtf8Printable(FSoundFolder));
        return false;
    }
    TEvents replaced;
    {
        std::lock_guard lock(FLock);
        if (obj)
            StopSoundsOf(obj, id, replaced);
    }
    Fire(replaced);
    auto item = std::make_unique<TVXSoundItem>(FBackend);
    item->LoadFromFile(*path);
    return PlayItem(std::move(item), obj, id, loop);
}

void TVXAudioSoundManager::Check()
{
    TEvents events;
    {
        std::lock_guard lock(FLock);
        // A started item whose stream no longer reports Playing is erased, which frees its stream,
        // and is reported as Stopped with its owner and id.
        for (size_t i = FSoundList.size(); i-- > 0;) {
            TVXSoundItem& item = *FSoundList[i];
            if (!item.SoundReady || item.Playing())
                continue;
            events.push_back({ TEventKind::Stopped, item.ObjectID, item.EventID });
            FSoundList.erase(FSoundList.begin() + std::ptrdiff_t(i));
        }
    }
    Fire(events);
}

void TVXAudioSoundManager::Stop(TVXObjBase* obj, int32_t id)
{
    {
        std::lock_guard lock(FLock);
        // Matches the id exactly, so 0 is not a wildcard here as it is in StopSoundsOf, and only
        // the first matching sound stops.
        auto it = std::find_if(FSoundList.begin(), FSoundList.end(),
            [&](const auto& item) { return item->ObjectID == obj && item->EventID == id; });
        if (it != FSoundList.end()) {
            (*it)->Stop();
            FSoundList.erase(it);
        }
    }
    // Reported also when nothing played.
    Fire({ { TEventKind::ForceStop, obj, 0 } });
}

void TVXAudioSoundManager::Stop(TVXObjBase* obj)
{
    TEvents events;
    {
        std::lock_guard lock(FLock);
        // Searches again from the start after each erase and sends one ForceStop with id 0 per
        // removed sound. A null obj matches the sounds whose owner was cleared.
        for (;;) {
            auto it = std::find_if(
                FSoundList.begin(), FSoundList.end(), [&](const auto& item) { return item->ObjectID == obj; });
            if (it == FSoundList.end())
                break;
            (*it)->Stop();
            FSoundList.erase(it);
            events.push_back({ TEventKind::ForceStop, obj, 0 });
        }
    }
    Fire(events);
}

void TVXAudioSoundManager::StopAll()
{
    TEvents events;
    std::vector<std::unique_ptr<TVXSoundItem>> gone;
    {
        std::lock_guard lock(FLock);
        for (size_t i = FSoundList.size(); i-- > 0;) {
            FSoundList[i]->Stop();
            // Sounds without an owner stop silently.
            if (FSoundList[i]->ObjectID)
                events.push_back({ TEventKind::ForceStop, FSoundList[i]->ObjectID, 0 });
        }
        // Moving the items into gone lets them be destroyed after the lock is released. The clear
        // leaves the moved-from list in a known empty state.
        gone = std::move(FSoundList);
        FSoundList.clear();
    }
    gone.clear();
    Fire(events);
}

void TVXAudioSoundManager::StopAllNonNotify()
{
    std::vector<std::unique_ptr<TVXSoundItem>> gone;
    {
        std::lock_guard lock(FLock);
        // The same as StopAll, but it reports nothing; gone is destroyed when the function
        // returns, after the lock is released.
        for (size_t i = FSoundList.size(); i-- > 0;)
            FSoundList[i]->Stop();
        gone = std::move(FSoundList);
        FSoundList.clear();
    }
}

void TVXAudioSoundManager::StopAllReporting(TEventKind kind)
{
    TEvents events;
    {
        std::lock_guard lock(FLock);
        // No operation marks a sound as looping, so every sound goes, the last
        // first.
        for (;;) {
            // Searches from the end; since Looping is never set, each round takes the current last
            // item.
            auto it = std::find_if(FSoundList.rbegin(), FSoundList.rend(), [](const auto& item) { return !item->Looping; });
            if (it == FSoundList.rend())
                break;
            TVXSoundItem& item = **it;
            item.Stop();
            // Stopped reports every sound with its id, including ownerless ones. ForceStop reports
            // only owned sounds, with id 0.
            if (kind == TEventKind::Stopped)
                events.push_back({ kind, item.ObjectID, item.EventID });
            else if (item.ObjectID)
                events.push_back({ kind, item.ObjectID, 0 });
            // Turns the reverse iterator into the forward iterator of the same element.
            FSoundList.erase(std::next(it).base());
        }
    }
    Fire(events);
}

void TVXAudioSoundManager::StopAllWithoutLoop()
{
    StopAllReporting(TEventKind::ForceStop);
}

void TVXAudioSoundManager::StopAllWithNotify()
{
    StopAllReporting(TEventKind::Stopped);
}

void TVXAudioSoundManager::SetVolume(TVXObjBase* obj, int32_t id, float volume)
{
    // NaN and infinities become 0, and 49.6 rounds to 50. Only the first sound matching both obj
    // and id is changed.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 200.0f) : 0.0f;
    std::lock_guard lock(FLock);
    for (auto& item : FSoundList) {
        if (item->ObjectID == obj && item->EventID == id) {
            item->SetVolume(int32_t(std::lround(v)));
            return;
        }
    }
}

void TVXAudioSoundManager::Pause()
{
    std::lock_guard lock(FLock);
    for (auto& item : FSoundList)
        item->Pause();
}

void TVXAudioSoundManager::Resume()
{
    std::lock_guard lock(FLock);
    for (auto& item : FSoundList)
        item->Resume();
}

void TVXAudioSoundManager::ObjectInvalid(TVXObjBase* obj)
{
    // With the owner cleared, Stop(obj) and replacement by obj no longer reach these sounds, and
    // Check reports their end with a null owner.
    if (!obj)
        return;
    std::lock_guard lock(FLock);
    for (auto& item : FSoundList) {
        if (item->ObjectID == obj)
            item->ObjectID = nullptr;
    }
}

int TVXAudioSoundManager::Count() const
{
    std::lock_guard lock(FLock);
    return int(FSoundList.size());
}

bool TVXAudioSoundManager::ItemInfo(int index, TItemInfo& info) const
{
    std::lock_guard lock(FLock);
    // An out-of-range index leaves info untouched.
    if (index < 0 || size_t(index) >= FSoundList.size())
        return false;
    const TVXSoundItem& item = *FSoundList[size_t(index)];
    info = TItemInfo { item.Stream(), item.ObjectID, item.EventID, item.SoundReady, item.Volume() };
    return true;
}

std::unique_ptr<TVXSoundManager> MakeSoundManager(const QString& soundFolder)
{
    // When there is no shared mixer, the scene gets the silent manager, which plays nothing.
    if (platform::TAudioMixer* mixer = platform::SharedAudio())
        return std::make_unique<TVXAudioSoundManager>(*mixer, soundFolder);
    return std::make_unique<TSilentSoundManager>();
}

} // namespace mirelo
