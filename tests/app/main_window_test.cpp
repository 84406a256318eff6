// The main window: the start-up chain and its failures, the stage layout,
// pause and resume with the display held, the keyboards, and the message box
// over the work area.

#include "app/app_strings.h"
#include "app/message_box.h"
#include "app/shell_artwork.h"
#include "app/shell_controls.h"
#include "exercise/tracker_control.h"
#include "app/stage_layout.h"
#include "document/doc_view.h"
#include "engine/krv_keyboard.h"
#include "graphics/dex_button.h"
#include "platform/app_events.h"
#include "platform/control_host.h"
#include "platform/messages.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_textfield.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/worksheet_page.h"

#include "app_test_support.h"

#include <QFile>

namespace mirelo {
namespace {

using test::MainWindowFixture;
using TLog = std::vector<std::string>;

class MainWindowTest : public MainWindowFixture {};

TEST_F(MainWindowTest, TheStartUpChainGrowsTheIntroThenPlaysTheMenu)
{
    Make();
    EXPECT_TRUE(Window->panDemo().Visible());
    EXPECT_FALSE(Window->panCaption().Visible());
    EXPECT_FALSE(Window->Player().Visible());
    Advance(30); // the first timer
    EXPECT_TRUE(Window->panCaption().Visible());
    EXPECT_EQ(Window->panDemo().Position().Y, Window->TopPos());
    Advance(1000); // half-way through the intro's growing
    EXPECT_FALSE(Window->PlayerStarted());
    EXPECT_EQ(Window->ScenePlayer(), nullptr);
    Advance(3300); // the feature strip, the wait, the menu
    ASSERT_TRUE(Window->PlayerStarted());
    EXPECT_TRUE(Window->Player().Visible());
    EXPECT_TRUE(Window->Player().Playing());
    EXPECT_EQ(Window->CurrentGrade(), 0);
    EXPECT_EQ(QFileInfo(Window->ScenePlayer()->MainScene().SceneFilename).fileName(), QStringLiteral("Main.gmf"));
    EXPECT_TRUE(Window->ltTitle().Visible()) << "the title shows over the menu";
    EXPECT_EQ(Sleep, TLog { "hold" }) << "the display is held while the menu plays";
    // The intro fades out over a second, then goes.
    EXPECT_TRUE(Window->panDemo().Visible());
    Advance(1100);
    EXPECT_FALSE(Window->panDemo().Visible());
    // The menu shows on the stage, its first volume button where it was put.
    const TPointF sky = StagePoint(650, 600);
    EXPECT_EQ(PixelAt(sky.X, sky.Y), course::MenuColor);
    const TPointF button = StagePoint(course::ButtonLeft(1) + 20, course::ButtonTop + 20);
    EXPECT_EQ(PixelAt(button.X, button.Y), course::VolumeButtonColor[0]);
    EXPECT_EQ(Window->Version(), QStringLiteral("1.0"));
    EXPECT_FALSE(Window->StartFailed());
}

// The shell's pictures are drawn when they first show, not while the window is
// made: the intro's picture with the first timer, the waiting picture with
// the first part asked for.
TEST_F(MainWindowTest, TheIntroAndWaitingPicturesShowWhenTheirPanelsDo)
{
    auto share = [this](uint32_t colour) {
        Window->Host().InvalidateAll();
        Window->Host().PaintNow();
        const TBitmap& frame = Window->Host().Backing();
        int32_t found = 0;
        for (int32_t y = 0; y < frame.Height(); y += 4)
            for (int32_t x = 0; x < frame.Width(); x += 4)
                found += (frame.Pixel(x, y) | 0xFF000000u) == colour;
        return found;
    };
    Make();
    EXPECT_EQ(share(artwork::IntroColor), 0) << "no picture before the first timer";
    Advance(1030);
    EXPECT_GT(share(artwork::IntroColor), 0) << "the intro's picture growing";
    Advance(5000);
    ASSERT_TRUE(Window->PlayerStarted());
    Window->RequestPart(101);
    ASSERT_TRUE(Window->panWaiting().Visible());
    // A point of the dial in the middle of the panel, clear of its hands.
    const TControl& panel = Window->panWaiting();
    const TPointF dial = panel.LocalToAbsolute({ panel.Width() / 2 - 30, panel.Height() / 2 + 20 });
    EXPECT_EQ(PixelAt(dial.X, dial.Y), artwork::WaitingColor) << "the waiting panel's picture";
}

TEST_F(MainWindowTest, WithoutTheResourcePackageTheWindowReportsADamagedInstallationAndCloses)
{
    ASSERT_TRUE(QFile::remove(Course.File(QStringLiteral("Data/GUI.rsf"))));
    Make();
    Advance(2100);
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(),
        strings::ResourceString(strings::InstallError).split(u'\n').first());
    EXPECT_EQ(Window->MessageBox()->TypeLabel().Text(), QStringLiteral("ERROR"));
    EXPECT_FALSE(Window->Closed());
    EXPECT_TRUE(Window->StartFailed()) << "the program ends with its status for a course that did not start";
    PressOK();
    EXPECT_TRUE(Window->Closed());
    Advance(3000);
    EXPECT_EQ(Window->ScenePlayer(), nullptr) << "the player is never made";
}

TEST_F(MainWindowTest, ASoundLibraryThatCannotStartEndsTheProgramWithAMessage)
{
    TMainFrmOptions options;
    options.InitAudio = [] { return -3; };
    Make(options);
    Advance(4300);
    EXPECT_FALSE(Window->InitBassSuccess());
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), strings::AudioError());
    EXPECT_EQ(Window->ScenePlayer(), nullptr);
    EXPECT_TRUE(Window->StartFailed());
    PressOK();
    EXPECT_TRUE(Window->Closed());
}

// The sound libraries load once, when the intro's picture has grown: after
// the intro's first frame, before the menu is made.
TEST_F(MainWindowTest, TheSoundStartsOnceWhenTheIntroHasGrown)
{
    int32_t calls = 0;
    TMainFrmOptions options;
    options.InitAudio = [&calls] {
        ++calls;
        return 0;
    };
    Make(options);
    Advance(30);
    Window->Host().PaintNow(); // the intro's first frame
    EXPECT_EQ(calls, 0);
    Advance(1900);
    EXPECT_EQ(calls, 0) << "the intro's picture is still growing";
    Advance(200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Window->ScenePlayer(), nullptr);
    Advance(2100);
    ASSERT_TRUE(Window->PlayerStarted());
    EXPECT_TRUE(Window->InitBassSuccess());
    Window->RequestPart(101);
    Advance(1200);
    EXPECT_EQ(calls, 1);
}

TEST_F(MainWindowTest, AMissingMenuIsReportedAndTheWindowStaysOnItsIntro)
{
    ASSERT_TRUE(QFile::remove(Course.File(QStringLiteral("Data/Main.gmf"))));
    Make();
    Advance(4300);
    EXPECT_FALSE(Window->PlayerStarted());
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), strings::ResourceString(strings::DataFileError));
    EXPECT_TRUE(Window->MessageBox()->Visible());
    // The box covers the work area under the caption strip.
    EXPECT_EQ(Window->MessageBox()->Position().Y, Window->TopPos());
    EXPECT_EQ(Window->MessageBox()->Height(), Window->WorkHeight());
    EXPECT_TRUE(Window->StartFailed());
    PressOK();
    EXPECT_FALSE(Window->Closed());
    EXPECT_TRUE(Window->panDemo().Visible());
    EXPECT_TRUE(Window->StartFailed()) << "still without a course";
}

// A document that a scene shows and that is too large to read is reported in
// the window's message box; a window that is gone hears no more of them.
TEST_F(MainWindowTest, ADocumentTooLargeToReadIsReportedInTheMessageBox)
{
    Make();
    Advance(4300);
    EXPECT_EQ(Window->MessageBox(), nullptr);
    const QString text = QStringLiteral("Not enough memory to do this operation!");
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TDocumentErrorMessage>(text));
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_TRUE(Window->MessageBox()->Visible());
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), text);
    PressOK();
    Window.reset();
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TDocumentErrorMessage>(text));
}

// A notice of the start (an install that could not be completed) shows in the
// message box once the menu plays, above the intro as it fades and the menu
// after it; when the menu itself does not open, it stands in for that message.
TEST_F(MainWindowTest, ANoticeOfTheStartShowsOverTheMenuOrForTheMissingMenu)
{
    TMainFrmOptions options;
    options.StartNotice = QStringLiteral("Chưa cài đặt xong.\nMở lại ứng dụng.");
    Make(options);
    Advance(2100);
    EXPECT_EQ(Window->MessageBox(), nullptr) << "not over the intro";
    Advance(2200);
    ASSERT_TRUE(Window->PlayerStarted());
    ASSERT_NE(Window->MessageBox(), nullptr);
    TQOMessageFrm& box = *Window->MessageBox();
    EXPECT_TRUE(box.Visible());
    EXPECT_EQ(box.MessageLabel().Text(), QStringLiteral("Chưa cài đặt xong."));
    EXPECT_EQ(box.SubMessageLabel().Text(), QStringLiteral("Mở lại ứng dụng."));
    EXPECT_EQ(box.TypeLabel().Text(), QStringLiteral("ERROR"));
    Advance(1100);
    EXPECT_FALSE(Window->panDemo().Visible());
    // Painted on top: the strip's colour left of its text.
    const TRectF strip = box.TypeStrip().AbsoluteRect();
    EXPECT_EQ(PixelAt(strip.Left + 20, (strip.Top + strip.Bottom) / 2),
        TQOMessageFrm::TypeColor(TMsgDlgType::mtError) | 0xFF000000u);
    PressOK();
    EXPECT_FALSE(box.Visible());
    EXPECT_TRUE(Window->Player().Playing()) << "the menu plays on";
    EXPECT_FALSE(Window->StartFailed()) << "the course started";

    // No menu: the notice in place of the message that it does not open.
    Window.reset();
    Data.reset();
    Timers.reset();
    ASSERT_TRUE(QFile::remove(Course.File(QStringLiteral("Data/Main.gmf"))));
    Make(options);
    Advance(4300);
    EXPECT_FALSE(Window->PlayerStarted());
    ASSERT_NE(Window->MessageBox(), nullptr);
    EXPECT_EQ(Window->MessageBox()->MessageLabel().Text(), QStringLiteral("Chưa cài đặt xong."));
    EXPECT_TRUE(Window->StartFailed());
}

// What a message box says goes to the log as it shows, once, all its lines
// on one line: a start without its menu, a notice of the start over the menu,
// a message of a part of the course.
TEST_F(MainWindowTest, EveryMessageBoxIsLoggedOnceAsItShows)
{
    auto boxLines = [](const QStringList& lines) {
        return lines.filter(QStringLiteral("mirelo.app message box,"));
    };
    const QString noMenu = QStringLiteral("mirelo.app message box, ERROR: ")
        + strings::ResourceString(strings::DataFileError);
    ASSERT_TRUE(QFile::rename(Course.File(QStringLiteral("Data/Main.gmf")), Course.File(QStringLiteral("Main.gmf"))));
    EXPECT_EQ(boxLines(test::LinesOf([&] {
        Make();
        Advance(4300);
    })),
        QStringList { noMenu });
    ASSERT_TRUE(Window->StartFailed());

    Window.reset();
    Data.reset();
    Timers.reset();
    ASSERT_TRUE(QFile::rename(Course.File(QStringLiteral("Main.gmf")), Course.File(QStringLiteral("Data/Main.gmf"))));
    TMainFrmOptions options;
    options.StartNotice = QStringLiteral("Chưa cài đặt xong.\r\nMở lại ứng dụng.\nDòng ba.");
    EXPECT_EQ(boxLines(test::LinesOf([&] {
        Make(options);
        Advance(4300);
    })),
        QStringList {
            QStringLiteral("mirelo.app message box, ERROR: Chưa cài đặt xong. / Mở lại ứng dụng. / Dòng ba.") });
    ASSERT_TRUE(Window->PlayerStarted());
    EXPECT_EQ(boxLines(test::LinesOf([&] { Window->iShowMessage(QStringLiteral("Ổ đĩa đã đầy.")); })),
        QStringList { QStringLiteral("mirelo.app message box, INFORMATION: Ổ đĩa đã đầy.") });
}

TEST_F(MainWindowTest, TheStageFollowsTheWindowSize)
{
    Make();
    // Before the first scene plays, resizing leaves the stage alone.
    Window->Host().SetSize(1000, 1000);
    EXPECT_FALSE(Window->panTop().Visible());
    Window->Host().SetSize(Width, Height);
    Advance(4300);
    for (auto [w, h] : { std::pair { 1280, 720 }, { 1000, 1000 }, { 2432, 1032 } }) {
        Window->Host().SetSize(w, h);
        const TStageLayout want = ComputeStageLayout(w, 32, float(h - 32), false);
        const TRectF got = Window->Player().BoundsRect();
        EXPECT_NEAR(got.Left, want.Stage.Left, 0.01) << w << "x" << h;
        EXPECT_NEAR(got.Top, want.Stage.Top, 0.01) << w << "x" << h;
        EXPECT_NEAR(got.Width(), want.Stage.Width(), 0.01) << w << "x" << h;
        EXPECT_EQ(Window->panTop().Visible(), want.TopVisible) << w << "x" << h;
        EXPECT_EQ(Window->panBottom().Visible(), want.BottomVisible) << w << "x" << h;
        EXPECT_EQ(Window->panLeft().Visible(), want.SidesVisible) << w << "x" << h;
        if (want.BottomVisible)
            EXPECT_NEAR(Window->panBottom().Height(), want.BottomHeight, 0.01) << w << "x" << h;
    }
}

TEST_F(MainWindowTest, DeactivationPausesAndActivationResumesAHundredMillisecondsLater)
{
    Make();
    Window->FormDeactivate(); // before the first scene: nothing to pause
    Window->FormActivate();
    Advance(4300);
    Sleep.clear();
    Window->FormDeactivate();
    EXPECT_TRUE(Window->Player().Pausing());
    EXPECT_EQ(Sleep, TLog { "release" });
    Window->FormActivate();
    EXPECT_TRUE(Window->Player().Pausing());
    Advance(100);
    EXPECT_FALSE(Window->Player().Pausing());
    EXPECT_EQ(Sleep, (TLog { "release", "hold" }));
    // The application's own events: the background pauses, becoming active
    // resumes; going inactive lets the display sleep.
    Window->HandleAppEvent(platform::TApplicationEvent::WillBecomeInactive);
    EXPECT_EQ(Sleep.back(), "release");
    Window->HandleAppEvent(platform::TApplicationEvent::EnteredBackground);
    EXPECT_TRUE(Window->Player().Pausing());
    Window->HandleAppEvent(platform::TApplicationEvent::BecameActive);
    Advance(100);
    EXPECT_FALSE(Window->Player().Pausing());
    EXPECT_EQ(Sleep.back(), "hold");
    EXPECT_TRUE(Window->HandleAppEvent(platform::TApplicationEvent::LowMemory));
}

TEST_F(MainWindowTest, TheLetterKeyboardSlidesInAndOutAndItsKeysReachTheScene)
{
    StartUp();
    TVXViewer& viewer = Window->Player();
    ASSERT_TRUE(viewer.UseCustomKeyboard);
    viewer.OnCustomKeyboardShow(&viewer, false);
    TControl& panel = Window->ltKeyboard();
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Position().Y, Height);
    Advance(250);
    EXPECT_EQ(panel.Position().Y, Height - TMainFrm::KeyboardHeight);
    TTrackerControl& lower = *Window->kbLower();
    TTrackerControl& upper = *Window->kbUpper();
    EXPECT_TRUE(lower.Visible());
    EXPECT_FALSE(upper.Visible());
    EXPECT_EQ(lower.Width(), TMainFrm::LetterKeyboardWidth);
    EXPECT_EQ(lower.ItemCount(), 37) << "the keys come from the resource package";

    // A press in the middle of the key of that identifier.
    auto tap = [&](TTrackerControl& kb, const char* id) {
        for (int32_t i = 0; i < kb.ItemCount(); ++i) {
            const TTrackerItem* item = kb.GetItem(i);
            if (item->Text() != QString::fromLatin1(id))
                continue;
            const float s = kb.ViewScale();
            const TRect& r = item->Region;
            Click(kb.LocalToAbsolute({ (r.Left + r.Right) / 2.0f * s, (r.Top + r.Bottom) / 2.0f * s }));
            return;
        }
        ADD_FAILURE() << "no key " << id;
    };
    TakeCalls();
    tap(lower, "a");
    tap(lower, "#8");
    tap(lower, "#13");
    tap(lower, "^");
    EXPECT_TRUE(upper.Visible());
    tap(upper, "B");
    tap(upper, "^");
    EXPECT_TRUE(lower.Visible()) << "\"^\" twice returns to the lower case";
    EXPECT_EQ(TakeCalls(), (TLog { "KeyPress 97", "KeyPress 8", "KeyPress 13", "KeyPress 66" }));

    // Showing it again while shown changes nothing; hiding slides it out.
    viewer.OnCustomKeyboardShow(&viewer, false);
    EXPECT_EQ(panel.Position().Y, Height - TMainFrm::KeyboardHeight);
    viewer.OnCustomKeyboardHide(&viewer);
    EXPECT_TRUE(panel.Visible());
    Advance(250);
    EXPECT_FALSE(panel.Visible());

    // A show request during a slide-out ends it and slides the other in.
    viewer.OnCustomKeyboardShow(&viewer, false);
    Advance(250);
    viewer.OnCustomKeyboardHide(&viewer);
    Advance(50);
    viewer.OnCustomKeyboardShow(&viewer, true);
    EXPECT_TRUE(Window->kbNumber()->Visible());
    EXPECT_EQ(Window->kbNumber()->Width(), 906);
    EXPECT_EQ(Window->kbNumber()->Height(), 75);
    Advance(250);
    EXPECT_EQ(panel.Position().Y, Height - 75 - 2);
}

// The letter keyboards' scale in a window: shrunk whole to a narrower
// window, or to a third of a lower one.
float LetterScale(int32_t w, int32_t h) { return std::min({ 1.0f, float(w) / 810, float(h) / (3 * 233) }); }

// Resized while a keyboard shows, the window has it at its bottom again,
// fitted to the new width as it would be had it slid in now: shrinking and
// growing, the letters and the numbers; and the scene hears where it stands.
TEST_F(MainWindowTest, AKeyboardThatShowsFollowsTheWindowsSize)
{
    StartUp();
    TVXViewer& viewer = Window->Player();
    TControl& panel = Window->ltKeyboard();
    struct TCase {
        bool Number;
        int32_t FromW, FromH, ToW, ToH;
        const char* What;
    };
    const TCase cases[] {
        { false, 1024, 600, 700, 600, "letters, narrower than the keyboard" },
        { false, 1280, 720, 1400, 900, "letters, larger" },
        { false, 700, 600, 1920, 1080, "letters, from shrunk to full size" },
        { true, 1280, 720, 800, 500, "numbers, narrower" },
        { true, 800, 500, 1400, 900, "numbers, larger" },
        { false, 1280, 720, 912, 600, "letters, lower than three keyboards" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Window->Host().SetSize(c.FromW, c.FromH);
        viewer.OnCustomKeyboardShow(&viewer, c.Number);
        Advance(250);
        Scene().FEventValue1 = -1;
        Window->Host().SetSize(c.ToW, c.ToH);
        // As it would stand had it slid in at this size.
        TTrackerControl& kb = c.Number ? *Window->kbNumber() : *Window->kbLower();
        const float w = c.Number ? std::min(906.0f, float(c.ToW)) : 810 * LetterScale(c.ToW, c.ToH);
        const float h = c.Number ? 50 * w / 604 : 233 * w / 810;
        EXPECT_NEAR(panel.Position().X, 0, 0.01);
        EXPECT_NEAR(panel.Width(), c.ToW, 0.01);
        EXPECT_NEAR(panel.Height(), h, 0.01);
        EXPECT_NEAR(panel.Position().Y, c.ToH - h - (c.Number ? 2 : 0), 0.01) << "at the bottom";
        const TRectF r = kb.AbsoluteRect();
        EXPECT_NEAR(r.Width(), w, 0.01);
        EXPECT_NEAR(r.Left, (c.ToW - w) / 2, 0.01) << "in the middle";
        EXPECT_LE(r.Right, c.ToW);
        EXPECT_NEAR(r.Bottom, panel.Position().Y + h, 0.01);
        // The scene hears where the keyboard's top now stands (its
        // keyboard-shown event, in scene units).
        const float stageTop = viewer.AbsoluteRect().Top;
        const float scale = viewer.Height() / float(Scene().ViewHeight());
        ASSERT_LT(panel.Position().Y, stageTop + viewer.Height());
        EXPECT_NEAR(Scene().FEventValue1, (panel.Position().Y - stageTop) / scale, 0.5);
        viewer.OnCustomKeyboardHide(&viewer);
        Advance(250);
        EXPECT_FALSE(panel.Visible());
    }
    // Hidden, it stays hidden through a resize.
    Window->Host().SetSize(1280, 720);
    EXPECT_FALSE(panel.Visible());
}

// Resized while it slides, the keyboard slides on to the new bottom, in the
// time the slide had left; sliding out, it leaves the window all the same.
TEST_F(MainWindowTest, AKeyboardResizedWhileItSlidesEndsAtTheNewBottom)
{
    StartUp();
    TVXViewer& viewer = Window->Player();
    TControl& panel = Window->ltKeyboard();
    for (auto [w, h] : { std::pair { 1400, 900 }, { 700, 600 } }) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Window->Host().SetSize(1280, 720);
        viewer.OnCustomKeyboardShow(&viewer, false);
        Advance(100);
        Window->Host().SetSize(w, h);
        const float kh = 233 * LetterScale(w, h);
        EXPECT_NEAR(panel.Height(), kh, 0.01);
        EXPECT_GE(panel.Position().Y, h - kh - 0.01) << "on its way between the new places";
        EXPECT_LE(panel.Position().Y, h + 0.01);
        Advance(100);
        EXPECT_NEAR(panel.Position().Y, h - kh, 0.01) << "arrived when it would have";
        EXPECT_LE(Window->kbLower()->AbsoluteRect().Right, w);

        viewer.OnCustomKeyboardHide(&viewer);
        Advance(100);
        Window->Host().SetSize(1280, 720);
        EXPECT_NEAR(panel.Width(), 1280, 0.01);
        EXPECT_GE(panel.Position().Y, 720 - 233 - 0.01);
        Advance(150);
        EXPECT_FALSE(panel.Visible());
    }
}

// However low or narrow the window, from 640 x 480 up, the letter keyboard
// leaves the page free above the line under which the sample's pages put
// nothing a child needs while typing.
TEST_F(MainWindowTest, TheLetterKeyboardLeavesThePagesUpperPartInViewInEveryWindow)
{
    StartUp();
    TVXViewer& viewer = Window->Player();
    for (auto [w, h] : { std::pair { 640, 480 }, { 696, 480 }, { 800, 600 }, { 868, 576 }, { 912, 600 },
             { 1024, 600 }, { 1024, 768 }, { 1280, 720 }, { 1366, 768 }, { 1920, 1080 } }) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Window->Host().SetSize(w, h);
        Scene().FEventValue1 = -1;
        viewer.OnCustomKeyboardShow(&viewer, false);
        Advance(250);
        // The keyboard's top in scene units, as the scene hears it.
        EXPECT_GE(Scene().FEventValue1, sample::KeyboardFreeBottom);
        viewer.OnCustomKeyboardHide(&viewer);
        Advance(250);
    }
}

TEST_F(MainWindowTest, OnAPhoneTheNumberKeyboardFitsTheWidth)
{
    TMainFrmOptions options;
    options.PhoneDevice = true;
    StartUp(options);
    Window->Host().SetSize(500, 360);
    Window->Player().OnCustomKeyboardShow(&Window->Player(), true);
    EXPECT_NEAR(Window->kbNumber()->Width(), 500, 0.01);
    EXPECT_NEAR(Window->kbNumber()->Height(), 50 * 500.0 / 604, 0.01);
    // And the stage takes the whole work height.
    EXPECT_NEAR(Window->Player().Height(), 360 - 32, 0.01);
}

TEST_F(MainWindowTest, CloseButtonClosesTheWindowAndLetsTheDisplaySleep)
{
    StartUp();
    const TRectF r = Window->cmdClose().AbsoluteRect();
    EXPECT_EQ(r.Right, Width);
    Click({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    EXPECT_TRUE(Window->Closed());
    EXPECT_EQ(Sleep.back(), "release");
}

// ---- The caret in the lessons ----

// The sample course's volume 1 in the window: its lessons' fields tapped,
// and the caret as the window shows it.
class LessonCaretTest : public MainWindowTest {
protected:
    // Lesson 8's answer box, tapped.
    TVXObjTextfield* TapAnswer()
    {
        ClickStage(sample::ExercisesAnswerX + sample::ExercisesAnswerWidth / 2.0f,
            sample::ExercisesAnswerY + sample::ExercisesAnswerHeight / 2.0f);
        Advance(60);
        auto* field = dynamic_cast<TVXObjTextfield*>(Scene().GetObjectName(sample::ExercisesAnswerName));
        EXPECT_TRUE(field && Scene().FocusedObj() == field);
        return field;
    }
    // Lesson 9's first gap, tapped: the text field it opens.
    TVXObjTextfield* TapFirstGap()
    {
        auto* sheet = dynamic_cast<TVXObjCustomComplex*>(Scene().GetObjectName(sample::WorksheetFillName));
        if (!sheet || !sheet->ComplexModel())
            return nullptr;
        for (int32_t i = 0; i < sheet->ComplexModel()->ItemCount(); ++i) {
            if (!sheet->ComplexModel()->GetItem(i)->frEditor)
                continue;
            const TRect& r = sheet->ComplexModel()->GetItem(i)->frRegion;
            ClickStage(sheet->Fx + float(r.Left + r.Right) / 2, sheet->Fy + float(r.Top + r.Bottom) / 2);
            Advance(60);
            TVXObjTextfield* field = sheet->EditField();
            EXPECT_TRUE(field && Scene().FocusedObj() == field);
            return field;
        }
        return nullptr;
    }
    // The box the caret's red covers in the window around the field (the
    // field widened by its height and 150 units to the right, where the
    // caret of another field would stand), above the keyboard; in scene
    // units. The caret blinks: frames are played until it shows, for two
    // blinks at most; empty when it never does.
    TRectF CaretBoxAround(const TVXObjTextfield& field)
    {
        for (int32_t frame = 0; frame < 2 * 2 * TDibCaret::DefaultSpeed; ++frame) {
            const TRectF box = PaintedCaretAround(field);
            if (box.Height() > 0)
                return box;
            Advance(TVXPlayer::FrameMilliseconds);
        }
        return {};
    }
    TRectF PaintedCaretAround(const TVXObjTextfield& field)
    {
        Window->Host().InvalidateAll();
        Window->Host().PaintNow();
        const TBitmap& shot = Window->Host().Backing();
        const float h = float(field.Height());
        const TPointF a = StagePoint(field.Fx - h, field.Fy - h);
        const TPointF b = StagePoint(field.Fx + float(field.Width()) + 150, field.Fy + 2 * h);
        float bottom = b.Y;
        if (Window->ltKeyboard().Visible())
            bottom = std::min(bottom, Window->ltKeyboard().AbsoluteRect().Top);
        // The caret's red at 60 % over the page: no text or picture of these
        // pages is that red.
        const TRect box = test::InkBox(shot, { int32_t(a.X), int32_t(a.Y), int32_t(b.X), int32_t(bottom) },
            [](uint32_t p) { return (p >> 16 & 0xFF) >= 220 && (p >> 8 & 0xFF) <= 150 && (p & 0xFF) <= 150; });
        if (box.IsEmpty())
            return {};
        TVXViewer& v = Window->Player();
        const float sx = v.Width() / course::SceneWidth, sy = v.Height() / course::SceneHeight;
        const TPointF origin = v.LocalToAbsolute({ 0, 0 });
        return { (float(box.Left) - origin.X) / sx, (float(box.Top) - origin.Y) / sy,
            (float(box.Right) - origin.X) / sx, (float(box.Bottom) - origin.Y) / sy };
    }
    // The caret shows at the field's own caret place, within the field's
    // height and no taller: nothing of another field's.
    void ExpectTheCaretOf(const TVXObjTextfield& field)
    {
        const TRectF box = CaretBoxAround(field);
        ASSERT_GT(box.Height(), 0) << "no caret shows";
        const float x = field.Fx + float(field.FBorderSize + field.CaretPosition().X + 2) + 0.5f;
        EXPECT_NEAR((box.Left + box.Right) / 2, x, 1.5) << "the caret's place in the field";
        EXPECT_GE(box.Top, field.Fy - 1) << "the caret's top";
        EXPECT_LE(box.Bottom, field.Fy + float(field.Height()) + 1) << "the caret's bottom";
        EXPECT_GE(box.Height(), float(field.Height()) / 2) << "as high as a line of the field";
    }
};

// The waiting panel, slid away above the window, stays out of it after the
// window shrinks: its height follows the window, so that it does not hang
// over the page and its button back when the next scene opens.
TEST_F(LessonCaretTest, TheWaitingPanelStaysAwayAfterTheWindowShrinks)
{
    ASSERT_NO_FATAL_FAILURE(OpenVolumeOne()); // at 1280 x 720
    for (auto [w, h] : { std::pair { 912, 600 }, { 1400, 900 }, { 800, 480 } }) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Window->Host().SetSize(w, h);
        ASSERT_NO_FATAL_FAILURE(OpenLesson(QStringLiteral("exercises.gmf")));
        const TControl& panel = Window->panWaiting();
        if (panel.Visible())
            EXPECT_LE(panel.Position().Y + panel.Height(), 0.01) << "above the window";
        const TPointF back = StagePoint(course::BackX + course::BackSize / 2.0f, course::BackY + 6);
        EXPECT_EQ(PixelAt(back.X, back.Y), course::HomeColor) << "the button back in view";
        ASSERT_NO_FATAL_FAILURE(LeaveLesson());
    }
}

// Lesson 8's answer box, then lesson 9's first gap, and the other way round,
// at two sizes of the window: each caret is its field's own, also after
// typing.
TEST_F(LessonCaretTest, EachLessonFieldShowsItsOwnCaretInEitherOrderAtTwoSizes)
{
    ASSERT_NO_FATAL_FAILURE(OpenVolumeOne());
    for (auto [w, h] : { std::pair { 1920, 1080 }, { 1280, 720 } }) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Window->Host().SetSize(w, h);
        ASSERT_NO_FATAL_FAILURE(OpenLesson(QStringLiteral("exercises.gmf")));
        TVXObjTextfield* answer = TapAnswer();
        ASSERT_NE(answer, nullptr);
        ExpectTheCaretOf(*answer);
        ASSERT_NO_FATAL_FAILURE(LeaveLesson());

        ASSERT_NO_FATAL_FAILURE(OpenLesson(sample::WorksheetPageFile));
        TVXObjTextfield* gap = TapFirstGap();
        ASSERT_NE(gap, nullptr);
        ExpectTheCaretOf(*gap);
        const int32_t before = gap->CaretPosition().X;
        Window->Player().Player()->KeyPress(u'g');
        Window->Player().Player()->KeyPress(u'o');
        Advance(30);
        EXPECT_GT(gap->CaretPosition().X, before);
        ExpectTheCaretOf(*gap);
        ASSERT_NO_FATAL_FAILURE(LeaveLesson());

        ASSERT_NO_FATAL_FAILURE(OpenLesson(QStringLiteral("exercises.gmf")));
        answer = TapAnswer();
        ASSERT_NE(answer, nullptr);
        ExpectTheCaretOf(*answer);
        ASSERT_NO_FATAL_FAILURE(LeaveLesson());
    }
}

} // namespace
} // namespace mirelo
