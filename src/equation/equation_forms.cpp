/*
 * Reads and writes equations in four stored forms: stream, buffer, file and text. Each read builds
 * one TEqIn subclass and passes it down through rows and elements, so its sticky failure, nesting
 * depth and element count cover the whole read. TEquationItem handles an element's header and row
 * list. TEquation handles a row's elements through ReadElements, which makes each element from its
 * type code and keeps it only when its read completed. The buffer and file wrappers put a TFontID
 * record before the row, and the file form adds a 26-byte header whose length field is filled in
 * last.
 */
#include "equation/equation_forms.h"

#include "base/general_types.h"
#include "equation/equation.h"
#include "equation/equation_codecs.h"
#include "equation/equation_log.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace mirelo {

// The readers' shared state

void TEqIn::Fail(const QString& what, int64_t count)
{
    // Only the first damage is logged; the calls made while the outer levels unwind after it
    // return here.
    if (FFailed)
        return;
    FFailed = true;
    LogEquationRefusal(QStringLiteral("equation %1: %2").arg(FForm, what), FFile, Offset(), count);
}

bool TEqIn::EnterRow()
{
    // The depth is raised before the compare, so with kEqMaxDepth at 64 the 65th nested row fails.
    if (++FDepth > kEqMaxDepth) {
        Fail(QStringLiteral("rows nested deeper than %1 levels").arg(kEqMaxDepth), FDepth);
        return false;
    }
    return true;
}

bool TEqIn::CountElement()
{
    // One count for the whole read at every depth: the 10,001st element fails.
    if (++FElements > kEqMaxElements) {
        Fail(QStringLiteral("more than %1 elements").arg(kEqMaxElements), FElements);
        return false;
    }
    return true;
}

bool TEqIn::CheckRowCount(int32_t n)
{
    if (n > kEqMaxRowsPerElement) {
        Fail(QStringLiteral("row count above %1").arg(kEqMaxRowsPerElement), n);
        return false;
    }
    // Each row takes at least its count field, so n rows cannot fit in less than n times
    // MinRowSize. In the stream form, 200 rows with 100 bytes left gives 800 > 100 and is refused.
    // The product is taken in 64 bits.
    if (int64_t(n) * MinRowSize() > Remaining()) {
        Fail(QStringLiteral("row count larger than the data"), n);
        return false;
    }
    return true;
}

TEqStreamIn::TEqStreamIn(TStream& Stream, const QString& file)
    : TEqIn(QStringLiteral("stream"), file)
    , FStream(Stream)
{
}

int64_t TEqStreamIn::Offset() const
{
    return FStream.Position();
}

int64_t TEqStreamIn::Remaining() const
{
    // Clamped so a position past the end gives 0, not a negative remainder.
    return std::max<int64_t>(FStream.Size() - FStream.Position(), 0);
}

bool TEqStreamIn::Bytes(void* to, int64_t count)
{
    // After a failure every read gives zeros without touching the stream, so callers can go on
    // until they next test Failed.
    if (Failed()) {
        std::memset(to, 0, size_t(count));
        return false;
    }
    // A short read zeroes the whole target, so partial bytes never reach the caller and I32 and
    // the other readers give 0.
    if (FStream.Read(to, count) != count) {
        std::memset(to, 0, size_t(count));
        Fail(QStringLiteral("data ends early"));
        return false;
    }
    return true;
}

int32_t TEqStreamIn::I32()
{
    // v needs no initial value: Bytes always fills all four bytes, with data or with zeros.
    int32_t v;
    Bytes(&v, 4);
    return v;
}

uint32_t TEqStreamIn::U32()
{
    uint32_t v;
    Bytes(&v, 4);
    return v;
}

uint8_t TEqStreamIn::U8()
{
    uint8_t v;
    Bytes(&v, 1);
    return v;
}

float TEqStreamIn::F32()
{
    float v;
    Bytes(&v, 4);
    return v;
}

QString TEqStreamIn::String()
{
    QString s;
    if (Failed())
        return s;
    // A count that exceeds the stream becomes this reader's shared failure.
    if (!ReadEqStreamString(FStream, s))
        Fail(QStringLiteral("string longer than the data"));
    return s;
}

TEqBufferIn::TEqBufferIn(TByteReader& Reader)
    : TEqIn(QStringLiteral("buffer"))
    , FReader(Reader)
{
}

int64_t TEqBufferIn::Offset() const
{
    return int64_t(FReader.Position());
}

int64_t TEqBufferIn::Remaining() const
{
    return int64_t(FReader.Remaining());
}

void TEqBufferIn::Check()
{
    // Each value read is followed by this check, which turns the byte reader's error into the
    // shared failure.
    if (FReader.Err())
        Fail(QStringLiteral("block ends early"));
}

int32_t TEqBufferIn::I32()
{
    const int32_t v = FReader.I32();
    Check();
    return v;
}

uint32_t TEqBufferIn::U32()
{
    const uint32_t v = FReader.U32();
    Check();
    return v;
}

uint8_t TEqBufferIn::U8()
{
    const uint8_t v = FReader.U8();
    Check();
    return v;
}

float TEqBufferIn::F32()
{
    const float v = FReader.F32();
    Check();
    return v;
}

bool TEqBufferIn::Peek32(uint32_t& value) const
{
    if (FReader.Remaining() < 4)
        return false;
    // The value is read little-endian at the current position, and the position does not move.
    value = LoadLE<uint32_t>(FReader.Data() + FReader.Position());
    return true;
}

QString TEqBufferIn::String()
{
    QString s;
    if (!ReadEqBufferString(FReader, s))
        Fail(QStringLiteral("string longer than the block"));
    return s;
}

TEqTextIn::TEqTextIn(const QString& St, int32_t& index)
    : TEqIn(QStringLiteral("text"))
    , FSt(St)
    , FIndex(index)
{
}

int64_t TEqTextIn::Remaining() const
{
    // FIndex refers to the caller's index, so the caller sees how far the reading got, even after
    // a failure.
    return std::max<int64_t>(int64_t(FSt.size()) - FIndex, 0);
}

int32_t TEqTextIn::Number()
{
    if (Failed())
        return 0;
    // A field that is not a decimal number reads as 0, so this method never records a failure
    // itself.
    return ReadEqNumber(FSt, FIndex);
}

QString TEqTextIn::String()
{
    QString s;
    if (Failed())
        return s;
    if (!ReadEqString(FSt, FIndex, s))
        Fail(QStringLiteral("string length is not a number"));
    return s;
}

void TEqTextOut::Number(int32_t Value)
{
    WriteEqNumber(FSt, FIndex, Value);
}

void TEqTextOut::String(const QString& S)
{
    // FCut latches: once one string has been cut, Cut() stays true for this writer.
    if (!WriteEqString(FSt, FIndex, S))
        FCut = true;
}

// The font record

void TFontID::Write(TByteWriter& Out) const
{
    // The 129 face bytes, three flag bytes and the 4-byte size make up the 136 bytes of
    // TFontID::kSize.
    Out.Bytes(ftFaceName.data(), ftFaceName.size());
    Out.U8(ftBold);
    Out.U8(ftItalic);
    Out.U8(ftUnderline);
    Out.I32(ftSize);
}

void TFontID::Write(TStream& Out) const
{
    // The record goes through a byte writer so that the stream and buffer layouts are the same
    // bytes.
    QByteArray bytes;
    TByteWriter w(bytes);
    Write(w);
    Out.WriteBytes(bytes);
}

bool TFontID::Read(TByteReader& In)
{
    // Reading into a temporary leaves *this unchanged when the 136 bytes are not all there.
    TFontID id;
    In.Read(id.ftFaceName.data(), id.ftFaceName.size());
    id.ftBold = In.U8();
    id.ftItalic = In.U8();
    id.ftUnderline = In.U8();
    id.ftSize = In.I32();
    if (In.Err())
        return false;
    *this = id;
    return true;
}

void TEquation::FontToFontID(const TFont& AFont, TFontID& AFontID)
{
    // The reset zeroes the face field beyond the copied name, as the record's layout requires.
    AFontID = TFontID {};
    StrToAnsiArray(AFont.Family(), AFontID.ftFaceName.data(), 50);
    AFontID.ftSize = Round(AFont.Size());
    AFontID.ftBold = (AFont.Style() & fsBold) ? 1 : 0;
    AFontID.ftItalic = (AFont.Style() & fsItalic) ? 1 : 0;
    // Underline is always stored as 0, and on load its flag is not read back.
    AFontID.ftUnderline = 0;
}

void TEquation::SetFontIDToFont(const TFontID& AFontID, TFont& AFont)
{
    const auto& face = AFontID.ftFaceName;
    // The name runs to the first zero byte, or fills all 129 bytes when there is none.
    const size_t n = size_t(std::find(face.begin(), face.end(), '\0') - face.begin());
    TFont f;
    f.SetFamily(platform::Cp1252ToString(QByteArray(face.data(), qsizetype(n))));
    f.SetSize(float(AFontID.ftSize));
    TFontStyles style = 0;
    if (AFontID.ftBold)
        style |= fsBold;
    if (AFontID.ftItalic)
        style |= fsItalic;
    f.SetStyle(style);
    // The font is built apart and assigned once, so AFont changes in a single step.
    AFont.Assign(f);
}

// Element base

template<typename TIn>
void TEquationItem::ReadRowList(TIn& In, int32_t n, void (TEquation::*readRow)(TIn&))
{
    // A count of zero or less reads no rows. A count above the cap, or more than the data can
    // hold, fails before any row is added.
    if (In.Failed() || n <= 0 || !In.CheckRowCount(n))
        return;
    // Pads the list with empty rows up to n; this loop never removes rows beyond n.
    while (Count() < n)
        AppendEmptyRow();
    // The member pointer picks the row reader of the form in use. Rows after a failure stay empty.
    for (int32_t i = 0; i < n && !In.Failed(); ++i)
        ((*FEQList)[size_t(i)].get()->*readRow)(In);
}

void TEquationItem::ReadRows(TEqStreamIn& In)
{
    // Elements without a row list read no count, matching Write, which writes none for them.
    if (FEQList && !In.Failed())
        ReadRowList(In, In.I32(), &TEquation::ReadRow);
}

void TEquationItem::LoadRows(TEqBufferIn& In)
{
    if (FEQList && !In.Failed())
        ReadRowList(In, In.I32(), &TEquation::LoadRow);
}

void TEquationItem::ImportRows(TEqTextIn& In)
{
    if (FEQList && !In.Failed())
        ReadRowList(In, In.Number(), &TEquation::ImportRow);
}

void TEquationItem::Read(TEqStreamIn& In)
{
    Reset();
    ClearCreateDefaults();
    FColor = In.U32();
    FTextColor = In.U32();
    FVersion = In.U32();
    ReadRows(In);
}

void TEquationItem::Write(TStream& Stream) const
{
    Stream.WriteU32(FColor);
    Stream.WriteU32(FTextColor);
    Stream.WriteU32(FVersion);
    if (FEQList) {
        Stream.WriteI32(Count());
        for (const auto& row : *FEQList)
            row->Write(Stream);
    }
}

void TEquationItem::LoadObj(TEqBufferIn& In)
{
    Reset();
    ClearCreateDefaults();
    FColor = In.U32();
    FTextColor = In.U32();
    uint32_t next = 0;
    // In the buffer form, a marker as the third value means current data, and the marker is
    // consumed. Otherwise the data is old, its header was only 8 bytes, and the value just peeked
    // is left to be read as the row count.
    if (!In.Failed() && In.Peek32(next) && next == kEqBufferMarker) {
        In.U32();
        FVersion = kEqVersionCurrent;
    } else {
        FVersion = kEqVersionOld;
    }
    LoadRows(In);
}

void TEquationItem::SaveObj(TByteWriter& Out)
{
    Out.U32(FColor);
    Out.U32(FTextColor);
    Out.U32(kEqBufferMarker);
    // The marker has just been written, so the element now records the current version.
    FVersion = kEqVersionCurrent;
    if (FEQList) {
        Out.I32(Count());
        for (auto& row : *FEQList)
            row->SaveObj(Out);
    }
}

void TEquationItem::ExportObj(TEqTextOut& Out) const
{
    // The colours are stored as signed numbers. Read back through TColor, they give the same 32
    // bits.
    Out.Number(int32_t(FColor));
    Out.Number(int32_t(FTextColor));
    if (FEQList) {
        Out.Number(Count());
        for (const auto& row : *FEQList)
            row->ExportRow(Out);
    }
}

void TEquationItem::ImportObj(TEqTextIn& In)
{
    Reset();
    ClearCreateDefaults();
    FColor = TColor(In.Number());
    FTextColor = TColor(In.Number());
    ImportRows(In);
}

// Rows

namespace {

// Reads the elements of one row in any form: count, then per element its code
// and the element; the row keeps the elements completed before any damage.
template<typename TIn, typename TCount, typename TReadElement>
void ReadElements(TEquation& row, TIn& In, TCount readCount, TReadElement readElement)
{
    // Type codes are read with the same reader as the count, so the stream and buffer forms use
    // 32-bit values and the text form uses number fields.
    const int32_t n = readCount();
    if (In.Failed() || n <= 0)
        return;
    // Only rows that hold elements raise the depth.
    if (!In.EnterRow())
        return;
    for (int32_t i = 0; i < n && !In.Failed(); ++i) {
        const int32_t code = readCount();
        if (In.Failed() || !In.CountElement())
            break;
        std::unique_ptr<TEquationItem> item = CreateEquationItem(code);
        if (!item) {
            In.Fail(QStringLiteral("unknown element type code %1 (element %2 of %3)").arg(code).arg(i).arg(n));
            break;
        }
        // An element with rows reads them through ReadRowList, which comes back here one level
        // deeper.
        readElement(*item);
        // The element whose read failed is freed with its unique_ptr, so the row keeps only the
        // elements completed before it.
        if (In.Failed())
            break;
        item->SetParentObj(&row);
        row.AppendRead(std::move(item));
    }
    // Every exit from the loop, breaks included, passes here, so the depth drops back once the row
    // is done.
    In.LeaveRow();
}

} // namespace

void TEquationItem::AppendEmptyRow()
{
    AddItem(std::make_unique<TEquation>());
}

void TEquation::ReadRow(TEqStreamIn& In)
{
    // The parent link is saved because Reset may change it, and it is restored so a reread row
    // stays attached to its element.
    TEquationItem* parent = FParentObj;
    Reset();
    FParentObj = parent;
    ReadElements(*this, In, [&] { return In.I32(); }, [&](TEquationItem& item) { item.Read(In); });
}

void TEquation::LoadRow(TEqBufferIn& In)
{
    TEquationItem* parent = FParentObj;
    Reset();
    FParentObj = parent;
    ReadElements(*this, In, [&] { return In.I32(); }, [&](TEquationItem& item) { item.LoadObj(In); });
}

void TEquation::ImportRow(TEqTextIn& In)
{
    TEquationItem* parent = FParentObj;
    Reset();
    FParentObj = parent;
    ReadElements(*this, In, [&] { return In.Number(); }, [&](TEquationItem& item) { item.ImportObj(In); });
}

void TEquation::ExportRow(TEqTextOut& Out) const
{
    Out.Number(Count());
    for (const auto& item : FList) {
        Out.Number(item->ItemStyle());
        item->ExportObj(Out);
    }
}

void TEquation::Write(TStream& Stream) const
{
    Stream.WriteI32(Count());
    for (const auto& item : FList) {
        Stream.WriteI32(item->ItemStyle());
        item->Write(Stream);
    }
}

bool TEquation::Read(TStream& Stream)
{
    TEqStreamIn in(Stream);
    // Exceptions thrown by the stream are turned into the reader's failure, so the caller gets
    // false rather than the exception.
    try {
        ReadRow(in);
    } catch (const std::exception& e) {
        in.Fail(QStringLiteral("stream error: %1").arg(QString::fromUtf8(e.what())));
    }
    return !in.Failed();
}

void TEquation::SaveObj(TByteWriter& Out)
{
    Out.I32(Count());
    for (auto& item : FList) {
        Out.I32(item->ItemStyle());
        item->SaveObj(Out);
    }
}

bool TEquation::LoadObj(TByteReader& Buf)
{
    TEqBufferIn in(Buf);
    LoadRow(in);
    return !in.Failed();
}

QByteArray TEquation::SaveToBuffer(const TFont* AFont)
{
    const int64_t size = DataSize();
    QByteArray out;
    // The block is reserved and then zero-padded to DataSize. It is longer only when the written
    // data exceeds that size.
    out.reserve(qsizetype(size));
    TByteWriter w(out);
    TFontID id;
    // Without a font, the record is all zeros.
    if (AFont)
        FontToFontID(*AFont, id);
    id.Write(w);
    SaveObj(w);
    if (int64_t(out.size()) < size)
        w.Zeros(size_t(size - out.size()));
    return out;
}

bool TEquation::SaveToBuffer(uint8_t* Buf, size_t Size, const TFont* AFont)
{
    if (!Buf)
        return false;
    // Buf is cleared first, so a refused save leaves the block zeroed and a successful one leaves
    // zeros after the data.
    std::memset(Buf, 0, Size);
    const QByteArray data = SaveToBuffer(AFont);
    if (size_t(data.size()) > Size) {
        LogEquationRefusal(QStringLiteral("equation buffer: block smaller than the equation"), {}, 0, int64_t(Size));
        return false;
    }
    std::memcpy(Buf, data.constData(), size_t(data.size()));
    return true;
}

bool TEquation::LoadFromBuffer(const uint8_t* Buf, size_t Size, TFont* AFont)
{
    TByteReader r(Buf, Size);
    TFontID id;
    if (!id.Read(r)) {
        LogEquationRefusal(QStringLiteral("equation buffer: block shorter than the font record"), {}, 0, int64_t(Size));
        return false;
    }
    // The font is applied only after the row has loaded, so a failed load leaves AFont as it was.
    if (!LoadObj(r))
        return false;
    if (AFont)
        SetFontIDToFont(id, *AFont);
    return true;
}

void TEquation::ExportTo(QString& St, int32_t& index) const
{
    TEqTextOut out(St, index);
    ExportRow(out);
}

bool TEquation::ImportFrom(const QString& St, int32_t& index)
{
    // The caller's index is left wherever the reading stopped, even on failure.
    TEqTextIn in(St, index);
    ImportRow(in);
    return !in.Failed();
}

// File form

namespace {

// The 11 characters plus a zero byte fill the 12-byte signature field.
constexpr char kSignature[] = "YZREquation";
// The header is 12 signature bytes, a 4-byte version, a 2-byte count, a 4-byte length and 4 bytes
// of zero, which is 26 bytes.
constexpr int64_t kFileHeaderSize = 26;

} // namespace

bool TEquation::SaveToFile(const QString& AFilename, const TFont* AFont)
{
    try {
        TMemoryStream s;
        char signature[12] = {};
        std::memcpy(signature, kSignature, 11);
        s.WriteBuffer(signature, 12);
        s.WriteU32(kEqVersionCurrent);
        // The element count is cut to 16 bits; loading does not compare it.
        s.WriteU16(uint16_t(Count()));
        s.WriteU32(0); // the length, below
        s.WriteU32(0);
        TFontID id;
        if (AFont)
            FontToFontID(*AFont, id);
        id.Write(s);
        Write(s);
        const uint32_t length = uint32_t(s.Size());
        // The length is the whole file, header included. It is patched at offset 18 (12 + 4 + 2)
        // once everything has been written.
        s.SetPosition(18);
        s.WriteU32(length);
        return platform::SaveFileAtomic(AFilename, s.Bytes());
    } catch (const std::exception&) {
        return false;
    }
}

bool TEquation::LoadFromFile(const QString& Filename, TFont* AFont)
{
    // Files over kEqMaxFileSize are refused before parsing.
    const std::optional<QByteArray> data = platform::ReadFileBounded(Filename, kEqMaxFileSize);
    if (!data) {
        LogEquationRefusal(QStringLiteral("equation file: cannot be read or larger than %1 bytes").arg(kEqMaxFileSize),
            Filename, 0);
        return false;
    }
    return LoadFromFileData(*data, Filename, AFont);
}

bool TEquation::LoadFromFileData(const QByteArray& Data, const QString& Filename, TFont* AFont)
{
    const QByteArray* data = &Data;
    const int64_t size = data->size();
    TByteReader header(*data);
    char signature[12] = {};
    header.Read(signature, 12);
    header.U32(); // version: not compared
    header.U16(); // element count: not compared
    const uint32_t length = header.U32();
    // A file must be longer than its header, so a header with nothing after it is refused. A
    // header read past the end shows as Err.
    if (size <= kFileHeaderSize || header.Err()) {
        LogEquationRefusal(QStringLiteral("equation file: shorter than its header"), Filename, 0, size);
        return false;
    }
    // strncmp stops at the first zero byte, so the extra check requires the twelfth byte to be
    // zero.
    if (std::strncmp(signature, kSignature, 12) != 0 || signature[11] != '\0') {
        LogEquationRefusal(QStringLiteral("equation file: no \"YZREquation\" signature"), Filename, 0);
        return false;
    }
    // The length field must equal the file's exact size. A truncated file or one with extra bytes
    // appended is refused, and offset 18 is logged.
    if (int64_t(length) != size) {
        LogEquationRefusal(QStringLiteral("equation file: length field %1 differs from the file's length").arg(length),
            Filename, 18, size);
        return false;
    }
    TByteReader fontPart(*data);
    fontPart.Seek(size_t(kFileHeaderSize));
    TFontID id;
    // The font record is read on its own, so a file that ends inside the record gets its own log
    // line.
    if (!id.Read(fontPart)) {
        LogEquationRefusal(QStringLiteral("equation file: ends inside the font record"), Filename, kFileHeaderSize, size);
        return false;
    }
    TMemoryStream s(*data);
    // The rows start after the header and the font record, at byte 162 (26 + 136).
    s.SetPosition(kFileHeaderSize + int64_t(TFontID::kSize));
    TEqStreamIn in(s, Filename);
    try {
        ReadRow(in);
    } catch (const std::exception& e) {
        in.Fail(QStringLiteral("stream error: %1").arg(QString::fromUtf8(e.what())));
    }
    if (in.Failed())
        return false;
    if (AFont)
        SetFontIDToFont(id, *AFont);
    return true;
}

} // namespace mirelo
