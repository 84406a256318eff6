/*
 * Keeps the hyperlinks and comments that cover ranges of a document's text, shifts their ranges as
 * text is inserted or deleted, and reads and writes them as the stored links section or as a CR LF
 * text record. THyperLinks owns each TLinkItem in the order it was added. An edit passes each end
 * through ShiftRangeEnd, and any link whose start is then not below its end is dropped. Write
 * recomputes ikTextSize from the comment, and DataSize and SaveTo both cap the table at 65535
 * links.
 */
#include "document/fe_links.h"

#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <QStringList>

#include <algorithm>

namespace mirelo {

int64_t ShiftRangeEnd(int64_t Position, int64_t Idx, int64_t Delta, bool IsStart)
{
    if (Delta >= 0) {
        // An insertion moves a start only when it lies after Idx, and an end when it is at or
        // after Idx. For example, with link 2..5 and 3 characters inserted at 5, the start stays 2
        // and the end becomes 8, so the new text joins the link.
        const bool moves = IsStart ? Idx < Position : Position >= Idx;
        return moves ? Position + Delta : Position;
    }
    // Delta is negative here, so the stretch is Idx..Idx-Delta-1. For example, with Idx 4 and
    // Delta -3, 4..6 is deleted and deletedEnd is 7. Position 9 becomes 6, and position 5 becomes
    // 4 as a start or 3 as an end.
    const int64_t deletedEnd = Idx - Delta; // first position after the stretch
    if (Position < Idx)
        return Position;
    if (Position >= deletedEnd)
        return Position + Delta;
    // Inside the deleted stretch.
    return IsStart ? Idx : Idx - 1;
}

// TLinkItem

TLinkItem::TLinkItem(int32_t AStart, int32_t AEnd, const QString& AText, int32_t AData)
{
    Info.ikStart = AStart;
    Info.ikEnd = AEnd;
    Info.ikData = int16_t(AData);
    StrToAnsiField(AText, Info.ikText);
}

std::unique_ptr<TLinkItem> TLinkItem::CreateAsComment(int32_t AStart, int32_t AEnd, int16_t AData, const QString& AText)
{
    auto item = std::make_unique<TLinkItem>();
    item->Info.ikStart = AStart;
    item->Info.ikEnd = AEnd;
    item->Info.ikData = AData;
    // The cut keeps the byte size within 16 bits: 32766 characters give 32766 x 2 + 2 = 65534.
    item->FText = AText.left(kMaxCommentLength);
    // This is the size in bytes: two per UTF-16 unit plus a two-byte terminator. For example,
    // "abc" gives 8, and an empty comment stores no text.
    item->Info.ikTextSize = item->FText.isEmpty() ? 0 : uint16_t(item->FText.size() * 2 + 2);
    return item;
}

std::unique_ptr<TLinkItem> TLinkItem::CreateFromText(const QString& AText)
{
    auto item = std::make_unique<TLinkItem>();
    // A field that is not a number reads as 0. A fourth line becomes the target, and any lines
    // after it are ignored.
    const QStringList lines = AText.split(QStringLiteral("\r\n"));
    if (lines.size() < 3)
        return item;
    item->Info.ikStart = lines[0].trimmed().toInt();
    item->Info.ikEnd = lines[1].trimmed().toInt();
    item->Info.ikData = int16_t(lines[2].trimmed().toInt());
    if (lines.size() > 3)
        StrToAnsiField(lines[3], item->Info.ikText);
    return item;
}

bool TLinkItem::Read(TByteReader& In)
{
    Info.Read(In);
    if (In.Err())
        return false;
    FText.clear();
    if (Info.ikTextSize == 0)
        return true;
    const auto bytes = In.Span(Info.ikTextSize);
    if (In.Err())
        return false;
    // Units are read little-endian and stop at the first NUL. An odd trailing byte and any units
    // after the terminator are consumed with the span but not kept.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0)
            break;
        FText.append(QChar(c));
    }
    return true;
}

void TLinkItem::Write(TByteWriter& Out)
{
    // The size comes from FText, not from the record as read, so the written size always matches
    // the text that follows.
    Info.ikTextSize = FText.isEmpty() ? 0 : uint16_t(FText.size() * 2 + 2);
    Info.Write(Out);
    if (Info.ikTextSize == 0)
        return;
    for (QChar c : FText)
        Out.U16(c.unicode());
    Out.U16(0);
}

uint32_t TLinkItem::GetSize() const
{
    return uint32_t(THyperTextInfo::kSize) + (FText.isEmpty() ? 0 : uint32_t(FText.size()) * 2 + 2);
}

QString TLinkItem::GetTextData() const
{
    // The comment text is not part of the record, so a comment turned into text and back through
    // CreateFromText loses it.
    return QStringLiteral("%1\r\n%2\r\n%3\r\n%4").arg(Info.ikStart).arg(Info.ikEnd).arg(Info.ikData).arg(Info.Target());
}

bool TLinkItem::IntersectAt(int32_t AStart, int32_t AEnd) const
{
    // Only the two ends are tested. A link that encloses the whole range, such as 0..20 against
    // 5..10, does not intersect.
    return (Info.ikStart >= AStart && Info.ikStart <= AEnd) || (Info.ikEnd >= AStart && Info.ikEnd <= AEnd);
}

void TLinkItem::UpdateAt(int32_t Idx, int32_t Delta)
{
    Info.ikStart = int32_t(ShiftRangeEnd(Info.ikStart, Idx, Delta, true));
    Info.ikEnd = int32_t(ShiftRangeEnd(Info.ikEnd, Idx, Delta, false));
}

// THyperLinks

THyperLinks::THyperLinks(TEditorInfo* AInfo)
    : FEditorInfo(AInfo)
{
}

THyperLinks::~THyperLinks() = default;

TLinkItem* THyperLinks::Items(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

void THyperLinks::UpdateAt(int32_t Idx, int32_t Delta)
{
    for (auto& link : FList)
        link->UpdateAt(Idx, Delta);
    // A link whose range collapses is dropped, for example 4..6 after 4..6 is deleted becomes
    // 4..3. A one-character link, where start equals end, goes on any call.
    std::erase_if(FList, [](const auto& link) { return link->Info.ikStart >= link->Info.ikEnd; });
}

void THyperLinks::RemoveAt(int32_t AStart, int32_t AEnd)
{
    std::erase_if(FList, [&](const auto& link) { return link->IntersectAt(AStart, AEnd); });
}

void THyperLinks::SetHyperLinkAt(
    int32_t AStart, int32_t AEnd, const QString& AText, int32_t AData, const QString& AComment)
{
    // Only links with an end inside the range go, so a link enclosing the range stays ahead of the
    // new one and HyperLinkAt still returns it first.
    RemoveAt(AStart, AEnd);
    if (!AComment.isEmpty())
        FList.push_back(TLinkItem::CreateAsComment(AStart, AEnd, int16_t(AData), AComment));
    else
        FList.push_back(std::make_unique<TLinkItem>(AStart, AEnd, AText, AData));
}

TLinkItem* THyperLinks::HyperLinkAt(int32_t Idx) const
{
    for (const auto& link : FList)
        if (link->InItem(Idx))
            return link.get();
    return nullptr;
}

uint32_t THyperLinks::DataSize() const
{
    if (FList.empty())
        return 0;
    // The 2 bytes are for the 16-bit count.
    uint32_t size = 2;
    const size_t n = std::min<size_t>(FList.size(), 0xFFFF);
    for (size_t i = 0; i < n; ++i)
        size += FList[i]->GetSize();
    return size;
}

bool THyperLinks::ReadSection(TByteReader& In, std::vector<std::unique_ptr<TLinkItem>>& Links)
{
    const uint16_t count = In.U16();
    if (In.Err())
        return false;
    // When a read fails, the links already read stay in Links.
    for (uint16_t i = 0; i < count; ++i) {
        auto link = std::make_unique<TLinkItem>();
        if (!link->Read(In))
            return false;
        Links.push_back(std::move(link));
    }
    return true;
}

void THyperLinks::SaveTo(TByteWriter& Out) const
{
    // The count is 16-bit: a table never stores more links than it can count.
    const size_t n = std::min<size_t>(FList.size(), 0xFFFF);
    Out.U16(uint16_t(n));
    for (size_t i = 0; i < n; ++i)
        FList[i]->Write(Out);
}

void THyperLinks::SaveToStream(TStream& AStream) const
{
    // The whole section is built in memory and then written to the stream in one call.
    QByteArray bytes;
    TByteWriter out(bytes);
    SaveTo(out);
    AStream.WriteBytes(bytes);
}

void THyperLinks::NewLinkFromText(const QString& AText) { FList.push_back(TLinkItem::CreateFromText(AText)); }

} // namespace mirelo
