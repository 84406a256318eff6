/*
 * Reads and writes one sound record: a length-prefixed name whose first character may carry a
 * style from 1 to 4, a stored position, the size, a load-when-used flag, then the sound bytes.
 * LoadFromStream reads the bytes at once or leaves them in the file at Position for Reload to
 * fetch through the scene's file handle. Play hands the buffer to the scene's sound manager, and
 * an entry marked load-when-used drops its bytes again outside design mode. Oversized or
 * out-of-range records are logged, and a bad record read from a stream throws.
 */
#include "engine/vx_sound_entry.h"

#include "base/general_types.h"
#include "engine/engine_log.h"
#include "engine/sound_manager.h"
#include "engine/vx_scene.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <array>
#include <cstring>

namespace mirelo {

namespace {

// Gives the file name used in log and error messages, taken from the stream with the scene's file
// name as the fallback.
QString StreamName(TStream& f, const TVXScene* scene)
{
    return StreamFileName(f, scene ? scene->SceneFilename : QString());
}

// Logs the refusal and then throws, so loading stops at the bad record.
[[noreturn]] void RefuseRecord(const QString& what, const QString& file, int64_t offset, int64_t count)
{
    LogEngineRefusal(what, file, offset, count);
    throw EReadError(QStringLiteral("%1 (file %2, offset %3, count %4)").arg(what, file).arg(offset).arg(count));
}

} // namespace

void TSoundEntry::LoadFromStream(TStream& f, bool bytesLater)
{
    const QString file = StreamName(f, FParent);
    const int64_t recordAt = f.Position();
    const uint16_t n = f.ReadU16();
    if (n > MaxNameLength)
        RefuseRecord(QStringLiteral("sound entry: name longer than 255 characters"), file, recordAt, n);
    if (n > 0) {
        // Reads n+1 bytes, the name plus the terminating zero that SaveToStream writes after it.
        const QByteArray bytes = f.ReadBytes(int64_t(n) + 1);
        const QString text = AnsiArrayToStr(bytes.constData(), size_t(bytes.size()));
        const char16_t first = text.isEmpty() ? 0 : text.at(0).unicode();
        // A leading character from 1 to 4 is the style: "\x02boom" gives style 2 and the name
        // "boom", while "boom" alone gives style 1 and keeps the whole text as the name.
        if (first >= 1 && first <= 4) {
            SoundStyle = uint8_t(first);
            SoundName = text.mid(1);
        } else {
            SoundStyle = 1;
            SoundName = text;
        }
    }
    f.ReadU32(); // the stored position is not used
    Size = f.ReadU32();
    LoadWhenUsed = f.ReadU8() != 0;
    if (FParent && FParent->AlwaysLoadSoundIntoMemory)
        LoadWhenUsed = false;
    // Bytes held from an earlier record are dropped, so FLoaded only describes this record.
    Remove();

    const int64_t dataAt = f.Position();
    if (int64_t(Size) > f.Size() - dataAt)
        RefuseRecord(QStringLiteral("sound entry: size runs past the end"), file, recordAt, Size);
    if (dataAt > int64_t(UINT32_MAX))
        RefuseRecord(QStringLiteral("sound entry: position beyond 4 GiB"), file, recordAt, Size);
    Position = uint32_t(dataAt);

    // In design mode the bytes are always read now; otherwise they are read only if the entry is
    // not load-when-used and the caller does not read bytes later.
    if ((FParent && FParent->Designing) || (!LoadWhenUsed && !bytesLater))
        LoadSoundFromStream(f);
    // Skips to the end of the bytes whether or not they were read, so the next record starts
    // there.
    f.SetPosition(int64_t(Position) + Size);
}

void TSoundEntry::SaveToStream(TStream& f)
{
    if (!EnsureLoaded())
        throw EWriteError(QStringLiteral("sound entry \"%1\": the sound at offset %2 could not be read for saving")
                .arg(SoundName)
                .arg(Position));
    const uint8_t style = SoundStyle >= 1 && SoundStyle <= 4 ? SoundStyle : 1;
    std::array<char, MaxNameLength + 1> name {};
    StrToAnsiArray(QString(QChar(style)) + SoundName, name.data(), MaxNameLength);
    const auto n = uint16_t(strnlen(name.data(), name.size()));
    // EnsureLoaded also succeeds for an unloaded entry with Size 0, which is then written with
    // size 0.
    const uint32_t size = FLoaded ? uint32_t(FBuffer.size()) : 0;

    f.WriteU16(n);
    if (n > 0)
        f.WriteBuffer(name.data(), int64_t(n) + 1);
    // The offset of the bytes skips the two 4-byte fields and the 1-byte flag that come before
    // them (4+4+1 = 9).
    const int64_t dataAt = f.Position() + 9;
    if (dataAt > int64_t(UINT32_MAX))
        throw EWriteError(QStringLiteral("sound entry: position beyond 4 GiB"));
    f.WriteU32(uint32_t(dataAt));
    f.WriteU32(size);
    f.WriteU8(LoadWhenUsed ? 1 : 0);
    // Position and Size now point into the file just written, so a later Reload reads from there.
    Position = uint32_t(dataAt);
    Size = size;
    SaveSoundToStream(f);
}

void TSoundEntry::LoadSoundFromStream(TStream& f)
{
    if (FLoaded || Size == 0)
        return;
    if (int64_t(Size) > MaxSoundSize) {
        // FTooLargeLogged makes the refusal appear only once per entry, even though each Play
        // calls this again.
        if (!FTooLargeLogged)
            LogEngineRefusal(QStringLiteral("sound entry \"%1\": larger than %2 bytes, not read")
                                 .arg(SoundName)
                                 .arg(MaxSoundSize),
                             StreamName(f, FParent), f.Position(), Size);
        FTooLargeLogged = true;
        return;
    }
    FBuffer = f.ReadBytes(Size);
    FLoaded = true;
}

void TSoundEntry::SaveSoundToStream(TStream& f) const
{
    if (FLoaded && Size > 0)
        f.WriteBytes(FBuffer);
}

void TSoundEntry::Reload()
{
    // A Position of 0 means the bytes were never placed in a file, so there is nothing to reread.
    if (Position == 0 || !FParent)
        return;
    if (TStream* f = FParent->FileHandle())
        ReloadFrom(*f);
}

void TSoundEntry::ReloadFrom(TStream& f)
{
    if (Position == 0 || FLoaded)
        return;
    try {
        // Read failures are logged, not thrown, so Play simply stays silent.
        if (int64_t(Position) + Size > f.Size()) {
            LogEngineRefusal(QStringLiteral("sound entry: bytes run past the end of the scene file"),
                StreamName(f, FParent), Position, Size);
            return;
        }
        f.SetPosition(Position);
        LoadSoundFromStream(f);
    } catch (const Exception& e) {
        LogEngineRefusal(QStringLiteral("sound entry: reading failed (%1)").arg(e.Message()), StreamName(f, FParent),
            Position, Size);
    }
}

void TSoundEntry::Remove()
{
    FBuffer = QByteArray();
    FLoaded = false;
}

void TSoundEntry::Play(TVXObjBase* obj, int32_t id, bool loop)
{
    if (!FLoaded)
        Reload();
    if (!FLoaded || !FParent)
        return;
    FParent->SoundManager().Play(FBuffer, obj, id, loop);
    // A load-when-used entry frees its bytes after handing them over, and the next Play rereads
    // them.
    if (LoadWhenUsed && !FParent->Designing)
        Remove();
}

void TSoundEntry::Stop()
{
    if (!FParent)
        return;
    FParent->SoundManager().StopAll();
    if (LoadWhenUsed && !FParent->Designing)
        Remove();
}

bool TSoundEntry::EnsureLoaded()
{
    if (FLoaded || Size == 0)
        return true;
    if (int64_t(Size) > MaxSoundSize)
        return false;
    Reload();
    return FLoaded;
}

void TSoundEntry::SetBuffer(QByteArray bytes)
{
    FBuffer = std::move(bytes);
    Size = uint32_t(FBuffer.size());
    FLoaded = true;
}

} // namespace mirelo
