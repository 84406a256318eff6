// The scrolling runs (kinds 10 and 11): the scroll step and its wrap, float
// steps below a pixel, the whole-pixel step of the vertical run, the fixed
// size across the scroll, and the two pieces by pixel probes (origin, piece
// geometry and the seam), with an origin beyond the picture.

#include "objects/vx_run.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "picture_helpers.h"
#include "platform/bitmap.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {
namespace {

using testing::ProbeColor;
using testing::ProbePicture;

class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetDibAttr(64, 64);
        Scene.SetViewTo(64, 64);
    }

    template<typename K>
    K* Place(int32_t pw, int32_t ph, int32_t w, int32_t h)
    {
        auto obj = std::make_unique<K>();
        obj->FID = int16_t(Scene.AddDib(ProbePicture(pw, ph), QString()));
        obj->SetDibObject(Scene.GetDib(obj->FID));
        obj->FWidth = w;
        obj->FHeight = h;
        obj->Fx = 10;
        obj->Fy = 20;
        return static_cast<K*>(Scene.AddObject(std::move(obj)));
    }

    void Frames(TVXObjBase& obj, int n)
    {
        TVXDibContext context(8, 8);
        for (int i = 0; i < n; ++i)
            obj.Action(context);
    }

    static std::unique_ptr<TVXDibContext> Render(TVXObjBase& obj) { return testing::RenderAlone(obj); }

    TVXScene Scene;
};

TEST_F(RunTest, TheScrollStepWrapsAtThePictureEdges)
{
    auto* run = Place<TVXObjRunHorz>(400, 2, 400, 2);
    Frames(*run, 400);
    EXPECT_EQ(run->FOriginX, 400);
    Frames(*run, 1);
    EXPECT_EQ(run->FOriginX, 1) << "401 passes the picture's width and starts again at 1";
    EXPECT_EQ(run->Org(), 1);
    run->FDelta = -2;
    Frames(*run, 1);
    EXPECT_EQ(run->FOriginX, 399) << "-1 becomes the picture's width - 1";

    auto* slow = Place<TVXObjRunHorz>(400, 2, 400, 2);
    slow->FDelta = 0.25f;
    Frames(*slow, 3);
    EXPECT_FLOAT_EQ(slow->Org(), 0.75f);
    EXPECT_EQ(slow->FOriginX, 1);
    Frames(*slow, 3);
    EXPECT_EQ(slow->FOriginX, 2) << "1.5 rounds to the even 2";

    // The vertical run counts a step of 0 as backward: it never wraps forward.
    auto* vert = Place<TVXObjRunVert>(2, 10, 2, 10);
    vert->FDelta = 3;
    Frames(*vert, 4);
    EXPECT_EQ(vert->FOriginY, 1) << "12 passes the height of 10";
    vert->FDelta = 0;
    Frames(*vert, 5);
    EXPECT_EQ(vert->FOriginY, 1);

    // Without a picture the step does not run.
    TVXObjRunHorz none;
    Frames(none, 3);
    EXPECT_EQ(none.FOriginX, 0);
}

TEST_F(RunTest, StepsFromScriptsAndTheFixedSize)
{
    TVXObjRunVert vert;
    struct TCase {
        double Set;
        double Read;
    };
    for (const TCase c : {TCase {0.6, 1}, TCase {2.5, 2}, TCase {3.5, 4}, TCase {-1.5, -2}}) {
        vert.SetValue(pcDY, c.Set, QString(), nullptr);
        double n = 0;
        QString t;
        TVXObjBase* none = nullptr;
        EXPECT_EQ(vert.GetValue(pcDY, n, t, none), TValueKind::Number);
        EXPECT_EQ(n, c.Read) << c.Set;
    }
    TVXObjRunHorz horz;
    horz.SetValue(pcDX, 0.6, QString(), nullptr);
    EXPECT_FLOAT_EQ(horz.FDelta, 0.6f);
    horz.SetValue(pcDY, 5, QString(), nullptr);
    EXPECT_FLOAT_EQ(horz.FDelta, 0.6f) << "the horizontal run has no DY";

    horz.SetSize(30, 40);
    horz.SetValue(pcHeight, 50, QString(), nullptr);
    EXPECT_EQ(horz.Width(), 30);
    EXPECT_EQ(horz.Height(), 0) << "the height stays as read";
    vert.SetSize(30, 40);
    vert.SetValue(pcWidth, 50, QString(), nullptr);
    EXPECT_EQ(vert.Width(), 0);
    EXPECT_EQ(vert.Height(), 40);

    // The step travels in the property text; a text that is no number reads 1.
    EXPECT_TRUE(horz.PropertiesToText().endsWith(QStringLiteral("DX:0.60\r")));
    EXPECT_TRUE(vert.PropertiesToText().endsWith(QStringLiteral("DY:-2.00\r")));
    vert.SetPropertyFromText(QStringLiteral("DY"), QStringLiteral("fast"));
    EXPECT_EQ(vert.FDelta, 1);
    vert.SetPropertyFromText(QStringLiteral("DX"), QStringLiteral("7"));
    EXPECT_EQ(vert.FDelta, 1);
}

TEST_F(RunTest, TwoPiecesJoinAtTheSeam)
{
    // Horizontal: an 8 x 2 picture in an 8-wide window at origin 5: picture
    // columns 5..7 first, then 0..4 starting one pixel before the first ends.
    auto* run = Place<TVXObjRunHorz>(8, 2, 8, 2);
    Frames(*run, 5);
    auto context = Render(*run);
    const TBitmap& bm = *context->Bitmap();
    EXPECT_EQ(bm.Pixel(10, 20), ProbeColor(5, 0));
    EXPECT_EQ(bm.Pixel(11, 21), ProbeColor(6, 1));
    for (int32_t c = 0; c <= 4; ++c)
        EXPECT_EQ(bm.Pixel(12 + c, 20), ProbeColor(c, 0)) << "second piece column " << c;
    EXPECT_EQ(bm.Pixel(17, 20), 0u);
    EXPECT_EQ(bm.Pixel(9, 20), 0u);

    // Vertical: a 2 x 8 picture in an 8-high window at origin 5: rows 5..7,
    // then rows 0..4 edge to edge.
    auto* vert = Place<TVXObjRunVert>(2, 8, 2, 8);
    Frames(*vert, 5);
    context = Render(*vert);
    EXPECT_EQ(context->Bitmap()->Pixel(10, 20), ProbeColor(0, 5));
    EXPECT_EQ(context->Bitmap()->Pixel(11, 22), ProbeColor(1, 7));
    for (int32_t r = 0; r <= 4; ++r)
        EXPECT_EQ(context->Bitmap()->Pixel(10, 23 + r), ProbeColor(0, r)) << "second piece row " << r;
    EXPECT_EQ(context->Bitmap()->Pixel(10, 28), 0u);

    // A mirrored run mirrors the first piece only.
    run->SetFlipX(-1);
    context = Render(*run);
    EXPECT_EQ(context->Bitmap()->Pixel(10, 20), ProbeColor(7, 0));
    EXPECT_EQ(context->Bitmap()->Pixel(12, 20), ProbeColor(0, 0)) << "the second piece is drawn over, unmirrored";
}

TEST_F(RunTest, AnOriginBeyondThePictureDrawsWhatExists)
{
    auto* run = Place<TVXObjRunHorz>(8, 2, 8, 6);
    run->FOriginY = 5; // below the picture's two rows
    Frames(*run, 2);
    auto context = Render(*run);
    for (int32_t x = 0; x < 64; ++x)
        for (int32_t y = 0; y < 64; ++y)
            ASSERT_EQ(context->Bitmap()->Pixel(x, y), 0u) << x << ", " << y;

    auto* vert = Place<TVXObjRunVert>(4, 8, 40, 8);
    vert->FOriginX = 2; // the second piece is as wide as the object, cut to the picture
    Frames(*vert, 6);
    context = Render(*vert);
    EXPECT_EQ(context->Bitmap()->Pixel(10, 22), ProbeColor(2, 0));
    EXPECT_EQ(context->Bitmap()->Pixel(11, 22), ProbeColor(3, 0));
    EXPECT_EQ(context->Bitmap()->Pixel(12, 22), 0u);
}

TEST_F(RunTest, HitTestsUseTheRectangle)
{
    auto* run = Place<TVXObjRunHorz>(8, 2, 8, 2);
    EXPECT_TRUE(run->PtInObject(10, 20));
    EXPECT_TRUE(run->PtInObject(17.9f, 21.9f));
    EXPECT_FALSE(run->PtInObject(18, 20));
    EXPECT_FALSE(run->PtInObject(10, 22));
    EXPECT_TRUE(run->IsSolidAt(0, 0));
    EXPECT_FALSE(run->IsSolidAt(8, 0));
}

} // namespace
} // namespace mirelo
