// The drawing context on a recording canvas: the matrix each operation draws
// under and leaves behind, and the exact rectangles of flips, frames,
// rotations, scales, shears and line-wise draws.

#include "graphics/line_styles.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <QColor>

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace mirelo {

// gtest finds these PrintTo overloads by argument lookup, so they must live in the namespace of
// TMatrix, TRectF and TPointF rather than in the unnamed namespace below; failure messages then
// show values instead of raw bytes. Only the six affine entries are printed, one matrix row per
// group.
void PrintTo(const TMatrix& m, std::ostream* os)
{
    *os << "[" << m.m11 << ' ' << m.m12 << " | " << m.m21 << ' ' << m.m22 << " | " << m.m31 << ' ' << m.m32 << "]";
}

// Prints a rectangle as its top-left and bottom-right corners, e.g. "(20, 30)-(30, 34)", matching
// how the expected rectangles below are written.
void PrintTo(const TRectF& r, std::ostream* os) { *os << "(" << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom << ")"; }

void PrintTo(const TPointF& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

namespace {

using TRecord = TRecordingCanvas::TRecord;
using TOp = TRecordingCanvas::TOp;

// An absolute tolerance, not a relative one. The coordinates compared here stay within a few
// hundred units, where float rounding from trigonometry and matrix products stays well below 1e-4.
constexpr float kEps = 1e-4f;

bool Near(float a, float b) { return std::abs(a - b) <= kEps; }

bool MatrixNear(const TMatrix& a, const TMatrix& b)
{
    // The six affine entries are compared within kEps. The last column (m13, m23, m33) is compared
    // exactly, because any drift there would mean a projective matrix, not rounding.
    return Near(a.m11, b.m11) && Near(a.m12, b.m12) && Near(a.m21, b.m21) && Near(a.m22, b.m22) && Near(a.m31, b.m31)
        && Near(a.m32, b.m32) && a.m13 == b.m13 && a.m23 == b.m23 && a.m33 == b.m33;
}

bool RectNear(const TRectF& a, const TRectF& b)
{
    return Near(a.Left, b.Left) && Near(a.Top, b.Top) && Near(a.Right, b.Right) && Near(a.Bottom, b.Bottom);
}

// Translation sits in m31/m32, so points are row vectors and a product A * B applies A first. For
// example, S(-1, 1) * T(30, 30) sends source x = 0 to 30 and x = 10 to 20, mirroring a 10-wide
// picture within 20..30.
TMatrix T(float x, float y) { return TMatrix::CreateTranslation(x, y); }
TMatrix S(float x, float y) { return TMatrix::CreateScaling(x, y); }
// Takes degrees and converts to radians for CreateRotation; e.g. R(90) passes pi / 2.
TMatrix R(double degrees) { return TMatrix::CreateRotation(float(degrees * std::numbers::pi / 180)); }

// A picture of w x h whose pixel (x, y) is opaque with red x and green y.
std::unique_ptr<TDibObject> Picture(int w, int h)
{
    // Each pixel's red is its x and its green is its y, so every pixel of a picture up to 256 x
    // 256 differs from every other. Blue is fixed at 1 so no pixel has all colour channels zero.
    auto bm = std::make_unique<TBitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bm->ScanLine(y)[x] = qRgba(x, y, 1, 255);
    // The DIB takes the bitmap by move, so the returned object alone owns the pixels.
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::move(bm));
    return dib;
}

// A 40 x 20 sheet with two frames: 0 trimmed (Offset (2, 3), Size 10 x 10 of
// a 16 x 16 box, so flipOffset (4, 3)), 1 untrimmed 12 x 8 at (10, 0).
std::unique_ptr<TDibObject> Sheet()
{
    auto dib = Picture(40, 20);
    // Arguments are the position in the sheet, the offset inside the untrimmed box, the trimmed
    // size, the box size and a name. The mirrored x offset is 16 − 2 − 10 = 4, which is why
    // "DrawFrame flip x" at (50, 60) covers x from 54 rather than 52.
    dib->AddFrameInfo({ 0, 0 }, { 2, 3 }, { 10, 10 }, { 16, 16 }, "trimmed");
    // Offset (0, 0) with size equal to box size: nothing trimmed, so its flips need no offset
    // correction.
    dib->AddFrameInfo({ 10, 0 }, { 0, 0 }, { 12, 8 }, { 12, 8 }, "whole");
    return dib;
}

// Switches the GPU canvas for one test.
class TGpuCanvas {
public:
    // Remembers the global before overwriting it; the destructor puts it back so one test's GPU
    // choice does not leak into the next.
    explicit TGpuCanvas(bool on)
        : FSaved(GlobalUseGPUCanvas)
    {
        GlobalUseGPUCanvas = on;
    }
    ~TGpuCanvas() { GlobalUseGPUCanvas = FSaved; }

private:
    bool FSaved;
};

class VXContext : public ::testing::Test {
public:
    // The context is built for 200 x 200 and then handed a recording canvas of the same size, so
    // every draw below becomes a TRecord instead of pixels.
    VXContext()
        : Ctx(200, 200)
    {
        auto canvas = std::make_unique<TRecordingCanvas>(200, 200);
        // The raw pointer is taken before the unique_ptr is moved into the context, which then
        // owns the canvas. Rec stays valid as long as Ctx does.
        Rec = canvas.get();
        Ctx.SetCanvas(std::move(canvas));
        // Fills entries 0..2048 with the repeating offsets −3..3; e.g. entry 5 holds 2 and entry
        // 10 holds 0.
        for (int i = 0; i < 2049; ++i)
            Lines[i] = int16_t(i % 7 - 3);
    }

    const std::vector<TRecord>& Records() const { return Rec->Records(); }
    // Records one expectation that exactly one record was made, then hands back the last one for
    // the caller to inspect.
    const TRecord& Only() const
    {
        EXPECT_EQ(Records().size(), 1u);
        return Records().back();
    }

    TVXDibContext Ctx;
    TRecordingCanvas* Rec = nullptr;
    // Pic is 10 x 4 and Square 10 x 10; both come from Picture, so pixel colours reveal source
    // coordinates.
    std::unique_ptr<TDibObject> Pic = Picture(10, 4);
    std::unique_ptr<TDibObject> Square = Picture(10, 10);
    std::unique_ptr<TDibObject> Frames = Sheet();
    TLinePoint Lines {};
    // Default-constructed; LineWiseDrawsMoveEachColumnOrRow sets its range before use, and the
    // state table passes it only to show that a mask does not change the matrix.
    TGradientMask Mask;
};

// Which matrix an operation draws under and which it leaves on the canvas.
enum class TUsed { Identity, Current, Own, OwnThenCurrent, Nothing };
// Identity: the canvas is reset after drawing. Unchanged: the caller's matrix is left alone.
// AsUsed: the matrix the drawing used stays on the canvas.
enum class TAfter { Identity, Unchanged, AsUsed };

struct TStateCase {
    const char* Name;
    std::function<void(VXContext&)> Op;
    TUsed Used;
    // Read only when Used is Own or OwnThenCurrent; for the other kinds it stays the default
    // identity and is ignored.
    TMatrix Own; // for Own and OwnThenCurrent
    TAfter After;
};

} // namespace

// For each operation, sets a known turning matrix, runs the operation, then checks two things:
// every record's matrix equals the expected one, and the canvas matrix afterwards follows the
// TAfter rule.
TEST_F(VXContext, EveryOperationUsesAndLeavesItsMatrix)
{
    const TStateCase cases[] = {
        { "FillRect", [](VXContext& t) { t.Ctx.FillRect({ 1, 2, 3, 4 }, 0xFF, 100); }, TUsed::Identity, {}, TAfter::Identity },
        { "Rectangle", [](VXContext& t) { t.Ctx.Rectangle(1, 2, 8, 9, 2, 0xFF, 100); }, TUsed::Identity, {}, TAfter::Identity },
        { "Rectangle(pt)", [](VXContext& t) { t.Ctx.Rectangle(TPointF { 1, 2 }, 7, 7, 1, 0xFF, 100); }, TUsed::Identity, {}, TAfter::Identity },
        { "Rectangle(Rt)", [](VXContext& t) { t.Ctx.Rectangle(TRectF { 1, 2, 8, 9 }, 1, 0xFF, 100); }, TUsed::Identity, {}, TAfter::Identity },
        { "DrawScale", [](VXContext& t) { t.Ctx.DrawScale(t.Pic.get(), 5, 6, 2, 2, 100, { 0.5f, 0.5f }, { 1, 1 }); }, TUsed::Identity, {}, TAfter::Identity },
        { "DrawDib", [](VXContext& t) { t.Ctx.DrawDib(t.Pic.get(), 20, 30, 100); }, TUsed::Own, T(20, 30), TAfter::AsUsed },
        { "DrawDib(flip)", [](VXContext& t) { t.Ctx.DrawDib(t.Pic.get(), { 20, 30 }, { 0, 0 }, { 10, 4 }, { -1, 1 }, 100); },
            TUsed::Own, S(-1, 1) * T(30, 30), TAfter::AsUsed },
        { "DrawFrame", [](VXContext& t) { t.Ctx.DrawFrame(t.Frames.get(), { 50, 60 }, 0, { 1, 1 }, 100); }, TUsed::Own, T(52, 63), TAfter::AsUsed },
        { "DrawFrameEx", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Frames.get(), { 50, 60 }, 1, { 0, 2 }, { 12, 6 }, { 1, 1 }, 100); },
            TUsed::Own, T(50, 60), TAfter::AsUsed },
        { "DrawRotate", [](VXContext& t) { t.Ctx.DrawRotate(t.Pic.get(), 20, 30, 0.0, 100); }, TUsed::Own, T(20, 30), TAfter::AsUsed },
        { "DrawFrameRotate", [](VXContext& t) { t.Ctx.DrawFrameRotate(t.Frames.get(), 0, 50, 60, 0, { 0.5f, 0.5f }, 100); },
            TUsed::Own, T(52, 63), TAfter::AsUsed },
        { "DrawScaleRotate", [](VXContext& t) { t.Ctx.DrawScaleRotate(t.Pic.get(), 20, 30, 2, 2, 0, 100); }, TUsed::Own, T(25, 32), TAfter::AsUsed },
        { "DrawFrameScaleRotate", [](VXContext& t) { t.Ctx.DrawFrameScaleRotate(t.Frames.get(), 0, 50, 60, 2, 2, 0, { 0, 0 }, 100); },
            TUsed::Own, S(2, 2) * T(54, 66), TAfter::AsUsed },
        { "DrawOnLineY", [](VXContext& t) { t.Ctx.DrawOnLineY(t.Pic.get(), 20, 30, {}, { 1, 1 }, &t.Lines, 0, 100); },
            TUsed::Own, T(20, 30), TAfter::AsUsed },
        { "DrawSkew(GPU)", [](VXContext& t) { t.Ctx.DrawSkew(t.Pic.get(), { 20, 30 }, { 0, 0 }, { 30, 0 }, 100); },
            TUsed::Identity, {}, TAfter::Identity },
        { "DrawSkew(0, 0)", [](VXContext& t) { t.Ctx.DrawSkew(t.Pic.get(), { 20, 30 }, { 5, 2 }, { 0, 0 }, 100); },
            TUsed::Own, T(20, 30), TAfter::AsUsed },
        { "DrawOnLineX", [](VXContext& t) { t.Ctx.DrawOnLineX(t.Pic.get(), 20, 30, {}, { 1, 1 }, &t.Lines, 0, 100, nullptr); },
            TUsed::OwnThenCurrent, T(20, 30), TAfter::AsUsed },
        { "DrawOnLineX(flip)", [](VXContext& t) { t.Ctx.DrawOnLineX(t.Pic.get(), 20, 30, {}, { -1, 1 }, &t.Lines, 0, 100, &t.Mask); },
            TUsed::OwnThenCurrent, S(-1, 1) * T(30, 30), TAfter::AsUsed },
        { "Line", [](VXContext& t) { t.Ctx.Line(1, 2, 3, 4, 2, 0xFF, 60); }, TUsed::Current, {}, TAfter::Unchanged },
        { "NormalDrawDib", [](VXContext& t) { t.Ctx.NormalDrawDib(t.Pic.get(), { 1, 2 }, { 0, 0 }, { 10, 4 }, 1); }, TUsed::Current, {}, TAfter::Unchanged },
        { "NormalDrawFrame", [](VXContext& t) { t.Ctx.NormalDrawFrame(t.Frames.get(), { 1, 2 }, 0, 1); }, TUsed::Current, {}, TAfter::Unchanged },
        { "DrawSkewMultiply", [](VXContext& t) { t.Ctx.DrawSkewMultiply(t.Pic->Image(), { 0, 0 }, { 5, 0 }, { 0, 20 }, 100); },
            TUsed::Current, {}, TAfter::Unchanged },
        { "Clear", [](VXContext& t) { t.Ctx.Clear(); }, TUsed::Nothing, {}, TAfter::Unchanged },
        { "InvertRect", [](VXContext& t) { t.Ctx.InvertRect(1, 2, 3, 4); }, TUsed::Nothing, {}, TAfter::Unchanged },
    };
    // A matrix that turns, so that "own then current" differs from the reverse.
    const TMatrix current = R(90) * T(5, 7);
    for (const TStateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with no records and the same current matrix, so earlier cases cannot
        // affect it even though AsUsed operations leave their own matrix behind.
        Rec->ClearRecords();
        Rec->SetMatrix(current);
        c.Op(*this);
        TMatrix used;
        switch (c.Used) {
        case TUsed::Identity:
            used = TMatrix {};
            break;
        case TUsed::Current:
            used = current;
            break;
        case TUsed::Own:
            used = c.Own;
            break;
        // The operation's own placement is applied first and the caller's turn and shift
        // afterwards. Because current contains a 90° turn, swapping the order would give a
        // different matrix and fail the check.
        case TUsed::OwnThenCurrent:
            used = c.Own * current;
            break;
        // Clear and InvertRect are not checked for a drawing matrix; only the matrix they leave
        // behind is compared.
        case TUsed::Nothing:
            break;
        }
        if (c.Used != TUsed::Nothing) {
            ASSERT_FALSE(Records().empty());
            for (const TRecord& r : Records())
                EXPECT_TRUE(MatrixNear(r.Matrix, used)) << ::testing::PrintToString(r.Matrix) << " expected " << ::testing::PrintToString(used);
        }
        // Resolves TAfter against this case: the identity, the caller's matrix unchanged, or
        // whatever matrix the records were checked against.
        const TMatrix after = c.After == TAfter::Identity ? TMatrix {} : c.After == TAfter::Unchanged ? current : used;
        EXPECT_TRUE(MatrixNear(Rec->Matrix(), after)) << ::testing::PrintToString(Rec->Matrix()) << " expected "
                                                      << ::testing::PrintToString(after);
    }
}

// Off the GPU canvas, a shear is one bitmap draw under a shear matrix that maps straight to pt.
// The T(3, 3) set beforehand plays no part, and the identity is left afterwards.
TEST_F(VXContext, ShearOffTheGpuCanvasSetsItsShearThenTheIdentity)
{
    TGpuCanvas gpu(false);
    Rec->SetMatrix(T(3, 3));
    Ctx.DrawSkew(Pic.get(), { 20, 30 }, { 4, 2 }, { 45, 30 }, 50);
    const TRecord& r = Only();
    // The first angle (45°) gives the horizontal factor tan 45° = 1, the second (30°) the vertical
    // factor. For source (0, 0) with orgPt (4, 2) the expected device point is (20 − 2, 30 − 4 ·
    // 0.577) ≈ (18, 27.69).
    const float tx = 1, ty = float(std::tan(std::numbers::pi / 6));
    // (u, v) goes to (pt.X + u + tx (v − orgPt.Y), pt.Y + v + ty (u − orgPt.X)).
    for (TPointF p : { TPointF { 0, 0 }, TPointF { 10, 0 }, TPointF { 0, 4 }, TPointF { 7, 3 } }) {
        const TPointF q = r.Matrix.Map(p);
        EXPECT_NEAR(q.X, 20 + p.X + tx * (p.Y - 2), kEps);
        EXPECT_NEAR(q.Y, 30 + p.Y + ty * (p.X - 4), kEps);
    }
    // The source rectangle stops one pixel short of the 10 x 4 picture while Dst keeps the full
    // size, so the last row and column are stretched over the edge.
    EXPECT_EQ(r.Src, (TRectF { 0, 0, 9, 3 })) << "one pixel short";
    EXPECT_EQ(r.Dst, (TRectF { 0, 0, 10, 4 }));
    EXPECT_FALSE(r.HighSpeed);
    // The word opacity 50 becomes the fraction 0.5.
    EXPECT_FLOAT_EQ(r.Opacity, 0.5f);
    EXPECT_TRUE(Rec->Matrix().IsIdentity());
}

namespace {

struct TCoverCase {
    const char* Name;
    std::function<void(VXContext&)> Op;
    // The record's bounds on the canvas: its Dst mapped through its matrix.
    TRectF Covered; // the drawn rectangle on the canvas
    // Shows mirroring and turning. For a flip in x, the source's top-left lands on the right edge
    // of Covered.
    TPointF TopLeftLandsAt; // where the source's top-left corner goes
    TRectF Src;
    bool HighSpeed;
};

} // namespace

TEST_F(VXContext, CoveredRectanglesOfFlipsFramesRotationsAndScales)
{
    // Worked case "DrawRotate 90": the 10 x 4 picture at (0, 0) turns about its centre (5, 2) into
    // a 4 x 10 block, x 3..7 and y −3..7. Its top-left moves to (7, −3), a clockwise turn with y
    // pointing down.
    const TCoverCase cases[] = {
        // Flips mirror in place.
        { "DrawDib", [](VXContext& t) { t.Ctx.DrawDib(t.Pic.get(), { 20, 30 }, { 0, 0 }, { 10, 4 }, { 1, 1 }, 100); },
            { 20, 30, 30, 34 }, { 20, 30 }, { 0, 0, 10, 4 }, true },
        { "DrawDib flip x", [](VXContext& t) { t.Ctx.DrawDib(t.Pic.get(), { 20, 30 }, { 0, 0 }, { 10, 4 }, { -1, 1 }, 100); },
            { 20, 30, 30, 34 }, { 30, 30 }, { 0, 0, 10, 4 }, true },
        { "DrawDib flip y", [](VXContext& t) { t.Ctx.DrawDib(t.Pic.get(), { 20, 30 }, { 0, 0 }, { 10, 4 }, { 1, -1 }, 100); },
            { 20, 30, 30, 34 }, { 20, 34 }, { 0, 0, 10, 4 }, true },
        { "DrawDib flip both", [](VXContext& t) { t.Ctx.DrawDib(t.Pic.get(), { 20, 30 }, { 0, 0 }, { 10, 4 }, { -1, -1 }, 100); },
            { 20, 30, 30, 34 }, { 30, 34 }, { 0, 0, 10, 4 }, true },
        { "DrawDib part", [](VXContext& t) { t.Ctx.DrawDib(t.Pic.get(), { 20, 30 }, { 2, 1 }, { 5, 2 }, { 1, 1 }, 100); },
            { 20, 30, 25, 32 }, { 20, 30 }, { 2, 1, 7, 3 }, true },
        // Frames: pt is the untrimmed box's top-left; mirrored frames use flipOffset.
        { "DrawFrame", [](VXContext& t) { t.Ctx.DrawFrame(t.Frames.get(), { 50, 60 }, 0, { 1, 1 }, 100); },
            { 52, 63, 62, 73 }, { 52, 63 }, { 0, 0, 10, 10 }, true },
        { "DrawFrame flip x", [](VXContext& t) { t.Ctx.DrawFrame(t.Frames.get(), { 50, 60 }, 0, { -1, 1 }, 100); },
            { 54, 63, 64, 73 }, { 64, 63 }, { 0, 0, 10, 10 }, true },
        { "DrawFrame flip y", [](VXContext& t) { t.Ctx.DrawFrame(t.Frames.get(), { 50, 60 }, 0, { 1, -1 }, 100); },
            { 52, 63, 62, 73 }, { 52, 73 }, { 0, 0, 10, 10 }, true },
        { "DrawFrame untrimmed", [](VXContext& t) { t.Ctx.DrawFrame(t.Frames.get(), { 50, 60 }, 1, { -1, 1 }, 100); },
            { 50, 60, 62, 68 }, { 62, 60 }, { 10, 0, 22, 8 }, true },
        { "DrawFrame without table", [](VXContext& t) { t.Ctx.DrawFrame(t.Pic.get(), { 50, 60 }, 3, { 1, 1 }, 100); },
            { 50, 60, 60, 64 }, { 50, 60 }, { 0, 0, 10, 4 }, true },
        // Parts of frames (the track bar's two uses, and their mirrored forms).
        { "DrawFrameEx below row 3", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Frames.get(), { 50, 63 }, 1, { 0, 3 }, { 12, 5 }, { 1, 1 }, 100); },
            { 50, 63, 62, 68 }, { 50, 63 }, { 10, 3, 22, 8 }, true },
        { "DrawFrameEx left of column 5", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Frames.get(), { 50, 60 }, 1, { 0, 0 }, { 5, 8 }, { 1, 1 }, 100); },
            { 50, 60, 55, 68 }, { 50, 60 }, { 10, 0, 15, 8 }, true },
        { "DrawFrameEx cut at the frame's edge", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Frames.get(), { 50, 63 }, 1, { 0, 3 }, { 20, 8 }, { 1, 1 }, 100); },
            { 50, 63, 62, 68 }, { 50, 63 }, { 10, 3, 22, 8 }, true },
        { "DrawFrameEx mirrored cut", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Frames.get(), { 50, 63 }, 1, { 0, 3 }, { 20, 8 }, { -1, 1 }, 100); },
            { 58, 63, 70, 68 }, { 70, 63 }, { 10, 3, 22, 8 }, true },
        { "DrawFrameEx trimmed whole box", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Frames.get(), { 50, 60 }, 0, { 0, 0 }, { 16, 16 }, { 1, 1 }, 100); },
            { 52, 63, 62, 73 }, { 52, 63 }, { 0, 0, 10, 10 }, true },
        { "DrawFrameEx trimmed mirrored", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Frames.get(), { 50, 60 }, 0, { 0, 0 }, { 16, 16 }, { -1, 1 }, 100); },
            { 54, 63, 64, 73 }, { 64, 63 }, { 0, 0, 10, 10 }, true },
        { "DrawFrameEx without table", [](VXContext& t) { t.Ctx.DrawFrameEx(t.Pic.get(), { 50, 60 }, 0, { 2, 1 }, { 4, 3 }, { 1, 1 }, 100); },
            { 50, 60, 54, 63 }, { 50, 60 }, { 2, 1, 6, 4 }, true },
        // Rotations, interpolated, from a source one pixel short.
        { "DrawRotate 90", [](VXContext& t) { t.Ctx.DrawRotate(t.Pic.get(), 0, 0, 90.0, 100); },
            { 3, -3, 7, 7 }, { 7, -3 }, { 0, 0, 9, 3 }, false },
        { "DrawRotate 90 about the top-left", [](VXContext& t) { t.Ctx.DrawRotate(t.Pic.get(), 20, 30, { 1, 1 }, { 0, 0 }, 90.0, 100); },
            { 16, 30, 20, 40 }, { 20, 30 }, { 0, 0, 9, 3 }, false },
        { "DrawRotate mirrored", [](VXContext& t) { t.Ctx.DrawRotate(t.Pic.get(), 20, 30, { -1, 1 }, { 0.5f, 0.5f }, 0.0, 100); },
            { 20, 30, 30, 34 }, { 30, 30 }, { 0, 0, 9, 3 }, false },
        { "DrawFrameRotate", [](VXContext& t) { t.Ctx.DrawFrameRotate(t.Frames.get(), 0, 50, 60, 0, { 0.5f, 0.5f }, 100); },
            { 52, 63, 62, 73 }, { 52, 63 }, { 0, 0, 9, 9 }, false },
        { "DrawFrameRotate mirrored about the pivot", [](VXContext& t) { t.Ctx.DrawFrameRotate(t.Frames.get(), 0, 50, 60, 0, { 0.5f, 0.5f }, 100, { -1, 1 }); },
            { 54, 63, 64, 73 }, { 64, 63 }, { 0, 0, 9, 9 }, false },
        { "DrawFrameRotate 90", [](VXContext& t) { t.Ctx.DrawFrameRotate(t.Frames.get(), 0, 50, 60, 90, { 0.5f, 0.5f }, 100); },
            { 53, 62, 63, 72 }, { 63, 62 }, { 0, 0, 9, 9 }, false },
        // Scales: the whole source for DrawScaleRotate, one pixel short elsewhere.
        { "DrawScaleRotate x2", [](VXContext& t) { t.Ctx.DrawScaleRotate(t.Square.get(), 0, 0, 2, 2, 0, 100); },
            { -5, -5, 15, 15 }, { -5, -5 }, { 0, 0, 10, 10 }, false },
        { "DrawScaleRotate about the top-left", [](VXContext& t) { t.Ctx.DrawScaleRotate(t.Square.get(), 20, 30, 2, 3, 0, { 1, 1 }, { 0, 0 }, 100); },
            { 20, 30, 40, 60 }, { 20, 30 }, { 0, 0, 10, 10 }, false },
        { "DrawScaleRotate scaled then turned", [](VXContext& t) { t.Ctx.DrawScaleRotate(t.Pic.get(), 0, 0, 2, 1, 90, 100); },
            { 3, -8, 7, 12 }, { 7, -8 }, { 0, 0, 10, 4 }, false },
        { "DrawScaleRotate mirrored about the pivot", [](VXContext& t) { t.Ctx.DrawScaleRotate(t.Pic.get(), 20, 30, 1, 1, 0, { -1, 1 }, { 0, 0 }, 100); },
            { 10, 30, 20, 34 }, { 20, 30 }, { 0, 0, 10, 4 }, false },
        { "DrawFrameScaleRotate about the box's top-left", [](VXContext& t) { t.Ctx.DrawFrameScaleRotate(t.Frames.get(), 0, 50, 60, 2, 2, 0, { 0, 0 }, 100); },
            { 54, 66, 74, 86 }, { 54, 66 }, { 0, 0, 9, 9 }, false },
        { "DrawFrameScaleRotate about the centre", [](VXContext& t) { t.Ctx.DrawFrameScaleRotate(t.Frames.get(), 0, 50, 60, 2, 2, 0, { 0.5f, 0.5f }, 100); },
            { 46, 58, 66, 78 }, { 46, 58 }, { 0, 0, 9, 9 }, false },
        { "DrawFrameScaleRotate scales after turning", [](VXContext& t) { t.Ctx.DrawFrameScaleRotate(t.Frames.get(), 1, 0, 0, 2, 1, 90, { 0, 0 }, 100); },
            { -16, 0, 0, 12 }, { 0, 0 }, { 10, 0, 21, 7 }, false },
        { "DrawScale x2", [](VXContext& t) { t.Ctx.DrawScale(t.Square.get(), 0, 0, 2, 2, 100, { 0.5f, 0.5f }, { 1, 1 }); },
            { -5, -5, 15, 15 }, { -5, -5 }, { 0, 0, 9, 9 }, false },
        { "DrawScale ignores its flip", [](VXContext& t) { t.Ctx.DrawScale(t.Square.get(), 0, 0, 2, 2, 100, { 0.5f, 0.5f }, { -1, -1 }); },
            { -5, -5, 15, 15 }, { -5, -5 }, { 0, 0, 9, 9 }, false },
        { "DrawScale about the top-left", [](VXContext& t) { t.Ctx.DrawScale(t.Square.get(), 20, 30, 0.5f, 0.5f, 100, { 0, 0 }, { 1, 1 }); },
            { 20, 30, 25, 35 }, { 20, 30 }, { 0, 0, 9, 9 }, false },
    };
    // Every case must make exactly one DrawBitmap record at full opacity, since every call passes
    // 100.
    for (const TCoverCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Rec->ClearRecords();
        c.Op(*this);
        ASSERT_EQ(Records().size(), 1u);
        const TRecord& r = Records()[0];
        EXPECT_EQ(r.Op, TOp::DrawBitmap);
        EXPECT_TRUE(RectNear(r.DeviceBounds(), c.Covered)) << ::testing::PrintToString(r.DeviceBounds());
        // Mapping Dst's top-left rather than reading the bounds tells a mirrored draw from an
        // unmirrored one with the same covered rectangle.
        const TPointF topLeft = r.Matrix.Map({ r.Dst.Left, r.Dst.Top });
        EXPECT_TRUE(Near(topLeft.X, c.TopLeftLandsAt.X) && Near(topLeft.Y, c.TopLeftLandsAt.Y)) << ::testing::PrintToString(topLeft);
        EXPECT_EQ(r.Src, c.Src);
        EXPECT_EQ(r.HighSpeed, c.HighSpeed);
        EXPECT_FLOAT_EQ(r.Opacity, 1);
    }
}

// −90° and 270° must give the same matrix. The first record covers (23, 27)-(27, 37): the 10 x 4
// picture at (20, 30) turned about its centre (25, 32).
TEST_F(VXContext, NegativeAnglesTurnAsTheirFullTurnCounterparts)
{
    Ctx.DrawRotate(Pic.get(), 20, 30, -90.0, 100);
    // DrawRotate leaves its own matrix on the canvas (AsUsed), so reading the canvas after each
    // call captures that call's rotation.
    const TMatrix minus90 = Rec->Matrix();
    Ctx.DrawRotate(Pic.get(), 20, 30, 270.0, 100);
    EXPECT_TRUE(MatrixNear(minus90, Rec->Matrix()));
    EXPECT_TRUE(RectNear(Records()[0].DeviceBounds(), { 23, 27, 27, 37 }));
}

// Every call here must return before recording anything or touching the matrix, so the caller's
// T(1, 2) survives each early exit.
TEST_F(VXContext, NothingIsDrawnForAbsentPicturesAndMissingFrames)
{
    // A TDibObject with no bitmap assigned; calls that receive it must behave like calls given
    // nullptr.
    const TDibObject empty;
    const TMatrix current = T(1, 2);
    Rec->SetMatrix(current);
    const std::function<void()> ops[] = {
        [&] { Ctx.DrawDib(nullptr, 1, 2, 100); },
        [&] { Ctx.DrawDib(&empty, 1, 2, 100); },
        [&] { Ctx.DrawRotate(&empty, 1, 2, 30.0, 100); },
        [&] { Ctx.DrawScaleRotate(nullptr, 1, 2, 2, 2, 0, 100); },
        [&] { Ctx.DrawSkew(&empty, { 1, 2 }, { 0, 0 }, { 10, 0 }, 100); },
        [&] { Ctx.DrawSkewMultiply(nullptr, { 1, 2 }, { 0, 0 }, { 10, 0 }, 100); },
        [&] { Ctx.DrawOnLineX(&empty, 1, 2, {}, { 1, 1 }, &Lines, 0, 100, nullptr); },
        [&] { Ctx.DrawOnLineX(Pic.get(), 1, 2, {}, { 1, 1 }, nullptr, 0, 100, nullptr); },
        [&] { Ctx.DrawOnLineY(Pic.get(), 1, 2, {}, { 1, 1 }, nullptr, 0, 100); },
        [&] { Ctx.NormalDrawDib(&empty, { 1, 2 }, { 0, 0 }, { 3, 3 }, 1); },
        // A picture with a frame table draws nothing for an index without entry.
        [&] { Ctx.DrawFrame(Frames.get(), { 1, 2 }, 2, { 1, 1 }, 100); },
        [&] { Ctx.DrawFrame(Frames.get(), { 1, 2 }, -1, { 1, 1 }, 100); },
        [&] { Ctx.NormalDrawFrame(Frames.get(), { 1, 2 }, 7, 1); },
        [&] { Ctx.DrawFrameEx(Frames.get(), { 1, 2 }, 2, { 0, 0 }, { 4, 4 }, { 1, 1 }, 100); },
        [&] { Ctx.DrawFrameRotate(Frames.get(), 2, 1, 2, 0, { 0.5f, 0.5f }, 100); },
        [&] { Ctx.DrawFrameScaleRotate(Frames.get(), -1, 1, 2, 1, 1, 0, { 0.5f, 0.5f }, 100); },
        // The rotating frame draws need a frame table.
        [&] { Ctx.DrawFrameRotate(Pic.get(), 0, 1, 2, 0, { 0.5f, 0.5f }, 100); },
        [&] { Ctx.DrawFrameScaleRotate(Pic.get(), 0, 1, 2, 1, 1, 0, { 0.5f, 0.5f }, 100); },
        // A part that starts past the frame, or a negative size.
        [&] { Ctx.DrawFrameEx(Frames.get(), { 1, 2 }, 1, { 0, 9 }, { 12, 5 }, { 1, 1 }, 100); },
        [&] { Ctx.DrawFrameEx(Frames.get(), { 1, 2 }, 1, { 0, 0 }, { -1, 5 }, { 1, 1 }, 100); },
    };
    // The lambdas have no names, so the index in the trace identifies a failing call.
    for (size_t i = 0; i < std::size(ops); ++i) {
        SCOPED_TRACE(i);
        ops[i]();
        EXPECT_TRUE(Records().empty());
        EXPECT_EQ(Rec->Matrix(), current);
    }
}

// Word overloads take a percentage (50 → 0.5), while NormalDrawDib takes a fraction (0.25 stays
// 0.25). FillRect's opacity 0 is kept as given and does not change the recorded colour's alpha.
TEST_F(VXContext, OpacityIsAPercentageForWordsAndAFractionForSingles)
{
    Ctx.DrawDib(Pic.get(), 0, 0, 50);
    Ctx.DrawRotate(Pic.get(), 0, 0, 10.0, 100);
    Ctx.NormalDrawDib(Pic.get(), { 0, 0 }, { 0, 0 }, { 10, 4 }, 0.25f);
    Ctx.FillRect({ 0, 0, 5, 5 }, 0x0000FF, 0);
    Ctx.Line(0, 0, 5, 5, 2, 0x00FF00, 60);
    ASSERT_EQ(Records().size(), 5u);
    EXPECT_FLOAT_EQ(Records()[0].Opacity, 0.5f);
    EXPECT_FLOAT_EQ(Records()[1].Opacity, 1);
    EXPECT_FLOAT_EQ(Records()[2].Opacity, 0.25f);
    EXPECT_FLOAT_EQ(Records()[3].Opacity, 0);
    EXPECT_EQ(Records()[3].Color, 0xFFFF0000u) << "TColor red in the low byte, drawn opaque";
    EXPECT_FLOAT_EQ(Records()[4].Opacity, 0.6f);
    EXPECT_EQ(Records()[4].Thickness, 2);
    // TColor 0x00FF00 has green in the middle byte, which is the same byte in ARGB, so only the
    // alpha changes: 0xFF00FF00.
    EXPECT_EQ(Records()[4].Color, 0xFF00FF00u);
}

// Line draws with whatever dash, cap and join the canvas stroke holds. Rectangle sets flat caps
// and mitre joins but keeps the dash, and draws LineWidth separate one-pixel rings.
TEST_F(VXContext, LineKeepsTheDashCapAndJoinRectangleSetsItsOwn)
{
    Rec->Stroke().SetDash(TStrokeDash::Dot);
    Rec->Stroke().Cap = TStrokeCap::Round;
    Rec->Stroke().Join = TStrokeJoin::Round;
    Ctx.Line(0, 0, 10, 0, 3, 0, 100);
    Ctx.Rectangle(0, 0, 10, 10, 3, 0x123456, 100);
    ASSERT_EQ(Records().size(), 4u);
    EXPECT_EQ(Records()[0].Dash, TStrokeDash::Dot);
    EXPECT_EQ(Records()[0].Cap, TStrokeCap::Round);
    EXPECT_EQ(Records()[0].Thickness, 3);
    // Ring centres sit on half pixels so each one-pixel line covers whole pixels. Ring 0 spans
    // 0.5..9.5 and paints columns 0 through 9, and each next ring is inset by one.
    const TRectF rings[] = { { 0.5f, 0.5f, 9.5f, 9.5f }, { 1.5f, 1.5f, 8.5f, 8.5f }, { 2.5f, 2.5f, 7.5f, 7.5f } };
    for (int i = 0; i < 3; ++i) {
        const TRecord& r = Records()[1 + i];
        EXPECT_EQ(r.Op, TOp::DrawRect);
        EXPECT_EQ(r.Dst, rings[i]) << "the one-pixel outline of the rectangle inset by " << i;
        EXPECT_EQ(r.Thickness, 1);
        EXPECT_EQ(r.Cap, TStrokeCap::Flat);
        EXPECT_EQ(r.Join, TStrokeJoin::Miter);
        EXPECT_EQ(r.Dash, TStrokeDash::Dot) << "the dash stays as the stroke has it";
        // TColor 0x123456 holds red 0x56, green 0x34 and blue 0x12, so the ARGB value reverses the
        // bytes and adds opaque alpha: 0xFF563412.
        EXPECT_EQ(r.Color, 0xFF563412u);
    }
    Rec->ClearRecords();
    Ctx.Rectangle(TPointF { 1, 2 }, 5, 6, 0, 0, 100);
    EXPECT_TRUE(Records().empty()) << "LineWidth 0 draws nothing";
}

// On the GPU canvas, a shear with a horizontal angle is drawn as one identity-matrix draw per
// source row, four for the 10 x 4 picture.
TEST_F(VXContext, ShearOnTheGpuCanvasGoesRowByRowWithTheHorizontalShearOnly)
{
    TGpuCanvas gpu(true);
    // Both angles set: the rows are used, and the vertical shear only moves
    // every row by the same −ty × orgPt.X.
    Ctx.DrawSkew(Pic.get(), { 20, 30 }, { 4, 2 }, { 45, 45 }, 100);
    ASSERT_EQ(Records().size(), 4u);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const TRecord& rec = Records()[r];
        EXPECT_TRUE(rec.Matrix.IsIdentity());
        EXPECT_EQ(rec.Src, (TRectF { 0, float(r), 9, float(r + 1) })) << "rows one pixel short";
        // Row r moves right by tan 45° · (r − orgPt.Y) = r − 2 and up by 4. Row 0 therefore spans
        // x 18..28 and y 26..27.
        EXPECT_TRUE(RectNear(rec.Dst, { 20.f + (r - 2), 30.f + r - 4, 30.f + (r - 2), 31.f + r - 4 })) << ::testing::PrintToString(rec.Dst);
        EXPECT_FALSE(rec.HighSpeed);
    }
}

// With only a vertical angle, the picture is drawn per column instead: ten columns, each moved
// down by tan 45° · (c − 5). Column 0 lands at y 25..29, column 9 at y 34..38.
TEST_F(VXContext, ShearOnTheGpuCanvasGoesColumnByColumnForAVerticalShear)
{
    TGpuCanvas gpu(true);
    Ctx.DrawSkew(Pic.get(), { 20, 30 }, { 5, 0 }, { 0, 45 }, 100);
    ASSERT_EQ(Records().size(), 10u);
    for (int c = 0; c < 10; ++c) {
        SCOPED_TRACE(c);
        const TRecord& rec = Records()[c];
        EXPECT_EQ(rec.Src, (TRectF { float(c), 0, float(c + 1), 3 })) << "columns one pixel short";
        EXPECT_TRUE(RectNear(rec.Dst, { 20.f + c, 30.f + (c - 5), 21.f + c, 34.f + (c - 5) })) << ::testing::PrintToString(rec.Dst);
    }
    EXPECT_TRUE(Rec->Matrix().IsIdentity());
}

// DrawSkewMultiply draws under the caller's T(100, 50) and leaves it in place; the shear lives
// only in each row's Dst.
TEST_F(VXContext, SkewMultiplyDrawsUnderTheCallersMatrix)
{
    const TMatrix caller = T(100, 50);
    Rec->SetMatrix(caller);
    TBitmap bm(6, 3);
    Ctx.DrawSkewMultiply(&bm, { 0, 0 }, { 0, 1.5f }, { 45, 0 }, 100);
    ASSERT_EQ(Records().size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const TRecord& rec = Records()[r];
        EXPECT_EQ(rec.Matrix, caller);
        // With orgPt.Y = 1.5 and tan 45° = 1, row r shifts by r − 1.5, so row 0 spans x −1.5..4.5
        // and row 2 spans 0.5..6.5.
        EXPECT_TRUE(RectNear(rec.Dst, { r - 1.5f, float(r), r + 4.5f, r + 1.f })) << ::testing::PrintToString(rec.Dst);
    }
    Rec->ClearRecords();
    // With both angles zero there is a single plain draw: the source one pixel short (5 x 2 of 6 x
    // 3), the full 6 x 3 at pt, and orgPt unused.
    Ctx.DrawSkewMultiply(&bm, { 2, 3 }, { 3, 0 }, { 0, 0 }, 40);
    const TRecord& whole = Only();
    EXPECT_EQ(whole.Src, (TRectF { 0, 0, 5, 2 }));
    EXPECT_EQ(whole.Dst, (TRectF { 2, 3, 8, 6 }));
    EXPECT_EQ(whole.Matrix, caller);
    EXPECT_EQ(Rec->Matrix(), caller);
}

// The table index for column or row i is (i + Delta) reduced into 0..2047. For example, 4095 =
// 2048 + 2047, −2049 = −2 · 2048 + 2047, and INT32_MAX = 2^31 − 1 all start at 2047 and wrap to 0
// on the next column.
TEST_F(VXContext, LineWiseDrawsReadTheTableModulo2048)
{
    struct TCase {
        int32_t Delta;
        int Expected[3]; // the table index read for columns 0, 1, 2
    };
    const TCase cases[] = {
        { 0, { 0, 1, 2 } },
        { 2047, { 2047, 0, 1 } },
        { 4095, { 2047, 0, 1 } },
        { -1, { 2047, 0, 1 } }, // negative deltas wrap as well
        { -2049, { 2047, 0, 1 } },
        { INT32_MAX, { 2047, 0, 1 } },
    };
    // An identity table, so the offset a draw applies equals the index it read and the expected
    // indices can be compared directly with Dst.
    for (int i = 0; i < 2049; ++i)
        Lines[i] = int16_t(i);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Delta);
        Rec->ClearRecords();
        Rec->SetMatrix({});
        Ctx.DrawOnLineX(Pic.get(), 0, 0, {}, { 1, 1 }, &Lines, c.Delta, 100, nullptr);
        ASSERT_EQ(Records().size(), 10u);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(Records()[col].Dst.Top, float(c.Expected[col]));
        Rec->ClearRecords();
        Ctx.DrawOnLineY(Pic.get(), 0, 0, {}, { 1, 1 }, &Lines, c.Delta, 100);
        ASSERT_EQ(Records().size(), 4u);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(Records()[row].Dst.Left, float(c.Expected[row]));
    }
}

// Each column of DrawOnLineX is moved by Lines[5 + c]. Column 0 reads Lines[5] = 2 and lands at y
// 2..6 at opacity 0.8; column 5 reads Lines[10] = 0 at opacity 0.8 · 0.5 = 0.4.
TEST_F(VXContext, LineWiseDrawsMoveEachColumnOrRow)
{
    // A mask range of 0..1 makes the shaping factor fall linearly from 1 at column 0, which the
    // opacity expectation below relies on.
    Mask.MinPos = 0;
    Mask.MaxPos = 1;
    Ctx.DrawOnLineX(Pic.get(), 20, 30, { 9, 9, 9, 9 }, { 1, 1 }, &Lines, 5, 80, &Mask);
    ASSERT_EQ(Records().size(), 10u);
    for (int c = 0; c < 10; ++c) {
        SCOPED_TRACE(c);
        const TRecord& r = Records()[c];
        const float d = float(Lines[5 + c]);
        EXPECT_EQ(r.Src, (TRectF { float(c), 0, float(c + 1), 3 })) << "one pixel short";
        EXPECT_EQ(r.Dst, (TRectF { float(c), d, float(c + 1), d + 4 }));
        EXPECT_NEAR(r.Opacity, 0.8f * (1 - c / 10.f), 1e-6) << "the rate shaped by the mask at c / W";
        EXPECT_TRUE(r.HighSpeed);
    }
    Rec->ClearRecords();
    // DrawOnLineY has no mask, so every row keeps the full 0.8. The y mirror is carried by the
    // matrix S(1, −1) * T(20, 34), which flips the 4-tall picture within rows 30..34.
    Ctx.DrawOnLineY(Pic.get(), 20, 30, {}, { 1, -1 }, &Lines, 5, 80);
    ASSERT_EQ(Records().size(), 4u);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const TRecord& rec = Records()[r];
        const float d = float(Lines[5 + r]);
        EXPECT_EQ(rec.Src, (TRectF { 0, float(r), 9, float(r + 1) }));
        EXPECT_EQ(rec.Dst, (TRectF { d, float(r), d + 10, float(r + 1) }));
        EXPECT_FLOAT_EQ(rec.Opacity, 0.8f);
        // In local coordinates row r keeps its own y; the mirror comes only from the matrix, which
        // replaces whatever the canvas held before.
        EXPECT_TRUE(MatrixNear(rec.Matrix, S(1, -1) * T(20, 34))) << "mirrored in place, the current matrix replaced";
    }
}

// DrawOn copies the context's whole 200 x 200 bitmap to (5, 6) under the other canvas's own matrix
// T(1, 1). DrawStretchOn fits the same bitmap into 20 x 30 with HighSpeed off.
TEST_F(VXContext, SurfaceDrawsOntoAnotherCanvas)
{
    TRecordingCanvas other(10, 10);
    other.SetMatrix(T(1, 1));
    Ctx.DrawOn(other, 5, 6, 0.5f);
    Ctx.DrawStretchOn(other, 5, 6, 20, 30, 1);
    ASSERT_EQ(other.Records().size(), 2u);
    EXPECT_EQ(other.Records()[0].Src, (TRectF { 0, 0, 200, 200 }));
    EXPECT_EQ(other.Records()[0].Dst, (TRectF { 5, 6, 205, 206 }));
    EXPECT_EQ(other.Records()[0].Bitmap, Ctx.Bitmap());
    EXPECT_EQ(other.Records()[0].Matrix, T(1, 1));
    EXPECT_EQ(other.Records()[1].Dst, (TRectF { 5, 6, 25, 36 }));
    EXPECT_FALSE(other.Records()[1].HighSpeed);
    // A context created from nullptr has no bitmap, so both calls must record nothing on the other
    // canvas.
    auto none = TVXDibContext::CreateFrom(nullptr);
    none->DrawOn(other, 0, 0, 1);
    none->DrawStretchOn(other, 0, 0, 1, 1, 1);
    EXPECT_EQ(other.Records().size(), 2u) << "nothing without a bitmap";
}

TEST_F(VXContext, ScrollContentDrawsTheOldSurfaceOnePixelShortOntoANewOne)
{
    std::vector<TRecordingCanvas*> made;
    TBitmap* madeFor = nullptr;
    // The factory stands in for canvas creation so the canvas ScrollContent makes is a recording
    // one that the test can inspect.
    Ctx.SetCanvasFactory([&](TBitmap& bm, TCanvasQuality) {
        auto c = std::make_unique<TRecordingCanvas>(bm.Width(), bm.Height());
        made.push_back(c.get());
        madeFor = &bm;
        return c;
    });
    TBitmap* old = Ctx.Bitmap();
    // Moves the content by (−3, 7): a new owned 200 x 200 bitmap gets a fresh canvas, which is
    // cleared and then given the old bitmap drawn at the shifted position.
    Ctx.ScrollContent(-3, 7);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Ctx.Canvas(), made[0]);
    EXPECT_EQ(Ctx.Bitmap(), madeFor);
    EXPECT_NE(Ctx.Bitmap(), old);
    EXPECT_TRUE(Ctx.OwnBitmap());
    EXPECT_EQ(Ctx.Bitmap()->Width(), 200);
    const auto& recs = made[0]->Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].Op, TOp::Clear);
    EXPECT_EQ(recs[0].Color, 0u);
    // The source stops one pixel short (199 x 199) while Dst keeps the full 200 x 200 shifted by
    // (−3, 7), so the drawn area runs from −3 to 197 horizontally and from 7 to 207 vertically.
    EXPECT_EQ(recs[1].Src, (TRectF { 0, 0, 199, 199 }));
    EXPECT_EQ(recs[1].Dst, (TRectF { -3, 7, 197, 207 }));
    EXPECT_FALSE(recs[1].HighSpeed);
    EXPECT_FALSE(made[0]->InScene()) << "in one scene of its own";
}

} // namespace mirelo
