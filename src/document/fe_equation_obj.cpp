/*
 * Wraps an equation as a document object that is laid out, sized, drawn and stored from its
 * equation and a font ID. Each of the three creation paths (from an equation and font, from stored
 * bytes, or as a copy of another object) ends with UpdateSize. Every path that sets an equation
 * first lays it out with Prepare, since the size reads the laid-out extent. Drawing renders the
 * equation once into the cached bitmap FBm, which Invalidate and ResetEquation drop so the next
 * draw renders again. WriteTo saves the equation with its font and updates the stored size so the
 * header matches the bytes that follow.
 */
#include "document/fe_equation_obj.h"

#include "document/fe_fonts.h"
#include "document/fe_info.h"
#include "equation/equation.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/font.h"

#include <algorithm>

namespace mirelo {

TFEEquationObj::TFEEquationObj(TEditorInfo* AInfo, uint8_t AID, std::unique_ptr<TEquation> AEQ, const TFont& AFont)
    : TObjectItem(AInfo, AID)
    , FEQ(std::move(AEQ))
{
    Info.oiStyle = kObjEquation;
    Info.oiAction = 0;
    TEquation::FontToFontID(AFont, FFontID);
    Prepare();
    UpdateSize();
    ShowContent = true;
}

// Leaves the equation empty; CreateFrom fills it from stored data.
TFEEquationObj::TFEEquationObj(TEditorInfo* AInfo, TStored)
    : TObjectItem(AInfo, TStored {})
{
}

TFEEquationObj::TFEEquationObj(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj)
    : TObjectItem(AInfo, AID, Obj)
{
}

TFEEquationObj::~TFEEquationObj() = default;

std::unique_ptr<TFEEquationObj> TFEEquationObj::CreateFrom(
    TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data)
{
    std::unique_ptr<TFEEquationObj> obj(new TFEEquationObj(AInfo, TStored {}));
    obj->Info = Header;
    // Empty data leaves no equation, and UpdateSize then gives the 10 by 10 placeholder.
    const QByteArray bytes = obj->StoredOrHostData(Data);
    if (!bytes.isEmpty()) {
        obj->FEQ = std::make_unique<TEquation>();
        TFont font;
        obj->FEQ->LoadFromBuffer(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), &font);
        TEquation::FontToFontID(font, obj->FFontID);
        // The font callback may change the font ID before Prepare, so the layout uses the final
        // font.
        obj->ApplyCreateFontEvent();
        obj->Prepare();
    }
    obj->UpdateSize();
    obj->ShowContent = true;
    return obj;
}

std::unique_ptr<TFEEquationObj> TFEEquationObj::InitFrom(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj)
{
    std::unique_ptr<TFEEquationObj> obj(new TFEEquationObj(AInfo, AID, Obj));
    obj->Info.oiStyle = kObjEquation;
    // Only an equation object that holds an equation is copied; otherwise FEQ stays null.
    if (const auto* source = dynamic_cast<const TFEEquationObj*>(&Obj); source && source->FEQ) {
        obj->FEQ = CopyEquation(*source->FEQ);
        obj->FFontID = source->FFontID;
        obj->Prepare();
    }
    obj->UpdateSize();
    obj->ShowContent = true;
    return obj;
}

std::unique_ptr<TEquation> TFEEquationObj::CopyEquation(const TEquation& Source)
{
    QString text;
    int32_t index = 0;
    // The copy goes through the equation's text form, with the index used as a read cursor that
    // starts at 0.
    Source.ExportTo(text, index);
    auto copy = std::make_unique<TEquation>();
    index = 0;
    copy->ImportFrom(text, index);
    return copy;
}

void TFEEquationObj::Prepare()
{
    if (!FEQ)
        return;
    TDibCanvas canvas(TCanvasQuality::HighQuality);
    // Without editor info the layout is done at scale 1.
    canvas.SetScaleFactor(EditorInfo ? EditorInfo->eiScale : 1.0f);
    TFont font;
    TEquation::SetFontIDToFont(FFontID, font);
    canvas.Font().Assign(font);
    canvas.SetUseDibFont(EditorInfo && EditorInfo->eiUseDibFont);
    FEQ->SetFontSize(font.Size());
    FEQ->UpdateSpacing(canvas.SpaceWidth());
    FEQ->Invalidate(&canvas);
}

void TFEEquationObj::UpdateSize()
{
    if (FEQ) {
        Info.oiSize = uint32_t(std::clamp<int64_t>(FEQ->DataSize(), 0, UINT32_MAX));
        // The height is one less than the rounded height above the base line; for example, 12.4
        // gives 12, then 11. The height below is clamped to 16 bits.
        TakeSize(Round(FEQ->Width()), Round(FEQ->AboveHeight()) - 1);
        Info.oiBelowHeight = uint16_t(std::clamp(Round(FEQ->BelowHeight()), 0, 0xFFFF));
    } else {
        TakeSize(10, 10);
        Info.oiBelowHeight = 0;
        Info.oiSize = 0;
    }
}

void TFEEquationObj::RenderBitmap()
{
    FBm.Reset();
    if (!FEQ)
        return;
    const float scale = EditorInfo ? EditorInfo->eiScale : 1.0f;
    TDibCanvas canvas(TCanvasQuality::HighQuality);
    canvas.SetScaleFactor(scale);
    canvas.SetUseDibFont(EditorInfo && EditorInfo->eiUseDibFont);
    TFont font;
    TEquation::SetFontIDToFont(FFontID, font);
    canvas.Font().Assign(font);
    // Putting the base point at the height above the base line puts the top of the equation at y
    // 0.
    FEQ->SetBasePoint({ 0, FEQ->AboveHeight() });
    FEQ->UpdateSpacing(canvas.SpaceWidth());
    FEQ->SetFontSize(float(FFontID.ftSize));
    FEQ->Invalidate(&canvas);
    // The bitmap is one space wider than the equation, and both sides are multiplied by the scale
    // factor.
    canvas.SetCanvasSize(Round((FEQ->Width() + canvas.SpaceWidth()) * canvas.ScaleFactor()),
        Round(FEQ->Height() * canvas.ScaleFactor()));
    if (canvas.BeginScene()) {
        canvas.Clear();
        FEQ->Draw(&canvas);
        canvas.EndScene();
    }
    // Without a bitmap FBm stays empty, so DrawObject tries to render again on its next call.
    if (const TBitmap* bitmap = canvas.Bitmap())
        FBm.Hold(std::make_unique<TBitmap>(*bitmap));
}

void TFEEquationObj::ApplyCreateFontEvent()
{
    if (!EditorInfo || !EditorInfo->eiFonts || !EditorInfo->eiFonts->OnCreateFont)
        return;
    TCharFormat f;
    // At most one byte fewer than the record's face field is copied, and the last byte is set to 0
    // so the name stays terminated. Bit 1 of the attributes is bold and bit 2 is italic.
    std::copy_n(FFontID.ftFaceName.begin(), std::min(f.ftFaceName.size() - 1, FFontID.ftFaceName.size()),
        f.ftFaceName.begin());
    f.ftFaceName.back() = 0;
    f.ftHeight = int16_t(FFontID.ftSize);
    f.ftAttr = uint8_t((FFontID.ftBold ? 1 : 0) | (FFontID.ftItalic ? 2 : 0));
    EditorInfo->eiFonts->OnCreateFont(this, f, nullptr);
    // The old name is cleared first so a shorter name from the callback leaves no tail.
    FFontID.ftFaceName.fill(0);
    std::copy(f.ftFaceName.begin(), f.ftFaceName.end(), FFontID.ftFaceName.begin());
    FFontID.ftSize = f.ftHeight;
    FFontID.ftBold = (f.ftAttr & 1) ? 1 : 0;
    FFontID.ftItalic = (f.ftAttr & 2) ? 1 : 0;
}

void TFEEquationObj::ResetEquation(const TEquation* Value, const TFont& AFont)
{
    // Nothing changes unless both a new value and an existing equation are present.
    if (!Value || !FEQ)
        return;
    FEQ = CopyEquation(*Value);
    TEquation::FontToFontID(AFont, FFontID);
    Prepare();
    UpdateSize();
    FBm.Reset();
}

void TFEEquationObj::Invalidate() { FBm.Reset(); }

void TFEEquationObj::DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint)
{
    if (!FBm && FEQ)
        RenderBitmap();
    TObjectItem::DrawObject(ACanvas, x, y, IsPrint);
    if (!FBm || FBm->IsEmpty())
        return;
    // For an object that is not floated, y is moved up by the object's height.
    if (!Info.oiFloated)
        y -= Info.oiHeight;
    const float s = EditorInfo ? EditorInfo->eiScale : 1.0f;
    const TRectF source { 0, 0, float(FBm->Width()), float(FBm->Height()) };
    // The position is scaled, but the bitmap size is not, because it was rendered at scale.
    ACanvas.DrawBitmap(*FBm, source, TRectF { x * s, y * s, x * s + FBm->Width(), y * s + FBm->Height() }, 1, false);
}

uint32_t TFEEquationObj::GetDataSize() const
{
    // Uses oiSize as last set by UpdateSize or WriteTo.
    return FEQ ? Info.oiSize + uint32_t(TObjectInfo::kSize) : uint32_t(TObjectInfo::kSize);
}

void TFEEquationObj::WriteTo(TByteWriter& Out)
{
    if (!FEQ) {
        Info.oiSize = 0;
        Info.Write(Out);
        return;
    }
    TFont font;
    TEquation::SetFontIDToFont(FFontID, font);
    const QByteArray data = FEQ->SaveToBuffer(&font);
    // The size is taken from the saved bytes before the header is written, so the header matches
    // the data after it.
    Info.oiSize = uint32_t(data.size());
    Info.Write(Out);
    Out.Bytes(data);
}

} // namespace mirelo
