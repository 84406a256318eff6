/*
 * Breaks a text into lines that fit a rectangle, then draws those lines one below the other.
 * WrapTextLines walks the text one character at a time and measures each finished word with the
 * canvas. While it walks, it keeps the line being built, the word being built and the measured
 * width of that line. DrawWrappedText calls it and only places the lines it returns, so the
 * breaking rules live in WrapTextLines alone.
 */
#include "exercise/wrapped_text.h"

#include "base/data_string_list.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"

namespace mirelo {

std::unique_ptr<TDataStringList> WrapTextLines(
    TDibCanvas& ACanvas, const QString& AText, const TRect& ARect, int32_t AMargin)
{
    auto lines = std::make_unique<TDataStringList>();
    // The first item always exists and starts at index 0, so an empty text still answers one empty
    // line.
    lines->AddData(QString(), 0);
    if (AText.isEmpty())
        return lines;
    const float avail = float(ARect.Width()) - 2.0f * float(AMargin);
    const float space = ACanvas.SpaceWidth();
    QString line;
    QString word;
    float lineX = 0;
    const auto setLast = [&](const QString& text) { lines->SetItems(lines->Count() - 1, text); };
    // The current line ends before the word, which opens the next line.
    const auto wrap = [&](qsizetype i, float wordW) {
        setLast(line);
        // The new line starts where the word began, at i - word.size().
        lines->AddData(QString(), int32_t(i - word.size()));
        line = word + QChar(u' ');
        word.clear();
        lineX = wordW + space;
    };
    const qsizetype n = AText.size();
    // The loop runs one step past the end, so the last word goes through the same width test as
    // every other word.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n) {
            const float wordW = ACanvas.TextWidth(word);
            if (lineX + wordW > avail) {
                setLast(line);
                lines->AddData(word, int32_t(i - word.size()));
            } else {
                setLast(line + word);
            }
            break;
        }
        const char16_t c = AText.at(i).unicode();
        // LF is skipped here; a break comes only from CR, which ends its line with a CR LF pair.
        if (c == u'\n')
            continue;
        if (c == u' ') {
            const float wordW = ACanvas.TextWidth(word);
            // Example: avail 100, lineX 80 and a word 30 wide give 110 > 100, so the line ends and
            // the word opens the next line with lineX = 30 + space.
            if (lineX + wordW > avail) {
                wrap(i, wordW);
            } else {
                line += word + QChar(u' ');
                word.clear();
                lineX += wordW + space;
            }
        } else if (c == u'\r') {
            const float wordW = ACanvas.TextWidth(word);
            if (lineX + wordW > avail)
                wrap(i, wordW);
            setLast(line + word + QStringLiteral("\r\n"));
            word.clear();
            line.clear();
            lineX = 0;
            // The next line is taken to start two characters on, past the CR and the LF expected
            // after it.
            lines->AddData(QString(), int32_t(i + 2));
        } else {
            word.append(QChar(c));
        }
    }
    return lines;
}

void DrawWrappedText(TDibCanvas& ACanvas, const TRect& ARect, int32_t AMargin, int32_t ALineHeight,
    const QString& AText, TTextAlign AAlign)
{
    const std::unique_ptr<TDataStringList> lines = WrapTextLines(ACanvas, AText, ARect, AMargin);
    // Example: ALineHeight 12 gives Round(12 x 96 / 72) = 16 units from one line to the next.
    const int32_t step = ALineHeight != 0 ? Round(double(ALineHeight) * 96 / 72) : Round(ACanvas.TextHeight());
    float y = float(ARect.Top);
    for (int32_t i = 0; i < lines->Count(); ++i) {
        QString t = lines->GetItems(i);
        while (!t.isEmpty() && (t.back() == QChar(u'\r') || t.back() == QChar(u'\n')))
            t.chop(1);
        const float w = ACanvas.TextWidth(t);
        float x = float(ARect.Left + AMargin);
        if (AAlign == TTextAlign::Center)
            x = float(ARect.Left + AMargin) + (float(ARect.Width() - 2 * AMargin) - w) / 2;
        else if (AAlign == TTextAlign::Trailing)
            x = float(ARect.Right - AMargin) - w;
        ACanvas.TextOut(x, y, t);
        y += float(step);
    }
}

} // namespace mirelo
