// The scene's sound entries, the queue of sounds requested during a pass and
// the sound manager the scene plays through.

#include "engine/vx_scene.h"

#include "engine/sound_manager.h"
#include "engine/vx_sound_entry.h"

namespace mirelo {

TSoundEntry* TVXScene::GetSoundEntry(int32_t index) const
{
    return index >= 0 && index < SoundCount() ? FSoundEntries[size_t(index)].get() : nullptr;
}

TSoundEntry* TVXScene::SoundEntryOfName(const QString& name) const
{
    for (const auto& entry : FSoundEntries) {
        if (entry->SoundName.compare(name, Qt::CaseInsensitive) == 0)
            return entry.get();
    }
    return nullptr;
}

void TVXScene::AppendSoundEntry(std::unique_ptr<TSoundEntry> entry)
{
    if (!entry)
        return;
    entry->SetParent(this);
    FSoundEntries.push_back(std::move(entry));
}

void TVXScene::PlaySoundItem(int32_t index, TVXObjBase* obj, int32_t id)
{
    if (TSoundEntry* entry = GetSoundEntry(index))
        FSounds->Add(TSoundItem {obj, obj != nullptr, id, entry});
}

void TVXScene::PlaySoundItem(const QString& name, TVXObjBase* obj, int32_t id)
{
    if (TSoundEntry* entry = SoundEntryOfName(name))
        FSounds->Add(TSoundItem {obj, obj != nullptr, id, entry});
}

void TVXScene::PlayQueuedSounds()
{
    // The queue is taken first: sounds that the notifications of these ones
    // request wait for the next pass instead of changing the list being played.
    std::vector<TSoundItem> items = FSounds->Take();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->Entry)
            continue;
        TVXObjBase* obj = it->Obj.Get();
        // The object was freed since the sound was queued.
        if (it->HasObj && !obj)
            continue;
        it->Entry->Play(obj, it->ID, false);
    }
}

void TVXScene::SetSoundManager(std::unique_ptr<TVXSoundManager> manager)
{
    if (!manager)
        manager = std::make_unique<TSilentSoundManager>();
    if (FSoundManager) {
        FSoundManager->StopAllNonNotify();
        // The scene's handlers stay with the scene.
        if (!manager->OnStopped)
            manager->OnStopped = FSoundManager->OnStopped;
        if (!manager->OnPlay)
            manager->OnPlay = FSoundManager->OnPlay;
        if (!manager->OnForceStop)
            manager->OnForceStop = FSoundManager->OnForceStop;
    }
    FSoundManager = std::move(manager);
}

void TVXScene::StopSound(TVXObjBase* obj)
{
    if (obj)
        FSoundManager->Stop(obj);
    else
        FSoundManager->StopAll();
}


} // namespace mirelo
