// TODFFile: building, choosing and dropping the active index, and keeping it
// in step with an appended record.

#include "odf/odf_file.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "odf/odf_filter.h"
#include "odf/odf_index.h"
#include "odf/odf_index_keys.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream.h"


#include <algorithm>
#include <cstring>
#include <vector>

namespace mirelo {

namespace {

// The temporary key file of a build: the file "odf" in a new folder of the
// system's temporary folder that only this user can enter, removed with the
// folder when the build ends, however it ends.
class TKeyFile {
public:
    TKeyFile()
        : FDir(QStringLiteral("odf"))
    {
    }

    // IndexOn checks this before it writes any keys, so a folder that could not be made ends the
    // build with -1.
    bool IsValid() const { return FDir.Valid(); }
    QString Path() const { return FDir.FilePath(QStringLiteral("odf")); }

private:
    platform::TTempFolder FDir;
};

// Key records appended to the key file through a buffer, field by field.
class TKeyWriter {
public:
    // The buffer is reserved for just under one block plus one wide key record. That is the most
    // it can hold before EndRecord flushes it, so it never grows past the reservation.
    explicit TKeyWriter(const QString& path)
        : FFile(path, fmCreate)
    {
        FBuffer.reserve(kBlock + TIdxWideRec::StoredSize);
    }

    // Always little-endian, whatever the host's byte order.
    void U32(uint32_t v)
    {
        uint8_t bytes[4];
        StoreLE<uint32_t>(bytes, v);
        Bytes(bytes, 4);
    }
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        FBuffer.insert(FBuffer.end(), b, b + n);
    }
    // The block size is checked only when a record is complete, so a flush always writes whole key
    // records.
    void EndRecord()
    {
        if (FBuffer.size() >= kBlock)
            Flush();
    }
    // Writes what is pending and empties the buffer; with nothing pending it writes zero bytes.
    void Flush()
    {
        FFile.WriteBuffer(FBuffer.data(), int64_t(FBuffer.size()));
        FBuffer.clear();
    }

private:
    static constexpr size_t kBlock = 1 << 20;
    TFileStream FFile;
    std::vector<uint8_t> FBuffer;
};

// The key kind of a field type and the options; -1 for a field that cannot be indexed.
int32_t KeyKind(uint8_t type, TIndexOptions options)
{
    // The advanced option changes only the string kinds. Every numeric type and the logical type
    // share the number kind.
    const bool advanced = (options & idxo_Advanced) != 0;
    switch (type) {
    case odfString:
    case odfChar:
        return advanced ? idxKindAdvancedString : idxKindString;
    case odfByte:
    case odfWord:
    case odfSmallInt:
    case odfLongInt:
    case odfReal:
    case odfLogical:
    case odfDouble:
        return idxKindNumber;
    case odfDate:
        return idxKindDate;
    case odfWideString:
        return advanced ? idxKindVietWide : idxKindWide;
    default:
        return -1; // memo fields have no key
    }
}

} // namespace

// Null when there is no indexer or when the indexer is not a TODFIndex.
TODFIndex* TODFFile::Indexer() const { return dynamic_cast<TODFIndex*>(odfIndexer.get()); }

// An archived table whose header says it is indexed counts as indexed even when no indexer is
// loaded.
bool TODFFile::Indexing() const { return odfIndexer || (FArchived && archivedHeader.hdaIndexed != 0); }

QString TODFFile::IndexFieldname() const
{
    if (odfIndexer)
        return odfIndexer->FieldName();
    // The name comes from the fixed header array, read without its last byte.
    if (FArchived && archivedHeader.hdaIndexed)
        return AnsiArrayToStr(archivedHeader.hdaIndexFieldname.data(), TODAHeader::IndexFieldnameSize - 1);
    return {};
}

// Gives -1 when there is no index, when the name is empty, or when the name is not a field of the
// table.
int32_t TODFFile::GetIndexFieldType() const
{
    if (!odfIndexer && !(FArchived && archivedHeader.hdaIndexed))
        return -1;
    const QString name = IndexFieldname();
    const TStructItem* field = name.isEmpty() ? nullptr : GetStructOfName(name);
    return field ? field->FieldType() : -1;
}

// Resets order first, so on false (no index) the caller gets a default order.
bool TODFFile::SearchOrder(TSearchOrder& order) const
{
    order = TSearchOrder {};
    bool caseSensitive = false;
    if (odfIndexer) {
        caseSensitive = odfIndexer->CaseSensitive();
        order.Advanced = odfIndexer->Advanced();
    } else if (FArchived && archivedHeader.hdaIndexed) {
        caseSensitive = archivedHeader.hdaIndexCaseSensitive != 0;
        order.Advanced = archivedHeader.hdaIndexAdvanced != 0;
    } else {
        return false;
    }
    const QString name = IndexFieldname();
    order.Field = name.isEmpty() ? nullptr : GetStructOfName(name);
    // The stored case flag is the option as asked; the advanced 8-bit order
    // and the plain UTF-16 order always ignore case.
    const uint8_t type = order.Field ? order.Field->FieldType() : uint8_t(odfString);
    if (type == odfWideString)
        order.CaseSensitive = caseSensitive && order.Advanced;
    else if (type == odfString || type == odfChar)
        order.CaseSensitive = caseSensitive && !order.Advanced;
    else
        order.CaseSensitive = caseSensitive;
    return true;
}

void TODFFile::DropIndex()
{
    odfIndexer.reset();
    // On an archived indexed table this still gives the archived index field's type.
    FIndexFieldType = GetIndexFieldType();
    // The current record stays; without a filter its position is its record number again.
    if (!(odfFilter && FUseFilter))
        FPosition = CurrentRecord;
}

void TODFFile::RemoveIndex()
{
    if (odfState != 0)
        return;
    // Writes any pending record before the index goes; the result is not checked.
    WriteBack();
    DropIndex();
}

// A null index leaves the table with no index and gives false, but the move to position 1 happens
// either way.
bool TODFFile::ActivateIndex(std::unique_ptr<TODFIndex> AIndex)
{
    odfIndexer = std::move(AIndex);
    FIndexFieldType = GetIndexFieldType();
    MoveWithoutChecks(1);
    return odfIndexer != nullptr;
}

bool TODFFile::SetIndex(const QString& AName, bool InMemory)
{
    if (odfState != 0)
        return false;
    WriteBack();
    odfIndexer.reset();
    std::unique_ptr<TODFIndex> index;
    // Only Load is guarded here; a table left without an index gives false through ActivateIndex.
    if (InMemory) {
        try {
            index = TODFIndex::Load(AName);
        } catch (const EStreamError&) {
            index.reset(); // the table stays without an index
        }
    } else {
        index = TODFIndex::Open(AName);
    }
    return ActivateIndex(std::move(index));
}

bool TODFFile::SetInFileIndex(const QString& AName, int64_t AtPosition)
{
    if (odfState != 0)
        return false;
    WriteBack();
    odfIndexer.reset();
    return ActivateIndex(TODFIndex::OpenSub(AName, AtPosition));
}

int32_t TODFFile::IndexOn(const QString& Field, const QString& AName, TIndexOptions Options)
{
    if (odfState != 0)
        return -1;
    WriteBack();
    // The table loses its index before the field is checked, so an unsuitable field still leaves
    // the table without one.
    DropIndex();
    TStructItem* field = GetStructOfName(Field);
    const int32_t kind = field ? KeyKind(field->FieldType(), Options) : -1;
    if (kind < 0)
        return -1;
    odfFilter.reset();

    const bool caseSensitive = (Options & idxo_CaseSensitive) != 0;
    const QString fieldName = field->Fieldname();
    // The path is expanded so it can be compared with the files of open tables.
    const QString indexPath = platform::ExpandFileName(AName);
    // From here on the table has neither index nor filter; whatever happens, it ends on position 1.
    struct TBackToFirst {
        TODFFile& Table;
        ~TBackToFirst() { Table.MoveWithoutChecks(1); }
    } backToFirst { *this };

    if (IsOpenTableFile(indexPath))
        return -1; // never replace a table or memo file that is in use
    TKeyFile keyFile;
    if (!keyFile.IsValid())
        return -1;

    std::unique_ptr<TODFIndex> index;
    try {
        uint32_t written = 0;
        {
            TKeyWriter keys(keyFile.Path());
            const uint8_t type = field->FieldType();
            // Covers every stored record from 1 to hdfRecNum and never checks the delete flag.
            for (uint32_t record = 1; record <= odfHeader.hdfRecNum; ++record) {
                // Straight to the record: no filter, index or relation is involved.
                CurrentRecord = record;
                FPosition = record;
                ReadCurrent();
                bool blank = false;
                switch (kind) {
                case idxKindString:
                case idxKindAdvancedString: {
                    TIdxRec rec;
                    rec.Position = record;
                    if (type == odfChar) {
                        rec.Contents[0] = char(field->fc());
                    } else {
                        // Takes no more bytes than the field's size, so a field without a
                        // terminating zero does not run past its end.
                        const std::string_view text = odfkeys::BoundedBytes(
                            reinterpret_cast<const char*>(field->fs()), field->FieldSize());
                        std::memcpy(rec.Contents, text.data(), text.size());
                    }
                    // A handler can rewrite the key before it is judged blank and written.
                    if (OnStringIndex)
                        OnStringIndex(this, fieldName, rec);
                    blank = rec.Contents[0] == 0;
                    if (!(blank && FIdxRemoveBlank)) {
                        keys.U32(rec.Position);
                        keys.Bytes(rec.Contents, TIdxRec::ContentsSize);
                    }
                    break;
                }
                case idxKindWide:
                case idxKindVietWide: {
                    TIdxWideRec rec;
                    rec.Position = record;
                    // Keeps at most ContentsSize-1 units of text, so the last unit of the array
                    // never holds text.
                    const QString text = field->fu().left(TIdxWideRec::ContentsSize - 1);
                    std::memcpy(rec.Contents, text.utf16(), size_t(text.size()) * 2);
                    if (OnWideStringIndex)
                        OnWideStringIndex(this, fieldName, rec);
                    blank = rec.Contents[0] == 0;
                    if (!(blank && FIdxRemoveBlank)) {
                        keys.U32(rec.Position);
                        // All units of the array are written, not just the text, so every wide key
                        // record has the same length.
                        for (char16_t unit : rec.Contents) {
                            uint8_t bytes[2];
                            StoreLE<uint16_t>(bytes, uint16_t(unit));
                            keys.Bytes(bytes, 2);
                        }
                    }
                    break;
                }
                case idxKindNumber: {
                    TIdxRecNum rec;
                    rec.Position = record;
                    // Logical keys: true before false.
                    const double value = type == odfLogical ? (field->flog() ? 0.0 : 1.0) : field->GetDataValue();
                    DoubleToReal48(value, rec.Value);
                    if (OnNumberIndex)
                        OnNumberIndex(this, fieldName, rec);
                    keys.U32(rec.Position);
                    // The key is stored as 6-byte Real48. Number and date keys are never treated
                    // as blank.
                    keys.Bytes(rec.Value, sizeof(rec.Value));
                    break;
                }
                default: { // idxKindDate
                    uint8_t date[TODFDate::StoredSize];
                    field->fd().WriteTo(date);
                    keys.U32(record);
                    keys.Bytes(date, sizeof(date));
                    break;
                }
                }
                // This counts only the records written to the key file, and Create receives this
                // count.
                if (!(blank && FIdxRemoveBlank))
                    ++written;
                keys.EndRecord();
            }
            // Writes the last partial block. The closing brace then closes the key file before
            // Create reads it.
            keys.Flush();
        }
        // Builds the index file from the key file using the kind and the case flag that was asked
        // for.
        index = TODFIndex::Create(fieldName, indexPath, keyFile.Path(), written, uint8_t(kind), caseSensitive);
    } catch (const EStreamError&) {
        return -1; // a key file or index file that cannot be made, written or read
    }
    odfIndexer = std::move(index);
    FIndexFieldType = GetIndexFieldType();
    return 0;
}

// Binary-searches the index for the first position whose key is greater than ASt, then inserts the
// last record number there. For keys a, b, b, c and ASt "b", lo ends at 4, so the new record comes
// after both b keys and before c.
int64_t TODFFile::UpdateStrIndex(const QString& ASt)
{
    if (odfState != 0 || !odfIndexer)
        return -1;
    TSearchOrder order;
    SearchOrder(order);
    const TStructItem* field = order.Field;
    if (!field)
        return -1;

    // The comparison the index was built with, of the key at the probed
    // position against ASt.
    std::function<int32_t()> compare;
    char sought8[256];
    // The sought text becomes at most 255 bytes of 8-bit text for the string comparisons.
    StrToAnsiArray(ASt, sought8, 255);
    const std::string_view sought(sought8);
    const QString soughtWide = ASt;
    switch (field->FieldType()) {
    case odfString:
    case odfChar:
        compare = [field, sought, cs = order.CaseSensitive] {
            char one[1];
            std::string_view key;
            if (field->FieldType() == odfChar) {
                one[0] = char(field->fc());
                // A zero character gives an empty key, which sorts like a blank string.
                key = std::string_view(one, one[0] ? 1 : 0);
            } else {
                key = odfkeys::BoundedBytes(reinterpret_cast<const char*>(field->fs()), field->FieldSize());
            }
            return cs ? odfkeys::CompareBytes(key, sought) : odfkeys::CompareBytesI(key, sought);
        };
        break;
    case odfWideString:
        compare = [field, &soughtWide, order] {
            const QString key = field->fu();
            if (order.Advanced)
                return order.CaseSensitive ? VietStrComp(key, soughtWide) : VietStrIComp(key, soughtWide);
            // A plain wide index always compares without case, matching the rule in SearchOrder.
            return odfkeys::CompareUnitsI(key, soughtWide);
        };
        break;
    default:
        // Numbers and dates are compared as texts from GetDataStr, unit by unit.
        compare = [field, &soughtWide] { return odfkeys::CompareUnits(field->GetDataStr(), soughtWide); };
        break;
    }

    // Over the index's own positions, whatever filter is in use.
    TFollowLater follow(*this);
    const bool useFilter = FUseFilter;
    // With the filter off, MoveTo positions are the index's own positions; the flag is restored
    // after the search.
    FUseFilter = false;
    int64_t lo = 1;
    int64_t hi = odfIndexer->Count();
    while (lo <= hi) {
        const int64_t p = (lo + hi) / 2;
        MoveTo(uint32_t(p), true, true);
        // Keys equal to ASt move the search to the right, which makes lo the upper bound.
        if (compare() <= 0)
            lo = p + 1;
        else
            hi = p - 1;
    }
    FUseFilter = useFilter;
    odfIndexer->InsertAt(uint32_t(lo), odfHeader.hdfRecNum);
    return lo;
}

} // namespace mirelo
