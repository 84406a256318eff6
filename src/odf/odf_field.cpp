/*
 * Turns field descriptors into TStructItem objects bound to a shared record buffer and reads or
 * writes typed values through them, while TODFStructure keeps the ordered list that sizes records
 * and lays out field positions. Each item keeps the base buffer and its size, plus a field pointer
 * and the bytes left from it to the buffer end (FAvail), both worked out from the field position.
 * Every typed accessor goes through Get and Put, which clip to FAvail. Changing the position or
 * descriptor rebinds the item to the same base, so the pointer follows. Value, SetValue and the
 * display helpers switch on the stored type byte to pick the accessor.
 */
#include "odf/odf_field.h"

#include "base/general_types.h"
#include "odf/odf_log.h"
#include "odf/odf_procs.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// Only a to z are folded, by subtracting 32: u'b' (0x62) becomes 0x42, 'B'. Other characters,
// including non-ASCII letters, compare unchanged.
char16_t FoldAsciiCase(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

} // namespace

// The numeric alternatives are tried in turn. Byte strings, texts, dates and memo references fall
// through to 0.0.
double ODFValueToNumber(const TODFValue& value)
{
    if (const auto* i = std::get_if<int64_t>(&value))
        return double(*i);
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    return 0.0;
}

// TStructItem

TStructItem::TStructItem(const TFieldInfo& AInfo)
    : FInfo(AInfo)
{
    // The copy is not bound to the record buffer the source may have had.
    FInfo.fiBuffer = nullptr;
    // Every constructed item counts as a used field, whatever flag AInfo carried.
    FInfo.fiUsedField = true;
}

bool FieldFitsRecord(const TODFField& f, uint64_t recordSize)
{
    // All conditions must hold. The type is no larger than odfLastFieldType, and the length and
    // position are nonzero. The end, summed in 64 bits so it cannot wrap, lies within recordSize,
    // and a wide string has at least 2 bytes. Example: position 1 with length 10 fits an 11-byte
    // record, but not a 10-byte one.
    return f.ofType <= odfLastFieldType && f.ofLength != 0 && f.ofPosition != 0
        && uint64_t(f.ofPosition) + f.ofLength <= recordSize && !(f.ofType == odfWideString && f.ofLength < 2);
}

std::unique_ptr<TStructItem> TStructItem::Read(TStream& TheFile, uint8_t* ABuf, size_t ABufSize)
{
    // The start offset is kept only for the warning.
    const int64_t at = TheFile.Position();
    uint8_t bytes[TODFField::StoredSize];
    TheFile.ReadBuffer(bytes, sizeof(bytes));
    TFieldInfo info;
    info.fiField = TODFField::ReadFrom(bytes);
    // With no buffer, the descriptor is checked against the largest record size. A later SetBuffer
    // with a smaller buffer is then clipped by FAvail.
    const uint64_t recordSize = ABuf ? ABufSize : uint64_t(odfMaxRecordSize);
    if (!FieldFitsRecord(info.fiField, recordSize)) {
        qCWarning(lcOdf, "table: field descriptor at offset %lld does not fit a record of %llu bytes (type %u, "
                         "position %u, length %u)",
            static_cast<long long>(at), static_cast<unsigned long long>(recordSize), info.fiField.ofType,
            info.fiField.ofPosition, info.fiField.ofLength);
        return nullptr;
    }
    auto item = std::make_unique<TStructItem>(info);
    // The constructor nulls fiBuffer, so without this call the item would read zeros.
    item->SetBuffer(ABuf, ABufSize);
    return item;
}

void TStructItem::Write(TStream& TheFile) const
{
    uint8_t bytes[TODFField::StoredSize];
    FInfo.fiField.WriteTo(bytes);
    TheFile.WriteBuffer(bytes, sizeof(bytes));
}

void TStructItem::SetBuffer(uint8_t* ABuf, size_t ABufSize)
{
    FBase = ABuf;
    // A null buffer stores size 0, so a later rebind from FBase and FBaseSize cannot pair a null
    // base with an old size.
    FBaseSize = ABuf ? ABufSize : 0;
    const uint32_t pos = FInfo.fiField.ofPosition;
    // Example: with a 20-byte buffer, position 20 leaves the item unbound with FAvail 0. Position
    // 5 sets fiBuffer to ABuf + 5 and FAvail to 15.
    if (!ABuf || pos >= ABufSize) {
        FInfo.fiBuffer = nullptr;
        FAvail = 0;
        return;
    }
    FInfo.fiBuffer = ABuf + pos;
    FAvail = ABufSize - pos;
}

void TStructItem::SetFieldInfo(const TFieldInfo& AInfo)
{
    uint8_t* base = FBase;
    const size_t size = FBaseSize;
    FInfo = AInfo;
    // Rebinding recomputes fiBuffer from the new descriptor's position, replacing whatever pointer
    // AInfo carried.
    SetBuffer(base, size);
}

// Position and binding stay as they are, so Bound() turns false if the new length exceeds FAvail.
void TStructItem::SetFieldLength(uint8_t ALength) { FInfo.fiField.ofLength = ALength; }

void TStructItem::SetPosition(uint32_t APosition)
{
    FInfo.fiField.ofPosition = APosition;
    SetBuffer(FBase, FBaseSize);
}

// The whole declared length must fit, not just the start: FAvail 3 with length 4 is not bound even
// though fiBuffer is set.
bool TStructItem::Bound() const { return FInfo.fiBuffer && FInfo.fiField.ofLength <= FAvail; }

QString TStructItem::Fieldname() const { return AnsiArrayToStr(FInfo.fiField.ofName.data(), TODFField::NameSize); }

bool TStructItem::NameIs(QStringView AName) const
{
    const auto& name = FInfo.fiField.ofName;
    // A name that fills all NameSize bytes has no terminator, so strnlen stops at the array size.
    const size_t length = strnlen(name.data(), name.size());
    if (size_t(AName.size()) != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        // Each stored byte is widened as unsigned, so bytes above 127 become U+0080 to U+00FF
        // before folding.
        if (FoldAsciiCase(char16_t(uint8_t(name[i]))) != FoldAsciiCase(AName[qsizetype(i)].unicode()))
            return false;
    }
    return true;
}

void TStructItem::Get(void* out, size_t n) const
{
    // The limit is FAvail, the bytes to the end of the record buffer, not the field length.
    // Example: n 4 with FAvail 2 gives two real bytes, then two zeros.
    const size_t avail = std::min(n, FAvail);
    if (avail)
        std::memcpy(out, FInfo.fiBuffer, avail);
    if (avail < n)
        std::memset(static_cast<uint8_t*>(out) + avail, 0, n - avail);
}

void TStructItem::Put(const void* in, size_t n)
{
    // Writes are clipped the same way, and bytes past the buffer end are dropped without an error.
    const size_t avail = std::min(n, FAvail);
    if (avail)
        std::memcpy(FInfo.fiBuffer, in, avail);
}

uint8_t TStructItem::fb() const
{
    uint8_t v;
    Get(&v, 1);
    return v;
}

void TStructItem::Setfb(uint8_t v) { Put(&v, 1); }

uint16_t TStructItem::fw() const
{
    uint8_t b[2];
    Get(b, 2);
    // Reads the bytes in the little-endian order that Setfw's StoreLE writes them.
    return TByteReader(b, 2).U16();
}

void TStructItem::Setfw(uint16_t v)
{
    uint8_t b[2];
    StoreLE<uint16_t>(b, v);
    Put(b, 2);
}

// The 16 bits are reinterpreted as signed, so 0xFFFF reads as -1.
int16_t TStructItem::fi() const { return int16_t(fw()); }

void TStructItem::Setfi(int16_t v) { Setfw(uint16_t(v)); }

int32_t TStructItem::fl() const
{
    uint8_t b[4];
    Get(b, 4);
    return TByteReader(b, 4).I32();
}

void TStructItem::Setfl(int32_t v)
{
    uint8_t b[4];
    StoreLE<int32_t>(b, v);
    Put(b, 4);
}

double TStructItem::fr() const
{
    // Six bytes, converted by Real48ToDouble. Setfr packs them back with DoubleToReal48.
    uint8_t b[6];
    Get(b, 6);
    return Real48ToDouble(b);
}

void TStructItem::Setfr(double v)
{
    uint8_t b[6];
    DoubleToReal48(v, b);
    Put(b, 6);
}

double TStructItem::fe() const
{
    double v;
    Get(&v, sizeof(v)); // the host is little-endian, as the format is
    return v;
}

void TStructItem::Setfe(double v) { Put(&v, sizeof(v)); }

// Any nonzero byte reads as true, while Setflog writes only 0 or 1.
bool TStructItem::flog() const { return fb() != 0; }

void TStructItem::Setflog(bool v) { Setfb(v ? 1 : 0); }

TODFDate TStructItem::fd() const
{
    uint8_t b[TODFDate::StoredSize];
    Get(b, sizeof(b));
    return TODFDate::ReadFrom(b);
}

void TStructItem::Setfd(const TODFDate& v)
{
    uint8_t b[TODFDate::StoredSize];
    v.WriteTo(b);
    Put(b, sizeof(b));
}

TMemoField TStructItem::fm() const
{
    uint8_t b[TMemoField::StoredSize];
    Get(b, sizeof(b));
    return TMemoField::ReadFrom(b);
}

void TStructItem::Setfm(const TMemoField& v)
{
    uint8_t b[TMemoField::StoredSize];
    v.WriteTo(b);
    Put(b, sizeof(b));
}

// A raw pointer with no length attached. Readers stay within FieldSize() and FAvail themselves.
const uint8_t* TStructItem::fs() const { return FInfo.fiBuffer; }

QByteArray TStructItem::fsBytes() const
{
    if (!FInfo.fiBuffer)
        return {};
    // The scan stops at the field length or the buffer end, whichever is smaller, so a field with
    // no zero byte yields all of those bytes.
    const size_t limit = std::min<size_t>(FInfo.fiField.ofLength, FAvail);
    const auto* zero = static_cast<const uint8_t*>(std::memchr(FInfo.fiBuffer, 0, limit));
    const size_t n = zero ? size_t(zero - FInfo.fiBuffer) : limit;
    return QByteArray(reinterpret_cast<const char*>(FInfo.fiBuffer), qsizetype(n));
}

void TStructItem::Setfs(const char* text)
{
    // strnlen reads at most ofLength bytes, so an unterminated text longer than the field is not
    // scanned past that.
    if (text)
        Setfs(text, strnlen(text, FInfo.fiField.ofLength));
}

void TStructItem::Setfs(const char* text, size_t length)
{
    if (!text || !FInfo.fiBuffer)
        return;
    // Example: with field length 10 and FAvail 10, "abc" copies 3 bytes and puts a zero at offset
    // 3. Ten nonzero bytes fill the field with no terminator.
    const size_t capacity = std::min<size_t>(FInfo.fiField.ofLength, FAvail);
    size_t n = std::min(length, capacity);
    if (const void* zero = std::memchr(text, 0, n))
        n = size_t(static_cast<const char*>(zero) - text); // the zero byte is written below
    std::memcpy(FInfo.fiBuffer, text, n);
    // A full field keeps no terminator; fsBytes and fu fall back on the length cap to read it.
    if (n < capacity)
        FInfo.fiBuffer[n] = 0;
}

QString TStructItem::fu() const
{
    if (!FInfo.fiBuffer)
        return {};
    // An odd length leaves its last byte unused: length 7 gives 3 characters.
    const size_t chars = std::min<size_t>(FInfo.fiField.ofLength, FAvail) / 2;
    QString text;
    for (size_t i = 0; i < chars; ++i) {
        const char16_t c = char16_t(TByteReader(FInfo.fiBuffer + 2 * i, 2).U16());
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

void TStructItem::Setfu(QStringView text)
{
    if (!FInfo.fiBuffer)
        return;
    const size_t capacity = std::min<size_t>(FInfo.fiField.ofLength, FAvail) / 2; // characters, terminator included
    // With fewer than 2 usable bytes there is no room even for the terminator, so nothing is
    // written.
    if (capacity == 0)
        return;
    size_t n = 0;
    // The loop stops one slot short of capacity, keeping the last slot for the terminator, and
    // also stops at an embedded zero character. Example: capacity 4 with "hello" stores "hel" and
    // then zero.
    while (n < size_t(text.size()) && n < capacity - 1 && text[qsizetype(n)].unicode() != 0) {
        const char16_t c = text[qsizetype(n)].unicode();
        StoreLE<uint16_t>(&FInfo.fiBuffer[2 * n], c);
        ++n;
    }
    // n is at most capacity - 1, so bytes 2n and 2n + 1 always lie within min(length, FAvail).
    FInfo.fiBuffer[2 * n] = 0;
    FInfo.fiBuffer[2 * n + 1] = 0;
}

QString TStructItem::GetDataStr() const
{
    switch (FieldType()) {
    case odfString:
        return QString::fromLatin1(fsBytes()); // each byte is the character of the same code
    case odfChar:
        // The byte is shown as the character of the same code.
        return QString(QChar(char16_t(fb())));
    case odfByte:
        return QString::number(fb());
    case odfWord:
        return QString::number(fw());
    case odfSmallInt:
        return QString::number(fi());
    case odfLongInt:
        return QString::number(fl());
    case odfReal:
        return ODFFloatToFixed(fr(), FInfo.fiField.ofDecimal);
    case odfDouble:
        return ODFFloatToFixed(fe(), FInfo.fiField.ofDecimal);
    case odfLogical:
        return flog() ? QStringLiteral("True") : QStringLiteral("False");
    case odfDate:
        return PackedDateToStr(int32_t(fd().ToPacked()));
    case odfMemo: {
        const TMemoField memo = fm();
        // A memo of size 0 shows the kind text of style 0, whatever style it stores.
        return memo.mfSize != 0 ? MemoKindText(memo.mfStyle) : MemoKindText(0);
    }
    case odfWideString:
        return fu();
    default:
        return {};
    }
}

double TStructItem::GetDataValue() const
{
    switch (FieldType()) {
    case odfChar:
    case odfByte:
        return fb();
    case odfWord:
        return fw();
    case odfSmallInt:
        return fi();
    case odfLongInt:
        return fl();
    case odfReal:
        return fr();
    case odfDouble:
        return fe();
    case odfLogical:
        return flog() ? 1.0 : 0.0;
    default:
        // Strings, dates, memos and unknown types give 0.
        return 0.0;
    }
}

void TStructItem::SetDataString(const QString& Value)
{
    switch (FieldType()) {
    case odfString: {
        // StrToAnsiArray is passed 255, leaving one byte of the 256 spare. Setfs then stops at the
        // first zero or at the field length.
        char scratch[256];
        StrToAnsiArray(Value, scratch, 255);
        Setfs(scratch);
        break;
    }
    case odfChar:
        // Only the first character's code is kept, cut to its low byte. An empty text stores 0.
        Setfb(Value.isEmpty() ? 0 : uint8_t(Value.front().unicode()));
        break;
    case odfWideString:
        Setfu(Value);
        break;
    default:
        break;
    }
}

TODFValue TStructItem::Value() const
{
    switch (FieldType()) {
    case odfString:
        return fsBytes();
    case odfChar:
    case odfByte:
        return int64_t(fb());
    case odfWord:
        return int64_t(fw());
    case odfSmallInt:
        return int64_t(fi());
    case odfLongInt:
        return int64_t(fl());
    case odfReal:
        return fr();
    case odfDouble:
        return fe();
    case odfLogical:
        return flog();
    case odfDate:
        return fd();
    case odfMemo:
        return fm();
    case odfWideString:
        return fu();
    default:
        return int64_t(0);
    }
}

void TStructItem::SetValue(const TODFValue& v)
{
    const uint8_t type = FieldType();
    const bool numeric = std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v)
        || std::holds_alternative<bool>(v);
    if (numeric) {
        const double number = ODFValueToNumber(v);
        // Integers keep their exact value, while doubles and flags go through RoundTo, so true
        // becomes 1.
        const int64_t whole = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : RoundTo<int64_t>(number);
        switch (type) {
        case odfChar:
        case odfByte:
            // Narrowing keeps the low bits: 300 stored into a byte becomes 44.
            Setfb(uint8_t(whole));
            break;
        case odfWord:
        case odfSmallInt:
            // Word and small int share the two-byte store, so -1 becomes 0xFFFF in either.
            Setfw(uint16_t(whole));
            break;
        case odfLongInt:
            // Going through uint32_t keeps the low 32 bits: 4294967297 stores 1.
            Setfl(int32_t(uint32_t(whole)));
            break;
        // Real and double fields take the unrounded number, so 2.5 stays 2.5 here, while integer
        // fields get the rounded whole.
        case odfReal:
            Setfr(number);
            break;
        case odfDouble:
            Setfe(std::holds_alternative<int64_t>(v) ? double(whole) : number);
            break;
        case odfLogical:
            // A flag is true for any nonzero number, even 0.4, which integer fields would round to
            // 0.
            Setflog(number != 0.0);
            break;
        default:
            break;
        }
        return;
    }
    if (const auto* bytes = std::get_if<QByteArray>(&v)) {
        // Bytes go only into string fields; every other type ignores them.
        if (type == odfString)
            Setfs(*bytes);
    } else if (const auto* text = std::get_if<QString>(&v)) {
        // A text goes to SetDataString, which takes it for types 0, 1 and 11 and ignores it for
        // the rest.
        SetDataString(*text);
    } else if (const auto* date = std::get_if<TODFDate>(&v)) {
        if (type == odfDate)
            Setfd(*date);
    } else if (const auto* memo = std::get_if<TMemoField>(&v)) {
        if (type == odfMemo)
            Setfm(*memo);
    }
}

// TODFStructure

TStructItem* TODFStructure::Fields(int32_t index) const
{
    // Out-of-range indexes give null rather than an exception.
    if (index < 0 || index >= Count())
        return nullptr;
    return List[size_t(index)].get();
}

int32_t TODFStructure::RecordSize() const
{
    // The count starts at 1 for the delete flag: fields of 10 and 4 bytes give 15.
    int32_t size = 1;
    for (const auto& item : List)
        size += item->FieldLength();
    return size;
}

bool TODFStructure::HasMemo() const
{
    return std::any_of(List.begin(), List.end(), [](const auto& item) { return item->FieldType() == odfMemo; });
}

bool TODFStructure::Add(uint8_t AType, const QString& AName, uint16_t ALen, uint16_t ADec)
{
    TFieldInfo info;
    TODFField& f = info.fiField;
    // Example: type 11 with ALen 5 takes 10 bytes. ALen 128 is refused, since 256 would not fit
    // the one-byte length.
    switch (AType) {
    case odfString:
        if (ALen < 1 || ALen > 255)
            return false;
        f.ofLength = uint8_t(ALen);
        break;
    case odfWideString:
        if (ALen < 1 || ALen > 127)
            return false;
        f.ofLength = uint8_t(2 * ALen);
        break;
    default:
        // The type check runs before FixedFieldLength, so unknown types return before it.
        if (AType > odfLastFieldType)
            return false;
        f.ofLength = uint8_t(FixedFieldLength(AType));
        break;
    }
    // Text after an embedded zero character is dropped before conversion.
    const qsizetype zero = AName.indexOf(QChar(u'\0'));
    const QString name = zero >= 0 ? AName.left(zero) : AName;
    StrToAnsiArray(name, f.ofName.data(), TODFField::NameSize - 1);
    f.ofType = AType;
    // Decimals are clamped to 255 for types 6 and 10 and are 0 for every other type.
    f.ofDecimal = (AType == odfReal || AType == odfDouble) ? uint8_t(std::min<uint16_t>(ADec, 255)) : 0;
    // The new item has no buffer until SetBuffer runs.
    AddItem(std::make_unique<TStructItem>(info));
    return true;
}

void TODFStructure::AddItem(std::unique_ptr<TStructItem> p)
{
    // A null pointer is ignored, so a failed TStructItem::Read result can be passed straight in.
    if (p)
        List.push_back(std::move(p));
}

TStructItem* TODFStructure::GetStructOfName(QStringView AName) const
{
    // The first match wins, so among duplicate names the later fields cannot be found by name.
    for (const auto& item : List) {
        if (item->NameIs(AName))
            return item.get();
    }
    return nullptr;
}

int32_t TODFStructure::IndexOf(const TStructItem* p) const
{
    // Compares addresses only, giving -1 for an item not in this list, null included.
    for (size_t i = 0; i < List.size(); ++i) {
        if (List[i].get() == p)
            return int32_t(i);
    }
    return -1;
}

void TODFStructure::Write(TStream& TheFile) const
{
    for (const auto& item : List)
        item->Write(TheFile);
}

void TODFStructure::SetBuffer(uint8_t* ABuf, size_t ABufSize)
{
    // Every item shares the one buffer and works out its own offset from its position.
    for (const auto& item : List)
        item->SetBuffer(ABuf, ABufSize);
}

void TODFStructure::UpdatePosition()
{
    // Example: lengths 10, 4 and 8 give positions 1, 11 and 15, ending at 23, which is
    // RecordSize(). Each SetPosition also rebinds the item.
    uint32_t position = 1;
    for (const auto& item : List) {
        item->SetPosition(position);
        position += item->FieldLength();
    }
}

} // namespace mirelo
