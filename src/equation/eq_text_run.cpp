/*
 * Holds, measures and draws the text of a run in four stored forms (stream, buffer, text form and
 * object size), plus two variants that add a line along the top or an angle mark above. The stream
 * and buffer readers convert what they read to the display form. The text-form reader only
 * unescapes, so those runs keep their characters exactly as written. Each variant reuses the plain
 * run's box and drawing, then enlarges the box or draws over it.
 */
#include "equation/eq_text_run.h"

#include "base/viet_codes.h"
#include "equation/equation_codecs.h"
#include "equation/equation_forms.h"
#include "equation/equation_log.h"
#include "equation/equation_outlines.h"
#include "graphics/dib_canvas.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

namespace mirelo {

QString EqEscapedTextField(const QString& S)
{
    // If the whole escaped text fits, it is returned unchanged.
    const QString all = EscapeUnicodeChars(S);
    if (all.size() <= kEqMaxTextString)
        return all;
    QString out;
    int32_t kept = 0;
    // Escaping one character at a time puts the cut between escapes. An escape that would pass the
    // limit by even one character is dropped whole, along with everything after it.
    for (const QChar c : S) {
        const QString piece = EscapeUnicodeChars(QString(c));
        if (out.size() + piece.size() > kEqMaxTextString)
            break;
        out += piece;
        ++kept;
    }
    // The log records the original length, the escaped length and how many characters were kept.
    LogEquationRefusal(QStringLiteral("equation text: run of %1 characters (%2 escaped) cut to %3 characters")
                           .arg(S.size())
                           .arg(all.size())
                           .arg(kept),
        {}, 0, S.size());
    return out;
}

// TEQSimpleExpression

TEQSimpleExpression::TEQSimpleExpression()
{
    TEQSimpleExpression::Reset();
}

TEQSimpleExpression::TEQSimpleExpression(const QString& AText)
    : TEQSimpleExpression()
{
    // Delegating to the default constructor runs Reset first. The text is then stored through
    // AssignExpression in display form.
    AssignExpression(AText);
}

void TEQSimpleExpression::Reset()
{
    TEquationItem::Reset();
    FEQStyle = eqSimpleExpression;
    FExpr.clear();
}

void TEQSimpleExpression::AssignExpression(const QString& Value)
{
    Changed();
    FExpr = EqDisplayText(Value);
}

QString TEQSimpleExpression::TrimBlanks(const QString& S)
{
    qsizetype b = 0, e = S.size();
    // Code units up to 0x20 (space and control characters) are cut; an all-blank text becomes
    // empty.
    while (b < e && S[b].unicode() <= 0x20)
        ++b;
    while (e > b && S[e - 1].unicode() <= 0x20)
        --e;
    return S.mid(b, e - b);
}

void TEQSimpleExpression::CalcRect(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    // Only the blank test uses the trimmed text. The width is measured on FExpr as stored, so
    // leading and trailing blanks count.
    const float w = TrimBlanks(FExpr).isEmpty() ? 2 * FSpace : ACanvas->TextWidth(FExpr);
    const float h = ACanvas->TextHeight();
    // For example, base Y 50 with a BaselineLocal of 12 puts the top at 38.
    const float t = FBasePoint.Y - ACanvas->BaselineLocal();
    FRect = { FBasePoint.X, t, FBasePoint.X + w, t + h };
}

void TEQSimpleExpression::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    if (!TrimBlanks(FExpr).isEmpty())
        ACanvas->DrawText(FRect, FExpr, dtoCenter);
    else if (FOnDrawRegion)
        FOnDrawRegion(this, FRect);
}

int64_t TEQSimpleExpression::GetObjectSize() const
{
    // Two bytes per UTF-16 code unit.
    return TEquationItem::GetObjectSize() + 2 * int64_t(FExpr.size()) + 6;
}

void TEQSimpleExpression::Read(TEqStreamIn& In)
{
    TEquationItem::Read(In);
    const QString s = In.String();
    // A failed read leaves the previous text in place.
    if (!In.Failed())
        FExpr = EqDisplayText(s);
}

void TEQSimpleExpression::Write(TStream& Stream) const
{
    TEquationItem::Write(Stream);
    WriteEqStreamString(Stream, FExpr);
}

void TEQSimpleExpression::LoadObj(TEqBufferIn& In)
{
    TEquationItem::LoadObj(In);
    const QString s = In.String();
    if (!In.Failed())
        FExpr = EqDisplayText(s);
}

void TEQSimpleExpression::SaveObj(TByteWriter& Out)
{
    TEquationItem::SaveObj(Out);
    WriteEqBufferString(Out, FExpr);
}

void TEQSimpleExpression::ExportObj(TEqTextOut& Out) const
{
    TEquationItem::ExportObj(Out);
    Out.String(EqEscapedTextField(FExpr));
}

void TEQSimpleExpression::ImportObj(TEqTextIn& In)
{
    TEquationItem::ImportObj(In);
    const QString s = In.String();
    // Only unescaped: no display-form conversion is applied here.
    if (!In.Failed())
        FExpr = UnescapeUnicodeChars(s);
}

// TEQSimpleValue

TEQSimpleValue::TEQSimpleValue()
{
    TEQSimpleValue::Reset();
}

void TEQSimpleValue::Reset()
{
    TEQSimpleExpression::Reset();
    FEQStyle = eqSimpleValue;
    // Set after the base Reset so the value run starts at style 1.
    FStyle = 1;
}

void TEQSimpleValue::CalcRect(TDibCanvas* ACanvas)
{
    TEQSimpleExpression::CalcRect(ACanvas);
}

void TEQSimpleValue::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    TEQSimpleExpression::DrawContent(ACanvas);
    // The line lies along the top edge, over the text, DefaultLineWidth thick.
    ACanvas->Line(FRect.Left, FRect.Top, FRect.Right, FRect.Top, FColor, 1, DefaultLineWidth());
}

int64_t TEQSimpleValue::GetObjectSize() const
{
    // Four bytes for the style.
    return TEQSimpleExpression::GetObjectSize() + 4;
}

void TEQSimpleValue::Read(TEqStreamIn& In)
{
    TEQSimpleExpression::Read(In);
    // The style follows the text in every stored form.
    FStyle = In.I32();
}

void TEQSimpleValue::Write(TStream& Stream) const
{
    TEQSimpleExpression::Write(Stream);
    Stream.WriteI32(FStyle);
}

void TEQSimpleValue::LoadObj(TEqBufferIn& In)
{
    TEQSimpleExpression::LoadObj(In);
    FStyle = In.I32();
}

void TEQSimpleValue::SaveObj(TByteWriter& Out)
{
    TEQSimpleExpression::SaveObj(Out);
    Out.I32(FStyle);
}

void TEQSimpleValue::ExportObj(TEqTextOut& Out) const
{
    TEQSimpleExpression::ExportObj(Out);
    Out.Number(FStyle);
}

void TEQSimpleValue::ImportObj(TEqTextIn& In)
{
    TEQSimpleExpression::ImportObj(In);
    FStyle = In.Number();
}

// TEQSimpleAngle

TEQSimpleAngle::TEQSimpleAngle()
{
    TEQSimpleAngle::Reset();
}

void TEQSimpleAngle::Reset()
{
    TEQSimpleExpression::Reset();
    FEQStyle = eqSimpleAngle;
}

void TEQSimpleAngle::CalcRect(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    TEQSimpleExpression::CalcRect(ACanvas);
    // The mark is fitted to the plain run's box. Its height, in pixels, is divided by the scale to
    // get canvas units: 20 px at scale 2 is 10 units, so the top is raised by 6.5.
    const float H = AngleOutline(*ACanvas, FRect)->GetBounds().Height();
    FRect.Top -= H / ACanvas->ScaleFactor() * 0.65f;
    FRect.Right += FSpace;
}

void TEQSimpleAngle::DrawContent(TDibCanvas* ACanvas)
{
    if (!ACanvas)
        return;
    TEQSimpleExpression::DrawContent(ACanvas);
    // The mark is fitted to the enlarged box minus the extra spacing on the right.
    const auto mark = AngleOutline(*ACanvas, { FRect.Left, FRect.Top, FRect.Right - FSpace, FRect.Bottom });
    FillEqOutline(*ACanvas, *mark, FColor);
}

} // namespace mirelo
