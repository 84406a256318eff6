// The editor engine's selection, highlight, mark bits and searches.

#include "document/fe_main.h"

#include "document/fe_buffer.h"
#include "document/fe_lines.h"
#include "platform/locale_services.h"

#include <algorithm>

namespace mirelo {

namespace {

// A text of the same length in small letters: the locale's case mapping, or
// letter by letter where that mapping changes the length.
QString LowerKeepingLength(const QString& s)
{
    // Find compares the lowered text with the format buffer index by index, so every character
    // must stay at its place. A locale mapping that changes the length is dropped for a
    // per-character one.
    QString lower = platform::LocaleLower(s);
    if (lower.size() == s.size())
        return lower;
    lower = s;
    for (QChar& c : lower)
        c = c.toLower();
    return lower;
}

} // namespace

// Selection

void TEditorProcessor::SelectKey(int32_t ASt, int32_t AEnd, bool IsShift)
{
    const int32_t n = TextLength();
    TAbstractFormatEditor* view = Parent();
    // A move without Shift ends an active selection and returns at once. The stored ends stay, but
    // readers ignore them once the flag is off.
    if (eiSelecting && !IsShift) {
        eiSelecting = false;
        if (view) {
            view->UpdateSelection();
            view->SelectionEnded();
        }
        return;
    }
    // The first Shift move sets the anchor at ASt, clamped to 0..n. Later Shift moves keep that
    // anchor and only move the end.
    if (IsShift && !eiSelecting) {
        eiSelStart = uint32_t(std::clamp(ASt, 0, n));
        eiSelecting = true;
        if (view)
            view->SelectionBegun();
    }
    // Without Shift and without a selection, nothing changes.
    if (!IsShift)
        return;
    eiSelEnd = uint32_t(std::clamp(AEnd, 0, n));
    // Moving back onto the anchor (anchor 5, AEnd 5) ends the selection, and UpdateSelection below
    // still lets the view clear it.
    if (eiSelEnd == eiSelStart) {
        eiSelecting = false;
        if (view)
            view->SelectionEnded();
    }
    if (view)
        view->UpdateSelection();
}

QString TEditorProcessor::GetSelText() const
{
    const int32_t n = TextLength();
    if (!eiSelecting || n == 0)
        return {};
    // The selection runs from its smaller end up to (not including) its
    // larger end, as the viewer selects, draws and hit-tests it.
    const int32_t s = int32_t(std::min(eiSelStart, eiSelEnd));
    // e is the last included index, because the larger end is exclusive: ends 4 and 10 give s = 4,
    // e = 9, six characters. An end past the text is cut to n first.
    const int32_t e = int32_t(std::min<uint32_t>(std::max(eiSelStart, eiSelEnd), uint32_t(n))) - 1;
    if (s > e)
        return {};
    const char16_t* text = TextBuffer();
    QString out;
    out.reserve(e - s + 2);
    for (int32_t i = s; i <= e; ++i)
        out.append(QChar(text[i] == 1 ? u' ' : text[i]));
    // A carriage return (13) as the last character gets a line feed after it, so a selection
    // ending at a paragraph break copies as a full break.
    if (text[e] == 13)
        out.append(QChar(u'\n'));
    return out;
}

void TEditorProcessor::SetSelText(int32_t AStart, int32_t AEnd)
{
    const int32_t n = TextLength();
    TAbstractFormatEditor* view = Parent();
    // An empty range only drops the selected flag; the ends and the caret stay as they were.
    if (AStart == AEnd) {
        if (eiSelecting) {
            eiSelecting = false;
            if (view)
                view->UpdateSelection();
        }
        return;
    }
    // The caret goes to the end of the previous selection.
    eiIndex = std::min(std::max(eiSelStart, eiSelEnd), uint32_t(n));
    // The new ends are clamped but not ordered; readers take their min and max.
    eiSelStart = uint32_t(std::clamp(AStart, 0, n));
    eiSelEnd = uint32_t(std::clamp(AEnd, 0, n));
    eiSelecting = true;
    if (view) {
        view->SelectionBegun();
        view->ScrollInView(int32_t(eiSelStart), int32_t(eiSelEnd));
        view->UpdateSelection();
    }
}

// Highlight

void TEditorProcessor::SetHighlightStyle(int32_t AStyle, int32_t AColor)
{
    // Only the low 8 bits of AStyle are kept.
    eiHighlightStyle = uint8_t(AStyle);
    eiHighColor = TColor(AColor);
}

void TEditorProcessor::SetHighlight(int32_t HighStart, int32_t HighEnd, bool AScrollInView)
{
    // Any current hotspot is cleared on every call, even one that only clears the highlight.
    FCurrentHotspot = nullptr;
    // The ends are ordered, then clamped to 0..n: (12, 4) with n = 10 becomes 4..10.
    if (HighEnd < HighStart)
        std::swap(HighStart, HighEnd);
    const int32_t n = TextLength();
    HighStart = std::clamp(HighStart, 0, n);
    HighEnd = std::clamp(HighEnd, 0, n);
    TAbstractFormatEditor* view = Parent();
    if (HighStart == HighEnd) {
        // An empty highlight is stored as 0..0. The other highlight methods test for none with
        // eiHighStart == eiHighEnd.
        eiHighStart = eiHighEnd = 0;
        if (view)
            view->UpdateHighlighting();
        return;
    }
    // The top line is remembered so that the caret, FCurrentLine and CaretChanged follow only when
    // a scroll really moved the view.
    const int32_t old = eiLines->TopLine();
    if (AScrollInView && view) {
        const int32_t ls = eiLines->GetLinePos(HighStart);
        const int32_t le = eiLines->GetLinePos(HighEnd);
        const int32_t top = eiLines->TopLine();
        const int32_t bottom = eiLines->BottomLine();
        if (ls < top)
            view->ScrollToLine(std::max(ls - 1, 0));
        else if (ls >= bottom)
            view->ScrollToLine(ls);
        else if (le > bottom)
            // Starts on screen and ends below it: down until the end shows,
            // never past the start.
            view->ScrollToLine(std::min(ls, top + (le - bottom)));
        // After a scroll, the caret moves to the first character of the new top line.
        if (eiLines->TopLine() != old) {
            FCurrentLine = eiLines->TopLine();
            if (const TLineItem* line = eiLines->GetItems(FCurrentLine))
                eiIndex = line->At;
        }
    }
    eiHighStart = HighStart;
    eiHighEnd = HighEnd;
    if (view) {
        view->UpdateHighlighting();
        if (AScrollInView && eiLines->TopLine() != old)
            view->CaretChanged();
    }
}

void TEditorProcessor::HighlightWordAt(int32_t idx)
{
    int32_t s = 0;
    int32_t e = 0;
    // A range with e equal to s reaches SetHighlight, which clears the highlight.
    if (eiBuffers->GetWordRangeAt(idx, s, e) && e >= s)
        SetHighlight(s, e, true);
}

QString TEditorProcessor::GetHighlightText() const
{
    const int32_t n = TextLength();
    const int32_t s = std::clamp(eiHighStart, 0, n);
    const int32_t e = std::clamp(eiHighEnd, 0, n);
    if (eiHighStart == eiHighEnd || e < s)
        return {};
    // The end is taken as inclusive and capped at n-1: highlight 4..10 with n = 20 gives 7
    // characters. GetSelText, by contrast, excludes its end.
    return QString::fromUtf16(TextBuffer() + s, std::min(e, n - 1) - s + 1);
}

void TEditorProcessor::AdjustHighlight(int32_t idx, int32_t Delta)
{
    // Nothing changes without a highlight or when idx lies after its end.
    if (eiHighStart == eiHighEnd || eiHighEnd < idx)
        return;
    const int64_t e = int64_t(eiHighEnd) + Delta;
    // When idx + Delta falls before the start, both ends move: highlight 10..15 with idx 5 and
    // Delta 3 becomes 13..18.
    if (int64_t(idx) + Delta < eiHighStart) {
        eiHighStart += Delta;
        eiHighEnd += Delta;
        return;
    }
    // A deletion at or inside the highlight pulls only the end back, never below idx: 10..15 with
    // idx 12 and Delta -2 becomes 10..13.
    if (Delta < 0 && idx >= eiHighStart) {
        eiHighEnd = int32_t(std::max<int64_t>(e, idx));
        if (eiHighEnd > eiHighStart)
            return;
    }
    // Every other case clears the highlight, for example an insertion inside it or a deletion that
    // empties it. It does not scroll, because SetHighlight returns before scrolling when the range
    // is empty.
    SetHighlight(0, 0, true);
}

// Mark bits

void TEditorProcessor::SetMarkBits(int32_t AStart, int32_t AEnd, bool Mark)
{
    const int32_t n = TextLength();
    if (AEnd < AStart)
        std::swap(AStart, AEnd);
    AStart = std::clamp(AStart, 0, n);
    AEnd = std::clamp(AEnd, 0, n);
    const char16_t* text = TextBuffer();
    uint8_t* formats = FormatBuffer();
    // AEnd is inclusive, so ClearMarks also reaches index n, the terminator's format byte that
    // FindPara reads. Positions whose character IsFormatControl accepts keep their byte. Marking
    // sets the top bit 0x80 and clearing keeps the low seven bits.
    for (int32_t i = AStart; i <= AEnd; ++i)
        if (!IsFormatControl(text[i]))
            formats[i] = Mark ? uint8_t(formats[i] | 0x80) : uint8_t(formats[i] & 0x7F);
    RepaintParent();
}

void TEditorProcessor::MarkRange(int32_t AStart, int32_t AEnd) { SetMarkBits(AStart, AEnd, true); }

void TEditorProcessor::UnMarkRange(int32_t AStart, int32_t AEnd) { SetMarkBits(AStart, AEnd, false); }

void TEditorProcessor::ClearMarks() { SetMarkBits(0, TextLength(), false); }

void TEditorProcessor::MarkWordAt(int32_t idx)
{
    int32_t s = 0;
    int32_t e = 0;
    if (eiBuffers->GetWordRangeAt(idx, s, e) && e >= s)
        MarkRange(s, e);
}

void TEditorProcessor::UnMarkWordAt(int32_t idx)
{
    int32_t s = 0;
    int32_t e = 0;
    if (eiBuffers->GetWordRangeAt(idx, s, e) && e >= s)
        UnMarkRange(s, e);
}

void TEditorProcessor::SetMarkType(uint8_t AType, TColor AColor)
{
    eiState = AType;
    eiStateColor = AColor;
    RepaintParent();
}

// Searches

bool TEditorProcessor::FindPara(int32_t APos, uint8_t Format)
{
    const int32_t n = TextLength();
    if (APos == -1)
        APos = eiSelecting ? int32_t(std::min<uint32_t>(eiSelEnd, uint32_t(n))) + 3 : int32_t(eiIndex);
    APos = std::max(APos, 0);
    if (APos >= n || n == 0)
        return false;
    const char16_t* text = TextBuffer();
    const uint8_t* formats = FormatBuffer();
    int32_t found = -1;
    for (int32_t i = APos; i < n; ++i) {
        // A paragraph is found at its closing carriage return (13) whose format byte equals
        // Format.
        if (text[i] == 13 && formats[i] == Format) {
            found = i;
            break;
        }
    }
    // The last paragraph's number is the terminator's format byte.
    if (found < 0 && APos < n - 1 && formats[n] == Format)
        found = n;
    if (found < 0)
        return false;
    // The selection runs from after the previous line feed (10), or from 0, up to the break: a
    // line feed at 7 and a break at 20 give SetSelText(8, 20). A find at 0 returns true without
    // selecting.
    if (found > 0) {
        int32_t start = found - 1;
        while (start >= 0 && text[start] != 10)
            --start;
        SetSelText(start + 1, found);
    }
    return true;
}

int32_t TEditorProcessor::FindFormat(int32_t StartFind, uint8_t FormatID, bool IsShow, QString& FindBuf)
{
    const int32_t n = TextLength();
    int32_t start = StartFind;
    // With -1 the search starts at the selection end, clearing the flag without telling the view,
    // or else at the caret.
    if (StartFind == -1) {
        if (eiSelecting) {
            start = int32_t(std::min<uint32_t>(eiSelEnd, uint32_t(n)));
            eiSelecting = false;
        } else {
            start = int32_t(std::min<uint32_t>(eiIndex, uint32_t(n)));
        }
    }
    start = std::max(start, 0);
    if (start >= n || n == 0)
        return -1;
    const char16_t* text = TextBuffer();
    const uint8_t* formats = FormatBuffer();
    TAbstractFormatEditor* view = Parent();
    int32_t k = start;
    // The scan may reach index n, the terminator's format byte. The first position whose byte is
    // FormatID and whose character is not a format control is taken.
    while (k <= n && !(formats[k] == FormatID && !IsFormatControl(text[k])))
        ++k;
    if (k > n) {
        // When no run is found, the caret moves to the end of the text.
        if (view)
            view->SetCaretIndex(n);
        return -1;
    }
    // The run grows over following characters with the same byte and stops at n. end is exclusive,
    // so FindBuf gets end - k characters.
    int32_t end = k + 1;
    while (end < n && formats[end] == FormatID && !IsFormatControl(text[end]))
        ++end;
    // Only with IsShow is the run selected and scrolled to. The return value and FindBuf are
    // filled either way.
    if (IsShow) {
        SetSelText(k, end);
        if (view)
            view->ScrollInView(k, end);
    }
    FindBuf = QString::fromUtf16(text + k, end - k);
    return k;
}

int32_t TEditorProcessor::Find(
    int32_t AStart, const QString& FindStr, int32_t FormatID, TEditorFindOptions AOptions, bool IsShow)
{
    const int32_t n = TextLength();
    int32_t start = AStart;
    // A given start may equal n, and then nothing matches. With a negative start the search begins
    // at the selection end or the caret, and goes back to 0 when that lies at the end.
    if (AStart >= 0) {
        if (AStart > n || n == 0)
            return -1;
    } else {
        start = int32_t(std::min<uint32_t>(eiSelecting ? eiSelEnd : eiIndex, uint32_t(n)));
        if (start >= n)
            start = 0;
    }
    TAbstractFormatEditor* view = Parent();
    const qsizetype length = FindStr.size();
    int32_t found = -1;
    // An empty FindStr finds nothing and moves the caret to the end.
    if (length > 0) {
        const QString whole = QString::fromUtf16(TextBuffer(), n);
        const bool matchCase = (AOptions & efoMatchCase) != 0;
        const QString text = matchCase ? whole : LowerKeepingLength(whole);
        const QString needle = matchCase ? FindStr : LowerKeepingLength(FindStr);
        const uint8_t* formats = FormatBuffer();
        qsizetype from = start;
        // A rejected occurrence resumes after its full length, so overlapping ones are skipped:
        // "aa" in "aaa" is tried only at 0.
        while (from <= n) {
            const qsizetype k = text.indexOf(needle, from, Qt::CaseSensitive);
            if (k < 0)
                break;
            bool counts = true;
            if (AOptions & efoWholeWord) {
                // An occurrence at the search's start counts as following a blank.
                const char16_t before = k == start ? u' ' : text[k - 1].unicode();
                // At the text's end the following character is taken as 0.
                const char16_t after = k + length < n ? text[k + length].unicode() : char16_t(0);
                counts = IsWordDelimiter(before) && IsWordDelimiter(after);
            }
            // FormatID -1 accepts any format. Otherwise the format byte of the first matched
            // character must equal it.
            if (counts && FormatID != -1)
                counts = formats[k] == FormatID;
            if (counts) {
                found = int32_t(k);
                break;
            }
            from = k + length;
        }
    }
    if (found < 0) {
        if (view)
            view->SetCaretIndex(n);
        return -1;
    }
    if (IsShow) {
        // The selection covers FindStr's length; the lowered text keeps that length, so it lands
        // on the same characters.
        SetSelText(found, found + int32_t(length));
        if (view)
            view->ScrollInView(found, found + int32_t(length));
    }
    return found;
}

} // namespace mirelo
