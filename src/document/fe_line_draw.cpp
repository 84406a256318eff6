/*
 * Draws one laid-out line and converts between a character position in it and an x position. Both
 * rely on TLinePen, which places the line's start by its alignment and moves to tab stops. The pen
 * also switches justification on, a state held by TFontItem that it switches off whenever it is
 * destroyed. TLineDrawer draws runs of characters sharing a format byte and highlight state,
 * flushing at every change, object and tab. TextIndexToX and XToCharCount walk the same characters
 * with the same pen, reading the line's record from eiCurrentLine.
 */
#include "document/fe_line_draw.h"

#include "base/general_types.h"
#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_info.h"
#include "document/fe_layout.h"
#include "document/fe_obj_list.h"
#include "document/fe_objects.h"
#include "document/fe_paras.h"
#include "platform/arith.h"
#include "platform/canvas.h"

#include <algorithm>

namespace mirelo {

namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kNoShading = 0xFFFFFF;
// Replaces a run's own underline style when its characters are marked and eiState is mtZigzag.
constexpr uint16_t kZigzagUnderline = 13;

bool IsParagraphEnd(char16_t c) { return c == 13 || c == 10 || c == 0; }

// The characters of a line that start at Index and exist in the text.
int32_t CharsAt(const TEditorInfo& Info, int32_t Index, int32_t Count)
{
    // Example: length 10, Index 8, Count 5 gives 2; an Index outside 0..length gives 0.
    const int32_t length = Info.TextLength();
    if (Index < 0 || Index > length)
        return 0;
    return std::clamp(Count, 0, length - Index);
}

float ObjectWidth(const TEditorInfo& Info, uint8_t ID)
{
    const TObjectItem* obj = Info.eiObjects->ObjectByID(ID);
    return obj ? float(obj->Width()) : 0.0f;
}

// The pen of one line: its x, the justification in force and the rules that
// drawing and measuring share (where the text starts, tab stops, the
// justification after the last tab).
class TLinePen {
public:
    // Justification is switched off at construction and destruction, so one line's stretching
    // never reaches the next line or a measurement.
    TLinePen(TEditorInfo& AInfo, TParagraphItem* APara)
        : Info(AInfo)
        , Rec(AInfo.eiCurrentLine)
        , Para(APara)
        , Text(AInfo.TextBuffer())
        , Formats(AInfo.FormatBuffer())
    {
        TFontItem::SetJustification(0, 0, 1);
    }
    ~TLinePen() { TFontItem::SetJustification(0, 0, 1); }
    TLinePen(const TLinePen&) = delete;
    TLinePen& operator=(const TLinePen&) = delete;

    // Where the text of the n characters from Start begins; may switch the
    // justification on for a justified line.
    void LineStartX(int32_t Start, int32_t n);
    // Moves the pen to the stop of the tab it stands at; answers the stop.
    const TTab& TabStop();
    // In a justified line, the text after its last tab (at line position i,
    // text index p, m characters left with the tab) is stretched to end at
    // the line region's right when the stop is left-aligned.
    void JustifyAfterTab(int32_t i, int32_t p, int32_t m, const TTab& Stop);
    // The measuring tab step at line position i (text index p, m characters
    // left with the tab); HalfByDiv halves a centred segment's width by
    // integer division (the hit test's rule).
    void MeasureTabStep(int32_t i, int32_t p, int32_t m, bool HalfByDiv);
    void SwitchJustificationOn() const { TFontItem::SetJustification(JustWidth, BreakCount, Info.eiScale); }

    TEditorInfo& Info;
    TLineInfo& Rec;
    TParagraphItem* Para;
    const char16_t* Text;
    const uint8_t* Formats;
    float X = 0;
    int32_t LastTab = -1;
    int32_t BreakCount = 0;
    int32_t JustWidth = 0;
};

void TLinePen::LineStartX(int32_t Start, int32_t n)
{
    const int32_t l = Rec.tmLineRegion.Left;
    const int32_t r = Rec.tmLineRegion.Right;
    const int32_t w = Rec.tmWidth;
    LastTab = -1;
    switch (Rec.tmAlignment) {
    case 1:
        // Centred by integer division: l 0, r 101, width 50 gives X 25.
        X = float(l + (r - l - w) / 2);
        break;
    case 2:
        X = float(r - w);
        break;
    case 3:
        X = float(l);
        // With a tab, only the text after the last tab is stretched (see JustifyAfterTab). Without
        // one, a line not ending its paragraph starts at tmLeft and spreads tmJustifyWidth over
        // tmBreakCount blanks.
        LastTab = LastTabIndex(Text + Start, n);
        if (LastTab == -1 && !Rec.tmBreakPara && !Rec.tmEndOfDoc) {
            X = float(Rec.tmLeft);
            if (Rec.tmBreakCount > 0) {
                BreakCount = Rec.tmBreakCount;
                JustWidth = Rec.tmJustifyWidth;
                SwitchJustificationOn();
            }
        }
        break;
    default:
        X = float(l);
        break;
    }
}

const TTab& TLinePen::TabStop()
{
    const TTabArray& tabs = Para->Format().ptTabs;
    // X 30 is 25 from the margin; a stop at 0.5 inch (48) lies right of it, so X becomes 53.
    const TTab& stop = tabs[size_t(TabStopIndex(X - float(layout::kTextMargin), tabs))];
    X = float(int64_t(Round(kPixelsPerInch * stop.tbPosition)) + layout::kTextMargin);
    return stop;
}

void TLinePen::JustifyAfterTab(int32_t i, int32_t p, int32_t m, const TTab& Stop)
{
    // The target width is the region's right minus X minus the m - 1 characters after the tab.
    if (LastTab == i && Stop.tbAlign == 0 && !Rec.tmBreakPara) {
        BreakCount = CountBlanks(Text + p, m);
        if (BreakCount > 0) {
            JustWidth = Round(float(Rec.tmLineRegion.Right) - X - float(RangeWidth(p, m - 1, Info)));
            SwitchJustificationOn();
        }
    } else {
        BreakCount = 0;
    }
}

void TLinePen::MeasureTabStep(int32_t i, int32_t p, int32_t m, bool HalfByDiv)
{
    const TTab& stop = TabStop();
    JustifyAfterTab(i, p, m, stop);
    if (stop.tbAlign == 1) {
        const int32_t w = WidthToNextTab(p, Info, m);
        // Example: a segment 25 wide moves the pen back 12 with HalfByDiv, 12.5 without.
        X -= HalfByDiv ? float(w / 2) : float(w) / 2;
    } else if (stop.tbAlign == 2 || stop.tbAlign == 3) {
        X -= float(WidthToNextTab(p, Info, m));
    }
}

// Drawing one line's characters: the pen with the current run.
class TLineDrawer : public TLinePen {
public:
    TLineDrawer(TCanvas& ACanvas, int32_t Ay, int32_t AIndex, int32_t ACount, TParagraphItem* APara, TEditorInfo& AInfo)
        : TLinePen(AInfo, APara)
        , Canvas(ACanvas)
        , y(Ay)
        , Index(AIndex)
        , Count(ACount)
    {
    }

    void Run();

private:
    bool IsInHighlight(int32_t p) const
    {
        // Both ends of the range are inclusive; an empty range or printing highlights nothing.
        return Info.eiHighStart != Info.eiHighEnd && Info.eiHighStart <= p && p <= Info.eiHighEnd && !Info.eiPrinting;
    }
    void SelectRunFont(uint8_t b) { Font = Info.eiFonts->GetFormatItem(b & 0x7F); }
    void SetRunColor();
    // Draws the run from RunStart up to p.
    void FlushRun(int32_t p);
    // Moves the pen past the run just drawn.
    void AdvanceX()
    {
        if (RunDrawn)
            X += RunWidth;
        RunDrawn = false;
    }
    void DrawTabStep(int32_t p);
    void DrawBarTab();
    void DrawInlineObject(int32_t p);

    TCanvas& Canvas;
    int32_t y; // baseline
    int32_t Index;
    int32_t Count;
    int32_t RunStart = 0;
    int32_t CurrentFormat = -1;
    TFontItem* Font = nullptr;
    bool Highlighted = false;
    bool Marked = false;
    float RunWidth = 0;
    bool RunDrawn = false;
};

void TLineDrawer::SetRunColor()
{
    // Highlighted text takes eiHighColor with htText and white with htBar; other styles leave the
    // color as it is.
    if (!Highlighted)
        Font->SetTextColor(Font->Color());
    else if (Info.eiHighlightStyle == htText)
        Font->SetTextColor(Info.eiHighColor);
    else if (Info.eiHighlightStyle == htBar)
        Font->SetTextColor(kWhite);
}

void TLineDrawer::FlushRun(int32_t p)
{
    RunDrawn = false;
    if (p <= RunStart || !Font)
        return;
    SetRunColor();
    const TCharFormat& f = Font->Format();
    // The underline starts from the format; marked runs get a zigzag in eiStateColor, or with
    // mtColor that color as text color.
    Font->CurrentUnderline = uint8_t(f.ftUnderline);
    Font->CurrentUnderlineColor = f.ftUnderlineColor;
    if (Marked && Info.eiState == mtZigzag) {
        Font->CurrentUnderline = kZigzagUnderline;
        Font->CurrentUnderlineColor = Info.eiStateColor;
    } else if (Marked && Info.eiState == mtColor) {
        Font->SetTextColor(Info.eiStateColor);
    }
    RunWidth = Font->TextOut(Canvas, X, float(y), Text + RunStart, p - RunStart);
    RunDrawn = true;
    // The font item is taken from the table by format number, so the underline and color are put
    // back after each run.
    Font->CurrentUnderline = 0;
    Font->SetTextColor(f.ftColor);
}

void TLineDrawer::DrawTabStep(int32_t p)
{
    const int32_t i = p - Index;
    const int32_t m = Count - i;
    const float old = X;
    const TTab& stop = TabStop();
    const uint8_t align = stop.tbAlign;
    // Stops of align 1 to 3 place the following segment by its width; other stops need none.
    const int32_t w = (align >= 1 && align <= 3) ? WidthToNextTab(p, Info, m) : 0;
    if (stop.tbLeader > 0 && align <= 3 && Font) {
        // The leader runs from the old pen to where the segment starts: at the stop for align 0,
        // half the segment before it for 1, the whole segment for 2 and 3.
        const float x2 = align == 0 ? X : align == 1 ? X - float(w) / 2 : X - float(w);
        Font->DrawLeader(Canvas, Round(old), Round(x2), y, stop.tbLeader);
    }
    JustifyAfterTab(i, p, m, stop);
    // The segment up to the next tab is placed as a whole, as the measuring
    // places it.
    if (align == 1)
        X -= float(w) / 2;
    else if (align == 2 || align == 3)
        X -= float(w);
    else if (align == 4)
        DrawBarTab();
}

void TLineDrawer::DrawBarTab()
{
    const float s = Info.eiScale;
    TStrokeBrush& stroke = Canvas.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.SetDash(TStrokeDash::Solid);
    stroke.Color = ColorToAlphaColor(Font ? Font->Color() : 0);
    stroke.Thickness = s;
    // Coordinates are document pixels times eiScale; the line spans from the line's top (baseline
    // less tmBaseline) down tmHeight, through the middle of the pen's pixel.
    const float x = (X + 0.5f) * s;
    const float top = float(y - Rec.tmBaseline);
    Canvas.DrawLine({ x, top * s }, { x, (top + float(Rec.tmHeight)) * s }, 1);
}

void TLineDrawer::DrawInlineObject(int32_t p)
{
    TObjectItem* obj = Info.eiObjects->ObjectByID(Formats[p]);
    if (!obj)
        return;
    // Justification is off while the object draws and comes back afterwards when the line
    // stretches blanks.
    TFontItem::SetJustification(0, 0, 1);
    obj->DrawObject(Canvas, Round(X), y, Info.eiPrinting);
    obj->SetOrigin(Info.eiViewportOrigin.X, Info.eiViewportOrigin.Y);
    X += float(obj->Width());
    if (BreakCount > 0)
        SwitchJustificationOn();
}

void TLineDrawer::Run()
{
    LineStartX(Index, Count);
    Highlighted = IsInHighlight(Index);
    RunStart = Index;
    for (int32_t p = Index; p < Index + Count; ++p) {
        const char16_t c = Text[p];
        const uint8_t b = Formats[p];
        if (c == 1) {
            FlushRun(p);
            AdvanceX();
            // The object's byte becomes the current format, so the next character starts a new run
            // unless its byte equals it.
            CurrentFormat = b;
            SelectRunFont(b);
            DrawInlineObject(p);
            RunStart = p + 1;
            continue;
        }
        const bool highlighted = IsInHighlight(p);
        if (b != CurrentFormat || highlighted != Highlighted) {
            FlushRun(p);
            AdvanceX();
            // The font is picked again only when the low seven bits change; a change in the mark
            // bit alone starts a run with the same font.
            if (CurrentFormat < 0 || (b & 0x7F) != (CurrentFormat & 0x7F))
                SelectRunFont(b);
            CurrentFormat = b;
            Marked = (b & 0x80) != 0;
            Highlighted = highlighted;
            RunStart = p;
        }
        // A tab ends the run before it and is not drawn itself; the pen jumps to its stop.
        if (c == 9) {
            FlushRun(p);
            AdvanceX();
            DrawTabStep(p);
            RunStart = p + 1;
        }
    }
    FlushRun(Index + Count);
    AdvanceX();
    Rec.tmRight = Round(X);
}

} // namespace

int32_t DrawLayoutLine(TCanvas& ACanvas, int32_t y, TParagraphItem* Para, TEditorInfo& Info)
{
    if (!Para)
        return 0;
    TLineInfo& rec = Info.eiCurrentLine;
    const TParaFormat& f = Para->Format();
    rec.tmParaRegion.Top = y;
    rec.tmParaRegion.Bottom = y + rec.tmHeight + rec.tmLineRegion.MoreHeight;
    // The space between two paragraphs of the same format stays shaded.
    if (rec.tmFirstLine && !rec.tmSamePrevPara && !rec.tmTopBorder)
        rec.tmParaRegion.Top += f.ptBefore * 96 / 72;
    // Example: 12 points after is 16 pixels taken off the shaded bottom.
    if (rec.tmBreakPara && !rec.tmSameNextPara && !rec.tmBottomBorder)
        rec.tmParaRegion.Bottom -= f.ptAfter * 96 / 72;
    const float s = Info.eiScale;
    if (f.ptShading != kNoShading) {
        ACanvas.Fill().Kind = TBrushKind::Solid;
        ACanvas.Fill().Color = ColorToAlphaColor(f.ptShading);
        const TRect& r = rec.tmParaRegion;
        ACanvas.FillRect({ float(r.Left) * s, float(r.Top) * s, float(r.Right) * s, float(r.Bottom) * s }, 0, 0, 0, 1);
    }
    // The baseline is the line top moved down by the wrap's extra height and by tmBaseline.
    DrawLineText(ACanvas, y + rec.tmLineRegion.MoreHeight + rec.tmBaseline, int32_t(rec.tmIndex), rec.tmLength, Para, Info);
    // The bullet goes only on a paragraph's first line, and only when it holds text.
    if (rec.tmFirstLine && f.ptBullet.blPresent && rec.tmLength > 0)
        Para->DrawBullet(ACanvas, float(y), rec);
    if (Para->HasBorder())
        Para->DrawParaBorder(ACanvas);
    // The height the line takes, 16 for a zero height, plus the extra height from wrapping.
    return (rec.tmHeight == 0 ? 16 : rec.tmHeight) + rec.tmLineRegion.MoreHeight;
}

void DrawLineText(TCanvas& ACanvas, int32_t y, int32_t Index, int32_t Count, TParagraphItem* Para, TEditorInfo& Info)
{
    Count = CharsAt(Info, Index, Count);
    if (Count == 0 || !Para)
        return;
    TLineDrawer(ACanvas, y, Index, Count, Para, Info).Run();
}

float TextIndexToX(int32_t LineStart, int32_t Count, TParagraphItem* Para, TEditorInfo& Info)
{
    if (!Para)
        return 0;
    TLinePen pen(Info, Para);
    // The start is placed from the whole line's length in the record, even when fewer characters
    // are measured.
    const int32_t n = CharsAt(Info, LineStart, Info.eiCurrentLine.tmLength);
    pen.LineStartX(LineStart, n);
    if (n == 0 || Count <= 0)
        return pen.X;
    Count = std::min(Count, n);
    const char16_t* text = pen.Text + LineStart;
    const uint8_t* formats = pen.Formats + LineStart;
    TFontItem* font = nullptr;
    int32_t fontNumber = -1;
    int32_t runStart = 0;
    // Runs are measured whole; a run closes at each font change, object, tab or paragraph end,
    // which itself adds no width.
    auto addRun = [&](int32_t end) {
        if (font && end > runStart)
            pen.X += font->TextWidth(text + runStart, end - runStart);
        runStart = end;
    };
    for (int32_t i = 0; i < Count; ++i) {
        const char16_t c = text[i];
        if (IsParagraphEnd(c)) {
            addRun(i);
            runStart = i + 1;
        } else if (c == 1) {
            addRun(i);
            pen.X += ObjectWidth(Info, formats[i]);
            runStart = i + 1;
        } else if (c == 9) {
            addRun(i);
            runStart = i + 1;
            pen.MeasureTabStep(i, LineStart + i, n - i, false);
        } else if ((formats[i] & 0x7F) != fontNumber) {
            addRun(i);
            fontNumber = formats[i] & 0x7F;
            font = Info.eiFonts->GetFormatItem(fontNumber);
        }
    }
    addRun(Count);
    return pen.X;
}

int32_t XToCharCount(int32_t LineStart, int32_t x, TParagraphItem* Para, TEditorInfo& Info)
{
    const int32_t n = CharsAt(Info, LineStart, Info.eiCurrentLine.tmLength);
    if (n == 0 || !Para)
        return 0;
    TLinePen pen(Info, Para);
    pen.LineStartX(LineStart, n);
    const char16_t* text = pen.Text + LineStart;
    const uint8_t* formats = pen.Formats + LineStart;
    TFontItem* font = nullptr;
    int32_t fontNumber = -1;
    int32_t i = 0;
    // Characters are added until the pen reaches x; the answer counts those ending left of x.
    // Example: X 10, widths 8, x 20: one gives 18, two 26, so 1.
    while (i < n && float(x) > pen.X) {
        const char16_t c = text[i];
        if (!IsParagraphEnd(c)) {
            if (c == 1) {
                pen.X += ObjectWidth(Info, formats[i]);
            } else {
                if ((formats[i] & 0x7F) != fontNumber) {
                    fontNumber = formats[i] & 0x7F;
                    font = Info.eiFonts->GetFormatItem(fontNumber);
                }
                if (c != 9 && font)
                    pen.X += font->CharWidth(c);
            }
            if (c == 9)
                pen.MeasureTabStep(i, LineStart + i, n - i, true);
        }
        if (float(x) > pen.X)
            ++i;
        else
            break;
    }
    return std::min(i, n);
}

int32_t WidthToNextTab(int32_t p, TEditorInfo& Info, int32_t n)
{
    const int32_t length = Info.TextLength();
    const char16_t* text = Info.TextBuffer();
    const uint8_t* formats = Info.FormatBuffer();
    float sum = 0;
    // Sums characters after p up to the next tab or paragraph end, at most n + 1, never past the
    // length; the tab at p is not counted.
    for (int64_t q = int64_t(p) + 1; q <= int64_t(p) + n + 1 && q <= length; ++q) {
        const char16_t c = text[q];
        if (IsParagraphEnd(c) || c == 9)
            break;
        if (c == 1) {
            sum += ObjectWidth(Info, formats[q]);
        } else if (TFontItem* font = Info.eiFonts->GetFormatItem(formats[q] & 0x7F)) {
            sum += font->CharWidth(c);
        }
    }
    return Round(sum);
}

int32_t RangeWidth(int32_t p, int32_t n, TEditorInfo& Info)
{
    const int32_t length = Info.TextLength();
    if (p < 0 || p > length)
        return 0;
    const char16_t* text = Info.TextBuffer();
    const uint8_t* formats = Info.FormatBuffer();
    // A range starting at a tab measures only the text after it.
    if (text[p] == 9)
        ++p;
    const int32_t end = int32_t(std::min<int64_t>(int64_t(p) + std::max(n, 0), length));
    float total = 0;
    int32_t runStart = p;
    uint8_t runFormat = formats[p];
    auto addRun = [&](int32_t upTo) {
        if (upTo > runStart)
            if (TFontItem* font = Info.eiFonts->GetFormatItem(runFormat & 0x7F))
                total += font->TextWidth(text + runStart, upTo - runStart);
    };
    for (int32_t q = p; q < end; ++q) {
        // An object ends the run and adds its own width; the next run takes the following
        // character's format.
        if (text[q] == 1) {
            addRun(q);
            total += ObjectWidth(Info, formats[q]);
            runStart = q + 1;
            runFormat = formats[q + 1];
        } else if (formats[q] != runFormat) {
            addRun(q);
            runStart = q;
            runFormat = formats[q];
        }
    }
    addRun(end);
    return Round(total);
}

} // namespace mirelo
