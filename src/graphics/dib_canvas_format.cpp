// TDibCanvas::DrawFormatText: texts carrying their own "~" markup (bold,
// italic, underline, colours, scripts, the symbol family, paragraph settings,
// forced line breaks and embedded equations), laid out on one line or wrapped
// into lines, aligned left, centred or right, with tab stops.
//
// Every line is measured first and then drawn. Both passes walk the same
// characters and apply the same codes from the same starting state (the
// formatting the previous line left, the mark mode read from the text colour),
// so a line is drawn exactly as wide as it was measured. Layout works in
// pixels: the rectangle is multiplied by the scale factor, and TextOut adds
// the origin when it draws.
//
// When wrapping, a word or equation wider than the rectangle takes a line of
// its own and the layout goes on after it. A damaged embedded equation takes
// no room and draws nothing; the text around it is laid out as usual. After a
// tab a line's width counts from the line's start, and the font an equation
// leaves on the canvas is put back before the text goes on.

#include "graphics/dib_canvas.h"

#include "base/general_types.h"
#include "graphics/format_equation.h"
#include "graphics/graphics_log.h"
#include "platform/arith.h"

#include <algorithm>
#include <exception>

namespace mirelo {

namespace {

IFormatEquation* gFormatEquationHook = nullptr;

// Texts longer than this are cut (the length is a 16-bit count).
constexpr int32_t kMaxFormatLength = 65535;
// Tab stops lie every 48 pixels from the canvas origin.
constexpr float kTabStep = 48;

constexpr char16_t kEnDash = 0x2013;
constexpr char16_t kEmDash = 0x2014;

enum class TMarkMode { Off, M, N };

// How a measured line ended.
enum : int32_t { kEndWrapped = 0, kEndReturn = 1, kEndText = 2 };

struct TFormatLine {
    int32_t Count = 0; // characters of the line, the break position
    float Width = 0; // pixels
    int32_t Height = 0; // pixels
    int32_t Baseline = 0; // pixels from the line's top
    int32_t EndReason = kEndWrapped;
};

// The formatting the codes change.
struct TFormatState {
    TColor Color = 0;
    QString Family;
    TFontStyles Style = 0;
    float Size = 0;
    int32_t ScriptMode = 0;
};

float NextTabStop(float x) { return float(Trunc(double(x) / kTabStep) + 1) * kTabStep; }

bool IsDash(char16_t ch) { return ch == u'-' || ch == kEnDash || ch == kEmDash; }

// Both passes of one DrawFormatText call.
class TFormatWriter {
public:
    TFormatWriter(TDibCanvas& ACanvas, const char16_t* p, int32_t length, const QString& startFamily)
        : FCanvas(ACanvas)
        , FText(p)
        , FLength(length)
        , FStartFamily(startFamily)
        , FScale(ACanvas.ScaleFactor())
    {
    }

    // Positions past the end read as NUL.
    char16_t At(int32_t i) const { return i >= 0 && i < FLength ? FText[i] : char16_t(0); }

    TFormatState SaveFormatState() const
    {
        TFormatState s;
        s.Color = FCanvas.TextColor();
        s.Family = FCanvas.Font().Family();
        s.Style = FCanvas.Font().Style();
        s.Size = FCanvas.Font().Size();
        s.ScriptMode = FCanvas.ScriptMode();
        return s;
    }

    void RestoreFormatState(const TFormatState& s)
    {
        FCanvas.SetTextColor(s.Color);
        TFont& font = FCanvas.Font();
        if (font.Family() != s.Family)
            font.SetFamily(s.Family);
        if (font.Style() != s.Style)
            font.SetStyle(s.Style);
        if (font.Size() != s.Size)
            font.SetSize(s.Size);
        if (FCanvas.ScriptMode() != s.ScriptMode)
            FCanvas.SetScriptMode(s.ScriptMode);
    }

    TFormatLine MeasureFormatLine(int32_t start, float left, float right, bool wrap);
    // Walks count characters from start; with draw false only the codes act.
    void DrawFormatLine(float x, float y, int32_t start, int32_t count, int32_t baseline, bool draw);

private:
    TMarkMode MarkFromColour() const
    {
        const TColor c = FCanvas.TextColor();
        if (c == FCanvas.RedTextColor)
            return TMarkMode::M;
        if (c == FCanvas.VioletTextColor)
            return TMarkMode::N;
        return TMarkMode::Off;
    }

    // One code; i is the position of the code character and moves past the
    // characters the code consumes.
    void ApplyFormatCode(char16_t code, int32_t& i, TMarkMode& mark);
    // The text form after "~E" at i (the code character): up to "~e" or the
    // end, any other '~' left out. next receives the position after it.
    QString CollectEquation(int32_t i, int32_t& next) const;

    float MeasurePendingWord(QString& word)
    {
        if (word.isEmpty())
            return 0;
        const float w = FCanvas.TextWidth(word) * FScale;
        word.clear();
        return w;
    }
    float SeparatorWidth(char16_t ch) { return FCanvas.TextWidth(QString(QChar(ch))) * FScale; }
    // The equation's size in pixels; false when it is skipped.
    bool MeasureEmbeddedEquation(const QString& text, int32_t at, TFormatEquationSize& size);
    float DrawEmbeddedEquation(const QString& text, float x, float y);
    float FlushPendingWord(QString& word, float x, float y, bool draw)
    {
        if (word.isEmpty())
            return x;
        if (draw)
            x += FCanvas.TextOut(x / FScale, y / FScale, word) * FScale;
        word.clear();
        return x;
    }
    // Equations are read and drawn in the canvas font's whole points.
    float EquationFontSize() const { return float(Trunc(double(FCanvas.Font().Size()))); }

    TDibCanvas& FCanvas;
    const char16_t* FText;
    int32_t FLength;
    QString FStartFamily;
    float FScale;
};

void TFormatWriter::ApplyFormatCode(char16_t code, int32_t& i, TMarkMode& mark)
{
    TFont& font = FCanvas.Font();
    auto setMark = [&](TMarkMode m, TColor colour) {
        if (mark == m) {
            FCanvas.SetTextColor(FCanvas.DefaultColor);
            font.SetStyle(0);
            mark = TMarkMode::Off;
        } else {
            FCanvas.SetTextColor(colour);
            font.SetStyle(fsBold);
            mark = m;
        }
    };
    switch (code) {
    case u'B':
    case u'b':
        font.SetStyle(font.Style() ^ fsBold);
        break;
    case u'I':
    case u'i':
        // Weight, underline and strike-out stay; only the slant changes.
        font.SetStyle(font.Style() ^ fsItalic);
        break;
    case u'U':
    case u'u':
        font.SetStyle(font.Style() ^ fsUnderline);
        break;
    case u'-':
        FCanvas.SetScriptMode(FCanvas.ScriptMode() == 1 ? 0 : 1);
        break;
    case u'_':
        FCanvas.SetScriptMode(FCanvas.ScriptMode() == -1 ? 0 : -1);
        break;
    case u'0':
        FCanvas.SetScriptMode(0);
        break;
    case u'C':
    case u'c': {
        QString digits;
        while (digits.size() < 6 && At(i + 1) != 0)
            digits.append(QChar(At(++i)));
        const TColor colour = HexToColor(digits);
        FCanvas.SetTextColor(colour != 0 ? colour : FCanvas.DefaultColor);
        break;
    }
    case u'M':
    case u'm':
        setMark(TMarkMode::M, FCanvas.RedTextColor);
        break;
    case u'N':
    case u'n':
        setMark(TMarkMode::N, FCanvas.VioletTextColor);
        break;
    case u'P':
    case u'p': {
        if (At(i + 1) == 0)
            break;
        switch (At(++i)) {
        case u'C': case u'c': FCanvas.GlobalAlign = 1; break;
        case u'J': case u'j': FCanvas.GlobalAlign = 3; break;
        case u'L': case u'l': FCanvas.GlobalAlign = 0; break;
        case u'R': case u'r': FCanvas.GlobalAlign = 2; break;
        default: break;
        }
        if (At(i + 1) == 0)
            break;
        switch (At(++i)) {
        case u'F': case u'f': FCanvas.GlobalIndent = 1; break;
        case u'H': case u'h': FCanvas.GlobalIndent = 2; break;
        case u'N': case u'n': FCanvas.GlobalIndent = 0; break;
        default: break;
        }
        break;
    }
    case u'Y':
    case u'y':
        font.SetFamily(font.Family() == FStartFamily ? QStringLiteral("Symbol") : FStartFamily);
        break;
    default:
        // Unknown codes and the forced line break do nothing here.
        break;
    }
}

QString TFormatWriter::CollectEquation(int32_t i, int32_t& next) const
{
    QString text;
    int32_t j = i + 1;
    while (At(j) != 0) {
        if (At(j) == u'~') {
            if (At(j + 1) == u'e') {
                next = j + 2;
                return text;
            }
            ++j;
            continue;
        }
        text.append(QChar(At(j)));
        ++j;
    }
    next = j;
    return text;
}

bool TFormatWriter::MeasureEmbeddedEquation(const QString& text, int32_t at, TFormatEquationSize& size)
{
    IFormatEquation* hook = FormatEquationHook();
    if (!hook)
        return false;
    // An equation leaves the canvas font as its elements set it: the text
    // after it goes on in the line's own font.
    const TFormatState saved = SaveFormatState();
    bool ok = false;
    try {
        ok = hook->Measure(FCanvas, text, EquationFontSize(), FCanvas.SpaceWidth(), size);
    } catch (const std::exception&) {
        ok = false;
    }
    RestoreFormatState(saved);
    if (!ok) {
        qCWarning(lcGraphics, "markup: damaged embedded equation skipped (character %d, %d characters)", int(at),
            int(text.size()));
        return false;
    }
    size.Width *= FScale;
    size.Height *= FScale;
    size.AboveHeight *= FScale;
    return true;
}

float TFormatWriter::DrawEmbeddedEquation(const QString& text, float x, float y)
{
    IFormatEquation* hook = FormatEquationHook();
    if (!hook)
        return x;
    const TFormatState saved = SaveFormatState();
    float width = 0;
    bool ok = false;
    try {
        ok = hook->Draw(FCanvas, text, { x / FScale, y / FScale }, EquationFontSize(), FCanvas.SpaceWidth(),
            saved.Color, width);
    } catch (const std::exception&) {
        ok = false;
    }
    RestoreFormatState(saved);
    return ok ? x + width * FScale : x;
}

TFormatLine TFormatWriter::MeasureFormatLine(int32_t start, float left, float right, bool wrap)
{
    TFormatLine line;
    // Line height and baseline of the font in normal script, whatever script
    // the line starts in.
    const int32_t mode = FCanvas.ScriptMode();
    if (mode != 0)
        FCanvas.SetScriptMode(0);
    line.Height = Round(double(FCanvas.LineHeight()) * FScale);
    line.Baseline = FCanvas.Baseline();
    if (mode != 0)
        FCanvas.SetScriptMode(mode);

    TMarkMode mark = MarkFromColour();
    float x = left;
    int32_t breakAt = 0;
    // Something with width (or a tab) is on the line: before that, a word or
    // equation too wide for the rectangle still takes the line, so every line
    // holds at least one of them and the layout goes on.
    bool content = false;
    QString word;
    char16_t prev = 0;
    auto first = [&] { return breakAt == 0 || !content; };
    auto over = [&](float w) { return wrap && x + w > right; };

    for (int32_t i = start;; ++i) {
        const char16_t ch = At(i);
        if (ch == 0 || ch == u'\r') {
            const float w = MeasurePendingWord(word);
            if (!wrap) {
                line.Width += w;
                break;
            }
            // With nothing pending there is nothing to wrap.
            if (w == 0 || !over(w) || first()) {
                int32_t end = i + 1;
                if (ch == u'\r' && At(i + 1) == u'\n')
                    ++end;
                breakAt = end - start;
                line.EndReason = ch == 0 ? kEndText : kEndReturn;
                line.Width += w;
            }
            break;
        }
        if (ch == u'\t') {
            x += MeasurePendingWord(word);
            x = NextTabStop(x);
            // The width counts from the line's start.
            line.Width = x - left;
            content = true;
            prev = u' ';
            continue;
        }
        if (ch == u' ' || ch == u'/' || ch == u'\\') {
            const float w = MeasurePendingWord(word);
            if (over(w) && !first())
                break;
            const float b = SeparatorWidth(ch);
            x += w + b;
            line.Width += w + b;
            breakAt = i + 1 - start;
            content = true;
            prev = ch;
            continue;
        }
        if (IsDash(ch)) {
            word.append(QChar(ch));
            if (prev == u' ' || prev == u'\t') {
                // The dash begins the next word.
                prev = ch;
                continue;
            }
            const float w = MeasurePendingWord(word);
            if (over(w) && !first())
                break;
            x += w;
            line.Width += w;
            breakAt = i + 1 - start;
            content = true;
            prev = ch;
            continue;
        }
        if (ch == u'~') {
            const char16_t code = At(i + 1);
            if (code == 0)
                continue; // a '~' at the end is ignored
            const float w = MeasurePendingWord(word);
            prev = code;
            if (code == u'/' || code == u'\\') {
                if (!wrap) {
                    line.Width += w;
                } else if (w == 0 || !over(w) || first()) {
                    breakAt = i + 2 - start;
                    line.Width += w;
                }
                break;
            }
            if (code == u'E' || code == u'e') {
                if (over(w) && !first())
                    break;
                x += w;
                line.Width += w;
                breakAt = i - start; // the equation may start the next line
                if (w > 0)
                    content = true;
                int32_t next = i + 1;
                const QString text = CollectEquation(i + 1, next);
                TFormatEquationSize size;
                if (MeasureEmbeddedEquation(text, i, size)) {
                    if (over(size.Width) && !first())
                        break;
                    x += size.Width;
                    line.Width += size.Width;
                    line.Height = std::max(line.Height, Round(double(size.Height)));
                    line.Baseline = std::max(line.Baseline, Round(double(size.AboveHeight)));
                    content = true;
                    breakAt = next - start;
                } else {
                    breakAt = next - start;
                }
                i = next - 1;
                continue;
            }
            const bool tooWide = over(w);
            if (tooWide && !first())
                break;
            x += w;
            line.Width += w;
            if (w > 0) {
                content = true;
                if (tooWide) {
                    // The code begins the next line.
                    breakAt = i - start;
                    break;
                }
            }
            ++i;
            ApplyFormatCode(code, i, mark);
            continue;
        }
        word.append(QChar(ch));
        prev = ch;
    }
    line.Count = breakAt;
    return line;
}

void TFormatWriter::DrawFormatLine(float x, float y, int32_t start, int32_t count, int32_t baseline, bool draw)
{
    FCanvas.SetTextJustification(0, 0);
    TMarkMode mark = MarkFromColour();
    const float size = FCanvas.Font().Size();
    if (count > 0) {
        FCanvas.SetTextAlignment(dtoLeft | dtoBaseline);
        y += float(baseline);
        QString word;
        const int32_t end = start + count;
        for (int32_t i = start; i < end; ++i) {
            const char16_t ch = At(i);
            if (ch == 0 || ch == u'\r')
                break;
            if (ch == u'\t') {
                x = FlushPendingWord(word, x, y, draw);
                x = NextTabStop(x);
                continue;
            }
            if (ch == u'~') {
                x = FlushPendingWord(word, x, y, draw);
                const char16_t code = At(i + 1);
                if (code == 0)
                    continue;
                if (code == u'E' || code == u'e') {
                    int32_t next = i + 1;
                    const QString text = CollectEquation(i + 1, next);
                    if (draw)
                        x = DrawEmbeddedEquation(text, x, y);
                    i = next - 1;
                    continue;
                }
                ++i;
                ApplyFormatCode(code, i, mark);
                continue;
            }
            word.append(QChar(ch));
        }
        FlushPendingWord(word, x, y, draw);
    }
    if (FCanvas.Font().Size() != size)
        FCanvas.Font().SetSize(size);
    FCanvas.SetTextAlignment(dtoTop);
}

} // namespace

IFormatEquation* FormatEquationHook() { return gFormatEquationHook; }

IFormatEquation* SetFormatEquationHook(IFormatEquation* AHook)
{
    IFormatEquation* old = gFormatEquationHook;
    gFormatEquationHook = AHook;
    return old;
}

float TDibCanvas::DrawFormatText(TRectF& ARt, const QString& AText, TDibFontDrawTextOptions Flag, int32_t* EndLineWidth)
{
    return DrawFormatText(ARt, reinterpret_cast<const char16_t*>(AText.utf16()), Flag, EndLineWidth);
}

float TDibCanvas::DrawFormatText(TRectF& ARt, const char16_t* p, TDibFontDrawTextOptions Flag, int32_t* EndLineWidth)
{
    int32_t length = 0;
    if (p)
        while (length < kMaxFormatLength && p[length] != 0)
            ++length;

    SetTextColor(FTextColor);
    const float s = FScale;
    const TRectF r = Scaled(ARt);
    SetTextJustification(0, 0);
    FFont.SetStyle(0);
    SetScriptMode(0);
    DefaultColor = FTextColor;
    const QString family = FFont.Family();
    const float size = FFont.Size();

    TFormatWriter writer(*this, p, length, family);
    const bool calculate = Flag & dtoCalculate;
    const float width = r.Right - r.Left;
    auto lineX = [&](float lineWidth) {
        if (Flag & dtoCenter)
            return r.Left + (width - lineWidth) / 2;
        if (Flag & dtoRight)
            return r.Right - lineWidth;
        return r.Left;
    };
    // Measuring starts from the state drawing starts from and restores it;
    // the line's walk (drawing or not) then applies its codes once.
    auto layLine = [&](int32_t start, bool wrap) {
        const TFormatState saved = writer.SaveFormatState();
        const TFormatLine line = writer.MeasureFormatLine(start, r.Left, r.Right, wrap);
        writer.RestoreFormatState(saved);
        return line;
    };

    float result = 0;
    float right = r.Right;
    if (Flag & dtoWordBreak) {
        float y = r.Top;
        double total = 0;
        float widest = 0;
        int32_t at = 0;
        while (at <= length) {
            const TFormatLine line = layLine(at, true);
            widest = std::max(widest, line.Width);
            if (line.Count > 0) {
                const float x = lineX(line.Width);
                if (EndLineWidth)
                    *EndLineWidth = Round(double(x + line.Width) / s);
                writer.DrawFormatLine(x, y, at, line.Count, line.Baseline, !calculate);
            }
            total += line.Height;
            at += line.Count;
            y += float(line.Height);
            if (line.Count <= 0 || line.EndReason == kEndText)
                break;
        }
        right = r.Left + widest;
        result = float(total / s);
    } else {
        const TFormatLine line = layLine(0, false);
        right = r.Left + line.Width;
        const float x = lineX(line.Width);
        float y = r.Top;
        if (Flag & dtoVCenter)
            y = r.Top + (r.Bottom - r.Top - float(line.Height)) / 2;
        else if (Flag & dtoBottom)
            y = r.Bottom - float(line.Height);
        if (EndLineWidth)
            *EndLineWidth = Round(double(x + line.Width) / s);
        writer.DrawFormatLine(x, y, 0, length, line.Baseline, !calculate);
        result = float(line.Height) / s;
    }

    SetScriptMode(0);
    FFont.SetFamily(family);
    FFont.SetSize(size);
    if (calculate)
        ARt = { ARt.Left, ARt.Top, right / s, ARt.Top + result };
    return result;
}

} // namespace mirelo
