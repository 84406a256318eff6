#pragma once

// Pressing through the real program from outside: the program under a
// virtual X server, driven only by another X client (tools/x11_probe) through
// the mouse and the keyboard, as a child would. The steps are shell lines run
// one after the other until the first that fails; the window saved at a step
// is checked for the ink it should show.
//
// A window's stage is placed as the program places it (ComputeStageLayout
// under the caption strip), so the same steps press the same scene points in
// a window of any size.

#include "app/main_data.h"
#include "app/main_window.h"
#include "app/stage_layout.h"
#include "sample_course/keyboards.h"
#include "sample_course/sample_course.h"
#include "support/test_support.h"
#include "xvfb/xvfb_run.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace mirelo::test {

#ifdef MIRELO_X11_PROBE

// $AARRGGBB as the probe's rrggbb.
inline QString Rgb(uint32_t argb) { return QString::number(argb & 0xFFFFFFu, 16).rightJustified(6, u'0'); }
// $00BBGGRR as $AARRGGBB.
inline uint32_t FromTColor(uint32_t c) { return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Pixels plainly unlike the background that show an object drew.
inline constexpr int DrawnPixels = 200;
// How long a step waits for what it looks for: a step takes a moment, but the
// instrumented builds of the test command run the program many times slower,
// on cores that other tests keep busy.
inline constexpr int StepSeconds = 90;
// The window's caption strip, above the stage.
inline constexpr float CaptionStrip = 32;

// The program's window and where its stage lies in it.
struct TPlayWindow {
    int Width = 1280;
    int Height = 720;
    // The whole screen (a screen of the window's size) rather than a window.
    bool FullScreen = false;

    // The window of 1280 x 720 (--windowed) on the usual screen.
    static TPlayWindow Windowed() { return {}; }
    // The whole of a 1920 x 1080 screen.
    static TPlayWindow FullHD() { return { 1920, 1080, true }; }

    TRectF Stage() const
    {
        return ComputeStageLayout(Width, CaptionStrip, float(Height) - CaptionStrip, false).Stage;
    }
    float Scale() const { return Stage().Height() / course::SceneHeight; }
    // A scene point in the window.
    int X(float x) const { return int(Stage().Left + x * Scale()); }
    int Y(float y) const { return int(Stage().Top + y * Scale()); }
    // A scene rectangle in the window.
    QRect Rect(float x, float y, float w, float h) const { return QRect(X(x), Y(y), int(w * Scale()), int(h * Scale())); }
    // What the program is started with besides its folder. On the whole
    // screen it plays full screen; a virtual X server has no window manager
    // to make its window as large as the screen, so Qt's -geometry does.
    QString Options() const
    {
        return FullScreen ? QStringLiteral("-geometry %1x%2+0+0").arg(Width).arg(Height) : QStringLiteral("--windowed");
    }
    // The screen xvfb-run gives it.
    int ScreenWidth() const { return FullScreen ? Width : std::max(Width, 1280); }
    int ScreenHeight() const { return FullScreen ? Height : std::max(Height, 800); }
    QString Name() const { return QStringLiteral("%1x%2").arg(Width).arg(Height); }

    // The letter keyboards: at the bottom, in the middle, drawn at their
    // pictures' size (shrunk whole to a narrower window, or to a third of a
    // lower one).
    float KeyboardScale() const
    {
        return std::min({ 1.0f, float(Width) / TMainFrm::LetterKeyboardWidth,
            float(Height) / (3 * TMainFrm::KeyboardHeight) });
    }
    int KeyboardLeft() const { return int((float(Width) - TMainFrm::LetterKeyboardWidth * KeyboardScale()) / 2); }
    int KeyboardTop() const { return int(float(Height) - TMainFrm::KeyboardHeight * KeyboardScale()); }

    // Any pixel of colour in the scene rectangle of a saved window.
    bool HasInk(const QImage& image, float x, float y, float w, float h, uint32_t colour) const
    {
        for (int py = Y(y); py < Y(y + h); ++py)
            for (int px = X(x); px < X(x + w); ++px)
                if (image.valid(px, py) && (image.pixel(px, py) | 0xFF000000u) == colour)
                    return true;
        return false;
    }
    // The colour of a scene point of a saved window.
    uint32_t Ink(const QImage& image, float x, float y) const { return image.pixel(X(x), Y(y)) | 0xFF000000u; }
    // Pixels of the scene rectangle plainly unlike the background: what an
    // object drew there (as x11_probe wait-drawn counts them).
    int InkPixels(const QImage& image, float x, float y, float w, float h, QRgb background) const
    {
        int ink = 0;
        for (int py = Y(y); py < Y(y + h); ++py)
            for (int px = X(x); px < X(x + w); ++px) {
                if (!image.valid(px, py))
                    continue;
                const QRgb p = image.pixel(px, py);
                const int d = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                    + std::abs(qBlue(p) - qBlue(background));
                ink += d > 90 ? 1 : 0;
            }
        return ink;
    }
};

inline void PrintTo(const TPlayWindow& window, std::ostream* out) { *out << window.Name().toStdString(); }

// The colour most pixels of the saved window have: the page's background.
inline QRgb MostPixels(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The probe's commands as shell lines, each noting itself in "$2/failed"
// when it fails; a list runs until the first failure. Places are scene points
// of the window's stage unless a name says Window.
class TSteps {
public:
    explicit TSteps(TPlayWindow window = TPlayWindow::Windowed())
        : FWindow(window)
    {
    }
    const TPlayWindow& Window() const { return FWindow; }

    void Wait(float x, float y, uint32_t colour, int seconds = StepSeconds)
    {
        WaitWindow(FWindow.X(x), FWindow.Y(y), colour, seconds);
    }
    // Waits for colour at a place of the window itself (not of the stage).
    void WaitWindow(int x, int y, uint32_t colour, int seconds = StepSeconds)
    {
        Add(QStringLiteral("wait-pixel Mirelo %1 %2 %3 %4").arg(x).arg(y).arg(Rgb(colour)).arg(seconds));
    }
    // Waits for some pixel of colour in the stage rectangle.
    void WaitInk(float x, float y, float w, float h, uint32_t colour) { WaitInkWindow(FWindow.Rect(x, y, w, h), colour); }
    // Waits for some pixel of colour in a rectangle of the window itself.
    void WaitInkWindow(const QRect& r, uint32_t colour) { Add(QStringLiteral("wait-ink Mirelo ") + InkPlace(r, colour)); }
    // Waits until no pixel of colour is left in the stage rectangle.
    void WaitNoInk(float x, float y, float w, float h, uint32_t colour)
    {
        Add(QStringLiteral("wait-no-ink Mirelo ") + InkPlace(FWindow.Rect(x, y, w, h), colour));
    }
    void Click(float x, float y) { ClickWindow(FWindow.X(x), FWindow.Y(y)); }
    void Click(TPointF at) { Click(at.X, at.Y); }
    // Clicks the first pixel of colour in a rectangle of the window once
    // one shows there (a button by its caption's ink).
    void ClickInkWindow(const QRect& r, uint32_t colour) { Add(QStringLiteral("click-ink Mirelo ") + InkPlace(r, colour)); }
    // Clicks a place of the window itself (not of the stage).
    void ClickWindow(int x, int y) { Add(QStringLiteral("click Mirelo %1 %2").arg(x).arg(y)); }
    void Type(const QString& text) { Add(QStringLiteral("type Mirelo '%1'").arg(text)); }
    // Presses at a scene point, moves slowly to another and lets go there.
    void Drag(float x, float y, float x2, float y2)
    {
        Add(QStringLiteral("drag Mirelo %1 %2 %3 %4").arg(FWindow.X(x)).arg(FWindow.Y(y)).arg(FWindow.X(x2)).arg(FWindow.Y(y2)));
    }
    // Lets a moment pass: two taps at one place further apart than a double
    // tap.
    void Pause() { Shell(QStringLiteral("sleep 1")); }
    // Waits until the stage rectangle plainly shows something other than
    // the window's background (InkPixels' rule).
    void WaitDrawn(float x, float y, float w, float h)
    {
        const QRect r = FWindow.Rect(x, y, w, h);
        Add(QStringLiteral("wait-drawn Mirelo %1 %2 %3 %4 %5 %6")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(DrawnPixels)
                .arg(StepSeconds));
    }
    void Shot(const QString& name) { Add(QStringLiteral("shot Mirelo \"$2/%1.ppm\"").arg(name)); }
    // A shell command of the test's own between the probe's ($2 the test
    // folder).
    void Shell(const QString& command) { AddLine(command, command); }
    // The lines, joined so that the first failure ends them.
    QString Script() const { return FLines.join(QStringLiteral(" &&\n")); }

private:
    static QString InkPlace(const QRect& r, uint32_t colour)
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(Rgb(colour))
            .arg(StepSeconds);
    }
    void Add(const QString& command) { AddLine(QStringLiteral("\"$3\" ") + command, command); }
    // The line, noted by what it does when it fails.
    void AddLine(const QString& line, QString note)
    {
        // Quotes inside the note are dropped (the note is quoted there).
        note.remove(u'\'').remove(u'"');
        FLines.push_back(QStringLiteral("{ %1 || { echo '%2' > \"$2/failed\"; false; }; }").arg(line, note));
    }
    TPlayWindow FWindow;
    QStringList FLines;
};

// Clicks the middle of volume n's button once the window shows the button
// there. Back from a volume, the waiting panel slides up off the menu from
// the bottom: the menu's colour shows below it while it still covers the
// buttons, and a click on the panel opens nothing.
inline void ClickVolume(TSteps& steps, int32_t n)
{
    const float x = course::ButtonLeft(n) + course::ButtonWidth / 2.0f, y = course::ButtonTop + 10;
    steps.Wait(x, y, course::VolumeButtonColor[n - 1]);
    steps.Click(x, y);
}

// Waits for volume n's entry scene with its home button clear of the
// waiting panel.
inline void WaitVolume(TSteps& steps, int32_t n)
{
    steps.Wait(650, 600, course::VolumeColor[n - 1], 2 * StepSeconds);
    steps.Wait(course::HomeX + 5, course::HomeY + 5, course::HomeColor);
}

inline void GoHome(TSteps& steps)
{
    steps.Click(course::HomeX + course::HomeSize / 2.0f, course::HomeY + 6);
    steps.Wait(650, 600, course::MenuColor, 2 * StepSeconds);
}

// Lesson i's button of volume 1.
inline void ClickLesson(TSteps& steps, size_t i)
{
    steps.Click(course::LessonLeft(i) + course::LessonWidth / 2.0f, course::LessonTop(i) + 10);
}
// A place of the button back's white face (left of its arrow), which the
// window shows whole.
inline constexpr float BackX = course::BackX + 6;
inline constexpr float BackY = course::BackY + course::BackSize / 2.0f;

// Opens lesson i of volume 1 and waits for its page.
inline void OpenLesson(TSteps& steps, size_t lesson)
{
    ClickLesson(steps, lesson);
    steps.Wait(BackX, BackY, course::HomeColor);
}

// Taps the middle of a key of a letter keyboard where the window draws it.
inline void TapKey(TSteps& steps, course::TKeyboardKind kind, const QString& id)
{
    const TPlayWindow& w = steps.Window();
    for (const course::TKeyboardKey& key : course::KeyboardKeys(kind))
        if (key.ID == id) {
            const float x = float(key.Region.Left + key.Region.Right) / 2, y = float(key.Region.Top + key.Region.Bottom) / 2;
            steps.ClickWindow(w.KeyboardLeft() + int(x * w.KeyboardScale()), w.KeyboardTop() + int(y * w.KeyboardScale()));
            return;
        }
    ADD_FAILURE() << "no key " << id.toStdString();
}

// Taps the keys of the lower-case letter keyboard that type these letters
// (Backspace and Enter are TapKey's "#8" and "#13").
inline void TapKeys(TSteps& steps, const QString& letters)
{
    for (const QChar ch : letters)
        TapKey(steps, course::TKeyboardKind::Lower, QString(ch));
}

// Waits until the letter keyboard has slid in: the top rows of its picture
// show its own colour only once it is (nearly) all there; two pixels down, as
// a shrunk keyboard's top edge may fall inside a pixel.
inline void WaitKeyboardShown(TSteps& steps)
{
    const TPlayWindow& w = steps.Window();
    steps.WaitWindow(w.KeyboardLeft() + 60, w.KeyboardTop() + 2, course::KeyboardGroundColor);
}

// Waits until the keyboard has slid out: the page's background colour (the
// page draws nothing there) where its top row was.
inline void WaitKeyboardGone(TSteps& steps, uint32_t pageColour)
{
    const TPlayWindow& w = steps.Window();
    steps.WaitWindow(w.KeyboardLeft() + 60, w.KeyboardTop() + 20, pageColour);
}

// Starts the program on the course folder folder/course (the sample course
// is installed there when it holds none), presses through steps and closes
// it: every step passed and the program ended with status 0.
inline void PlaySteps(const TempFolder& folder, const TSteps& steps)
{
    // $1 the program, $2 the test folder, $3 the probe.
    const QString script = QStringLiteral("\"$1\" --data \"$2/course\" %1 & pid=$!\n").arg(steps.Window().Options())
        + steps.Script()
        + QStringLiteral("\necho $? > \"$2/steps\"\n\"$3\" close Mirelo\nwait $pid\necho $? > \"$2/status\"\n");
    const TXvfbRun run = RunUnderXvfb({ QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                                          QStringLiteral(MIRELO_PROGRAM), folder.File(QString()),
                                          QStringLiteral(MIRELO_X11_PROBE) },
        folder.File(QStringLiteral("config")), 600000, steps.Window().ScreenWidth(), steps.Window().ScreenHeight());
    ASSERT_TRUE(run.Ended) << "the program or the probe did not end";
    EXPECT_EQ(folder.Read(QStringLiteral("failed")).trimmed().toStdString(), "") << run.Errors;
    EXPECT_EQ(folder.Read(QStringLiteral("steps")).trimmed(), QByteArray("0"));
    EXPECT_EQ(folder.Read(QStringLiteral("status")).trimmed(), QByteArray("0")) << run.Errors;
}

#endif

} // namespace mirelo::test
