// Input through the host: real Qt events sent to the host's window reach the
// tree (hit testing, hover, capture, click, focus, wheel, keys, input method,
// touch), and handlers that free or move controls mid-event leave the host
// sound.

#include "platform/control_host.h"
#include "platform/qt/qt_access.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mirelo {
namespace {

// A control that writes what happens to it into a shared log.
class TLogged : public TControl {
public:
    // Keeps a reference to the test's log, so the vector must outlive the control. The name given
    // here starts every line the control logs.
    TLogged(std::vector<std::string>& log, const char* name)
        : FLog(log)
    {
        SetName(QString::fromLatin1(name));
    }

    // Runs after each logged call; owned by the test, so that it may free this
    // control.
    const std::function<void(TLogged*, const char* what)>* Hook = nullptr;

    // Each handler logs last: the hook may free the control.
    void MouseDown(TMouseButton b, TShiftState s, float x, float y) override { Add("down", x, y, s); }
    void MouseMove(TShiftState s, float x, float y) override { Add("move", x, y, s); }
    void MouseUp(TMouseButton b, TShiftState s, float x, float y) override { Add("up", x, y, s); }
    void Click() override { Add("click"); }
    void DoMouseEnter() override { Add("enter"); }
    void DoMouseLeave() override { Add("leave"); }
    // Logs the wheel delta, then reports the event as handled only when Tag is non-zero. This lets
    // a test pick which control in the chain stops the bubbling.
    void MouseWheel(TShiftState s, int32_t delta, bool& handled) override
    {
        Add(("wheel " + std::to_string(delta)).c_str());
        handled = Tag != 0;
    }
    // The key number and the character arrive as the host translated them. A null character adds
    // nothing after the space, so a key without text logs as "key N " with a trailing space.
    void KeyDown(uint16_t& key, QChar& ch, TShiftState s) override
    {
        Add(("key " + std::to_string(key) + " " + (ch.isNull() ? std::string() : QString(ch).toStdString())).c_str());
    }
    void InputMethodText(const QString& commit, const QString& preedit) override
    {
        Add(("ime " + commit.toStdString() + "|" + preedit.toStdString()).c_str());
    }
    // Logs the action as its integer value, which the tests below see as 0 for Down, 1 for Move
    // and 2 for Up. Each point is truncated to whole units, in the order the host delivers them.
    void Touch(const std::vector<TTouchPoint>& points, TTouchAction action) override
    {
        std::string s = "touch" + std::to_string(int(action));
        for (const TTouchPoint& p : points)
            s += " " + std::to_string(int(p.Location.X)) + "," + std::to_string(int(p.Location.Y));
        Add(s.c_str());
    }
    void DoEnter() override { Add("focus"); }
    void DoExit() override { Add("unfocus"); }

    // Coordinates in whole units, shift flags of interest.
    std::vector<std::string>& FLog;
    // When true, down, move and up lines also carry the pointer position, truncated with int().
    // Other calls never log a position.
    bool LogPositions = false;

private:
    // Builds "<name> <what>", appends the position for pointer calls when asked and " touch" when
    // the shift state carries ssTouch, pushes the line, and only then runs the hook. Nothing after
    // the hook call reads a member, because the hook may have deleted this control.
    void Add(const char* what, float x = 0, float y = 0, TShiftState s = 0)
    {
        std::string line = Name().toStdString() + " " + what;
        const std::string w = what;
        if (LogPositions && (w == "down" || w == "move" || w == "up"))
            line += " " + std::to_string(int(x)) + "," + std::to_string(int(y));
        if (s & ssTouch)
            line += " touch";
        FLog.push_back(line);
        if (Hook)
            (*Hook)(this, what); // this may be gone now
    }
};

class HostInput : public ::testing::Test {
protected:
    // The host's root is made transparent to hit testing, so pointer events over empty space reach
    // no control and log nothing. The expected logs rely on this.
    HostInput()
        : Host(200, 200)
    {
        Host.Show();
        Host.Root().SetHitTest(false);
    }

    // Creates a logged control and parents it to the host's root unless another parent is given.
    // Freeing that parent frees the control too, so tests delete it only when they want it gone.
    TLogged* Add(const char* name, float x, float y, float w, float h, TControl* parent = nullptr)
    {
        auto* c = new TLogged(Log, name);
        c->SetBounds(x, y, w, h);
        c->SetParent(parent ? parent : &Host.Root());
        return c;
    }

    QWidget& Window() { return qt::Widget(Host); }

    // FHeld keeps the set of buttons held across calls: the button is added on press and removed
    // on release, so each event carries the held state a real mouse would report. A move reports
    // no changing button. The local point is mapped to global through the window so both positions
    // agree.
    void Mouse(QEvent::Type type, float x, float y, Qt::MouseButton button = Qt::LeftButton)
    {
        Qt::MouseButtons held = FHeld;
        if (type == QEvent::MouseButtonPress)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(button);
        FHeld = held;
        const QPointF p(x, y);
        QMouseEvent e(type, p, Window().mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&Window(), &e);
    }
    void Press(float x, float y, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, x, y, b); }
    void Move(float x, float y) { Mouse(QEvent::MouseMove, x, y); }
    void Release(float x, float y, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, x, y, b); }
    void Key(int key, const QString& text)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&Window(), &e);
    }

    // Joins the log lines with "; " and empties the log, so each expectation sees only what
    // happened since the previous Take.
    std::string Take()
    {
        std::string s;
        for (const std::string& line : Log)
            s += (s.empty() ? "" : "; ") + line;
        Log.clear();
        return s;
    }

    std::vector<std::string> Log;
    TControlHost Host;
    Qt::MouseButtons FHeld;
};

// A covers (0,0)-(50,50) and holds A1 at absolute (10,10)-(20,20). B covers (100,0)-(150,50).
TEST_F(HostInput, EnterAndLeaveFollowThePointerOldBeforeNew)
{
    TLogged* a = Add("A", 0, 0, 50, 50);
    Add("A1", 10, 10, 10, 10, a);
    TLogged* b = Add("B", 100, 0, 50, 50);
    struct TStep {
        float X, Y;
        const char* Expected;
    } steps[] = {
        { 5, 5, "A enter; A move" },
        { 6, 6, "A move" },
        { 15, 15, "A leave; A1 enter; A1 move" },
        { 110, 10, "A1 leave; B enter; B move" },
        { 90, 90, "B leave" },
        { 120, 10, "B enter; B move" },
    };
    // Each step is one move. At (15,15) the pointer is inside A1, so A loses the hover before A1
    // gains it. At (90,90) nothing is hit, so only the leave is logged.
    for (const TStep& s : steps) {
        Move(s.X, s.Y);
        EXPECT_EQ(Take().substr(0), s.Expected) << "at " << s.X << "," << s.Y;
    }
    EXPECT_TRUE(b->IsMouseOver());
    EXPECT_FALSE(a->IsMouseOver());
    // A Leave event on the window drops the hover as if the pointer had left the window.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&Window(), &leave);
    EXPECT_EQ(Take(), "B leave");
    EXPECT_FALSE(b->IsMouseOver());
    EXPECT_EQ(Host.Hovered(), nullptr);
}

TEST_F(HostInput, ClickNeedsPressAndLeftReleaseOnTheSameControl)
{
    struct TCase {
        const char* Name;
        bool AutoCapture;
        std::vector<std::pair<float, float>> Moves; // between press and release
        float ReleaseX;
        Qt::MouseButton Button;
        bool Clicks;
    } cases[] = {
        { "in place", false, {}, 10, Qt::LeftButton, true },
        { "released on another control", false, { { 110, 10 } }, 110, Qt::LeftButton, false },
        { "captured, released outside", true, { { 110, 10 } }, 110, Qt::LeftButton, false },
        { "captured, out and back", true, { { 110, 10 }, { 20, 10 } }, 20, Qt::LeftButton, true },
        { "not captured, out and back", false, { { 110, 10 }, { 20, 10 } }, 20, Qt::LeftButton, true },
        { "right button", false, {}, 10, Qt::RightButton, false },
    };
    // Each case builds fresh A and B and deletes them at the end, so no hover, press or capture
    // carries over between cases.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogged* a = Add("A", 0, 0, 50, 50);
        TLogged* b = Add("B", 100, 0, 50, 50);
        a->SetAutoCapture(c.AutoCapture);
        // Moving first makes A hovered before the press, so the press starts on A.
        Move(10, 10);
        Press(10, 10, c.Button);
        // Only the left button marks A as pressed, which is why the right-button case never
        // clicks.
        EXPECT_EQ(a->IsPressed(), c.Button == Qt::LeftButton);
        for (auto [x, y] : c.Moves)
            Move(x, y);
        // A click needs the release to land on the control that got the press. The out-and-back
        // cases click with or without capture, while releasing over B never does.
        Release(c.ReleaseX, 10, c.Button);
        EXPECT_FALSE(a->IsPressed());
        EXPECT_EQ(Host.Pressed(), nullptr);
        EXPECT_EQ(Host.Captured(), nullptr);
        const std::string log = Take();
        EXPECT_EQ(log.find("click") != std::string::npos, c.Clicks) << log;
        delete a;
        delete b;
    }
}

TEST_F(HostInput, TheCapturingControlTakesEveryMoveAndTheRelease)
{
    TLogged* a = Add("A", 0, 0, 50, 50);
    TLogged* b = Add("B", 100, 0, 50, 50);
    a->SetAutoCapture(true);
    a->LogPositions = true;
    b->LogPositions = true;
    // A is hovered and then pressed; with auto capture, the press captures it.
    Move(10, 10);
    Press(10, 10);
    EXPECT_EQ(Host.Captured(), a);
    EXPECT_EQ(Take(), "A enter; A move 10,10; A down 10,10");
    Move(110, 10); // over B: A leaves, B is not entered
    EXPECT_EQ(Take(), "A leave; A move 110,10");
    EXPECT_FALSE(a->IsMouseOver());
    EXPECT_FALSE(b->IsMouseOver());
    EXPECT_TRUE(a->IsPressed());
    Move(20, 20); // back inside
    EXPECT_EQ(Take(), "A enter; A move 20,20");
    EXPECT_TRUE(a->IsMouseOver());
    // A still gets the move to (120,5) and the release. Once the release ends the capture, the
    // host hovers what lies under the pointer, so B is entered without a move.
    Move(120, 5);
    Release(120, 5);
    EXPECT_EQ(Take(), "A leave; A move 120,5; A up 120,5; B enter");
    EXPECT_EQ(Host.Hovered(), b);
}

TEST_F(HostInput, WithoutCaptureMovesGoToTheControlUnderThePointer)
{
    TLogged* a = Add("A", 0, 0, 50, 50);
    Add("B", 100, 0, 50, 50);
    // The press comes without a prior move, and Take throws its log away.
    Press(10, 10);
    Take();
    Move(110, 10);
    EXPECT_EQ(Take(), "A leave; B enter; B move");
    EXPECT_TRUE(a->IsPressed()); // still held
    // The release goes to B, the control under the pointer, as "up" without a click, and it still
    // ends A's press.
    Release(110, 10);
    EXPECT_EQ(Take(), "B up");
    EXPECT_FALSE(a->IsPressed());
}

TEST_F(HostInput, DisabledControlsShieldWhatLiesBeneath)
{
    TLogged* under = Add("U", 0, 0, 100, 100);
    // D lies on top of U over (0,0)-(50,50) because it is added later.
    TLogged* over = Add("D", 0, 0, 50, 50);
    over->SetEnabled(false);
    // At (10,10) the disabled D is hit and absorbs everything: neither D nor U logs, and nothing
    // is hovered.
    Move(10, 10);
    Press(10, 10);
    Release(10, 10);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(Host.Hovered(), nullptr);
    // (70,70) lies outside D but inside U, so U gets the pointer.
    Move(70, 70);
    EXPECT_EQ(Take(), "U enter; U move");
    // a disabled parent disables its children
    TLogged* child = Add("C", 60, 60, 10, 10, under);
    // U is hovered when it is disabled, so the host sends the leave right away, without a further
    // event.
    under->SetEnabled(false);
    EXPECT_EQ(Take(), "U leave"); // it loses the pointer at once
    Move(65, 65);
    EXPECT_EQ(Host.Hovered(), nullptr);
    EXPECT_FALSE(child->IsMouseOver());
    EXPECT_EQ(Take(), "");
}

TEST_F(HostInput, TheWheelBubblesUpUntilHandled)
{
    TLogged* outer = Add("O", 0, 0, 100, 100);
    TLogged* inner = Add("I", 10, 10, 20, 20, outer);
    outer->Tag = 1; // handles the wheel
    inner->Tag = 0;
    QWheelEvent e(QPointF(15, 15), Window().mapToGlobal(QPointF(15, 15)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&Window(), &e);
    EXPECT_EQ(Take(), "I wheel -120; O wheel -120");
    inner->Tag = 1;
    QCoreApplication::sendEvent(&Window(), &e);
    EXPECT_EQ(Take(), "I wheel -120");
}

TEST_F(HostInput, KeysAndInputMethodTextGoToTheFocusedControl)
{
    TLogged* a = Add("A", 0, 0, 50, 50);
    TLogged* b = Add("B", 100, 0, 50, 50);
    // Nothing is focused yet, so the key is dropped.
    Key(Qt::Key_A, "a");
    EXPECT_EQ(Take(), ""); // nothing focused
    EXPECT_FALSE(a->SetFocus()); // cannot take the focus
    a->SetCanFocus(true);
    b->SetCanFocus(true);
    EXPECT_TRUE(a->SetFocus());
    EXPECT_TRUE(a->IsFocused());
    EXPECT_EQ(Take(), "A focus");
    struct TCase {
        int QtKey;
        QString Text;
        const char* Expected;
    } keys[] = {
        { Qt::Key_A, "a", "A key 65 a" },
        { Qt::Key_5, "5", "A key 53 5" },
        { Qt::Key_Left, "", "A key 37 " },
        { Qt::Key_Tab, "\t", "A key 9 \t" },
        { Qt::Key_Return, "\r", "A key 13 \r" },
        { Qt::Key_F1, "", "A key 112 " },
        { Qt::Key_unknown, QString(QChar(0x0103)), "A key 0 \xC4\x83" },
    };
    // Each row gives a Qt key and its text. The host turns the key into its own number and the
    // first character of the text into ch. Keys without text log an empty character. A key Qt does
    // not name still delivers its character with number 0, shown in the log as UTF-8 bytes.
    for (const TCase& k : keys) {
        Key(k.QtKey, k.Text);
        EXPECT_EQ(Take(), k.Expected);
    }
    // The preedit string goes to the constructor and the commit string is set afterwards. The
    // handler logs them commit first, split by "|".
    QInputMethodEvent ime(QString::fromUtf8("\xE1\xBA\xA1"), {}); // preedit
    ime.setCommitString(QString::fromUtf8("Vi\xE1\xBB\x87t"));
    QCoreApplication::sendEvent(&Window(), &ime);
    EXPECT_EQ(Take(), "A ime Vi\xE1\xBB\x87t|\xE1\xBA\xA1");
    // a press on a control that can take the focus moves it there
    Press(110, 10);
    Release(110, 10);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_EQ(Take(), "B enter; A unfocus; B focus; B down; B up; B click");
}

TEST_F(HostInput, SingleTouchesArriveAsTheLeftButtonAndSecondFingersCancel)
{
    // The touch points below are given in the host's coordinates.
    TLogged* a = Add("A", 0, 0, 50, 50);
    Host.SendTouch({ { 1, { 10, 10 } } }, TTouchAction::Down);
    Host.SendTouch({ { 1, { 12, 10 } } }, TTouchAction::Move);
    Host.SendTouch({ { 1, { 12, 10 } } }, TTouchAction::Up);
    // Each touch call first reaches A's Touch handler. A single finger is then turned into the
    // matching left-button call flagged with ssTouch, so down, move and up follow their touch
    // lines, and the up on A makes a click.
    EXPECT_EQ(Take(), "A touch0 10,10; A enter; A down touch; A touch1 12,10; A move touch; A touch2 12,10; A up touch; A click");
    // a second finger ends the press without a click
    a->SetPosition({ 5, 5 });
    Host.SendTouch({ { 1, { 10, 10 } } }, TTouchAction::Down);
    EXPECT_TRUE(a->IsPressed());
    // A second point in the move cancels the press: no mouse move is produced, and A is no longer
    // pressed.
    Host.SendTouch({ { 1, { 10, 10 } }, { 2, { 30, 30 } } }, TTouchAction::Move);
    EXPECT_FALSE(a->IsPressed());
    // The lifting finger still reaches Touch, but no up and no click follow, because the press was
    // already cancelled.
    Host.SendTouch({ { 1, { 10, 10 } } }, TTouchAction::Up);
    EXPECT_EQ(Take(), "A touch0 5,5; A down touch; A touch1 5,5 25,25; A touch2 5,5");
}

// Handlers that free or move controls while the host is dispatching: the host
// drops its pointers and never touches the freed control (run under ASan).
TEST_F(HostInput, HandlersMayFreeOrMoveControlsMidEvent)
{
    // Every case replays the same pointer and key sequence over A (inside frame) and B. The hook
    // applies one change the first time A logs the chosen call.
    struct TCase {
        const char* Name;
        const char* When; // the logged call of A that triggers the change
        int Change; // 0 free A, 1 free A's parent, 2 free B, 3 move A to another host, 4 release the capture, 5 hide A
        bool AutoCapture;
        bool WhileCaptured = false; // only when A has the capture
    } cases[] = {
        { "free on down", "down", 0, true },
        { "free on up", "up", 0, true },
        { "free on click", "click", 0, false },
        { "free parent on click", "click", 1, false },
        { "free on enter", "enter", 0, false },
        { "free on move while captured", "move", 0, true, true },
        { "free the next hovered on leave", "leave", 2, false },
        { "move to another host on down", "down", 3, true },
        { "release the capture on down", "down", 4, true },
        { "hide on down", "down", 5, true },
        { "free focused on key", "key 65 a", 0, false },
    };
    // A second host is built in each case so that change 3 can move A into another tree. It is
    // destroyed at the end of the iteration, after its controls are freed.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TControlHost other(50, 50);
        auto* frame = new TControl;
        frame->SetBounds(0, 0, 100, 100);
        frame->SetParent(&Host.Root());
        TLogged* a = Add("A", 0, 0, 50, 50, frame);
        Add("B", 100, 0, 50, 50);
        // frame was added before B, so the root's last child is B. Keeping it as a plain TControl
        // pointer lets the hook free it.
        TControl* b = Host.Root().Controls().back();
        a->SetAutoCapture(c.AutoCapture);
        a->SetCanFocus(true);
        bool fired = false;
        // fired lets the change run at most once, and the one case with WhileCaptured waits until
        // A holds the capture. The parameter a is the control that logged and shadows the outer a.
        // After a delete, the lambda does not use it again.
        const std::function<void(TLogged*, const char*)> hook = [&, b, frame](TLogged* a, const char* what) {
            if (fired || std::string(what) != c.When || (c.WhileCaptured && !a->IsCaptured()))
                return;
            fired = true;
            switch (c.Change) {
            case 0:
                delete a;
                break;
            case 1:
                delete frame;
                break;
            case 2:
                delete b;
                break;
            case 3:
                a->SetParent(&other.Root());
                break;
            case 4:
                a->ReleaseCapture();
                break;
            case 5:
                a->SetVisible(false);
                break;
            }
        };
        a->Hook = &hook;
        // The sequence hovers and presses A, drags inside A, out over B and back, and releases on
        // A. It then sends a key to the focused A and presses and releases on B, so each trigger
        // named in the cases gets its chance.
        Move(10, 10);
        Press(10, 10);
        Move(20, 20);
        Move(110, 10);
        Move(20, 20);
        Release(20, 20);
        Key(Qt::Key_A, "a");
        Move(110, 10);
        Press(110, 10);
        Release(110, 10);
        // whatever went away, the host holds nothing dangling
        for (TControl* held : { Host.Hovered(), Host.Captured(), Host.Focused(), Host.Pressed() }) {
            if (held)
                EXPECT_EQ(held->Host(), &Host);
        }
        EXPECT_EQ(Host.Pressed(), nullptr);
        EXPECT_EQ(Host.Captured(), nullptr);
        EXPECT_TRUE(fired);
        Take();
        // Deleting each root's last child until none remain frees frame, A and B, whatever state
        // the case left them in. Those deletions alone must clear the hovered and focused
        // pointers.
        while (!Host.Root().Controls().empty())
            delete Host.Root().Controls().back();
        while (!other.Root().Controls().empty())
            delete other.Root().Controls().back();
        EXPECT_EQ(Host.Hovered(), nullptr);
        EXPECT_EQ(Host.Focused(), nullptr);
    }
}

TEST_F(HostInput, TouchEventsOfTheWindowReachTheTree)
{
    Add("A", 0, 0, 50, 50);
    // The arguments give a name, a system id, the touch-screen type, finger pointers that report
    // position, room for ten points and no buttons.
    QPointingDevice device("test touch screen", 4242, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
    // Sends one touch event with a single point of id 1 at a window position, mapped to global the
    // same way as the mouse events.
    auto send = [&](QEvent::Type type, QEventPoint::State state, float x, float y) {
        const QPointF p(x, y);
        QEventPoint point(1, state, p, Window().mapToGlobal(p));
        QTouchEvent e(type, &device, Qt::NoModifier, { point });
        QCoreApplication::sendEvent(&Window(), &e);
    };
    send(QEvent::TouchBegin, QEventPoint::State::Pressed, 10, 10);
    send(QEvent::TouchEnd, QEventPoint::State::Released, 11, 10);
    // Window touch events give the same log as SendTouch. TouchBegin arrives as the Down action
    // and TouchEnd as Up, each followed by its left-button call.
    EXPECT_EQ(Take(), "A touch0 10,10; A enter; A down touch; A touch2 11,10; A up touch; A click");
}

TEST_F(HostInput, TheWindowShowsTheCursorOfTheControlUnderThePointer)
{
    auto* a = Add("A", 0, 0, 50, 50);
    // A1 sets no cursor of its own, so at (15,15), over A1, the window shows A's hand cursor. Over
    // nothing, it falls back to the arrow.
    Add("A1", 10, 10, 10, 10, a); // takes its parent's cursor
    a->SetCursor(TCursor::HandPoint);
    Move(15, 15);
    EXPECT_EQ(Window().cursor().shape(), Qt::PointingHandCursor);
    Move(100, 100);
    EXPECT_EQ(Window().cursor().shape(), Qt::ArrowCursor);
}

// Outside any event: the host drops its pointers to a control that is freed,
// hidden, disabled or moved to another window, with its parent or alone.
TEST_F(HostInput, TheHostLetsGoOfControlsThatLeave)
{
    enum TChange { Free, FreeParent, Hide, HideParent, Disable, MoveAway, MoveParentAway };
    struct TCase {
        const char* Name;
        TChange Change;
        const char* Log; // what the control hears
    } cases[] = {
        { "freed", Free, "" },
        { "parent freed", FreeParent, "" },
        { "hidden", Hide, "A leave; A unfocus" },
        { "parent hidden", HideParent, "A leave; A unfocus" },
        { "disabled", Disable, "A leave; A unfocus" },
        { "moved to another window", MoveAway, "" },
        { "parent moved to another window", MoveParentAway, "" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TControlHost other(50, 50);
        auto* frame = new TControl;
        frame->SetBounds(0, 0, 100, 100);
        frame->SetParent(&Host.Root());
        TLogged* a = Add("A", 0, 0, 50, 50, frame);
        a->SetAutoCapture(true);
        a->SetCanFocus(true);
        // Move and press make A hovered, captured, focused and pressed at once; the assertions
        // check this before the change.
        Move(10, 10);
        Press(10, 10);
        ASSERT_EQ(Host.Hovered(), a);
        ASSERT_EQ(Host.Captured(), a);
        ASSERT_EQ(Host.Focused(), a);
        ASSERT_EQ(Host.Pressed(), a);
        Take();
        bool gone = false;
        // Only Free and FreeParent delete A. In every other case A survives, and its flags can
        // still be read.
        switch (c.Change) {
        case Free:
            delete a;
            gone = true;
            break;
        case FreeParent:
            delete frame;
            frame = nullptr;
            gone = true;
            break;
        case Hide:
            a->SetVisible(false);
            break;
        case HideParent:
            frame->SetVisible(false);
            break;
        case Disable:
            a->SetEnabled(false);
            break;
        case MoveAway:
            a->SetParent(&other.Root());
            break;
        case MoveParentAway:
            frame->SetParent(&other.Root());
            break;
        }
        // Whatever the change, all four host pointers are cleared at once, with no further event.
        EXPECT_EQ(Host.Hovered(), nullptr);
        EXPECT_EQ(Host.Captured(), nullptr);
        EXPECT_EQ(Host.Focused(), nullptr);
        EXPECT_EQ(Host.Pressed(), nullptr);
        // A hidden or disabled control still hears leave and unfocus. A freed one hears nothing,
        // and one moved to another window drops out silently.
        EXPECT_EQ(Take(), c.Log);
        if (!gone) {
            EXPECT_FALSE(a->IsMouseOver());
            EXPECT_FALSE(a->IsPressed());
        }
        // The button is still held from the press, but its release logs nothing, because A no
        // longer holds the press.
        Release(10, 10);
        EXPECT_EQ(Take(), ""); // no click, no release for a control that left
        // Deleting frame frees A with it, unless A was moved away on its own, which is why
        // MoveAway deletes A separately. After FreeParent, frame is null and this delete does
        // nothing.
        delete frame;
        if (c.Change == MoveAway)
            delete a;
    }
}

TEST_F(HostInput, CaptureIsRefusedForControlsOutsideTheTree)
{
    // loose has no parent, so it lies in no host's tree.
    TControl loose;
    Host.SetCaptured(&loose);
    EXPECT_EQ(Host.Captured(), nullptr);
    EXPECT_FALSE(Host.SetFocused(&loose));
    TLogged* a = Add("A", 0, 0, 50, 50);
    // A control in the tree can take the capture itself, and freeing it clears the host's capture.
    a->Capture();
    EXPECT_TRUE(a->IsCaptured());
    delete a;
    EXPECT_EQ(Host.Captured(), nullptr);
}

} // namespace
} // namespace mirelo
