#include "objects/exercise/exercise_marks.h"

#include "engine/vx_scene.h"
#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <functional>
#include <memory>

namespace mirelo {

namespace {

// The paint functions draw one frame in a square of kSide.
constexpr float kSide = 40;
// Frame sides in units. Boxes, options and knobs take taps and drags: as
// large as a fingertip (the exercises fit their rows to them). The wrong mark
// is smaller.
constexpr int32_t kTapUnits = 40;
constexpr int32_t kMarkUnits = 20;
// Pixels a unit, so that the marks stay sharp on a large stage.
constexpr int32_t kPixelsPerUnit = 2;
constexpr TAlphaColor kWhite = 0xFFFFFFFFu;
constexpr TAlphaColor kGreen = 0xFF2E7D5Bu;
constexpr TAlphaColor kRed = 0xFFC62828u;
constexpr TAlphaColor kBlue = 0xFF1565C0u;
constexpr TAlphaColor kSlate = 0xFF607D8Bu;

void Fill(TCanvas& c, TAlphaColor color)
{
    c.Fill() = {TBrushKind::Solid, color};
}

void Pen(TCanvas& c, TAlphaColor color, float width)
{
    c.Stroke() = TStrokeBrush {};
    c.Stroke().Thickness = width;
    c.Stroke().Color = color;
}

void PaintBox(TCanvas& c, float x, int32_t frame)
{
    Fill(c, kWhite);
    c.FillRect({x + 4, 4, x + 36, 36}, 4, 4, 15, 1);
    Pen(c, kSlate, 3);
    c.DrawRect({x + 4, 4, x + 36, 36}, 4, 4, 15, 1);
    if (frame == 1) {
        Pen(c, kGreen, 5);
        c.DrawLine({x + 10, 20}, {x + 17, 28}, 1);
        c.DrawLine({x + 17, 28}, {x + 30, 11}, 1);
    } else if (frame == 2) {
        Pen(c, kBlue, 5);
        c.DrawLine({x + 11, 11}, {x + 29, 29}, 1);
        c.DrawLine({x + 29, 11}, {x + 11, 29}, 1);
    }
}

// The wrong mark of a box: a small red badge with a white cross at the
// middle of the frame's left edge, the rest clear. It is drawn over a box,
// whose mark then stays in view, and by a checker at the left end of a row,
// where it leaves the row's number beside it uncovered.
void PaintBoxWrong(TCanvas& c, float x)
{
    Fill(c, kRed);
    c.FillEllipse({x + 1, 11, x + 19, 29}, 1);
    Pen(c, kWhite, 3);
    c.DrawLine({x + 6, 16}, {x + 14, 24}, 1);
    c.DrawLine({x + 14, 16}, {x + 6, 24}, 1);
}

void PaintCheck(TCanvas& c, float x, int32_t frame)
{
    if (frame == 3)
        PaintBoxWrong(c, x);
    else
        PaintBox(c, x, frame);
}

void PaintOption(TCanvas& c, float x, int32_t frame)
{
    const TRectF ring {x + 5, 5, x + kSide - 5, kSide - 5};
    Fill(c, kWhite);
    c.FillEllipse(ring, 1);
    Pen(c, frame == 2 ? kRed : kGreen, 3);
    c.DrawEllipse(ring, 1);
    if (frame == 1) {
        Fill(c, kGreen);
        c.FillEllipse({x + 12, 12, x + kSide - 12, kSide - 12}, 1);
    } else if (frame == 2) {
        c.DrawLine({x + 13, 13}, {x + kSide - 13, kSide - 13}, 1);
        c.DrawLine({x + kSide - 13, 13}, {x + 13, kSide - 13}, 1);
    }
}

void PaintKnob(TCanvas& c, float x, int32_t frame)
{
    // A ring as large as the frame lets it be, filled when joined, with a dot
    // in the middle where a line starts and ends.
    const TRectF ring {x + 4, 4, x + kSide - 4, kSide - 4};
    Fill(c, frame == 1 ? kGreen : kWhite);
    c.FillEllipse(ring, 1);
    Pen(c, kGreen, 3);
    c.DrawEllipse(ring, 1);
    Fill(c, frame == 1 ? kWhite : kGreen);
    c.FillEllipse({x + 16, 16, x + kSide - 16, kSide - 16}, 1);
}

void PaintWrong(TCanvas& c, float x, int32_t)
{
    Fill(c, kRed);
    c.FillEllipse({x + 3, 3, x + kSide - 3, kSide - 3}, 1);
    Pen(c, kWhite, 5);
    c.DrawLine({x + 13, 13}, {x + kSide - 13, kSide - 13}, 1);
    c.DrawLine({x + kSide - 13, 13}, {x + 13, kSide - 13}, 1);
}

// A strip of count frames, each units square.
TDEXImage* MakeMarks(int32_t count, void (*paint)(TCanvas&, float, int32_t), int32_t units)
{
    const int32_t side = units * kPixelsPerUnit;
    auto strip = std::make_unique<TBitmap>(side * count, side);
    strip->Clear(0);
    {
        TBitmapCanvas c(*strip, TCanvasQuality::HighQuality);
        if (c.BeginScene()) {
            const float zoom = float(side) / kSide;
            c.SetMatrix(TMatrix::CreateScaling(zoom, zoom));
            for (int32_t i = 0; i < count; ++i)
                paint(c, float(i) * kSide, i);
            c.EndScene();
        }
    }
    TDibObject dib;
    dib.AssignBitmap(std::move(strip));
    // Kept for the whole run, shared by every scene.
    auto* marks = new TDEXImage();
    marks->AssignDib(&dib);
    marks->SetCount(count);
    marks->SetScale(kPixelsPerUnit);
    return marks;
}

} // namespace

TDEXImage* SceneCheckMarks(const TVXScene* scene)
{
    if (scene && scene->BitmapCheck)
        return scene->BitmapCheck;
    static TDEXImage* const marks = MakeMarks(4, PaintCheck, kTapUnits);
    return marks;
}

TDEXImage* SceneChoiceMarks(const TVXScene* scene)
{
    if (scene && scene->BitmapQA)
        return scene->BitmapQA;
    static TDEXImage* const marks = MakeMarks(3, PaintOption, kTapUnits);
    return marks;
}

TDEXImage* SceneConnectMarks(const TVXScene* scene)
{
    if (scene && scene->BitmapConnect)
        return scene->BitmapConnect;
    static TDEXImage* const marks = MakeMarks(2, PaintKnob, kTapUnits);
    return marks;
}

TDEXImage* SceneWrongMark(const TVXScene* scene)
{
    if (scene && scene->BitmapWrong)
        return scene->BitmapWrong;
    static TDEXImage* const mark = MakeMarks(1, PaintWrong, kMarkUnits);
    return mark;
}

} // namespace mirelo
