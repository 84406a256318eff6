#pragma once

// TVXObjBackground (kind 0): a filled rectangle with an optional border and
// optionally rounded corners, turned about a centre point and optionally
// sheared along one axis. It shows no scene picture.
//
// With UseBitmap on the background owns a bitmap canvas of its own size: the
// rectangle is painted into it once, the scene's pen commands paint into it as
// well (lines, filled rectangles and ellipses, other objects), and the object
// shows that bitmap scaled by ScaleX/ScaleY and turned about its centre. What
// scripts drew stays until the bitmap is cleared or repainted (any size,
// Color, BorderSize or BorderColor change, and every property-text line read
// while UseBitmap is on).
//
// The kind adds nothing to the object record: its settings travel in the
// property text. Angles are degrees clockwise, the centre is a fraction of the
// size, colours are $00BBGGRR.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "platform/canvas.h"

#include <memory>

namespace mirelo {

class TDibCanvas;

class TVXObjBackground : public TVXObjBase, public IVXBackgroundKind {
public:
    TVXObjBackground();
    ~TVXObjBackground() override;
    // The descriptor of kind 0 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Overridden operations ----
    void SizeChanged() override;
    void UpdateLocalRect() override;
    const TVXPropertyTable& PropertyTable() const override;
    // Every line read also settles the corners and the own bitmap.
    void SetPropertyFromText(const QString& key, const QString& value) override;
    // (x, y) relative to the object; the script sees the point in the
    // background's own coordinates.
    void DoOnMouseDown(float x, float y) override;
    void CopyFrom(const TVXObjBase& source) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;

    // ---- Script drawing (IVXBackgroundKind) ----
    void SetGraphAttr(uint32_t color, int32_t width) override;
    void MoveTo(float x, float y) override;
    void LineTo(float x, float y) override;
    void BarTo(float x, float y) override;
    void ElippseTo(float x, float y) override;
    void Clear() override;
    void DrawObject(TVXObjBase* obj, bool useLocal) override;

    // A scene point in the object's own unturned, unsheared and unscaled
    // coordinates ((0, 0) its top-left corner, (width, height) its bottom-right).
    TPointF AbsolutePoint(float x, float y) const;

    // ---- Properties ----
    bool UseBitmap() const { return FUseBitmap; }
    void SetUseBitmap(bool value);
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t value);
    uint32_t BorderColor() const { return FBorderColor; }
    void SetBorderColor(uint32_t value);
    int16_t BorderSize() const { return FBorderSize; }
    // Kept within 0..20.
    void SetBorderSize(int32_t value);
    int32_t RoundSize() const { return FRoundSize; }
    // Negative becomes 0.
    void SetRoundSize(int32_t value);
    void SetLeftTop(bool value);
    void SetRightTop(bool value);
    void SetLeftBottom(bool value);
    void SetRightBottom(bool value);
    float Angle() const { return FAngle; }
    void SetAngle(float value);
    float ScaleX() const { return FScaleX; }
    float ScaleY() const { return FScaleY; }
    // Kept within 0.05..5; with FProportional the other scale follows.
    void SetScaleX(float value);
    void SetScaleY(float value);
    TPointF CenterPos() const { return FCenterPos; }
    void SetCenterX(float value);
    void SetCenterY(float value);
    bool Skew() const { return FSkew; }
    void SetSkew(bool value);
    uint8_t SkewOrientation() const { return FSkewOrient; }
    void SetSkewOrientation(uint8_t value);
    float SkewDistance() const { return FSkewDistance; }
    // Kept within -89..89 degrees.
    void SetSkewDistance(float value);
    uint8_t Corners() const { return FCorners; }
    TPointF GraphPos() const { return FGraphPos; }
    const TBrush& FillBrush() const { return FFill; }
    const TStrokeBrush& StrokeBrush() const { return FStroke; }
    // The own bitmap canvas, or null.
    TDibCanvas* DibCanvas() const { return FDibCanvas.get(); }

    // ---- Fields ----
    std::unique_ptr<TDibCanvas> FDibCanvas;
    TBrush FFill;
    TStrokeBrush FStroke;
    int32_t FRoundSize = 0;
    bool FLeftTop = true;
    bool FRightTop = true;
    bool FLeftBottom = true;
    bool FRightBottom = true;
    uint8_t FCorners = crAll;
    bool FUseBitmap = false;
    uint32_t FColor = 0;
    int16_t FBorderSize = 0;
    uint32_t FBorderColor = 0x00FFFFFF;
    float FAngle = 0;
    float FScaleX = 1;
    float FScaleY = 1;
    bool FProportional = false;
    TPointF FCenterPos { 0.5f, 0.5f };
    bool FSkew = false;
    uint8_t FSkewOrient = 0;
    float FSkewDistance = 0;
    TPointF FGraphPos;
    bool Fill = true;

private:
    void UpdateCorners();
    // Makes the own bitmap canvas when missing and, with a size, sizes and
    // repaints it.
    void EnsureBitmap();
    void RepaintBitmap();
    // The framed rectangle (0, 0, width, height) on a canvas under its matrix.
    void DrawFrame(TCanvas& canvas, float opacity);
    // The scene's pen opacity, 0..1.
    float PenOpacity() const;
    // The own bitmap's canvas ready for a script drawing, or null.
    TCanvas* ScriptCanvas();

    // Set while another object is drawn into the own bitmap: the background
    // never draws itself into itself.
    bool FDrawingInto = false;
};


} // namespace mirelo
