#pragma once

// TCanvas: the drawing interface every layer draws through.
//
// A canvas keeps a current matrix between calls: SetMatrix replaces it,
// MultiplyMatrix multiplies a matrix onto it (the given one applied first), and
// every drawing call draws under it. Fill and Stroke hold the brush settings of
// the shape calls. Opacity arguments are 0..1.
//
// Two implementations: TBitmapCanvas paints into a TBitmap with QPainter, and
// TRecordingCanvas only records the calls, so that tests can check the exact
// rectangles, matrices and opacities of each draw without rasterising.

#include "platform/matrix.h"
#include "platform/types.h"

#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace mirelo {

namespace platform {
// The modulate colour that draws bitmaps as they are.
inline constexpr TAlphaColor kModulateNone = 0xFFFFFFFFu;
} // namespace platform

class TBitmap;
class TPathData;
class TTextLayout;

enum class TBrushKind { None, Solid };

struct TBrush {
    TBrushKind Kind = TBrushKind::Solid;
    TAlphaColor Color = 0xFF000000u;
};

enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
enum class TStrokeCap { Flat, Round };
enum class TStrokeJoin { Miter, Round, Bevel };

struct TStrokeBrush {
    TBrushKind Kind = TBrushKind::Solid;
    TAlphaColor Color = 0xFF000000u;
    float Thickness = 1.0f;
    TStrokeDash Dash = TStrokeDash::Solid;
    // Dash and gap lengths in units of the thickness, used when Dash is Custom.
    QVector<float> CustomDash;
    TStrokeCap Cap = TStrokeCap::Flat;
    TStrokeJoin Join = TStrokeJoin::Miter;

    // Sets Dash and the matching pattern (Dash 3-1, Dot 1-1, DashDot 3-1-1-1,
    // DashDotDot 3-1-1-1-1-1, in thicknesses).
    void SetDash(TStrokeDash dash);
    // The dash and gap lengths for the current Dash; empty for a solid line.
    QVector<float> DashPattern() const;
};

enum class TCanvasQuality { SystemDefault, HighPerformance, HighQuality };

// Pixel layouts of a drawing surface. TBitmap is always BGRA (premultiplied
// ARGB32 in memory order blue, green, red, alpha).
enum class TPixelFormat { None, RGBA, BGRA };

// The program draws on the GPU canvas (the default); the bitmap fonts and the
// shear of the drawing context then take their GPU paths. Tests may switch it
// off to reach the other paths.
inline bool GlobalUseGPUCanvas = true;

// Which corners of a rectangle FillRect/DrawRect round.
enum TCorner : uint8_t { crTopLeft = 1, crTopRight = 2, crBottomLeft = 4, crBottomRight = 8, crAll = 15 };

// The shape of the chosen corners of a rectangle: a quarter ellipse, a straight
// cut, a quarter ellipse bent inwards, or a square notch.
enum class TCornerType { Round, Bevel, InnerRound, InnerLine };

// Which sides of a rectangle outline are drawn.
enum TSide : uint8_t { sdTop = 1, sdLeft = 2, sdBottom = 4, sdRight = 8, sdAll = 15 };

class TCanvas {
public:
    virtual ~TCanvas() = default;

    // Begin and end a drawing session. Drawing between them lands in the target;
    // BeginScene answers false when the target cannot be drawn on.
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual bool InScene() const = 0;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }

    const TMatrix& Matrix() const { return FMatrix; }
    virtual void SetMatrix(const TMatrix& m) { FMatrix = m; }
    void MultiplyMatrix(const TMatrix& m) { SetMatrix(m * FMatrix); }

    TBrush& Fill() { return FFill; }
    TStrokeBrush& Stroke() { return FStroke; }

    // The colour every drawn bitmap is multiplied with, channel by channel (the
    // GPU canvas's modulate colour): a white picture of alpha a is drawn in that
    // colour at alpha a. Opaque white, the default, draws bitmaps as they are.
    TAlphaColor ModulateColor() const { return FModulateColor; }
    void SetModulateColor(TAlphaColor color) { FModulateColor = color; }

    // Replaces every pixel (the clip does not apply).
    virtual void Clear(TAlphaColor color) = 0;
    // The source rectangle of the bitmap drawn into the destination rectangle;
    // highSpeed takes the nearest pixel, otherwise the picture is interpolated.
    virtual void DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed) = 0;
    virtual void FillRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity) = 0;
    virtual void DrawRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity) = 0;
    virtual void DrawLine(TPointF p1, TPointF p2, float opacity) = 0;
    virtual void FillEllipse(const TRectF& r, float opacity) = 0;
    virtual void DrawEllipse(const TRectF& r, float opacity) = 0;
    virtual void FillPath(const TPathData& path, float opacity) = 0;
    virtual void DrawPath(const TPathData& path, float opacity) = 0;
    // The laid-out text at its top-left, in its colour and opacity.
    virtual void DrawTextLayout(TTextLayout& layout) = 0;

    // Clipping in the current matrix's coordinates, undone by RestoreState.
    virtual void IntersectClipRect(const TRectF& r) = 0;
    // Saves and restores the matrix, the fill, the stroke and the clip.
    void SaveState();
    void RestoreState();

protected:
    virtual void SaveClip() = 0;
    virtual void RestoreClip() = 0;

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TMatrix FMatrix;
    TBrush FFill;
    TStrokeBrush FStroke;
    TAlphaColor FModulateColor = 0xFFFFFFFFu;

private:
    struct TSavedState {
        TMatrix Matrix;
        TBrush Fill;
        TStrokeBrush Stroke;
    };
    std::vector<TSavedState> FSavedStates;
};

// Paints into a TBitmap with QPainter. The bitmap must outlive the canvas and
// keep its size while a scene is open.
class TBitmapCanvas final : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& bitmap, TCanvasQuality quality = TCanvasQuality::SystemDefault);
    ~TBitmapCanvas() override;

    bool BeginScene() override;
    void EndScene() override;
    bool InScene() const override { return FSceneDepth > 0; }
    void SetMatrix(const TMatrix& m) override;

    void Clear(TAlphaColor color) override;
    void DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed) override;
    void FillRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity) override;
    void DrawRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity) override;
    void DrawLine(TPointF p1, TPointF p2, float opacity) override;
    void FillEllipse(const TRectF& r, float opacity) override;
    void DrawEllipse(const TRectF& r, float opacity) override;
    void FillPath(const TPathData& path, float opacity) override;
    void DrawPath(const TPathData& path, float opacity) override;
    void DrawTextLayout(TTextLayout& layout) override;
    void IntersectClipRect(const TRectF& r) override;

    TBitmap& Target() { return FBitmap; }
    TCanvasQuality Quality() const { return FQuality; }

protected:
    void SaveClip() override;
    void RestoreClip() override;

private:
    // The painter, started when a call comes outside a scene.
    QPainter& Active();
    void Prepare(float opacity);
    // The painter set up for a drawing call: current matrix, opacity, and the
    // interpolation of highSpeed; null when the target cannot be drawn on.
    QPainter* PreparedPainter(float opacity, bool highSpeed);
    // Prepare for a fill or a stroke at opacity; false when nothing is to be drawn.
    bool BeginFill(float opacity);
    bool BeginStroke(float opacity);
    void ApplyStroke();
    void SetStrokeAntialiasing(bool gridAligned);

    TBitmap& FBitmap;
    TCanvasQuality FQuality;
    std::unique_ptr<QPainter> FPainterObject;
    QPainter& FPainter;
    int FSceneDepth = 0;
    bool FMatrixDirty = true;
    // The painter's opacity and SmoothPixmapTransform as last set, when known.
    bool FStateKnown = false;
    qreal FOpacity = 1;
    bool FSmooth = false;
};

// Records each call with the state it was made under.
class TRecordingCanvas final : public TCanvas {
public:
    enum class TOp { Clear, DrawBitmap, FillRect, DrawRect, DrawLine, FillEllipse, DrawEllipse, FillPath, DrawPath, Text, Clip };

    struct TRecord {
        TOp Op = TOp::Clear;
        TMatrix Matrix;
        TRectF Src; // DrawBitmap
        TRectF Dst; // DrawBitmap, rectangles, ellipses, clip, path bounds
        TPointF P1, P2; // DrawLine
        float Opacity = 1;
        bool HighSpeed = false;
        TAlphaColor Color = 0; // the fill or stroke colour in use
        float Thickness = 0;
        TStrokeDash Dash = TStrokeDash::Solid;
        TStrokeCap Cap = TStrokeCap::Flat;
        TStrokeJoin Join = TStrokeJoin::Miter;
        const TBitmap* Bitmap = nullptr;
        TAlphaColor Modulate = 0xFFFFFFFFu; // DrawBitmap: the modulate colour
        QString Text; // Text: the layout's text; Dst is the covered rectangle
        TPointF TopLeft; // Text: the layout's top-left
        float FontPixelSize = 0; // Text: the layout's font size in pixels

        // Where the four corners of Dst land under Matrix, as a bounding box.
        TRectF DeviceBounds() const;
    };

    TRecordingCanvas(int32_t width, int32_t height);

    bool BeginScene() override
    {
        ++FSceneDepth;
        return true;
    }
    void EndScene() override
    {
        if (FSceneDepth > 0)
            --FSceneDepth;
    }
    bool InScene() const override { return FSceneDepth > 0; }

    void Clear(TAlphaColor color) override;
    void DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed) override;
    void FillRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity) override;
    void DrawRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity) override;
    void DrawLine(TPointF p1, TPointF p2, float opacity) override;
    void FillEllipse(const TRectF& r, float opacity) override;
    void DrawEllipse(const TRectF& r, float opacity) override;
    void FillPath(const TPathData& path, float opacity) override;
    void DrawPath(const TPathData& path, float opacity) override;
    void DrawTextLayout(TTextLayout& layout) override;
    void IntersectClipRect(const TRectF& r) override;

    const std::vector<TRecord>& Records() const { return FRecords; }
    void ClearRecords() { FRecords.clear(); }

protected:
    void SaveClip() override {}
    void RestoreClip() override {}

private:
    TRecord& Add(TOp op, float opacity, bool fill);

    std::vector<TRecord> FRecords;
    int FSceneDepth = 0;
};

} // namespace mirelo
