/*
 * Draws the shared interface pictures as vector shapes into one bitmap per picture and wraps that
 * bitmap in a TDibObject. Each picture is a strip of frames side by side. GeneralPictureLayout
 * finds a picture's size and frame count, and GeneralFrameCell cuts the strip into cells.
 * DrawGeneralPicture clips to each cell in turn and hands it to a per-picture painter through
 * DrawFrame, where the frame index picks a button's look or a selector's end. The painters share
 * one canvas, so each one sets the fill and stroke itself before it draws a shape.
 */
#include "exercise/general_artwork.h"

#include "exercise/exercise_log.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/path_data.h"

#include <algorithm>
#include <initializer_list>

namespace mirelo {

namespace {

TRectF Inset(const TRect& r, float d)
{
    // Shrinks the cell by d on every side: a 50 x 50 cell at the origin inset by 2 gives a face
    // from (2, 2) to (48, 48).
    return TRectF{ float(r.Left) + d, float(r.Top) + d, float(r.Right) - d, float(r.Bottom) - d };
}

TPathData Polyline(std::initializer_list<TPointF> points, bool closed)
{
    TPathData path;
    bool first = true;
    for (const TPointF& p : points) {
        // The first point starts the figure, and each later point adds a segment from the one
        // before it.
        if (first)
            path.MoveTo(p);
        else
            path.LineTo(p);
        first = false;
    }
    if (closed)
        path.ClosePath();
    return path;
}

void SetRoundStroke(TCanvas& canvas, TAlphaColor color, float thickness)
{
    TStrokeBrush& stroke = canvas.Stroke();
    // Resets the whole stroke first, so nothing set for an earlier shape carries over.
    stroke = TStrokeBrush{};
    stroke.Color = color;
    stroke.Thickness = thickness;
    stroke.Cap = TStrokeCap::Round;
    stroke.Join = TStrokeJoin::Round;
}

void FillColor(TCanvas& canvas, TAlphaColor color)
{
    // Sets the kind as well, since an earlier shape may have left the fill in another kind.
    canvas.Fill().Kind = TBrushKind::Solid;
    canvas.Fill().Color = color;
}

// A downward triangle with softened corners.
void DrawCombo(TCanvas& canvas, const TRect& cell)
{
    const float cx = (cell.Left + cell.Right) / 2.0f;
    const float cy = (cell.Top + cell.Bottom) / 2.0f;
    // The triangle is 22 units wide and 13 high around the cell centre.
    const TPathData arrow = Polyline({ { cx - 11, cy - 6 }, { cx + 11, cy - 6 }, { cx, cy + 7 } }, true);
    constexpr TAlphaColor kArrow = 0xFF505050u;
    FillColor(canvas, kArrow);
    canvas.FillPath(arrow, 1);
    // Stroking the filled outline in the same colour, 3 wide with round joins, rounds the corners
    // and grows the triangle by 1.5 units all round.
    SetRoundStroke(canvas, kArrow, 3);
    canvas.DrawPath(arrow, 1);
}

// A block arrow pointing right, red with a darker rim.
void DrawRedArrow(TCanvas& canvas, const TRect& cell)
{
    const float l = float(cell.Left);
    const float t = float(cell.Top);
    // The points are fixed offsets from the cell's top-left corner (x 4 to 46, y 7 to 43), so the
    // arrow does not scale with the cell; the clip set in DrawGeneralPicture cuts off anything
    // outside the cell.
    const TPathData arrow = Polyline({ { l + 4, t + 18 }, { l + 25, t + 18 }, { l + 25, t + 7 }, { l + 46, t + 25 },
                                         { l + 25, t + 43 }, { l + 25, t + 32 }, { l + 4, t + 32 } },
        true);
    FillColor(canvas, 0xFFE53935u);
    canvas.FillPath(arrow, 1);
    SetRoundStroke(canvas, 0xFFB71C1Cu, 2);
    canvas.DrawPath(arrow, 1);
}

// A selection handle: a stem down the middle of the cell, a round knob at the
// top (the start handle, which hangs above the text) or at the bottom (the end
// handle, which hangs below it).
void DrawSelector(TCanvas& canvas, const TRect& cell, bool knobOnTop)
{
    constexpr TAlphaColor kHandle = 0xFF1A73E8u;
    const float cx = (cell.Left + cell.Right) / 2.0f;
    // Keeps a one-unit gap from the cell edge: a 20 x 40 cell gives an 18-unit knob.
    const float knob = std::min(cell.Width(), cell.Height()) - 2.0f; // diameter
    const float stemHalf = 2;
    FillColor(canvas, kHandle);
    if (knobOnTop) {
        const TRectF knobRect{ cx - knob / 2, float(cell.Top) + 1, cx + knob / 2, float(cell.Top) + 1 + knob };
        // The stem runs from the knob's centre to the far edge of the cell and is drawn before the
        // knob, so the knob covers the stem's end. With the 20 x 40 cell and the knob on top, the
        // knob spans Top+1 to Top+19 and the stem starts at Top+10.
        canvas.FillRect(TRectF{ cx - stemHalf, (knobRect.Top + knobRect.Bottom) / 2, cx + stemHalf, float(cell.Bottom) },
            0, 0, 0, 1);
        canvas.FillEllipse(knobRect, 1);
    } else {
        const TRectF knobRect{ cx - knob / 2, float(cell.Bottom) - 1 - knob, cx + knob / 2, float(cell.Bottom) - 1 };
        canvas.FillRect(TRectF{ cx - stemHalf, float(cell.Top), cx + stemHalf, (knobRect.Top + knobRect.Bottom) / 2 },
            0, 0, 0, 1);
        canvas.FillEllipse(knobRect, 1);
    }
    // a light centre on the knob so that it reads on a selection of the same hue
    const float dot = knob / 3;
    // Centres the dot on the knob, whose centre lies one unit plus half the diameter in from the
    // edge the knob hangs at.
    const float dotTop = knobOnTop ? float(cell.Top) + 1 + knob / 2 - dot / 2 : float(cell.Bottom) - 1 - knob / 2 - dot / 2;
    FillColor(canvas, 0xFFE8F0FEu);
    canvas.FillEllipse(TRectF{ cx - dot / 2, dotTop, cx + dot / 2, dotTop + dot }, 1);
}

enum class TButtonLook { Normal, Pressed, Disabled, Hot };

struct TButtonColors {
    TAlphaColor Face;
    TAlphaColor Rim;
    TAlphaColor Glyph;
};

// Both button kinds use these colours, so a disabled OK and a disabled Cancel look the same.
constexpr TButtonColors kDisabledButton{ 0xFFC4C4C4u, 0xFF9E9E9Eu, 0xFFEFEFEFu };

TButtonColors OkColors(TButtonLook look)
{
    switch (look) {
    case TButtonLook::Normal: return { 0xFF34A853u, 0xFF1E7B38u, 0xFFFFFFFFu };
    case TButtonLook::Pressed: return { 0xFF23873Fu, 0xFF145C29u, 0xFFE3E3E3u };
    case TButtonLook::Disabled: return kDisabledButton;
    case TButtonLook::Hot: return { 0xFF4CC46Au, 0xFF1E7B38u, 0xFFFFFFFFu };
    }
    // Reached only for a value outside the four looks; DrawFrame clamps its index, so its calls
    // never get here.
    return kDisabledButton;
}

TButtonColors CancelColors(TButtonLook look)
{
    switch (look) {
    case TButtonLook::Normal: return { 0xFFE04848u, 0xFFA02828u, 0xFFFFFFFFu };
    case TButtonLook::Pressed: return { 0xFFB83434u, 0xFF7E1C1Cu, 0xFFE3E3E3u };
    case TButtonLook::Disabled: return kDisabledButton;
    case TButtonLook::Hot: return { 0xFFF06262u, 0xFFA02828u, 0xFFFFFFFFu };
    }
    return kDisabledButton;
}

// A rounded button face with a check mark (OK) or a cross; the pressed look is
// darker with its mark moved down and right by one pixel.
void DrawButton(TCanvas& canvas, const TRect& cell, bool ok, TButtonLook look)
{
    const TButtonColors colors = ok ? OkColors(look) : CancelColors(look);
    const TRectF face = Inset(cell, 2);
    // A quarter of the smaller side: a 46 x 46 face gets corners of radius 11.5.
    const float radius = std::min(face.Width(), face.Height()) / 4;
    FillColor(canvas, colors.Face);
    canvas.FillRect(face, radius, radius, crAll, 1);
    canvas.Stroke() = TStrokeBrush{};
    canvas.Stroke().Color = colors.Rim;
    canvas.Stroke().Thickness = 2;
    canvas.DrawRect(face, radius, radius, crAll, 1);

    // Only the mark moves when pressed; the face and rim stay where they are.
    const float shift = look == TButtonLook::Pressed ? 1.0f : 0.0f;
    const float cx = (cell.Left + cell.Right) / 2.0f + shift;
    const float cy = (cell.Top + cell.Bottom) / 2.0f + shift;
    // The mark's half-size is 26% of the smaller cell side: a 48-unit cell gives s = 12.48, so
    // each stroke of the cross spans about 20 units each way.
    const float s = std::min(cell.Width(), cell.Height()) * 0.26f;
    SetRoundStroke(canvas, colors.Glyph, 5);
    if (ok) {
        // The check runs from the left point down to a corner a little left of centre, then up to
        // the right.
        canvas.DrawPath(Polyline({ { cx - s, cy }, { cx - s * 0.35f, cy + s * 0.65f }, { cx + s, cy - s * 0.7f } }, false), 1);
    } else {
        canvas.DrawPath(Polyline({ { cx - s * 0.8f, cy - s * 0.8f }, { cx + s * 0.8f, cy + s * 0.8f } }, false), 1);
        canvas.DrawPath(Polyline({ { cx + s * 0.8f, cy - s * 0.8f }, { cx - s * 0.8f, cy + s * 0.8f } }, false), 1);
    }
}

struct TPanelColors {
    TAlphaColor Face;
    TAlphaColor Rim; // 0: no rim
    TAlphaColor Mark;
};

constexpr TPanelColors kDarkPanel{ 0xFF3C3C3Cu, 0, 0xFFF2F2F2u };
constexpr TPanelColors kLightPanel{ 0xFFF4F4F4u, 0xFFBDBDBDu, 0xFF505050u };

void DrawPanelFace(TCanvas& canvas, const TRectF& face, float radius, const TPanelColors& colors)
{
    FillColor(canvas, colors.Face);
    canvas.FillRect(face, radius, radius, crAll, 1);
    // The dark panel has a Rim of 0, so it is drawn as a face only.
    if (colors.Rim != 0) {
        canvas.Stroke() = TStrokeBrush{};
        canvas.Stroke().Color = colors.Rim;
        canvas.Stroke().Thickness = 1.5f;
        canvas.DrawRect(face, radius, radius, crAll, 1);
    }
}

// A small rounded tile with a back chevron.
void DrawSmallBack(TCanvas& canvas, const TRect& cell, const TPanelColors& colors)
{
    DrawPanelFace(canvas, Inset(cell, 1), 8, colors);
    const float cx = (cell.Left + cell.Right) / 2.0f;
    const float cy = (cell.Top + cell.Bottom) / 2.0f;
    SetRoundStroke(canvas, colors.Mark, 3);
    canvas.DrawPath(Polyline({ { cx + 3.5f, cy - 7 }, { cx - 3.5f, cy }, { cx + 3.5f, cy + 7 } }, false), 1);
}

// An upright pill with three grip lines in the middle.
void DrawExtent(TCanvas& canvas, const TRect& cell, const TPanelColors& colors)
{
    const TRectF face = Inset(cell, 1);
    // A radius of half the face width makes the short ends fully round, which gives a pill on a
    // cell that is taller than it is wide.
    DrawPanelFace(canvas, face, face.Width() / 2, colors);
    const float cy = (cell.Top + cell.Bottom) / 2.0f;
    canvas.Stroke() = TStrokeBrush{};
    canvas.Stroke().Color = colors.Mark;
    canvas.Stroke().Thickness = 2;
    for (float dy : { -6.0f, 0.0f, 6.0f })
        canvas.DrawLine({ face.Left + 6, cy + dy }, { face.Right - 6, cy + dy }, 1);
}

void DrawFrame(TCanvas& canvas, TGeneralPicture picture, const TRect& cell, int32_t index)
{
    switch (picture) {
    case TGeneralPicture::Combo: DrawCombo(canvas, cell); break;
    case TGeneralPicture::RedArrow: DrawRedArrow(canvas, cell); break;
    // Frame 0 is the start handle with its knob on top; every later frame draws the end handle.
    case TGeneralPicture::Selector: DrawSelector(canvas, cell, index == 0); break;
    // The clamp keeps the cast inside the four looks: frame 0 is Normal, 1 Pressed, 2 Disabled, 3
    // Hot, and any frame past 3 repeats Hot.
    case TGeneralPicture::OK: DrawButton(canvas, cell, true, TButtonLook(std::clamp(index, 0, 3))); break;
    case TGeneralPicture::Cancel: DrawButton(canvas, cell, false, TButtonLook(std::clamp(index, 0, 3))); break;
    case TGeneralPicture::SmallBackDark: DrawSmallBack(canvas, cell, kDarkPanel); break;
    case TGeneralPicture::SmallBackLight: DrawSmallBack(canvas, cell, kLightPanel); break;
    case TGeneralPicture::ExtentDark: DrawExtent(canvas, cell, kDarkPanel); break;
    case TGeneralPicture::ExtentLight: DrawExtent(canvas, cell, kLightPanel); break;
    }
}

} // namespace

const TGeneralPictureLayout& GeneralPictureLayout(TGeneralPicture picture)
{
    // A linear search of the table; a picture missing from it gets the first entry's layout rather
    // than an error.
    for (const TGeneralPictureLayout& layout : kGeneralPictures)
        if (layout.Picture == picture)
            return layout;
    return kGeneralPictures.front(); // every enumerator is in the table
}

TRect GeneralFrameCell(const TGeneralPictureLayout& layout, int32_t Index)
{
    const int32_t scale = Round(kGeneralPictureScale);
    // A frame count below 1 counts as 1, so the division below is never by zero.
    const int32_t frames = std::max(layout.Frames, 1);
    // Works in unscaled units and multiplies back, so each frame is a whole number of units times
    // the rounded scale, and the integer division drops any remainder. With a scale of 2, a Width
    // of 200 and 4 frames: Round(100) / 4 = 25, times 2 = 50, so frame 1 spans 50 to 100.
    const int32_t frameWidth = Round(layout.Width / double(kGeneralPictureScale)) / frames * scale;
    const int32_t frameHeight = Round(layout.Height / double(kGeneralPictureScale)) * scale;
    TRect cell{ Index * frameWidth, 0, (Index + 1) * frameWidth, frameHeight };
    // Clamps the cell to the bitmap, so a rounded-up scale cannot push it past the edge.
    cell.Right = std::min(cell.Right, layout.Width);
    cell.Bottom = std::min(cell.Bottom, layout.Height);
    return cell;
}

std::unique_ptr<TDibObject> DrawGeneralPicture(TGeneralPicture picture)
{
    const TGeneralPictureLayout& layout = GeneralPictureLayout(picture);
    auto bitmap = std::make_unique<TBitmap>(layout.Width, layout.Height);
    // Cleared first, so the pixels no frame paints are all 0.
    bitmap->Clear(0);
    {
        TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
        if (canvas.BeginScene()) {
            // Uses the raw frame count, so a layout with 0 frames draws nothing even though
            // GeneralFrameCell treats that count as 1.
            for (int32_t i = 0; i < layout.Frames; ++i) {
                const TRect cell = GeneralFrameCell(layout, i);
                // Each frame is clipped to its own cell and the clip is undone afterwards, so a
                // round cap or a wide stroke cannot spill into the next frame.
                canvas.SaveState();
                canvas.IntersectClipRect(TRectF{ float(cell.Left), float(cell.Top), float(cell.Right), float(cell.Bottom) });
                DrawFrame(canvas, picture, cell, i);
                canvas.RestoreState();
            }
            canvas.EndScene();
        } else {
            // When the scene cannot begin, only this warning is logged and the cleared bitmap is
            // still wrapped and returned, so the caller always gets an object.
            qCWarning(lcExercise).noquote()
                << QStringLiteral("shared picture %1 (%2 x %3) could not be drawn")
                       .arg(int(picture))
                       .arg(layout.Width)
                       .arg(layout.Height);
        }
    }
    // The canvas went out of scope above, so it has finished with the bitmap before the bitmap
    // moves into the object.
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::move(bitmap));
    return dib;
}

} // namespace mirelo
