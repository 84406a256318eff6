/*
 * Converts the fixed document records between their structs and their stored bytes through
 * TByteReader and TByteWriter, one field after another in declaration order, with no padding. Text
 * fields move through ReadField and WriteField as whole arrays, so the bytes after a field's
 * terminating zero survive a read followed by a write. Records that contain other records call
 * their Read and Write, so each Write must list its fields in exactly the order its Read does.
 * Bytes() turns a record into a new byte array through the same Write.
 */
#include "document/fe_types.h"

#include "platform/byte_reader.h"
#include "platform/codepage.h"

#include <cstring>

namespace mirelo {

void StrToAnsiFieldBytes(const QString& text, char* field, size_t size)
{
    // The whole field is zeroed first, so the terminator and every byte after the copied text are
    // zero without further writes.
    std::memset(field, 0, size);
    // A zero-size field has no room even for the terminator, so nothing is copied.
    if (size == 0)
        return;
    // One byte is kept for the terminating zero: a 51-byte face name holds at most 50 characters.
    const size_t maxLength = size - 1;
    size_t n = 0;
    for (QChar ch : text) {
        // Copying stops at an embedded NUL or when the field is full; the bytes left over are
        // already zero.
        if (ch.unicode() == 0 || n >= maxLength)
            break;
        // Characters of the 8-bit range keep their code, so that a field read
        // (each byte its character) and written again keeps its bytes; others
        // take their Windows-1252 byte when they have one.
        const char16_t u = ch.unicode();
        // n only grows here and stays below size - 1, so the last byte of the field always stays
        // zero.
        field[n++] = char(u <= 0xFF ? uint8_t(u) : platform::UnicodeToCp1252(u));
    }
}

namespace {

// Reads all N bytes of the array, including those after the zero, which is what lets a field be
// written back unchanged.
template<size_t N>
void ReadField(TByteReader& in, TAnsiField<N>& field)
{
    in.Read(field.data(), N);
}

// Writes every byte of the array, not just the text before the zero.
template<size_t N>
void WriteField(TByteWriter& out, const TAnsiField<N>& field)
{
    out.Bytes(field.data(), N);
}

// Serializes any record through its own Write into a fresh array; reserving T::kSize up front
// avoids regrowing it while the fields are appended.
template<typename T>
QByteArray RecordBytes(const T& record)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(T::kSize));
    TByteWriter out(bytes);
    record.Write(out);
    return bytes;
}

} // namespace

// TCharFormat

void TCharFormat::Read(TByteReader& in)
{
    // Offsets follow from this order: the 51-byte face name ends at 50, so ftHeight is at 51,
    // ftAttr at 53 and ftColor at 54; moving any line shifts every later field.
    ReadField(in, ftFaceName);
    ftHeight = in.I16();
    ftAttr = in.U8();
    ftColor = in.U32();
    ftShadow = in.I16();
    ftShadColor = in.U32();
    ftScale = in.I16();
    ftScript = in.I16();
    ftUnderline = in.U16();
    ftUnderlineColor = in.U32();
    ftStrikethrough = in.U16();
    ftStrikeColor = in.U32();
    ftReserved = in.I32();
}

void TCharFormat::Write(TByteWriter& out) const
{
    // Must mirror Read field for field; 51 + 2 + 1 + 4 + 2 + 4 + 2 + 2 + 2 + 4 + 2 + 4 + 4 gives
    // the 84 bytes.
    WriteField(out, ftFaceName);
    out.I16(ftHeight);
    out.U8(ftAttr);
    out.U32(ftColor);
    out.I16(ftShadow);
    out.U32(ftShadColor);
    out.I16(ftScale);
    out.I16(ftScript);
    out.U16(ftUnderline);
    out.U32(ftUnderlineColor);
    out.U16(ftStrikethrough);
    out.U32(ftStrikeColor);
    out.I32(ftReserved);
}

QByteArray TCharFormat::Bytes() const { return RecordBytes(*this); }

// Paragraph records

void TIndent::Read(TByteReader& in)
{
    // Three doubles, 24 bytes, no other fields.
    inFirst = in.F64();
    inLeft = in.F64();
    inRight = in.F64();
}

void TIndent::Write(TByteWriter& out) const
{
    out.F64(inFirst);
    out.F64(inLeft);
    out.F64(inRight);
}

void TTab::Read(TByteReader& in)
{
    // 8 + 1 + 1 + 1 bytes: the double comes first, the three flags follow.
    tbPosition = in.F64();
    tbAlign = in.U8();
    tbLeader = in.U8();
    tbDefault = in.U8();
}

void TTab::Write(TByteWriter& out) const
{
    out.F64(tbPosition);
    out.U8(tbAlign);
    out.U8(tbLeader);
    out.U8(tbDefault);
}

void TBorderEdge::Read(TByteReader& in)
{
    // The style byte comes first, so the double beSpace sits at offset 1 of each 13-byte edge.
    beStyle = in.U8();
    beSpace = in.F64();
    beColor = in.U32();
}

void TBorderEdge::Write(TByteWriter& out) const
{
    out.U8(beStyle);
    out.F64(beSpace);
    out.U32(beColor);
}

void TBorder::Read(TByteReader& in)
{
    // Edges go left, top, right, bottom, 4 × 13 = 52 bytes; Write keeps the same order.
    btLeft.Read(in);
    btTop.Read(in);
    btRight.Read(in);
    btBottom.Read(in);
}

void TBorder::Write(TByteWriter& out) const
{
    btLeft.Write(out);
    btTop.Write(out);
    btRight.Write(out);
    btBottom.Write(out);
}

void TBullet::Read(TByteReader& in)
{
    // 1 + 51 + 1 + 2 + 4 + 1 + 8 = 68 bytes; the face name starts at offset 1 and blIndent at 60.
    blPresent = in.U8();
    ReadField(in, blFaceName);
    blChar = in.U8();
    blSize = in.I16();
    blColor = in.U32();
    blHanging = in.U8();
    blIndent = in.F64();
}

void TBullet::Write(TByteWriter& out) const
{
    out.U8(blPresent);
    WriteField(out, blFaceName);
    out.U8(blChar);
    out.I16(blSize);
    out.U32(blColor);
    out.U8(blHanging);
    out.F64(blIndent);
}

void TParaFormat::Read(TByteReader& in)
{
    ptIndent.Read(in);
    ptAlign = in.U8();
    ptBorder.Read(in);
    ptShading = in.U32();
    ptBullet.Read(in);
    // All 51 tab stops are read whether used or not: 51 × 11 = 561 bytes, starting at offset 149
    // after indent, alignment, border, shading and bullet.
    for (TTab& tab : ptTabs)
        tab.Read(in);
    // 149 + 561 = 710, and the two spacings, line spacing and reserved word add 12 for the 722
    // bytes.
    ptBefore = in.U16();
    ptAfter = in.U16();
    ptLineSpacing = in.U32();
    ptReserved = in.I32();
}

void TParaFormat::Write(TByteWriter& out) const
{
    ptIndent.Write(out);
    out.U8(ptAlign);
    ptBorder.Write(out);
    out.U32(ptShading);
    ptBullet.Write(out);
    for (const TTab& tab : ptTabs)
        tab.Write(out);
    out.U16(ptBefore);
    out.U16(ptAfter);
    out.U32(ptLineSpacing);
    out.I32(ptReserved);
}

QByteArray TParaFormat::Bytes() const { return RecordBytes(*this); }

// TObjectInfo

void TObjectInfo::Read(TByteReader& in)
{
    oiStyle = in.U16();
    oiID = in.U8();
    ReadField(in, oiIDText);
    oiWidth = in.U16();
    oiHeight = in.U16();
    oiSize = in.U32();
    oiLink = in.U8();
    oiAction = in.I16();
    oiBelowHeight = in.U16();
    oiFloated = in.U8();
    oiPosition = in.I32();
    oiLayout = in.U8();
    oiData = in.I32();
    // The margins have no Read of their own and are read inline as four doubles at offset 155.
    oiMargins.omLeft = in.F64();
    oiMargins.omTop = in.F64();
    oiMargins.omRight = in.F64();
    oiMargins.omBottom = in.F64();
    oiWrapText = in.U8();
    oiAnchorAt = in.U32();
    oiScale = in.U8();
    oiAutoDark = in.U8();
    oiReservedWord = in.U16();
    // The last field ends the 200 bytes: 196 + 4.
    oiReserved2 = in.I32();
}

void TObjectInfo::Write(TByteWriter& out) const
{
    out.U16(oiStyle);
    out.U8(oiID);
    WriteField(out, oiIDText);
    out.U16(oiWidth);
    out.U16(oiHeight);
    out.U32(oiSize);
    out.U8(oiLink);
    out.I16(oiAction);
    out.U16(oiBelowHeight);
    out.U8(oiFloated);
    out.I32(oiPosition);
    out.U8(oiLayout);
    out.I32(oiData);
    out.F64(oiMargins.omLeft);
    out.F64(oiMargins.omTop);
    out.F64(oiMargins.omRight);
    out.F64(oiMargins.omBottom);
    out.U8(oiWrapText);
    out.U32(oiAnchorAt);
    out.U8(oiScale);
    out.U8(oiAutoDark);
    out.U16(oiReservedWord);
    out.I32(oiReserved2);
}

QByteArray TObjectInfo::Bytes() const { return RecordBytes(*this); }

// THyperTextInfo

void THyperTextInfo::Read(TByteReader& in)
{
    ikStart = in.I32();
    ikEnd = in.I32();
    ikData = in.I16();
    // Only the count is read; the comment bytes it counts follow the record and are left in the
    // reader for the caller.
    ikTextSize = in.U16();
    ReadField(in, ikText);
}

void THyperTextInfo::Write(TByteWriter& out) const
{
    out.I32(ikStart);
    out.I32(ikEnd);
    out.I16(ikData);
    out.U16(ikTextSize);
    WriteField(out, ikText);
}

// Object data records

void TCaptionInfo::Read(TByteReader& in)
{
    // The character is stored as an unsigned 16-bit value, followed by an embedded 84-byte
    // character format: 2 + 84 + 4 + 1 = 91.
    ciText = in.U16();
    ciFormat.Read(in);
    ciBackground = in.U32();
    ciTransparent = in.U8();
}

void TCaptionInfo::Write(TByteWriter& out) const
{
    out.U16(ciText);
    ciFormat.Write(out);
    out.U32(ciBackground);
    out.U8(ciTransparent);
}

void TTextInfo::Read(TByteReader& in)
{
    // The embedded character format takes the first 84 of the 96 bytes.
    tiFormat.Read(in);
    tiBackground = in.U32();
    tiFill = in.U8();
    tiFrame = in.I16();
    tiFrameColor = in.U32();
    tiAlignment = in.U8();
}

void TTextInfo::Write(TByteWriter& out) const
{
    tiFormat.Write(out);
    out.U32(tiBackground);
    out.U8(tiFill);
    out.I16(tiFrame);
    out.U32(tiFrameColor);
    out.U8(tiAlignment);
}

void TDrawingInfo::Read(TByteReader& in)
{
    diStyle = in.U8();
    // Each direction component is a signed 32-bit value, read X before Y.
    diDirection.X = in.I32();
    diDirection.Y = in.I32();
    diWidth = in.U16();
    diLineColor = in.U32();
    diFillColor = in.U32();
    diOutline = in.U8();
    diFill = in.U8();
}

void TDrawingInfo::Write(TByteWriter& out) const
{
    out.U8(diStyle);
    out.I32(diDirection.X);
    out.I32(diDirection.Y);
    out.U16(diWidth);
    out.U32(diLineColor);
    out.U32(diFillColor);
    out.U8(diOutline);
    out.U8(diFill);
}

} // namespace mirelo
