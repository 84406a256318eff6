// TDibCharacter: opening a character file (header, index, the walk over every
// gesture record) and loading gestures from it.

#include "graphics/dib_char.h"

#include "graphics/graphics_log.h"
#include "graphics/vx_dib_obj.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/sub_stream.h"

#include <algorithm>
#include <map>
#include <new>

namespace mirelo {

namespace {

// A 16-byte name field: one character per byte, up to the first zero byte.
QString NameOf(std::span<const uint8_t> field)
{
    // Takes the bytes up to the first zero byte, or all 16 when there is none. fromLatin1 turns
    // each byte into one character, so a field holding "Walk" followed by zeros gives "Walk", and
    // bytes 0x80..0xFF become the characters U+0080..U+00FF.
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return QString::fromLatin1(reinterpret_cast<const char*>(field.data()), qsizetype(end - field.begin()));
}

// Always consumes the full kNameSize bytes, however short the name is, so the fields after it stay
// aligned.
QString ReadName(TByteReader& r) { return NameOf(r.Span(TDibCharacter::kNameSize)); }

// The 33-byte start of a gesture record. The opening walk fills it once per record address, and
// TGesture::Load fills it again when the gesture loads.
struct TRecordHead {
    uint8_t Style = 0;
    QString PrevGes;
    QString NextGes;
};

// The style byte and the two names; false when they are not all there.
bool ReadRecordHead(TStream& f, TRecordHead& head)
{
    // The fixed head is read in one go: style at 0, previous name at 1..16, next name at 17..32. A
    // record cut before byte 33 fails before any field is decoded.
    uint8_t bytes[TDibCharacter::kRecordHeadSize];
    if (f.Read(bytes, sizeof bytes) != int64_t(sizeof bytes))
        return false;
    TByteReader r(bytes, sizeof bytes);
    head.Style = r.U8();
    head.PrevGes = ReadName(r);
    head.NextGes = ReadName(r);
    return true;
}

// Reads sizeof(T) bytes and decodes them little-endian. On a short read it answers false and
// leaves value untouched.
template<typename T>
bool ReadField(TStream& f, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (f.Read(bytes, sizeof bytes) != int64_t(sizeof bytes))
        return false;
    value = LoadLE<T>(bytes);
    return true;
}

// On a window this is measured to the window's end, not the file's, so each check stays inside the
// space of one record.
int64_t Remaining(TStream& f) { return f.Size() - f.Position(); }

// u32 duration + i32 dx + i32 dy = 12 bytes per frame.
constexpr int64_t kFrameFieldsSize = 12; // duration, dx, dy

// Walks one gesture record inside a window that ends where the next record
// starts (or the file ends). Answers the record's size, or -1 with what is
// wrong in problem and where (relative to the window) in at.
int64_t WalkRecord(TStream& w, bool stripPerGesture, TRecordHead& head, QString& problem, int64_t& at)
{
    auto fail = [&](const QString& what) {
        problem = what;
        return int64_t(-1);
    };
    // at always holds the window-relative start of the part being read, so a failure reports where
    // that part begins; a cut head reports the record's start.
    at = 0;
    if (!ReadRecordHead(w, head))
        return fail(QStringLiteral("style and names"));
    at = w.Position();
    // Version 3 has one strip block per gesture. Only its stored size is checked here; nothing is
    // decoded, and a negative answer means the block does not fit.
    if (stripPerGesture && TDibObject::StoredBlockSize(w) < 0)
        return fail(QStringLiteral("picture strip"));
    at = w.Position();
    uint16_t frames = 0;
    if (!ReadField(w, frames))
        return fail(QStringLiteral("frame count"));
    if (stripPerGesture) {
        at = w.Position();
        // The frame count is u16 and the factor is 64-bit, so the product is at most 65535 × 12 =
        // 786420. For example, 100 frames need 1200 bytes of what remains.
        if (frames * kFrameFieldsSize > Remaining(w))
            return fail(QStringLiteral("%1 frames").arg(frames));
        w.Seek(frames * kFrameFieldsSize, TSeekOrigin::Current);
    } else {
        // Versions 1 and 2 put a picture block after each frame's fields, so the record's size can
        // only be found frame by frame.
        for (int32_t i = 0; i < frames; ++i) {
            at = w.Position();
            if (kFrameFieldsSize > Remaining(w))
                return fail(QStringLiteral("frame %1").arg(i + 1));
            w.Seek(kFrameFieldsSize, TSeekOrigin::Current);
            if (TDibObject::StoredBlockSize(w) < 0)
                return fail(QStringLiteral("picture of frame %1").arg(i + 1));
        }
    }
    at = w.Position();
    uint32_t trailing = 0;
    if (!ReadField(w, trailing) || int64_t(trailing) > Remaining(w))
        return fail(QStringLiteral("trailing block"));
    // The trailing bytes are skipped unread. The position afterwards is the record's size, because
    // the window starts at 0, and it may be less than the window when a gap lies before the next
    // record.
    w.Seek(trailing, TSeekOrigin::Current);
    return w.Position();
}

} // namespace

// The header and index are built in locals and committed to FHeader and FGestures only once every
// record has walked, so a refused file never leaves a half-read index behind.
bool TDibCharacter::ReadStructure(TStream& f)
{
    auto refuse = [&](const QString& what, int64_t offset, int64_t count = -1) {
        LogGraphicsRefusal(QStringLiteral("character file: %1").arg(what), FFileName, offset, count);
        FHeader = {};
        FGestures.clear();
        return false;
    };
    const int64_t size = f.Size();
    // Below 54 bytes there is no header, so the 54-byte read below always gets its full length.
    if (size < kHeaderSize)
        return refuse(QStringLiteral("no room for the %1-byte header").arg(kHeaderSize), 0, size);
    f.SetPosition(0);
    const QByteArray headBytes = f.ReadBytes(kHeaderSize);
    TByteReader h(headBytes);
    TCharFileHeader header;
    const auto identifier = h.Span(kNameSize);
    // Only the bytes before the first zero are compared with "DibCharacter"; whatever follows the
    // zero in the 16-byte field is ignored.
    header.cfhIdentifier = NameOf(identifier).toLatin1();
    header.cfhVersion = h.U32();
    header.cfhName = ReadName(h);
    header.cfhFilesize = h.U32();
    header.cfhDimension.cx = h.I32();
    header.cfhDimension.cy = h.I32();
    header.cfhOffset = h.U32();
    header.cfhGesCount = h.U16();
    if (header.cfhIdentifier != kIdentifier)
        return refuse(QStringLiteral("identifier is not \"%1\"").arg(QLatin1String(kIdentifier)), 0);
    if (header.cfhVersion != kVersion1 && header.cfhVersion != kVersion2 && header.cfhVersion != kVersion3)
        return refuse(QStringLiteral("unknown version 0x%1").arg(header.cfhVersion, 8, 16, QLatin1Char('0')), 16);
    if (int64_t(header.cfhFilesize) != size)
        return refuse(QStringLiteral("recorded size %1 is not the file's size").arg(header.cfhFilesize), 36, size);

    // Computed in 64 bits. For example, 3 gestures end the index at 54 + 3 × 21 = 117.
    const int64_t indexEnd = kHeaderSize + int64_t(kIndexEntrySize) * header.cfhGesCount;
    if (indexEnd > size)
        return refuse(QStringLiteral("index of %1 gestures passes the end of the file").arg(header.cfhGesCount),
            kHeaderSize, header.cfhGesCount);
    const QByteArray indexBytes = f.ReadBytes(indexEnd - kHeaderSize);
    TByteReader r(indexBytes);
    std::vector<TGestureItem> items(header.cfhGesCount);
    for (size_t i = 0; i < items.size(); ++i) {
        TGestureItem& item = items[i];
        item.giName = ReadName(r);
        item.giAddress = r.U32();
        item.giEnableReturn = r.U8() != 0;
        // A record must start at or after the end of the index and before the end of the file.
        // With the 3-gesture index above, an address of 100 is refused.
        if (item.giAddress < indexEnd || item.giAddress >= size)
            return refuse(QStringLiteral("gesture \"%1\" has its record at %2, outside the records")
                              .arg(item.giName)
                              .arg(item.giAddress),
                kHeaderSize + int64_t(i) * kIndexEntrySize);
    }

    // Records in file order, each within the space up to the next one, so the
    // walk reads every byte of the file at most once.
    std::map<uint32_t, TRecordHead> heads;
    std::map<uint32_t, int64_t> ends;
    // Entries that share an address collapse to one map key, so a shared record is walked only
    // once. The map also orders the records by address.
    for (const TGestureItem& item : items)
        heads.emplace(item.giAddress, TRecordHead {});
    const bool strips = header.cfhVersion >= kVersion3;
    for (auto it = heads.begin(); it != heads.end(); ++it) {
        const auto next = std::next(it);
        // The window reaches to the next distinct address, or to the file's end. For records at
        // 117 and 400 in a 900-byte file, the first window spans 283 bytes and the second 500.
        const int64_t limit = next == heads.end() ? size : int64_t(next->first);
        TSubStream window(f, it->first, limit - it->first);
        QString problem;
        int64_t at = 0;
        const int64_t recordSize = WalkRecord(window, strips, it->second, problem, at);
        if (recordSize < 0) {
            // The search always finds an entry, because every key came from items; when several
            // entries share the record, the first one's name is reported.
            const QString name
                = std::find_if(items.begin(), items.end(), [&](const TGestureItem& item) {
                      return item.giAddress == it->first;
                  })->giName;
            const QString beyond = next == heads.end() ? QStringLiteral("the end of the file")
                                                       : QStringLiteral("the next record at %1").arg(next->first);
            return refuse(QStringLiteral("gesture \"%1\" (record at %2): %3 is damaged or runs past %4")
                              .arg(name)
                              .arg(it->first)
                              .arg(problem, beyond),
                it->first + at);
        }
        ends[it->first] = it->first + recordSize;
    }
    // The index is rebuilt per file. The first entry of each case-folded name wins, so a later
    // duplicate is reachable only by its index.
    FIndexByName.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        TGestureItem& item = items[i];
        // Every address has its head and end from the walk, so these lookups never add a new key.
        const TRecordHead& head = heads[item.giAddress];
        item.PrevGes = head.PrevGes;
        item.NextGes = head.NextGes;
        item.RecordEnd = ends[item.giAddress];
        const QString key = item.giName.toCaseFolded();
        if (!FIndexByName.contains(key))
            FIndexByName.insert(key, int32_t(i));
    }
    FHeader = header;
    FGestures = std::move(items);
    return true;
}

std::unique_ptr<TGesture> TDibCharacter::LoadGesture(int32_t AIndex)
{
    // Answers null without a log line when no file is open or the index is out of range.
    if (!FStream || AIndex < 0 || AIndex >= int32_t(FGestures.size()))
        return nullptr;
    const TGestureItem& item = FGestures[size_t(AIndex)];
    auto g = std::make_unique<TGesture>(this);
    g->FCanReturn = item.giEnableReturn;
    g->GestureName = item.giName;
    // Counted on its own first, so a gesture that fails leaves nothing counted;
    // within this player's budget and what all players may still take.
    TPictureBudget budget(
        std::min(FBudget.Max() - FBudget.Used(), kMaxPictureBytesInAll - PictureBytesInAll()));
    QString failure;
    try {
        // The window spans from the record's address to the end the opening walk found, so Load
        // reads exactly the bytes that were checked.
        TSubStream window(*FStream, item.giAddress, item.RecordEnd - int64_t(item.giAddress));
        // Load has already logged its own line. The gesture and the local budget are then dropped,
        // so nothing is counted.
        if (!g->Load(window, FHeader.cfhVersion, &budget, kMaxFramesLoaded - FFramesInUse))
            return nullptr;
    } catch (const Exception& e) {
        failure = e.Message();
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("out of memory");
    }
    if (!failure.isEmpty()) {
        LogGraphicsRefusal(
            QStringLiteral("character file: gesture \"%1\" does not load: %2").arg(item.giName, failure), FFileName,
            item.giAddress);
        return nullptr;
    }
    // A gesture is counted into this player's budget and the process total only after it has fully
    // loaded.
    CountPictures(*g, +1);
    return g;
}

uint8_t TDibCharacter::GetGestureStyle(int32_t AIndex)
{
    const TGestureItem* item = GetGestureInfo(AIndex);
    if (!item || !FStream)
        return 0;
    // The style is the first byte of the record, so a one-byte window is enough.
    TSubStream window(*FStream, item->giAddress, 1);
    uint8_t style = 0;
    return ReadField(window, style) ? style : 0;
}

bool TGesture::Load(TStream& f, uint32_t version, TPictureBudget* budget, int64_t maxFrames)
{
    // Used only for log offsets: on a TSubStream, Start turns window-relative positions into file
    // offsets; on any other stream the positions are logged as they are.
    const auto* window = dynamic_cast<const TSubStream*>(&f);
    const int64_t base = window ? window->Start() : 0;
    auto fail = [&](const QString& what, int64_t at) {
        LogGraphicsRefusal(QStringLiteral("character file: gesture \"%1\": %2").arg(GestureName, what),
            FParent->FFileName, base + at);
        return false;
    };
    TRecordHead head;
    if (!ReadRecordHead(f, head))
        return fail(QStringLiteral("style and names are cut short"), f.Position());
    FStyle = head.Style;
    FPrevGes = head.PrevGes;
    FNextGes = head.NextGes;
    // Versions 1 and 2 store one picture per frame; version 3 stores one strip before the frame
    // list.
    const bool old = version < TDibCharacter::kVersion3;
    if (!old) {
        const int64_t at = f.Position();
        FImage = std::make_unique<TDibObject>(true);
        if (!FImage->LoadFromStream(f, budget))
            return fail(QStringLiteral("picture strip does not read"), at);
    }
    uint16_t count = 0;
    if (!ReadField(f, count))
        return fail(QStringLiteral("frame count is cut short"), f.Position());
    // Only with strips are frames a fixed 12 bytes, so the whole list can be checked up front.
    // Without strips, each frame is checked as it is read.
    if (!old && count * kFrameFieldsSize > Remaining(f))
        return fail(QStringLiteral("%1 frames pass the end of the record").arg(count), f.Position());
    // maxFrames is what is left of kMaxFramesLoaded. With 262100 frames already loaded, a gesture
    // may have at most 262144 − 262100 = 44.
    if (count > maxFrames)
        return fail(QStringLiteral("%1 frames are more than the character may hold loaded").arg(count), f.Position());
    FFrames.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t at = f.Position();
        uint8_t fields[kFrameFieldsSize];
        if (f.Read(fields, kFrameFieldsSize) != kFrameFieldsSize)
            return fail(QStringLiteral("frame %1 is cut short").arg(i + 1), at);
        TByteReader r(fields, sizeof fields);
        auto frame = std::make_unique<TFrameObj>();
        frame->FDuring = r.U32();
        frame->FDx = r.I32();
        frame->FDy = r.I32();
        // FIndex is 1-based, and OnCharAction reports it; in version 3 it also selects frame
        // FIndex − 1 of the strip.
        frame->FIndex = i + 1;
        frame->FOldVersion = old;
        if (old) {
            frame->FOwnDib = std::make_unique<TDibObject>(true);
            if (!frame->FOwnDib->LoadFromStream(f, budget))
                return fail(QStringLiteral("picture of frame %1 does not read").arg(i + 1), at + kFrameFieldsSize);
            frame->FDib = frame->FOwnDib.get();
        } else {
            // Every strip frame points at the gesture-owned FImage, which lives as long as the
            // frames do.
            frame->FDib = FImage.get();
        }
        FFrames.push_back(std::move(frame));
    }
    uint32_t trailing = 0;
    // The trailing length must fit within what is left of the record window; the bytes are then
    // skipped unread.
    if (!ReadField(f, trailing) || int64_t(trailing) > Remaining(f))
        return fail(QStringLiteral("trailing block passes the end of the record"), f.Position());
    f.Seek(trailing, TSeekOrigin::Current);
    return true;
}

} // namespace mirelo
