#pragma once

// TVXObjLabel (kind 30): one text, or one number, inside the label's
// rectangle. It is drawn with a bitmap font borrowed from a bitmap-font object
// of the scene (kind 40, named by FontName) or with the system text layout
// (FontName the family), in a colour that turns to SelColor while the pointer
// is over a Sensitive label, with optional outline, drop shadow, background
// fill, border and rounded corners. Words holding a slash can be laid out as
// stacked fractions; numbers are shown with a chosen decimal separator.
//
// The label drifts by (DX, DY) a frame inside Region, bouncing at its edges
// and on other objects; it spins by DAngle a frame, or rocks between MinAngle
// and MaxAngle; it scales, shears, and grows to AutoScale while pressed.
//
// Drawing: a short bitmap-font text that is neither wrapped, scaled, turned,
// sheared nor fractional is drawn straight from the font every frame. Every
// other label is rendered once per change into a buffer picture with an alpha
// plane (the system text layout at twice the size, then halved), and the frame
// only draws that picture, turned, scaled and sheared about its centre point.
// The buffer is counted against the scene's total of object pictures.
// Hit tests use the label's sensitive region: the whole rectangle, or with
// AlphaSens on (for a Sensitive or Floated label) the box of its drawn pixels.
//
// Vietnamese text is first-class: texts are UTF-16 throughout; property texts
// carry characters above 255 in their "&#n#" form (the object record's).
//
// The kind adds nothing to the object record: its 46 settings travel in the
// property text after the base lines. The drawing half lives in
// vx_label_draw.cpp.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "graphics/dib_font.h"
#include "objects/own_picture.h"
#include "platform/canvas.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TDibCanvas;
class TDibFont;

class TVXObjLabel : public TVXObjBase, public IVXLabelKind {
public:
    // The longest text the label lays out and draws; the rest is not shown.
    static constexpr int32_t MaxShownLength = TDibFont::kMaxCount;
    // A direct-drawn label's text is shorter than this.
    static constexpr int32_t DirectTextLimit = 10;
    // The dashed outline of a label without a scene (or one being designed).
    static constexpr TAlphaColor DesignOutlineColor = 0xFFFF2000u;

    TVXObjLabel();
    ~TVXObjLabel() override;
    // The descriptor of kind 30 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Overridden operations ----
    const TVXPropertyTable& PropertyTable() const override;
    // After every line: the fill brush and the border stroke follow their colours.
    void SetPropertyFromText(const QString& key, const QString& value) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void CopyFrom(const TVXObjBase& source) override;
    // A different text is stored and the label re-measures and re-renders.
    void SetInfo(const QString& value) override;
    void SetVisible(bool value) override;
    void SetSensitive(bool value) override;
    void SetIgnoreClick(bool value) override;
    void SizeChanged() override;
    void UpdateLocalRect() override;
    void BeforePlay() override;
    void DibFontChanged() override;
    // Re-measures (AutoSize) and re-renders.
    void Changed() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;
    void ChangePosition(TPointF offset) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    void SetMouseIn(bool value) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;

    // ---- IVXLabelKind ----
    TVXKindFont KindFont() const override;
    // The word under a point relative to the label (bitmap-font labels only).
    QString WordAt(float x, float y) const override;
    // Whether the shown text with this text appended still fits.
    bool CanAddText(const QString& text) const override;

    // ---- Text and layout (vx_label_draw.cpp) ----
    // The text shown: the number with its separator, or the text.
    QString ShownText() const;
    // The draw options of the label's alignment and wrapping.
    TDibFontDrawTextOptions TextOptions() const;
    // Rounded width of the shown text, rounded line height, in the label's font.
    int32_t LabelTextWidth();
    int32_t LabelTextHeight();
    // The bitmap font in use (borrowed; none when its owner reloaded or went).
    TDibFont* CurrentFont() const;
    int32_t Ascent() const { return FAscent; }
    // Looks the bitmap-font object of FontName up and borrows its font.
    void ResolveFont();
    // ResolveFont when there is no font, then the scene's own font.
    void EnsureFont();
    // Short unwrapped, untransformed bitmap-font text: no buffer.
    bool CanDrawDirect() const;
    // Takes the direct-or-buffer decision.
    void BuildBuffer();
    void Rebuild();
    // Renders the text into the buffer.
    void RenderText();
    // The buffer picture, or none.
    TDibObject* Buffer() const { return FDibText.Get(); }
    TDibCanvas* DibCanvas() const { return FDibCanvas.get(); }
    const TRectF& SensRegion() const { return FSensRegion; }
    // A scene point in the label's own unturned, unscaled, unsheared frame.
    TPointF AbsolutePoint(float x, float y) const;
    // Stacked fractions: the width of one fraction word plus a blank; a line
    // of words and fractions (its width); a whole text wrapped at the width
    // (its height). With measuring set nothing is drawn.
    float DrawFraction(float x0, float y0, const QString& word, bool measuring);
    float LayoutFractionLine(float x0, float y0, const QString& line, bool measuring);
    float LayoutFractionText(const QString& text, bool measuring);

    // ---- Setters with their side effects ----
    void SetFontName(const QString& value);
    void SetFontBold(bool value);
    void SetFontItalic(bool value);
    void SetFontUnderline(bool value);
    void SetFontSize(int32_t value);
    void SetLabelValue(double value);
    void SetUseDibFont(bool value);
    void SetUseValue(bool value);
    void SetAngle(float value);
    void SetFillColor(uint32_t value);
    void SetFontColor(uint32_t value);
    void SetOutlineColor(uint32_t value);
    void SetShadowColor(uint32_t value);
    void SetBorderColor(uint32_t value);
    // Kept within 0..10.
    void SetBorderSize(int32_t value);
    void SetAlign(int32_t value);
    void SetShadow(bool value);
    void SetOutline(bool value);
    void SetFill(bool value);
    // The first character of a text that is not empty.
    void SetDecimalSepChar(const QString& value);
    void SetOrientation(int32_t value);
    // Kept within 0.01..5; the other axis follows when Proportional.
    void SetScaleX(float value);
    void SetScaleY(float value);
    void SetVAlign(int32_t value);
    void SetSkew(bool value);
    // Kept within -89..89.
    void SetSkewDistance(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    void SetAutoSize(bool value);
    void SetWrapText(bool value);
    void SetShadowOffset(int32_t value);
    // Kept within 0..100.
    void SetShadowOpacity(int32_t value);
    void SetUseFraction(bool value);
    // Only above 1.
    void SetLineWidth(int32_t value);
    // Negative becomes 0.
    void SetRoundSize(int32_t value);

    // ---- Fields ----
    double FValue = 0;
    bool FUseDibFont = false;
    bool FUseValue = false;
    QString FFontName = QStringLiteral("Arial");
    int16_t FFontSize = 14;
    bool FFontBold = true;
    bool FFontItalic = false;
    bool FFontUnderline = false;
    uint32_t FFontColor = 0xFFFFFF;
    uint32_t FSelColor = 255;
    uint32_t FCurrentColor = 0xFFFFFF;
    bool FOutline = false;
    uint32_t FOutColor = 0xFFFFFF;
    bool FShadow = false;
    uint32_t FShadColor = 0;
    int32_t FShadOffs = 2;
    int32_t FShadOpacity = 75;
    int16_t FAlign = 1;
    int16_t FVAlign = 0;
    bool FAutoSize = false;
    bool FWrapText = true;
    bool FAlphaSensitive = false;
    bool FUseFraction = false;
    int32_t FLineWidth = 2;
    float FDx = 0;
    float FDy = 0;
    TRectF FRegion {0, 0, 640, 400};
    TPointF FCenter {0.5f, 0.5f};
    float FAngle = 0;
    float FDelta = 0;
    bool FRocking = false;
    float FMinAngle = -5;
    float FMaxAngle = 5;
    float FScaleX = 1;
    float FScaleY = 1;
    bool FProportional = false;
    float FAutoScale = 1;
    bool FSkew = false;
    uint8_t FSkewOrient = 0;
    float FSkewDistance = 0;
    QString FDecimalSepChar = QStringLiteral(".");
    bool FFill = false;
    uint32_t FFillColor = 0;
    int32_t FBorderSize = 0;
    uint32_t FBorderColor = 0xFFFFFF;
    int32_t FRoundSize = 0;
    int32_t FAscent = 0;
    TRectF FSensRegion;
    TBrush FBrush;
    TStrokeBrush FStroke;

private:
    // Makes the buffer, or an empty one when the size does not fit.
    void MakeBuffer();
    // A buffer when there is none.
    void EnsureBuffer();
    void SetBrushColors();
    void PrepareCanvasFont();
    void UpdateSensRegion();
    void DrawDirect(TVXDibContext& context);
    // Renders the text onto the prepared canvas (step 5 of RenderText).
    void RenderLines(const QString& text);
    // The skew distance the geometry uses: none while Skew is off.
    float GeometrySkew() const { return FSkew ? FSkewDistance : 0.0f; }
    void Rerender();

    std::unique_ptr<TDibCanvas> FDibCanvas;
    TOwnPicture FDibText;
    // The borrowed font: from the bitmap-font object FFontSource as long as
    // its font generation is still FFontGeneration, or the scene's own font.
    TDibFont* FFont = nullptr;
    TVXObjRef FFontSource;
    uint32_t FFontGeneration = 0;
    bool FSceneFont = false;
    bool FChanging = false;
};

} // namespace mirelo
