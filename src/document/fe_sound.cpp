/*
 * Implements the speaker button and the large initial-letter caption; each is built, loaded or
 * copied through a public constructor, CreateFrom or InitFrom. The speaker takes its square size
 * from the touch setting, draws the shared speaker picture for its open state, and toggles that
 * state on clicks. When it has no data of its own, it passes the click to the editor; Action
 * advances a frame counter on repeated calls while open. The caption renders its character into a
 * bitmap cropped to the rows with ink, sizes the object from it, and stretches it back into the
 * object when drawn.
 */
#include "document/fe_sound.h"

#include "base/general_types.h"
#include "document/fe_info.h"
#include "document/fe_resources.h"
#include "graphics/dex_ctrls.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/font.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

// TSoundObject

int32_t TSoundObject::IconSize() { return HasTouchTracking() ? 36 : 28; }

TSoundObject::TSoundObject(TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, std::optional<QByteArray> AData)
    : TObjectItem(AInfo, AID)
{
    if (ARec)
        Info = *ARec;
    Info.oiID = AID;
    Info.oiStyle = kObjSound;
    SetIconSize();
    // A linked record takes the host's data and ignores AData; if either is absent, the data is
    // empty and oiSize is 0.
    const std::optional<QByteArray> block = Info.oiLink ? HostData() : std::move(AData);
    FData = block.value_or(QByteArray());
    Info.oiSize = uint32_t(FData.size());
}

TSoundObject::TSoundObject(TEditorInfo* AInfo, TStored)
    : TObjectItem(AInfo, TStored {})
{
}

TSoundObject::TSoundObject(TEditorInfo* AInfo, uint8_t AID, const TSoundObject& Obj)
    : TObjectItem(AInfo, AID, Obj)
{
}

TSoundObject::~TSoundObject() = default;

void TSoundObject::SetIconSize()
{
    TakeSize(IconSize(), IconSize());
}

std::unique_ptr<TSoundObject> TSoundObject::CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data)
{
    std::unique_ptr<TSoundObject> obj(new TSoundObject(AInfo, TStored {}));
    obj->Info = Header;
    obj->Info.oiStyle = kObjSound;
    obj->SetIconSize();
    // Linked: the header's oiSize is replaced by the host data's size, and nothing is read from
    // Data. Unlinked: exactly oiSize bytes are taken from the stream.
    if (obj->Info.oiLink) {
        obj->FData = obj->HostData().value_or(QByteArray());
        obj->Info.oiSize = uint32_t(obj->FData.size());
    } else if (obj->Info.oiSize > 0) {
        obj->FData = Data.Bytes(obj->Info.oiSize);
    }
    return obj;
}

std::unique_ptr<TSoundObject> TSoundObject::InitFrom(TEditorInfo* AInfo, uint8_t AID, const TSoundObject& Obj)
{
    std::unique_ptr<TSoundObject> obj(new TSoundObject(AInfo, AID, Obj));
    obj->SetIconSize();
    obj->Info.oiStyle = kObjSound;
    // The copy keeps the source's data only when it has some and its size field is non-zero.
    if (!Obj.FData.isEmpty() && Obj.Info.oiSize > 0)
        obj->FData = Obj.FData;
    return obj;
}

void TSoundObject::DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint)
{
    TObjectItem::DrawObject(ACanvas, x, y, IsPrint);
    // An inline icon is lifted so that y marks its bottom edge plus 4: with height 28, y 100
    // becomes 76.
    if (!Info.oiFloated)
        y = y + 4 - DataHeight();
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    const TRectF rect { x * s, y * s, (x + Info.oiWidth) * s, (y + Info.oiHeight) * s };
    // Picture 1 (the open speaker) or 0 (closed) from the shared strip.
    GetPublicResources().dexSpeaker->DrawInRect(ACanvas, rect, 100, IsOpen ? 1 : 0);
}

void TSoundObject::Action(TCanvas& ACanvas)
{
    if (!IsOpen)
        return;
    // The counter is read before it grows, so the first two calls after a reset only count. The
    // third redraws, cycles CurrentFrame through 1, 2, 3, 1, and restarts the count.
    const uint16_t t = CurrentTime++;
    if (t <= 1)
        return;
    CurrentFrame = CurrentFrame >= 3 ? 1 : uint16_t(CurrentFrame + 1);
    DrawObject(ACanvas, TheX, TheY, false);
    CurrentTime = 0;
}

void TSoundObject::OnClick(int32_t x, int32_t y)
{
    if (!EnableActive)
        return;
    // Example: a closed button without data opens and reports the click; the next click closes it
    // and reports again.
    IsOpen = !IsOpen;
    Info.oiAction = IsOpen ? 1 : 0;
    CurrentTime = 0;
    CurrentFrame = 1;
    // With data the toggle is overridden: the button ends open, and the host is not told.
    if (!FData.isEmpty()) {
        // An object with its own sound only opens.
        IsOpen = true;
        Info.oiAction = 1;
        return;
    }
    if (EditorInfo)
        EditorInfo->ObjectClick(this, x, y);
}

void TSoundObject::Reset()
{
    IsOpen = false;
    Info.oiAction = 0;
}

uint32_t TSoundObject::GetDataSize() const
{
    // A linked object stores only its header; its data stays with the host.
    return Info.oiLink ? uint32_t(TObjectInfo::kSize) : Info.oiSize + uint32_t(TObjectInfo::kSize);
}

void TSoundObject::WriteTo(TByteWriter& Out)
{
    // An empty block stores size 0, so CreateFrom reads no data bytes back. A linked object keeps
    // its oiSize but writes no bytes, matching GetDataSize.
    if (FData.isEmpty())
        Info.oiSize = 0;
    Info.Write(Out);
    if (!Info.oiLink && !FData.isEmpty())
        Out.Bytes(FData);
}

// TCaptionObject

TCaptionObject::TCaptionObject(TEditorInfo* AInfo, uint8_t AID, const TObjectInfo* ARec, const TCaptionInfo& AProps)
    : TObjectItem(AInfo, AID)
{
    // A given record supplies the fields not set below; the settings that follow override whatever
    // it held.
    if (ARec)
        Info = *ARec;
    Info.oiStyle = kObjCaption;
    Info.oiID = AID;
    Info.oiFloated = 1;
    Info.oiLayout = 0;
    Info.oiWrapText = 1;
    Info.oiSize = TCaptionInfo::kSize;
    FProps = AProps;
    RenderGlyph();
}

TCaptionObject::TCaptionObject(TEditorInfo* AInfo, TStored)
    : TObjectItem(AInfo, TStored {})
{
}

TCaptionObject::TCaptionObject(TEditorInfo* AInfo, uint8_t AID, const TCaptionObject& Obj)
    : TObjectItem(AInfo, AID, Obj)
{
}

TCaptionObject::~TCaptionObject() = default;

std::unique_ptr<TCaptionObject> TCaptionObject::CreateFrom(
    TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data)
{
    std::unique_ptr<TCaptionObject> obj(new TCaptionObject(AInfo, TStored {}));
    obj->Info = Header;
    const QByteArray bytes = obj->StoredOrHostData(Data);
    TByteReader in(bytes);
    obj->FProps.Read(in); // a record that is not all there reads as zeros
    if (in.Err())
        obj->FProps = {};
    obj->RenderGlyph();
    return obj;
}

std::unique_ptr<TCaptionObject> TCaptionObject::InitFrom(TEditorInfo* AInfo, uint8_t AID, const TCaptionObject& Obj)
{
    std::unique_ptr<TCaptionObject> obj(new TCaptionObject(AInfo, AID, Obj));
    obj->Info.oiStyle = kObjCaption;
    obj->FProps = Obj.FProps;
    obj->RenderGlyph();
    return obj;
}

void TCaptionObject::SetAttributes(const TCaptionInfo& Value)
{
    FProps = Value;
    RenderGlyph();
}

void TCaptionObject::RenderGlyph()
{
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    const TCharFormat& f = FProps.ciFormat;
    // ftHeight times 96/72 times the document scale, clamped to 1 through kMaxGlyphPixels: 36 at
    // scale 1 gives 48 pixels.
    const float pixels = std::clamp(float(f.ftHeight * 96.0 / 72.0) * s, 1.0f, kMaxGlyphPixels);
    TTextLayout layout;
    // An ftAttr value of 1 adds bold, and 2 adds italic.
    layout.SetFont(f.FaceName(), pixels, TFontStyles((f.ftAttr & 1 ? fsBold : 0) | (f.ftAttr & 2 ? fsItalic : 0)));
    layout.SetColor(ColorToAlphaColor(f.ftColor));
    layout.SetText(QString(QChar(FProps.ciText)));
    const TRectF box = layout.TextRect();
    // The width runs to the layout's right edge, so any offset from x 0 stays inside. Both sides
    // are at least 1, so the bitmap is never empty.
    const int32_t w = std::max(1, int32_t(std::ceil(box.Right)));
    const int32_t h = std::max(1, int32_t(std::ceil(box.Height())));
    // The old picture is dropped before the new one is made.
    FBitmap.Reset();
    TBitmap glyph(w, h);
    {
        TBitmapCanvas canvas(glyph, TCanvasQuality::HighQuality);
        if (canvas.BeginScene()) {
            layout.SetTopLeft({ 0, 0 });
            layout.RenderLayout(canvas);
            canvas.EndScene();
        }
    }
    // The rows that hold ink: the caption is cropped to the letter.
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t y = 0; y < glyph.Height(); ++y) {
        const uint32_t* row = glyph.ScanLine(y);
        if (std::any_of(row, row + glyph.Width(), [](uint32_t p) { return AlphaOf(p) != 0; })) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    // A glyph with no ink keeps row 0, giving a one-row bitmap.
    if (first < 0)
        first = last = 0;
    auto letter = std::make_unique<TBitmap>(glyph.Copy(0, first, glyph.Width(), last - first + 1));
    // Converts back to document pixels: a letter 60 pixels tall at scale 2 makes the object 30
    // tall.
    TakeSize(Round(letter->Width() / s), Round(letter->Height() / s));
    FBitmap.Hold(std::move(letter));
}

void TCaptionObject::DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint)
{
    TObjectItem::DrawObject(ACanvas, x, y, IsPrint);
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    // An opaque caption fills its object rectangle in ciBackground before the letter is drawn over
    // it.
    if (!FProps.ciTransparent) {
        const TRect r = ObjectRect();
        ACanvas.Fill().Kind = TBrushKind::Solid;
        ACanvas.Fill().Color = ColorToAlphaColor(FProps.ciBackground);
        ACanvas.FillRect(TRectF { r.Left * s, r.Top * s, r.Right * s, r.Bottom * s }, 0, 0, crAll, 1);
    }
    // The letter is stretched to the object's size at the current scale.
    if (FBitmap && !FBitmap->IsEmpty())
        ACanvas.DrawBitmap(*FBitmap, TRectF { 0, 0, float(FBitmap->Width()), float(FBitmap->Height()) },
            TRectF { x * s, y * s, (x + Info.oiWidth) * s, (y + Info.oiHeight) * s }, 1, false);
}

void TCaptionObject::WriteTo(TByteWriter& Out)
{
    // The record has a fixed size, so oiSize is reset before writing.
    Info.oiSize = TCaptionInfo::kSize;
    Info.Write(Out);
    FProps.Write(Out);
}

} // namespace mirelo
