// The scroll box (kind 57): its record with member records, layout numbers,
// the glide to the centre and its centre events, flings, drag and tap
// thresholds, the linked scroll bar and its alignment, and a refused record;
// its items drawn clipped to it (groups among them), and the draw scripts of
// every shown item, in the box or not.

#include "objects/vx_scrollbox.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_draw.h"
#include "objects/vx_scale.h"
#include "objects/vx_scrollbar.h"
#include "picture_helpers.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/matrix.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace mirelo {
namespace {

class ScrollboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // A 640 x 200 horizontal box at (0, 100) with n items 100 wide whose click
    // scripts count in the box's Tag, and centre scripts noting the index.
    TVXObjScrollbox* AddBox(int n)
    {
        auto box = std::make_unique<TVXObjScrollbox>();
        box->FName = QStringLiteral("Box");
        box->Fy = 100;
        for (int i = 0; i < n; ++i) {
            auto item = std::make_unique<testing::TTestKind>();
            item->FName = QStringLiteral("Item%1").arg(i);
            item->FWidth = 100;
            item->FHeight = 50;
            item->FIgnoreClick = false;
            item->FDib = Picture.get();
            item->FParent = &Scene;
            item->FGroup = box.get();
            box->AddObject(std::move(item));
        }
        auto* added = static_cast<TVXObjScrollbox*>(Scene.AddObject(std::move(box)));
        added->SetCustomMacro(1, added->CompileMacroText(QStringLiteral("Box.TagString := Box.TagString + \"+\" + STR($ItemIndex) + $Object.Name")));
        added->SetCustomMacro(2, added->CompileMacroText(QStringLiteral("Box.TagString := Box.TagString + \"-\" + STR($ItemIndex)")));
        for (const auto& item : added->Members()) {
            item->SetEventMacro(int32_t(TVXEventSlot::Click), item->CompileMacroText(QStringLiteral("Box.Tag := Box.Tag + 1")));
            item->AnalyzeMacros();
        }
        added->AnalyzeMacros();
        return added;
    }

    void Frames(TVXObjScrollbox* box, int n)
    {
        TVXDibContext context(8, 8);
        for (int i = 0; i < n; ++i)
            box->Action(context);
    }

    void TearDown() override
    {
        Scene.ForEachObject([](TVXObjBase* obj) { obj->FDib = nullptr; });
    }

    std::unique_ptr<TDibObject> Picture = testing::ProbePicture(100, 50);
    TVXScene Scene;
};

// The pixels of a context whose ink (alpha not 0) is not what inked(x, y) says.
int WrongPixels(const TVXDibContext& context, const std::function<bool(int, int)>& inked)
{
    const TBitmap& bitmap = *context.Bitmap();
    int wrong = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            wrong += (row[x] >> 24 != 0) != inked(x, y);
    }
    return wrong;
}

bool InObject(const TVXObjBase& obj, int x, int y)
{
    return x >= obj.XPos() && x < obj.XPos() + float(obj.Width()) && y >= obj.YPos()
        && y < obj.YPos() + float(obj.Height());
}

TEST_F(ScrollboxTest, TheRecordRoundTripsWithItsMembers)
{
    TVXObjScrollbox* box = AddBox(3);
    box->FSpacing = 12;
    box->FLeading = 4;
    box->FMoreSpace = 30;
    box->FScrollbarName = QStringLiteral("Bar");
    const QString text = box->PropertiesToText();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Orient:0\rSpacing:12\rAutoCenter:1\rLeading:4\rMoreSpace:30\rScrollbar:Bar\r")));
    const QByteArray record = testing::RecordOf(*box);
    testing::TScopedKind testKind(VXKinds::KindOf<testing::TTestKind>(testing::TTestKind::KindCode, QStringLiteral("TTestKind")));
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjScrollbox*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Members().size(), 3u);
    EXPECT_EQ(back->Style(), kind::Scrollbox);
    EXPECT_EQ(testing::RecordOf(*back), record);

    // A count that promises more members than the data holds refuses the record.
    QByteArray cut = record.left(record.size() - 10);
    TMemoryStream cutStream(cut);
    EXPECT_THROW(Scene.ReadAnObject(cutStream, SceneFile::Version), EReadError);
    // "Orient:" that is no number reads as 10: a vertical box.
    TVXObjScrollbox odd;
    odd.SetPropertyFromText(QStringLiteral("Orient"), QStringLiteral("x"));
    EXPECT_EQ(odd.FOrient, 10);
    EXPECT_TRUE(odd.Vertical());
}

TEST_F(ScrollboxTest, LayoutNumbersAndTheGlideToTheCentre)
{
    TVXObjScrollbox* box = AddBox(3);
    box->BeforePlay();
    EXPECT_FLOAT_EQ(box->MaxScroll(), 0); // total 594 in a box 640 long
    EXPECT_FLOAT_EQ(box->MinOrigin(), -270);
    ASSERT_TRUE(box->Gliding());
    Frames(box, 1);
    EXPECT_FLOAT_EQ(box->Origin(), -33.25f);
    Frames(box, 10);
    EXPECT_FALSE(box->Gliding());
    EXPECT_FLOAT_EQ(box->Origin(), -266);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->FTagString, QStringLiteral("+0Item0"));
    // Items: centred across the box, laid along it.
    EXPECT_FLOAT_EQ(box->Members()[0]->YPos(), 175);
    EXPECT_FLOAT_EQ(box->Members()[1]->XPos(), 266 + 108);

    // Centring item 2 glides there and swaps the events.
    box->SetValue(pcItemIndex, 2, QString(), nullptr);
    Frames(box, 12);
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_TRUE(box->FTagString.endsWith(QStringLiteral("-0+2Item2")));
}

TEST_F(ScrollboxTest, ItemsAreDrawnOntoTheSceneClippedToTheBox)
{
    // Eight items along a box 640 x 30 at (0, 100): the row runs past the
    // box's right end and the items, 50 high, stand out above and below it.
    TVXObjScrollbox* box = AddBox(8);
    box->FHeight = 30;
    box->BeforePlay();
    TVXDibContext context(700, 200);
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    context.Canvas()->SetMatrix(TMatrix::CreateTranslation(5, 5)); // left by an earlier draw
    box->Draw(context);
    EXPECT_TRUE(context.Canvas()->Matrix().IsIdentity());
    // The clip ends with the box: a fill after it lands outside the box.
    context.FillRect({680, 0, 700, 10}, 0xFF0000, 100);
    context.EndScene();

    EXPECT_EQ(WrongPixels(context, [&](int x, int y) {
        bool inked = x >= 680 && y < 10;
        if (x < 640 && y >= 100 && y < 130) {
            for (const auto& item : box->Members())
                inked = inked || InObject(*item, x, y);
        }
        return inked;
    }), 0);
    EXPECT_FLOAT_EQ(box->Members()[0]->YPos(), 90);
}

TEST_F(ScrollboxTest, CardsMadeOfGroupsAreDrawnWhereverTheBoxStands)
{
    // Five cards, each a group of a picture and a caption (no picture of its
    // own, as a label's), in a box 400 x 100: three in the box, the fourth
    // cut at its end, the fifth outside. A group's own rectangle does not
    // follow its members, so the box draws groups as the scene does, whatever
    // their rectangle, and their members are clipped to the box.
    for (const TPointF at : {TPointF {0, 0}, TPointF {150, 120}, TPointF {40, 260}}) {
        SCOPED_TRACE(::testing::Message() << "box at " << at.X << ", " << at.Y);
        Scene.Empty();
        Scene.SetViewTo(700, 400);
        auto made = std::make_unique<TVXObjScrollbox>();
        made->FName = QStringLiteral("Cards");
        made->Fx = at.X;
        made->Fy = at.Y;
        made->FWidth = 400;
        made->FHeight = 100;
        made->FAutoCenter = false;
        std::vector<const TVXObjBase*> pictures;
        for (int i = 0; i < 5; ++i) {
            auto card = std::make_unique<TVXObjGroup>();
            card->FName = QStringLiteral("Card%1").arg(i);
            card->FParent = &Scene;
            auto picture = std::make_unique<TVXObjDraw>();
            picture->FName = QStringLiteral("Picture%1").arg(i);
            picture->FDib = Picture.get();
            picture->FWidth = 100;
            picture->FHeight = 50;
            auto caption = std::make_unique<testing::TTestKind>();
            caption->FName = QStringLiteral("Caption%1").arg(i);
            caption->Fy = 50;
            caption->FWidth = 100;
            caption->FHeight = 20;
            picture->FParent = &Scene;
            caption->FParent = &Scene;
            pictures.push_back(picture.get());
            card->AddObject(std::move(picture));
            card->AddObject(std::move(caption));
            made->AddObject(std::move(card));
        }
        auto* box = static_cast<TVXObjScrollbox*>(Scene.AddObject(std::move(made)));
        box->BeforePlay();
        ASSERT_FLOAT_EQ(pictures[3]->XPos(), at.X + 3 * 108);

        TVXDibContext context(700, 400);
        ASSERT_TRUE(context.BeginScene());
        context.Clear();
        box->Draw(context);
        context.EndScene();
        const TRectF clip = box->ObjRect();
        EXPECT_EQ(WrongPixels(context, [&](int x, int y) {
            const bool inBox = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
            return inBox && std::any_of(pictures.begin(), pictures.end(),
                                        [&](const TVXObjBase* p) { return InObject(*p, x, y); });
        }), 0);
    }
}

TEST_F(ScrollboxTest, EveryShownItemRunsItsDrawScriptsWhereverItStands)
{
    // Twelve items 100 wide centred from item 0 on in a box 640 long (four
    // of them in the box) and a growing picture: every shown item, in the box
    // or not, runs OnBeforeDraw, is drawn and runs OnDraw, in list order; a
    // hidden one runs neither. An item that its OnBeforeDraw moves or grows
    // into the box is drawn there.
    TVXObjScrollbox* box = AddBox(12);
    auto made = std::make_unique<TVXObjScale>();
    made->FName = QStringLiteral("Grower");
    made->FDib = Picture.get();
    made->FWidth = 100;
    made->FHeight = 50;
    made->FDs = 0;
    made->FParent = &Scene;
    box->AddObject(std::move(made));
    box->BeforePlay();
    Frames(box, 12);
    ASSERT_FLOAT_EQ(box->Origin(), -266);
    // The grower stands right of the box; five times its size, it reaches in.
    TVXObjBase* grower = box->Members()[12].get();
    grower->SetPosition(700, 175);
    box->Members()[5]->SetVisible(false);
    for (size_t i = 0; i < box->Members().size(); ++i) {
        TVXObjBase* item = box->Members()[i].get();
        QString before = QStringLiteral("Box.TagString := Box.TagString + \"<%1\"").arg(i);
        if (i == 11)
            before += QStringLiteral("\nItem11.XPos := 10\nItem11.YPos := 110");
        if (i == 12)
            before += QStringLiteral("\nGrower.Scale := 5");
        item->SetEventMacro(int32_t(TVXEventSlot::BeforeDraw), item->CompileMacroText(before));
        item->SetEventMacro(int32_t(TVXEventSlot::Draw),
                            item->CompileMacroText(QStringLiteral("Box.TagString := Box.TagString + \">%1\"").arg(i)));
        item->AnalyzeMacros();
    }
    box->FTagString.clear();

    TVXDibContext context(700, 300);
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    box->Draw(context);
    context.EndScene();
    EXPECT_EQ(box->FTagString, QStringLiteral("<0>0<1>1<2>2<3>3<4>4<6>6<7>7<8>8<9>9<10>10<11>11<12>12"));
    // Above the row, where no item of the layout reaches: the moved item at
    // the box's start, the grown picture at its end.
    const TBitmap& bitmap = *context.Bitmap();
    EXPECT_NE(bitmap.Pixel(20, 120) >> 24, 0u);
    EXPECT_NE(bitmap.Pixel(600, 150) >> 24, 0u);
    EXPECT_EQ(bitmap.Pixel(300, 150) >> 24, 0u);
}

TEST_F(ScrollboxTest, AFocusedItemThatOwnsTheCaretGetsItInsideTheBoxClip)
{
    // Box 640 x 30 at (0, 100); the caret hook fills the whole surface, so
    // what it leaves shows the box's clip.
    TVXObjScrollbox* box = AddBox(3);
    box->FHeight = 30;
    box->BeforePlay();
    Frames(box, 12);
    TVXObjBase* item = box->Members()[1].get();
    std::vector<TVXObjBase*> carets;
    Scene.OnDrawCaret = [&](TVXScene* sender, TVXDibContext& ctx) {
        EXPECT_EQ(sender, &Scene);
        carets.push_back(Scene.CaretOwner());
        ctx.Canvas()->SetMatrix(TMatrix::CreateTranslation(3, 3)); // as a text field leaves it
        ctx.FillRect({-3, -3, 697, 197}, 0x00FF00, 100);
    };
    TVXDibContext context(700, 200);
    ASSERT_TRUE(context.BeginScene());
    context.Clear();

    // Focused but the caret belongs to another item: no caret.
    Scene.SetFocus(item);
    Scene.SetCaretOwner(box->Members()[0].get(), 10);
    box->Draw(context);
    EXPECT_TRUE(carets.empty());

    Scene.SetCaretOwner(item, 10);
    box->Draw(context);
    EXPECT_TRUE(context.Canvas()->Matrix().IsIdentity());
    context.EndScene();
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_EQ(carets[0], item);
    EXPECT_EQ(WrongPixels(context, [](int x, int y) { return x < 640 && y >= 100 && y < 130; }), 0);
}

TEST_F(ScrollboxTest, FlingsDragsAndTaps)
{
    TVXObjScrollbox* box = AddBox(12); // 12 x 108 + 270 = 1566: MaxScroll 926
    box->BeforePlay();
    Frames(box, 12);
    const float start = box->Origin();
    box->StartSwipe(-1000);
    float travelled = 0;
    float last = start;
    std::vector<float> steps;
    for (int i = 0; i < 60 && box->Swiping(); ++i) {
        Frames(box, 1);
        steps.push_back(box->Origin() - last);
        travelled += box->Origin() - last;
        last = box->Origin();
    }
    ASSERT_GE(steps.size(), 3u);
    EXPECT_NEAR(steps[0], 10, 1e-4);
    EXPECT_NEAR(steps[1], 9.8, 1e-4);
    // The last frame of the fling also starts the snap's glide.
    float flung = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        flung += steps[i];
    EXPECT_NEAR(flung, 255, 0.01);

    // A drag of 15 units clicks the item under the release; 25 units do not.
    for (const auto& c : {std::pair {15.0f, 1}, std::pair {25.0f, 0}}) {
        box->StopMotion();
        box->FTag = 0;
        const TVXObjBase* centred = box->Members()[size_t(box->CenteredIndex())].get();
        const float x = centred->XPos() + 50;
        TMouseGestureInfo gesture;
        ASSERT_TRUE(box->MouseDown(x, 200));
        box->MouseMove(x - c.first, 200);
        EXPECT_EQ(box->Panning(), c.first > 20);
        box->MouseUp(x - c.first, 200, gesture);
        EXPECT_EQ(box->FTag, c.second) << c.first;
    }
}

TEST_F(ScrollboxTest, ALinkedBarShowsThePositionAndStandsBesideTheBox)
{
    auto bar = std::make_unique<TVXObjScrollbar>();
    bar->FName = QStringLiteral("Bar");
    auto* addedBar = static_cast<TVXObjScrollbar*>(Scene.AddObject(std::move(bar)));
    TVXObjScrollbox* box = AddBox(12);
    box->FScrollbarName = QStringLiteral("Bar");
    box->FOrient = 1;
    box->FWidth = 200;
    box->FHeight = 300;
    box->BeforePlay();
    EXPECT_EQ(addedBar->RelObject(), box);
    EXPECT_EQ(addedBar->FOrient, 1);
    EXPECT_EQ(addedBar->Height(), 300);
    EXPECT_FLOAT_EQ(addedBar->XPos(), 200);
    EXPECT_FLOAT_EQ(addedBar->YPos(), 100);
    EXPECT_EQ(addedBar->FMax, Round(box->MaxScroll()));
    EXPECT_TRUE(addedBar->Visible());
    // The bar's steps scroll the box.
    const float before = box->Origin();
    box->VScroll(8);
    EXPECT_FLOAT_EQ(box->Origin(), before + 8);
}

} // namespace
} // namespace mirelo
