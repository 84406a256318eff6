// What the self-contained exercise kinds draw, probed in their content
// pictures: list rows and the Clear command, picture mode and number icons of
// the list box, the multiple choice drawn as play starts and its option
// boxes, the status boxes of the checker and the header band of the
// multi-check grid; and the tracker's picture where its items are hit, its
// pictures freed while it is hidden and read again from a saved scene file
// when it is shown.

#include "exercise_kinds_fixture.h"

#include "engine/property_codes.h"
#include "exercise/exer_checker.h"
#include "exercise/exer_list.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "exercise/exer_qas.h"
#include "exercise/tracker.h"
#include "exercise/tracker_builders.h"
#include "graphics/vx_dib_obj.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/exercise/vx_listbox.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/exercise/vx_tracker.h"
#include "platform/bitmap.h"
#include "platform/cached_file_stream.h"
#include "platform/files.h"

#include <functional>
#include <memory>

namespace mirelo {
namespace {

using testing::Number;
using testing::Write;

class ExerciseKindsDrawing : public testing::ExerciseKindsTest {
protected:
    static const TBitmap& Content(TVXObjExercise& obj)
    {
        obj.RefreshContent();
        EXPECT_NE(obj.ContentDib(), nullptr);
        return *obj.ContentDib()->Image();
    }
    // Pixels of the rectangle [left, right) x [top, bottom) for which test holds.
    static int32_t CountIn(const TBitmap& bm, int32_t left, int32_t top, int32_t right, int32_t bottom,
        const std::function<bool(uint32_t)>& test)
    {
        int32_t n = 0;
        for (int32_t y = std::max(0, top); y < std::min(bottom, bm.Height()); ++y)
            for (int32_t x = std::max(0, left); x < std::min(right, bm.Width()); ++x)
                n += test(bm.Pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool Ink(uint32_t pixel) { return (pixel >> 24) != 0; }
    // Green clearly above red and blue (the drawn marks' green).
    static bool Greenish(uint32_t pixel)
    {
        const int32_t r = int32_t(pixel >> 16 & 0xFF), g = int32_t(pixel >> 8 & 0xFF), b = int32_t(pixel & 0xFF);
        return (pixel >> 24) > 0x80 && g > r + 40 && g > b + 20;
    }
    static bool Bluish(uint32_t pixel)
    {
        const int32_t r = int32_t(pixel >> 16 & 0xFF), g = int32_t(pixel >> 8 & 0xFF), b = int32_t(pixel & 0xFF);
        return (pixel >> 24) > 0x80 && b > r + 60 && b > g + 20;
    }
    // A w x h picture of one opaque colour.
    static std::unique_ptr<TDibObject> Solid(int32_t w, int32_t h, uint32_t color)
    {
        auto dib = std::make_unique<TDibObject>(true);
        dib->SetSize(w, h);
        dib->Image()->Clear(color);
        dib->CreateAlphaBuffer();
        return dib;
    }
};

// ---- List box ----

TEST_F(ExerciseKindsDrawing, ListRowsAreInkedAndTheClearCommandLeavesAnEmptyPicture)
{
    TVXObjListBox* lb = Add<TVXObjListBox>(200, 300);
    Write(*lb, pcDataText, 0, QStringLiteral("apple\r\nbanana\r\ncherry"));
    lb->UpdateControl();
    TKRVListModel& list = lb->List();
    ASSERT_EQ(list.Count(), 3);
    const TKRVListItem& last = *list.GetListItem(2);
    const int32_t end = last.y + last.Height;
    ASSERT_LT(end, 300);
    {
        const TBitmap& bm = Content(*lb);
        for (int32_t i = 0; i < 3; ++i) {
            const TKRVListItem& row = *list.GetListItem(i);
            EXPECT_GT(CountIn(bm, 1, row.y, 199, row.y + row.Height, Ink), 20) << "row " << i;
        }
        EXPECT_EQ(CountIn(bm, 0, end + 1, 200, 300, Ink), 0);
    }
    // The scene's Clear empties the list, lays it out and paints it again.
    Scene.executeClear(lb);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Number(*lb, pcIndex), -1);
    EXPECT_EQ(list.MaxHeight(), 0);
    EXPECT_EQ(CountIn(*lb->ContentDib()->Image(), 0, 0, 200, 300, Ink), 0);
    // New items after it show from the next layout on.
    Scene.executeAddItem(lb, QStringLiteral("date"), 4);
    lb->UpdateControl();
    const TKRVListItem& row = *list.GetListItem(0);
    EXPECT_GT(CountIn(Content(*lb), 1, row.y, 199, row.y + row.Height, Ink), 20);
}

TEST_F(ExerciseKindsDrawing, PictureModeShowsTheScenePicturesNamedAndRestoresTheText)
{
    constexpr uint32_t kThird = 0xFF2060A0u;
    for (int32_t i = 0; i < 10; ++i)
        Scene.AddDib(i == 3 ? Solid(40, 30, kThird) : Solid(30, 20, 0xFF101010u * uint32_t(i + 1) | 0xFF000000u),
            QStringLiteral("p%1").arg(i));
    TVXObjListBox* lb = Add<TVXObjListBox>(200, 300);
    Write(*lb, pcMinimumHeight, 0);
    lb->SetText(QStringLiteral("one\r\ntwo"));
    lb->UpdateControl();
    Write(*lb, pcImageList, 0, QStringLiteral("0,3,x,99,-1"));
    Write(*lb, pcUseImages, 1);
    TKRVListModel& list = lb->List();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(lb->ItemText(0), QStringLiteral("0"));
    EXPECT_EQ(lb->ItemText(1), QStringLiteral("3"));
    EXPECT_EQ(lb->ItemDataIndex(1), 3);
    // Each row as tall as its picture (and the list's spacing).
    const TKRVListItem& second = *list.GetListItem(1);
    EXPECT_EQ(second.Height - list.GetListItem(0)->Height, 30 - 20);

    // The picture, fitted into the row less 4 units at its bottom, is centred
    // and not enlarged; the row's far end is lit only once it is chosen.
    const int32_t w = int32_t(list.ItemWidth());
    const int32_t cx = second.x + w / 2;
    const int32_t cy = second.y + (second.Height - 4) / 2;
    const auto lit = [&](const TBitmap& bm) {
        return CountIn(bm, second.x + w - 20, second.y + 8, second.x + w - 4, second.y + second.Height - 8, Ink);
    };
    {
        const TBitmap& bm = Content(*lb);
        EXPECT_EQ(bm.Pixel(cx, cy), kThird);
        EXPECT_EQ(CountIn(bm, second.x, second.y, second.x + w, second.y + second.Height,
                      [&](uint32_t p) { return p == kThird; }),
            40 * 30);
        EXPECT_EQ(lit(bm), 0);
    }
    Write(*lb, pcItemIndex, 1);
    {
        const TBitmap& bm = Content(*lb);
        EXPECT_EQ(bm.Pixel(cx, cy), kThird);
        EXPECT_GT(lit(bm), 100);
    }
    // A property text with the mode on keeps the text it put aside.
    EXPECT_TRUE(lb->PropertiesToText().contains(QStringLiteral("Text:one")));

    Write(*lb, pcUseImages, 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(lb->ItemText(0), QStringLiteral("one"));
    EXPECT_EQ(lb->ItemText(1), QStringLiteral("two"));
}

TEST_F(ExerciseKindsDrawing, NumberIconsShowTheFrameBeforeTheItemsNumber)
{
    // Six 10 x 10 frames, frame i in FrameColor(i).
    auto strip = std::make_unique<TDibObject>(true);
    strip->SetSize(60, 10);
    const auto frameColor = [](int32_t i) { return 0xFF000000u | uint32_t(40 + 30 * i) << 16 | 0x2080u; };
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 60; ++x)
            strip->Image()->ScanLine(y)[x] = frameColor(x / 10);
    strip->CreateAlphaBuffer();
    strip->CreateFrames(6, true);
    const int32_t icons = Scene.AddDib(std::move(strip), QStringLiteral("icons"));

    TVXObjListBox* lb = Add<TVXObjListBox>(200, 200);
    Write(*lb, pcAutoNumber, 0);
    Write(*lb, pcShowNumber, 1);
    Write(*lb, pcIndent, 40);
    Write(*lb, pcIconID, icons);
    lb->SetText(QStringLiteral("a\r\nb\r\nc"));
    Write(*lb, pcIndex, 2);
    Write(*lb, pcItemIcon, 5);
    EXPECT_EQ(Number(*lb, pcItemIcon), 5);
    lb->UpdateControl();
    const TKRVListItem& row = *lb->List().GetListItem(2);
    const TBitmap& bm = Content(*lb);
    for (int32_t frame = 0; frame < 6; ++frame) {
        const int32_t found = CountIn(bm, 0, row.y, row.x + 40, row.y + row.Height,
            [&](uint32_t p) { return p == frameColor(frame); });
        if (frame == 4)
            EXPECT_GE(found, 36) << "the fifth frame";
        else
            EXPECT_EQ(found, 0) << "frame " << frame;
    }
    // Without the picture the list numbers itself again with no icons.
    Write(*lb, pcIconID, 99);
    EXPECT_EQ(lb->List().Icons(), nullptr);
}

// ---- Multiple choice and checker ----

TEST_F(ExerciseKindsDrawing, ChoiceBoxesFillWhenPicked)
{
    TVXObjExerQA* qa = Add<TVXObjExerQA>(300, 200);
    qa->SetDataText(QStringLiteral("Where do fish live?\\2\\in trees\r\nin water\\"));
    qa->QA().FlushLayout();
    qa->RefreshContent();
    const TQAAnswerItem* pick = qa->QA().GetItem(0)->Answer(1);
    const TQAAnswerItem* other = qa->QA().GetItem(0)->Answer(0);
    ASSERT_TRUE(pick && other);
    const auto boxGreen = [&](const TQAAnswerItem& a, const TBitmap& bm) {
        const TRectF r = a.CheckRegion;
        return CountIn(bm, int32_t(r.Left), int32_t(r.Top), int32_t(r.Right), int32_t(r.Bottom), Greenish);
    };
    ASSERT_GT(pick->CheckRegion.Right, pick->CheckRegion.Left);
    const int32_t ringOnly = boxGreen(*pick, Content(*qa));
    EXPECT_GT(ringOnly, 0);
    ASSERT_TRUE(qa->MouseDown((pick->CheckRegion.Left + pick->CheckRegion.Right) / 2,
        (pick->CheckRegion.Top + pick->CheckRegion.Bottom) / 2));
    const TBitmap& bm = Content(*qa);
    EXPECT_GT(boxGreen(*pick, bm), ringOnly + 20);
    EXPECT_EQ(boxGreen(*other, bm), ringOnly);
}

// Without pictures from the host, the drawn option and status boxes and the
// connector's knobs are as large as a fingertip, and the layouts make room
// for them: the question's indent and each answer's row as the check picture
// asks, the connector's rows as its knobs ask.
TEST_F(ExerciseKindsDrawing, TheDrawnBoxesAreAsLargeAsAFingertip)
{
    constexpr float Fingertip = 36;
    TVXObjExerQA* qa = Add<TVXObjExerQA>(400, 300);
    qa->SetDataText(QStringLiteral("Where do fish live?\\2\\in trees\r\nin water\\"));
    qa->QA().FlushLayout();
    qa->RefreshContent();
    ASSERT_NE(qa->QA().CheckBitmap(), nullptr);
    EXPECT_GE(qa->QA().CheckBitmap()->Height(), Fingertip);
    EXPECT_GE(qa->QA().Indent(), qa->QA().CheckBitmap()->Width() + 16);
    const TQAAnswerItem* first = qa->QA().GetItem(0)->Answer(0);
    const TQAAnswerItem* second = qa->QA().GetItem(0)->Answer(1);
    ASSERT_TRUE(first && second);
    for (const TQAAnswerItem* a : {first, second}) {
        EXPECT_GE(a->CheckRegion.Width(), Fingertip);
        EXPECT_GE(a->CheckRegion.Height(), Fingertip);
        EXPECT_GE(a->CheckRegion.Left, 0);
    }
    EXPECT_LE(first->CheckRegion.Bottom, second->CheckRegion.Top) << "the boxes do not overlap";

    TVXObjChecker* ch = Add<TVXObjChecker>(400, 200);
    Write(*ch, pcDataText, 0, QStringLiteral("1\\Fish swim.\r\n2\\Stones fly."));
    ch->UpdateControl();
    ch->RefreshContent();
    const TExerCheckerItem* row = ch->Checker().GetItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->ButtonRng.Width(), Fingertip);
    EXPECT_GE(row->ButtonRng.Height(), Fingertip);

    // The knobs a line is dragged between: each row as high as its knob and
    // a little more, one row's knob clear of the next's.
    TVXObjConnector* join = Add<TVXObjConnector>(400, 200);
    Write(*join, pcDataText, 0, QStringLiteral("cat\r\ndog\\\r\n2,1\r\nchó\r\nmèo"));
    join->RefreshContent();
    join->UpdateControl();
    const TExerciseMatcherModel& m = join->Matcher();
    ASSERT_NE(m.ButtonBitmap(), nullptr);
    ASSERT_EQ(m.LeftCount(), 2);
    for (const TExerMatchItem* item : {m.LeftItem(0), m.LeftItem(1), m.RightItem(0), m.RightItem(1)}) {
        EXPECT_GE(item->FButtonRgn.Width(), Fingertip);
        EXPECT_GE(item->FButtonRgn.Height(), Fingertip);
        EXPECT_GE(item->FRegion.Height(), item->FButtonRgn.Height() + 8);
    }
    EXPECT_LE(m.LeftItem(0)->FButtonRgn.Bottom, m.LeftItem(1)->FButtonRgn.Top) << "the knobs do not overlap";
}

TEST_F(ExerciseKindsDrawing, AnOutsideDrawerTakesOverTheTextsUntilItIsTakenAway)
{
    TVXObjExerQA* qa = Add<TVXObjExerQA>(300, 200);
    int32_t calls = 0;
    TObject* heard = nullptr;
    qa->SetOnDrawItem([&](TObject* sender, TDibCanvas&, const TRectF&, const QString&, float&) {
        ++calls;
        heard = sender;
    });
    qa->SetDataText(QStringLiteral("Where do fish live?\\2\\in trees\r\nin water\\"));
    qa->QA().FlushLayout();
    const int32_t inkWithout = CountIn(Content(*qa), 0, 0, 300, 200, Ink);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(heard, qa);
    qa->SetOnDrawItem(nullptr);
    qa->QA().SetDataText(qa->FOrgText);
    qa->QA().FlushLayout();
    EXPECT_GT(CountIn(Content(*qa), 0, 0, 300, 200, Ink), inkWithout + 200);
}

TEST_F(ExerciseKindsDrawing, CheckerBoxesStandAtTheRightAndTakeATickWhenPressed)
{
    TVXObjChecker* ch = Add<TVXObjChecker>(300, 200);
    Write(*ch, pcDataText, 0, QStringLiteral("1\\Fish swim.\r\n2\\Stones fly."));
    ch->UpdateControl();
    const TExerCheckerItem* row = ch->Checker().GetItem(0);
    ASSERT_NE(row, nullptr);
    const TRectF box = row->ButtonRng;
    EXPECT_GT(box.Left, 150);
    const auto inBox = [&](const TBitmap& bm, const std::function<bool(uint32_t)>& test) {
        return CountIn(bm, int32_t(box.Left), int32_t(box.Top), int32_t(box.Right), int32_t(box.Bottom), test);
    };
    const TBitmap& empty = Content(*ch);
    EXPECT_GT(inBox(empty, Ink), 50);
    const int32_t blueAtFirst = inBox(empty, Bluish);
    const int32_t greenAtFirst = inBox(empty, Greenish);
    ch->ClickAt((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    // Status 1 shows the second mark (a blue cross), status 2 the first (a
    // green tick).
    EXPECT_EQ(row->Status, 1);
    {
        const TBitmap& bm = Content(*ch);
        EXPECT_GT(inBox(bm, Bluish), blueAtFirst + 10);
        EXPECT_EQ(inBox(bm, Greenish), greenAtFirst);
    }
    ch->ClickAt((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    EXPECT_EQ(row->Status, 2);
    {
        const TBitmap& bm = Content(*ch);
        EXPECT_GT(inBox(bm, Greenish), greenAtFirst + 10);
        EXPECT_EQ(inBox(bm, Bluish), blueAtFirst);
    }
}

TEST_F(ExerciseKindsDrawing, AQuestionReadFromItsRecordIsDrawnWhenPlayStartsWithoutWaitingForItsLayout)
{
    TVXObjExerQA source;
    source.SetSize(300, 200);
    source.SetDataText(QStringLiteral("Where do fish live?\\2\\in trees\r\nin water\\"));
    std::unique_ptr<TVXObjBase> read = ReadBack(testing::RecordOf(source));
    auto* qa = dynamic_cast<TVXObjExerQA*>(Scene.AddObject(std::move(read)));
    ASSERT_NE(qa, nullptr);
    qa->BeforePlay();
    EXPECT_GT(CountIn(*qa->ContentDib()->Image(), 0, 0, 300, 200, Ink), 100) << "no timer has run";
}

// ---- Multi-check grid ----

TEST_F(ExerciseKindsDrawing, TheGridsHeaderBandIsAsHighAsItsModelSaysAtTheObjectsScale)
{
    TVXObjMultiChecker* grid = Add<TVXObjMultiChecker>(300, 200);
    grid->SetDataText(QStringLiteral("Sentence\tTrue\tFalse\r\n10\\The sun is hot.\r\n01\\Fish can walk."));
    grid->UpdateControl();
    const int32_t band = int32_t(grid->Grid().HeaderHeight());
    ASSERT_GT(band, 10);
    // The header's grey at the left edge, where no row draws.
    const auto grey = [](uint32_t p) {
        const int32_t r = int32_t(p >> 16 & 0xFF), g = int32_t(p >> 8 & 0xFF), b = int32_t(p & 0xFF);
        return (p >> 24) > 0x80 && std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 0x30 && r < 0xA0;
    };
    const TBitmap& bm = Content(*grid);
    EXPECT_GT(CountIn(bm, 2, 2, 5, band - 2, grey), 3 * (band - 4) / 2);
    EXPECT_EQ(CountIn(bm, 2, band + 2, 5, 2 * band, grey), 0) << "the band is not drawn at twice its height";
}

// ---- Tracker ----

// A tracker whose picture has two pixels a unit, resized while hidden: shown
// again, each part of its picture lies where a press finds it.
TEST_F(ExerciseKindsDrawing, AShownTrackerDrawsItsPictureWhereItsItemsAreHit)
{
    auto model = test::TrackerWithItems(400, 300, {{{60, 40, 80, 60}, QStringLiteral("door")}});
    model->SetBitmapScale(2);
    TVXObjTracker* t = Add<TVXObjTracker>(100, 80);
    ASSERT_TRUE(t->SetDataBuffer(model->GetDataBuffer(100)));
    t->SetVisible(false);
    t->SetSize(150, 120);
    t->SetVisible(true);
    const TBitmap& content = Content(*t);
    ASSERT_EQ(content.Width(), 150);
    // Each cell of 10 x 10 picture pixels is 5 x 5 units; its middle.
    for (int32_t y = 2; y < 118; y += 15)
        for (int32_t x = 2; x < 148; x += 15) {
            const uint32_t drawn = content.Pixel(x + 1, y + 1);
            const uint32_t cell = test::TrackerCell(2 * (x + 1), 2 * (y + 1));
            for (int32_t shift : {0, 8, 16})
                EXPECT_NEAR(int32_t(drawn >> shift & 0xFF), int32_t(cell >> shift & 0xFF), 8) << x << ", " << y;
        }
    EXPECT_TRUE(t->MouseDown(t->Fx + 70, t->Fy + 50));
    EXPECT_EQ(t->Tracker().MouseDownItem(), t->GetItem(0)) << "the door's middle";
}

TEST_F(ExerciseKindsDrawing, AHiddenTrackerFreesItsPicturesAndReadsThemAgainFromTheSceneFile)
{
    platform::TTempFolder folder;
    const QString path = folder.FilePath(QStringLiteral("map.gmf"));
    auto model = test::TrackerWithItems(
        200, 150, {{{0, 0, 40, 30}, QStringLiteral("1:0-1000")}, {{50, 50, 90, 80}, QStringLiteral("2:1000-2000")}});
    const QByteArray data = model->GetDataBuffer(100);
    {
        TVXScene scene;
        scene.SetDibAttr(320, 240);
        auto filler = std::make_unique<TVXObjListBox>();
        filler->FName = QStringLiteral("Before");
        filler->SetText(QStringLiteral("something to come first"));
        scene.AddObject(std::move(filler));
        auto tracker = std::make_unique<TVXObjTracker>();
        tracker->FName = QStringLiteral("Map");
        ASSERT_TRUE(tracker->SetDataBuffer(data));
        tracker->SetSize(200, 150);
        scene.AddObject(std::move(tracker));
        ASSERT_TRUE(scene.SaveToFile(path));
    }
    const auto play = [&](TVXScene& scene) -> TVXObjTracker* {
        if (!scene.LoadFromFile(path))
            return nullptr;
        scene.SetPlaying(true);
        scene.BeforePlay();
        return dynamic_cast<TVXObjTracker*>(scene.GetObjectName(QStringLiteral("Map")));
    };
    TVXScene scene;
    TVXObjTracker* t = play(scene);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Tracker().Dib(), nullptr);
    const QByteArray loaded = t->GetDataBuffer();
    Write(*t, pcSoundPos, 1500);
    const QString lit = t->Tracker().SelText();
    ASSERT_FALSE(lit.isEmpty());

    t->SetVisible(false);
    EXPECT_EQ(t->Tracker().Dib(), nullptr);
    EXPECT_EQ(t->Tracker().ItemCount(), 2);
    t->SetVisible(true);
    ASSERT_NE(t->Tracker().Dib(), nullptr);
    EXPECT_EQ(t->GetDataBuffer(), loaded);
    EXPECT_EQ(t->Tracker().SelText(), lit);
    EXPECT_EQ(t->Tracker().Origin(), (TPointF {0, 0}));
    // The sentences survive: the first one lights up again.
    Write(*t, pcSoundPos, 100);
    EXPECT_NE(t->Tracker().SelText(), lit);

    // A scene file changed under a playing scene: its window no longer holds
    // tracker data, and the tracker stays without pictures.
    TVXScene second;
    TVXObjTracker* u = play(second);
    ASSERT_NE(u, nullptr);
    u->SetVisible(false);
    ASSERT_EQ(u->Tracker().Dib(), nullptr);
    ASSERT_EQ(u->FDataPosition, t->FDataPosition);
    {
        TCachedFileStream file(path, fmOpenReadWrite);
        file.SetPosition(u->FDataPosition);
        const QByteArray zeros(16, '\0');
        ASSERT_EQ(file.Write(zeros.constData(), zeros.size()), 16);
    }
    u->SetVisible(true);
    EXPECT_EQ(u->Tracker().Dib(), nullptr);
    EXPECT_EQ(u->Tracker().ItemCount(), 2);
    u->RefreshContent();
}

} // namespace
} // namespace mirelo
