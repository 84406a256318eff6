// Index files: building an index from a key file (TODFIndex::Create).
//
// Every key kind is turned into a sort form (odf_index_keys.h) whose plain
// order is the kind's order. When the forms of all keys fit in the memory
// limit they are sorted in memory, stably, so equal keys keep the order of
// the key file (record order). Otherwise the key file is sorted on the file
// itself with a quicksort that holds one or two key records at a time.

#include "odf/odf_index.h"

#include "base/general_types.h"
#include "odf/odf_format.h"
#include "odf/odf_index_keys.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace mirelo {

namespace {

// The default limit is 64 MiB; it is atomic so it can be read and set from any thread, and
// SetSortMemoryLimit caps it at 2^31 bytes.
std::atomic<size_t> gSortMemoryLimit { size_t(64) * 1024 * 1024 };

// Reads the key records of one kind and gives their sort forms.
class TKeyForms {
public:
    // The record size comes from IndexKeyRecordSize, which gives 0 for an unknown kind; Create
    // rejects such kinds before building this.
    TKeyForms(uint8_t kind, bool caseSensitive)
        : FKind(kind)
        , FCaseSensitive(caseSensitive)
        , FRecordSize(IndexKeyRecordSize(kind))
    {
    }

    int32_t RecordSize() const { return FRecordSize; }
    // Text kinds give byte-string forms that are compared in byte order; number and date kinds
    // give a uint64_t compared as an integer.
    bool Textual() const { return FKind != idxKindNumber && FKind != idxKindDate; }

    // Appends the text form of a record to out, or answers its number form.
    uint64_t Form(const uint8_t* record, std::string& out) const
    {
        // The first 4 bytes of every key record hold the record number (Position); the key follows
        // them.
        const uint8_t* key = record + 4;
        switch (FKind) {
        case idxKindString:
        case idxKindAdvancedString: {
            // An advanced 8-bit key always ignores case; a plain one folds only when the index is
            // not case-sensitive.
            const bool fold = FKind == idxKindAdvancedString || !FCaseSensitive;
            odfkeys::AppendByteForm(out, odfkeys::BoundedBytes(reinterpret_cast<const char*>(key), 256), fold);
            return 0;
        }
        case idxKindWide:
        case idxKindVietWide: {
            // Each unit is decoded from its two stored bytes into a char16_t array that
            // BoundedUnits can read; the text ends at the first zero unit or after 256 units.
            char16_t units[TIdxWideRec::ContentsSize];
            for (int32_t i = 0; i < TIdxWideRec::ContentsSize; ++i)
                units[i] = char16_t(TByteReader(key + 2 * i, 2).U16());
            const QStringView text = odfkeys::BoundedUnits(units, TIdxWideRec::ContentsSize);
            if (FKind == idxKindWide)
                odfkeys::AppendUnitForm(out, text, true);
            else
                odfkeys::AppendVietForm(out, text, FCaseSensitive);
            return 0;
        }
        case idxKindNumber:
            return odfkeys::NumberForm(Real48ToDouble(key));
        default: // idxKindDate
            // The date key is stored as a two-byte year, then a month byte and a day byte.
            return odfkeys::DateForm(TByteReader(key, 2).U16(), key[2], key[3]);
        }
    }

private:
    uint8_t FKind;
    bool FCaseSensitive;
    int32_t FRecordSize;
};

// One key in the in-memory sort. Number holds the number or date form; Offset and Length locate a
// text form in the shared arena; Position is the record number that ends up in the index.
struct TSortEntry {
    uint64_t Number = 0;
    uint32_t Offset = 0; // the text form in the arena
    uint32_t Length = 0;
    uint32_t Position = 0;
};

// Sorts in memory; false (and nothing sorted) when the forms pass the limit.
bool SortInMemory(TStream& keys, uint32_t count, const TKeyForms& forms, size_t limit, std::vector<uint32_t>& sorted)
{
    // This is a cheap early exit: if the entries alone would pass the limit, no key file is read.
    if (uint64_t(count) * sizeof(TSortEntry) > limit)
        return false;
    std::vector<TSortEntry> entries;
    entries.reserve(count);
    std::string arena;
    const int32_t size = forms.RecordSize();
    // This is the number of records per read of about 1 MiB, but never less than one. For example,
    // 260-byte records give 1048576 / 260 = 4032 records per read, and 516-byte records give 2032.
    const uint32_t chunk = std::max<uint32_t>(1, uint32_t((1 << 20) / size));
    std::vector<uint8_t> buffer(size_t(chunk) * size);
    keys.SetPosition(0);
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(chunk, count - done);
        keys.ReadBuffer(buffer.data(), int64_t(n) * size);
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* record = buffer.data() + size_t(k) * size;
            TSortEntry e;
            e.Position = TByteReader(record, 4).U32();
            e.Offset = uint32_t(arena.size());
            // Offset is taken before the form is appended and Length after it, so number and date
            // kinds, which append nothing, get Length 0.
            e.Number = forms.Form(record, arena);
            e.Length = uint32_t(arena.size() - e.Offset);
            entries.push_back(e);
        }
        done += n;
        // The limit is checked once per chunk, so the arena can pass it by up to one chunk of
        // forms before the sort gives up; sorted is still untouched at that point.
        if (arena.size() + entries.size() * sizeof(TSortEntry) > limit)
            return false;
    }
    // The arena pointer is taken only once all forms are appended, because appending can
    // reallocate the arena.
    const char* base = arena.data();
    if (forms.Textual()) {
        // A stable sort keeps equal keys in key-file order. string_view compares chars as unsigned
        // char, which is the same order CompareForms uses.
        std::stable_sort(entries.begin(), entries.end(), [base](const TSortEntry& a, const TSortEntry& b) {
            return std::string_view(base + a.Offset, a.Length) < std::string_view(base + b.Offset, b.Length);
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(),
            [](const TSortEntry& a, const TSortEntry& b) { return a.Number < b.Number; });
    }
    sorted.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        sorted[i] = entries[i].Position;
    return true;
}

// The quicksort on the key file: record k (1-based) lies at (k - 1) x size.
class TFileSorter {
public:
    TFileSorter(TStream& keys, const TKeyForms& forms)
        : FKeys(keys)
        , FForms(forms)
        , FSize(forms.RecordSize())
        , FA(size_t(FSize))
        , FB(size_t(FSize))
    {
    }

    // lo and hi are inclusive 1-based record numbers. The pivot is a copied value, not a position,
    // so exchanges that move the pivot's record do not change it.
    void Sort(int64_t lo, int64_t hi)
    {
        // Recurse into the smaller part and loop on the larger, so the depth stays logarithmic.
        while (lo < hi) {
            std::string pivot;
            uint64_t pivotNumber = Load((lo + hi) / 2, FA, pivot);
            int64_t i = lo;
            int64_t j = hi;
            std::string form;
            do {
                // Every comparison reads the record again from the stream. The i < hi and j > lo
                // bounds keep the scans inside the range.
                while (i < hi && Compare(Load(i, FA, form), form, pivotNumber, pivot) < 0)
                    ++i;
                while (j > lo && Compare(pivotNumber, pivot, Load(j, FA, form), form) < 0)
                    --j;
                if (i <= j) {
                    Exchange(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // For example, with lo=1 and hi=10, a partition ending at j=4 and i=6 recurses on 1..4
            // (3 apart) and loops on 6..10.
            if (j - lo < hi - i) {
                if (lo < j)
                    Sort(lo, j);
                lo = i;
            } else {
                if (i < hi)
                    Sort(i, hi);
                hi = j;
            }
        }
    }

private:
    uint64_t Load(int64_t k, std::vector<uint8_t>& record, std::string& form)
    {
        FKeys.SetPosition((k - 1) * FSize);
        FKeys.ReadBuffer(record.data(), FSize);
        // Form appends to its output, so the string is cleared first.
        form.clear();
        return FForms.Form(record.data(), form);
    }

    int32_t Compare(uint64_t an, const std::string& a, uint64_t bn, const std::string& b) const
    {
        if (FForms.Textual())
            return odfkeys::CompareForms(a, b);
        return an < bn ? -1 : (an > bn ? 1 : 0);
    }

    // Whole records are swapped, key and record number together. FA may be overwritten here
    // because the pivot is held in its own variables.
    void Exchange(int64_t i, int64_t j)
    {
        if (i == j)
            return;
        FKeys.SetPosition((i - 1) * FSize);
        FKeys.ReadBuffer(FA.data(), FSize);
        FKeys.SetPosition((j - 1) * FSize);
        FKeys.ReadBuffer(FB.data(), FSize);
        FKeys.SetPosition((i - 1) * FSize);
        FKeys.WriteBuffer(FB.data(), FSize);
        FKeys.SetPosition((j - 1) * FSize);
        FKeys.WriteBuffer(FA.data(), FSize);
    }

    TStream& FKeys;
    const TKeyForms& FForms;
    int32_t FSize;
    std::vector<uint8_t> FA;
    std::vector<uint8_t> FB;
};

} // namespace

size_t TODFIndex::SortMemoryLimit() { return gSortMemoryLimit.load(); }

// Capping the limit keeps the arena, whose offsets are stored as 32 bits, far below 4 GiB.
void TODFIndex::SetSortMemoryLimit(size_t bytes) { gSortMemoryLimit.store(std::min<size_t>(bytes, size_t(1) << 31)); }

std::unique_ptr<TODFIndex> TODFIndex::Create(const QString& AField, const QString& AName, const QString& ATemp,
    uint32_t MaxRec, uint8_t RecType, bool CaseSensitive)
{
    // An unknown kind would give a record size of 0.
    if (RecType > idxLastKind)
        throw EConvertError(QStringLiteral("index: unknown key kind %1").arg(RecType));
    const TKeyForms forms(RecType, CaseSensitive);
    // The size is computed in 64 bits, because MaxRec times 516 can overflow 32 bits.
    const int64_t keyBytes = int64_t(MaxRec) * forms.RecordSize();

    // The record numbers in key order: in memory, or read back from the sorted key file.
    std::vector<uint32_t> sorted;
    std::unique_ptr<TCachedFileStream> sortedFile;
    {
        TFileStream keys(ATemp, fmOpenReadWrite);
        if (keys.Size() < keyBytes)
            throw EReadError(
                QStringLiteral("index: the key file \"%1\" holds fewer than %2 keys").arg(ATemp).arg(MaxRec));
        // With zero or one key the order is already known, so the record numbers are read directly
        // from the start of the key file.
        if (MaxRec < 2) {
            keys.SetPosition(0);
            for (uint32_t k = 0; k < MaxRec; ++k)
                sorted.push_back(keys.ReadU32());
        } else if (!SortInMemory(keys, MaxRec, forms, SortMemoryLimit(), sorted)) {
            // The partial vector is released so its memory is free during the file sort.
            sorted.clear();
            sorted.shrink_to_fit();
            sortedFile = std::make_unique<TCachedFileStream>(ATemp, fmOpenReadWrite);
        }
    }
    if (sortedFile) {
        // The sort reorders the key records in place inside the key file (ATemp).
        TFileSorter(*sortedFile, forms).Sort(1, MaxRec);
        if (!sortedFile->Flush())
            throw EWriteError(QStringLiteral("index: cannot write the key file \"%1\"").arg(ATemp));
    }

    std::unique_ptr<TODFIndex> index(new TODFIndex());
    TIndexInfo& info = index->FInfo;
    info.idxVersion = idxVersion3;
    StrToAnsiArray(AField, info.idxFieldName.data(), TIndexInfo::FieldNameSize - 1);
    info.idxCount = MaxRec;
    info.idxCaseSensitive = CaseSensitive ? 1 : 0;
    info.idxAdvanced = (RecType == idxKindAdvancedString || RecType == idxKindVietWide) ? 1 : 0;
    index->FStart = 0;
    // The record numbers start right after the stored header.
    index->FOffset = TIndexInfo::StoredSize;
    index->FOldForm = false;
    index->idxIndex = 0;
    index->FMemoryIndex = false;

    auto out = std::make_unique<TCachedFileStream>(AName, fmCreate);
    uint8_t head[TIndexInfo::StoredSize];
    info.WriteTo(head);
    out->WriteBuffer(head, sizeof(head));
    std::vector<uint8_t> block;
    block.reserve(64 * 1024);
    // Record numbers are gathered as 4-byte little-endian values and written in 64 KiB blocks,
    // which hold 16384 numbers each.
    auto put = [&block, &out](uint32_t record) {
        uint8_t bytes[4];
        StoreLE<uint32_t>(bytes, record);
        block.insert(block.end(), bytes, bytes + 4);
        if (block.size() >= 64 * 1024) {
            out->WriteBuffer(block.data(), int64_t(block.size()));
            block.clear();
        }
    };
    if (sortedFile) {
        const int32_t size = forms.RecordSize();
        for (uint32_t k = 0; k < MaxRec; ++k) {
            // Here k is 0-based; the record number is the first 4 bytes of the k-th sorted record.
            sortedFile->SetPosition(int64_t(k) * size);
            put(sortedFile->ReadU32());
        }
        sortedFile.reset();
    } else {
        for (uint32_t record : sorted)
            put(record);
    }
    // This writes the last, partly filled block, which may be empty.
    out->WriteBuffer(block.data(), int64_t(block.size()));
    if (!out->Flush())
        throw EWriteError(QStringLiteral("index: cannot write \"%1\"").arg(AName));
    // The index owns the stream through idxHandle, and FFileStream points to the same object
    // without owning it.
    index->FFileStream = out.get();
    index->idxHandle = std::move(out);
    return index;
}

} // namespace mirelo
