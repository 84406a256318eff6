/*
 * Implements the canvas: brush dash patterns, state saving shared by every canvas, a QPainter
 * canvas that paints into a TBitmap, and a canvas that only records calls. TBitmapCanvas starts
 * its painter lazily in Active, then each drawing call goes through Prepare, which pushes a
 * changed matrix and opacity, and then through BeginFill, BeginStroke or PreparedPainter before
 * drawing. FMatrixDirty and FStateKnown are its shared bookkeeping: whenever the painter begins or
 * restores a state they are reset, so the next Prepare sets the matrix and reads back the opacity
 * and smoothing again. TRecordingCanvas's Add captures the matrix and brush of each call into a
 * record, and the call then fills in its geometry.
 */
#include "platform/canvas.h"

#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/qt/image_modulate.h"
#include "platform/path_data.h"
#include "platform/qt/qt_access.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace mirelo {

// TStrokeBrush

void TStrokeBrush::SetDash(TStrokeDash dash)
{
    Dash = dash;
    // Leaving a preset drops any custom pattern, so switching to Custom later without filling
    // CustomDash gives an empty pattern, which draws solid.
    if (dash != TStrokeDash::Custom)
        CustomDash.clear();
}

// ApplyStroke hands these to QPen, which measures dash patterns in pen widths: at thickness 2,
// Dash {3,1} gives 6-pixel dashes with 2-pixel gaps.
QVector<float> TStrokeBrush::DashPattern() const
{
    switch (Dash) {
    case TStrokeDash::Dash:
        return { 3, 1 };
    case TStrokeDash::Dot:
        return { 1, 1 };
    case TStrokeDash::DashDot:
        return { 3, 1, 1, 1 };
    case TStrokeDash::DashDotDot:
        return { 3, 1, 1, 1, 1, 1 };
    case TStrokeDash::Custom:
        return CustomDash;
    case TStrokeDash::Solid:
        break;
    }
    // Solid, and any value not listed, answers empty, which ApplyStroke leaves as a solid pen.
    return {};
}

// TCanvas

void TCanvas::SaveState()
{
    FSavedStates.push_back({ FMatrix, FFill, FStroke });
    // SaveClip comes after the push; on TBitmapCanvas it also saves the painter's own state, which
    // RestoreState unwinds.
    SaveClip();
}

void TCanvas::RestoreState()
{
    // An unbalanced restore does nothing, and in particular does not pop a painter state.
    if (FSavedStates.empty())
        return;
    TSavedState s = std::move(FSavedStates.back());
    FSavedStates.pop_back();
    // RestoreClip runs first because restoring the painter marks the matrix dirty; SetMatrix then
    // stores the saved matrix, which the next Prepare pushes.
    RestoreClip();
    FFill = s.Fill;
    FStroke = std::move(s.Stroke);
    SetMatrix(s.Matrix);
}

namespace {

// Builds the outline clockwise from the top edge, rounding only the corners whose crXxx bits are
// set and drawing the rest square.
QPainterPath RoundedRectPath(const TRectF& r, float xr, float yr, uint8_t corners)
{
    QPainterPath path;
    const QRectF q = r.ToQt();
    if (xr <= 0 || yr <= 0 || corners == 0) {
        path.addRect(q);
        return path;
    }
    // Radii are capped at half the side: a 100x40 rectangle asked for 30x30 gets 30x20 corners, so
    // opposite arcs never overlap.
    xr = std::min<float>(xr, float(q.width() / 2));
    yr = std::min<float>(yr, float(q.height() / 2));
    const qreal l = q.left(), t = q.top(), rr = q.right(), b = q.bottom();
    path.moveTo(l + ((corners & crTopLeft) ? xr : 0), t);
    if (corners & crTopRight) {
        path.lineTo(rr - xr, t);
        // Qt's angles run counter-clockwise from three o'clock, so a sweep of -90 turns clockwise:
        // here from the top (90) to the right side (0).
        path.arcTo(rr - 2 * xr, t, 2 * xr, 2 * yr, 90, -90);
    } else {
        path.lineTo(rr, t);
    }
    if (corners & crBottomRight) {
        path.lineTo(rr, b - yr);
        path.arcTo(rr - 2 * xr, b - 2 * yr, 2 * xr, 2 * yr, 0, -90);
    } else {
        path.lineTo(rr, b);
    }
    if (corners & crBottomLeft) {
        path.lineTo(l + xr, b);
        path.arcTo(l, b - 2 * yr, 2 * xr, 2 * yr, 270, -90);
    } else {
        path.lineTo(l, b);
    }
    if (corners & crTopLeft) {
        path.lineTo(l, t + yr);
        path.arcTo(l, t, 2 * xr, 2 * yr, 180, -90);
    } else {
        path.lineTo(l, t);
    }
    path.closeSubpath();
    return path;
}

} // namespace

// TBitmapCanvas

TBitmapCanvas::TBitmapCanvas(TBitmap& bitmap, TCanvasQuality quality)
    : FBitmap(bitmap)
    , FQuality(quality)
    , FPainterObject(std::make_unique<QPainter>())
    , FPainter(*FPainterObject)
{
    // Size is taken once here; the bitmap must keep it while a scene is open.
    FWidth = bitmap.Width();
    FHeight = bitmap.Height();
}

TBitmapCanvas::~TBitmapCanvas()
{
    // A painter begun by a call outside any scene is still active and is ended here.
    if (FPainter.isActive())
        FPainter.end();
}

QPainter& TBitmapCanvas::Active()
{
    // begin resets the painter's transform, opacity and hints, so both flags are reset to make the
    // next Prepare resynchronise. Antialiasing is off only for HighPerformance.
    if (!FPainter.isActive() && !FBitmap.IsEmpty()) {
        FPainter.begin(&qt::Image(FBitmap));
        FPainter.setRenderHint(QPainter::Antialiasing, FQuality != TCanvasQuality::HighPerformance);
        FMatrixDirty = true;
        FStateKnown = false;
    }
    return FPainter;
}

bool TBitmapCanvas::BeginScene()
{
    // An empty bitmap answers false without raising the depth, so no EndScene is owed.
    if (FBitmap.IsEmpty())
        return false;
    Active();
    ++FSceneDepth;
    return FPainter.isActive();
}

void TBitmapCanvas::EndScene()
{
    if (FSceneDepth > 0)
        --FSceneDepth;
    // Only the outermost EndScene ends the painter; at depth 0 it also ends one that Active began
    // outside a scene.
    if (FSceneDepth == 0 && FPainter.isActive())
        FPainter.end();
}

void TBitmapCanvas::SetMatrix(const TMatrix& m)
{
    // The painter receives the matrix only in the next Prepare, so repeated SetMatrix calls
    // between draws cost nothing.
    FMatrix = m;
    FMatrixDirty = true;
}

void TBitmapCanvas::Prepare(float opacity)
{
    QPainter& p = Active();
    if (FMatrixDirty) {
        p.setTransform(FMatrix.ToQt());
        FMatrixDirty = false;
    }
    // Unchanged state is not set again: the raster engine recomputes its
    // blending setup on every change, which shows in runs of small draws. The
    // painter's opacity and interpolation are kept here, read back only after
    // the painter began or restored a state.
    if (!FStateKnown) {
        FOpacity = p.opacity();
        FSmooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
        FStateKnown = true;
    }
    // Opacity outside 0..1 is clamped first (1.5 becomes 1). The value is read back from the
    // painter so the cache holds exactly what the painter compares.
    const qreal clamped = std::clamp(opacity, 0.0f, 1.0f);
    if (FOpacity != clamped) {
        p.setOpacity(clamped);
        FOpacity = p.opacity();
    }
}

QPainter* TBitmapCanvas::PreparedPainter(float opacity, bool highSpeed)
{
    if (!Active().isActive())
        return nullptr;
    Prepare(opacity);
    // SmoothPixmapTransform should be the opposite of highSpeed, so equal values mean it is wrong:
    // with highSpeed true and FSmooth true, smoothing is switched off.
    if (FSmooth == highSpeed) {
        FPainter.setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
        FSmooth = !highSpeed;
    }
    return &FPainter;
}

void TBitmapCanvas::Clear(TAlphaColor color)
{
    QPainter& p = Active();
    if (!p.isActive())
        return;
    // A transparent or opaque colour goes straight into the painter's own
    // buffer (read without detaching, so it is the memory the painter draws
    // into), as a fill in Source mode sets it, without the engine's span setup.
    const QImage& image = qt::Image(std::as_const(FBitmap));
    const uint32_t alpha = color >> 24;
    // Only alpha 0 or 255 can be written raw. A premultiplied pixel equals the colour at 255 and
    // is all zeros at 0, while other alphas would need premultiplying. The device check makes sure
    // these bits are the ones the painter draws into.
    if ((alpha == 0 || alpha == 255) && image.format() == QImage::Format_ARGB32_Premultiplied
        && p.device() == &qt::Image(FBitmap)) {
        auto* bits = const_cast<uchar*>(image.constBits());
        if (alpha == 0) {
            std::memset(bits, 0, size_t(image.sizeInBytes()));
            return;
        }
        const qsizetype stride = image.bytesPerLine();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(bits + y * stride);
            std::fill(line, line + image.width(), color);
        }
        return;
    }
    // The slow path saves and restores around the fill, so the matrix, clip, opacity and
    // composition mode come back unchanged and the cached FOpacity stays valid. Source mode
    // replaces pixels, alpha included, instead of blending.
    p.save();
    p.resetTransform();
    p.setClipping(false);
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, FBitmap.Width(), FBitmap.Height()), QColor::fromRgba(color));
    p.restore();
}

namespace {

bool IsFinite(const TRectF& r) { return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom); }

// True when the off-diagonal terms m12, m21, m13 and m23 are all zero; DrawBitmap and the strokes
// read this as no turn or shear.
bool AxisAligned(const TMatrix& m) { return m.m12 == 0 && m.m21 == 0 && m.m13 == 0 && m.m23 == 0; }

} // namespace

// Draws whose geometry is infinite or NaN (scales and angles from scripts can
// be) are left out rather than handed to the rasteriser.
void TBitmapCanvas::DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed)
{
    // !(opacity > 0) rejects a NaN opacity as well as zero or less.
    if (bitmap.IsEmpty() || !(opacity > 0) || !IsFinite(src) || !IsFinite(dst) || !FMatrix.IsFinite())
        return;
    QPainter* p = PreparedPainter(opacity, highSpeed);
    if (!p)
        return;
    // A turned or sheared picture is drawn as a textured quadrilateral, as a
    // graphics card draws it: smooth inside, its edges not antialiased. The
    // antialiased edge of a turned picture costs more than twice the picture
    // (the raster engine cuts it into a span per partly covered pixel and
    // hands batches of them to helper threads), and pictures that turn are
    // sprites whose edges are transparent anyway.
    const bool turned = !AxisAligned(FMatrix) && p->testRenderHint(QPainter::Antialiasing);
    if (turned)
        p->setRenderHint(QPainter::Antialiasing, false);
    if (FModulateColor == platform::kModulateNone)
        p->drawImage(dst.ToQt(), qt::Image(bitmap), src.ToQt());
    else
        p->drawImage(dst.ToQt(), platform::ModulatedImage(qt::Image(bitmap), FModulateColor), src.ToQt());
    if (turned)
        p->setRenderHint(QPainter::Antialiasing, true);
}

void TBitmapCanvas::FillRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity)
{
    if (!BeginFill(opacity))
        return;
    const QColor c = QColor::fromRgba(FFill.Color);
    if (xRadius <= 0 || yRadius <= 0 || corners == 0)
        FPainter.fillRect(r.ToQt(), c);
    else
        FPainter.fillPath(RoundedRectPath(r, xRadius, yRadius, corners), c);
}

// Strokes along the pixel grid are drawn without antialiasing: Qt's antialiased
// stroker leaves square corners of one-pixel outlines partly covered.
void TBitmapCanvas::SetStrokeAntialiasing(bool gridAligned)
{
    // Strokes call this with false afterwards, which restores the quality default: on a
    // HighQuality canvas antialiasing is off for the grid-aligned stroke and on again after it.
    FPainter.setRenderHint(QPainter::Antialiasing, FQuality != TCanvasQuality::HighPerformance && !gridAligned);
}

bool TBitmapCanvas::BeginFill(float opacity)
{
    if (FFill.Kind == TBrushKind::None || opacity <= 0)
        return false;
    Prepare(opacity);
    return FPainter.isActive();
}

bool TBitmapCanvas::BeginStroke(float opacity)
{
    if (FStroke.Kind == TBrushKind::None || opacity <= 0)
        return false;
    Prepare(opacity);
    if (!FPainter.isActive())
        return false;
    // The pen is rebuilt on every stroke because Stroke() hands out a reference that callers may
    // change between draws without the canvas knowing.
    ApplyStroke();
    return true;
}

void TBitmapCanvas::ApplyStroke()
{
    QPen pen(QColor::fromRgba(FStroke.Color));
    pen.setWidthF(FStroke.Thickness);
    const QVector<float> pattern = FStroke.DashPattern();
    if (!pattern.isEmpty()) {
        QVector<qreal> q;
        for (float v : pattern)
            q.push_back(v);
        pen.setDashPattern(q);
    }
    pen.setCapStyle(FStroke.Cap == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
    // Any join other than Round or Bevel becomes a miter join.
    pen.setJoinStyle(FStroke.Join == TStrokeJoin::Round ? Qt::RoundJoin : FStroke.Join == TStrokeJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    FPainter.setPen(pen);
    // With no brush, drawRect, drawEllipse and drawPath outline only and do not fill with a brush
    // left by FillEllipse.
    FPainter.setBrush(Qt::NoBrush);
}

void TBitmapCanvas::DrawRect(const TRectF& r, float xRadius, float yRadius, uint8_t corners, float opacity)
{
    if (!BeginStroke(opacity))
        return;
    const bool square = xRadius <= 0 || yRadius <= 0 || corners == 0;
    // Only an unrounded rectangle under an axis-aligned matrix loses antialiasing; rounded corners
    // keep it.
    SetStrokeAntialiasing(square && AxisAligned(FMatrix));
    if (square)
        FPainter.drawRect(r.ToQt());
    else
        FPainter.drawPath(RoundedRectPath(r, xRadius, yRadius, corners));
    SetStrokeAntialiasing(false);
}

void TBitmapCanvas::DrawLine(TPointF p1, TPointF p2, float opacity)
{
    if (!BeginStroke(opacity))
        return;
    // Only horizontal or vertical lines under an axis-aligned matrix count as grid-aligned.
    SetStrokeAntialiasing((p1.X == p2.X || p1.Y == p2.Y) && AxisAligned(FMatrix));
    FPainter.drawLine(QPointF(p1.X, p1.Y), QPointF(p2.X, p2.Y));
    SetStrokeAntialiasing(false);
}

void TBitmapCanvas::FillEllipse(const TRectF& r, float opacity)
{
    if (!BeginFill(opacity))
        return;
    // Clearing the pen keeps a stroke pen left by an earlier call from outlining the filled
    // ellipse.
    FPainter.setPen(Qt::NoPen);
    FPainter.setBrush(QColor::fromRgba(FFill.Color));
    FPainter.drawEllipse(r.ToQt());
}

void TBitmapCanvas::DrawEllipse(const TRectF& r, float opacity)
{
    if (!BeginStroke(opacity))
        return;
    // Unlike DrawRect and DrawLine, this keeps the painter's current antialiasing.
    FPainter.drawEllipse(r.ToQt());
}

void TBitmapCanvas::FillPath(const TPathData& path, float opacity)
{
    if (!BeginFill(opacity))
        return;
    FPainter.fillPath(qt::Path(path), QColor::fromRgba(FFill.Color));
}

void TBitmapCanvas::DrawPath(const TPathData& path, float opacity)
{
    if (!BeginStroke(opacity))
        return;
    FPainter.drawPath(qt::Path(path));
}

void TBitmapCanvas::DrawTextLayout(TTextLayout& layout)
{
    if (layout.Opacity() <= 0 || layout.Text().isEmpty())
        return;
    // Text always gets smooth pixmap interpolation.
    QPainter* p = PreparedPainter(layout.Opacity(), false);
    if (!p)
        return;
    layout.Draw(*p);
}

void TBitmapCanvas::IntersectClipRect(const TRectF& r)
{
    // Prepare pushes the current matrix first, because the painter maps a clip rectangle through
    // the transform it holds at the time of the call. The first clip replaces the whole-surface
    // clip, and later ones intersect with it.
    Prepare(1.0f);
    if (FPainter.isActive())
        FPainter.setClipRect(r.ToQt(), FPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TBitmapCanvas::SaveClip()
{
    // QPainter::save keeps the transform, clip, opacity and hints together, which is why
    // RestoreClip must resync them.
    if (Active().isActive())
        FPainter.save();
}

void TBitmapCanvas::RestoreClip()
{
    if (FPainter.isActive()) {
        FPainter.restore();
        FMatrixDirty = true;
        FStateKnown = false;
    }
}

// TRecordingCanvas

TRecordingCanvas::TRecordingCanvas(int32_t width, int32_t height)
{
    FWidth = width;
    FHeight = height;
}

TRectF TRecordingCanvas::TRecord::DeviceBounds() const
{
    // All four corners are mapped because under a turn or mirror any of them can be extreme:
    // mirroring x turns Dst 0..10 into -10..0.
    const TPointF corners[4] = {
        Matrix.Map({ Dst.Left, Dst.Top }),
        Matrix.Map({ Dst.Right, Dst.Top }),
        Matrix.Map({ Dst.Left, Dst.Bottom }),
        Matrix.Map({ Dst.Right, Dst.Bottom }),
    };
    TRectF b { corners[0].X, corners[0].Y, corners[0].X, corners[0].Y };
    for (const TPointF& c : corners) {
        b.Left = std::min(b.Left, c.X);
        b.Top = std::min(b.Top, c.Y);
        b.Right = std::max(b.Right, c.X);
        b.Bottom = std::max(b.Bottom, c.Y);
    }
    return b;
}

TRecordingCanvas::TRecord& TRecordingCanvas::Add(TOp op, float opacity, bool fill)
{
    TRecord r;
    r.Op = op;
    // The state at call time is copied. Fill records take the fill colour with thickness 0 and a
    // solid dash, but Cap and Join come from the stroke in both cases.
    r.Matrix = FMatrix;
    r.Opacity = opacity;
    r.Color = fill ? FFill.Color : FStroke.Color;
    r.Thickness = fill ? 0 : FStroke.Thickness;
    r.Dash = fill ? TStrokeDash::Solid : FStroke.Dash;
    r.Cap = FStroke.Cap;
    r.Join = FStroke.Join;
    FRecords.push_back(r);
    // The reference is good only until the next Add, since push_back may reallocate.
    return FRecords.back();
}

void TRecordingCanvas::Clear(TAlphaColor color)
{
    TRecord& r = Add(TOp::Clear, 1, true);
    r.Color = color;
    // A clear ignores the matrix, so it is recorded with the identity matrix covering the whole
    // canvas.
    r.Matrix = TMatrix {};
    r.Dst = TRectF { 0, 0, float(FWidth), float(FHeight) };
}

void TRecordingCanvas::DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed)
{
    TRecord& r = Add(TOp::DrawBitmap, opacity, true);
    r.Src = src;
    r.Dst = dst;
    r.HighSpeed = highSpeed;
    // Only a pointer is kept; the bitmap must outlive the records for Bitmap to be read.
    r.Bitmap = &bitmap;
    r.Modulate = FModulateColor;
}

// Radii and corners are not recorded, so rounded and square rectangles give the same record.
void TRecordingCanvas::FillRect(const TRectF& rect, float, float, uint8_t, float opacity) { Add(TOp::FillRect, opacity, true).Dst = rect; }

void TRecordingCanvas::DrawRect(const TRectF& rect, float, float, uint8_t, float opacity) { Add(TOp::DrawRect, opacity, false).Dst = rect; }

void TRecordingCanvas::DrawLine(TPointF p1, TPointF p2, float opacity)
{
    TRecord& r = Add(TOp::DrawLine, opacity, false);
    r.P1 = p1;
    r.P2 = p2;
    // Dst is the box spanned by the two ends, whichever order they come in.
    r.Dst = TRectF { std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y) };
}

void TRecordingCanvas::FillEllipse(const TRectF& rect, float opacity) { Add(TOp::FillEllipse, opacity, true).Dst = rect; }

void TRecordingCanvas::DrawEllipse(const TRectF& rect, float opacity) { Add(TOp::DrawEllipse, opacity, false).Dst = rect; }

void TRecordingCanvas::FillPath(const TPathData& path, float opacity) { Add(TOp::FillPath, opacity, true).Dst = path.GetBounds(); }

void TRecordingCanvas::DrawPath(const TPathData& path, float opacity) { Add(TOp::DrawPath, opacity, false).Dst = path.GetBounds(); }

void TRecordingCanvas::DrawTextLayout(TTextLayout& layout)
{
    TRecord& r = Add(TOp::Text, layout.Opacity(), true);
    // The covered rectangle is the layout's text rectangle moved to its top-left. The colour is
    // the layout's, not the fill's.
    TRectF covered = layout.TextRect();
    covered.Offset(layout.TopLeft().X, layout.TopLeft().Y);
    r.Dst = covered;
    r.Color = layout.Color();
    r.Text = layout.Text();
    r.TopLeft = layout.TopLeft();
    r.FontPixelSize = layout.FontPixelSize();
}

// SaveClip and RestoreClip do nothing here, so clips are recorded but their undoing is not.
void TRecordingCanvas::IntersectClipRect(const TRectF& rect) { Add(TOp::Clip, 1, true).Dst = rect; }

} // namespace mirelo
