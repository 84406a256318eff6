#pragma once

// Scene sound entries and the sound queue.
//
// Entry record in the scene file (little-endian):
//   u16 n (name length with the style character, at most 255); when n > 0,
//   n + 1 bytes: the style character (code 1-4), the name as 8-bit text and a
//   zero byte; u32 position (ignored when reading), u32 size, u8 LoadWhenUsed,
//   then size bytes of a whole sound file.
//
// The bytes of an entry are read when it is first played (kept afterwards
// unless it is marked load-when-used); reading a scene file reads none of them
// (a scene read from another stream reads the others at once). An entry larger
// than MaxSoundSize is never read: it plays nothing, with a log line.

#include "engine/vx_weak.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace mirelo {

class TStream;
class TVXObjBase;
class TVXScene;

class TSoundEntry {
public:
    static constexpr int32_t MaxNameLength = 255;
    static constexpr int64_t MaxSoundSize = int64_t(256) * 1024 * 1024;

    TSoundEntry() = default;
    TSoundEntry(const TSoundEntry&) = delete;
    TSoundEntry& operator=(const TSoundEntry&) = delete;

    TVXScene* Parent() const { return FParent; }
    void SetParent(TVXScene* scene) { FParent = scene; }

    // Reads the record. Raises EReadError when it is cut short or its size runs
    // past the end of the stream; afterwards the stream stands past the bytes.
    // With bytesLater (f is the scene's kept-open file) the bytes stay in the
    // file until played, whatever the entry is marked; otherwise those of an
    // entry not marked load-when-used are read now.
    void LoadFromStream(TStream& f, bool bytesLater = false);
    // Writes the record and takes the new place of the bytes as Position.
    // Raises EWriteError, also for an entry whose bytes are not in memory and
    // cannot be read (EnsureLoaded runs first).
    void SaveToStream(TStream& f);
    // Size bytes from f at its position when none are loaded (nothing, with a
    // log line, above MaxSoundSize).
    void LoadSoundFromStream(TStream& f);
    void SaveSoundToStream(TStream& f) const;
    // The bytes from the scene's kept-open file.
    void Reload();
    // Reload from a given stream (the scene file): Size bytes at Position,
    // refused when they pass the stream's end. Never raises.
    void ReloadFrom(TStream& f);
    void Remove();
    // Plays the bytes through the scene's sound manager; a load-when-used
    // entry drops them again (not while designing).
    void Play(TVXObjBase* obj, int32_t id, bool loop);
    // Stops every sound of the scene, then the same drop rule.
    void Stop();
    // The bytes are in memory (read from the scene file when needed), or there
    // are none to read.
    bool EnsureLoaded();

    bool IsLoaded() const { return FLoaded; }
    const QByteArray& Buffer() const { return FBuffer; }
    void SetBuffer(QByteArray bytes);

    uint8_t SoundStyle = 1;
    QString SoundName = QStringLiteral("Sound_");
    uint32_t Position = 0;
    uint32_t Size = 0;
    bool LoadWhenUsed = true;

private:
    TVXScene* FParent = nullptr;
    QByteArray FBuffer;
    bool FLoaded = false;
    // The refusal of a too large entry was logged.
    bool FTooLargeLogged = false;
};

// A queued sound.
struct TSoundItem {
    TVXObjRef Obj;
    bool HasObj = false;
    int32_t ID = 0;
    TSoundEntry* Entry = nullptr;
};

class TSoundList {
public:
    void Add(TSoundItem item) { FList.push_back(std::move(item)); }
    void Clear() { FList.clear(); }
    // The queued items, in queue order; the list is left empty.
    std::vector<TSoundItem> Take() { return std::exchange(FList, {}); }
    const TSoundItem* GetItem(int32_t index) const
    {
        return index >= 0 && index < Count() ? &FList[size_t(index)] : nullptr;
    }
    int32_t Count() const { return int32_t(FList.size()); }

private:
    std::vector<TSoundItem> FList;
};

} // namespace mirelo
