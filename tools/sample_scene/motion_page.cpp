#include "sample_scene/motion_page.h"

#include "engine/vx_obj_events.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_bright.h"
#include "objects/vx_button.h"
#include "objects/vx_button_ex.h"
#include "objects/vx_draw.h"
#include "objects/vx_float.h"
#include "objects/vx_merge.h"
#include "objects/vx_path_mover.h"
#include "objects/vx_rotate.h"
#include "objects/vx_run_scale.h"
#include "objects/vx_scale.h"
#include "objects/vx_scale_rotate.h"
#include "objects/vx_sprite.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace mirelo::sample {

namespace {

constexpr uint32_t PageColor = 0x00D8F0E0u; // $00BBGGRR: pale green
constexpr uint32_t Black = 0xFF202020u;

bool InEllipse(int32_t x, int32_t y, float cx, float cy, float rx, float ry)
{
    const float dx = (float(x) + 0.5f - cx) / rx;
    const float dy = (float(y) + 0.5f - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// A picture drawn on a grid of w x h cells and shown MotionZoom times its
// size: paint(x, y) gives the colour of a cell.
std::unique_ptr<TDibObject> Zoomed(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& paint)
{
    return PaintPicture(w * MotionZoom, h * MotionZoom,
        [&paint](int32_t x, int32_t y) { return paint(x / MotionZoom, y / MotionZoom); });
}

// Four frames of 24 x 16: wings up, level, down, level.
std::unique_ptr<TDibObject> BirdStrip()
{
    static constexpr int32_t wingTip[4] = {1, 5, 14, 5};
    return Zoomed(96, 16, [](int32_t px, int32_t y) {
        const int32_t frame = px / 24;
        const int32_t x = px % 24;
        const int32_t tip = wingTip[frame];
        if (x >= 8 && x <= 11 && y >= std::min(tip, 8) && y <= std::max(tip, 8))
            return 0xFF804010u; // the wing
        if (x == 16 && y == 7)
            return Black; // the eye
        if (x >= 19 && x <= 21 && y >= 8 && y <= 9)
            return SunColor; // the beak
        return InEllipse(x, y, 12, 9, 7.5f, 4.5f) ? 0xFFF08020u : 0u;
    });
}

// A pinwheel of four blades round a hub.
std::unique_ptr<TDibObject> WheelPicture()
{
    return Zoomed(40, 40, [](int32_t x, int32_t y) {
        const float dx = float(x) + 0.5f - 20;
        const float dy = float(y) + 0.5f - 20;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > 19.5f)
            return 0u;
        if (r < 3.5f)
            return Black;
        return (dx > 0) == (dy > 0) ? 0xFF3070E0u : 0xFFF0F0F0u;
    });
}

std::unique_ptr<TDibObject> BalloonPicture()
{
    return Zoomed(20, 28, [](int32_t x, int32_t y) {
        if (InEllipse(x, y, 10, 10, 9.5f, 10.5f))
            return 0xFFE03030u;
        if (y >= 21 && y <= 22 && std::abs(x - 10) <= 22 - y)
            return 0xFFE03030u; // the knot
        return x == 10 && y > 22 ? 0xFF808080u : 0u;
    });
}

std::unique_ptr<TDibObject> StarPicture()
{
    return Zoomed(12, 12, [](int32_t x, int32_t y) {
        const int32_t dx = std::abs(2 * x + 1 - 12);
        const int32_t dy = std::abs(2 * y + 1 - 12);
        return dx * dy <= 12 && dx + dy <= 14 ? SunColor : 0u;
    });
}

std::unique_ptr<TDibObject> FlowerPicture()
{
    return Zoomed(24, 24, [](int32_t x, int32_t y) {
        if (InEllipse(x, y, 12, 12, 4, 4))
            return SunColor;
        return InEllipse(x, y, 12, 12, 11.5f, 11.5f) ? 0xFFF070B0u : 0u;
    });
}

std::unique_ptr<TDibObject> LeafPicture()
{
    return Zoomed(20, 20, [](int32_t x, int32_t y) {
        if (std::abs(2 * x + 1 - 20) + std::abs(2 * y + 1 - 20) > 20)
            return 0u;
        return x == y ? 0xFF1E6030u : 0xFF30A050u;
    });
}

std::unique_ptr<TDibObject> GhostPicture()
{
    return Zoomed(32, 20, [](int32_t x, int32_t y) {
        if ((x == 11 || x == 20) && y >= 6 && y <= 8)
            return Black;
        return InEllipse(x, y, 16, 10, 15.5f, 9.5f) ? 0xFFD0C0F0u : 0u;
    });
}

std::unique_ptr<TDibObject> CarPicture()
{
    return Zoomed(32, 20, [](int32_t x, int32_t y) {
        if (InEllipse(x, y, 8, 15, 4, 4) || InEllipse(x, y, 24, 15, 4, 4))
            return Black;
        if (y >= 5 && y <= 14)
            return 0xFFD02020u;
        return x >= 8 && x <= 23 && y < 5 ? 0xFFA0D0F0u : 0u;
    });
}

// Two frames of a ladybird: normal and pressed (darker).
std::unique_ptr<TDibObject> BugStrip()
{
    return Zoomed(40, 20, [](int32_t px, int32_t y) {
        const bool pressed = px >= 20;
        const int32_t x = px % 20;
        if (!InEllipse(x, y, 10, 10, 9.5f, 9.5f))
            return 0u;
        if (y < 5 || x == 10 || InEllipse(x, y, 6, 9, 2, 2) || InEllipse(x, y, 14, 13, 2, 2))
            return Black;
        return pressed ? 0xFF901010u : 0xFFE02020u;
    });
}

// Three frames of 48 x 20 (normal, hot, pressed): a round arrow on green.
std::unique_ptr<TDibObject> SpinStrip()
{
    static constexpr uint32_t shades[3] = {0xFF40A040u, 0xFF60C060u, 0xFF207020u};
    return Zoomed(144, 20, [](int32_t px, int32_t y) {
        const int32_t frame = px / 48;
        const int32_t x = px % 48;
        const float dx = float(x) + 0.5f - 24;
        const float dy = float(y) + 0.5f - 10;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r >= 4.5f && r <= 7.5f && !(dx > 0 && dy < 0))
            return 0xFFFFFFFFu; // the ring, open at the top right
        if (x >= 30 && x <= 32 && y >= 2 && y <= 6)
            return 0xFFFFFFFFu; // the arrow's head
        return shades[frame];
    });
}

// A lamp: a bulb on a grey screw base.
std::unique_ptr<TDibObject> LampPicture()
{
    return Zoomed(24, 32, [](int32_t x, int32_t y) {
        if (InEllipse(x, y, 12, 11, 11.5f, 11.5f))
            return SunColor;
        if (y >= 22 && y <= 30 && x >= 7 && x <= 16)
            return y % 3 == 0 ? 0xFF606060u : 0xFF9A9A9Au;
        return 0u;
    });
}

template<typename T>
T* Place(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> picture, float x, float y)
{
    auto obj = std::make_unique<T>();
    obj->FName = name;
    obj->Fx = x;
    obj->Fy = y;
    T* placed = static_cast<T*>(scene.AddObject(std::move(obj)));
    if (picture) {
        placed->FID = int16_t(scene.AddDib(std::move(picture), name.toLower()));
        placed->SetDibObject(scene.GetDib(placed->FID));
    }
    placed->UpdateLocalRect();
    return placed;
}

} // namespace

void BuildMotionPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto ground = std::make_unique<TVXObjBackground>();
    ground->FName = QStringLiteral("Meadow");
    ground->SetSize(PageWidth, PageHeight);
    ground->SetColor(PageColor);
    scene.AddObject(std::move(ground));

    // The top row: the button and the pinwheel it turns, a leaf, a flower, a
    // ghost and a lamp.
    auto spin = std::make_unique<TVXObjButton>();
    spin->FName = SpinName;
    spin->SetFrames(3);
    auto* button = static_cast<TVXObjButton*>(scene.AddObject(std::move(spin)));
    button->Fx = SpinX;
    button->Fy = SpinY;
    button->FID = int16_t(scene.AddDib(SpinStrip(), QStringLiteral("spin")));
    button->SetDibObject(scene.GetDib(button->FID));
    button->SetStates(1, 1, 2, 2, 3, 3);
    button->SetEventMacro(EventSlotOfCode(ecClick), button->CompileMacroText(SpinScript));

    auto* wheel = Place<TVXObjRotate>(scene, WheelName, WheelPicture(), WheelX, WheelY);
    wheel->FDelta = WheelSpin;
    wheel->FDx = 0;

    // A leaf that turns and swings its size.
    auto* leaf = Place<TVXObjScaleRotate>(scene, LeafName, LeafPicture(), 530, 50);
    leaf->FDAngle = 3;
    leaf->FOScaleX = leaf->FOScaleY = 0.6f;
    leaf->FMScaleX = leaf->FMScaleY = 1.4f;
    leaf->FDScaleX = leaf->FDScaleY = 0.02f;
    leaf->FDx = leaf->FDy = 0;
    leaf->FReturn = true;

    // A flower that pulses.
    auto* flower = Place<TVXObjScale>(scene, FlowerName, FlowerPicture(), 670, 44);
    flower->FMin = 0.6f;
    flower->FMax = 1.2f;
    flower->FDs = 0.02f;

    // A ghost fading in and out as it drifts.
    auto* ghost = Place<TVXObjMerge>(scene, GhostName, GhostPicture(), 820, 50);
    ghost->Dt = 3;
    ghost->MinTrans = 20;
    ghost->MaxTrans = 100;
    ghost->Dx = 1.8;
    ghost->Region = {800, 30, 1080, 150};

    // A lamp that keeps brightness settings and shows its picture.
    Place<TVXObjBright>(scene, LampName, LampPicture(), 1160, 20);

    // A bird flapping across the page, turning round at the sides.
    auto* bird = Place<TVXObjSprite>(scene, BirdName, BirdStrip(), 20, 200);
    bird->SetMaxFrames(4);
    bird->UpdateFrameSize();
    bird->FStartFrame = 1;
    bird->FEndFrame = 4;
    bird->FReturn = false;
    bird->SetSpeed(3);
    bird->FMotion.FDx = 4.5f;
    bird->FMotion.FRegion = {0, 180, float(PageWidth), 270};
    bird->FMotion.FFlip = true;
    bird->FMotion.FEnableFlipY = false;

    // Below: a balloon floating in its corner, a step every other frame.
    auto* balloon = Place<TVXObjFloat>(scene, BalloonName, BalloonPicture(), 60, 340);
    balloon->FDx = 4.5f;
    balloon->FDy = 2.4f;
    balloon->FRegion = {20, 300, 360, 530};
    balloon->SetSpeed(2);

    // A car coming closer down the page.
    auto* car = Place<TVXObjRunScale>(scene, CarName, CarPicture(), 470, 300);
    car->FFromX = 470;
    car->FFromY = 300;
    car->ToX = 470;
    car->ToY = 540;
    car->FDx = 0;
    car->FDy = 3;
    car->MinScale = 30;
    car->MaxScale = 100;

    // A ladybird wandering about; a click on it sends the balloon up.
    auto bug = std::make_unique<TVXObjButtonEx>();
    bug->FName = BugName;
    auto* ladybird = static_cast<TVXObjButtonEx*>(scene.AddObject(std::move(bug)));
    ladybird->Fx = 720;
    ladybird->Fy = 420;
    ladybird->FID = int16_t(scene.AddDib(BugStrip(), QStringLiteral("bug")));
    ladybird->SetDibObject(scene.GetDib(ladybird->FID));
    ladybird->SetStates(1, 1, 1, 1, 2, 2);
    ladybird->FMotion.FRegion = {640, 330, 880, 610};
    ladybird->FMotion.FAutoMove = true;
    ladybird->FMotion.FAutoRotate = true;
    ladybird->FMotion.SetStep(3);
    ladybird->SetEventMacro(EventSlotOfCode(ecClick), ladybird->CompileMacroText(BugScript));

    // A star carried to and fro along an arc.
    const float half = float(StarSize) / 2;
    Place<TVXObjDraw>(scene, RiderName, StarPicture(), RailCentreX - RailRadius - half, RailCentreY - half);
    auto* rail = Place<TVXObjPathMover>(scene, RailName, nullptr, RailCentreX, RailCentreY);
    for (int i = 0; i < RailPoints; ++i) {
        const double t = std::numbers::pi * i / (RailPoints - 1);
        rail->FPath.Add(TPathItem::Create(float(RailCentreX - RailRadius * std::cos(t)),
            float(RailCentreY - RailRadius * std::sin(t)), 0));
    }
    rail->FReturn = true;
    rail->FSpeed = 1;
    rail->AddSource(RiderName + QStringLiteral(",0,0,1,1"));
}

} // namespace mirelo::sample
