// The exercise demo window: both exercises shown, and the buttons reach them.

#include "exercise_demo/exercise_demo.h"
#include "exercise_demo/tracker_demo.h"

#include "exercise/exer_arranger.h"
#include "exercise/exer_pic_matcher.h"
#include "exercise/exer_qas.h"
#include "exercise/tracker_control.h"
#include "exercise/exer_questions.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"

#include "support/test_support.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// Pixels in the rectangle that are not the window's background.
int32_t Drawn(const TBitmap& bm, const TRect& r)
{
    // Tests the demo windows end to end. One is the two-exercise window with its pages and
    // buttons. The other is the picture-book tracker page, which lights every region sharing a
    // tapped name. Drawn counts pixels that differ from the background to show an exercise was
    // painted. Lit computes the expected 70/30 blend of a thing's colour with the hot colour, and
    // Near compares colours with a small tolerance per channel. The last tracker test runs the
    // real program under xvfb-run and reads its screenshot. It is skipped when xvfb-run is not
    // installed.
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            n += bm.Pixel(x, y) != 0xFFF1F6F3u ? 1 : 0;
    return n;
}

TEST(ExerciseDemo, TheWindowShowsBothExercisesAndItsButtonsDriveThem)
{
    tools::TExerciseDemo demo(7);
    EXPECT_EQ(demo.Arranger().Count(), 4);
    EXPECT_EQ(demo.Questions().Count(), 3);
    demo.PaintNow();
    const TBitmap& shown = demo.Host().Backing();
    // The left and right panels. More than 10000 changed pixels means an exercise was painted
    // there.
    EXPECT_GT(Drawn(shown, { 20, 86, 470, 456 }), 10000) << "the arranging exercise";
    EXPECT_GT(Drawn(shown, { 500, 86, 960, 456 }), 10000) << "the multiple-choice exercise";

    // "Kiểm tra" is the first button: a click checks both
    demo.Host().SendMouseDown(TMouseButton::Left, 0, { 60, 490 });
    demo.Host().SendMouseUp(TMouseButton::Left, 0, { 60, 490 });
    // One click on the first button checks both exercises.
    EXPECT_EQ(demo.Arranger().Status(), TExerciseState::esDone);
    EXPECT_EQ(demo.Questions().Status(), TExerciseState::esDone);
    demo.Again();
    EXPECT_TRUE(demo.Arranger().Doing());
    demo.ShowAnswers();
    // After ShowAnswers, the arranger's first item is the first line of the demo text.
    EXPECT_EQ(demo.Arranger().GetItem(0), tools::DemoArrangingText().split(QStringLiteral("\r\n")).first());
}

// The picture-book page: a tap on a thing names it and lights every region of
// its name (the two windows), at 30 % of the hot colour over the picture.
uint32_t Lit(TAlphaColor picture)
{
    const TColor hot = tools::TTrackerDemo::kHotColor;
    // The +0.5 rounds to the nearest value. For example, a channel of 100 under a hot channel of
    // 200 gives 70 + 60 + 0.5 = 130.5, which is 130.
    auto mix = [](uint32_t a, uint32_t b) { return uint32_t(0.7 * a + 0.3 * b + 0.5); };
    // The hot colour keeps red in its lowest byte, green in the next and blue in the third.
    return MakeAlphaColor(mix(RedOf(picture), hot & 0xFF), mix(GreenOf(picture), (hot >> 8) & 0xFF),
        mix(BlueOf(picture), (hot >> 16) & 0xFF), 0xFF);
}

bool Near(uint32_t a, uint32_t b, int tolerance = 3)
{
    // Each of red, green and blue may differ by up to 3. Alpha is not compared.
    return std::abs(int(RedOf(a)) - int(RedOf(b))) <= tolerance && std::abs(int(GreenOf(a)) - int(GreenOf(b))) <= tolerance
        && std::abs(int(BlueOf(a)) - int(BlueOf(b))) <= tolerance;
}

// The thing's colour in the picture; its second region's middle for the second window.
TPointF SecondWindow(tools::TTrackerDemo& demo)
{
    const TRect& r = tools::TTrackerDemo::Things()[2].Region;
    return { tools::TTrackerDemo::kTrackerLeft + float(r.Left + r.Right) / 2,
        tools::TTrackerDemo::kTrackerTop + float(r.Top + r.Bottom) / 2 - demo.Tracker().Origin().Y };
}

TEST(ExerciseDemo, ATapOnThePageLightsEveryRegionOfItsName)
{
    tools::TTrackerDemo demo;
    const auto& things = tools::TTrackerDemo::Things();
    const TAlphaColor window = things[1].Colour;
    const TAlphaColor door = things[0].Colour;
    demo.PaintNow();
    // Alpha is forced to full so the comparisons look only at colour.
    auto at = [&](TPointF p) { return demo.Host().Backing().Pixel(int32_t(p.X), int32_t(p.Y)) | 0xFF000000u; };
    EXPECT_TRUE(Near(at(demo.CentreOf(QStringLiteral("window"))), window));
    const TPointF p = demo.CentreOf(QStringLiteral("window"));
    demo.Host().SendMouseDown(TMouseButton::Left, 0, p);
    demo.Host().SendMouseUp(TMouseButton::Left, 0, p);
    EXPECT_EQ(demo.LastTapped(), QStringLiteral("window"));
    demo.PaintNow();
    // After the tap, the tapped window shows the blend instead of its plain colour.
    EXPECT_TRUE(Near(at(demo.CentreOf(QStringLiteral("window"))), Lit(window)));
    EXPECT_TRUE(Near(at(SecondWindow(demo)), Lit(window))) << "the other window of the same name";
    const TPointF doorTop { demo.CentreOf(QStringLiteral("door")).X, tools::TTrackerDemo::kTrackerTop + 385 };
    // A thing with another name keeps its plain colour.
    EXPECT_TRUE(Near(at(doorTop), door)) << "the door is not lit";
}

// Things below the control's first view (the door, the cat) are scrolled into
// view before the tap, and every name can be tapped from the command line.
TEST(ExerciseDemo, EveryThingCanBeTappedFromTheCommandLine)
{
    test::TempFolder dir;
    for (const auto& thing : tools::TTrackerDemo::Things()) {
        tools::TTrackerDemo demo;
        // Reveal scrolls the thing into view and returns its point in the window. The checks below
        // require that point inside the tracker.
        const TPointF p = demo.Reveal(thing.Name);
        EXPECT_GE(p.Y, tools::TTrackerDemo::kTrackerTop) << qPrintable(thing.Name);
        EXPECT_LT(p.Y, tools::TTrackerDemo::kTrackerTop + tools::TTrackerDemo::kTrackerHeight) << qPrintable(thing.Name);
        demo.Host().SendMouseDown(TMouseButton::Left, 0, p);
        demo.Host().SendMouseUp(TMouseButton::Left, 0, p);
        EXPECT_EQ(demo.LastTapped(), thing.Name);

        QString err;
        const QString png = dir.File(thing.Name + QStringLiteral(".png"));
        // The same tap through the command-line entry must also succeed and write a PNG.
        EXPECT_EQ(tools::RunTrackerDemo({ QStringLiteral("--png"), png, QStringLiteral("--tap"), thing.Name }, err), 0)
            << qPrintable(err);
    }
}

// The demo program in a real (virtual) window: tapped with real mouse events,
// then grabbed from the screen.
TEST(ExerciseDemo, ProgramUnderXvfbLightsTheTappedRegion)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    test::TempFolder dir;
    const QString shot = dir.File(QStringLiteral("tracker.png"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited platform setting is dropped so the program opens its window on the display
    // xvfb-run provides.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(xvfb,
        { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 800x600x24"),
            QStringLiteral(MIRELO_EXERCISE_DEMO), QStringLiteral("--tracker"), QStringLiteral("--tap"),
            QStringLiteral("window"), QStringLiteral("--screenshot"), shot });
    ASSERT_TRUE(program.waitForStarted(10000));
    // On a timeout the program is killed and reaped before the test fails.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the program did not end";
    }
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QImage image;
    ASSERT_TRUE(image.load(shot, "PNG"));
    // The screenshot must be exactly the demo window's size, or the pixel positions below would be
    // wrong.
    ASSERT_EQ(image.size(), QSize(tools::TTrackerDemo::kWidth, tools::TTrackerDemo::kHeight));
    const auto& things = tools::TTrackerDemo::Things();
    // The middle of a region, with no scroll offset, because the tapped window is in the first
    // view.
    auto at = [&](const TRect& r) {
        const int x = int(tools::TTrackerDemo::kTrackerLeft) + (r.Left + r.Right) / 2;
        const int y = int(tools::TTrackerDemo::kTrackerTop) + (r.Top + r.Bottom) / 2;
        return uint32_t(image.pixel(x, y)) | 0xFF000000u;
    };
    EXPECT_TRUE(Near(at(things[1].Region), Lit(things[1].Colour)));
    EXPECT_TRUE(Near(at(things[2].Region), Lit(things[2].Colour)));
    // The roof has another name, so it stays its plain colour.
    EXPECT_TRUE(Near(at(things[3].Region), things[3].Colour)) << "the roof is not lit";
}

TEST(ExerciseDemo, EveryPageShowsItsTwoExercisesAndTheButtonsActOnThem)
{
    tools::TExerciseDemo demo(7);
    for (int32_t page = 2; page <= tools::TExerciseDemo::kPageCount; ++page) {
        demo.SetPage(page);
        demo.PaintNow();
        const TBitmap& shown = demo.Host().Backing();
        EXPECT_GT(Drawn(shown, { 20, 86, 470, 456 }), 10000) << "page " << page << ", left";
        // The right panel needs fewer drawn pixels than the left.
        EXPECT_GT(Drawn(shown, { 500, 86, 960, 456 }), 2000) << "page " << page << ", right";
        const std::vector<TExerciseModel*> models = demo.PageModels();
        ASSERT_FALSE(models.empty());
        // Some answers are filled in before checking, so the score text appears.
        demo.AnswerSome();
        demo.Check();
        for (TExerciseModel* m : models)
            EXPECT_EQ(m->Status(), TExerciseState::esDone) << "page " << page;
        EXPECT_TRUE(demo.StatusText().startsWith(QString::fromUtf8("Điểm:"))) << "page " << page;
        demo.ShowAnswers();
        demo.PaintNow();
        for (TExerciseModel* m : models)
            EXPECT_EQ(m->Status(), TExerciseState::esAnswered) << "page " << page;
        demo.Again();
        for (TExerciseModel* m : models)
            EXPECT_TRUE(m->Doing()) << "page " << page;
    }
    // The answers reveal every picture-matching word in its box and the
    // questions' first answers.
    demo.SetPage(4);
    demo.ShowAnswers();
    // Showing the answers places every picture-matching word in a box.
    for (int32_t i = 0; i < demo.PictureMatch().ButtonCount(); ++i)
        EXPECT_NE(demo.PictureMatch().GetButton(i)->BelongTo(), nullptr);
    // A click on a question's number opens it in the panel beside it.
    demo.SetPage(5);
    demo.PaintNow();
    const TRect badge = demo.Questioner().GetButton(1)->Region();
    // The panel starts at (20, 86), and 8 pixels in lands inside the number's badge.
    const TPointF at { 20 + float(badge.Left) + 8, 86 + float(badge.Top) + 8 };
    demo.Host().SendMouseDown(TMouseButton::Left, 0, at);
    demo.Host().SendMouseUp(TMouseButton::Left, 0, at);
    demo.PaintNow();
    // The opened question's answers fill the right panel.
    EXPECT_GT(Drawn(demo.Host().Backing(), { 500, 186, 960, 356 }), 10000) << "the answers to choose from";
}

} // namespace
} // namespace mirelo
