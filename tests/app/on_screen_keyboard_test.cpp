// The on-screen keyboards as the main window shows them: in windows as wide
// as the keyboard and wider, and narrower, each keyboard (lower case, upper
// case after Shift, numbers) is drawn whole, at the scale and place where its
// keys are hit. For every key, the window's pixels inside the key's region as
// a tap finds it show that key of the keyboard's picture: its face, and its
// caption's ink where the picture has it (the sample course's tool draws the
// captions, so the picture tells where they are); and a tap in the middle of
// the key as drawn types it.

#include "app/keyboard_keys.h"
#include "exercise/tracker_control.h"
#include "sample_course/keyboards.h"

#include "app_test_support.h"

#include <cmath>

namespace mirelo {
namespace {

using course::TKeyboardKind;

uint32_t Red(uint32_t c) { return c >> 16 & 0xFF; }
uint32_t Green(uint32_t c) { return c >> 8 & 0xFF; }
uint32_t Blue(uint32_t c) { return c & 0xFF; }

// The captions are white on a dark key: ink is a pixel well towards white.
bool IsInk(uint32_t c, uint32_t threshold) { return Red(c) >= threshold && Green(c) >= threshold && Blue(c) >= threshold; }
constexpr uint32_t DrawnInk = 0xB0; // what the window shows
constexpr uint32_t PictureInk = 0x80; // the picture's ink with its soft edges

bool SameColour(uint32_t a, uint32_t b)
{
    auto near = [](uint32_t x, uint32_t y) { return (x > y ? x - y : y - x) <= 12; };
    return near(Red(a), Red(b)) && near(Green(a), Green(b)) && near(Blue(a), Blue(b));
}

class OnScreenKeyboardTest : public test::MainWindowFixture {
protected:
    // The window point of a picture point of the keyboard (the mapping taps
    // invert).
    static TPointF WindowPoint(const TTrackerControl& kb, float x, float y)
    {
        const TPoint o = kb.Tracker().LocalOrigin();
        const float s = kb.ViewScale();
        return kb.LocalToAbsolute({ (x - float(o.X)) * s, (y - float(o.Y)) * s });
    }

    // Where a tap at a window point lands in the keyboard's picture.
    static TPointF TapPoint(const TTrackerControl& kb, TPointF p)
    {
        const TPointF l = kb.AbsoluteToLocal(p);
        const TPoint o = kb.Tracker().LocalOrigin();
        return { l.X / kb.ViewScale() + float(o.X), l.Y / kb.ViewScale() + float(o.Y) };
    }

    // A tap in the middle of the key of that identifier, as drawn.
    void Tap(const TTrackerControl& kb, const QString& id)
    {
        for (int32_t i = 0; i < kb.ItemCount(); ++i) {
            const TRect& r = kb.GetItem(i)->Region;
            if (kb.GetItem(i)->Text() == id)
                return Click(WindowPoint(kb, (r.Left + r.Right) / 2.0f, (r.Top + r.Bottom) / 2.0f));
        }
        ADD_FAILURE() << "no key " << id.toStdString();
    }

    // A tap in the middle of each key as drawn types that key (Shift left
    // out: it switches the keyboards).
    void ExpectTapsTypeTheKeysDrawn(const TTrackerControl& kb)
    {
        TakeCalls();
        for (int32_t i = 0; i < kb.ItemCount(); ++i) {
            const QString id = kb.GetItem(i)->Text();
            const TKeyboardKeyAction action = KeyboardKeyAction(id);
            if (action.Kind != TKeyboardKeyAction::TKind::Char)
                continue;
            Tap(kb, id);
            EXPECT_EQ(TakeCalls(), std::vector<std::string> { "KeyPress " + std::to_string(action.Char.unicode()) })
                << "key \"" << id.toStdString() << "\"";
        }
    }

    // The one keyboard control showing.
    TTrackerControl* Shown()
    {
        TTrackerControl* shown = nullptr;
        for (TTrackerControl* kb : { Window->kbUpper(), Window->kbLower(), Window->kbNumber() })
            if (kb->Visible()) {
                EXPECT_EQ(shown, nullptr) << "two keyboards show";
                shown = kb;
            }
        return shown;
    }

    // The window painted now shows the keyboard's picture whole, and each key
    // where a tap finds it.
    void ExpectKeysDrawnWhereTheyAreHit(const TTrackerControl& kb, TKeyboardKind kind)
    {
        const std::unique_ptr<TBitmap> picture = course::KeyboardPicture(kind);
        ASSERT_TRUE(picture);
        ASSERT_EQ(kb.DataWidth(), picture->Width());
        ASSERT_EQ(kb.DataHeight(), picture->Height());
        Window->Host().InvalidateAll();
        Window->Host().PaintNow();
        const TBitmap& shot = Window->Host().Backing();

        // The whole picture inside the control and the window.
        const TPointF topLeft = WindowPoint(kb, 0, 0);
        const TPointF bottomRight = WindowPoint(kb, float(picture->Width()), float(picture->Height()));
        const TRectF control = kb.AbsoluteRect();
        EXPECT_GE(topLeft.X, std::max(0.0f, control.Left) - 0.5f);
        EXPECT_GE(topLeft.Y, std::max(0.0f, control.Top) - 0.5f);
        EXPECT_LE(bottomRight.X, std::min(float(shot.Width()), control.Right) + 0.5f);
        EXPECT_LE(bottomRight.Y, std::min(float(shot.Height()), control.Bottom) + 0.5f);

        const float s = kb.ViewScale();
        // A window pixel covers 1 / s picture pixels: ink there must have
        // ink of the picture that near.
        const int32_t reach = int32_t(std::ceil(std::max(1.5f, 1 / s)));
        auto pictureInkNear = [&](TPointF u) {
            for (int32_t dy = -reach; dy <= reach; ++dy)
                for (int32_t dx = -reach; dx <= reach; ++dx)
                    if (IsInk(picture->Pixel(int32_t(u.X) + dx, int32_t(u.Y) + dy), PictureInk))
                        return true;
            return false;
        };
        for (int32_t i = 0; i < kb.ItemCount(); ++i) {
            const TTrackerItem* key = kb.GetItem(i);
            const TRect& r = key->Region;
            SCOPED_TRACE("key \"" + key->Text().toStdString() + "\"");
            int32_t pictureInk = 0;
            for (int32_t y = r.Top; y < r.Bottom; ++y)
                for (int32_t x = r.Left; x < r.Right; ++x)
                    pictureInk += IsInk(picture->Pixel(x, y), DrawnInk) ? 1 : 0;
            if (key->Text() != QLatin1String(" "))
                EXPECT_GT(pictureInk, 4) << "every key but Space has a caption";

            // The window's pixels a tap turns into this key.
            const TPointF a = WindowPoint(kb, float(r.Left), float(r.Top));
            const TPointF b = WindowPoint(kb, float(r.Right), float(r.Bottom));
            int32_t ink = 0, inkOfTheCaption = 0;
            for (int32_t y = int32_t(a.Y); y <= int32_t(b.Y); ++y)
                for (int32_t x = int32_t(a.X); x <= int32_t(b.X); ++x) {
                    const TPointF u = TapPoint(kb, { x + 0.5f, y + 0.5f });
                    if (kb.Tracker().FindItemAt(u.X, u.Y) != key || !IsInk(shot.Pixel(x, y), DrawnInk))
                        continue;
                    ++ink;
                    inkOfTheCaption += pictureInkNear(u) ? 1 : 0;
                }
            // (shrunk, thin strokes blend with the face)
            EXPECT_GE(float(ink), pictureInk * s * s / 3) << "the caption shows in the key's region";
            EXPECT_GE(inkOfTheCaption, ink * 95 / 100) << "the ink there is the key's caption";

            // The key's face just inside its corners.
            const float inset = 7;
            for (const TPointF u : { TPointF { r.Left + inset, r.Top + inset }, TPointF { r.Right - inset, r.Top + inset },
                     TPointF { r.Left + inset, r.Bottom - inset }, TPointF { r.Right - inset, r.Bottom - inset } }) {
                const TPointF p = WindowPoint(kb, u.X, u.Y);
                EXPECT_TRUE(SameColour(shot.Pixel(int32_t(p.X), int32_t(p.Y)), picture->Pixel(int32_t(u.X), int32_t(u.Y))))
                    << "the face at picture point " << u.X << ", " << u.Y;
            }
        }
    }
};

TEST_F(OnScreenKeyboardTest, EachKeyboardIsDrawnWhereItsKeysAreHit)
{
    struct TCase {
        int32_t Width, Height;
        const char* What;
    };
    const TCase cases[] {
        { 1280, 720, "a window as high as the stage needs" },
        { 1920, 1080, "a larger full screen" },
        { 600, 720, "a window narrower than the keyboards" },
    };
    StartUp();
    TVXViewer& viewer = Window->Player();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Window->Host().SetSize(c.Width, c.Height);
        viewer.OnCustomKeyboardShow(&viewer, false);
        Advance(250);
        TTrackerControl* lower = Shown();
        ASSERT_EQ(lower, Window->kbLower());
        EXPECT_LE(lower->Width(), float(c.Width));
        ExpectKeysDrawnWhereTheyAreHit(*lower, TKeyboardKind::Lower);
        ExpectTapsTypeTheKeysDrawn(*lower);
        // Shift where it is drawn: the upper case, and back.
        Tap(*lower, QStringLiteral("^"));
        ASSERT_EQ(Shown(), Window->kbUpper());
        EXPECT_TRUE(TakeCalls().empty()) << "Shift types nothing";
        ExpectKeysDrawnWhereTheyAreHit(*Window->kbUpper(), TKeyboardKind::Upper);
        ExpectTapsTypeTheKeysDrawn(*Window->kbUpper());
        Tap(*Window->kbUpper(), QStringLiteral("^"));
        ASSERT_EQ(Shown(), lower);
        ExpectKeysDrawnWhereTheyAreHit(*lower, TKeyboardKind::Lower);
        viewer.OnCustomKeyboardHide(&viewer);
        Advance(250);

        viewer.OnCustomKeyboardShow(&viewer, true);
        Advance(250);
        ASSERT_EQ(Shown(), Window->kbNumber());
        EXPECT_LE(Window->kbNumber()->Width(), float(c.Width));
        ExpectKeysDrawnWhereTheyAreHit(*Window->kbNumber(), TKeyboardKind::Number);
        ExpectTapsTypeTheKeysDrawn(*Window->kbNumber());
        viewer.OnCustomKeyboardHide(&viewer);
        Advance(250);
    }
}

// Resized with the keyboard up, shrinking and growing, every key of it is
// drawn inside the window where a tap finds it, and types.
TEST_F(OnScreenKeyboardTest, AKeyboardResizedWhileItShowsKeepsEveryKeyWhereItIsHit)
{
    StartUp();
    TVXViewer& viewer = Window->Player();
    for (auto [from, to] : { std::pair { TPoint { 1024, 600 }, TPoint { 700, 600 } },
             { TPoint { 1280, 720 }, TPoint { 1400, 900 } } }) {
        SCOPED_TRACE(std::to_string(to.X) + " x " + std::to_string(to.Y));
        Window->Host().SetSize(from.X, from.Y);
        viewer.OnCustomKeyboardShow(&viewer, false);
        Advance(250);
        Window->Host().SetSize(to.X, to.Y);
        ASSERT_EQ(Shown(), Window->kbLower());
        ExpectKeysDrawnWhereTheyAreHit(*Window->kbLower(), TKeyboardKind::Lower);
        ExpectTapsTypeTheKeysDrawn(*Window->kbLower());
        viewer.OnCustomKeyboardHide(&viewer);
        Advance(250);
    }
}

} // namespace
} // namespace mirelo
