/*
 * Breaks the text into lines one at a time and writes every result into the document's
 * current-line record. LayoutLineAt resets the line region and calls LayoutLine, which runs
 * BreakLine and then lets WrapRegion narrow the region around floating objects. When WrapRegion
 * narrowed it, the line is broken again from the record as it was before, keeping only the
 * narrowed region. BreakLine scans characters from Start, tracking the width committed up to the
 * last break taken and the width pending since. It then applies line and paragraph spacing.
 */
#include "document/fe_layout.h"

#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_info.h"
#include "document/fe_obj_list.h"
#include "document/fe_objects.h"
#include "document/fe_paras.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

namespace {

// A value for a 16-bit unsigned field of the line record: rounded and kept in range.
uint16_t Word16(double v) { return uint16_t(std::clamp<int64_t>(Round64(v), 0, 0xFFFF)); }

int16_t Small16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The low 16 bits of a region edge, as the line region keeps them.
int16_t Low16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// Breaking one line: the working values of BreakLine and its steps.
class TLineBreaker {
public:
    // Rec refers to eiCurrentLine, so every step writes straight into the shared record; Start is
    // clamped to 0..TextLength.
    TLineBreaker(int32_t AStart, TParagraphItem* APara, TEditorInfo& AInfo)
        : Info(AInfo)
        , Rec(AInfo.eiCurrentLine)
        , Para(APara)
        , Text(AInfo.TextBuffer())
        , Formats(AInfo.FormatBuffer())
        , Length(AInfo.TextLength())
        , Start(std::clamp(AStart, 0, AInfo.TextLength()))
    {
    }

    int32_t Run();

private:
    void FontStep(int32_t p);
    void WidthStep(int32_t p);
    void StopStep();
    void BreakStep(char16_t c);
    void TabStep();
    void ParagraphEndStep(int32_t p);
    void Commit();
    void LineSpacing();
    void ParagraphSpacing();

    TEditorInfo& Info;
    TLineInfo& Rec;
    TParagraphItem* Para;
    const char16_t* Text;
    const uint8_t* Formats;
    int32_t Length;
    int32_t Start;
    int32_t Cursor = 0;
    int32_t End = 0;
    // Count: characters scanned since the last break taken; End advances by it when the next break
    // is taken.
    int32_t Count = 0;
    // Committed is the width up to the last break taken, Pending the width scanned since, Avail
    // the usable width.
    float Committed = 0;
    float Pending = 0;
    float Avail = 0;
    float H = 0;
    float Ascent = 0;
    float Extent = 0;
    float FontH = 0;
    int64_t Baseline = 0;
    bool Continue = true;
    // Set after a tab stop of align 2 or 3: later characters are measured but add no width and
    // cannot cut the line.
    bool TabNoBreak = false;
    TFontItem* Font = nullptr;
    int32_t FontNumber = -1;
};

void TLineBreaker::FontStep(int32_t p)
{
    // An object character's format byte is an object ID, not a font number, so it changes no font.
    if (Text[p] == 1)
        return;
    const int32_t f = Formats[p] & 0x7F;
    if (Font && FontNumber == f)
        return;
    Font = Info.eiFonts->GetFormatItem(f);
    FontNumber = f;
    if (!Font)
        return;
    const float h = Font->GetFontHeight();
    const float a = Font->Baseline();
    FontH = std::max(FontH, h);
    Ascent = std::max(Ascent, a);
    Extent = std::max(Extent, h);
    // Extent must also fit the largest descent. Example: a font 20 high with ascent 16, then one
    // 14 high with ascent 8: Ascent stays 16 and Extent is 20. The descent 6 exceeds 20 - 16 = 4,
    // so Extent becomes 22.
    if (h - a > Extent - Ascent)
        Extent = Ascent + h - a;
}

void TLineBreaker::Commit()
{
    // Called whenever a break is taken, so the line grows to the metrics of the text it keeps;
    // tmBaseline only rises here.
    H = std::max(H, Extent);
    if (Ascent > float(Rec.tmBaseline))
        Rec.tmBaseline = Word16(Ascent);
}

void TLineBreaker::WidthStep(int32_t p)
{
    const char16_t c = Text[p];
    float w = 0;
    if (c == 1) {
        if (TObjectItem* obj = Info.eiObjects->ObjectByID(Formats[p])) {
            if (Info.eiFitting)
                obj->Fit(Pending, Avail, float(Info.eiBoundRect.Height() - 16));
            w = float(obj->Width());
            // The object stands on the baseline and reaches its below-height under it.
            const float d = std::max(Extent - Ascent, float(obj->BelowHeight()));
            Ascent = std::max(Ascent, float(obj->Height()));
            // Example: Ascent 16, Extent 20, an object 40 high with below-height 2: d = max(4, 2)
            // = 4, Ascent 40, Extent 44.
            Extent = std::max(Extent, float(obj->Height()) + d);
        }
    } else if (Font) {
        w = Font->CharWidth(c);
    }
    if (TabNoBreak)
        return;
    if (Pending + w > Avail && Committed == 0) {
        // The line's first word does not fit: cut it before this character.
        Committed = Pending;
        Commit();
        if (Count > 0)
            End += Count - 1;
        Rec.tmIndex = uint32_t(End);
        Continue = false;
    } else {
        Pending += w;
    }
}

void TLineBreaker::StopStep()
{
    if (!Continue && (Count < 2 || Committed == 0)) {
        ++End;
        Rec.tmIndex = uint32_t(End);
    }
}

void TLineBreaker::BreakStep(char16_t c)
{
    // A break is taken when the text up to it fits strictly; a first word
    // that fills the line exactly stays on it (as at a paragraph end). Once
    // the width step has cut the line, nothing more is taken.
    const bool fits = Avail > Committed + Pending || (Committed == 0 && Avail >= Pending);
    if (Continue && fits) {
        Committed += Pending;
        Commit();
        Pending = 0;
        End += Count;
        Rec.tmIndex = uint32_t(End);
        Count = 0;
    } else {
        // Not taken: End, left at the last break taken, steps one past it for a blank or tab; at a
        // CJK character it stays.
        if (!IsCJKChar(c))
            ++End;
        Continue = false;
    }
}

void TLineBreaker::TabStep()
{
    const TLineRegion& lr = Rec.tmLineRegion;
    const TTabArray& tabs = Para->Format().ptTabs;
    // x is the pen measured from the text margin. Example: Left 5 and Committed 30 give x 30. A
    // stop at 0.5 inch (48) lies right of it, so Committed becomes 48 - 5 + 5 = 48.
    const float x = Committed + float(lr.Left) - float(layout::kTextMargin);
    const TTab& stop = tabs[size_t(TabStopIndex(x, tabs))];
    Committed = float(int64_t(Round(kPixelsPerInch * stop.tbPosition)) - lr.Left + layout::kTextMargin);
    TabNoBreak = stop.tbAlign == 2 || stop.tbAlign == 3;
    if (Committed >= Avail)
        Continue = false;
    if (!Continue && (Pending == 0 || Count < 2)) {
        ++End;
        Rec.tmIndex = uint32_t(End);
    }
}

void TLineBreaker::ParagraphEndStep(int32_t p)
{
    const char16_t c = Text[p];
    if (Avail >= Committed + Pending) {
        Committed += Pending;
        Commit();
        Pending = 0;
        // Example: "ab" then CR LF at p 2 with Count 2: End moves to 2, then two more to 4, the
        // next paragraph's start.
        End += Count;
        Rec.tmIndex = uint32_t(End);
        if (c == 13 || c == 10) {
            // A paragraph mark is CR LF; a lone CR or LF ends its paragraph too.
            End += (c == 13 && p + 1 <= Length && Text[p + 1] == 10) ? 2 : 1;
            Rec.tmBreakPara = true;
        } else {
            Rec.tmEndOfDoc = true;
            Rec.tmBreakPara = true;
        }
    } else {
        // The last word does not fit: it starts the next line.
        ++End;
    }
}

void TLineBreaker::LineSpacing()
{
    const uint32_t spacing = Para->Format().ptLineSpacing;
    const uint32_t kind = spacing & 0xFFFF;
    // Low 16 bits choose the rule; high 16 bits hold points, converted at 96 / 72, so 18 gives 24
    // pixels.
    const int64_t v = spacing >> 16;
    const int64_t points = v * 96 / 72;
    switch (kind) {
    case 1:
        if (FontH > 0 && H >= FontH) {
            H = float(Round64(H * 1.5));
            Baseline = Round64(double(Baseline) * 1.5);
        }
        break;
    case 2:
        if (FontH > 0 && H >= FontH) {
            H = H * 2;
            Baseline = Baseline * 2;
        }
        break;
    case 3:
        if (float(points) > H)
            H = float(points);
        break;
    case 4: {
        const float old = H;
        // Exactly: the baseline keeps its proportion. Example: H 20, baseline 16, 12 points = 16
        // pixels: 16 x 16 / 20 = 12.8, rounded to 13.
        H = float(points);
        Baseline = old > 0 ? Round64(double(H) * double(Baseline) / old) : Baseline;
        break;
    }
    case 5:
        if (FontH > 0 && H >= FontH) {
            const float old = H;
            // A value above 10 is read in tenths: 15 gives 1.5, so H 20 becomes 30 and baseline 16
            // becomes 24.
            const double m = v > 10 ? double(v) / 10 : double(v);
            H = float(Round64(H * m));
            Baseline = Round64(double(H) * double(Baseline) / old);
        }
        break;
    default:
        break;
    }
}

void TLineBreaker::ParagraphSpacing()
{
    const TParaFormat& f = Para->Format();
    const double kToPixels = 96.0 / 72.0;
    // A first line gets the space before (and above an unshared top border); the baseline moves
    // down by the same amount so the text sits under it.
    if (Rec.tmFirstLine) {
        const TBorderEdge& top = f.ptBorder.btTop;
        if (!Rec.tmTopBorder && top.beStyle != 0) {
            H += float(top.beSpace * kToPixels);
            Baseline += Round64(top.beSpace * 96) / 72;
        }
        H += float(f.ptBefore * kToPixels);
        Baseline += int64_t(f.ptBefore) * 96 / 72;
    }
    // The space after goes below the text, so the baseline stays; a border style with high-nibble
    // bits adds 2 pixels more.
    if (Rec.tmBreakPara || Rec.tmEndOfDoc) {
        const TBorderEdge& bottom = f.ptBorder.btBottom;
        if (!Rec.tmBottomBorder && bottom.beStyle != 0) {
            H += float(bottom.beSpace * kToPixels);
            if (bottom.beStyle & 0xF0)
                H += 2;
        }
        H += float(f.ptAfter * kToPixels);
    }
}

int32_t TLineBreaker::Run()
{
    const TLineRegion& lr = Rec.tmLineRegion;
    Avail = float(lr.Right - lr.Left);
    if (Avail <= float(layout::kMinLineWidth))
        Avail = float(layout::kMinLineWidth);
    End = Start;
    Rec.tmIndex = uint32_t(Start);
    Rec.tmBreakPara = Rec.tmEndOfDoc = false;
    Rec.tmBaseline = 0;
    TFontItem::SetJustification(0, 0, 1);
    Cursor = Start;
    FontStep(Start);
    while (Continue && Avail > Committed) {
        const char16_t c = Cursor < Length ? Text[Cursor] : char16_t(0);
        if (c == 13 || c == 10 || c == 0) {
            ParagraphEndStep(Cursor);
            Continue = false;
            break;
        }
        FontStep(Cursor);
        if (c != 9) {
            WidthStep(Cursor);
            StopStep();
        }
        if (c == u' ' || c == 9 || IsCJKChar(c)) {
            BreakStep(c);
            StopStep();
            if (c == 9)
                TabStep();
        }
        if (Continue && Committed >= Avail) {
            // The line is full at the break just taken: it ends after it.
            ++End;
            Rec.tmIndex = uint32_t(End);
            Continue = false;
        }
        ++Count;
        ++Cursor;
    }
    // A line always advances, and never past the terminator.
    if (!Rec.tmEndOfDoc && End <= Start) {
        End = Start + 1;
        Rec.tmIndex = uint32_t(End);
    }
    End = std::min(End, Length);
    Rec.tmIndex = std::min(Rec.tmIndex, uint32_t(Length));
    Rec.tmWidth = Word16(Committed);
    // A blank where the scan stopped counts in the length but not the index. Example: Start 0,
    // tmIndex 3, a blank at Cursor: length 4.
    const int64_t length = int64_t(Rec.tmIndex) - Start + (Cursor < Length && Text[Cursor] == u' ' ? 1 : 0);
    Rec.tmLength = int32_t(std::max<int64_t>(0, length));
    if (Rec.tmLength == 0 || H == 0)
        H = float(layout::kEmptyLineHeight);
    // Spacing starts from the committed text's baseline; tmTextHeight is taken after line spacing
    // but before space before and after.
    Baseline = Rec.tmBaseline;
    LineSpacing();
    Rec.tmTextHeight = Word16(H);
    ParagraphSpacing();
    Rec.tmBaseline = uint16_t(std::clamp<int64_t>(Baseline, 0, 0xFFFF));
    Rec.tmIndex = uint32_t(End);
    Rec.tmHeight = Word16(H);
    return Rec.tmHeight;
}

} // namespace

bool IsCJKChar(char16_t c) { return c >= 0x3000 && c <= 0xFA2D; }

int32_t TabStopIndex(float x, const TTabArray& Tabs)
{
    // A stop at exactly the rounded pen is not right of it: x 47.6 rounds to 48, so a stop at 0.5
    // inch (48) is passed.
    const int32_t rx = Round(x);
    for (int32_t i = 0; i < 50; ++i)
        if (Round(kPixelsPerInch * Tabs[size_t(i)].tbPosition) > rx)
            return i;
    return 50;
}

int32_t LastTabIndex(const char16_t* text, int32_t n)
{
    for (int32_t i = n - 1; i >= 0; --i)
        if (text[i] == 9)
            return i;
    return -1;
}

int32_t CountBlanks(const char16_t* text, int32_t n)
{
    if (n < 2)
        return 0;
    // k walks back over trailing blanks, not below 1; blanks before k count. Example: "a b  " with
    // n 5 stops k at 2 and counts 1.
    int32_t k = n - 1;
    while (k > 0 && text[k] == u' ')
        --k;
    return int32_t(std::count(text, text + k, u' '));
}

int32_t BreakLine(int32_t Start, TParagraphItem* Para, TEditorInfo& Info)
{
    if (!Para)
        return 0;
    return TLineBreaker(Start, Para, Info).Run();
}

bool WrapRegion(int32_t y, int32_t Height, TEditorInfo& Info)
{
    TLineInfo& rec = Info.eiCurrentLine;
    TLineRegion& lr = rec.tmLineRegion;
    lr.Left = Low16(rec.tmRegion.Left);
    lr.Right = Low16(rec.tmRegion.Right);
    const int64_t y0 = y;
    int64_t at = y;
    bool wrapped = false;
    const TEditorObjects& objects = *Info.eiObjects;
    for (int32_t i = 0; i < objects.Count(); ++i) {
        const TObjectItem& obj = *objects.GetObject(i);
        // Objects are tested at the current y, which moves down when a line cannot fit beside one.
        if (!obj.IsWrappedAt(int32_t(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX)), Height))
            continue;
        wrapped = true;
        const int32_t w = obj.Width();
        int32_t left = lr.Left;
        int32_t right = lr.Right;
        // Layout 1 holds the right edge to the bounds' right less the object's width; otherwise
        // the left edge clears the width. Narrowing builds up over every wrapping object.
        if (obj.Info.oiLayout == 1)
            right = int32_t(std::min<int64_t>(lr.Right, int64_t(Info.eiBoundRect.Right) - w));
        else
            left = std::max<int32_t>(lr.Left, w);
        if (right - left < layout::kMinWrapWidth) {
            // No room beside the object: the line goes below it.
            at = int64_t(obj.Position()) + obj.Height();
        } else {
            lr.Left = Small16(left);
            lr.Right = Small16(right);
        }
    }
    lr.MoreHeight = Small16(at - y0);
    return wrapped;
}

void LayoutLine(int32_t y, int32_t Start, TParagraphItem* Para, TEditorInfo& Info)
{
    // BreakLine overwrites the record; the copy gives the second pass the same start with only the
    // narrowed region, whose height is not tested against objects again.
    const TLineInfo kept = Info.eiCurrentLine;
    const int32_t height = BreakLine(Start, Para, Info);
    if (WrapRegion(y, height, Info)) {
        const TLineRegion narrowed = Info.eiCurrentLine.tmLineRegion;
        Info.eiCurrentLine = kept;
        Info.eiCurrentLine.tmLineRegion = narrowed;
        BreakLine(Start, Para, Info);
    }
}

uint32_t LayoutLineAt(int32_t y, int32_t Start, TParagraphItem* Para, TEditorInfo& Info)
{
    TLineInfo& rec = Info.eiCurrentLine;
    // The whole region with no extra height, so a narrowing left by the previous line does not
    // carry over.
    rec.tmLineRegion = { Low16(rec.tmRegion.Left), Low16(rec.tmRegion.Right), 0 };
    LayoutLine(y, Start, Para, Info);
    return rec.tmIndex;
}

void PrepareLine(int32_t Start, TParagraphItem*& Para, TEditorInfo& Info)
{
    TLineInfo& rec = Info.eiCurrentLine;
    if (rec.tmBreakPara || !Para) {
        Para = Info.eiParas->GetParaInfo(Start, true);
        return;
    }
    // A continuing line starts at tmLeftIndent and is no longer a first line, so space before is
    // not added again.
    rec.tmRegion.Left = rec.tmLeftIndent;
    rec.tmLineRegion.Left = Low16(rec.tmRegion.Left);
    rec.tmLineRegion.Right = Low16(rec.tmRegion.Right);
    rec.tmFirstLine = false;
}

} // namespace mirelo
