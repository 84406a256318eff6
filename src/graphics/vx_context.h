#pragma once

// TVXDibContext: the drawing surface of the system, a bitmap together with the
// canvas that draws into it. It draws DEX pictures whole or by frame, mirrored,
// rotated, scaled, sheared or displaced line by line, at an opacity in percent,
// plus filled and outlined rectangles and lines.
//
// The canvas keeps one current matrix between calls, and each operation leaves
// it in a fixed state:
//   FillRect, Rectangle, DrawScale           draw under the identity and leave it
//   DrawDib, DrawFrame, DrawFrameEx,         set their own matrix and leave it
//   DrawRotate, DrawFrameRotate,
//   DrawScaleRotate, DrawFrameScaleRotate,
//   DrawOnLineY
//   DrawSkew                                 its shear (or the identity on the GPU
//                                            canvas), then the identity; with
//                                            both angles 0 it is DrawDib
//   DrawOnLineX                              its own matrix multiplied onto the
//                                            current one, left in place
//   Line, NormalDrawDib, NormalDrawFrame,    the current matrix, unchanged
//   DrawSkewMultiply, Clear
// The drawing operations never begin or end a scene; the caller does.
//
// Colours are TColor values (red in the low byte) drawn opaque. Opacity
// arguments of type uint16_t are percentages; float ones are 0..1. A flip is +1
// or -1 per axis; -1 mirrors the picture about the centre of the drawn
// rectangle. Rotations, scales, shears and ScrollContent draw source rectangles
// one pixel narrower and lower than the picture (W - 1 x H - 1) stretched over
// W x H, as stored content was made to look with.

#include "graphics/vx_dib_obj.h"
#include "platform/canvas.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TBitmap;
class TGradientMask;

class TVXDibContext {
public:
    // Makes the canvas of a bitmap; the default makes a TBitmapCanvas.
    using TCanvasFactory = std::function<std::unique_ptr<TCanvas>(TBitmap& bitmap, TCanvasQuality quality)>;

    // A new owned bitmap of awidth x aheight, transparent. When it cannot be
    // made (a size of 0 or less, above TBitmap::kMaxDimension, or no memory)
    // the context has no bitmap and is Invalid.
    TVXDibContext(int32_t awidth, int32_t aheight, TCanvasQuality AQuality = TCanvasQuality::SystemDefault);
    // A context over the caller's bitmap (not owned; may be null).
    static std::unique_ptr<TVXDibContext> CreateFrom(TBitmap* ABitmap, TCanvasQuality AQuality = TCanvasQuality::SystemDefault);
    ~TVXDibContext();
    TVXDibContext(const TVXDibContext&) = delete;
    TVXDibContext& operator=(const TVXDibContext&) = delete;

    // The surface, or null.
    TBitmap* Bitmap() const { return FBitmap; }
    // Frees the canvas and the old bitmap when owned, then draws into Value (not
    // owned). Setting the bitmap the context already holds keeps it, and keeps
    // it owned when it was.
    void SetBitmap(TBitmap* Value);
    bool OwnBitmap() const { return FOwnedBitmap != nullptr; }

    // The canvas over the bitmap, made on first use; null without a bitmap.
    TCanvas* Canvas();
    // Draws through the given canvas (a recording canvas in tests) until the
    // bitmap changes.
    void SetCanvas(std::unique_ptr<TCanvas> ACanvas);
    // Makes every later canvas of this context (first use of Canvas,
    // ScrollContent) with the factory; an empty factory restores the default.
    void SetCanvasFactory(TCanvasFactory AFactory);

    TPixelFormat PixelFormat() const;
    bool Invalid() const { return FInvalidData; }
    // The size of the surface when it was set.
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    TCanvasQuality Quality() const { return FQuality; }

    // Begin and end drawing on the canvas; false when there is nothing to draw on.
    bool BeginScene();
    void EndScene();
    // The whole bitmap to transparent black.
    void Clear();
    // The whole surface onto another canvas at (X, Y) in its own size, or
    // stretched into (X, Y, W, H), under that canvas's matrix; opacity 0..1.
    void DrawOn(TCanvas& ACanvas, float X, float Y, float AOpacity);
    void DrawStretchOn(TCanvas& ACanvas, float X, float Y, float W, float H, float AOpacity);
    // Moves the content by (dx, dy) onto a new owned bitmap of the same size,
    // with a new canvas; the uncovered part is transparent.
    void ScrollContent(int32_t dx, int32_t dy);

    // Shapes.

    void FillRect(const TRectF& Rt, TColor Color, uint16_t AOpacity);
    // A line of LineWidth under the current matrix; the stroke keeps its dash,
    // cap and join.
    void Line(float x1, float y1, float x2, float y2, float LineWidth, TColor Color, uint16_t AOpacity);
    // LineWidth one-pixel outlines, the first on the pixels just inside
    // (x1, y1, x2, y2), each next one a pixel further in.
    void Rectangle(float x1, float y1, float x2, float y2, int32_t LineWidth, TColor Color, uint16_t AOpacity);
    void Rectangle(TPointF pt, float AWidth, float AHeight, int32_t LineWidth, TColor Color, uint16_t AOpacity);
    void Rectangle(const TRectF& Rt, int32_t LineWidth, TColor Color, uint16_t AOpacity);
    // No effect.
    void InvertRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {}
    void InvertRect(const TRect& Rt) {}

    // Pictures. A null or empty picture draws nothing and leaves the matrix alone.

    // The part (orgPt, asize) of the picture at pt in the same size, mirrored by
    // aflip; nearest pixel.
    void DrawDib(const TDibObject* Dib, TPointF pt, TPointF orgPt, TSizeF asize, TPointF aflip, uint16_t AOpacity);
    void DrawDib(const TDibObject* Dib, float x, float y, uint16_t AOpacity);
    // The part (orgPt, asize) to (pt, asize) under the current matrix; nearest pixel.
    void NormalDrawDib(const TDibObject* Dib, TPointF pt, TPointF orgPt, TSizeF asize, float AOpacity);
    // Frame FrameIdx with pt the top-left of its untrimmed box; the whole picture
    // without a frame table, nothing when the table has no such entry.
    void DrawFrame(const TDibObject* Dib, TPointF pt, int32_t FrameIdx, TPointF aflip, uint16_t AOpacity);
    void NormalDrawFrame(const TDibObject* Dib, TPointF pt, int32_t FrameIdx, float AOpacity);
    // The part (orgPt, asize) of frame FrameIdx, in the coordinates of its
    // untrimmed box, with its top-left at pt. The part is cut to the frame's
    // pixels; a mirrored part is mirrored in place. Without a frame table orgPt
    // and asize are picture coordinates.
    void DrawFrameEx(const TDibObject* Dib, TPointF pt, int32_t FrameIdx, TPoint orgPt, TSize asize, TPoint aflip,
        uint16_t AOpacity);
    // Rotated by angle degrees (clockwise) about the centre, or about centerPos
    // given in fractions of the picture size; (x, y) is the unrotated top-left.
    void DrawRotate(const TDibObject* Dib, float x, float y, double angle, uint16_t AOpacity);
    void DrawRotate(const TDibObject* Dib, float x, float y, TPointF flip, TPointF centerPos, double angle,
        uint16_t AOpacity);
    // One frame rotated about center, in fractions of its untrimmed box, whose
    // top-left is (x, y); nothing without a frame table or such an entry.
    void DrawFrameRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float angle, TPointF center,
        uint16_t AOpacity);
    void DrawFrameRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float angle, TPointF center,
        uint16_t AOpacity, TPointF flip);
    // Scaled, then rotated, about the point center (fractions of the picture
    // size) of the unscaled picture placed at (x, y).
    void DrawScaleRotate(const TDibObject* Dib, float x, float y, double sx, double sy, double angle, uint16_t AOpacity);
    void DrawScaleRotate(const TDibObject* Dib, float x, float y, double sx, double sy, double angle, TPointF flip,
        TPointF center, uint16_t AOpacity);
    // One frame rotated, then scaled along the screen axes, about center.
    void DrawFrameScaleRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float sx, float sy,
        float angle, TPointF center, uint16_t AOpacity);
    void DrawFrameScaleRotate(const TDibObject* Dib, int32_t frameIdx, float x, float y, float sx, float sy,
        float angle, TPointF center, uint16_t AOpacity, TPointF flip);
    // Scaled about centerPos without rotation; flip has no effect.
    void DrawScale(const TDibObject* Dib, float x, float y, float sx, float sy, uint16_t AOpacity, TPointF centerPos,
        TPointF flip);
    // Sheared by shearAngle (degrees, horizontal cx and vertical cy) about the
    // shear origin orgPt inside the picture, placed at pt. On the GPU canvas
    // (GlobalUseGPUCanvas) the picture goes row by row when cx is not 0, else
    // column by column: rows carry only the horizontal shear, columns only the
    // vertical one.
    void DrawSkew(const TDibObject* Dib, TPointF pt, TPointF orgPt, TSizeF shearAngle, uint16_t AOpacity);
    // A plain bitmap sheared row by row or column by column under the caller's
    // matrix.
    void DrawSkewMultiply(const TBitmap* Dib, TPointF pt, TPointF orgPt, TSizeF shearAngle, uint16_t AOpacity);
    // Each column c moved down by Lines[(delta + c) mod 2048], at Rate percent
    // shaped by Mask's value at c / Width; the mirror matrix is multiplied onto
    // the current one. SourceRect is not read. Nothing when Lines is null.
    void DrawOnLineX(const TDibObject* Dib, float x, float y, const TRect& SourceRect, TPoint aflip,
        const TLinePoint* Lines, int32_t delta, int32_t Rate, const TGradientMask* Mask);
    // Each row r moved right by Lines[(delta + r) mod 2048], at Rate percent;
    // the mirror matrix is set.
    void DrawOnLineY(const TDibObject* Dib, float x, float y, const TRect& SourceRect, TPoint aflip,
        const TLinePoint* Lines, int32_t delta, int32_t Rate);

    // The entry of a line table for position i; the index wraps into 0..2047
    // for any i, negative ones included.
    static int16_t LineAt(const TLinePoint& Lines, int64_t i);

private:
    TVXDibContext(TBitmap* ABitmap, TCanvasQuality AQuality);

    void TakeSizes();
    std::unique_ptr<TCanvas> MakeCanvas(TBitmap& bitmap) const;
    // The canvas and picture of a draw, or null when there is nothing to draw.
    TCanvas* DrawTarget(const TDibObject* Dib);
    void DrawSheared(TCanvas& canvas, const TBitmap& bm, TPointF pt, TPointF orgPt, TSizeF shearAngle, float opacity,
        bool setIdentity);

    TCanvasQuality FQuality = TCanvasQuality::SystemDefault;
    TBitmap* FBitmap = nullptr;
    std::unique_ptr<TBitmap> FOwnedBitmap;
    std::unique_ptr<TCanvas> FCanvas;
    TCanvasFactory FCanvasFactory;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    bool FInvalidData = false;
};

} // namespace mirelo
