/*
 * Runs an answer box. The typed text lives in FBuffer, is laid out into FLines with a caret, and
 * is drawn into a picture held by FDibText that FDib points at. SizePicture keeps that picture at
 * the object's size. Most setters store a value and call Render, while the angle, skew, centre and
 * scale setters call UpdateLocalRect. The property table adds script-only codes for the text, its
 * number value, first character, size and whether it matches. SetText runs the OnChanged script
 * (custom slot 1) only when the text really differs, and Equal compares FBuffer with FTextID under
 * the case, sign and English rules.
 */
#include "objects/exercise/vx_textfield.h"

#include "base/viet_codes.h"
#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/answer_normalizer.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// The event style custom scripts run under.
constexpr int32_t kChangedStyle = 100;
// The longest text a script may hand a field; more cannot be shown anyway.
constexpr qsizetype kMaxScriptText = 65535;

// Letters a to z made A to Z; no other letter changes.
QString UpperAZ(QString s)
{
    // Subtracting 32 maps a (97) to A (65). Accented letters are left alone.
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

TValueKind ValueOf(TVXObjTextfield& obj, TVXGetArgs& out)
{
    // Code pcValue reads and writes the text as a number.
    out.Number = obj.NumberValue();
    return TValueKind::Number;
}

void SetValueOf(TVXObjTextfield& obj, const TVXSetArgs& args)
{
    obj.SetNumberValue(args.Number);
}

TValueKind EqualOf(TVXObjTextfield& obj, TVXGetArgs& out)
{
    out.Number = obj.Equal() ? 1 : 0;
    return TValueKind::Number;
}

TValueKind CharOf(TVXObjTextfield& obj, TVXGetArgs& out)
{
    // In one-character mode this is the first character's code, for example 65 for A. It is 0 when
    // the box is empty or not in that mode.
    out.Number = obj.FOneChar && !obj.FBuffer.isEmpty() ? obj.FBuffer.at(0).unicode() : 0;
    return TValueKind::Number;
}

TValueKind TextWidthCode(TVXObjTextfield& obj, TVXGetArgs& out)
{
    // The font is applied first so the measurement uses the current font settings.
    obj.ApplyFont();
    out.Number = obj.TextWidthOf(obj.FBuffer);
    return TValueKind::Number;
}

TValueKind TextHeightCode(TVXObjTextfield& obj, TVXGetArgs& out)
{
    obj.ApplyFont();
    out.Number = obj.LineHeight();
    return TValueKind::Number;
}

void SetNumberInput(TVXObjTextfield& obj, const TVXSetArgs& args)
{
    // Any positive number turns number input on, and 0 or less turns it off.
    obj.FNumberInput = args.Number > 0;
}

} // namespace

TVXObjTextfield::TVXObjTextfield()
    : FDibCanvas(std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality))
{
    FStyle = kind::Textfield;
    // A box takes presses: they give it the focus and place the caret.
    FIgnoreClick = false;
    // The name the key-press script is known by.
    macroUserName = QStringLiteral("OnKeyPress");
    // Starts with one empty line, so layout and the caret have a line to start from.
    FLines.AddData(QString(), 0);
    // The caret stroke is solid here, while CopyFrom rebuilds the strokes with a dotted caret.
    MakeStrokes(false);
}

TVXObjTextfield::~TVXObjTextfield()
{
    // FDib only borrows the picture held by FDibText, so the pointer is dropped here.
    FDib = nullptr;
}

TVXKindInfo TVXObjTextfield::KindInfo()
{
    return VXKinds::KindOf<TVXObjTextfield>(kind::Textfield, QStringLiteral("TVXObjTextfield"),
        {.NoScenePicture = true});
}

// Rebuilds all three paint settings from the colour fields: a solid brush in the fill colour, a
// border with mitred joins, and a flat one-pixel caret line in the blink colour, dotted on
// request.
void TVXObjTextfield::MakeStrokes(bool dottedFocus)
{
    FBrush = {TBrushKind::Solid, ColorToAlphaColor(FFillColor)};
    FBorderStroke = {};
    FBorderStroke.Color = ColorToAlphaColor(FBorderColor);
    FBorderStroke.Join = TStrokeJoin::Miter;
    FBorderStroke.Cap = TStrokeCap::Round;
    FStroke = {};
    FStroke.Color = ColorToAlphaColor(FBlinkColor);
    FStroke.Cap = TStrokeCap::Flat;
    FStroke.Thickness = 1;
    if (dottedFocus)
        FStroke.SetDash(TStrokeDash::Dot);
}

void TVXObjTextfield::Recolor()
{
    // Only the colours are taken again. Joins, caps and the dash stay as they are.
    FBrush.Color = ColorToAlphaColor(FFillColor);
    FBorderStroke.Color = ColorToAlphaColor(FBorderColor);
    FStroke.Color = ColorToAlphaColor(FBlinkColor);
}

const TVXPropertyTable& TVXObjTextfield::PropertyTable() const
{
    using K = TVXObjTextfield;
    // Shared by all text fields. Round size, valid chars and blink colour also use their setters
    // for reading in, so the clamped, unescaped or stroke forms follow loaded values. The entries
    // after the inner comment exist only for scripts.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(),
        {
            Prop<&K::FFontName>(pcFontName, u"FontName").Set<&K::SetFontName>(),
            Prop<&K::FSize>(pcSize, u"Size").Default(10).Set<&K::SetFontSize>(),
            Prop<&K::FBold>(pcBold, u"Bold").Set<&K::SetFontBold>(),
            Prop<&K::FItalic>(pcItalic, u"Italic").Set<&K::SetFontItalic>(),
            Prop<&K::FColor>(pcFontColor, u"Color").Color().Set<&K::SetFontColor>(),
            Prop<&K::FUseDibFont>(pcUseDibFont, u"UseDibFont").Set<&K::SetUseDibFont>(),
            Prop<&K::FBorderSize>(pcBorderSize, u"BorderSize").Set<&K::SetBorderSize>(),
            Prop<&K::FBorderColor>(pcBorderColor, u"BorderColor").Color().Set<&K::SetBorderColor>(),
            Prop<&K::FRoundSize>(pcRoundSize, u"RoundSize").ReadBy<&K::SetRoundSize>().Set<&K::SetRoundSize>(),
            Prop<&K::FFill>(pcFill, u"Fill").Set<&K::SetFill>(),
            Prop<&K::FFillColor>(pcColor, u"FillColor").Color().Set<&K::SetFillColor>(),
            Prop<&K::FAlign>(pcAlignment, u"Align").Set<&K::SetAlignment>(),
            Prop<&K::FOutline>(pcOutline, u"Outline").Set<&K::SetOutline>(),
            Prop<&K::FOutColor>(pcOutlineColor, u"OColor").Color().Set<&K::SetOutlineColor>(),
            Prop<&K::FShadow>(pcShadow, u"Shadow").Set<&K::SetShadow>(),
            Prop<&K::FShadColor>(pcShadowColor, u"SColor").Color().Set<&K::SetShadowColor>(),
            Prop<&K::FCaseSensitive>(pcCaseSensitive, u"CaseSens"),
            Prop<&K::FIgnoreSigns>(pcIgnoreSigns, u"IgnoreSign"),
            Prop<&K::FEnglish>(pcEnglish, u"English"),
            Prop<&K::FOneChar>(pcOneChar, u"OneChar").Set<&K::SetOneChar>(),
            Prop<&K::FWrapText>(pcWrapText, u"WrapText").Set<&K::SetWrapText>(),
            Prop<&K::FUpperCase>(pcUpperCase, u"Upper"),
            Prop<&K::FNumberInput>(pcNumberInput, u"Number").OnSet<SetNumberInput>(),
            Prop<&K::FBlinkColor>(pcBlinkColor, u"BlinkColor").Color().ReadBy<&K::SetBlinkColor>(),
            Prop<&K::FLineBlink>(pcLineBlink, u"LineBlink").Unlisted(),
            Prop<&K::FDecimalSepChar>(pcDecimalSepChar, u"DecimalSepChar").Set<&K::SetDecimalSepChar>(),
            Prop<&K::FTempValidChars>(pcValidChars, u"ValidChars")
                .ReadBy<&K::SetValidChars>()
                .Set<&K::SetValidChars>()
                .Get<&K::ValidChars>(),
            Prop<&K::FEnableEnterKey>(pcEnableEnterKey, u"EnableEnterKey"),
            Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>().Unlisted(),
            Prop<&K::FSkew>(pcSkew, u"Skew").Set<&K::SetSkew>().Unlisted(),
            Prop<&K::FSkewOrient>(pcOrientation, u"Orient").Set<&K::SetSkewOrientation>().Unlisted(),
            Prop<&K::FSkewDistance>(pcSkewDistance, u"SkewDis").Set<&K::SetSkewDistance>().Unlisted(),
            Prop<&K::FCenter, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
            Prop<&K::FCenter, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
            Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
            Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
            Prop<&K::FProportional>(pcProportional, u"Proportional"),
            // Settings scripts reach that are not stored.
            Prop<&K::FBuffer>(pcText).Set<&K::SetText>().NoCopy(),
            Prop(pcValue).OnSet<SetValueOf>().OnGet<ValueOf>(),
            Prop(pcEqual).OnGet<EqualOf>().ReadOnly(),
            Prop(pcChar).OnGet<CharOf>().ReadOnly(),
            Prop(pcTextWidth).OnGet<TextWidthCode>().ReadOnly(),
            Prop(pcTextHeight).OnGet<TextHeightCode>().ReadOnly(),
            Prop<&K::FReadOnly>(pcReadOnly),
        },
        {pcFontName, pcBold, pcItalic, pcSize, pcValue, pcUseDibFont, pcEqual, pcChar, pcText, pcColor, pcFontColor,
            pcOutlineColor, pcShadowColor, pcShadow, pcOutline, pcBorderColor, pcBorderSize, pcRoundSize, pcAlignment,
            pcOneChar, pcUpperCase, pcCaseSensitive, pcIgnoreSigns, pcEnglish, pcTextWidth, pcTextHeight,
            pcEnableEnterKey, pcReadOnly, pcValidChars, pcNumberInput, pcDecimalSepChar, pcBlinkColor, pcFill,
            pcCenterX, pcCenterY, pcScaleX, pcScaleY, pcProportional, pcWrapText});
    return table;
}

void TVXObjTextfield::SetPropertyFromText(const QString& key, const QString& value)
{
    // After a value is set from text, the three paint colours are taken again from the fields.
    TVXObjBase::SetPropertyFromText(key, value);
    Recolor();
}

void TVXObjTextfield::CopyFrom(const TVXObjBase& source)
{
    // The base copies the event scripts and the table's fields.
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Textfield;
    // These fields are only copied from another text field.
    if (const auto* from = dynamic_cast<const TVXObjTextfield*>(&source)) {
        FValidChars = from->FValidChars;
        FReadOnly = from->FReadOnly;
        FAscent = from->FAscent;
    }
    // Runtime state starts over: one empty line, no text, the caret at the start, blink reset, a
    // fresh canvas and a dotted caret stroke.
    FLines.Clear();
    FLines.AddData(QString(), 0);
    FBuffer.clear();
    FCharPos = 0;
    FCaretPos = {};
    FBlinkCount = 0;
    FBlinkDelta = 1;
    FFont.Clear();
    FDibCanvas = std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality);
    MakeStrokes(true);
    FDib = nullptr;
    // The picture is sized to the copied size before the local rectangle is worked out.
    SizePicture();
    UpdateLocalRect();
}

void TVXObjTextfield::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // The loaded size may differ, so the picture is resized. Drawing happens now only in design
    // view.
    SizePicture();
    if (FParent && FParent->Designing)
        Render();
}

void TVXObjTextfield::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // The stored escaped text becomes the real set of allowed characters when play starts.
    FValidChars = UnescapeUnicodeChars(FTempValidChars);
    ResolveFont();
    // SizeChanged then resizes the picture and renders it with the resolved font.
    SizeChanged();
}

void TVXObjTextfield::SizePicture()
{
    // A picture is only made again when it is missing or a different size. A zero or negative size
    // drops it and leaves FDib null.
    if (FWidth > 0 && FHeight > 0) {
        TDibObject* pic = FDibText.Get();
        if (!pic || pic->Width() != FWidth || pic->Height() != FHeight)
            FDibText.Make(FParent, FWidth, FHeight, "text field");
    } else {
        FDibText.Reset();
    }
    FDib = FDibText.Get();
}

void TVXObjTextfield::SizeChanged()
{
    TVXObjBase::SizeChanged();
    SizePicture();
    Render();
}

// ---- Focus, visibility ----

void TVXObjTextfield::SetActive(bool value)
{
    TVXObjBase::SetActive(value);
    // A box made inactive gives up the scene's focus if it had it, and SetVisible does the same
    // for a hidden box.
    if (!value && FParent && FParent->FocusedObj() == this)
        FParent->SetFocus(nullptr);
}

void TVXObjTextfield::SetVisible(bool value)
{
    TVXObjBase::SetVisible(value);
    if (!value && FParent && FParent->FocusedObj() == this)
        FParent->SetFocus(nullptr);
}

// ---- The text ----

void TVXObjTextfield::SetText(const QString& value)
{
    const QString old = FBuffer;
    // One-character mode keeps only the first character and turns empty text into a single space.
    // Otherwise at most 65535 characters are kept. Example: with upper case on, xyz in
    // one-character mode becomes X.
    if (FOneChar)
        FBuffer = value.isEmpty() ? QStringLiteral(" ") : value.left(1);
    else
        FBuffer = value.left(kMaxScriptText);
    if (FUpperCase)
        FBuffer = UpperAZ(FBuffer);
    // The caret goes to the end of the new text.
    FCharPos = int32_t(FBuffer.size());
    // One-character boxes only redraw, while others lay the text out again and move the caret.
    if (FOneChar) {
        Render();
    } else {
        Layout();
        UpdateCaret();
        PlaceCaret();
    }
    // Runs last, after the box already shows the new text.
    TextChangedFrom(old);
}

void TVXObjTextfield::TextChangedFrom(const QString& old)
{
    // Setting the same text again runs no script.
    if (FBuffer != old)
        macroChanged.Run(*this, kChangedStyle);
}

double TVXObjTextfield::NumberValue() const
{
    QString text = FBuffer;
    // Spaces are dropped before parsing, so 1 234 reads as 1234.
    text.remove(QChar(u' '));
    return PropStrToFloat(text);
}

void TVXObjTextfield::SetNumberValue(double value)
{
    // Written with the box's own decimal separator.
    SetText(FloatToStrSep(value, FDecimalSepChar));
}

// Line breaks become spaces and TrimControls runs before and after. A space is kept only when a
// non-space follows it, so runs shrink to one and a final space goes. The marks !, , and . vanish
// but leave a space between words, so Hi,there! becomes Hi there. The marks : and ; become a space
// when a non-space follows. Both apostrophe forms become the plain one, and John 's becomes
// John's.
QString TVXObjTextfield::CleanEnglishAnswer(const QString& s)
{
    QString text = s;
    text.replace(QChar(13), QChar(u' '));
    text.replace(QChar(10), QChar(u' '));
    text = TrimControls(text);
    QString r;
    r.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool last = i == n - 1;
        switch (c.unicode()) {
        case u' ':
            if (!last && text.at(i + 1) != u' ')
                r += c;
            break;
        case u'!':
        case u',':
        case u'.':
            if (!last && !r.isEmpty() && !r.endsWith(u' '))
                r += u' ';
            break;
        case u':':
        case u';':
            if (!last && text.at(i + 1) != u' ')
                r += u' ';
            break;
        case u'\'':
        case 0x2019:
            r += u'\'';
            break;
        default:
            r += c;
            break;
        }
    }
    r.replace(QStringLiteral(" 's"), QStringLiteral("'s"));
    return TrimControls(r);
}

bool TVXObjTextfield::Equal() const
{
    // An empty box never matches.
    if (FBuffer.isEmpty())
        return false;
    // Without case sensitivity, only a to z are upper-cased, and on both sides of the comparison.
    QString typed = FCaseSensitive ? FBuffer : UpperAZ(FBuffer);
    if (FEnglish) {
        typed = CleanEnglishAnswer(typed);
        // FTextID may hold several accepted answers, split at CR LF, CR, LF or a backslash, so
        // It's\It is gives It's and It is. A trailing empty entry from a final break is dropped.
        QString expected = FTextID;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.replace(QChar(13), QChar(10));
        expected.replace(QChar(u'\\'), QChar(10));
        QStringList alternatives = expected.split(QChar(10));
        if (!alternatives.isEmpty() && alternatives.last().isEmpty())
            alternatives.removeLast();
        for (const QString& alternative : alternatives) {
            QString answer = CleanEnglishAnswer(alternative);
            if (!FCaseSensitive)
                answer = UpperAZ(answer);
            // Each alternative is cleaned like the typed text and compared with SameAnswer, and
            // the first match wins.
            if (SameAnswer(answer, typed))
                return true;
        }
        return false;
    }
    QString expected = FCaseSensitive ? FTextID : UpperAZ(FTextID);
    // Outside English mode, ignoring signs runs both sides through NormalizeAnswerText before a
    // plain comparison.
    if (FIgnoreSigns) {
        typed = NormalizeAnswerText(typed);
        expected = NormalizeAnswerText(expected);
    }
    return typed == expected;
}

// ---- Setters ----

void TVXObjTextfield::SetFontName(const QString& value)
{
    if (value == FFontName)
        return;
    FFontName = value;
    // Font changes go through DibFontChanged rather than a plain Render.
    DibFontChanged();
}

void TVXObjTextfield::SetFontSize(int32_t value)
{
    // The value is narrowed to the stored 16-bit width before the equality check.
    const auto size = int16_t(value);
    if (size == FSize)
        return;
    FSize = size;
    DibFontChanged();
}

void TVXObjTextfield::SetFontBold(bool value)
{
    if (value == FBold)
        return;
    FBold = value;
    DibFontChanged();
}

void TVXObjTextfield::SetFontItalic(bool value)
{
    if (value == FItalic)
        return;
    FItalic = value;
    DibFontChanged();
}

void TVXObjTextfield::SetFontColor(uint32_t value)
{
    if (value == FColor)
        return;
    FColor = value;
    Render();
}

void TVXObjTextfield::SetUseDibFont(bool value)
{
    if (value == FUseDibFont)
        return;
    FUseDibFont = value;
    Render();
}

void TVXObjTextfield::SetBorderSize(int32_t value)
{
    const auto size = int16_t(value);
    if (size == FBorderSize)
        return;
    FBorderSize = size;
    Render();
}

void TVXObjTextfield::SetBorderColor(uint32_t value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    // The border stroke is updated here as well as the field.
    FBorderStroke.Color = ColorToAlphaColor(value);
    Render();
}

void TVXObjTextfield::SetRoundSize(int32_t value)
{
    // Negative sizes count as 0.
    value = std::max(0, value);
    if (value == FRoundSize)
        return;
    FRoundSize = value;
    Render();
}

void TVXObjTextfield::SetFill(bool value)
{
    if (value == FFill)
        return;
    FFill = value;
    Render();
}

void TVXObjTextfield::SetFillColor(uint32_t value)
{
    if (value == FFillColor)
        return;
    FFillColor = value;
    FBrush.Color = ColorToAlphaColor(value);
    Render();
}

void TVXObjTextfield::SetAlignment(int32_t value)
{
    const auto align = int16_t(value);
    if (align == FAlign)
        return;
    FAlign = align;
    Render();
}

void TVXObjTextfield::SetOutline(bool value)
{
    if (value == FOutline)
        return;
    FOutline = value;
    Render();
}

void TVXObjTextfield::SetOutlineColor(uint32_t value)
{
    if (value == FOutColor)
        return;
    FOutColor = value;
    // The outline colour only forces a redraw while the outline is shown. SetShadowColor does the
    // same for shadows.
    if (FOutline)
        Render();
}

void TVXObjTextfield::SetShadow(bool value)
{
    if (value == FShadow)
        return;
    FShadow = value;
    Render();
}

void TVXObjTextfield::SetShadowColor(uint32_t value)
{
    if (value == FShadColor)
        return;
    FShadColor = value;
    if (FShadow)
        Render();
}

void TVXObjTextfield::SetOneChar(bool value)
{
    if (value == FOneChar)
        return;
    FOneChar = value;
    Render();
}

void TVXObjTextfield::SetWrapText(bool value)
{
    if (value == FWrapText)
        return;
    FWrapText = value;
    // Wrapping calls Changed instead of Render.
    Changed();
}

void TVXObjTextfield::SetDrawDots(bool value)
{
    if (value == FDrawDots)
        return;
    FDrawDots = value;
    Render();
}

void TVXObjTextfield::SetDotsColor(uint32_t value)
{
    if (value == FDotColor)
        return;
    FDotColor = value;
    Render();
}

void TVXObjTextfield::SetBlinkColor(uint32_t value)
{
    // There is no equality check and no redraw here: only the field and the caret stroke take the
    // colour.
    FBlinkColor = value;
    FStroke.Color = ColorToAlphaColor(value);
}

void TVXObjTextfield::SetValidChars(const QString& value)
{
    // The escaped text is kept for storing, and FValidChars holds the unescaped set.
    FTempValidChars = value;
    FValidChars = UnescapeUnicodeChars(value);
}

void TVXObjTextfield::SetDecimalSepChar(const QString& value)
{
    // Only the first character is kept, and an empty value leaves no separator.
    FDecimalSepChar = value.left(1);
}

void TVXObjTextfield::SetAngle(float value)
{
    FAngle = value;
    // The transform setters store the value and recompute the local rectangle without a redraw.
    UpdateLocalRect();
}

void TVXObjTextfield::SetCenterX(float value)
{
    FCenter.X = value;
    UpdateLocalRect();
}

void TVXObjTextfield::SetCenterY(float value)
{
    FCenter.Y = value;
    UpdateLocalRect();
}

void TVXObjTextfield::SetSkew(bool value)
{
    FSkew = value;
    UpdateLocalRect();
}

void TVXObjTextfield::SetSkewOrientation(int32_t value)
{
    // Only the low 8 bits are kept, so 258 gives 2 and -1 gives 255.
    FSkewOrient = uint8_t(uint32_t(value));
    UpdateLocalRect();
}

// Values above MaxSkewDistance are cut to it, and values below its negative become that negative.
void TVXObjTextfield::SetSkewDistance(float value)
{
    // NaN counts as no shear.
    FSkewDistance = value >= -MaxSkewDistance ? std::min(value, MaxSkewDistance)
                                              : (value < 0 ? -MaxSkewDistance : 0.0f);
    UpdateLocalRect();
}

namespace {
float ClampScale(float value)
{
    // A NaN fails the first test and becomes MinScale, as does anything below it. Values above
    // MaxScale are cut to it.
    return value >= TVXObjTextfield::MinScale ? std::min(value, TVXObjTextfield::MaxScale)
                                              : TVXObjTextfield::MinScale;
}
} // namespace

void TVXObjTextfield::SetScaleX(float value)
{
    FScaleX = ClampScale(value);
    // With Proportional on, both axes take the clamped value.
    if (FProportional)
        FScaleY = FScaleX;
    UpdateLocalRect();
}

void TVXObjTextfield::SetScaleY(float value)
{
    FScaleY = ClampScale(value);
    if (FProportional)
        FScaleX = FScaleY;
    UpdateLocalRect();
}

// ---- Font settings the scene reads ----

TVXKindFont TVXObjTextfield::KindFont() const
{
    // A snapshot of the font settings for the scene, together with the font currently in use.
    TVXKindFont font;
    font.Font = CurrentFont();
    font.UseDibFont = FUseDibFont;
    font.Name = FFontName;
    font.Size = FSize;
    font.Bold = FBold;
    font.Italic = FItalic;
    font.Color = FColor;
    font.Outline = FOutline;
    font.OutColor = FOutColor;
    font.Shadow = FShadow;
    font.ShadColor = FShadColor;
    return font;
}

TBitmap* TVXObjTextfield::GetBitmap()
{
    // Returns the canvas bitmap, not the text picture FDib points at.
    return FDibCanvas->Bitmap();
}

// ---- The custom script ----

TMacroList* TVXObjTextfield::GetCustomMacroIndex(int32_t index) const
{
    // Only slot 1 exists: any other number gives null here, an empty name or prototype, and false
    // from SetCustomMacro.
    return index == 1 ? macroChanged.Get() : nullptr;
}

QString TVXObjTextfield::GetCustomMacroName(int32_t index) const
{
    return index == 1 ? QStringLiteral("OnChanged") : QString();
}

QString TVXObjTextfield::GetCustomMacroPrototype(int32_t index) const
{
    return index == 1 ? QStringLiteral("OnChanged") : QString();
}

bool TVXObjTextfield::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    if (index != 1)
        return false;
    macroChanged.Set(std::move(list));
    return true;
}

void TVXObjTextfield::ClearMacros()
{
    // The base scripts are cleared first, then OnChanged.
    TVXObjBase::ClearMacros();
    macroChanged.Set(nullptr);
}

} // namespace mirelo
