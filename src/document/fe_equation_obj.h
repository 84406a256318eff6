#pragma once

// TFEEquationObj (style 257): an equation in a formatted document. The object
// keeps the equation row and its font, measures it for its size and its depth
// below the baseline, and draws it from a picture rendered once on the text
// canvas at the document's scale. Stored form: the header (oiSize = n), then
// the n bytes of the equation's buffer form (its font record, then the items);
// n is 0 for an object without an equation. When a document is loaded the
// host may substitute the equation's font through the character format
// table's font event, as it can for text.

#include "document/fe_objects.h"
#include "document/picture_hold.h"
#include "equation/equation_forms.h"

#include <memory>

namespace mirelo {

class TBitmap;
class TEquation;
class TFont;

class TFEEquationObj : public TObjectItem {
public:
    // Takes the equation over (null: an object without one).
    TFEEquationObj(TEditorInfo* AInfo, uint8_t AID, std::unique_ptr<TEquation> AEQ, const TFont& AFont);
    // The buffer form after the header (the host's when linked and none
    // follows); damaged data gives the part of the equation read before it,
    // and no data an object without an equation.
    static std::unique_ptr<TFEEquationObj> CreateFrom(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data);
    // A copy through the equation's text form; an object of another kind
    // gives an object without an equation.
    static std::unique_ptr<TFEEquationObj> InitFrom(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj);
    ~TFEEquationObj() override;

    TEquation* Equation() const { return FEQ.get(); }
    const TFontID& FontID() const { return FFontID; }
    // The rendered picture; null until drawn and after Invalidate.
    const TBitmap* Picture() const { return FBm.get(); }

    // The equation becomes a copy of Value in AFont; the next drawing renders it.
    void ResetEquation(const TEquation* Value, const TFont& AFont);
    void Invalidate();

    void DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint) override;
    uint32_t GetDataSize() const override;
    void WriteTo(TByteWriter& Out) override;

private:
    TFEEquationObj(TEditorInfo* AInfo, TStored);
    TFEEquationObj(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj);
    void Prepare();
    void UpdateSize();
    void RenderBitmap();
    void ApplyCreateFontEvent();
    // A copy of an equation through the text form.
    static std::unique_ptr<TEquation> CopyEquation(const TEquation& Source);

    std::unique_ptr<TEquation> FEQ;
    THeldPicture FBm;
    TFontID FFontID;
};

} // namespace mirelo
