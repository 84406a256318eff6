// Index files: the header, opening and loading, positions, and single-entry
// changes. Building (TODFIndex::Create) is in odf_index_sort.cpp.

#include "odf/odf_index.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "odf/odf_index_keys.h"
#include "odf/odf_log.h"
#include "odf/odf_procs.h"
#include "platform/byte_reader.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cstring>

namespace mirelo {

// TIndexInfo

TIndexInfo TIndexInfo::ReadFrom(const uint8_t* p)
{
    // Reads the current 23-byte form: version in bytes 0–3, the name in bytes 4–14 copied as
    // stored, the count in bytes 15–18 and the four flag bytes in 19–22.
    TIndexInfo info;
    info.idxVersion = TByteReader(p, 4).U32();
    std::memcpy(info.idxFieldName.data(), p + 4, FieldNameSize);
    info.idxCount = TByteReader(p + 15, 4).U32();
    info.idxCaseSensitive = p[19];
    info.idxAdvanced = p[20];
    info.idxReserved1 = p[21];
    info.idxReserved2 = p[22];
    return info;
}

void TIndexInfo::WriteTo(uint8_t* p) const
{
    StoreLE<uint32_t>(p, idxVersion);
    std::memcpy(p + 4, idxFieldName.data(), FieldNameSize);
    StoreLE<uint32_t>(p + 15, idxCount);
    p[19] = idxCaseSensitive;
    p[20] = idxAdvanced;
    p[21] = idxReserved1;
    p[22] = idxReserved2;
}

// The old form has no version or flags, so the version is fixed to idxVersionOld and the index
// counts as case-sensitive and not advanced; the reserved bytes keep their defaults of 0.
TIndexInfo TIndexInfo::ReadOldFrom(const uint8_t* p)
{
    TIndexInfo info;
    info.idxVersion = idxVersionOld;
    std::memcpy(info.idxFieldName.data(), p, FieldNameSize);
    info.idxCount = TByteReader(p + 11, 4).U32();
    info.idxCaseSensitive = 1;
    info.idxAdvanced = 0;
    return info;
}

// Writes only the 15 old-form bytes; the version and flags are not stored.
void TIndexInfo::WriteOldTo(uint8_t* p) const
{
    std::memcpy(p, idxFieldName.data(), FieldNameSize);
    StoreLE<uint32_t>(p + 11, idxCount);
}

// Opening

void TODFIndex::ReadHeader()
{
    // These defaults come before any check, so every early return and the catch below leave an
    // empty current-form index with its cursor at 0.
    FInfo = TIndexInfo {};
    FInfo.idxVersion = idxVersion3;
    FOffset = FStart + TIndexInfo::StoredSize;
    FOldForm = false;
    idxIndex = 0;
    if (!idxHandle)
        return;
    try {
        const int64_t available = idxHandle->Size() - FStart;
        uint8_t head[TIndexInfo::StoredSize] = {};
        auto refuse = [&](int64_t need) {
            qCWarning(lcOdf, "index: header cut short in \"%s\" (offset %lld, %lld of %lld bytes)",
                qUtf8Printable(FFileName), static_cast<long long>(FStart), static_cast<long long>(available),
                static_cast<long long>(need));
        };
        // Four bytes are needed before the form can be told apart; a shorter stream logs and stays
        // empty.
        if (available < 4)
            return refuse(4);
        idxHandle->SetPosition(FStart);
        idxHandle->ReadBuffer(head, 4);
        // Only exactly 0x00030000 selects the current form; any other first word is taken as the
        // start of an old-form field name, and the remaining 11 bytes complete head[0..14].
        if (TByteReader(head, 4).U32() == idxVersion3) {
            if (available < TIndexInfo::StoredSize)
                return refuse(TIndexInfo::StoredSize);
            idxHandle->ReadBuffer(head + 4, TIndexInfo::StoredSize - 4);
            FInfo = TIndexInfo::ReadFrom(head);
        } else {
            if (available < TIndexInfo::OldStoredSize)
                return refuse(TIndexInfo::OldStoredSize);
            idxHandle->ReadBuffer(head + 4, TIndexInfo::OldStoredSize - 4);
            FInfo = TIndexInfo::ReadOldFrom(head);
            FOldForm = true;
            // Old-form entries start 15 bytes after FStart instead of 23.
            FOffset = FStart + TIndexInfo::OldStoredSize;
        }
        // A count beyond the entries present counts only those.
        const int64_t entries = std::max<int64_t>(0, (available - (FOffset - FStart)) / 4);
        // Worked example: a 100-byte current-form file at FStart 0 holds (100 - 23) / 4 = 19 whole
        // entries, so a stored count of 25 becomes 19; in the old form it would hold (100 - 15) /
        // 4 = 21.
        if (int64_t(FInfo.idxCount) > entries) {
            qCWarning(lcOdf, "index: %u entries counted, %lld present in \"%s\" (offset %lld)", FInfo.idxCount,
                static_cast<long long>(entries), qUtf8Printable(FFileName), static_cast<long long>(FOffset));
            FInfo.idxCount = uint32_t(entries);
        }
    } catch (const EStreamError&) {
        // A read error midway resets everything to the empty defaults, so no partly read header
        // survives.
        FInfo = TIndexInfo {};
        FOffset = FStart + TIndexInfo::StoredSize;
        FOldForm = false;
    }
}

void TODFIndex::WriteHeader()
{
    uint8_t head[TIndexInfo::StoredSize];
    idxHandle->SetPosition(FStart);
    // The header is written back in the form it was read in, so FOffset and the entry positions
    // stay valid.
    if (FOldForm) {
        // An old-form index keeps its 15-byte header: its entries start at 15.
        FInfo.WriteOldTo(head);
        idxHandle->WriteBuffer(head, TIndexInfo::OldStoredSize);
    } else {
        FInfo.WriteTo(head);
        idxHandle->WriteBuffer(head, TIndexInfo::StoredSize);
    }
}

std::unique_ptr<TODFIndex> TODFIndex::Open(const QString& AName) { return OpenSub(AName, 0); }

std::unique_ptr<TODFIndex> TODFIndex::OpenSub(const QString& AName, int64_t AtPosition)
{
    std::unique_ptr<TODFIndex> index(new TODFIndex());
    index->FMemoryIndex = true;
    // A negative start position is treated as 0.
    index->FStart = std::max<int64_t>(0, AtPosition);
    index->FFileName = AName;
    try {
        auto file = std::make_unique<TCachedFileStream>(AName, fmOpenRead | fmShareDenyNone);
        // The raw pointer is taken before ownership moves into idxHandle; both then refer to the
        // same stream.
        index->FFileStream = file.get();
        index->idxHandle = std::move(file);
    } catch (const EStreamError&) {
        // A file that cannot be opened leaves idxHandle null, and ReadHeader then returns an empty
        // index.
        index->idxHandle.reset();
    }
    index->ReadHeader();
    return index;
}

std::unique_ptr<TODFIndex> TODFIndex::Load(const QString& AName)
{
    std::unique_ptr<TODFIndex> index(new TODFIndex());
    index->FFileName = AName;
    auto memory = std::make_unique<TMemoryStream>();
    {
        // The file stream is scoped so it is closed before the header is read from the memory
        // copy; open and read errors propagate to the caller.
        TFileStream file(AName, fmOpenRead | fmShareDenyNone);
        const int64_t size = file.Size();
        // The size is checked before anything is loaded, so an oversized file is never copied into
        // memory.
        if (size > MaxLoadSize)
            throw EReadError(QStringLiteral("index: \"%1\" is too large to load").arg(AName));
        memory->LoadFromStream(file);
    }
    index->idxHandle = std::move(memory);
    // False means this index accepts InsertAt and RemoveAt; its changes only reach the memory
    // stream.
    index->FMemoryIndex = false;
    index->ReadHeader();
    return index;
}

TODFIndex::~TODFIndex() = default; // a file stream pushes its changes to the file as it closes

QString TODFIndex::FieldName() const
{
    // Only the first 10 bytes are used; the 11th is the terminator slot.
    return AnsiArrayToStr(FInfo.idxFieldName.data(), TIndexInfo::FieldNameSize - 1);
}

// Positions

uint32_t TODFIndex::RecordAt(uint32_t Pos)
{
    // Positions are 1-based, so 0 and anything past the count return 0, as does a missing stream.
    if (Pos == 0 || Pos > FInfo.idxCount || !idxHandle)
        return 0;
    try {
        // Example: in the current form at FStart 0, position 3 is read at 23 + 4 * 2 = 31.
        idxHandle->SetPosition(FOffset + 4 * (int64_t(Pos) - 1));
        return idxHandle->ReadU32();
    } catch (const EStreamError&) {
        return 0;
    }
}

void TODFIndex::RecordsAt(uint32_t First, uint32_t Count, uint32_t* Out)
{
    // Entries are read directly into the uint32_t array, which only yields the right values on a
    // little-endian machine.
    static_assert(std::endian::native == std::endian::little, "entries are read in place");
    const int64_t offset = FOffset + 4 * (int64_t(First) - 1);
    const int64_t bytes = 4 * int64_t(Count);
    bool read = false;
    // The range check uses 64-bit arithmetic so that First + Count - 1 cannot wrap; e.g. First 2
    // and Count 3 cover positions 2..4, reading 12 bytes from offset FOffset + 4.
    if (idxHandle && First > 0 && uint64_t(First) + Count - 1 <= FInfo.idxCount && Count > 0) {
        // Only a file-backed index goes through the file handle, after confirming the file is long
        // enough for the whole block.
        if (FFileStream) {
            // From the file itself in one go: every change of this process's
            // streams is there before the change returns.
            read = offset + bytes <= FFileStream->Size() && FFileStream->Handle().PReadAll(Out, bytes, offset) == bytes;
        } else {
            try {
                idxHandle->SetPosition(offset);
                idxHandle->ReadBuffer(Out, bytes);
                read = true;
            } catch (const EStreamError&) {
            }
        }
    }
    // Any failure, an empty request or an out-of-range request falls back to the base class.
    if (!read)
        IODFIndexOrder::RecordsAt(First, Count, Out); // entry by entry, as RecordAt reads them
}

uint64_t TODFIndex::NextSerial()
{
    // The atomic counter gives each index a distinct serial even when indexes are created on
    // several threads; the first is 1.
    static std::atomic<uint64_t> serial { 0 };
    return ++serial;
}

// Own insertions and removals plus the file stream's own change count, so a change through either
// moves the sum.
uint64_t TODFIndex::Changes() const { return FChanges + (FFileStream ? FFileStream->Changes() : 0); }

uint32_t TODFIndex::Skip(uint32_t Num)
{
    if (FInfo.idxCount == 0)
        return 0; // Count - 1 would wrap
    // The addition is done in 64 bits so that a large Num cannot wrap. Example: count 5, cursor 3
    // and Num 4 gives min(7, 4) = 4, and position 5 is returned.
    idxIndex = uint32_t(std::min<uint64_t>(uint64_t(idxIndex) + Num, FInfo.idxCount - 1));
    return RecordAt(idxIndex + 1);
}

void TODFIndex::InsertAt(uint32_t APosition, uint32_t ARecNo)
{
    // A full count of UINT32_MAX is refused because incrementing it would wrap to 0.
    if (FMemoryIndex || !idxHandle || APosition == 0 || APosition > uint64_t(FInfo.idxCount) + 1
        || FInfo.idxCount == UINT32_MAX)
        return;
    const int64_t gap = FOffset + 4 * (int64_t(APosition) - 1);
    // StreamOpenGap and StreamCloseGap take 32-bit offsets, so a gap beyond that range is not
    // attempted.
    if (gap > int64_t(UINT32_MAX))
        return;
    try {
        // The change counter moves before the stream is touched, so even a change that fails
        // partway is reported by Changes.
        ++FChanges;
        // The entries from the gap onward move up by 4 bytes; the new entry fills the freed slot,
        // and only then do the count and header grow.
        StreamOpenGap(*idxHandle, uint32_t(gap), 4);
        idxHandle->SetPosition(gap);
        idxHandle->WriteU32(ARecNo);
        ++FInfo.idxCount;
        WriteHeader();
    } catch (const EStreamError&) {
        // the entries stay as far as the stream took them
    }
}

void TODFIndex::RemoveAt(uint32_t APosition)
{
    if (FMemoryIndex || !idxHandle || APosition == 0 || APosition > FInfo.idxCount)
        return;
    const int64_t gap = FOffset + 4 * (int64_t(APosition) - 1);
    if (gap > int64_t(UINT32_MAX))
        return;
    try {
        ++FChanges;
        // The later entries move down over the removed one, then the count and header shrink by
        // one.
        StreamCloseGap(*idxHandle, uint32_t(gap), 4);
        --FInfo.idxCount;
        WriteHeader();
    } catch (const EStreamError&) {
    }
}

// Comparisons

namespace {

std::string_view ZeroTerminated(const uint8_t* p)
{
    // A null pointer gives an empty view instead of being read.
    const char* text = reinterpret_cast<const char*>(p);
    return text ? std::string_view(text) : std::string_view();
}

} // namespace

int32_t TODFIndex::StrCompEx(const uint8_t* Str1, const uint8_t* Str2)
{
    return odfkeys::CompareBytes(ZeroTerminated(Str1), ZeroTerminated(Str2));
}

int32_t TODFIndex::StrICompEx(const uint8_t* Str1, const uint8_t* Str2)
{
    return odfkeys::CompareBytesI(ZeroTerminated(Str1), ZeroTerminated(Str2));
}

int32_t TODFIndex::ExStrComp(const uint8_t* st1, const uint8_t* st2) { return StrICompEx(st1, st2); }

int32_t TODFIndex::idxVietStrComp(const char16_t* wst1, const char16_t* wst2) { return VietStrComp(wst1, wst2); }

int32_t TODFIndex::idxVietStrIComp(const char16_t* wst1, const char16_t* wst2) { return VietStrIComp(wst1, wst2); }

// Key helpers

namespace odfkeys {

int32_t CompareBytes(std::string_view a, std::string_view b)
{
    // Returns the difference of the first unequal bytes. If one key is a prefix of the other, the
    // next byte of the longer key decides the sign: "AB" against "ABC" gives -'C', which is -67.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t ca = uint8_t(a[i]);
        const uint8_t cb = uint8_t(b[i]);
        if (ca != cb)
            return int32_t(ca) - int32_t(cb);
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -int32_t(uint8_t(b[n])) : int32_t(uint8_t(a[n]));
}

int32_t CompareBytesI(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // As CompareBytes, but each byte is passed through FoldByte first, including the byte that
        // decides a prefix case.
        const uint8_t ca = FoldByte(uint8_t(a[i]));
        const uint8_t cb = FoldByte(uint8_t(b[i]));
        if (ca != cb)
            return int32_t(ca) - int32_t(cb);
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -int32_t(FoldByte(uint8_t(b[n]))) : int32_t(FoldByte(uint8_t(a[n])));
}

namespace {

template<bool Fold>
int32_t CompareUnitViews(QStringView a, QStringView b)
{
    // One template serves both CompareUnits and CompareUnitsI; Fold is resolved at compile time,
    // so the unfolded version does no folding work.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        if constexpr (Fold) {
            ca = FoldUnit(ca);
            cb = FoldUnit(cb);
        }
        if (ca != cb)
            return int32_t(ca) - int32_t(cb);
    }
    if (a.size() == b.size())
        return 0;
    // A prefix is decided as in CompareBytes, with the extra unit folded whenever the whole
    // comparison is.
    auto unit = [](QChar c) { return Fold ? FoldUnit(c.unicode()) : c.unicode(); };
    return a.size() < b.size() ? -int32_t(unit(b[n])) : int32_t(unit(a[n]));
}

} // namespace

int32_t CompareUnits(QStringView a, QStringView b) { return CompareUnitViews<false>(a, b); }
int32_t CompareUnitsI(QStringView a, QStringView b) { return CompareUnitViews<true>(a, b); }

std::string_view BoundedBytes(const char* text, size_t max)
{
    if (!text)
        return {};
    // Example: with max 11 and "NAME" followed by a 0 byte, the view is 4 bytes long; with no 0
    // byte in the first 11, it is all 11.
    const void* zero = std::memchr(text, 0, max);
    return std::string_view(text, zero ? size_t(static_cast<const char*>(zero) - text) : max);
}

QStringView BoundedUnits(const char16_t* text, size_t max)
{
    if (!text)
        return {};
    size_t n = 0;
    // Stops at the first 0 unit or at max, whichever comes first, like BoundedBytes.
    while (n < max && text[n] != 0)
        ++n;
    return QStringView(text, qsizetype(n));
}

void AppendByteForm(std::string& out, std::string_view text, bool fold)
{
    if (!fold) {
        out.append(text);
        return;
    }
    for (char c : text)
        out.push_back(char(FoldByte(uint8_t(c))));
}

void AppendUnitForm(std::string& out, QStringView text, bool fold)
{
    for (QChar ch : text) {
        const char16_t c = fold ? FoldUnit(ch.unicode()) : ch.unicode();
        // The high byte is written first, so comparing the bytes in order gives the same result as
        // comparing the units: 0x1EA1 becomes 0x1E then 0xA1.
        out.push_back(char(c >> 8));
        out.push_back(char(c & 0xFF));
    }
}

void AppendVietForm(std::string& out, QStringView text, bool caseSensitive)
{
    const QString key = VietSortKeyStr(text.toString());
    if (caseSensitive) {
        AppendUnitForm(out, key, false);
        return;
    }
    // Case-insensitive form: the folded key, two zero bytes, then the unfolded key, so texts that
    // are equal after folding are ordered by their case.
    AppendUnitForm(out, key, true);
    out.push_back('\0');
    out.push_back('\0');
    AppendUnitForm(out, key, false);
}

uint64_t NumberForm(double value)
{
    // -0.0 compares equal to 0, and the assignment turns it into +0.0, so both give one form.
    if (value == 0)
        value = 0; // -0 and +0 are one value
    uint64_t bits;
    // Flipping the sign bit lifts positive numbers above negative ones; inverting all bits of a
    // negative number reverses its order. For example, 1.0 (0x3FF0000000000000) becomes
    // 0xBFF0000000000000, while -1.0 becomes 0x400FFFFFFFFFFFFF, which is lower.
    std::memcpy(&bits, &value, sizeof(bits));
    // Negative numbers reverse their order, positive ones go above them.
    return (bits & (uint64_t(1) << 63)) ? ~bits : (bits | (uint64_t(1) << 63));
}

uint64_t DateForm(uint16_t year, uint8_t month, uint8_t day)
{
    // The year is in the high bits, then the month, then the day, so the unsigned order of the
    // numbers follows the calendar order as long as month and day fit in 8 bits.
    return (uint64_t(year) << 16) | (uint64_t(month) << 8) | day;
}

} // namespace odfkeys

} // namespace mirelo
