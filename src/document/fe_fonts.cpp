/*
 * Keeps a document's table of character formats and turns each one into a font that can be
 * measured and drawn. Each TFontItem holds one TCharFormat record. Once it has editor info, it
 * builds either a bitmap font from the DIB font manager or, when that is off or fails, a text
 * layout sized from the format's height and the editor scale. Widths, baselines and drawing then
 * go through whichever font it built. TEditorFonts owns the items in order, so an item's index is
 * the format number kept in the low seven bits of each format-buffer byte, and its lookup, merge
 * and delete methods rewrite those bytes to keep the numbers valid. Justification is process-wide:
 * SetJustification fills both the per-blank extra used by the layout path and the record every
 * bitmap font points at, so a caller that sets it must clear it again, as DrawText does.
 */
#include "document/fe_fonts.h"

#include "base/general_types.h"
#include "document/fe_buffer.h"
#include "document/fe_info.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"
#include "graphics/line_styles.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/control.h"
#include "platform/font.h"
#include "platform/stream.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// The process-wide justification: the extra width per blank of the
// text-layout path, and the record handed to every bitmap font.
float GExtraPerBlank = 0;
// Its add field holds the whole-pixel share per blank, and its error and running fields hold the
// remainder, as SetJustification computes them; all zero means no justification.
TTextJustificationInfo GJustification;

// Shadow color stored whenever a format has no shadow, both by the font-type constructor and by
// ResetFont, so unshadowed formats are stored alike whatever shadow color they came with.
constexpr TColor kNoShadowColor = 0xC0C0C0;

// Matches a face-name suffix against the stretch names without regard to case; Narrow is taken as
// SemiCondensed, and any unknown suffix gives Regular.
TFontStretch StretchOfName(const QString& name)
{
    static const struct {
        const char* Name;
        TFontStretch Stretch;
    } kStretches[] = {
        { "UltraCondensed", TFontStretch::UltraCondensed },
        { "ExtraCondensed", TFontStretch::ExtraCondensed },
        { "Condensed", TFontStretch::Condensed },
        { "SemiCondensed", TFontStretch::SemiCondensed },
        { "SemiExpanded", TFontStretch::SemiExpanded },
        { "Expanded", TFontStretch::Expanded },
        { "ExtraExpanded", TFontStretch::ExtraExpanded },
        { "UltraExpanded", TFontStretch::UltraExpanded },
        { "Narrow", TFontStretch::SemiCondensed },
    };
    for (const auto& s : kStretches)
        if (name.compare(QLatin1String(s.Name), Qt::CaseInsensitive) == 0)
            return s.Stretch;
    return TFontStretch::Regular;
}

// Lower-case hex text of a color, used by ToText; InitFromText turns such values back through
// HexToColor.
QString HexOf(TColor color) { return ColorToHex(color).toLower(); }

// Positions holding a format-control character are skipped by every scan of the format buffer in
// this table, so their format bytes are never read, rewritten or renumbered here.
bool IsPlainPosition(char16_t c) { return !IsFormatControl(c); }

} // namespace

// Cuts a face name at its first hyphen into family and stretch. For example, Sans-Narrow gives
// family Sans with SemiCondensed, Sans-Bold gives family Sans with Regular because Bold names no
// stretch, and a name without a hyphen is all family.
void SplitFaceName(const QString& Face, QString& Family, TFontStretch& Stretch)
{
    const qsizetype hyphen = Face.indexOf(u'-');
    Family = hyphen >= 0 ? Face.left(hyphen) : Face;
    Stretch = hyphen >= 0 ? StretchOfName(Face.mid(hyphen + 1)) : TFontStretch::Regular;
}

// TFontItem

TFontItem::TFontItem(const TFontTypeEx& Lf)
{
    FAttributes.SetFaceName(Lf.lfFaceName.left(32));
    FAttributes.ftHeight = int16_t(Lf.lfHeight);
    // Attribute bits: 1 for bold (any positive weight), 2 for italic, 8 for hot link; the bit of
    // value 4 is never set here. For example, weight 700 with italic gives 3.
    FAttributes.ftAttr = uint8_t((Lf.lfWeight > 0 ? 1 : 0) | (Lf.lfItalic != 0 ? 2 : 0) | (Lf.lfHotLink ? 8 : 0));
    FAttributes.ftUnderline = Lf.lfUnderline;
    FAttributes.ftUnderlineColor = Lf.lfUnderlineColor;
    FAttributes.ftStrikethrough = Lf.lfStrikeOut;
    FAttributes.ftStrikeColor = Lf.lfStrikeColor;
    FAttributes.ftColor = Lf.lfColor;
    FAttributes.ftShadow = int16_t(Lf.lfShadow);
    FAttributes.ftShadColor = Lf.lfShadow != 0 ? Lf.lfShadColor : kNoShadowColor;
    FAttributes.ftScale = int16_t(Lf.lfScale);
    FAttributes.ftScript = int16_t(Lf.lfScript);
    // Only copies the format into the em fields and makes the layout; no font is measured until
    // BuildFont runs with editor info set.
    CommonSetUp();
}

TFontItem::TFontItem(const TCharFormat& AF)
    : FAttributes(AF)
{
    CommonSetUp();
}

// Parses the text ToText writes: a trimmed Font( ... ) body of key:value pairs split on
// semicolons. Unknown keys are ignored, numbers that do not parse read as 0, and text not in this
// form gives an item with a default-constructed format.
std::unique_ptr<TFontItem> TFontItem::InitFromText(const QString& AText)
{
    TCharFormat f;
    const QString text = AText.trimmed();
    if (text.startsWith(QLatin1String("Font(")) && text.endsWith(u')')) {
        // Drops the five characters of "Font(" and the closing parenthesis.
        const QString body = text.mid(5, text.size() - 6);
        for (const QString& pair : body.split(u';')) {
            const qsizetype colon = pair.indexOf(u':');
            // A colon at 0 means an empty key and -1 means no colon at all; both pairs are
            // skipped.
            if (colon <= 0)
                continue;
            const QString key = pair.left(colon).trimmed();
            const QString value = pair.mid(colon + 1).trimmed();
            const auto number = [&value] { return value.toInt(); };
            if (key == QLatin1String("Fontname"))
                f.SetFaceName(value.left(50));
            else if (key == QLatin1String("Height"))
                f.ftHeight = int16_t(number());
            else if (key == QLatin1String("Attr"))
                f.ftAttr = uint8_t(number());
            else if (key == QLatin1String("Shadow"))
                f.ftShadow = int16_t(number());
            else if (key == QLatin1String("Scale"))
                f.ftScale = int16_t(number());
            else if (key == QLatin1String("Script"))
                f.ftScript = int16_t(number());
            else if (key == QLatin1String("Underline"))
                f.ftUnderline = uint16_t(number());
            else if (key == QLatin1String("Strikethrough"))
                f.ftStrikethrough = uint16_t(number());
            else if (key == QLatin1String("Color"))
                f.ftColor = HexToColor(value);
            else if (key == QLatin1String("ShadColor"))
                f.ftShadColor = HexToColor(value);
            else if (key == QLatin1String("UnderlineColor"))
                f.ftUnderlineColor = HexToColor(value);
            else if (key == QLatin1String("StrikeColor"))
                f.ftStrikeColor = HexToColor(value);
        }
    }
    return std::make_unique<TFontItem>(f);
}

// The handle came from the font manager and is handed back to it here.
TFontItem::~TFontItem() { ReleaseDibFont(); }

// Resets the em copies, opacity and colors, and replaces the layout; it runs from both
// constructors, before any font exists.
void TFontItem::CommonSetUp()
{
    FEmSize = FAttributes.ftHeight;
    FEmFontname = FAttributes.FaceName();
    FEmColor = FAttributes.ftColor;
    FOpacity = 100;
    FBackgroundOpaque = false;
    FBackgroundColor = 0xFFFFFF;
    FTextColor = 0;
    // The layout itself: no word wrap, leading alignment, opacity 1.
    FLayout = std::make_unique<TTextLayout>();
    FLayout->SetWordWrap(false);
    FLayout->SetHorizontalAlign(TTextAlign::Leading);
    FLayout->SetVerticalAlign(TTextAlign::Leading);
    FLayout->SetColor(ColorToAlphaColor(FAttributes.ftColor));
    FLayout->SetOpacity(1);
}

// Editor scale with a floor: no editor info, or a scale of zero or less, counts as 1, so the many
// divisions by it never divide by zero.
float TFontItem::Scale() const
{
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    return s > 0 ? s : 1.0f;
}

// Does nothing without a handle, so the destructor and each rebuild can call it unconditionally.
void TFontItem::ReleaseDibFont()
{
    if (FDibFontHandle) {
        DibFontManager()->DeleteFont(FDibFontHandle);
        FDibFontHandle = nullptr;
    }
}

// Order matters here. The create-font event may rewrite FAttributes before anything is measured,
// and cached widths are cleared because they belong to the old font. With bitmap fonts on, a
// failed bitmap font falls through to the layout. With them off, a bitmap font left from before is
// released so the width methods stop using it.
void TFontItem::BuildFont()
{
    if (!EditorInfo)
        return;
    if (FOnCreateFont)
        FOnCreateFont(EditorInfo->eiDocument, FAttributes, this);
    FCharWidths.clear();
    if (EditorInfo->eiUseDibFont) {
        CreateDibFont();
        if (FDibFontHandle)
            return;
    } else {
        ReleaseDibFont();
    }
    // Without a bitmap font, measuring and drawing go through the text layout.
    CreateLayoutFont();
}

// Builds the layout font and its metrics. Height and baseline are kept in document units (divided
// by the scale), while FAWidth and FSpaceWidth stay in scaled pixels.
void TFontItem::CreateLayoutFont()
{
    const float s = Scale();
    QString family;
    TFontStretch stretch = TFontStretch::Regular;
    SplitFaceName(FAttributes.FaceName(), family, stretch);
    const TFontStyles style = TFontStyles((FAttributes.ftAttr & 1 ? fsBold : 0) | (FAttributes.ftAttr & 2 ? fsItalic : 0));
    // Script text is drawn four points smaller. For example, height 12 with a script gives 8
    // points, which is 8 × 96 / 72 ≈ 10.67 pixels at scale 1 and 21.33 at scale 2.
    const int32_t points = FAttributes.ftScript != 0 ? FAttributes.ftHeight - 4 : FAttributes.ftHeight;
    // A size of 0 or less (a tiny script, a negative height) draws at one pixel.
    const float pixels = std::max(1.0f, float(points * 96.0 / 72.0) * s);

    FLayout->SetFont(family, pixels, style);
    FLayout->SetFontStretch(stretch);
    FLayout->SetColor(ColorToAlphaColor(FAttributes.ftColor));
    // A fixed metrics provider replaces measuring: its height and baseline are taken as given, and
    // its widths are multiplied by the scale to match the layout's scaled widths.
    if (const IFontMetrics* fixed = FixedMetrics()) {
        FFontHeight = fixed->FontHeight(FAttributes);
        FAWidth = fixed->CharWidth(FAttributes, u'a') * s;
        FSpaceWidth = fixed->CharWidth(FAttributes, u' ') * s;
        FBaseline = fixed->Baseline(FAttributes);
    } else {
        // A sample with a tall letter and a descending one gives the line height.
        FLayout->SetText(QStringLiteral("gH"));
        FFontHeight = FLayout->TextHeight() / s;
        FLayout->SetText(QStringLiteral("a"));
        // LayoutWidth later subtracts this from texts measured with a trailing a.
        FAWidth = FLayout->TextWidth();
        FLayout->SetText(QStringLiteral(" a"));
        // The blank is measured in front of a glyph, as the width of " a" minus that of "a",
        // rather than alone.
        FSpaceWidth = FLayout->TextWidth() - FAWidth;
        FBaseline = TTextLayout::Baseline(family, pixels, style, stretch) / s;
    }

    // A descent handler, when set, gives an offset in scaled pixels. It is turned into document
    // units and moves the layout's top up when drawing.
    FOffsetY = 0;
    if (EditorInfo->FOnGetDescent) {
        EditorInfo->FOnGetDescent(this, FOffsetY);
        FOffsetY /= s;
    }
    // A scale of 0 is read as 100 percent.
    if (FAttributes.ftScale == 0)
        FAttributes.ftScale = 100;
    // Subscript moves text down a quarter of the baseline and superscript moves it up a third;
    // TextOut adds this to y. For example, baseline 12 gives +3 for subscript and -4 for
    // superscript.
    ftPosition = FAttributes.ftScript < 0 ? FBaseline / 4 : FAttributes.ftScript > 0 ? -FBaseline / 3 : 0;
}

// Asks the manager for a bitmap font at the scaled height; a null handle leaves BuildFont to fall
// back to the layout. Baseline and height (text height plus leading) are turned back into document
// units through the editor scale and the font's own scale.
void TFontItem::CreateDibFont()
{
    ReleaseDibFont();
    const float s = Scale();
    FDibFontHandle = DibFontManager()->CreateFont(FAttributes.FaceName(), Round(FAttributes.ftHeight * s),
        (FAttributes.ftAttr & 1) != 0, (FAttributes.ftAttr & 2) != 0);
    if (!FDibFontHandle)
        return;
    // Every bitmap font reads its justification from the one shared record.
    FDibFontHandle->JustificationInfo = &GJustification;
    FDibFontHandle->SetScripMode(FAttributes.ftScript);
    FDibFontHandle->SetFontColor(FAttributes.ftColor);
    FBaseline = FDibFontHandle->Baseline() / s * FDibFontHandle->Scale();
    FFontHeight = float(FDibFontHandle->TextHeight() + FDibFontHandle->Leading) / s * FDibFontHandle->Scale();
    ftPosition = FAttributes.ftScript < 0 ? FBaseline / 4 : FAttributes.ftScript > 0 ? -FBaseline / 3 : 0;
}

// Sets script mode and the justification pointer again before each measure or draw. It assumes a
// handle exists, so every caller checks FDibFontHandle first.
void TFontItem::PrepareDibFont()
{
    FDibFontHandle->SetScripMode(FAttributes.ftScript);
    FDibFontHandle->JustificationInfo = &GJustification;
}

// Changes the stored format's color and both fonts, returning early when the value is unchanged;
// SetTextColor below changes only the drawing color and leaves the format alone.
void TFontItem::SetColor(TColor Value)
{
    if (Value == FAttributes.ftColor)
        return;
    FAttributes.ftColor = Value;
    FLayout->SetColor(ColorToAlphaColor(Value));
    if (FDibFontHandle)
        FDibFontHandle->SetFontColor(Value);
}

void TFontItem::SetTextColor(TColor Value)
{
    FTextColor = Value;
    FLayout->SetColor(ColorToAlphaColor(Value));
    if (FDibFontHandle)
        FDibFontHandle->SetFontColor(Value);
}

// The same record written two ways: through a byte writer, or as raw bytes into a stream.
void TFontItem::Write(TByteWriter& Out) const { FAttributes.Write(Out); }

void TFontItem::Write(TStream& Out) const { Out.WriteBytes(FAttributes.Bytes()); }

// The inverse of InitFromText: each field it reads is written as a key:value pair, with colors in
// lower-case hex.
QString TFontItem::ToText() const
{
    const TCharFormat& f = FAttributes;
    return QStringLiteral("Font(Fontname:%1;Height:%2;Attr:%3;Color:%4;Shadow:%5;ShadColor:%6;Scale:%7;Script:%8;"
                          "Underline:%9;UnderlineColor:%10;Strikethrough:%11;StrikeColor:%12)")
        .arg(f.FaceName())
        .arg(f.ftHeight)
        .arg(f.ftAttr)
        .arg(HexOf(f.ftColor))
        .arg(f.ftShadow)
        .arg(HexOf(f.ftShadColor))
        .arg(f.ftScale)
        .arg(f.ftScript)
        .arg(f.ftUnderline)
        .arg(HexOf(f.ftUnderlineColor))
        .arg(f.ftStrikethrough)
        .arg(HexOf(f.ftStrikeColor));
}

// Fills a font-type record from the format; bold is written as weight 400 and no bold as 0, and
// the face name is cut to 32 characters as in the constructor.
void TFontItem::GetAttrToStdType(TFontTypeEx* f) const
{
    const TCharFormat& a = FAttributes;
    f->lfFaceName = a.FaceName().left(32);
    f->lfHeight = a.ftHeight;
    f->lfWeight = (a.ftAttr & 1) ? 400 : 0;
    f->lfItalic = (a.ftAttr & 2) ? 1 : 0;
    f->lfUnderline = uint8_t(a.ftUnderline);
    f->lfStrikeOut = uint8_t(a.ftStrikethrough);
    f->lfColor = a.ftColor;
    f->lfShadow = a.ftShadow;
    f->lfShadColor = a.ftShadColor;
    f->lfScale = a.ftScale;
    f->lfScript = a.ftScript;
    f->lfHotLink = (a.ftAttr & 8) ? 1 : 0;
    f->lfUnderlineColor = a.ftUnderlineColor;
    f->lfStrikeColor = a.ftStrikeColor;
}

namespace {

// Texts for the localized descriptions; DescribeFont joins them with the format's values and CR LF
// line breaks.
struct TFontDescriptionTexts {
    const char16_t* Title;
    const char16_t* Face;
    const char16_t* Size;
    const char16_t* Regular;
    const char16_t* Bold;
    const char16_t* Italic;
    const char16_t* Underline;
    const char16_t* Strikethrough;
    const char16_t* Shadow;
    const char16_t* NoShadow;
    const char16_t* Scale;
    const char16_t* Superscript;
    const char16_t* Subscript;
};

constexpr TFontDescriptionTexts kEnglishFontTexts = { u"~BCharacter format:~b", u"     Font name: ", u"; Font size: ",
    u"Regular; ", u"Bold; ", u"Italic; ", u"Underline; ", u"Strikethrough", u"     Shadow: ", u"     No shadow; ",
    u"Scale: ", u"Superscript", u"Subscript" };
constexpr TFontDescriptionTexts kVietnameseFontTexts = { u"Định dạng chữ:", u"     Font chữ: ", u"; Cỡ chữ: ",
    u"Bình thường; ", u"Đậm; ", u"Nghiêng; ", u"Gạch dưới; ", u"Gạch giữa", u"     Đổ bóng: ",
    u"     Không đổ bóng; ", u"Co giãn: ", u"Chỉ số trên", u"Chỉ số dưới" };

// Builds three lines: the title, then face and size, then style words followed by shadow, scale
// and script. Regular is written only when the attribute byte is 0, so a format with attribute 8
// alone gets no style word.
QString DescribeFont(const TCharFormat& f, const TFontDescriptionTexts& t)
{
    auto s = [](const char16_t* text) { return QString::fromUtf16(text); };
    QString d = s(t.Title) + QStringLiteral("\r\n");
    d += s(t.Face) + f.FaceName();
    d += s(t.Size) + QString::number(f.ftHeight) + QStringLiteral(";\r\n     ");
    if (f.ftAttr == 0)
        d += s(t.Regular);
    if (f.ftAttr & 1)
        d += s(t.Bold);
    if (f.ftAttr & 2)
        d += s(t.Italic);
    if (f.ftUnderline != 0)
        d += s(t.Underline);
    if (f.ftStrikethrough != 0)
        d += s(t.Strikethrough);
    d += QStringLiteral("; \r\n");
    if (f.ftShadow != 0)
        d += s(t.Shadow) + QString::number(f.ftShadow) + QStringLiteral("; ");
    else
        d += s(t.NoShadow);
    d += s(t.Scale) + QString::number(f.ftScale) + QStringLiteral("%; ");
    if (f.ftScript > 0)
        d += s(t.Superscript);
    else if (f.ftScript < 0)
        d += s(t.Subscript);
    return d;
}

} // namespace

// Both descriptions cover the same record; only the language of the texts differs.
QString TFontItem::Description() const { return DescribeFont(FAttributes, kVietnameseFontTexts); }

QString TFontItem::EnglishDescription() const { return DescribeFont(FAttributes, kEnglishFontTexts); }

// Two formats match when their face buffers compare equal through AnsiBufCompareTextN and every
// numeric field agrees. The underline, strikethrough and shadow colors count only when that effect
// is on. The reserved field is not compared, so records differing only in their stored index still
// match.
bool TFontItem::CompareWithAttr(const TCharFormat& f) const
{
    const TCharFormat& a = FAttributes;
    if (AnsiBufCompareTextN(a.ftFaceName.data(), f.ftFaceName.data(), TCharFormat::kFaceSize) != 0)
        return false;
    if (a.ftHeight != f.ftHeight || a.ftAttr != f.ftAttr || a.ftColor != f.ftColor || a.ftScale != f.ftScale
        || a.ftScript != f.ftScript || a.ftUnderline != f.ftUnderline || a.ftStrikethrough != f.ftStrikethrough
        || a.ftShadow != f.ftShadow)
        return false;
    if (a.ftUnderline != 0 && a.ftUnderlineColor != f.ftUnderlineColor)
        return false;
    if (a.ftStrikethrough != 0 && a.ftStrikeColor != f.ftStrikeColor)
        return false;
    if (a.ftShadow != 0 && a.ftShadColor != f.ftShadColor)
        return false;
    return true;
}

// Replaces the whole format and rebuilds the fonts at once; the shadow color is made uniform
// first, as in the constructor.
void TFontItem::ResetFont(const TCharFormat& NewFormat)
{
    FAttributes = NewFormat;
    if (FAttributes.ftShadow == 0)
        FAttributes.ftShadColor = kNoShadowColor;
    BuildFont();
}

// Only items whose height equals OldSize change. For example, ChangeFontSize(10, 12) moves
// 10-point items to 12 and leaves 11-point ones alone.
void TFontItem::ChangeFontSize(int32_t OldSize, int32_t NewSize)
{
    if (FAttributes.ftHeight != OldSize)
        return;
    TCharFormat f = FAttributes;
    f.ftHeight = int16_t(NewSize);
    ResetFont(f);
}

// No lower bound is applied to the new height; in the layout path a height of zero or less draws
// at one pixel.
void TFontItem::EnlargeReduceSize(int32_t AInc)
{
    TCharFormat f = FAttributes;
    f.ftHeight = int16_t(f.ftHeight + AInc);
    ResetFont(f);
}

// Applies only to items whose face matches OldName without regard to case and, when OldSize is
// positive, whose height equals it. Negative Bold, Italic, Underline and Strikethrough values keep
// the item's setting, zero clears it and a positive value sets it; a positive Size replaces the
// height.
void TFontItem::ChangeFontName(const TChangeFont& Rec)
{
    TCharFormat f = FAttributes;
    if (f.FaceName().compare(Rec.OldName, Qt::CaseInsensitive) != 0)
        return;
    f.SetFaceName(Rec.NewName);
    if (Rec.OldSize > 0 && Rec.OldSize != f.ftHeight)
        return;
    if (Rec.Bold >= 0)
        f.ftAttr = uint8_t(Rec.Bold > 0 ? f.ftAttr | 1 : f.ftAttr & ~1);
    if (Rec.Italic >= 0)
        f.ftAttr = uint8_t(Rec.Italic > 0 ? f.ftAttr | 2 : f.ftAttr & ~2);
    if (Rec.Underline >= 0) {
        f.ftUnderline = uint16_t(Rec.Underline);
        f.ftUnderlineColor = Rec.UnderlineColor;
    }
    if (Rec.Strikethrough >= 0) {
        f.ftStrikethrough = uint16_t(Rec.Strikethrough);
        f.ftStrikeColor = Rec.StrikeColor;
    }
    if (Rec.Size > 0)
        f.ftHeight = int16_t(Rec.Size);
    ResetFont(f);
}

// Maps each of the four colors to one of two values by lightness at threshold 128. The layout and
// bitmap font colors are not updated here.
void TFontItem::Monochrome()
{
    for (TColor* c : { &FAttributes.ftColor, &FAttributes.ftShadColor, &FAttributes.ftUnderlineColor,
             &FAttributes.ftStrikeColor })
        *c = ColorLightness(*c) >= 128 ? 0xFFFFFF : 0;
}

// Metrics provider from the editor info; when present, it replaces layout measuring in every width
// method.
const IFontMetrics* TFontItem::FixedMetrics() const { return EditorInfo ? EditorInfo->eiFontMetrics.get() : nullptr; }

// Width in scaled pixels. Through the layout, the text is measured with a trailing a and FAWidth
// is subtracted, so trailing blanks count; with fixed metrics, it is the sum of the character
// widths times the scale.
float TFontItem::LayoutWidth(const QString& text)
{
    if (const IFontMetrics* fixed = FixedMetrics()) {
        float w = 0;
        for (QChar c : text)
            w += fixed->CharWidth(FAttributes, c.unicode());
        return w * Scale();
    }
    FLayout->SetText(text + u'a');
    return FLayout->TextWidth() - FAWidth;
}

// Width of one character in document units. Bitmap fonts are asked every time. In the layout path,
// a blank gets the space width plus the current per-blank extra, which is why blanks are never
// cached; other characters stay in FCharWidths until BuildFont clears it.
float TFontItem::CharWidth(char16_t ch)
{
    const float s = Scale();
    if (FDibFontHandle) {
        PrepareDibFont();
        return FDibFontHandle->CharWidth(ch) / s;
    }
    if (ch == u' ')
        return FSpaceWidth / s + GExtraPerBlank;
    const auto known = FCharWidths.find(ch);
    if (known != FCharWidths.end())
        return known->second;
    const float w = LayoutWidth(QString(QChar(ch))) / s;
    FCharWidths.emplace(ch, w);
    return w;
}

// Width in document units of up to Count characters, stopping at a zero character in the layout
// path; bitmap fonts are given at most kMaxCount characters.
float TFontItem::TextWidth(const char16_t* p, int32_t Count)
{
    if (Count <= 0 || !p)
        return 0;
    const float s = Scale();
    if (FDibFontHandle) {
        PrepareDibFont();
        return FDibFontHandle->TextWidth(p, std::min(Count, TDibFont::kMaxCount)) / s;
    }
    // With justification active, the text is measured word by word so each blank gets its share.
    if (GExtraPerBlank > 0)
        return LayoutTextWidthJustified(p, Count);
    int32_t n = 0;
    while (n < Count && p[n] != 0)
        ++n;
    return LayoutWidth(QString::fromUtf16(p, n)) / s;
}

// Each blank adds the space width plus the per-blank extra times the scale, and each run of
// non-blanks is measured whole; the sum is in scaled pixels until the final division. For example,
// at scale 2 with space width 8 and extra 3, each blank adds 8 + 6 = 14, which is 7 in document
// units.
float TFontItem::LayoutTextWidthJustified(const char16_t* p, int32_t Count)
{
    const float s = Scale();
    float width = 0;
    int32_t i = 0;
    while (i < Count && p[i] != 0) {
        if (p[i] == u' ') {
            width += FSpaceWidth + GExtraPerBlank * s;
            ++i;
            continue;
        }
        const int32_t start = i;
        while (i < Count && p[i] != 0 && p[i] != u' ')
            ++i;
        width += LayoutWidth(QString::fromUtf16(p + start, i - start));
    }
    return width / s;
}

// Draws at a baseline y in document units and returns the advance in document units, after adding
// the script offset. The bitmap path runs only while bitmap fonts are on. Underline comes from
// CurrentUnderline set by the caller, strikethrough from the format, and the bitmap font's
// opacity, underline and strike settings are put back after drawing so later draws start plain.
float TFontItem::TextOut(TCanvas& Canvas, float x, float y, const char16_t* p, int32_t Count)
{
    if (Count <= 0 || !p)
        return 0;
    const float s = Scale();
    const float yy = y + ftPosition;
    if (FDibFontHandle && EditorInfo && EditorInfo->eiUseDibFont) {
        TDibFont& font = *FDibFontHandle;
        PrepareDibFont();
        font.Opacity = FOpacity;
        font.Underline = CurrentUnderline != 0;
        font.UnderlineStyle = CurrentUnderline;
        font.UnderlineColor = CurrentUnderlineColor;
        font.StrokeStyle = FAttributes.ftStrikethrough;
        font.StrokeColor = FAttributes.ftStrikeColor;
        font.SetShadow(FAttributes.ftShadow != 0);
        if (FAttributes.ftShadow != 0)
            font.SetShadowColor(FAttributes.ftShadColor);
        // The bitmap font takes the top of the text in scaled pixels, so the baseline is
        // subtracted before scaling.
        const float advance = font.WriteText(x * s, (yy - FBaseline) * s, p, std::min(Count, TDibFont::kMaxCount), &Canvas) / s;
        font.Opacity = 100;
        font.Underline = false;
        font.UnderlineStyle = 1;
        font.StrokeStyle = 0;
        return advance;
    }
    // The layout path also draws from the top, then adds the underline at the baseline and the
    // strikethrough from the top over the baseline height, all scaled and rounded to device
    // pixels.
    const float advance = LayoutTextOut(Canvas, x, yy - FBaseline, p, Count);
    if (CurrentUnderline != 0)
        DrawUnderline(Canvas, float(Round(x * s)), float(Round(yy * s)), Round(advance * s), 0, CurrentUnderline,
            Round(2 * s), Round(s), CurrentUnderlineColor, FOpacity);
    if (FAttributes.ftStrikethrough != 0)
        DrawStrikeout(Canvas, float(Round(x * s)), float(Round((yy - FBaseline) * s)), Round(advance * s),
            Round(FBaseline * s), FAttributes.ftStrikethrough, Round(FBaseline * s / 4), Round(s),
            FAttributes.ftStrikeColor, FOpacity);
    return advance;
}

// Draws up to Count characters or a zero character, with the top left rounded to whole pixels plus
// half a pixel and moved up by the descent offset, and returns the width in document units.
float TFontItem::LayoutTextOut(TCanvas& Canvas, float x, float top, const char16_t* p, int32_t Count)
{
    if (GExtraPerBlank > 0)
        return LayoutTextOutJustified(Canvas, x, top, p, Count);
    const float s = Scale();
    int32_t n = 0;
    while (n < Count && p[n] != 0)
        ++n;
    const QString text = QString::fromUtf16(p, n);
    FLayout->SetText(text);
    FLayout->SetTopLeft({ float(Round(x * s)) + 0.5f, float(Round((top - FOffsetY) * s)) + 0.5f });
    FLayout->RenderLayout(Canvas);
    return LayoutWidth(text) / s;
}

// Places each word separately. The pen starts at x in scaled pixels; each blank advances it by the
// space width plus the scaled extra, and each word is drawn at the rounded pen and then advances
// it by its width. The return matches LayoutTextWidthJustified for the same text.
float TFontItem::LayoutTextOutJustified(TCanvas& Canvas, float x, float top, const char16_t* p, int32_t Count)
{
    const float s = Scale();
    const float startX = x * s;
    float pen = startX;
    const float y = float(Round((top - FOffsetY) * s)) + 0.5f;
    int32_t i = 0;
    while (i < Count && p[i] != 0) {
        if (p[i] == u' ') {
            pen += FSpaceWidth + GExtraPerBlank * s;
            ++i;
            continue;
        }
        const int32_t start = i;
        while (i < Count && p[i] != 0 && p[i] != u' ')
            ++i;
        const QString word = QString::fromUtf16(p + start, i - start);
        FLayout->SetText(word);
        FLayout->SetTopLeft({ float(Round(pen)) + 0.5f, y });
        FLayout->RenderLayout(Canvas);
        pen += LayoutWidth(word);
    }
    return (pen - startX) / s;
}

// Spreads ExtraWidth over the blanks. The bitmap record gets whole pixels at the given scale:
// ExtraWidth 10, SpaceCount 3 and scale 1 give 3 each with a remainder of 1. The layout path gets
// an unrounded share, 10 / 3 ≈ 3.33 per blank, but only with more than one blank. A width or count
// of zero or less clears both.
void TFontItem::SetJustification(int32_t ExtraWidth, int32_t SpaceCount, float Scale)
{
    const int32_t n = Round(ExtraWidth * Scale);
    if (n > 0 && SpaceCount > 0) {
        GJustification.dfJustifyAdd = n / SpaceCount;
        GJustification.dfJustifyError = GJustification.dfJustifyRunning = GJustification.dfJustifyRunningGetWidth
            = n % SpaceCount;
    } else {
        GJustification.dfJustifyAdd = GJustification.dfJustifyError = GJustification.dfJustifyRunning
            = GJustification.dfJustifyRunningGetWidth = 0;
    }
    GExtraPerBlank = ExtraWidth > 0 && SpaceCount > 1 ? float(ExtraWidth) / SpaceCount : 0;
}

float TFontItem::JustificationExtra() { return GExtraPerBlank; }

// Hands out the shared record itself, so changes made through it reach every bitmap font.
TTextJustificationInfo& TFontItem::JustificationRecord() { return GJustification; }

// Returns where a line that fits between Rt.Left and Rt.Right ends: at a zero, LF or CR that still
// fits, at the end of the text, or at the last blank before the word that overflows. When no blank
// fits before the text overflows, the result stays text + n. Widths come from CharWidth, so any
// active justification counts.
const char16_t* TFontItem::FindLineBreak(const TRect& Rt, const char16_t* text, int32_t n)
{
    const char16_t* result = text + n;
    float x = float(Rt.Left);
    float word = 0;
    for (int32_t i = 0; i <= n; ++i) {
        if (i == n) {
            if (float(Rt.Right) >= x + word)
                result = text + n;
            break;
        }
        const char16_t c = text[i];
        if (c == 0 || c == 10 || c == 13) {
            if (float(Rt.Right) >= x + word)
                result = text + i;
            break;
        }
        // With Left 0, Right 50 and every character 10 wide, "aa bb cc" gives a result at the
        // blank after bb: it fits at 50, but cc would end at 80.
        if (c == u' ') {
            if (float(Rt.Right) < x + word)
                break;
            result = text + i;
            x += word + CharWidth(u' ');
            word = 0;
            continue;
        }
        word += CharWidth(c);
    }
    return result;
}

// Draws text wrapped inside Rt with alignment 1 centered, 2 right, 3 justified and any other value
// left, and returns one FFontHeight per line, empty lines included. Drawing is clipped to Rt in
// scaled pixels. Justification is cleared before each line break is found, so breaking measures
// plain blanks, and cleared again before returning.
float TFontItem::DrawText(TCanvas& ACanvas, const TRectF& Rt, const char16_t* st, int32_t Len, uint8_t Alignment)
{
    if (Len < 1 || !st)
        return 0;
    const float s = Scale();
    ACanvas.SaveState();
    ACanvas.IntersectClipRect(TRectF { Rt.Left * s, Rt.Top * s, Rt.Right * s, Rt.Bottom * s });
    float y = Rt.Top + FBaseline;
    float height = 0;
    SetJustification(0, 0, 1);
    const TRect bounds { Round(Rt.Left), Round(Rt.Top), Round(Rt.Right), Round(Rt.Bottom) };
    const float width = Rt.Width();
    const char16_t* p = st;
    int32_t remaining = Len;
    while (true) {
        SetJustification(0, 0, 1);
        const char16_t* lineEnd = FindLineBreak(bounds, p, remaining);
        const int32_t count = int32_t(lineEnd - p);
        // Reaching the end of the text counts as a zero break, so the last line is a hard end and
        // is never justified.
        const char16_t breakChar = count < remaining ? *lineEnd : char16_t(0);
        const bool hardEnd = breakChar == 0 || breakChar == 10 || breakChar == 13;
        if (count > 0) {
            float x = Rt.Left;
            if (Alignment == 1) {
                x = Rt.Left + (width - TextWidth(p, count)) / 2;
            } else if (Alignment == 2) {
                x = Rt.Right - TextWidth(p, count);
            } else if (Alignment == 3 && !hardEnd) {
                // Trailing blanks are not counted, so only blanks between words stretch; with
                // fewer than two, the line stays left-aligned.
                int32_t last = count - 1;
                while (last > 0 && p[last] == u' ')
                    --last;
                const int32_t blanks = int32_t(std::count(p, p + last, u' '));
                if (blanks > 1)
                    SetJustification(Trunc(width - TextWidth(p, count)), blanks, 1);
            }
            TextOut(ACanvas, x, y, p, count);
        }
        height += FFontHeight;
        // A break at a blank or a single line-break character skips one character, and CR followed
        // by LF skips both. For example, after "ab" CR LF "cd", the next line starts at c.
        int32_t consumed = count;
        if (count < remaining)
            consumed += (breakChar == 13 && count + 1 < remaining && lineEnd[1] == 10) ? 2 : 1;
        else
            consumed = remaining;
        if (consumed <= 0)
            consumed = 1; // always move on
        p += consumed;
        remaining -= consumed;
        if (remaining <= 0)
            break;
        y += FFontHeight;
    }
    SetJustification(0, 0, 1);
    ACanvas.RestoreState();
    return height;
}

// Fills between x1 and x2 with dots, hyphens or underscores for styles 1, 2 and 3; any other style
// draws nothing. The first character starts one width after x1, and the last ends before x2.
void TFontItem::DrawLeader(TCanvas& Canvas, int32_t x1, int32_t x2, int32_t y, uint8_t Style)
{
    const char16_t c = Style == 1 ? u'.' : Style == 2 ? u'-' : Style == 3 ? u'_' : 0;
    if (c == 0)
        return;
    const float w = CharWidth(c);
    // A step of at least one pixel, so a leader of a zero-width glyph ends.
    const float step = std::max(1.0f, w);
    for (float x = float(x1) + w; x + w < float(x2); x += step)
        TextOut(Canvas, x, float(y), &c, 1);
}

// Draws st in the format's own color with its top at y; the baseline is added because TextOut
// expects a baseline.
void TFontItem::PreviewFont(TCanvas& ACanvas, int32_t x, int32_t y, const QString& st)
{
    SetTextColor(FAttributes.ftColor);
    TextOut(ACanvas, float(x), float(y) + FBaseline, reinterpret_cast<const char16_t*>(st.utf16()), int32_t(st.size()));
}

// TEditorFonts

TEditorFonts::TEditorFonts(TEditorInfo* AInfo)
    : FEditorInfo(AInfo)
{
}

TEditorFonts::~TEditorFonts() = default;

void TEditorFonts::Add(std::unique_ptr<TFontItem> Item) { FList.push_back(std::move(Item)); }

TFontItem* TEditorFonts::Items(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

// Builds an item wired to this table's editor info and create-font event, then builds its fonts,
// so the event can alter the format before it is measured.
std::unique_ptr<TFontItem> TEditorFonts::NewItem(const TCharFormat& f)
{
    auto item = std::make_unique<TFontItem>(f);
    item->EditorInfo = FEditorInfo;
    item->FOnCreateFont = OnCreateFont;
    item->ReCreateFont();
    return item;
}

// The default format becomes item 0, which SetDefaultFormat later resets and GetFormatItem falls
// back to.
void TEditorFonts::CreateDefaultFont()
{
    auto item = std::make_unique<TFontItem>(FEditorInfo ? FEditorInfo->GetDefaultCharFormat() : TCharFormat {});
    item->EditorInfo = FEditorInfo;
    item->ReCreateFont();
    item->FOnCreateFont = OnCreateFont;
    FList.push_back(std::move(item));
}

void TEditorFonts::SetDefaultFormat(const TCharFormat& fc)
{
    if (!FList.empty())
        FList[0]->ResetFont(fc);
}

// Any index out of range falls back to item 0; only an empty table gives null.
TFontItem* TEditorFonts::GetFormatItem(int32_t Index) const
{
    if (FList.empty())
        return nullptr;
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : FList[0].get();
}

// First index whose format matches by CompareWithAttr, or -1 when none does.
int32_t TEditorFonts::GetCompatibleFont(const TCharFormat& f) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->CompareWithAttr(f))
            return int32_t(i);
    return -1;
}

// Gives the index of a matching format, adding one when none matches. If the table already holds
// kMaxFonts entries, an unknown format gets kMaxFonts - 1; an empty template table gives 0.
uint8_t TEditorFonts::SearchFont(const TCharFormat& f)
{
    const int32_t known = GetCompatibleFont(f);
    if (known >= 0)
        return uint8_t(known);
    // A full table, or one a template gave, is not extended: its last format.
    if (Count() >= kMaxFonts || (FEditorInfo && FEditorInfo->eiEditorType == dtUseTemplate))
        return uint8_t(std::max(0, std::min(Count(), kMaxFonts) - 1));
    FList.push_back(NewItem(f));
    return uint8_t(Count() - 1);
}

// Gives the same result as SearchFont, which repeats the lookup itself.
int32_t TEditorFonts::AddFontFormat(const TCharFormat& f)
{
    const int32_t known = GetCompatibleFont(f);
    return known >= 0 ? known : SearchFont(f);
}

// Changes item ItemIndex in place when no other text uses it, so restyling the only text in a
// format does not grow the table. A matching existing format, or a shared or invalid index, leaves
// that item alone and gives an existing or new index.
int32_t TEditorFonts::GetFormat(int32_t ItemIndex, const TCharFormat& Format)
{
    const int32_t known = GetCompatibleFont(Format);
    if (known >= 0)
        return known;
    if (ItemIndex < 0 || ItemIndex >= Count() || OtherUseFont(ItemIndex))
        return SearchFont(Format);
    FList[size_t(ItemIndex)]->ResetFont(Format);
    return ItemIndex;
}

// Reports whether text outside the selection uses font fnt; without editor info, or with a
// template table, every font counts as used. With a selection, eiSelStart to eiSelEnd inclusive is
// left out, swapped first if reversed. For example, a selection from 8 to 3 scans positions 0 to 2
// and then from 9 on.
bool TEditorFonts::OtherUseFont(int32_t fnt) const
{
    if (!FEditorInfo || FEditorInfo->eiEditorType == dtUseTemplate)
        return true;
    const TEditorBuffer& buffer = *FEditorInfo->eiBuffers;
    const char16_t* text = buffer.TextBuffer();
    const uint8_t* formats = buffer.FormatBuffer();
    const int32_t length = buffer.TextLength();
    auto usesFont = [&](int32_t from, int32_t to) { // positions from..to - 1
        for (int32_t i = std::max(from, 0); i < std::min(to, length + 1); ++i)
            if (IsPlainPosition(text[i]) && (formats[i] & 0x7F) == fnt)
                return true;
        return false;
    };
    if (FEditorInfo->eiSelecting) {
        int64_t s = FEditorInfo->eiSelStart;
        int64_t e = FEditorInfo->eiSelEnd;
        if (e < s)
            std::swap(s, e);
        return usesFont(0, int32_t(std::min<int64_t>(s, length + 1)))
            || usesFont(int32_t(std::min<int64_t>(e + 1, length + 1)), length + 1);
    }
    return usesFont(0, length + 1);
}

// Writes the whole byte Format, top bit included, at plain positions FromChar to ToChar inclusive,
// clamped to the text.
void TEditorFonts::SetFormatChars(int32_t FromChar, int32_t ToChar, uint8_t Format)
{
    if (!FEditorInfo)
        return;
    TEditorBuffer& buffer = *FEditorInfo->eiBuffers;
    const int32_t last = std::min(ToChar, buffer.TextLength() - 1);
    for (int32_t i = std::max(FromChar, 0); i <= last; ++i)
        if (IsPlainPosition(buffer.TextBuffer()[i]))
            buffer.FormatBuffer()[i] = Format;
}

void TEditorFonts::EnlargeReduceSize(int32_t AInc)
{
    for (auto& item : FList)
        item->EnlargeReduceSize(AInc);
}

// Only items at OldSize change, and each of them rebuilds its fonts through ResetFont.
void TEditorFonts::ChangeFontSize(int32_t OldSize, int32_t NewSize)
{
    for (auto& item : FList)
        item->ChangeFontSize(OldSize, NewSize);
}

void TEditorFonts::ChangeFontName(const TChangeFont& Rec)
{
    for (auto& item : FList)
        item->ChangeFontName(Rec);
}

// Unlike the loops above, this does not rebuild the items' fonts.
void TEditorFonts::Monochrome()
{
    for (auto& item : FList)
        item->Monochrome();
}

// Out-of-range indices are ignored, and GetFontColor gives 0 for them.
void TEditorFonts::SetFontColor(int32_t Index, TColor AColor)
{
    if (TFontItem* item = Items(Index))
        item->SetColor(AColor);
}

TColor TEditorFonts::GetFontColor(int32_t Index) const
{
    const TFontItem* item = Items(Index);
    return item ? item->Color() : 0;
}

// Passes the table's current create-font event to each item before rebuilding it, so an event set
// after the items were made is used.
void TEditorFonts::RecreateFonts()
{
    for (auto& item : FList) {
        item->FOnCreateFont = OnCreateFont;
        item->ReCreateFont();
    }
}

void TEditorFonts::SaveTo(TByteWriter& Out) const
{
    // ftReserved is written as the item's index, the value a reader gives it,
    // so that a table read and written again keeps its bytes.
    for (size_t i = 0; i < FList.size(); ++i) {
        TCharFormat f = FList[i]->Format();
        f.ftReserved = int32_t(i);
        f.Write(Out);
    }
}

// Writes the records as one block, with the same bytes SaveTo gives.
void TEditorFonts::SaveToStream(TStream& AStream) const
{
    QByteArray bytes;
    TByteWriter out(bytes);
    SaveTo(out);
    AStream.WriteBytes(bytes);
}

// Replaces the whole table with new items built from the records, each with its index in
// ftReserved; the old items are destroyed only when the new list is assigned.
void TEditorFonts::Assign(const std::vector<TCharFormat>& Records)
{
    std::vector<std::unique_ptr<TFontItem>> items;
    items.reserve(Records.size());
    for (size_t i = 0; i < Records.size(); ++i) {
        TCharFormat f = Records[i];
        f.ftReserved = int32_t(i);
        items.push_back(NewItem(f));
    }
    FList = std::move(items);
}

// Reads ACount records of kSize bytes each. When fewer bytes remain than 3 records × kSize for a
// count of 3, for example, nothing is read and the table keeps its items.
bool TEditorFonts::Read(TStream& f, uint16_t ACount)
{
    const int64_t bytes = int64_t(ACount) * int64_t(TCharFormat::kSize);
    if (f.Size() - f.Position() < bytes)
        return false;
    const QByteArray block = f.ReadBytes(bytes);
    TByteReader in(block);
    std::vector<TCharFormat> records(ACount);
    for (TCharFormat& r : records)
        r.Read(in);
    Assign(records);
    return true;
}

// Removes item ID and renumbers the text: characters in that format go to format 0, those in later
// formats move down by one, and each keeps its top bit. For example, deleting 2 turns 2 into 0, 5
// into 4 and 0x83 into 0x82, and leaves 1 alone.
void TEditorFonts::DeleteFormat(int32_t ID)
{
    if (ID < 0 || ID >= Count())
        return;
    if (FEditorInfo) {
        TEditorBuffer& buffer = *FEditorInfo->eiBuffers;
        const char16_t* text = buffer.TextBuffer();
        uint8_t* formats = buffer.FormatBuffer();
        for (int32_t i = 0; i < buffer.TextLength(); ++i) {
            if (!IsPlainPosition(text[i]))
                continue;
            const uint8_t font = formats[i] & 0x7F;
            const uint8_t mark = formats[i] & 0x80;
            if (font == ID)
                formats[i] = mark;
            else if (font > ID)
                formats[i] = uint8_t(mark | (font - 1));
        }
    }
    FList.erase(FList.begin() + ID);
}

// True when any plain position carries format ID; always false without editor info.
bool TEditorFonts::FontUsed(int32_t ID) const
{
    if (!FEditorInfo)
        return false;
    const TEditorBuffer& buffer = *FEditorInfo->eiBuffers;
    for (int32_t i = 0; i < buffer.TextLength(); ++i)
        if (IsPlainPosition(buffer.TextBuffer()[i]) && (buffer.FormatBuffer()[i] & 0x7F) == ID)
            return true;
    return false;
}

// Merges duplicate formats, then drops unused ones. Going from the last item down, each item that
// matches another by CompareWith has its text moved to the first such match and is deleted, and
// DeleteFormat renumbers. Afterwards, each format no text uses is deleted while more than one
// remains.
void TEditorFonts::RemoveSames()
{
    if (Count() < 2)
        return;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (i >= Count())
            continue;
        int32_t same = -1;
        for (int32_t j = 0; j < Count(); ++j)
            if (j != i && FList[size_t(j)]->CompareWith(*FList[size_t(i)])) {
                same = j;
                break;
            }
        if (same < 0)
            continue;
        if (FEditorInfo) {
            TEditorBuffer& buffer = *FEditorInfo->eiBuffers;
            for (int32_t k = 0; k < buffer.TextLength(); ++k)
                if (IsPlainPosition(buffer.TextBuffer()[k]) && (buffer.FormatBuffer()[k] & 0x7F) == i)
                    buffer.FormatBuffer()[k] = uint8_t((buffer.FormatBuffer()[k] & 0x80) | same);
        }
        if (Count() > 1)
            DeleteFormat(i);
    }
    if (Count() == 1)
        return;
    for (int32_t id = Count() - 1; id >= 0; --id)
        if (Count() > 1 && id < Count() && !FontUsed(id))
            DeleteFormat(id);
}

// Index of the first item whose em font name, taken from the face name it was constructed with,
// equals AName without regard to case; -1 when none does.
int32_t TEditorFonts::FontIDOfName(const QString& AName) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->EmFontname().compare(AName, Qt::CaseInsensitive) == 0)
            return int32_t(i);
    return -1;
}

} // namespace mirelo
