// Items of the image map: the text syntax, the stored variable form, the
// answer box and the answer check.

#include "exercise/tracker.h"

#include "exercise/answer_normalizer.h"

#include "graphics/dib_canvas.h"
#include "graphics/vx_context.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"

#include <algorithm>

namespace mirelo {

namespace {

// These two characters widen every measured answer box. The same padding is used when the box is
// sized, drawn and edited.
const QString kBoxPad = QStringLiteral("AA");

// The width of a "~" markup text on one line (nothing drawn); the style the
// canvas had is restored, since the markup starts from the plain style.
float FormatWidth(TDibCanvas& ACanvas, const TRectF& r, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const TFontStyles style = ACanvas.Font().Style();
    TRectF m = r;
    // dtoCalculate makes DrawFormatText only measure; the width comes back in m.
    ACanvas.DrawFormatText(m, text, dtoCalculate | dtoLeft);
    if (ACanvas.Font().Style() != style)
        ACanvas.Font().SetStyle(style);
    return m.Width();
}

// Draws a "~" markup text from the top-left of r; restores the style.
void FormatOut(TDibCanvas& ACanvas, const TRectF& r, const QString& text)
{
    if (text.isEmpty())
        return;
    const TFontStyles style = ACanvas.Font().Style();
    TRectF m = r;
    ACanvas.DrawFormatText(m, text, dtoLeft);
    if (ACanvas.Font().Style() != style)
        ACanvas.Font().SetStyle(style);
}

} // namespace

void TTrackerItem::SetText(const QString& AValue)
{
    // Without extent text the text is stored whole, and the alignment, editability and answers are
    // left as they were.
    if (!FUseExtentText) {
        FTextData = AValue;
        return;
    }
    FAlignment = 0;
    FEditable = true;
    const qsizetype bar = AValue.indexOf(u'|');
    const qsizetype eq = AValue.indexOf(u'=');
    // The character right after the first '|' picks an option: '2' aligns the box right, and a
    // second '|' makes the item not editable. A '|' at the very end is ignored.
    if (bar >= 0 && bar < AValue.size() - 1) {
        const QChar c = AValue.at(bar + 1);
        if (c == u'2')
            FAlignment = 2;
        else if (c == u'|')
            FEditable = false;
    }
    FAnswers.clear();
    if (eq >= 0) {
        const QString part = bar > eq ? AValue.mid(eq + 1, bar - eq - 1) : AValue.mid(eq + 1);
        FAnswers = TrimControls(part) + u'\\';
    }
    qsizetype cut = AValue.size();
    if (eq >= 0)
        cut = eq;
    if (bar >= 0)
        cut = std::min(cut, bar);
    // The main part ends at the first '=' or '|'. Two '#' marks split it into leading text, answer
    // and extent text: "The #cat# sat" gives "The " with one blank added, "cat", and " sat" passed
    // through TrimControls. With one '#' there is no leading text.
    const QString main = TrimControls(AValue.left(cut));
    const qsizetype h1 = main.indexOf(u'#');
    const qsizetype h2 = h1 >= 0 ? main.indexOf(u'#', h1 + 1) : -1;
    if (h2 >= 0) {
        FLeadingText = main.left(h1) + u' ';
        FTextData = main.mid(h1 + 1, h2 - h1 - 1);
        FExtentText = TrimControls(main.mid(h2 + 1));
    } else if (h1 >= 0) {
        FLeadingText.clear();
        FTextData = main.left(h1);
        FExtentText = main.mid(h1 + 1);
    } else {
        FLeadingText.clear();
        FTextData = main;
        FExtentText.clear();
    }
}

uint32_t TTrackerItem::DataSize() const
{
    // Texts longer than kMaxStoredText are cut. The size is 16 region bytes, a 2-byte count and,
    // when there is text, its UTF-16 units plus a zero unit: "cat" gives 18 + 4 x 2 = 26.
    const qsizetype len = std::min<qsizetype>(FTextData.size(), kMaxStoredText);
    return 18 + (len > 0 ? uint32_t(len + 1) * 2 : 0);
}

uint32_t TTrackerItem::SaveToBuffer(QByteArray& out) const
{
    TByteWriter w(out);
    w.I32(Region.Left);
    w.I32(Region.Top);
    w.I32(Region.Right);
    w.I32(Region.Bottom);
    const qsizetype len = std::min<qsizetype>(FTextData.size(), kMaxStoredText);
    if (len == 0) {
        w.U16(0);
        return 18;
    }
    // The count is in bytes and includes the zero unit, matching DataSize.
    w.U16(uint16_t((len + 1) * 2));
    for (qsizetype i = 0; i < len; ++i)
        w.U16(FTextData.at(i).unicode());
    w.U16(0);
    return 18 + uint32_t(len + 1) * 2;
}

void TTrackerItem::CalculateDrawingRegion(TDibCanvas& ACanvas)
{
    const TRectF r { float(Region.Left), float(Region.Top), float(Region.Right), float(Region.Bottom) };
    // The box width is the padded answer plus the widths of the leading and extent markup; its
    // height is one text line plus 4.
    float w = ACanvas.TextWidth(FTextData + kBoxPad);
    w += FormatWidth(ACanvas, r, FLeadingText);
    w += FormatWidth(ACanvas, r, FExtentText);
    const float h = ACanvas.TextHeight() + 4;
    // Alignment 2 anchors the box at the region's right edge and grows it to the left; otherwise
    // it grows right from the left edge.
    if (FAlignment == 2)
        FDrawRegion = { r.Right - w - 2, r.Top, r.Right, r.Top + h };
    else
        FDrawRegion = { r.Left, r.Top, r.Left + w + 2, r.Top + h };
}

void TTrackerItem::Draw(TDibCanvas& ACanvas, int32_t ox, int32_t oy, TColor ABorderColor)
{
    // An item that is not editable draws nothing at all.
    if (!FEditable)
        return;
    TRectF R = FDrawRegion;
    R.Offset(float(-ox), float(-oy));
    // Until the answer shows, a box is outlined at the canvas scale in place of the text.
    if (!FShowText) {
        if (TVXDibContext* context = ACanvas.Context()) {
            const float s = ACanvas.ScaleFactor();
            context->Rectangle(R.Left * s, R.Top * s, R.Right * s, R.Bottom * s, 1, ABorderColor, 50);
        }
    }
    const float lead = FormatWidth(ACanvas, R, FLeadingText);
    FormatOut(ACanvas, R, FLeadingText);
    R.Left += lead;
    TRectF extent = R;
    if (FShowText) {
        ACanvas.TextOut(R.Left + 1, R.Top, FTextData);
        extent.Left += ACanvas.TextWidth(FTextData + u' ');
    } else {
        extent.Left += ACanvas.TextWidth(FTextData + kBoxPad);
    }
    FormatOut(ACanvas, extent, FExtentText);
}

TRectF TTrackerItem::GetEditingBounds(TDibCanvas& ACanvas, int32_t ox, int32_t oy)
{
    TRectF R = FDrawRegion;
    R.Offset(float(-ox), float(-oy));
    const float lead = FormatWidth(ACanvas, R, FLeadingText);
    // The editing rectangle starts after the leading text and stays one unit inside the drawn box
    // at the top and bottom.
    const float left = R.Left + lead + 1;
    const float top = R.Top + 1;
    return { left, top, left + ACanvas.TextWidth(FTextData + kBoxPad), top + R.Height() - 2 };
}

bool TTrackerItem::Check(const QString& st)
{
    QString typed = st;
    // Pairs of blanks are collapsed and ASCII letters lowered before comparing.
    typed.replace(QStringLiteral("  "), QStringLiteral(" "));
    typed = LowerCaseAscii(typed);
    // Once FShowText is true it stays true, so a later wrong answer does not hide the text again.
    if (typed == LowerCaseAscii(FTextData)) {
        FShowText = true;
    } else if (!FAnswers.isEmpty()) {
        // Each alternative is compared whole: a typed piece of one (its end, or
        // a stretch across two of them) is not an answer.
        const QStringList alternatives = LowerCaseAscii(FAnswers).split(u'\\');
        for (const QString& a : alternatives) {
            if (!a.isEmpty() && a == typed) {
                FShowText = true;
                break;
            }
        }
    }
    return FShowText;
}

} // namespace mirelo
