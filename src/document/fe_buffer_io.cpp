// The stored block of a formatted document and its templates.

#include "document/document_log.h"
#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_format_text.h"
#include "document/fe_info.h"
#include "document/fe_links.h"
#include "document/fe_obj_list.h"
#include "document/fe_paras.h"
#include "graphics/resource_file.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <QFileInfo>

#include <algorithm>
#include <new>
#include <optional>

namespace mirelo {

namespace {

struct TBlockHeader {
    uint16_t Identifier = 0;
    uint32_t BufferSize = 0;
    uint32_t TextDataSize = 0;
    uint16_t FontCount = 0;
    uint16_t ParaCount = 0;
    uint32_t TableSize = 0;
    uint32_t ObjectCount = 0;
    uint8_t HasLinks = 0;

    void Read(TByteReader& in)
    {
        Identifier = in.U16();
        BufferSize = in.U32();
        TextDataSize = in.U32();
        FontCount = in.U16();
        ParaCount = in.U16();
        TableSize = in.U32();
        ObjectCount = in.U32();
        HasLinks = in.U8();
    }

    void Write(TByteWriter& out) const
    {
        out.U16(Identifier);
        out.U32(BufferSize);
        out.U32(TextDataSize);
        out.U16(FontCount);
        out.U16(ParaCount);
        out.U32(TableSize);
        out.U32(ObjectCount);
        out.U8(HasLinks);
    }
};

uint32_t TableSizeOf(uint32_t fonts, uint32_t paras)
{
    return uint32_t(TEditorBuffer::kHeaderSize) + fonts * uint32_t(TCharFormat::kSize)
        + paras * uint32_t(TParaFormat::kSize);
}

// The two format tables of a block, read after its header.
struct TTables {
    std::vector<TCharFormat> Fonts;
    std::vector<TParaFormat> Paras;
};

// Reads the tables; the name of the section that does not fit otherwise.
std::optional<QString> ReadTables(TByteReader& in, const TBlockHeader& h, TTables& tables)
{
    // A format byte reaches 256 formats at the most; larger tables are damaged.
    if (h.FontCount > TEditorBuffer::kMaxStoredFormats || h.ParaCount > TEditorBuffer::kMaxStoredFormats)
        return QStringLiteral("format tables of %1 and %2 records, more than %3")
            .arg(h.FontCount)
            .arg(h.ParaCount)
            .arg(TEditorBuffer::kMaxStoredFormats);
    if (uint64_t(h.FontCount) * TCharFormat::kSize > in.Remaining())
        return QStringLiteral("font table of %1 records past the data").arg(h.FontCount);
    tables.Fonts.resize(h.FontCount);
    for (TCharFormat& f : tables.Fonts)
        f.Read(in);
    if (uint64_t(h.ParaCount) * TParaFormat::kSize > in.Remaining())
        return QStringLiteral("paragraph table of %1 records past the data").arg(h.ParaCount);
    tables.Paras.resize(h.ParaCount);
    for (TParaFormat& p : tables.Paras)
        p.Read(in);
    return std::nullopt;
}

} // namespace

// Forwards the array's bytes and size to the pointer overload, which does all the checking.
bool TEditorBuffer::LoadData(const QByteArray& Block, const QString& Source)
{
    return LoadData(reinterpret_cast<const uint8_t*>(Block.constData()), size_t(Block.size()), Source);
}

// Returns false for a null buffer or for any refusal, which is logged with the offset where it was
// found. Steps run in order: header, identifier, format tables, then either the template-only case
// or the text, objects and links. Nothing in the editor changes until every section has been read.
bool TEditorBuffer::LoadData(const uint8_t* Buffer, size_t Size, const QString& Source)
{
    if (!Buffer)
        return false;
    TByteReader in(Buffer, Size);
    // Logs the refusal with a "document: " prefix and the given offset, then returns false, so
    // each check can exit with `return refuse(...)`.
    auto refuse = [&](const QString& what, size_t offset) {
        LogDocumentRefusal(QStringLiteral("document: ") + what, Source, int64_t(offset));
        return false;
    };
    TBlockHeader h;
    h.Read(in);
    // One error check after all eight fields covers a block cut short in any of them; the offset
    // logged is always 0.
    if (in.Err())
        return refuse(QStringLiteral("header cut short"), 0);
    // The old-layout flag comes from the identifier as stored, while every comparison below uses
    // the upgraded one.
    const bool old = IsOldVersion(h.Identifier);
    const uint32_t id = UpgradeVersion(h.Identifier);
    if (!ValidVersion(id))
        return refuse(QStringLiteral("unknown identifier 0x%1").arg(h.Identifier, 4, 16, QChar(u'0')), 0);

    // Everything is read into these first; the document changes only once
    // the whole block has been read.
    std::optional<TTables> tables;
    // A block of a document on a template stores no tables, so `tables` stays empty and the commit
    // below keeps the tables already loaded.
    if (id != kIdUseTemplate) {
        tables.emplace();
        const size_t at = in.Position();
        if (auto fault = ReadTables(in, h, *tables))
            return refuse(*fault, at);
    }
    TEditorInfo& info = *FEditorInfo;
    // Here `tables` always holds a value, because the template identifier differs from the
    // use-template one. A table stored with zero records is replaced by the default font or
    // paragraph.
    if (id == kIdTemplate) {
        // Only the tables: the text, its objects and its links stay, and the
        // buffer keeps room for the text.
        info.eiFonts->Assign(tables->Fonts);
        if (info.eiFonts->Count() == 0)
            info.eiFonts->CreateDefaultFont();
        info.eiParas->Assign(tables->Paras);
        if (info.eiParas->Count() == 0)
            info.eiParas->CreateDefaultPara();
        // The buffers get room for the current text plus two more units.
        ResizeBuffers(int64_t(FTextLength) + 2);
        UpdateLength();
        return true;
    }

    TFormatTextContent text;
    TObjectList objects;
    std::vector<std::unique_ptr<TLinkItem>> links;
    const bool showContent = info.eiObjects->ShowContent();
    // The object table takes the count's low 16 bits.
    const uint32_t objectCount = h.ObjectCount & 0xFFFF;
    try {
        if (!old) {
            // New layout: TextDataSize bytes of UTF-8 format text, which GetData writes followed
            // by a zero byte and counts with it.
            if (h.TextDataSize > in.Remaining())
                return refuse(QStringLiteral("format text of %1 bytes past the data").arg(h.TextDataSize), in.Position());
            const auto bytes = in.Span(h.TextDataSize);
            const auto* chars = reinterpret_cast<const char*>(bytes.data());
            // The text ends at the first NUL, or at the end of the span if it has none.
            const size_t length = std::find(chars, chars + bytes.size(), '\0') - chars;
            text = ParseFormatText(QString::fromUtf8(chars, qsizetype(length)));
            if (text.TooLong)
                return refuse(QStringLiteral("format text longer than %1 characters").arg(kMaxTextLength), 0);
            // The objects and links that the text's "<o" and "<h" records
            // describe come first, then those of the sections.
            MakeFormatTextRecords(text, objects, links);
            const size_t at = in.Position();
            if (!TEditorObjects::ReadSection(&info, in, objectCount, showContent, objects))
                return refuse(QStringLiteral("%1 objects past the data").arg(objectCount), at);
        } else {
            // Old layout: BufferSize bytes of UTF-16 text, then the objects section, then
            // TextDataSize bytes of format runs.
            if (h.BufferSize > in.Remaining())
                return refuse(QStringLiteral("text of %1 bytes past the data").arg(h.BufferSize), in.Position());
            // Each character takes two bytes, so a BufferSize of 10 allows up to 5 characters.
            if (h.BufferSize / 2 > uint32_t(kMaxTextLength))
                return refuse(QStringLiteral("text longer than %1 characters").arg(kMaxTextLength), in.Position());
            TByteReader raw = in.Sub(h.BufferSize);
            const size_t units = h.BufferSize / 2;
            const size_t at = in.Position();
            if (!TEditorObjects::ReadSection(&info, in, objectCount, showContent, objects))
                return refuse(QStringLiteral("%1 objects past the data").arg(objectCount), at);
            if (h.TextDataSize > in.Remaining())
                return refuse(
                    QStringLiteral("format runs of %1 bytes past the data").arg(h.TextDataSize), in.Position());
            TByteReader runs = in.Sub(h.TextDataSize);
            // The raw text up to its terminator, then the format bytes from
            // (count, byte) runs filling the buffer from its start; a run
            // past the buffer is cut there.
            for (size_t i = 0; i < units; ++i) {
                const char16_t c = raw.U16();
                if (c == 0)
                    break;
                text.Text.push_back(c);
            }
            // Capacity is asked for length + 2, so the two slots after the text can hold the
            // terminator's format and layout bytes. Slots no run reaches stay 0.
            const size_t capacity = size_t(CapacityFor(int64_t(text.Text.size()) + 2));
            std::vector<uint8_t> formats(capacity, 0);
            size_t filled = 0;
            // For example, runs (3, 5) and (2, 7) with a capacity of 4 give 5, 5, 5, 7, with the
            // second run cut to one byte. A single trailing byte is ignored.
            while (runs.Remaining() >= 2 && filled < capacity) {
                const uint8_t count = runs.U8();
                const uint8_t format = runs.U8();
                const size_t n = std::min<size_t>(count, capacity - filled);
                std::fill_n(formats.begin() + filled, n, format);
                filled += n;
            }
            const size_t length = text.Text.size();
            // The two slots after the text are taken as the terminator's bytes before the vector
            // is cut to the text length.
            text.TerminatorFormat = formats[length];
            text.TerminatorLayout = formats[length + 1];
            formats.resize(length);
            text.Formats = std::move(formats);
        }
        // Only the value 1 reads a links section; any other value skips it.
        if (h.HasLinks == 1) {
            const size_t at = in.Position();
            if (!THyperLinks::ReadSection(in, links))
                return refuse(QStringLiteral("links section past the data"), at);
        }
    } catch (const Exception& e) {
        return refuse(e.Message(), in.Position());
    } catch (const std::bad_alloc&) {
        return refuse(QStringLiteral("out of memory"), in.Position());
    }

    // This is the commit point; every section has now been read.
    if (tables) {
        info.eiFonts->Assign(tables->Fonts);
        info.eiParas->Assign(tables->Paras);
    }
    // The model needs a format of each kind: a table stored empty gets the default.
    if (info.eiFonts->Count() == 0)
        info.eiFonts->CreateDefaultFont();
    if (info.eiParas->Count() == 0)
        info.eiParas->CreateDefaultPara();
    // The parsed text, objects and links replace the current ones only now.
    TakeFormatText(text);
    info.eiObjects->Assign(std::move(objects));
    info.eiLinks->Assign(std::move(links));
    return true;
}

// An estimate used to reserve space in GetData. It counts the header, the tables unless the
// document uses a template, and the objects and links unless it is a template, plus one byte. It
// leaves out the format text, which GetData adds itself. The total is clamped to UINT32_MAX.
uint32_t TEditorBuffer::DocumentDataSize()
{
    const TEditorInfo& info = *FEditorInfo;
    uint64_t size = kHeaderSize;
    if (info.eiEditorType != dtUseTemplate)
        size += uint64_t(info.eiFonts->Size()) + info.eiParas->Size();
    if (info.eiEditorType != dtTemplate)
        size += uint64_t(info.eiObjects->Size()) + info.eiLinks->DataSize();
    return uint32_t(std::min<uint64_t>(size + 1, UINT32_MAX));
}

QByteArray TEditorBuffer::GetData()
{
    TEditorInfo& info = *FEditorInfo;
    // The format text is built first so that its length is known before the header is written.
    const QByteArray formatText = BuildFormatText().toUtf8();
    TBlockHeader h;
    h.Identifier = info.eiEditorType == dtUseTemplate ? kIdUseTemplate
        : info.eiEditorType == dtTemplate            ? kIdTemplate
                                                     : kIdNormal;
    h.BufferSize = BufferSize();
    // The extra byte counts the NUL written after the text, matching LoadData's search for it.
    // Empty text gives 0, and no text bytes are written.
    h.TextDataSize = formatText.isEmpty() ? 0 : uint32_t(formatText.size()) + 1;
    // The counts are truncated to 16 bits, the width of the header fields.
    h.FontCount = uint16_t(info.eiFonts->Count());
    h.ParaCount = uint16_t(info.eiParas->Count());
    h.TableSize = TableSizeOf(h.FontCount, h.ParaCount);
    h.ObjectCount = uint32_t(info.eiObjects->Count());
    // HasLinks is written as 1, the only value LoadData reads links for.
    h.HasLinks = info.eiLinks->Count() > 0 ? 1 : 0;

    QByteArray block;
    block.reserve(qsizetype(DocumentDataSize()) + formatText.size());
    TByteWriter out(block);
    h.Write(out);
    // Sections follow LoadData's new layout: header, tables, text with its NUL, objects, then
    // links. A template block ends after its tables.
    if (h.Identifier != kIdUseTemplate) {
        info.eiFonts->SaveTo(out);
        info.eiParas->SaveTo(out);
    }
    if (h.Identifier != kIdTemplate) {
        if (h.TextDataSize > 0) {
            out.Bytes(formatText);
            out.U8(0);
        }
        info.eiObjects->SaveTo(out);
        if (h.HasLinks)
            info.eiLinks->SaveTo(out);
    }
    return block;
}

// Returns false for a null stream, or logs and returns false on a stream error. Other exceptions
// are not caught here.
bool TEditorBuffer::SaveToStream(TStream* AStream)
{
    if (!AStream)
        return false;
    try {
        AStream->WriteBytes(GetData());
    } catch (const EStreamError& e) {
        qCWarning(lcDocument).noquote() << QStringLiteral("document: writing failed: %1").arg(e.Message());
        return false;
    }
    return true;
}

// Templates

int32_t TEditorBuffer::LoadTemplateFrom(TStream& Stream, int64_t Available, const QString& Source)
{
    // Returns 1 on success and 0 otherwise. Available is the number of bytes left from the
    // stream's current position. Only the header and the two tables are read; text and objects are
    // not touched.
    if (Available < int64_t(kHeaderSize))
        return 0;
    try {
        const QByteArray head = Stream.ReadBytes(kHeaderSize);
        TByteReader in(head);
        TBlockHeader h;
        h.Read(in);
        if (!ValidTemplateVersion(UpgradeVersion(h.Identifier))) {
            LogDocumentRefusal(QStringLiteral("template: identifier 0x%1").arg(h.Identifier, 4, 16, QChar(u'0')),
                Source, 0);
            return 0;
        }
        // The table size is computed in 64 bits. Since Available is at least kHeaderSize here, the
        // subtraction below cannot wrap.
        const uint64_t tableBytes
            = uint64_t(h.FontCount) * TCharFormat::kSize + uint64_t(h.ParaCount) * TParaFormat::kSize;
        if (tableBytes > uint64_t(Available) - kHeaderSize) {
            LogDocumentRefusal(QStringLiteral("template: format tables past the data"), Source, kHeaderSize);
            return 0;
        }
        const QByteArray body = Stream.ReadBytes(int64_t(tableBytes));
        TByteReader tablesIn(body);
        TTables tables;
        // ReadTables also enforces the record limit and checks the counts against the bytes
        // actually returned.
        if (auto fault = ReadTables(tablesIn, h, tables)) {
            LogDocumentRefusal(QStringLiteral("template: ") + *fault, Source, kHeaderSize);
            return 0;
        }
        TEditorInfo& info = *FEditorInfo;
        info.eiFonts->Assign(tables.Fonts);
        if (info.eiFonts->Count() == 0)
            info.eiFonts->CreateDefaultFont();
        info.eiParas->Assign(tables.Paras);
        if (info.eiParas->Count() == 0)
            info.eiParas->CreateDefaultPara();
    } catch (const EStreamError& e) {
        LogDocumentRefusal(QStringLiteral("template: ") + e.Message(), Source, 0);
        return 0;
    }
    // UpdateLength runs only after a successful load.
    UpdateLength();
    return 1;
}

int32_t TEditorBuffer::LoadTemplate(const QString& FileName)
{
    const QFileInfo file(FileName);
    // A file no larger than a bare header is refused before it is opened.
    if (!file.isFile() || file.size() <= int64_t(kHeaderSize))
        return 0;
    try {
        // An open or read failure surfaces as EStreamError and gives 0.
        TFileStream stream(FileName, fmOpenRead | fmShareDenyNone, true);
        return LoadTemplateFrom(stream, stream.Size(), FileName);
    } catch (const EStreamError&) {
        return 0;
    }
}

int32_t TEditorBuffer::LoadTemplateFromBuffer(const uint8_t* Buf, int32_t ASize)
{
    if (!Buf || ASize <= 0)
        return 0;
    // The bytes are copied into a memory stream; no source name is passed for logging.
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(Buf), ASize));
    return LoadTemplateFrom(stream, ASize, {});
}

int32_t TEditorBuffer::LoadTemplateFromResource(TKRVResourceFile* ResFile, int32_t ID)
{
    if (!ResFile)
        return 0;
    TStream* stream = ResFile->GetResourceDataStream(ID);
    if (!stream)
        return 0;
    // The entry's data: its size less the name before it.
    const int64_t entry = int64_t(ResFile->Resources(ID).Size) - TKRVResourceFile::kNameSize;
    const int64_t available = std::min<int64_t>(entry, stream->Size() - stream->Position());
    return LoadTemplateFrom(*stream, available, QStringLiteral("resource %1").arg(ID));
}

} // namespace mirelo
