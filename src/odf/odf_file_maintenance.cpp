// TODFFile: whole-table operations — copying the field list into a new
// table, moving records between tables and writing the packed read-only
// archive. Compacting is in odf_file_compact.cpp.

#include "odf/odf_file.h"

#include "base/general_types.h"
#include "odf/odf_log.h"
#include "platform/byte_reader.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cstring>
#include <utility>
#include <vector>

namespace mirelo {

bool TODFFile::CopyStructureTo(const QString& AName)
{
    if (!odfStructure)
        return false;
    auto list = std::make_unique<TODFStructure>();
    for (int32_t i = 0; i < odfStructure->Count(); ++i) {
        const TStructItem* item = odfStructure->Fields(i);
        if (item->UsedField())
            list->AddItem(std::make_unique<TStructItem>(item->FieldInfo()));
    }
    list->UpdatePosition();
    auto table = CreateNew(AName, std::move(list));
    return table->State() != -1; // closed again at once; its destructor writes the header
}

namespace {

bool IsNumberType(uint8_t type)
{
    return (type >= odfByte && type <= odfReal) || type == odfDouble;
}

// A number into a number field: integer types rounded (halves to even) and
// cut to their width, the real types as they are.
void SetNumber(TStructItem& target, double value) { target.SetValue(TODFValue(value)); }

// The field pairs of two tables: each target field with the source field of
// the same name (fields without a source are left out).
std::vector<std::pair<TStructItem*, const TStructItem*>> PairFields(const TODFFile& target, const TODFFile& source)
{
    std::vector<std::pair<TStructItem*, const TStructItem*>> pairs;
    for (int32_t i = 0; i < target.FieldCount(); ++i) {
        TStructItem* item = target.Fields(i);
        if (const TStructItem* from = source.GetStructOfName(item->Fieldname()))
            pairs.emplace_back(item, from);
    }
    return pairs;
}

// Fills the current record of target from the current record of source;
// false when a memo could not be stored.
bool FillRecord(TODFFile& target, TODFFile& source,
    const std::vector<std::pair<TStructItem*, const TStructItem*>>& pairs)
{
    bool ok = true;
    for (const auto& [to, from] : pairs) {
        if (from->FieldType() != odfMemo) {
            FillFieldFrom(*to, *from);
            continue;
        }
        if (to->FieldType() != odfMemo)
            continue;
        const TMemoField ref = from->fm();
        if (!ref.HasMemo())
            continue;
        uint32_t size = 0;
        const std::optional<QByteArray> data = source.ReadFromMemo(from->Fieldname(), &size);
        if (!data)
            continue; // a memo that cannot be read is not copied
        if (target.SaveToMemo(to->Fieldname(), data->constData(), uint32_t(data->size()), ref.mfStyle) != 0) {
            qCWarning(lcOdf, "table: cannot copy a memo of %lld bytes into \"%s\"",
                static_cast<long long>(data->size()), qUtf8Printable(target.FileName()));
            ok = false;
        }
    }
    return ok;
}

} // namespace

void FillFieldFrom(TStructItem& target, const TStructItem& source)
{
    const uint8_t to = target.FieldType();
    switch (source.FieldType()) {
    case odfString: {
        const QByteArray bytes = source.fsBytes();
        const uint8_t first = bytes.isEmpty() ? 0 : uint8_t(bytes[0]);
        if (to == odfString)
            target.Setfs(bytes);
        else if (to == odfWideString)
            target.Setfu(QString::fromLatin1(bytes)); // each byte as the character of its code
        else if (to == odfChar)
            target.Setfc(first);
        else if (IsNumberType(to))
            SetNumber(target, first);
        break;
    }
    case odfChar:
        if (to == odfChar)
            target.Setfc(source.fc());
        else if (IsNumberType(to))
            SetNumber(target, source.fc());
        break;
    case odfByte:
    case odfWord:
    case odfSmallInt:
    case odfLongInt:
    case odfReal:
    case odfDouble:
        if (IsNumberType(to))
            SetNumber(target, source.GetDataValue());
        break;
    case odfLogical:
        if (to == odfLogical)
            target.Setflog(source.flog());
        break;
    case odfDate:
        if (to == odfDate)
            target.Setfd(source.fd());
        break;
    case odfWideString: {
        const QString text = source.fu();
        const char16_t first = text.isEmpty() ? 0 : text.at(0).unicode();
        if (to == odfWideString)
            target.Setfu(text);
        else if (to == odfString)
            target.SetDataString(text); // Windows-1252, cut to the field
        else if (to == odfChar)
            target.Setfc(uint8_t(first & 0xFF));
        else if (IsNumberType(to))
            SetNumber(target, first);
        break;
    }
    default:
        break; // memos need the tables
    }
}

bool TODFFile::AppendFrom(TODFFile* AODF, const TODFProcessingViewProc& viewProcessing)
{
    if (odfState != 0 || ReadOnly() || !AODF || AODF == this)
        return false;
    const auto pairs = PairFields(*this, *AODF);
    const uint32_t count = AODF->Reccount();
    bool ok = true;
    for (uint32_t Num = 1; Num <= count; ++Num) {
        AODF->Go(Num);
        if (AODF->Position() != 0 && !AODF->Deleted()) {
            if (!AppendBlank()) {
                ok = false;
                break;
            }
            ok = FillRecord(*this, *AODF, pairs) && ok;
        }
        if (viewProcessing)
            viewProcessing(int32_t(Num), int32_t(count));
    }
    // The last record and the header reach the disk before the answer.
    return Flush() && ok;
}

bool TODFFile::CopyTo(const QString& AFile, const TODFProcessingViewProc& viewProcessing)
{
    if (odfState != 0)
        return false;
    if (!CopyStructureTo(AFile))
        return false;
    auto target = Create(AFile, fmOpenReadWrite);
    if (target->State() != 0)
        return false;
    const auto pairs = PairFields(*target, *this);
    const uint32_t count = Reccount();
    bool ok = true;
    for (uint32_t Num = 1; Num <= count; ++Num) {
        Go(Num);
        if (!target->AppendBlank()) {
            ok = false;
            break;
        }
        // The delete flag is no field: a deleted record arrives live.
        ok = FillRecord(*target, *this, pairs) && ok;
        if (viewProcessing)
            viewProcessing(int32_t(Num), int32_t(count));
    }
    ok = target->Flush() && ok;
    if (!ok)
        qCWarning(lcOdf, "table: copying \"%s\" into \"%s\" stopped by a write error", qUtf8Printable(odfFileName),
            qUtf8Printable(target->FileName()));
    return ok;
}

namespace {

// Appends the packed form of one field of the current record.
void PackField(TByteWriter& out, const TStructItem& item, const QByteArray* memoData, uint8_t memoKind)
{
    const TODFField& f = item.FieldInfo().fiField;
    switch (f.ofType) {
    case odfString: {
        const QByteArray text = item.fsBytes(); // before the first zero, at most ofLength
        out.U16(uint16_t(text.size()));
        out.Bytes(text);
        break;
    }
    case odfWideString: {
        const QString text = item.fu();
        out.U16(uint16_t(text.size()));
        for (QChar c : text)
            out.U16(c.unicode());
        break;
    }
    case odfMemo:
        if (!memoData) {
            out.U32(0);
        } else {
            out.U32(uint32_t(memoData->size()) + 12); // the data length plus its block header
            out.U8(memoKind);
            out.Bytes(*memoData);
        }
        break;
    default: {
        uint8_t bytes[256] = {};
        if (item.Bound())
            std::memcpy(bytes, item.fs(), f.ofLength);
        out.Bytes(bytes, f.ofLength);
        break;
    }
    }
}

} // namespace

bool TODFFile::CreateArchive(const QString& AFilename, const TODFProcessingViewProc& viewProcessing)
{
    if (FArchived || odfState != 0)
        return false;
    const QString path = platform::ExpandFileName(AFilename);
    if (IsOpenTableFile(path))
        return false;

    std::vector<const TStructItem*> used;
    for (int32_t i = 0; i < odfStructure->Count(); ++i) {
        if (odfStructure->Fields(i)->UsedField())
            used.push_back(odfStructure->Fields(i));
    }
    // The positions the table presents: with a filter only its records.
    const uint32_t count = Reccount();

    TODFHeader header = odfHeader;
    header.hdVersion = odfVersion3;
    header.hdStructSize = TODFHeader::StoredSize;
    header.hdfStyle = 1;
    header.hdfOffset = uint16_t(TODFHeader::StoredSize + odfFieldSize * int32_t(used.size()));
    header.hdfRecNum = count;
    header.hdfDeleteds = std::min(header.hdfDeleteds, count);

    auto memo = MemoExists() ? OpenMemo(false) : nullptr;
    // Written beside the target and renamed over it only when complete: a
    // failure leaves an older archive of that name as it was.
    const bool written = platform::SaveFileAtomicWith(path, [&](const QString& tempPath) {
        try {
            TCachedFileStream out(tempPath, fmCreate);
            uint8_t head[TODFHeader::StoredSize];
            header.WriteTo(head);
            out.WriteBuffer(head, sizeof(head));
            for (const TStructItem* item : used)
                item->Write(out);

            // Records go in position order: the active index is named, so that
            // the archive can be searched in that order.
            TODAHeader oda;
            if (odfIndexer) {
                oda.hdaIndexed = 1;
                StrToAnsiArray(odfIndexer->FieldName(), oda.hdaIndexFieldname.data(), TODAHeader::IndexFieldnameSize - 1);
                oda.hdaIndexCaseSensitive = odfIndexer->CaseSensitive() ? 1 : 0;
                oda.hdaIndexAdvanced = odfIndexer->Advanced() ? 1 : 0;
            }
            oda.hdaAddressTableOfset = uint32_t(out.Position() + TODAHeader::StoredSize);
            const int64_t dataOffset = int64_t(oda.hdaAddressTableOfset) + 4 * int64_t(count);
            if (dataOffset > int64_t(UINT32_MAX))
                throw EWriteError(QStringLiteral("archive: too many records"));
            oda.hdaDataOfset = uint32_t(dataOffset);
            uint8_t odaBytes[TODAHeader::StoredSize];
            oda.WriteTo(odaBytes);
            out.WriteBuffer(odaBytes, sizeof(odaBytes));
            out.WriteZeros(4 * int64_t(count));

            QByteArray addresses;
            addresses.reserve(qsizetype(count) * 4);
            TByteWriter table(addresses);
            QByteArray packed;
            for (uint32_t i = 1; i <= count; ++i) {
                const int64_t position = out.Position();
                if (position > int64_t(UINT32_MAX))
                    throw EWriteError(QStringLiteral("archive: larger than 4 GiB"));
                table.U32(uint32_t(position));
                Go(i);
                packed.clear();
                TByteWriter record(packed);
                for (const TStructItem* item : used) {
                    QByteArray data;
                    const TMemoField ref = item->FieldType() == odfMemo ? item->fm() : TMemoField {};
                    const bool hasData = ref.HasMemo() && memo && ReadMemoData(ref, data, memo.get());
                    PackField(record, *item, hasData ? &data : nullptr, ref.mfStyle);
                }
                out.WriteBuffer(packed.constData(), packed.size());
                if (viewProcessing)
                    viewProcessing(int32_t(i), int32_t(count));
            }
            out.SetPosition(oda.hdaAddressTableOfset);
            out.WriteBuffer(addresses.constData(), addresses.size());
            return out.Flush();
        } catch (const EStreamError&) {
            return false;
        }
    });
    if (!written)
        qCWarning(lcOdf, "archive: cannot write \"%s\"", qUtf8Printable(path));
    return written;
}

} // namespace mirelo
