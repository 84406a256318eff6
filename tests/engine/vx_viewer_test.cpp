// The viewer control: key ids, edge navigation, gesture info, the keyboard
// offset, the on-screen control buttons, keyboard requests and snapshots, on a
// player that records what the viewer asks of it.

#include "engine/testing/recording_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "engine/vx_viewer.h"
#include "graphics/gesture_recognizer.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirelo {
namespace {

// Records every call as a short text; the scene is a real one.
class TRecordingPlayer final : public IVXViewerPlayer {
public:
    TRecordingPlayer()
    {
        Bitmap.SetSize(640, 400);
    }

    int32_t LoadFromFile(const QString& file) override
    {
        Log("Load " + file.toStdString());
        return 0;
    }
    bool Active() const override { return FActive; }
    void SetActive(bool v) override { FActive = v; }
    bool Pausing() const override { return false; }
    void Pause() override { Log("Pause"); }
    void Resume() override { Log("Resume"); }
    void Clean() override {}
    void Close() override { Log("Close"); }
    void SetUseDibCursor(bool) override {}
    TVXScene* MainScene() const override { return const_cast<TVXScene*>(&Scene); }
    TVXScene* SubScene() const override { return nullptr; }
    const TBitmap* SceneBitmap() const override { return &Bitmap; }
    TPointF SceneScale() const override { return Scale; }
    void ControlResize() override {}
    void ResetVisibleBounding() override { VisibleResetsAt.push_back(Viewer ? Viewer->Position() : TPointF {}); }
    bool GestureDown(TPointF p) override
    {
        Log("Down " + Pt(p));
        return TakePress;
    }
    void GestureMove(TPointF p) override { Log("Move " + Pt(p)); }
    void GestureUp(TPointF p, const TMouseGestureInfo& info) override
    {
        Log("Up " + Pt(p));
        LastInfo = info;
    }
    void TouchDown(TVXTouchItem* item, TPointF p) override { Log(Finger(item) + " down " + Pt(p)); }
    void TouchMove(TVXTouchItem* item, TPointF p) override { Log(Finger(item) + " move " + Pt(p)); }
    void TouchUp(TVXTouchItem* item, TPointF p, TMouseGestureInfo& info) override
    {
        Log(Finger(item) + " up " + Pt(p));
        LastInfo = info;
    }
    static std::string Finger(const TVXTouchItem* item) { return item->FirstFinger ? "first" : "other"; }
    void DoubleClick() override { Log("DoubleClick"); }
    void MouseWheel(int32_t delta) override { Log("Wheel " + std::to_string(delta)); }
    void KeyDown(uint16_t key, TShiftState) override { Log("KeyDown " + std::to_string(key)); }
    void KeyPress(QChar key) override { Log("KeyPress " + std::to_string(key.unicode())); }
    void SetKeyState(int32_t id, bool down) override { Log("Key " + std::to_string(id) + (down ? " down" : " up")); }
    void PerformKeyEvent(int32_t id, bool down) override
    {
        Log("Perform " + std::to_string(id) + (down ? " down" : " up"));
    }
    void GoBack() override { Log("GoBack"); }
    bool CanGoBack() const override { return false; }

    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(Calls);
        return out;
    }
    // Only the calls that start with prefix.
    std::vector<std::string> Take(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& c : Take())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

    TVXScene Scene;
    TBitmap Bitmap;
    // Where the viewer was at each ResetVisibleBounding.
    const TControl* Viewer = nullptr;
    std::vector<TPointF> VisibleResetsAt;
    TPointF Scale { 1, 1 };
    bool TakePress = false;
    TMouseGestureInfo LastInfo;
    std::vector<std::string> Calls;

private:
    void Log(const std::string& s) { Calls.push_back(s); }
    static std::string Pt(TPointF p) { return std::to_string(int(p.X)) + "," + std::to_string(int(p.Y)); }
    bool FActive = false;
};

using TCalls = std::vector<std::string>;

// A viewer in a window of its size, with a recording player; a stepped
// monotonic clock drives the gesture recognizer.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override { Make(640, 400); }
    void TearDown() override
    {
        Viewer = nullptr;
        Host.reset();
        ResetGestureRecognizer();
        platform::SetMonotonicClockForTesting({});
    }

    void Make(int32_t w, int32_t h)
    {
        Viewer = nullptr;
        Host = std::make_unique<TControlHost>(w, h);
        platform::SetMonotonicClockForTesting([this] { return Now; });
        ResetGestureRecognizer();
        auto viewer = new TVXViewer();
        viewer->SetParent(&Host->Root());
        viewer->SetBounds(0, 0, float(w), float(h));
        viewer->PlayerFactory = [this](TVXViewer&) {
            auto p = std::make_unique<TRecordingPlayer>();
            Player = p.get();
            return p;
        };
        viewer->CreatePlayer();
        Viewer = viewer;
        Player->Take();
    }

    // A press at a, held for ms, released at b.
    void Drag(TPointF a, TPointF b, int64_t ms)
    {
        Host->SendMouseDown(TMouseButton::Left, ssLeft, a);
        Now += ms;
        Host->SendMouseMove(ssLeft, b);
        Host->SendMouseUp(TMouseButton::Left, 0, b);
    }

    std::unique_ptr<TControlHost> Host;
    TVXViewer* Viewer = nullptr; // owned by the host's root
    TRecordingPlayer* Player = nullptr;
    int64_t Now = 100000;
};

TEST(ViewerKeys, VirtualKeysMapToSceneKeyIdsInOneTable)
{
    struct Case {
        uint16_t Key;
        int32_t Id;
    };
    const Case cases[] = { { 13, 6 }, { 16, 9 }, { 17, 8 }, { 18, 10 }, { 27, 7 }, { 32, 5 }, { 37, 1 }, { 38, 3 },
        { 39, 2 }, { 40, 4 }, { 0, 0 }, { 8, 0 }, { 65, 0 }, { 36, 0 }, { 41, 0 }, { 174, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerKeyId(c.Key), c.Id) << "key " << c.Key;
}

TEST_F(ViewerTest, KeysReachThePlayerAsCharactersKeysAndKeyIds)
{
    struct Case {
        uint16_t Key;
        char16_t Char;
        TCalls Down;
        TCalls Up;
        uint16_t KeyAfterDown; // what stays for the system
    };
    const Case cases[] = {
        { 65, u'a', { "KeyPress 97" }, {}, 0 }, // a typed letter sets no key id
        { 13, 0, { "KeyPress 13", "Key 6 down" }, { "Key 6 up" }, 0 },
        { 8, 0, { "KeyPress 8" }, {}, 0 },
        { 32, u' ', { "KeyPress 32", "Key 5 down" }, { "Key 5 up" }, 0 },
        { 0, u' ', { "KeyPress 32", "Key 5 down" }, { "Key 5 up" }, 0 }, // a typed space without a key
        { 37, 0, { "KeyDown 37", "Key 1 down" }, { "Key 1 up" }, 0 },
        { 17, 0, { "KeyDown 17", "Key 8 down" }, { "Key 8 up" }, 0 },
        { 18, 0, { "KeyDown 18", "Key 10 down" }, { "Key 10 up" }, 0 },
        { 112, 0, { "KeyDown 112" }, {}, 0 }, // F1: passed on, no key id
        { 174, 0, {}, {}, 174 }, // volume keys stay for the system
        { 175, 0, {}, {}, 175 },
        { 137, 0, { "GoBack" }, {}, 0 },
    };
    for (const Case& c : cases) {
        uint16_t key = c.Key;
        QChar ch(c.Char);
        Viewer->KeyDown(key, ch, 0);
        EXPECT_EQ(Player->Take(), c.Down) << "key " << c.Key;
        EXPECT_EQ(key, c.KeyAfterDown) << "key " << c.Key;
        if (c.KeyAfterDown)
            continue;
        key = c.Key;
        ch = QChar(c.Char);
        Viewer->KeyUp(key, ch, 0);
        EXPECT_EQ(Player->Take(), c.Up) << "key " << c.Key;
        EXPECT_EQ(key, 0) << "key " << c.Key;
    }
}

TEST_F(ViewerTest, EdgeZonesHoldArrowKeysUntilTheRelease)
{
    Viewer->AutoNavigate = true;
    struct Case {
        float X;
        TCalls Keys;
    };
    // Each press starts a fresh viewer: the zone remembered by a press sends its
    // release again on later releases.
    const Case cases[] = {
        { 87, { "Key 1 down", "Key 1 up" } },
        { 553, { "Key 2 down", "Key 2 up" } },
        { 88, {} },
        { 552, {} },
        { 300, {} },
    };
    for (const Case& c : cases) {
        Make(640, 400);
        Viewer->AutoNavigate = true;
        Drag({ c.X, 200 }, { c.X, 200 }, 50);
        EXPECT_EQ(Player->Take("Key"), c.Keys) << "x " << c.X;
    }
}

TEST_F(ViewerTest, APressAnObjectTakesStartsNoNavigation)
{
    Viewer->AutoNavigate = true;
    Player->TakePress = true;
    Drag({ 10, 200 }, { 10, 200 }, 50);
    EXPECT_EQ(Player->Take("Key"), TCalls {});
}

TEST_F(ViewerTest, WithoutAutoNavigateTheEdgesAreOrdinary)
{
    Drag({ 10, 200 }, { 10, 200 }, 50);
    EXPECT_EQ(Player->Take(), (TCalls { "Down 10,200", "Move 10,200", "Up 10,200" }));
}

TEST_F(ViewerTest, FastSwipeUpRunsTheSideThenTheUpKeyOnce)
{
    struct Case {
        TPointF From, To;
        TCalls Performed;
    };
    const Case cases[] = {
        { { 400, 300 }, { 200, 100 }, { "Perform 1 down", "Perform 3 down" } }, // up and left
        { { 200, 300 }, { 400, 100 }, { "Perform 2 down", "Perform 3 down" } }, // up and right
        { { 200, 100 }, { 400, 300 }, {} }, // downwards
    };
    for (const Case& c : cases) {
        Viewer->AutoNavigate = true;
        Drag(c.From, c.To, 100);
        EXPECT_EQ(Player->Take("Perform"), c.Performed);
        EXPECT_TRUE(Player->LastInfo.SwipingX && Player->LastInfo.SwipingY);
    }
}

TEST_F(ViewerTest, TheReleaseCarriesTheGestureInfo)
{
    Drag({ 100, 100 }, { 102, 101 }, 50); // a tap
    EXPECT_TRUE(Player->LastInfo.JustTapped);
    EXPECT_FALSE(Player->LastInfo.SwipingX);

    Drag({ 100, 100 }, { 300, 110 }, 100); // a fast horizontal swipe: 2000 units per second
    EXPECT_FALSE(Player->LastInfo.JustTapped);
    EXPECT_TRUE(Player->LastInfo.SwipingX);
    EXPECT_FALSE(Player->LastInfo.SwipingY);
    EXPECT_FLOAT_EQ(Player->LastInfo.VelocityX, 2000);
    EXPECT_FLOAT_EQ(Player->LastInfo.VelocityY, 100);

    Drag({ 300, 100 }, { 100, 100 }, 2000); // slow: neither tap nor swipe
    EXPECT_FALSE(Player->LastInfo.JustTapped);
    EXPECT_FALSE(Player->LastInfo.SwipingX);
    EXPECT_FLOAT_EQ(Player->LastInfo.VelocityX, -100);
}

// With MultiTouchEnabled, touches go through the tracker to the player as
// fingers, and the mouse is ignored; without it, or with the player stopped,
// touches do nothing. Turning touches off forgets every finger without events.
TEST_F(ViewerTest, TouchesReachThePlayerAsFingersWhenEnabled)
{
    const std::vector<TTouchPoint> one { { 0, { 30, 40 } } };
    const std::vector<TTouchPoint> two { { 0, { 30, 40 } }, { 1, { 200, 100 } } };
    Viewer->HandleMultiTouch(one, TTouchAction::Down);
    EXPECT_TRUE(Player->Take().empty()) << "touches off";

    Viewer->SetMultiTouchEnabled(true);
    Player->SetActive(false);
    Viewer->HandleMultiTouch(one, TTouchAction::Down);
    EXPECT_TRUE(Player->Take().empty()) << "player stopped";
    Player->SetActive(true);

    Viewer->HandleMultiTouch(one, TTouchAction::Down);
    Viewer->HandleMultiTouch(two, TTouchAction::Down); // a new count lets go of the first finger first
    Viewer->HandleMultiTouch({ { 0, { 35, 40 } }, { 1, { 210, 100 } } }, TTouchAction::Move);
    EXPECT_EQ(Player->Take(), (TCalls { "first down 30,40", "first up 30,40", "first down 30,40",
                                        "other down 200,100", "first move 35,40", "other move 210,100" }));
    Host->SendMouseDown(TMouseButton::Left, ssLeft, { 5, 5 });
    EXPECT_TRUE(Player->Take().empty()) << "the mouse is ignored while touches are on";

    Viewer->SetMultiTouchEnabled(false);
    EXPECT_TRUE(Player->Take().empty());
    Viewer->SetMultiTouchEnabled(true);
    Viewer->HandleMultiTouch(one, TTouchAction::Down);
    EXPECT_EQ(Player->Take(), TCalls { "first down 30,40" }) << "a forgotten finger goes down afresh";
}

TEST_F(ViewerTest, DoubleClickGoesToThePlayerAloneAndWheelPassesItsDelta)
{
    Host->SendMouseDown(TMouseButton::Left, ssLeft | ssDouble, { 50, 60 });
    Host->SendMouseUp(TMouseButton::Left, ssDouble, { 50, 60 });
    EXPECT_EQ(Player->Take(), TCalls { "DoubleClick" });
    Host->SendMouseWheel(0, -120, { 50, 60 });
    EXPECT_EQ(Player->Take(), TCalls { "Wheel -120" });
}

// A scene object that takes keys, letters or numbers.
class TKeyObject final : public TVXObjBase {
public:
    explicit TKeyObject(bool numbers)
        : FNumbers(numbers)
    {
        FKeysNeeded = true;
    }
    bool GetKeyNumbers() const override { return FNumbers; }

private:
    bool FNumbers;
};

// 1280 x 800 showing a 640 x 400 scene: the picture is painted at twice the
// size; a keyboard over the focused object moves it up and the pointer with it.
TEST_F(ViewerTest, KeyboardOverTheFocusedObjectMovesThePictureAndThePointer)
{
    Make(1280, 800);
    Player->Scale = { 2, 2 };
    // Left half red, right half blue.
    Player->Bitmap.Clear(0xFF0000FFu);
    for (int32_t y = 0; y < 400; ++y)
        for (int32_t x = 0; x < 320; ++x)
            Player->Bitmap.ScanLine(y)[x] = 0xFFFF0000u;
    Host->PaintNow();
    EXPECT_EQ(Host->Backing().Pixel(637, 790), 0xFFFF0000u);
    EXPECT_EQ(Host->Backing().Pixel(642, 10), 0xFF0000FFu);
    // A green 2 x 2 block at the scene's bottom-left corner covers 4 x 4
    // control pixels; the picture is smoothed, so the test looks inside it.
    for (int32_t y = 398; y < 400; ++y)
        Player->Bitmap.ScanLine(y)[0] = Player->Bitmap.ScanLine(y)[1] = 0xFF00FF00u;
    Viewer->Repaint();
    Host->PaintNow();
    EXPECT_EQ(Host->Backing().Pixel(0, 797), 0xFF00FF00u);
    EXPECT_EQ(Host->Backing().Pixel(1, 799), 0xFF00FF00u);
    EXPECT_EQ(Host->Backing().Pixel(1, 793), 0xFFFF0000u);

    auto obj = std::make_unique<TKeyObject>(false);
    obj->Fx = 100;
    obj->Fy = 300;
    obj->FWidth = 40;
    obj->FHeight = 40;
    TVXObjBase* o = Player->Scene.AddObject(std::move(obj));
    Player->Scene.SetFocus(o);
    ASSERT_TRUE(Viewer->SetFocus());
    // The object lies at control (200, 600)-(280, 680).
    EXPECT_EQ(Viewer->FocusedObjectScreenRect().Bottom, 680);
    Viewer->KeyboardShown({ 0, 560, 1280, 800 });
    EXPECT_EQ(Viewer->VKScroll(), -120);
    Host->PaintNow();
    EXPECT_EQ(Host->Backing().Pixel(0, 677), 0xFF00FF00u); // 797 - 120
    EXPECT_EQ(Host->Backing().Pixel(0, 797), 0xFFFFFFFFu); // uncovered: the window's background

    Player->Take();
    Host->SendMouseDown(TMouseButton::Left, ssLeft, { 400, 300 });
    Host->SendMouseUp(TMouseButton::Left, 0, { 400, 300 });
    // The player divides by its scale: (300 + 120) / 2 = 210 in the scene.
    EXPECT_EQ(Player->Take("Down"), TCalls { "Down 400,420" });

    Viewer->KeyboardShown({ 0, 700, 1280, 800 }); // below the object: no offset
    EXPECT_EQ(Viewer->VKScroll(), 0);
    Viewer->KeyboardShown({ 0, 560, 1280, 800 });
    Viewer->KeyboardHidden();
    EXPECT_EQ(Viewer->VKScroll(), 0);
    Viewer->KeyboardShown({ 0, 680, 1280, 800 }); // touching is no overlap
    EXPECT_EQ(Viewer->VKScroll(), 0);
}

TEST_F(ViewerTest, ControlButtonsPressAndReleaseTheirKeys)
{
    struct Case {
        TVXViewer::TControlButton Button;
        TCalls Calls;
    };
    using B = TVXViewer::TControlButton;
    const Case cases[] = {
        { B::Space, { "Key 5 down", "Key 5 up" } },
        { B::Left, { "Key 1 down", "Key 1 up" } },
        { B::Right, { "Key 2 down", "Key 2 up" } },
        { B::Up, { "Key 3 down", "Key 3 up" } },
        { B::Down, { "Key 4 down", "Key 4 up" } },
        { B::Ctrl, { "Key 8 down", "Key 8 up" } },
        { B::Shift, { "Key 9 down", "Key 9 up" } },
        { B::JumpLeft, { "Key 1 down", "Key 3 down", "Key 1 up", "Key 3 up" } },
        { B::JumpRight, { "Key 2 down", "Key 3 down", "Key 2 up", "Key 3 up" } },
    };
    std::vector<TControl*> buttons;
    for (int32_t i = 0; i < TVXViewer::ControlButtonCount; ++i) {
        auto* b = new TControl();
        b->SetParent(&Host->Root());
        b->SetBounds(float(10 + 40 * i), 10, 30, 30);
        Viewer->SetControlButton(B(i), b);
        buttons.push_back(b);
    }
    Viewer->Play();
    Player->Take();
    for (const Case& c : cases) {
        const float x = float(10 + 40 * int(c.Button) + 5);
        Host->SendMouseDown(TMouseButton::Left, ssLeft, { x, 20 });
        Host->SendMouseUp(TMouseButton::Left, 0, { x, 20 });
        EXPECT_EQ(Player->Take("Key"), c.Calls) << "button " << int(c.Button);
    }
    // A freed button is forgotten.
    delete buttons[0];
    EXPECT_EQ(Viewer->ControlButton(B::Space), nullptr);
}

TEST_F(ViewerTest, ReleasingTheCtrlKeyUnlatchesALatchedCtrlButton)
{
    auto* b = new TControl();
    b->SetParent(&Host->Root());
    b->SetBounds(10, 10, 30, 30);
    Viewer->SetControlButton(TVXViewer::TControlButton::Ctrl, b);
    Viewer->CtrlButtonStaysPressed = true;
    Viewer->Play();
    Player->Take();
    Host->SendMouseDown(TMouseButton::Left, ssLeft, { 20, 20 });
    Host->SendMouseUp(TMouseButton::Left, 0, { 20, 20 });
    EXPECT_EQ(Player->Take("Key"), TCalls { "Key 8 down" }); // latched: no release
    EXPECT_TRUE(Viewer->CtrlLatched());
    uint16_t key = vk::Control;
    QChar ch;
    Viewer->KeyUp(key, ch, 0);
    EXPECT_EQ(Player->Take("Key"), TCalls { "Key 8 up" });
    EXPECT_FALSE(Viewer->CtrlLatched());
    EXPECT_FALSE(b->IsPressed());
}

TEST_F(ViewerTest, ControlButtonsShowWhereTheSceneHasKeyMacros)
{
    using B = TVXViewer::TControlButton;
    std::vector<TControl*> buttons;
    for (int32_t i = 0; i < TVXViewer::ControlButtonCount; ++i) {
        auto* b = new TControl();
        b->SetParent(&Host->Root());
        Viewer->SetControlButton(B(i), b);
        buttons.push_back(b);
    }
    // A key-up macro for Up (code 13) and a key-down macro for Left (code 1).
    Player->Scene.SetSceneMacro(13, std::make_unique<TMacroList>(QStringLiteral("x")));
    Player->Scene.SetSceneMacro(1, std::make_unique<TMacroList>(QStringLiteral("x")));
    Viewer->UpdateControlButtons();
    const bool expected[] = { false, true, false, true, false, false, false, false, false };
    for (int32_t i = 0; i < TVXViewer::ControlButtonCount; ++i)
        EXPECT_EQ(buttons[size_t(i)]->Visible(), expected[i]) << "button " << i;

    // Down macros for both Left and Up: the left jump shows.
    Player->Scene.SetSceneMacro(3, std::make_unique<TMacroList>(QStringLiteral("x")));
    Viewer->UpdateControlButtons();
    EXPECT_TRUE(buttons[size_t(B::JumpLeft)]->Visible());
    EXPECT_FALSE(buttons[size_t(B::JumpRight)]->Visible());
}

TEST_F(ViewerTest, CustomKeyboardIsAskedForByTheFocusedObject)
{
    std::vector<std::string> events;
    Viewer->UseCustomKeyboard = true;
    Viewer->OnCustomKeyboardShow = [&](TObject*, bool isNumber) { events.push_back(isNumber ? "show numbers" : "show letters"); };
    Viewer->OnCustomKeyboardHide = [&](TObject*) { events.push_back("hide"); };
    TKeyObject numbers(true), letters(false);
    TVXObjBase plain;
    Player->OnFocusChanged(Player, &numbers);
    Player->OnFocusChanged(Player, &letters);
    Player->OnFocusChanged(Player, &plain); // takes no keys: no request
    Player->OnFocusChanged(Player, nullptr);
    EXPECT_EQ(events, (std::vector<std::string> { "show numbers", "show letters", "hide" }));

    events.clear();
    Viewer->UseCustomKeyboard = false;
    Player->OnFocusChanged(Player, &numbers); // the built-in keyboard is not wanted
    EXPECT_TRUE(events.empty());
}

TEST_F(ViewerTest, SnapshotWritesAJpegNamedAfterTheSceneAndTheTime)
{
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    Player->Bitmap.Clear(0xFF2040C0u);
    const QString path = Viewer->Snapshot(QStringLiteral("../lessons\\Unit1.Start.gmf"), folder.Path());
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QFileInfo(folder.Path()).absoluteFilePath()); // only the name part is used
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Unit1\\.Start\\d{17}\\.jpg$")).match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    QImage image;
    ASSERT_TRUE(image.load(path, "JPG"));
    EXPECT_EQ(image.size(), QSize(640, 400));
    const QColor c = image.pixelColor(320, 200);
    EXPECT_NEAR(c.red(), 0x20, 6);
    EXPECT_NEAR(c.green(), 0x40, 6);
    EXPECT_NEAR(c.blue(), 0xC0, 6);

    EXPECT_EQ(TVXViewer::TimeStampText(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8))), QStringLiteral("20260304050607008"));
}

TEST(ViewerNoPlayer, EveryOperationDoesNothingWithoutAPlayer)
{
    TVXViewer viewer;
    viewer.PlayerFactory = [](TVXViewer&) { return std::unique_ptr<IVXViewerPlayer>(); };
    EXPECT_EQ(viewer.Width(), 640);
    EXPECT_EQ(viewer.Height(), 400);
    EXPECT_FALSE(viewer.Playing());
    EXPECT_FALSE(viewer.LoadFromFile(QStringLiteral("/nonexistent.gmf")));
    EXPECT_FALSE(viewer.OpenFile());
    EXPECT_EQ(viewer.ViewWidth(), 0);
    viewer.Play();
    viewer.Pause();
    viewer.Resume();
    viewer.KeyboardShown({ 0, 0, 10, 10 });
    uint16_t key = vk::Left;
    QChar ch;
    viewer.KeyDown(key, ch, 0);
    EXPECT_EQ(key, vk::Left);
    EXPECT_TRUE(viewer.Snapshot(QStringLiteral("x")).isEmpty());
}

TEST(ViewerOwnPlayer, WithoutAFactoryTheViewerPlaysThroughItsOwnPlayer)
{
    TControlHost host(1280, 800);
    auto* viewer = new TVXViewer();
    viewer->SetParent(&host.Root());
    viewer->SetBounds(0, 0, 1280, 800);
    viewer->CreatePlayer();
    auto* own = dynamic_cast<TVXViewerPlayer*>(viewer->Player());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Player().Viewer(), own);
    EXPECT_EQ(own->ViewWidth(), 1280);
    EXPECT_EQ(own->ParentRect().Right, 1280);
    // A scene file that is not there is refused with one log line.
    bool loaded = true;
    const QStringList lines =
        test::LinesOf([&] { loaded = viewer->LoadFromFile(QStringLiteral("/nonexistent/scene.gmf")); });
    EXPECT_FALSE(loaded);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("/nonexistent/scene.gmf"))) << lines[0].toStdString();

    // A script's user and string events reach the viewer's host once playing
    // starts, with the raising scene as Sender; after Close they go nowhere.
    std::vector<std::string> heard;
    viewer->OnUserEvent = [&](TObject* sender, TVXObjBase*, int32_t a, int32_t b) {
        heard.push_back((sender == &own->Player().MainScene() ? "main " : "other ") + std::to_string(a) + "," +
                        std::to_string(b));
    };
    viewer->OnStringEvent = [&](TObject* sender, TVXObjBase*, int32_t a, const QString& text) {
        heard.push_back((sender == &own->Player().SubScene() ? "sub " : "other ") + std::to_string(a) + " " +
                        text.toStdString());
    };
    viewer->Play();
    TVXScene& main = own->Player().MainScene();
    TVXScene& sub = own->Player().SubScene();
    ASSERT_TRUE(main.OnUserEvent && sub.OnStringEvent);
    main.OnUserEvent(&main, nullptr, 3, 4);
    sub.OnStringEvent(&sub, nullptr, 5, QStringLiteral("hi"));
    EXPECT_EQ(heard, (std::vector<std::string> { "main 3,4", "sub 5 hi" }));
    viewer->Close();
    heard.clear();
    if (main.OnUserEvent)
        main.OnUserEvent(&main, nullptr, 1, 1);
    EXPECT_TRUE(heard.empty());
}

TEST(ViewerOwnPlayer, QueriesReachTheHostAndAppDataTheMainScene)
{
    TControlHost host(640, 400);
    auto* viewer = new TVXViewer();
    viewer->SetParent(&host.Root());
    viewer->SetBounds(0, 0, 640, 400);
    viewer->CreatePlayer();
    auto* own = dynamic_cast<TVXViewerPlayer*>(viewer->Player());
    ASSERT_NE(own, nullptr);
    TVXScene& main = own->Player().MainScene();
    testing::TRecordingRunner runner;
    main.SetScriptRunner(&runner);
    std::vector<bool> loading;
    viewer->OnLoading = [&](TObject* sender, bool finished) {
        EXPECT_EQ(sender, viewer);
        loading.push_back(finished);
    };
    viewer->SetAppData(900, 1); // no scene yet: nothing runs
    // An empty scene, loaded (a load reports its start and its end).
    platform::TTempFolder folder;
    const QString file = folder.FilePath(QStringLiteral("empty.gmf"));
    {
        TVXScene empty;
        empty.SetDibAttr(640, 400);
        empty.SetViewTo(640, 400);
        ASSERT_TRUE(empty.SaveToFile(file));
    }
    ASSERT_TRUE(viewer->LoadFromFile(file));
    EXPECT_EQ(loading, (std::vector<bool> { false, true }));
    main.SetSceneMacro(SceneMacro::OnApp, runner.ParseMacroText(QStringLiteral("on app"), false));

    viewer->OnQueryValue = [](TObject*, const QString& id, double& v) { v = id == QLatin1String("Level") ? 3 : v; };
    viewer->OnQueryString = [](TObject*, const QString& id, QString& v) { v = id + QStringLiteral("!"); };
    EXPECT_TRUE(runner.Runs.empty());
    viewer->Play();
    EXPECT_EQ(main.QueryValue(QStringLiteral("Level")), 3);
    EXPECT_EQ(main.QueryString(QStringLiteral("Grade:1")), QStringLiteral("Grade:1!"));

    // The scene's OnApp script runs at once with the values as its event values.
    viewer->SetAppData(900, 2);
    EXPECT_EQ(runner.Runs.size(), 1u);
    EXPECT_EQ(main.FEventValue1, 900);
    EXPECT_EQ(main.FEventValue2, 2);
    viewer->SetAppString(10000, QStringLiteral("English3"));
    EXPECT_EQ(runner.Runs.size(), 2u);
    EXPECT_EQ(main.FEventValue1, 10000);
    EXPECT_EQ(main.FEventString, QStringLiteral("English3"));
    EXPECT_EQ(viewer->SetAppDataEx(1, 5), 5);

    // The host's own keyboard over the lower half: the scene sees the top half.
    TControl keyboard;
    keyboard.SetParent(&host.Root());
    keyboard.SetBounds(0, 200, 640, 200);
    main.SetSceneMacro(SceneMacro::OnKeyboardShown, runner.ParseMacroText(QStringLiteral("shown"), false));
    viewer->CustomKeyboardShown(keyboard);
    EXPECT_EQ(runner.Runs.size(), 4u);
    EXPECT_EQ(main.FEventValue1, 200);
    keyboard.SetParent(nullptr);
}

// Hands out handles 11, 12, ... for the buffers it takes.
struct THandleTable final : TSceneScriptData {
    int32_t AdoptDataBuffer(QByteArray buffer) override
    {
        Taken.push_back(std::move(buffer));
        return int32_t(Taken.size()) + 10;
    }
    std::vector<QByteArray> Taken;
};

// A viewer with its own player in a window of its size.
struct TOwnViewer {
    explicit TOwnViewer(int32_t w = 640, int32_t h = 400)
        : Host(w, h)
    {
        Viewer = new TVXViewer();
        Viewer->SetParent(&Host.Root());
        Viewer->SetBounds(0, 0, float(w), float(h));
        Viewer->CreatePlayer();
        Own = dynamic_cast<TVXViewerPlayer*>(Viewer->Player());
    }
    TVXScene& Main() { return Own->Player().MainScene(); }
    TVXScene& Sub() { return Own->Player().SubScene(); }
    // An empty 640 x 400 scene file in folder.
    static QString EmptyScene(const platform::TTempFolder& folder, const QString& name)
    {
        const QString file = folder.FilePath(name);
        TVXScene empty;
        empty.SetDibAttr(640, 400);
        empty.SetViewTo(640, 400);
        return empty.SaveToFile(file) ? file : QString();
    }

    TControlHost Host;
    TVXViewer* Viewer = nullptr; // owned by the host's root
    TVXViewerPlayer* Own = nullptr;
};

TEST(ViewerOwnPlayer, BufferRequestsOfBothScenesReachTheHostWhilePlaying)
{
    TOwnViewer v;
    ASSERT_NE(v.Own, nullptr);
    auto* mainTable = new THandleTable;
    auto* subTable = new THandleTable;
    v.Main().ScriptData.reset(mainTable);
    v.Sub().ScriptData.reset(subTable);
    std::vector<std::string> asked;
    v.Viewer->OnRequireBuffer = [&](TObject* sender, int32_t id, int32_t data) {
        asked.push_back((sender == &v.Main() ? "main " : sender == &v.Sub() ? "sub " : "other ") + std::to_string(id)
                        + "," + std::to_string(data));
        return id == 0 ? QByteArray() : QByteArray(data, 'b');
    };
    EXPECT_EQ(v.Main().RequireBuffer(5, 3), 0) << "not given to the scenes before playing starts";
    EXPECT_TRUE(asked.empty());

    v.Viewer->Play();
    EXPECT_EQ(v.Main().RequireBuffer(5, 3), 11);
    EXPECT_EQ(v.Sub().RequireBuffer(7, 2), 11);
    EXPECT_EQ(v.Main().RequireBuffer(0, 4), 0) << "the host gave nothing";
    EXPECT_EQ(asked, (std::vector<std::string> { "main 5,3", "sub 7,2", "main 0,4" }));
    ASSERT_EQ(mainTable->Taken.size(), 1u);
    EXPECT_EQ(mainTable->Taken[0], QByteArray("bbb"));
    ASSERT_EQ(subTable->Taken.size(), 1u);
    EXPECT_EQ(subTable->Taken[0], QByteArray("bb"));

    v.Viewer->Close();
    asked.clear();
    EXPECT_EQ(v.Main().RequireBuffer(5, 3), 0) << "closed: the host is not asked";
    EXPECT_EQ(v.Sub().RequireBuffer(5, 3), 0);
    EXPECT_TRUE(asked.empty());
}

TEST(ViewerOwnPlayer, MainSceneLoadsReportTheirProgressFromTheViewer)
{
    TOwnViewer v;
    platform::TTempFolder folder;
    const QString a = TOwnViewer::EmptyScene(folder, QStringLiteral("a.gmf"));
    const QString b = TOwnViewer::EmptyScene(folder, QStringLiteral("b.gmf"));
    ASSERT_FALSE(a.isEmpty() || b.isEmpty());
    std::vector<std::string> heard;
    v.Viewer->OnLoadingProgress = [&](TObject* sender, int32_t max, int32_t position) {
        heard.push_back((sender == v.Viewer ? "" : "other ") + std::to_string(position) + "/" + std::to_string(max));
    };
    const std::vector<std::string> oneLoad { "0/2", "1/2", "2/2" };
    ASSERT_TRUE(v.Viewer->LoadFromFile(a));
    EXPECT_EQ(heard, oneLoad);
    heard.clear();
    v.Viewer->SetDataPath(folder.Path());
    v.Viewer->Play();
    v.Own->Player().DoSceneTask(&v.Main(), SceneTask::LoadScene, 0, 0, QStringLiteral("b"));
    v.Own->Player().DoFrame();
    ASSERT_EQ(QFileInfo(v.Main().SceneFilename).fileName(), QStringLiteral("b.gmf"));
    EXPECT_EQ(heard, oneLoad) << "a script's load";
}

TEST(ViewerOwnPlayer, TheScenesSeeThePartOfThemThatAMovedViewerShows)
{
    TOwnViewer v;
    testing::TRecordingRunner runner;
    v.Main().SetScriptRunner(&runner);
    platform::TTempFolder folder;
    const QString a = TOwnViewer::EmptyScene(folder, QStringLiteral("a.gmf"));
    ASSERT_TRUE(v.Viewer->LoadFromFile(a));
    v.Main().SetSceneMacro(SceneMacro::OnResize, runner.ParseMacroText(QStringLiteral("resized"), false));
    // Twice the scene's size: the window shows its top-left quarter.
    v.Viewer->SetSize(1280, 800);
    EXPECT_EQ(v.Main().VisibleBounds(), (TRectF { 0, 0, 320, 200 }));
    EXPECT_EQ(v.Sub().VisibleBounds(), (TRectF { 0, 0, 320, 200 }));
    runner.Runs.clear();
    // Moved up and left, it shows a part further in, and the scene's resize
    // macro runs once.
    v.Viewer->SetPosition({ -200, -100 });
    EXPECT_EQ(v.Main().VisibleBounds(), (TRectF { 100, 50, 420, 250 }));
    EXPECT_EQ(v.Sub().VisibleBounds(), (TRectF { 100, 50, 420, 250 }));
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> { "resized" }));
    v.Viewer->SetPosition({ -1000, -700 });
    EXPECT_EQ(v.Main().VisibleBounds(), (TRectF { 500, 350, 640, 400 })) << "cut at the scene's edges";
}

TEST(ViewerOwnPlayer, HostAppDataReachesTheMainOrTheSubSceneAtOnce)
{
    TOwnViewer v;
    testing::TRecordingRunner runner;
    v.Main().SetScriptRunner(&runner);
    v.Sub().SetScriptRunner(&runner);
    platform::TTempFolder folder;
    const QString a = TOwnViewer::EmptyScene(folder, QStringLiteral("a.gmf"));
    const QString b = TOwnViewer::EmptyScene(folder, QStringLiteral("b.gmf"));
    v.Viewer->SetSubAppData(1, 1); // nothing loaded: nothing runs
    ASSERT_TRUE(v.Viewer->LoadFromFile(a));
    ASSERT_TRUE(v.Sub().LoadFromFile(b));
    v.Viewer->Play();
    v.Main().SetSceneMacro(SceneMacro::OnApp, runner.ParseMacroText(QStringLiteral("main app"), false));
    v.Sub().SetSceneMacro(SceneMacro::OnApp, runner.ParseMacroText(QStringLiteral("sub app"), false));

    v.Viewer->SetSubAppData(4, 5);
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> { "sub app" }));
    EXPECT_EQ(v.Sub().FEventValue1, 4);
    EXPECT_EQ(v.Sub().FEventValue2, 5);
    v.Viewer->SetSubAppString(6, QStringLiteral("Lan"));
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> { "sub app", "sub app" }));
    EXPECT_EQ(v.Sub().FEventValue1, 6);
    EXPECT_EQ(v.Sub().FEventValue2, 0);
    EXPECT_EQ(v.Sub().FEventString, QStringLiteral("Lan"));
    EXPECT_EQ(v.Main().FEventString, QString()) << "the main scene saw none of it";
    EXPECT_EQ(v.Viewer->SetAppDataEx(7, 8), 8) << "what the main scene's script left";
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString> { "sub app", "sub app", "main app" }));
    EXPECT_TRUE(v.Own->Player().Tasks().empty());
}

// ---- The caret after a focus change, as the window shows it ----

// A kind that types text as a text field does: when the scene hands it the
// caret with the focus, it shows it Height high at At (scene units: a plain
// object leaves the scene's own frame on the canvas).
class TCaretKind final : public TVXObjBase {
public:
    TCaretKind(int32_t height, TPoint at)
        : FCaretHeight(height)
        , FAt(at)
    {
    }
    void TakeCaret() override
    {
        ShowCaret(FCaretHeight);
        FParent->SetCaretPos(FAt.X, FAt.Y);
    }

private:
    int32_t FCaretHeight;
    TPoint FAt;
};

// A stage of 640 x 400 scene units shown Scale times its size, playing an
// empty scene to which the tests add their objects.
struct TCaretStage : TOwnViewer {
    explicit TCaretStage(float scale)
        : TOwnViewer(int32_t(640 * scale), int32_t(400 * scale))
        , Scale(scale)
    {
        const QString file = EmptyScene(Folder, QStringLiteral("stage.gmf"));
        EXPECT_TRUE(Viewer->LoadFromFile(file));
        Viewer->Play();
    }
    template <class T, class... A>
    T* Add(TRectF r, A&&... args)
    {
        auto obj = std::make_unique<T>(std::forward<A>(args)...);
        obj->Fx = r.Left;
        obj->Fy = r.Top;
        obj->FWidth = int32_t(r.Width());
        obj->FHeight = int32_t(r.Height());
        obj->UpdateLocalRect();
        return static_cast<T*>(Main().AddObject(std::move(obj)));
    }
    // Gives obj the focus as the scene's SetFocus does for every caller (a
    // press, a script, a worksheet opening a gap), with a red caret.
    void Focus(TVXObjBase* obj)
    {
        Main().SetFocus(obj);
        Main().CaretColor = 0x000000FF; // $00BBGGRR
    }
    // The window's pixels the caret paints: the box of the red over the
    // window's white, in scene units (window pixels / Scale). The caret
    // blinks: frames are played until it shows, for two blinks at most;
    // empty when it never does.
    TRectF CaretBox()
    {
        for (int32_t frame = 0; frame < 2 * 2 * TDibCaret::DefaultSpeed; ++frame) {
            Own->Player().DoFrame();
            const TRectF box = PaintedCaret();
            if (box.Height() > 0)
                return box;
        }
        return {};
    }
    TRectF PaintedCaret()
    {
        Viewer->Repaint();
        Host.PaintNow();
        const TBitmap& shot = Host.Backing();
        const TRect box = test::InkBox(shot, { 0, 0, shot.Width(), shot.Height() }, [](uint32_t p) {
            const int32_t r = int32_t(p >> 16 & 0xFF), g = int32_t(p >> 8 & 0xFF), b = int32_t(p & 0xFF);
            return r - g >= 60 && r - b >= 60;
        });
        return { float(box.Left) / Scale, float(box.Top) / Scale, float(box.Right) / Scale, float(box.Bottom) / Scale };
    }

    platform::TTempFolder Folder;
    float Scale;
};

// The caret line stands at x + 0.5 (2 units wide) from y down height units;
// the window smooths it by a pixel or so.
void ExpectCaretAt(const TRectF& box, float x, float y, float height)
{
    const float slack = 1;
    EXPECT_NEAR((box.Left + box.Right) / 2, x + 0.5f, slack) << "caret x";
    EXPECT_NEAR(box.Top, y, slack) << "caret top";
    EXPECT_NEAR(box.Bottom, y + height, slack) << "caret bottom";
    EXPECT_LE(box.Width(), 2 + slack);
}

// A field showed a 40 high caret; the focus then goes to an object that
// shows none (a document, an exercise, a button): no caret shows, neither at
// the field's place nor at the new object's, at either scale of the stage.
TEST(ViewerCaret, AnObjectThatShowsNoCaretGetsNoneOfTheLastOwnersCaret)
{
    for (const float scale : { 1.0f, 1.5f }) {
        SCOPED_TRACE(scale);
        TCaretStage stage(scale);
        auto* field = stage.Add<testing::TTestKind>({ 100, 100, 300, 160 });
        auto* other = stage.Add<testing::TTestKind>({ 100, 250, 300, 310 });
        stage.Focus(field);
        field->ShowCaret(40);
        stage.Main().SetCaretPos(250, 110);
        ExpectCaretAt(stage.CaretBox(), 250, 110, 40);
        stage.Focus(other);
        EXPECT_EQ(stage.CaretBox(), TRectF {});
    }
}

// Each object that takes the focus shows the caret at its own place and
// height, whatever had it before, in either order, at either scale; a scene
// loaded next starts with no caret at all.
TEST(ViewerCaret, TheObjectThatTakesTheFocusShowsItsOwnCaretAtEveryScale)
{
    for (const float scale : { 1.0f, 1.5f }) {
        SCOPED_TRACE(scale);
        TCaretStage stage(scale);
        auto* tall = stage.Add<TCaretKind>({ 100, 100, 300, 160 }, 40, TPoint { 250, 110 });
        auto* small = stage.Add<TCaretKind>({ 100, 250, 300, 270 }, 14, TPoint { 106, 253 });
        auto* plain = stage.Add<testing::TTestKind>({ 400, 250, 500, 300 });
        const std::vector<TVXObjBase*> order { tall, small, plain, small, tall };
        for (TVXObjBase* obj : order) {
            stage.Focus(obj);
            const TRectF box = stage.CaretBox();
            if (obj == tall)
                ExpectCaretAt(box, 250, 110, 40);
            else if (obj == small)
                ExpectCaretAt(box, 106, 253, 14);
            else
                EXPECT_EQ(box, TRectF {});
        }
        // Another scene: nothing of this one's caret stays.
        const QString next = TOwnViewer::EmptyScene(stage.Folder, QStringLiteral("next.gmf"));
        ASSERT_TRUE(stage.Viewer->LoadFromFile(next));
        EXPECT_EQ(stage.Main().CaretOwner(), nullptr);
        EXPECT_FALSE(stage.Main().CaretShown());
        EXPECT_EQ(stage.Main().CaretPos(), TPoint {});
        EXPECT_EQ(stage.Main().CaretHeight(), TDibCaret::DefaultHeight);
    }
}

TEST(ViewerLayout, FitKeepsTheViewersProportionsAndForceFitTopHoldsItsTop)
{
    struct Case {
        bool ForceFitTop;
        float ParentW, ParentH;
        TRectF Bounds;
    };
    const Case cases[] = {
        { true, 1000, 1000, { 0, 0, 1000, 625 } },
        { false, 1000, 1000, { 0, 187.5f, 1000, 812.5f } },
        { true, 1600, 500, { 400, 0, 1200, 500 } }, // centred across, as the plain fit
        { false, 1600, 500, { 400, 0, 1200, 500 } },
    };
    for (const Case& c : cases) {
        TControlHost host(int32_t(c.ParentW), int32_t(c.ParentH));
        auto* viewer = new TVXViewer();
        viewer->ForceFitTop = c.ForceFitTop;
        viewer->SetParent(&host.Root());
        EXPECT_EQ(viewer->BoundsRect(), (TRectF { 0, 0, 640, 400 })) << "no alignment by default";
        viewer->SetAlign(TViewerAlign::Fit);
        EXPECT_EQ(viewer->BoundsRect(), c.Bounds) << c.ForceFitTop << " " << c.ParentW << "x" << c.ParentH;
        // A later move off the top is taken back (by the move itself, and by
        // any resize check after it).
        viewer->SetPosition({ viewer->Position().X, 40 });
        viewer->CheckResize();
        EXPECT_EQ(viewer->Position().Y, c.ForceFitTop ? 0 : 40);
    }
    // Without Fit the viewer keeps the bounds it is given.
    TControlHost host(1000, 1000);
    auto* viewer = new TVXViewer();
    viewer->SetParent(&host.Root());
    viewer->SetBounds(10, 30, 320, 200);
    viewer->Realign();
    viewer->CheckResize();
    EXPECT_EQ(viewer->BoundsRect(), (TRectF { 10, 30, 330, 230 }));
    EXPECT_TRUE(viewer->ForceFitTop);
    EXPECT_FALSE(viewer->AlwaysShowKeyboard);
}

// A viewer in a 1000 x 1000 window with a recording player that notes where
// the viewer is whenever the scenes are told what part of them shows.
struct TRecordedViewer {
    explicit TRecordedViewer(bool forceFitTop, TViewerAlign align)
        : Host(1000, 1000)
    {
        Viewer = new TVXViewer();
        Viewer->ForceFitTop = forceFitTop;
        Viewer->PlayerFactory = [this](TVXViewer& viewer) {
            auto player = std::make_unique<TRecordingPlayer>();
            player->Viewer = &viewer;
            Player = player.get();
            return player;
        };
        Viewer->CreatePlayer();
        Viewer->SetParent(&Host.Root());
        Viewer->SetAlign(align);
        Player->VisibleResetsAt.clear();
    }
    TControlHost Host;
    TVXViewer* Viewer = nullptr; // owned by the host's root
    TRecordingPlayer* Player = nullptr;
};

TEST(ViewerLayout, AMovedViewerGoesBackToTheTopAndTheScenesLearnWhereItEnded)
{
    struct Case {
        bool ForceFitTop;
        TViewerAlign Align;
        TPointF After; // where a move to (30, 40) leaves the viewer
    };
    const Case cases[] = {
        { true, TViewerAlign::Fit, { 30, 0 } },
        { false, TViewerAlign::Fit, { 30, 40 } },
        { true, TViewerAlign::None, { 30, 40 } },
    };
    for (const Case& c : cases) {
        TRecordedViewer v(c.ForceFitTop, c.Align);
        v.Viewer->SetPosition({ 30, 40 });
        EXPECT_EQ(v.Viewer->Position(), c.After) << c.ForceFitTop;
        // Once, at the end place: the move FitTop makes is no second telling.
        EXPECT_EQ(v.Player->VisibleResetsAt, (std::vector<TPointF> { c.After })) << c.ForceFitTop;
        v.Player->VisibleResetsAt.clear();
        // Bounds set at once: the scenes hear of the move after the size is set too.
        v.Viewer->SetBounds(10, 50, 320, 200);
        EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 10, c.After.Y == 0 ? 0.0f : 50, 330, c.After.Y == 0 ? 200.0f : 250 }));
        EXPECT_EQ(v.Player->VisibleResetsAt.size(), 1u);
        v.Player->VisibleResetsAt.clear();
        // A change of size alone moves nothing.
        v.Viewer->SetSize(640, 400);
        EXPECT_TRUE(v.Player->VisibleResetsAt.empty());
    }
}

TEST(ViewerLayout, AParentsResizeFitsAViewerAlignedToFitAgain)
{
    TRecordedViewer v(true, TViewerAlign::Fit);
    EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 0, 0, 1000, 625 }));
    v.Host.SetSize(1600, 500);
    EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 400, 0, 1200, 500 }));
    v.Host.SetSize(800, 800);
    EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 0, 0, 800, 500 }));

    // In a panel of the window, whose bounds are set in one update.
    TControl* panel = new TControl();
    panel->SetParent(&v.Host.Root());
    panel->SetBounds(0, 0, 320, 400);
    v.Viewer->SetParent(panel);
    EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 0, 0, 320, 200 }));
    panel->BeginUpdate();
    panel->SetSize(640, 200);
    EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 0, 0, 320, 200 })) << "not before the update ends";
    panel->EndUpdate();
    EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 160, 0, 480, 200 }));
    EXPECT_EQ(v.Player->VisibleResetsAt.back(), (TPointF { 160, 0 }));

    // Without Fit the viewer keeps its bounds.
    v.Viewer->SetAlign(TViewerAlign::None);
    panel->SetSize(100, 100);
    EXPECT_EQ(v.Viewer->BoundsRect(), (TRectF { 160, 0, 480, 200 }));
}

} // namespace
} // namespace mirelo
