/*
 * Holds a document's UTF-16 text and its parallel format bytes, NUL-terminated at the tracked
 * length with room kept for two positions past it. InsertBuffer and DeleteBuffer do the shifting:
 * they move the tail with its terminator pair, adjust the length and report the shift to the link
 * table when there is one. Insertion, appending and paragraph removal build on them. UpdateLength
 * recomputes the length from the first NUL after direct writes, and the word, sentence and caret
 * queries scan the text with the character classes defined first.
 */
#include "document/fe_buffer.h"

#include "document/fe_info.h"
#include "document/fe_links.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

// Besides controls, the object mark 1, blanks, the listed punctuation and the two dashes, every
// ASCII digit is a delimiter, so a word never spans digits.
bool IsWordDelimiter(char16_t c)
{
    switch (c) {
    case 0:
    case 1:
    case 9:
    case 10:
    case 13:
    case u' ':
    case u'(':
    case u')':
    case u'.':
    case u',':
    case u'?':
    case u'!':
    case u':':
    case u';':
    case u'/':
    case u'\\':
    case 0x2014:
    case 0x2013:
        return true;
    default:
        return c >= u'0' && c <= u'9';
    }
}

bool IsBreakChar(char16_t c) { return c == 13 || c == 10 || c == 0; }

bool IsFormatControl(char16_t c) { return c == 13 || c == 10 || c == 0 || c == 1; }

bool IsSentenceEndChar(char16_t c)
{
    return c == 13 || c == 10 || c == 0 || c == u'.' || c == u'!' || c == u'?' || c == u';';
}

TEditorBuffer::TEditorBuffer(TEditorInfo* AInfo)
    : FEditorInfo(AInfo)
    , FCurrentSize(256)
    , FText(256, 0)
    , FFormat(256, 0)
{
}

TEditorBuffer::~TEditorBuffer() = default;

QString TEditorBuffer::ClipboardFormatName() { return QStringLiteral("com.krvfeclipboard"); }

uint32_t TEditorBuffer::BufferSize() const
{
    // Searches the whole buffer for the first NUL: 5 characters before it give (5 + 1) x 2 = 12
    // bytes.
    const auto nul = std::find(FText.begin(), FText.end(), char16_t(0));
    return uint32_t(nul - FText.begin() + 1) * 2;
}

QString TEditorBuffer::Text() const { return QString::fromUtf16(FText.data(), FTextLength); }

void TEditorBuffer::Clear()
{
    // CapacityFor(256) is ((256 + 512) / 512 + 1) x 512 = 1024, so a cleared buffer holds 1024
    // positions. Only the terminator's two format bytes need resetting.
    SetCapacity(256);
    std::fill(FText.begin(), FText.end(), char16_t(0));
    FFormat[0] = 0;
    FFormat[1] = 0;
    FTextLength = 0;
}

// Rounds up to a 512 block and adds one more: n = 600 gives (1112 / 512 + 1) x 512 = 1536, and n =
// 0 or less gives 1024.
int64_t TEditorBuffer::CapacityFor(int64_t n) { return ((std::max<int64_t>(n, 0) + 512) / 512 + 1) * 512; }

void TEditorBuffer::ResizeBuffers(int64_t n)
{
    if (FMaxSize > 0 && 2 * n > int64_t(FMaxSize))
        return;
    SetCapacity(n);
}

void TEditorBuffer::SetCapacity(int64_t n)
{
    if (n > int64_t(kMaxTextLength) + 2)
        return;
    const int64_t capacity = CapacityFor(n);
    if (capacity == FCurrentSize)
        return;
    FText.resize(size_t(capacity), 0);
    FFormat.resize(size_t(capacity), 0);
    FCurrentSize = int32_t(capacity);
    // A capacity below the text cuts it; the terminator stays inside.
    if (FTextLength + 2 > FCurrentSize) {
        FText[size_t(FCurrentSize - 2)] = 0;
        UpdateLength();
    }
}

void TEditorBuffer::UpdateLength()
{
    // With no NUL at all, find returns end and the length becomes the capacity, which the clamp
    // below cuts.
    const auto nul = std::find(FText.begin(), FText.end(), char16_t(0));
    int64_t length = nul - FText.begin();
    if (length + 2 > FCurrentSize) {
        // Never left without room for the terminator and the byte after it.
        length = FCurrentSize - 2;
        FText[size_t(length)] = 0;
    }
    FTextLength = int32_t(length);
}

void TEditorBuffer::AssignText(std::vector<char16_t> text, std::vector<uint8_t> formats)
{
    FText = std::move(text);
    FFormat = std::move(formats);
    FCurrentSize = int32_t(FText.size());
    UpdateLength();
}

bool TEditorBuffer::InsertBuffer(int32_t Index, int32_t Size)
{
    if (Size < 0)
        return false;
    Index = std::clamp(Index, 0, FTextLength);
    const int64_t n = int64_t(FTextLength) + Size + 1;
    if (n > kMaxTextLength || (FMaxSize > 0 && 2 * n > int64_t(FMaxSize)))
        return false;
    if (Size == 0)
        return true;
    if (CapacityFor(n) > FCurrentSize)
        SetCapacity(n);
    // The text from Index, its terminator and the byte after it move up; what
    // lies beyond them is no part of the text.
    const size_t count = size_t(FTextLength + 2 - Index);
    // Example: length 10, Index 4 and Size 3 move positions 4..11 to 7..14, leaving 4..6 as the
    // gap, and the length becomes 13.
    std::memmove(FText.data() + Index + Size, FText.data() + Index, count * sizeof(char16_t));
    std::memmove(FFormat.data() + Index + Size, FFormat.data() + Index, count);
    FTextLength += Size;
    if (FEditorInfo && FEditorInfo->eiLinks)
        FEditorInfo->eiLinks->UpdateAt(Index, Size);
    return true;
}

void TEditorBuffer::DeleteBuffer(int32_t Index, int32_t Size)
{
    Index = std::clamp(Index, 0, FTextLength);
    // The deletion never reaches the terminator: 10 at Index 8 of a 12-character text removes 4.
    Size = std::clamp(Size, 0, FTextLength - Index);
    if (Size == 0)
        return;
    const size_t count = size_t(FTextLength + 2 - Index - Size);
    std::memmove(FText.data() + Index, FText.data() + Index + Size, count * sizeof(char16_t));
    std::memmove(FFormat.data() + Index, FFormat.data() + Index + Size, count);
    // The Size positions left stale at the old end, up to the old terminator pair, are zeroed.
    std::fill_n(FText.begin() + (FTextLength + 2 - Size), Size, char16_t(0));
    const int32_t oldLength = FTextLength;
    FTextLength -= Size;
    ResizeBuffers(int64_t(oldLength) + 2);
    if (FEditorInfo && FEditorInfo->eiLinks)
        FEditorInfo->eiLinks->UpdateAt(Index, -Size);
}

bool TEditorBuffer::InsertChar(const char16_t* Buffer, uint8_t FormatByte, int32_t Count, int32_t Index)
{
    if (Count <= 0 || !Buffer)
        return Count == 0;
    Index = std::clamp(Index, 0, FTextLength);
    if (!InsertBuffer(Index, Count))
        return false;
    bool nul = false;
    for (int32_t i = 0; i < Count; ++i) {
        const char16_t c = Buffer[i];
        FText[size_t(Index + i)] = c;
        // Break characters get byte 0 here; FormatAt reads their font through the character before
        // them.
        FFormat[size_t(Index + i)] = (c == 0 || c == 10 || c == 13) ? 0 : FormatByte;
        nul |= c == 0;
    }
    // A NUL among the characters ends the text there.
    if (nul)
        UpdateLength();
    return true;
}

bool TEditorBuffer::DeleteChar(int32_t Index, int32_t Count)
{
    DeleteBuffer(Index, Count);
    return true;
}

char16_t TEditorBuffer::CharAt(int32_t Idx) const
{
    return Idx >= 0 && Idx < FCurrentSize ? FText[size_t(Idx)] : char16_t(0);
}

uint8_t TEditorBuffer::FormatAt(int32_t Idx) const
{
    if (Idx < 0 || Idx >= FCurrentSize)
        return 0;
    const char16_t c = FText[size_t(Idx)];
    if ((c == 0 || c == 10 || c == 13) && Idx > 0)
        return FFormat[size_t(Idx - 1)] & 0x7F;
    return FFormat[size_t(Idx)] & 0x7F;
}

bool TEditorBuffer::GetWordRangeAt(int32_t Idx, int32_t& AStart, int32_t& AEnd) const
{
    if (FTextLength == 0 || Idx < 0 || Idx > FTextLength)
        return false;
    // Walks back to the nearest delimiter or position 0 and steps over that delimiter, so starting
    // on a delimiter gives the word after it. Example: "ab cd" with Idx 4 gives AStart 3, and the
    // forward scan stops at the NUL at 5, so AEnd is 4.
    AStart = Idx;
    while (AStart > 0 && !IsWordDelimiter(FText[size_t(AStart)]))
        --AStart;
    if (IsWordDelimiter(FText[size_t(AStart)]))
        ++AStart;
    AEnd = AStart;
    while (AEnd < FTextLength && !IsWordDelimiter(FText[size_t(AEnd)]))
        ++AEnd;
    // When AStart itself lands on a delimiter, AEnd becomes AStart - 1, which GetWordAt turns into
    // an empty string.
    --AEnd;
    return true;
}

QString TEditorBuffer::GetWordAt(int32_t Idx) const
{
    int32_t s = 0;
    int32_t e = 0;
    if (!GetWordRangeAt(Idx, s, e) || e < s)
        return {};
    return QString::fromUtf16(FText.data() + s, e - s + 1);
}

bool TEditorBuffer::IsSentenceEnd(int32_t Position) const
{
    const char16_t c = CharAt(Position);
    if (c != u'.')
        return IsSentenceEndChar(c);
    if (Position < 2)
        return true;
    QString word;
    // Collects the word before the full stop back to a blank, break, punctuation or hyphen, never
    // taking position 0: in "Hi Mr. X" the stop at 5 yields "Mr", which the title check rejects.
    for (int32_t j = Position - 1; j > 0; --j) {
        const char16_t w = FText[size_t(j)];
        if (w == u' ' || w == 13 || w == 10 || w == 0 || w == u'.' || w == u'!' || w == u'?' || w == u','
            || w == u':' || w == u';' || w == u'-')
            break;
        word.prepend(QChar(w));
    }
    for (const char16_t* title : { u"mr", u"mrs", u"ms", u"dr" })
        if (word.compare(QStringView(title), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

bool TEditorBuffer::GetSentenceRangeAt(int32_t Idx, int32_t& AStart, int32_t& AEnd) const
{
    if (FTextLength == 0 || Idx < 0 || Idx > FTextLength)
        return false;
    AStart = Idx;
    while (AStart > 0 && !IsSentenceEnd(AStart))
        --AStart;
    if (IsSentenceEnd(AStart))
        ++AStart;
    AEnd = AStart;
    while (AEnd < FTextLength && !IsSentenceEnd(AEnd))
        ++AEnd;
    return true;
}

int32_t TEditorBuffer::RightWord(int32_t Idx) const
{
    for (int32_t i = std::max(Idx, 0); i < FTextLength; ++i) {
        const char16_t c = FText[size_t(i)];
        // A blank followed by a blank is passed over, so in "ab  cd" from 0 the answer is 4.
        // Reading i + 1 stays in the buffer thanks to the two spare positions.
        if (IsWordDelimiter(c) && !(c == u' ' && FText[size_t(i + 1)] == u' '))
            return i + 1;
    }
    return FTextLength;
}

int32_t TEditorBuffer::LeftWord(int32_t Idx) const
{
    if (Idx < 1)
        return 0;
    // Starts before Idx, steps over one delimiter, then walks back to a delimiter not preceded by
    // a blank: "ab cd" from 5 gives 3.
    int32_t i = std::min(Idx, FTextLength) - 1;
    if (i > 0 && IsWordDelimiter(FText[size_t(i)]))
        --i;
    while (i > 0) {
        const char16_t before = FText[size_t(i - 1)];
        const bool blankAfterBlank = before == u' ' && i >= 2 && FText[size_t(i - 2)] == u' ';
        if (IsWordDelimiter(before) && !blankAfterBlank)
            break;
        --i;
    }
    return std::max(i, 0);
}

bool TEditorBuffer::AddFormatText(const char16_t* TBuf, const uint8_t* FBuf, int32_t Count)
{
    if (Count < 0 || !TBuf || !FBuf)
        return false;
    const int32_t start = FTextLength;
    const bool separate = start > 0;
    const int32_t extra = separate ? 4 : 0;
    if (!InsertBuffer(start, Count + extra))
        return false;
    // The gap moved the old terminator to start + Count + extra, so its paragraph and layout bytes
    // format both new paragraph marks.
    const uint8_t para = FFormat[size_t(start + Count + extra)];
    const uint8_t layout = FFormat[size_t(start + Count + extra + 1)];
    int32_t i = start;
    if (separate) {
        // The old last paragraph and an empty one, both of its format.
        for (int k = 0; k < 2; ++k) {
            FText[size_t(i)] = 13;
            FFormat[size_t(i++)] = para;
            FText[size_t(i)] = 10;
            FFormat[size_t(i++)] = layout;
        }
    }
    std::memcpy(FText.data() + i, TBuf, size_t(Count) * sizeof(char16_t));
    std::memcpy(FFormat.data() + i, FBuf, size_t(Count) + 2);
    FText[size_t(i + Count)] = 0;
    UpdateLength();
    return true;
}

bool TEditorBuffer::LoadTextFrom(const QString& FileName)
{
    // The read is bounded to kMaxTextLength characters. An odd last byte is dropped by the
    // halving, and the zeroed buffer sized by CapacityFor(units + 2) supplies the terminator.
    const auto bytes = platform::ReadFileBounded(FileName, int64_t(kMaxTextLength) * 2);
    if (!bytes)
        return false;
    const int64_t units = bytes->size() / 2;
    std::vector<char16_t> text(size_t(CapacityFor(units + 2)), 0);
    std::memcpy(text.data(), bytes->constData(), size_t(units) * 2);
    std::vector<uint8_t> formats(text.size(), 0);
    AssignText(std::move(text), std::move(formats));
    return true;
}

void TEditorBuffer::DeleteParas(uint8_t FormatID)
{
    int32_t start = 0;
    int32_t p = 0;
    // start marks the current paragraph's beginning. A matching paragraph is removed with its CR
    // and LF, and the scan resumes at start. Including FTextLength checks the terminator, which
    // carries the last paragraph's format.
    while (p <= FTextLength) {
        const char16_t c = FText[size_t(p)];
        if (c == 13) {
            const int32_t end = p + (FText[size_t(p + 1)] == 10 ? 2 : 1);
            if (FFormat[size_t(p)] == FormatID) {
                DeleteBuffer(start, end - start);
                p = start;
            } else {
                start = p = end;
            }
            continue;
        }
        if (c == 0) {
            if (FFormat[size_t(p)] == FormatID) {
                FText[size_t(start)] = 0;
                UpdateLength();
            }
            break;
        }
        ++p;
    }
}

void TEditorBuffer::DeleteDoubleSpaceParas()
{
    // Starting true removes leading empty paragraphs too: "\r\n\r\nA" becomes "A". The loop stops
    // before the terminator, so the last paragraph always stays.
    bool previousEmpty = true;
    int32_t start = 0;
    int32_t p = 0;
    while (p < FTextLength) {
        if (FText[size_t(p)] != 13) {
            ++p;
            continue;
        }
        const int32_t markLength = FText[size_t(p + 1)] == 10 ? 2 : 1;
        const bool empty = p == start;
        if (empty && previousEmpty) {
            DeleteBuffer(start, markLength);
            p = start;
            continue;
        }
        previousEmpty = empty;
        start = p = p + markLength;
    }
}

bool TEditorBuffer::ValidVersion(uint32_t Identifier)
{
    return Identifier == kIdNormal || Identifier == kIdUseTemplate || Identifier == kIdTemplate;
}

bool TEditorBuffer::ValidTemplateVersion(uint32_t Identifier)
{
    return Identifier == kIdNormal || Identifier == kIdTemplate;
}

bool TEditorBuffer::IsOldVersion(uint32_t Identifier)
{
    return (Identifier >= 0x0501 && Identifier <= 0x0503) || (Identifier >= 0x0601 && Identifier <= 0x0603);
}

uint32_t TEditorBuffer::UpgradeVersion(uint32_t Identifier)
{
    // Old identifiers keep their low byte under 0x07: 0x0502 becomes 0x0702, and 0x0603 becomes
    // 0x0703.
    return IsOldVersion(Identifier) ? 0x0700 | (Identifier & 0xFF) : Identifier;
}

} // namespace mirelo
