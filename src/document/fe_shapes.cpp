/*
 * Builds, loads, copies, draws and saves two floating object kinds: a text box, and a line,
 * rectangle or ellipse shape. Each kind has a public constructor for new objects, CreateFrom for
 * stored ones, which copies the header and parses the data that follows (or the host's), and
 * InitFrom for copies. All three set FCanResize, and the text box's also build its font. WriteTo
 * recomputes oiSize before writing the header, so the stored size matches the bytes written after
 * it.
 */
#include "document/fe_shapes.h"

#include "base/general_types.h"
#include "document/fe_borders.h"
#include "document/fe_fonts.h"
#include "document/fe_info.h"
#include "graphics/line_styles.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace mirelo {

// TTextObject

TTextObject::TTextObject(
    TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, const TTextInfo& AProps, const QString& AText)
    : TObjectItem(AInfo, AID)
{
    // A given record supplies the fields not set below; the settings that follow override whatever
    // it held.
    if (ARec)
        Info = *ARec;
    Info.oiStyle = kObjTextBox;
    Info.oiID = AID;
    Info.oiFloated = 1;
    Info.oiLayout = 0;
    FOriginWidth = Info.oiWidth;
    FOriginHeight = Info.oiHeight;
    FProps = AProps;
    FContent = AText;
    // Example: the text "abc" gives TextBytes 3 x 2 + 4 = 10, so oiSize is 110.
    Info.oiSize = 100 + TextBytes();
    UpdateFont();
    FCanResize = true;
}

TTextObject::TTextObject(TEditorInfo* AInfo, TStored)
    : TObjectItem(AInfo, TStored {})
{
}

TTextObject::TTextObject(TEditorInfo* AInfo, uint8_t AID, const TTextObject& Obj)
    : TObjectItem(AInfo, AID, Obj)
{
}

TTextObject::~TTextObject() = default;

std::unique_ptr<TTextObject> TTextObject::CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data)
{
    std::unique_ptr<TTextObject> obj(new TTextObject(AInfo, TStored {}));
    obj->Info = Header;
    obj->FOriginWidth = Header.oiWidth;
    obj->FOriginHeight = Header.oiHeight;
    // The bytes after the header, or the host's for a linked object, parsed with a reader of their
    // own.
    const QByteArray bytes = obj->StoredOrHostData(Data);
    TByteReader in(bytes);
    obj->FProps.Read(in);
    uint32_t n = in.U32();
    // A record too short for the attributes and the count leaves the box empty with default
    // attributes, and oiSize becomes kFixedDataSize.
    if (in.Err()) {
        obj->FProps = {};
        n = 0;
    } else if (n > 0) {
        // The text within its count (and within the data there is).
        const size_t units = std::min<size_t>(n, in.Remaining()) / 2;
        const auto* p = in.Data() + in.Position();
        for (size_t i = 0; i < units; ++i) {
            // Little-endian UTF-16: low byte first.
            const char16_t c = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
            if (c == 0)
                break;
            obj->FContent.append(QChar(c));
        }
    }
    // The count as stored (the 32-bit field wraps as the writer's would).
    obj->Info.oiSize = kFixedDataSize + n;
    // The font is built only after FProps holds the read format, since the font takes tiFormat
    // when it is first made.
    obj->UpdateFont();
    obj->FCanResize = true;
    return obj;
}

std::unique_ptr<TTextObject> TTextObject::InitFrom(TEditorInfo* AInfo, uint8_t AID, const TTextObject& Obj)
{
    std::unique_ptr<TTextObject> obj(new TTextObject(AInfo, AID, Obj));
    obj->Info.oiStyle = kObjTextBox;
    obj->FProps = Obj.FProps;
    obj->FContent = Obj.FContent;
    obj->UpdateFont();
    obj->FCanResize = true;
    return obj;
}

// Two bytes per UTF-16 unit, plus four for the closing NUL unit and the zero unit written after
// it.
uint32_t TTextObject::TextBytes() const { return FContent.isEmpty() ? 0 : uint32_t(FContent.size()) * 2 + 4; }

void TTextObject::UpdateFont()
{
    // tiFormat is taken only when the font is first made; later format changes reach it through
    // SetAttributes.
    if (!FFont)
        FFont = std::make_unique<TFontItem>(FProps.tiFormat);
    FFont->EditorInfo = EditorInfo;
    FFont->ReCreateFont();
}

void TTextObject::SetAttributes(const TTextInfo& Value)
{
    FProps = Value;
    // Makes the font if needed, then hands it the new format, which UpdateFont alone would not do.
    if (!FFont)
        UpdateFont();
    FFont->ResetFont(FProps.tiFormat);
}

void TTextObject::ResetSize(int32_t AWidth, int32_t AHeight) { TakeSize(AWidth, AHeight); }

void TTextObject::DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint)
{
    TObjectItem::DrawObject(ACanvas, x, y, IsPrint);
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    ACanvas.SaveState();
    const TRect r = ObjectRect();
    // Right and bottom grow by one pixel before scaling, so the clip takes in the object's last
    // column and row.
    const TRectF scaled { r.Left * s, r.Top * s, (r.Right + 1) * s, (r.Bottom + 1) * s };
    ACanvas.IntersectClipRect(scaled);
    if (FProps.tiFill) {
        ACanvas.Fill().Kind = TBrushKind::Solid;
        ACanvas.Fill().Color = ColorToAlphaColor(FProps.tiBackground);
        ACanvas.FillRect(scaled, 0, 0, crAll, 1);
    }
    // Frame kinds outside 1 to 10 draw no frame.
    if (FProps.tiFrame >= 1 && FProps.tiFrame <= 10)
        DrawFrame(ACanvas, r, FProps.tiFrame, FProps.tiFrameColor, s);
    if (FFont && !FContent.isEmpty()) {
        // The text sits 16 pixels in from each side and 8 from the top and bottom, in unscaled
        // document pixels.
        const TRectF textRect { float(r.Left + 16), float(r.Top + 8), float(r.Right - 16), float(r.Bottom - 8) };
        FFont->DrawText(ACanvas, textRect, reinterpret_cast<const char16_t*>(FContent.utf16()), int32_t(FContent.size()),
            FProps.tiAlignment);
    }
    ACanvas.RestoreState();
}

// Grows with the text as TextBytes does: 300 when empty, else 300 plus 2 x length + 4.
uint32_t TTextObject::GetDataSize() const { return FContent.isEmpty() ? 300 : uint32_t(FContent.size()) * 2 + 304; }

void TTextObject::WriteTo(TByteWriter& Out)
{
    const uint32_t n = TextBytes();
    Info.oiSize = 100 + n;
    Info.Write(Out);
    FProps.Write(Out);
    Out.U32(n);
    // An empty text writes only its zero count, with no NUL, which CreateFrom reads back as an
    // empty text.
    if (n == 0)
        return;
    for (QChar c : FContent)
        Out.U16(c.unicode());
    // The NUL unit and the extra zero unit: the four bytes that TextBytes adds.
    Out.U16(0);
    Out.U16(0);
}

// TDrawingObj

TDrawingObj::TDrawingObj(
    TEditorInfo* AInfo, uint8_t AID, const TRect& ARect, const TDrawingInfo& AProps, const TObjectInfo* ARec)
    : TObjectItem(AInfo, AID)
{
    if (ARec)
        Info = *ARec;
    Info.oiID = AID;
    Info.oiStyle = kObjDrawing;
    // The smaller x of ARect scaled by 72/96, so a left edge at 96 becomes 72.0.
    Info.oiMargins.omLeft = std::min(ARect.Left, ARect.Right) * 72.0 / 96.0;
    Info.oiAction = 0;
    Info.oiFloated = 1;
    Info.oiWrapText = 0;
    // The size is unsigned, while diDirection below keeps the signs. Example: ARect from (100, 50)
    // to (40, 80) gives a 60 by 30 object with direction (-60, 30).
    TakeSize(std::abs(ARect.Right - ARect.Left), std::abs(ARect.Bottom - ARect.Top));
    Info.oiSize = TDrawingInfo::kSize;
    FProps = AProps;
    FProps.diDirection = { ARect.Right - ARect.Left, ARect.Bottom - ARect.Top };
    ShowContent = true;
    FCanResize = true;
}

TDrawingObj::TDrawingObj(TEditorInfo* AInfo, TStored)
    : TObjectItem(AInfo, TStored {})
{
}

TDrawingObj::TDrawingObj(TEditorInfo* AInfo, uint8_t AID, const TDrawingObj& Obj)
    : TObjectItem(AInfo, AID, Obj)
{
}

TDrawingObj::~TDrawingObj() = default;

std::unique_ptr<TDrawingObj> TDrawingObj::CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data)
{
    std::unique_ptr<TDrawingObj> obj(new TDrawingObj(AInfo, TStored {}));
    obj->Info = Header;
    const QByteArray bytes = obj->StoredOrHostData(Data);
    TByteReader in(bytes);
    obj->FProps.Read(in);
    if (in.Err())
        obj->FProps = {};
    // The drawing's data is its 21 bytes, whatever the header said.
    obj->Info.oiSize = TDrawingInfo::kSize;
    obj->FOriginWidth = Header.oiWidth;
    obj->FOriginHeight = Header.oiHeight;
    obj->ShowContent = true;
    obj->FCanResize = true;
    return obj;
}

std::unique_ptr<TDrawingObj> TDrawingObj::InitFrom(TEditorInfo* AInfo, uint8_t AID, const TDrawingObj& Obj)
{
    std::unique_ptr<TDrawingObj> obj(new TDrawingObj(AInfo, AID, Obj));
    obj->FProps = Obj.FProps;
    obj->ShowContent = true;
    obj->FCanResize = true;
    return obj;
}

void TDrawingObj::ResetSize(int32_t AWidth, int32_t AHeight) { TakeSize(AWidth, AHeight); }

void TDrawingObj::DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint)
{
    TObjectItem::DrawObject(ACanvas, x, y, IsPrint);
    TRectF r { float(x), float(y), float(x + DataWidth()), float(y + DataHeight()) };
    // Restores the drawn direction: direction (-60, 30) swaps Left and Right, so a line runs from
    // top-right to bottom-left.
    if (FProps.diDirection.X <= 0)
        std::swap(r.Left, r.Right);
    if (FProps.diDirection.Y <= 0)
        std::swap(r.Top, r.Bottom);
    DoDrawObject(ACanvas, r, FProps, EditorInfo ? EditorInfo->eiScale : 1.0f);
}

void TDrawingObj::DoDrawObject(TCanvas& ACanvas, const TRectF& Rt, const TDrawingInfo& AAttr, float AScale)
{
    const TRectF r { Rt.Left * AScale, Rt.Top * AScale, Rt.Right * AScale, Rt.Bottom * AScale };
    // The normalised box for rectangles and ellipses; the line uses r as given, so its direction
    // survives.
    const TRectF box { std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
        std::max(r.Top, r.Bottom) };
    TStrokeBrush& stroke = ACanvas.Stroke();
    // The pen is set only for a line or for a shape with an outline; otherwise the canvas's stroke
    // is left as it was.
    if (AAttr.diStyle == 0 || AAttr.diOutline) {
        stroke.Kind = TBrushKind::Solid;
        stroke.SetDash(TStrokeDash::Solid);
        stroke.Color = ColorToAlphaColor(AAttr.diLineColor);
        stroke.Thickness = AAttr.diWidth * AScale;
    }
    if (AAttr.diFill) {
        ACanvas.Fill().Kind = TBrushKind::Solid;
        ACanvas.Fill().Color = ColorToAlphaColor(AAttr.diFillColor);
    }
    switch (AAttr.diStyle) {
    case 0:
        ACanvas.DrawLine({ r.Left, r.Top }, { r.Right, r.Bottom }, 1);
        break;
    case 1:
        if (AAttr.diFill)
            ACanvas.FillRect(box, 0, 0, crAll, 1);
        if (AAttr.diOutline)
            DrawThickFrame(ACanvas, box, Round(AAttr.diWidth * AScale), 1);
        break;
    case 2:
        if (AAttr.diFill)
            ACanvas.FillEllipse(box, 1);
        if (AAttr.diOutline)
            ACanvas.DrawEllipse(box, 1);
        break;
    // Styles other than 0, 1 and 2 draw nothing.
    default:
        break;
    }
}

void TDrawingObj::WriteTo(TByteWriter& Out)
{
    // A drawing's data is the fixed record, so the header is corrected before it is written.
    Info.oiSize = TDrawingInfo::kSize;
    Info.Write(Out);
    FProps.Write(Out);
}

} // namespace mirelo
