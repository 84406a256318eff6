// Picture buttons: properties and their limits, the looks of each state read
// back as pixels from a window host painted offscreen, owner drawing, and the
// picture component changing or going away under the button.

#include "graphics/dex_button.h"

#include "base/general_types.h"
#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"
#include "platform/messages.h"
#include "platform/stream.h"

#include "dex_builders.h"
#include "dib_font_builders.h"
#include "graphics/dib_font_manager.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace mirelo {
namespace {

// Opaque colours in alpha, red, green, blue order. kWhite is also the host's background, so the
// tests read it back wherever the button drew nothing.
constexpr TAlphaColor kRed = 0xFFFF0000u;
constexpr TAlphaColor kBlue = 0xFF0000FFu;
constexpr TAlphaColor kGreen = 0xFF00FF00u;
constexpr TAlphaColor kYellow = 0xFFFFFF00u;
constexpr TAlphaColor kWhite = 0xFFFFFFFFu;

// n cells of w x h side by side, cell i filled with colours[i]; with frames, a
// frame table of n equal cells.
std::unique_ptr<TDibObject> Strip(const std::vector<TAlphaColor>& colours, int w, int h, bool frames)
{
    const int n = int(colours.size());
    auto bm = std::make_unique<TBitmap>(n * w, h);
    for (int y = 0; y < h; ++y) {
        uint32_t* line = bm->ScanLine(y);
        // Each x maps to cell x / w. With w 8, columns 0 to 7 take colours[0] and 8 to 15 take
        // colours[1].
        for (int x = 0; x < n * w; ++x)
            line[x] = colours[size_t(x / w)];
    }
    // The bitmap's ownership moves into the dib object before any frame table is made from its
    // size.
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::move(bm));
    if (frames)
        dib->CreateFrames(n, true);
    return dib;
}

std::unique_ptr<TDEXImage> Image(const std::vector<TAlphaColor>& colours, int w, int h, bool frames)
{
    // The temporary TDibObject from Strip is destroyed at the end of the next statement, so the
    // image keeps only what AssignDib took from it during the call.
    auto image = std::make_unique<TDEXImage>();
    image->AssignDib(Strip(colours, w, h, frames).get());
    return image;
}

using test::PaintAlone;

// The bounding box of the pixels that are not transparent (of the given
// colour when it is not 0); Right < 0 when none.
TRect InkBox(const TBitmap& bm, uint32_t only = 0)
{
    // Starts inverted (Left at the width, Right at -1) so the first matching pixel sets all four
    // edges. Edges are inclusive: a single inked pixel at (3, 4) gives { 3, 4, 3, 4 }.
    TRect box { bm.Width(), bm.Height(), -1, -1 };
    for (int y = 0; y < bm.Height(); ++y)
        for (int x = 0; x < bm.Width(); ++x)
            if (only ? bm.Pixel(x, y) == only : bm.Pixel(x, y) != 0) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

// A pixel value of 0 counts as empty; any other value, even one with zero alpha, makes the bitmap
// count as drawn on.
bool AllTransparent(const TBitmap& bm)
{
    for (int y = 0; y < bm.Height(); ++y)
        for (int x = 0; x < bm.Width(); ++x)
            if (bm.Pixel(x, y) != 0)
                return false;
    return true;
}

// A window host with one button at (10, 10).
struct HostFixture {
    // The 120 x 80 backing holds the default 64 x 25 button at (10, 10), covering window pixels 10
    // to 73 across and 10 to 34 down.
    TControlHost Host { 120, 80 };
    std::unique_ptr<TDexButton> Button = std::make_unique<TDexButton>();

    HostFixture()
    {
        Button->SetParent(&Host.Root());
        Button->SetPosition({ 10, 10 });
    }
    uint32_t PaintedAt(float x, float y)
    {
        // Everything is invalidated first, so each call repaints the whole window whatever
        // changed. The float point is truncated to a pixel.
        Host.InvalidateAll();
        Host.PaintNow();
        return Host.Backing().Pixel(int(x), int(y));
    }
};

// Forces the touch-tracking answer for one scope and resets the override with -1 on destruction,
// so later tests do not see the forced value.
class TouchTrackingGuard {
public:
    explicit TouchTrackingGuard(int value) { SetHasTouchTrackingForTesting(value); }
    ~TouchTrackingGuard() { SetHasTouchTrackingForTesting(-1); }
};

TEST(DexButton, CreatedWithTheDocumentedDefaults)
{
    TDexButton b;
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(b.Height(), 25);
    EXPECT_TRUE(b.AutoCapture());
    EXPECT_EQ(b.Font().Size(), 12);
    EXPECT_TRUE(b.Text().isEmpty());
    EXPECT_EQ(b.DisabledOpacity(), 1);
    EXPECT_EQ(b.GlyphCount(), 1);
    EXPECT_EQ(b.GlyphMargin(), 4);
    EXPECT_EQ(b.GlyphScale(), 1);
    EXPECT_EQ(b.OutlineWidth(), 1);
    EXPECT_TRUE(b.Outline());
    EXPECT_FALSE(b.Fill());
    EXPECT_EQ(b.GlyphLayout(), TPicButtonLayout::blTwoPic);
    EXPECT_EQ(b.Alignment(), TButtonTextAlign::baCenter);
    EXPECT_EQ(b.ContentScale(), DefaultCanvasScale);
    // The Colors() values are plain 0xRRGGBB numbers without alpha, unlike the TAlphaColor
    // constants above.
    EXPECT_EQ(b.Colors().BackColor(), 0xFFFFFFu);
    EXPECT_EQ(b.Colors().HighlightColor(), 0xC00000u);
    EXPECT_EQ(b.Colors().TextHot(), 0xE00000u);
    EXPECT_EQ(b.Colors().TextDisabled(), 0xC0C0C0u);
}

TEST(DexButton, SettersClampTheirValues)
{
    // Captureless lambdas convert to these function pointers, so one table drives every setter,
    // and each case gets a fresh button.
    struct Case {
        const char* What;
        void (*Set)(TDexButton&, float);
        float (*Get)(const TDexButton&);
        float Value, Stored;
    };
    // The ranges read off the cases: outline width 1 to 6, glyph scale 1 to 5, margin at least 0,
    // count at least 1, text opacity at most 1, and an x radius this small stored as 0.
    const Case cases[] = {
        { "outline width 0", [](TDexButton& b, float v) { b.SetOutlineWidth(int(v)); },
            [](const TDexButton& b) { return float(b.OutlineWidth()); }, 0, 1 },
        { "outline width 9", [](TDexButton& b, float v) { b.SetOutlineWidth(int(v)); },
            [](const TDexButton& b) { return float(b.OutlineWidth()); }, 9, 6 },
        { "outline width 3", [](TDexButton& b, float v) { b.SetOutlineWidth(int(v)); },
            [](const TDexButton& b) { return float(b.OutlineWidth()); }, 3, 3 },
        { "glyph scale 0.5", [](TDexButton& b, float v) { b.SetGlyphScale(v); },
            [](const TDexButton& b) { return b.GlyphScale(); }, 0.5f, 1 },
        { "glyph scale 7", [](TDexButton& b, float v) { b.SetGlyphScale(v); },
            [](const TDexButton& b) { return b.GlyphScale(); }, 7, 5 },
        { "glyph scale 2.5", [](TDexButton& b, float v) { b.SetGlyphScale(v); },
            [](const TDexButton& b) { return b.GlyphScale(); }, 2.5f, 2.5f },
        { "glyph margin -3", [](TDexButton& b, float v) { b.SetGlyphMargin(int(v)); },
            [](const TDexButton& b) { return float(b.GlyphMargin()); }, -3, 0 },
        { "glyph count 0", [](TDexButton& b, float v) { b.SetGlyphCount(int(v)); },
            [](const TDexButton& b) { return float(b.GlyphCount()); }, 0, 1 },
        { "text opacity 2", [](TDexButton& b, float v) { b.SetTextOpacity(v); },
            [](const TDexButton& b) { return b.TextOpacity(); }, 2, 1 },
        { "x radius 0.00005", [](TDexButton& b, float v) { b.SetXRadius(v); },
            [](const TDexButton& b) { return b.XRadius(); }, 0.00005f, 0 },
        { "x radius 3", [](TDexButton& b, float v) { b.SetXRadius(v); },
            [](const TDexButton& b) { return b.XRadius(); }, 3, 3 },
    };
    for (const Case& c : cases) {
        TDexButton b;
        c.Set(b, c.Value);
        EXPECT_EQ(c.Get(b), c.Stored) << c.What;
    }
}

TEST(DexButton, StatePictureIndexDependsOnThePictureCount)
{
    struct Case {
        int32_t Count;
        int32_t Normal, Pressed, Disabled, Hot;
    };
    // With 2 pictures, pressed and disabled share picture 1. With 3, disabled gets 2. Hot has a
    // picture of its own only from 4 on, counts above 4 still use 0 to 3, and a count of 0 behaves
    // like 1.
    const Case cases[] = { { 1, 0, 0, 0, 0 }, { 2, 0, 1, 1, 0 }, { 3, 0, 1, 2, 0 }, { 4, 0, 1, 2, 3 }, { 6, 0, 1, 2, 3 },
        { 0, 0, 0, 0, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(TDexButton::StateIndex(bsNormal, c.Count), c.Normal) << c.Count;
        EXPECT_EQ(TDexButton::StateIndex(bsPressed, c.Count), c.Pressed) << c.Count;
        EXPECT_EQ(TDexButton::StateIndex(bsDisabled, c.Count), c.Disabled) << c.Count;
        EXPECT_EQ(TDexButton::StateIndex(bsHot, c.Count), c.Hot) << c.Count;
    }
}

TEST(DexButton, CircleShapeMakesTheButtonSquare)
{
    // The circle takes the smaller side: 100 x 60 becomes 60 x 60. Turning the circle off keeps
    // the square size.
    TDexButton b;
    b.SetSize(100, 60);
    b.SetCircleShape(true);
    EXPECT_EQ(b.Width(), 60);
    EXPECT_EQ(b.Height(), 60);
    b.SetCircleShape(false);
    EXPECT_EQ(b.Width(), 60);
}

// A two-picture image with a frame table: the button takes one picture's size
// and shows picture 1 pressed or disabled, picture 0 normal or hot, always at
// full opacity.
TEST(DexButton, TwoPictureImageShowsOnePicturePerState)
{
    HostFixture f;
    auto image = Image({ kRed, kBlue }, 8, 6, true);
    ASSERT_EQ(image->Count(), 2);
    f.Button->SetImage(image.get());
    EXPECT_EQ(f.Button->GlyphCount(), 2);
    EXPECT_EQ(f.Button->Width(), 8);
    EXPECT_EQ(f.Button->Height(), 6);

    // Window point (14, 13) is offset (4, 3) in the 8 x 6 picture at (10, 10); (19, 13) is offset
    // 9, one past the picture's width.
    EXPECT_EQ(f.PaintedAt(14, 13), kRed) << "normal";
    // A move without buttons makes the button hot, and with two pictures the hot state still uses
    // picture 0.
    f.Host.SendMouseMove(0, { 14, 13 });
    ASSERT_TRUE(f.Button->IsMouseOver());
    EXPECT_EQ(f.PaintedAt(14, 13), kRed) << "hot";
    f.Host.SendMouseDown(TMouseButton::Left, ssLeft, { 14, 13 });
    ASSERT_TRUE(f.Button->IsPressed());
    EXPECT_EQ(f.PaintedAt(14, 13), kBlue) << "pressed";
    f.Host.SendMouseUp(TMouseButton::Left, ssLeft, { 14, 13 });
    EXPECT_EQ(f.PaintedAt(14, 13), kRed) << "released";
    f.Button->SetEnabled(false);
    EXPECT_EQ(f.PaintedAt(14, 13), kBlue) << "disabled";
    // Nothing is drawn outside the one picture.
    EXPECT_EQ(f.PaintedAt(19, 13), kWhite);
}

// The same with a strip of two pictures without frame table: one cell of the
// strip, never the whole strip.
TEST(DexButton, TwoPictureStripShowsOneCell)
{
    HostFixture f;
    auto image = Image({ kRed, kBlue }, 8, 6, false);
    // Without a frame table, SetCount(2) is what splits the 16-wide strip into two 8-wide cells,
    // giving the button its width of 8.
    image->SetCount(2);
    f.Button->SetImage(image.get());
    EXPECT_EQ(f.Button->Width(), 8);
    EXPECT_EQ(f.PaintedAt(14, 13), kRed);
    // Window x 21 is offset 11 into the button, where the blue cell would appear if the whole
    // strip were drawn.
    EXPECT_EQ(f.PaintedAt(21, 13), kWhite) << "the second cell is not drawn beside the first";
    f.Button->SetEnabled(false);
    EXPECT_EQ(f.PaintedAt(14, 13), kBlue);
}

TEST(DexButton, OnePictureImageIsFadedWhenPressedOrDisabled)
{
    HostFixture f;
    // A transparent background keeps the faded pixel from blending with white, so its alpha can be
    // read directly.
    f.Host.SetBackgroundColor(0);
    auto image = Image({ kRed }, 8, 6, false);
    f.Button->SetImage(image.get());
    EXPECT_EQ(f.PaintedAt(14, 13), kRed);
    f.Host.SendMouseDown(TMouseButton::Left, ssLeft, { 14, 13 });
    const uint32_t pressed = f.PaintedAt(14, 13);
    // 0.6 x 255 = 153; because the picture is opaque red, the premultiplied red channel equals the
    // alpha.
    EXPECT_NEAR(int(AlphaOf(pressed)), 153, 1) << std::hex << pressed; // 0.6 of 255
    EXPECT_EQ(RedOf(pressed), AlphaOf(pressed)); // premultiplied red
    f.Host.SendMouseUp(TMouseButton::Left, ssLeft, { 14, 13 });
    f.Button->SetEnabled(false);
    EXPECT_NEAR(int(AlphaOf(f.PaintedAt(14, 13))), 153, 1);
}

// A button drawn from its cached looks (a layout beside a caption, here with
// no caption and no picture: only the background) shows the hot look under the
// pointer, or the normal look on a platform with touch tracking.
TEST(DexButton, TouchTrackingShowsTheNormalLookOnHover)
{
    // The guard lives inside the loop, so each pass's override ends before the next pass starts.
    for (int touch : { 0, 1 }) {
        TouchTrackingGuard guard(touch);
        HostFixture f;
        f.Button->SetGlyphLayout(TPicButtonLayout::blLeft);
        EXPECT_EQ(f.PaintedAt(42, 22), kWhite) << "normal: not filled";
        f.Host.SendMouseMove(0, { 42, 22 });
        ASSERT_TRUE(f.Button->IsMouseOver());
        // (42, 22) is offset (32, 12), inside the 64 x 25 button. 0xFF0000C0 is the default
        // highlight colour 0xC00000 as it reads back from the backing.
        EXPECT_EQ(f.PaintedAt(42, 22), touch ? kWhite : 0xFF0000C0u) << "touch " << touch;
    }
}

// The looks at content scale 2: a 2-pixel outline along the edge of each
// look, the pressed and hot looks filled with the highlight colour.
TEST(DexButton, BackgroundLooksAreRenderedAtContentScale)
{
    TDexButton b;
    b.SetGlyphLayout(TPicButtonLayout::blLeft);
    // At content scale 2, a 20 x 10 button gives looks of 40 x 20 pixels, and the 1-unit outline
    // takes 2 pixels.
    b.SetSize(20, 10);
    b.SetFill(true);
    PaintAlone(b, 20, 10);
    for (uint8_t s : { bsNormal, bsPressed, bsDisabled, bsHot }) {
        const TBitmap* look = b.StateBitmap(s);
        ASSERT_NE(look, nullptr) << int(s);
        ASSERT_EQ(look->Width(), 40);
        ASSERT_EQ(look->Height(), 20);
        const bool high = s == bsPressed || s == bsHot;
        const TAlphaColor line = high ? 0xFF0000C0u : 0xFF000000u;
        const TAlphaColor fill = high ? 0xFF0000C0u : kWhite;
        // Columns 0 and 1 are the left outline and column 2 is the first filled one. Rows 18 and
        // 19 are the bottom outline, so row 17 is filled.
        EXPECT_EQ(look->Pixel(0, 10), line) << int(s);
        EXPECT_EQ(look->Pixel(1, 10), line) << int(s);
        EXPECT_EQ(look->Pixel(2, 10), fill) << int(s);
        EXPECT_EQ(look->Pixel(20, 18), line) << int(s);
        EXPECT_EQ(look->Pixel(20, 17), fill) << int(s);
    }
}

TEST(DexButton, CircleLookIsASquareDisc)
{
    TDexButton b;
    b.SetGlyphLayout(TPicButtonLayout::blLeft);
    // The circle squares the 30 x 20 button to 20 x 20, which is 40 x 40 pixels at scale 2: the
    // centre (20, 20) is filled, and the corners (1, 1) and (39, 39) lie outside the disc.
    b.SetSize(30, 20);
    b.SetFill(true);
    b.SetOutline(false);
    b.SetCircleShape(true); // 20 x 20
    PaintAlone(b, 20, 20);
    const TBitmap* look = b.StateBitmap(bsNormal);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->Pixel(20, 20), kWhite);
    EXPECT_EQ(look->Pixel(1, 1), 0u) << "outside the disc";
    EXPECT_EQ(look->Pixel(39, 39), 0u);
}

// A single 8 x 6 picture beside a caption on a 64 x 25 button, margin 4: its
// place per layout, moved by one more pixel each way when pressed, drawn at
// content scale 2 one pixel short of the picture (7 x 5 pixels to 14 x 10).
TEST(DexButton, GlyphBesideTheCaptionIsPlacedPerLayout)
{
    struct Case {
        TPicButtonLayout Layout;
        TPoint Normal, Pressed; // display units
    };
    // Pressed moves the glyph by 2 units across and by 1 or 2 units down, depending on the layout.
    // blLeft's normal (6, 10) gives the pixel box (12, 20, 25, 29).
    const Case cases[] = {
        { TPicButtonLayout::blLeft, { 6, 10 }, { 8, 11 } }, // x 4 + 2, y (25 - 6) / 2 = 9.5 rounds to 10
        { TPicButtonLayout::blWrapLeft, { 6, 10 }, { 8, 11 } },
        { TPicButtonLayout::blRight, { 50, 10 }, { 52, 11 } }, // 64 - 8 - 2 - 4
        { TPicButtonLayout::blWrapRight, { 50, 10 }, { 52, 11 } },
        { TPicButtonLayout::blTop, { 28, 6 }, { 30, 8 } },
        { TPicButtonLayout::blBottom, { 28, 13 }, { 30, 15 } }, // 25 - 6 - 2 - 4
    };
    for (const Case& c : cases) {
        TDexButton b;
        b.SetGlyphLayout(c.Layout);
        b.Glyph().AssignDib(Strip({ kRed }, 8, 6, false).get());
        b.SetText("x");
        // The outline is off and only red ink is counted, so the box below measures the glyph
        // alone.
        b.SetTextOpacity(0); // the caption takes its place but leaves no ink
        b.SetOutline(false);
        b.SetDisabledOpacity(0.5f);
        PaintAlone(b, 64, 25);
        ASSERT_EQ(b.GlyphSize(), (TSizeF { 8, 6 }));
        for (uint8_t s : { bsNormal, bsPressed }) {
            const TPoint at = s == bsPressed ? c.Pressed : c.Normal;
            const TRect box = InkBox(*b.StateBitmap(s), kRed); // the pressed look is filled
            // The box is inclusive, so adding 13 and 9 spans 14 x 10 pixels from twice the display
            // position.
            EXPECT_EQ(box, (TRect { 2 * at.X, 2 * at.Y, 2 * at.X + 13, 2 * at.Y + 9 }))
                << "layout " << int(c.Layout) << " state " << int(s);
        }
        const TBitmap& disabled = *b.StateBitmap(bsDisabled);
        // Pixel (2x + 5, 2y + 5) lies inside the glyph. At DisabledOpacity 0.5, its alpha is about
        // 0.5 x 255, that is 128.
        EXPECT_NEAR(int(AlphaOf(disabled.Pixel(2 * c.Normal.X + 5, 2 * c.Normal.Y + 5))), 128, 1)
            << "the disabled glyph at DisabledOpacity";
    }
}

TEST(DexButton, CaptionAlignedTopIsCentredLikeCenter)
{
    // Renders one look per alignment and copies the normal look, returning an empty bitmap when
    // none was made.
    auto look = [](TButtonTextAlign align) {
        TDexButton b;
        b.SetText("Ab");
        b.SetAlignment(align);
        b.SetOutline(false);
        PaintAlone(b, 64, 25);
        return b.StateBitmap(bsNormal) ? *b.StateBitmap(bsNormal) : TBitmap();
    };
    const TBitmap center = look(TButtonTextAlign::baCenter);
    ASSERT_FALSE(center.IsEmpty());
    ASSERT_FALSE(AllTransparent(center)) << "the caption was drawn";
    EXPECT_TRUE(look(TButtonTextAlign::baTop).SamePixels(center));
    EXPECT_FALSE(look(TButtonTextAlign::baBottom).SamePixels(center));
    EXPECT_FALSE(look(TButtonTextAlign::baLeft).SamePixels(center));
}

// The caption in a bitmap font of the registry: asked for at the caption size
// times the content scale (12 x 2), drawn centred in the look's pixels, and
// released once the looks are rendered.
TEST(DexButton, CaptionInABitmapFontIsCentredAndTheFontReleased)
{
    test::TempFolder dir;
    // The folder holds one package with a single 24-pixel font. The manager is reset before
    // registering it, so the registry holds only this package, and reset again at the end for the
    // tests that follow.
    dir.Write(QStringLiteral("synth.dfp"),
        test::PackageBytes(QStringLiteral("Synth"), { { 24, false, false, test::SizedFontBytes(24) } }));
    ResetDibFontManager();
    DibFontManager()->AutoRegisterPackages(dir.Path());
    {
        TDexButton b;
        b.Font().SetFamily(QStringLiteral("Synth"));
        b.SetUseDibFont(true);
        b.SetOutline(false);
        b.SetText(QStringLiteral("AA"));
        PaintAlone(b, 64, 25);
        // Checked right after painting, once the looks are cached: the manager's object list must
        // already be empty.
        EXPECT_TRUE(DibFontManager()->ObjList().empty()) << "the font lives only while the looks are rendered";
        const TBitmap* look = b.StateBitmap(bsNormal);
        ASSERT_NE(look, nullptr);
        const TRect box = InkBox(*look);
        const int left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;
        ASSERT_GE(right, 0) << "the caption was drawn";
        const int w = right - left + 1, h = bottom - top + 1;
        // Each glyph of the synthetic font is 6 pixels wide, so "AA" inks 12 columns, and the
        // font's 24-pixel height gives 24 rows.
        EXPECT_EQ(w, 12) << "two glyphs of 6 pixels";
        EXPECT_EQ(h, 24) << "the 24-pixel font";
        // The caption rectangle is the button less 2 on each side, in pixels
        // (4, 4, 124, 46); the text is centred both ways in it.
        EXPECT_EQ(left, 4 + (120 - w) / 2);
        // With w 12 and h 24: left is 4 + (120 - 12) / 2 = 58 and top is 4 + (42 - 24) / 2 = 13.
        EXPECT_EQ(top, 4 + (42 - h) / 2);
        EXPECT_EQ(look->Pixel(left + 1, top + 1), 0xFF000000u) << "in the normal caption colour";
        const TBitmap* hot = b.StateBitmap(bsHot);
        ASSERT_NE(hot, nullptr);
        // The hot look uses the TextHot default 0xE00000, converted the same way the backing
        // stores colours.
        EXPECT_EQ(hot->Pixel(left + 1, top + 1), PremultiplyColor(ColorToAlphaColor(0xE00000))) << "hot colour";
    }
    ResetDibFontManager();
}

TEST(DexButton, OwnerDrawCallsTheHandlerOncePerLookInRenderOrder)
{
    TDexButton b;
    b.SetText("Caption");
    b.SetOwnerDraw(true);
    std::vector<int> states;
    // The handler records the raw state value it is given, so the expected list below gives the
    // render order of the four looks.
    b.OnDrawItem = [&](TObject* sender, TCanvas&, uint8_t state) {
        EXPECT_EQ(sender, &b);
        states.push_back(state);
    };
    PaintAlone(b, 64, 25);
    EXPECT_EQ(states, (std::vector<int> { 0, 1, 3, 2 }));
    for (uint8_t s : { bsNormal, bsPressed, bsDisabled, bsHot }) {
        ASSERT_NE(b.StateBitmap(s), nullptr);
        EXPECT_TRUE(AllTransparent(*b.StateBitmap(s))) << "nothing but the handler draws, state " << int(s);
    }
    // The looks are cached: a second paint renders nothing.
    PaintAlone(b, 64, 25);
    // Still four calls: the second PaintAlone reused the cached looks.
    EXPECT_EQ(states.size(), 4u);

    // Without caption a two-picture button draws directly and never asks.
    states.clear();
    // Without a caption, the default two-picture layout paints directly and never builds looks, so
    // the handler is not called.
    b.SetText(QString());
    PaintAlone(b, 64, 25);
    EXPECT_TRUE(states.empty());
}

TEST(DexButton, OwnerDrawnLooksHoldWhatTheHandlerDrew)
{
    TDexButton b;
    b.SetText("x");
    b.SetOwnerDraw(true);
    // The handler fills the whole look canvas: blue for the pressed state, green for every other.
    b.OnDrawItem = [](TObject*, TCanvas& canvas, uint8_t state) {
        canvas.Fill().Kind = TBrushKind::Solid;
        canvas.Fill().Color = state == bsPressed ? kBlue : kGreen;
        canvas.FillRect({ 0, 0, float(canvas.Width()), float(canvas.Height()) }, 0, 0, 0, 1);
    };
    const TBitmap normal = PaintAlone(b, 64, 25);
    EXPECT_EQ(normal.Pixel(30, 12), kGreen);
    // SetPressed switches to the pressed look without any mouse input.
    b.SetPressed(true);
    EXPECT_EQ(PaintAlone(b, 64, 25).Pixel(30, 12), kBlue);
}

TEST(DexButton, ImageChangeRepaintsTheButton)
{
    HostFixture f;
    auto image = Image({ kRed, kBlue }, 8, 6, true);
    f.Button->SetImage(image.get());
    EXPECT_EQ(f.PaintedAt(14, 13), kRed);

    // AssignDib on the image reaches the button through a message, and the button takes the new
    // 10-pixel picture width.
    image->AssignDib(Strip({ kGreen, kYellow }, 10, 6, true).get());
    EXPECT_EQ(f.Button->Width(), 10) << "the picture handler ran";
    // This paint happens without InvalidateAll, so the nonzero count shows the button invalidated
    // itself.
    EXPECT_GT(f.Host.PaintNow(), 0) << "the button asked for a repaint";
    EXPECT_EQ(f.Host.Backing().Pixel(14, 13), kGreen);

    // Cached looks are dropped on a change too.
    f.Button->SetText("A");
    f.PaintedAt(14, 13);
    ASSERT_NE(f.Button->StateBitmap(bsNormal), nullptr);
    image->AssignDib(Strip({ kRed, kBlue }, 10, 6, true).get());
    EXPECT_EQ(f.Button->StateBitmap(bsNormal), nullptr);

    // Another component's messages are not the button's business.
    f.PaintedAt(14, 13);
    // This image was never given to the button; its change must leave the button's cached look in
    // place.
    auto other = Image({ kBlue }, 4, 4, false);
    other->AssignDib(Strip({ kGreen }, 4, 4, false).get());
    EXPECT_NE(f.Button->StateBitmap(bsNormal), nullptr);
}

TEST(DexButton, FreedImageIsForgotten)
{
    HostFixture f;
    auto image = Image({ kRed, kBlue }, 8, 6, true);
    f.Button->SetImage(image.get());
    EXPECT_EQ(f.PaintedAt(14, 13), kRed);
    // Destroying the image clears the button's pointer, and the button then paints nothing over
    // the background.
    image.reset();
    EXPECT_EQ(f.Button->Image(), nullptr);
    EXPECT_EQ(f.PaintedAt(14, 13), kWhite);
    // A later image's messages reach a button that holds none.
    auto later = Image({ kBlue }, 4, 4, false);
    later->AssignDib(Strip({ kGreen }, 4, 4, false).get());
    EXPECT_EQ(f.PaintedAt(14, 13), kWhite);
}

TEST(DexButton, DestroyedButtonStopsListening)
{
    // The baseline counts listeners that other live objects already hold, so only the button's own
    // subscription is measured.
    const size_t before = TMessageManager::DefaultManager().ListenerCount(typeid(TDexImageMessage));
    auto image = Image({ kRed }, 4, 4, false);
    {
        TDexButton b;
        b.SetImage(image.get());
        EXPECT_EQ(TMessageManager::DefaultManager().ListenerCount(typeid(TDexImageMessage)), before + 1);
    }
    EXPECT_EQ(TMessageManager::DefaultManager().ListenerCount(typeid(TDexImageMessage)), before);
    image->AssignDib(Strip({ kBlue }, 4, 4, false).get()); // no listener left behind
}

TEST(DexButton, ClickAndPressedLookFollowTheMouse)
{
    HostFixture f;
    // blLeft makes the button paint from its looks, so the pressed look shows the highlight fill.
    f.Button->SetGlyphLayout(TPicButtonLayout::blLeft);
    int clicks = 0;
    f.Button->OnClick = [&](TObject*) { ++clicks; };
    f.Host.SendMouseMove(0, { 20, 20 });
    f.Host.SendMouseDown(TMouseButton::Left, ssLeft, { 20, 20 });
    // AutoCapture is on by default, so a press inside the button captures the mouse.
    EXPECT_EQ(f.Host.Captured(), f.Button.get());
    EXPECT_EQ(f.PaintedAt(42, 22), 0xFF0000C0u) << "pressed look";
    f.Host.SendMouseUp(TMouseButton::Left, ssLeft, { 20, 20 });
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(f.Button->IsPressed());
}

TEST(DexButton, HandlersMayFreeTheButton)
{
    for (bool onDown : { true, false }) {
        TControlHost host(100, 60);
        // Raw new, because the handler deletes the button in the middle of the mouse event. The
        // later mouse up and paint must run on a host that no longer has the button.
        auto* b = new TDexButton();
        b->SetParent(&host.Root());
        TMouseEvent freeIt = [b](TObject*, TMouseButton, TShiftState, float, float) { delete b; };
        if (onDown)
            b->OnMouseDown = freeIt;
        else
            b->OnMouseUp = freeIt;
        host.SendMouseDown(TMouseButton::Left, ssLeft, { 5, 5 });
        host.SendMouseUp(TMouseButton::Left, ssLeft, { 5, 5 });
        // The host's root must stop listing the button once the handler has deleted it.
        EXPECT_TRUE(host.Root().Controls().empty()) << onDown;
        host.InvalidateAll();
        host.PaintNow();
    }
}

// Damaged, empty or degenerate pictures and sizes draw nothing and never
// divide by zero.
TEST(DexButton, DamagedOrDegeneratePicturesDrawNothing)
{
    // Each setup must leave the whole window at the background colour; the pixel loop below stops
    // the case at the first pixel that differs.
    struct Case {
        const char* What;
        void (*Setup)(TDexButton&, std::unique_ptr<TDEXImage>&);
    };
    const Case cases[] = {
        { "damaged own glyph",
            [](TDexButton& b, std::unique_ptr<TDEXImage>&) {
                // A DEX header announcing a PNG picture of 10 bytes that is no picture.
                TMemoryStream stream(test::DexHeader(0x00030000, 32, 10, 0) + QByteArray(10, 'x'));
                // Loading this block must leave the button's own glyph without a picture to draw.
                b.Glyph().LoadFromStream(stream);
            } },
        { "empty image",
            [](TDexButton& b, std::unique_ptr<TDEXImage>& image) {
                image = std::make_unique<TDEXImage>();
                b.SetImage(image.get());
            } },
        { "strip narrower than its count",
            [](TDexButton& b, std::unique_ptr<TDEXImage>& image) {
                // Ten cells in a 3-pixel strip make each cell 0 pixels wide, a size the button
                // must not divide by.
                image = Image({ kRed }, 3, 3, false);
                image->SetCount(10);
                b.SetImage(image.get());
            } },
        { "zero-sized button with caption",
            [](TDexButton& b, std::unique_ptr<TDEXImage>&) {
                b.SetText("A");
                b.SetSize(0, 0);
            } },
        { "frame outside the picture",
            [](TDexButton& b, std::unique_ptr<TDEXImage>& image) {
                auto dib = Strip({ kRed }, 4, 4, false);
                // The frame's rectangle starts at (100, 100), outside the 4 x 4 bitmap.
                dib->AddFrameInfo({ 100, 100 }, { 0, 0 }, { 4, 4 }, { 4, 4 }, QString());
                image = std::make_unique<TDEXImage>();
                image->AssignDib(dib.get());
                b.SetImage(image.get());
                b.SetGlyphLayout(TPicButtonLayout::blLeft);
                b.SetOutline(false);
            } },
        { "own glyph with a picture of one pixel beside a caption",
            [](TDexButton& b, std::unique_ptr<TDEXImage>&) {
                // Drawn one pixel short at scale 2, a 1-pixel picture covers (1 - 1) x 2 = 0
                // pixels.
                b.Glyph().AssignDib(Strip({ kRed }, 1, 1, false).get());
                b.SetText("A");
                b.SetTextOpacity(0);
                b.SetGlyphLayout(TPicButtonLayout::blRight);
                b.SetOutline(false);
            } },
    };
    for (const Case& c : cases) {
        HostFixture f;
        std::unique_ptr<TDEXImage> image;
        c.Setup(*f.Button, image);
        f.Host.InvalidateAll();
        f.Host.PaintNow();
        const TBitmap& backing = f.Host.Backing();
        for (int y = 0; y < backing.Height(); ++y)
            for (int x = 0; x < backing.Width(); ++x)
                ASSERT_EQ(backing.Pixel(x, y), kWhite) << c.What << " at " << x << "," << y;
        // Even for these inputs, the picture count reported never drops below 1.
        EXPECT_GE(f.Button->GlyphCount(), 1) << c.What;
        // The image is declared after the fixture and would be destroyed first, so the button is
        // released here, before it.
        f.Button.reset(); // before the image
    }
}

TEST(DexButton, ReleaseResourcesEmptiesTheGlyphAndTheLooks)
{
    TDexButton b;
    b.Glyph().AssignDib(Strip({ kRed }, 4, 4, false).get());
    b.SetGlyphLayout(TPicButtonLayout::blLeft);
    b.SetSize(10, 10);
    PaintAlone(b, 10, 10);
    ASSERT_NE(b.StateBitmap(bsNormal), nullptr);
    // Releasing empties the glyph and drops the cached looks, but keeps the button's size.
    b.ReleaseResources();
    EXPECT_TRUE(b.Glyph().Empty());
    EXPECT_EQ(b.StateBitmap(bsNormal), nullptr);
    EXPECT_EQ(b.Width(), 10);
}

} // namespace
} // namespace mirelo
