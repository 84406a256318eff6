#include "sample_scene/outdoors_page.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/vx_label.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"

#include <cstdlib>

namespace mirelo::sample {

namespace {

// A disc filling a size x size picture, on transparency.
std::unique_ptr<TDibObject> Disc(int32_t size, uint32_t color)
{
    return PaintPicture(size, size, [size, color](int32_t x, int32_t y) {
        const int32_t dx = 2 * x + 1 - size;
        const int32_t dy = 2 * y + 1 - size;
        return dx * dx + dy * dy <= (size - 1) * (size - 1) ? color : 0u;
    });
}

// An ellipse filling a w x h picture, on transparency.
std::unique_ptr<TDibObject> Ellipse(int32_t w, int32_t h, uint32_t color)
{
    return PaintPicture(w, h, [w, h, color](int32_t x, int32_t y) {
        const float dx = (float(x) + 0.5f - float(w) / 2) / (float(w) / 2);
        const float dy = (float(y) + 0.5f - float(h) / 2) / (float(h) / 2);
        return dx * dx + dy * dy <= 1 ? color : 0u;
    });
}

} // namespace

void BuildOutdoorsPage(TVXScene& scene)
{
    SetUpPage(scene, BackgroundName, SkyColor);

    constexpr int32_t grassHeight = 100;
    AddPictureObject(scene, GrassName,
        PaintPicture(PageWidth, grassHeight, [](int32_t x, int32_t y) {
            // Blades along the top edge, solid below.
            return y >= (x * 7) % 13 ? GrassColor : 0u;
        }),
        QStringLiteral("grass"), 0, PageHeight - grassHeight);
    AddPictureObject(scene, SunName, Disc(OutdoorsSunSize, SunColor), QStringLiteral("sun"), OutdoorsSunX, OutdoorsSunY);

    // A wall of eight bricks side by side, 4 apart, standing on the grass.
    TVXObjDraw* wall = AddPictureObject(scene, WallName,
        PaintPicture(72, 36, [](int32_t x, int32_t y) { return x >= 69 || y >= 33 ? MortarColor : BrickColor; }),
        QStringLiteral("brick"), 160, PageHeight - grassHeight - 36);
    wall->SetSpacing(4);
    wall->SetRepeatTime(8);

    // A ladder of six rungs, stacked, reaching down to the grass.
    TVXObjDraw* ladder = AddPictureObject(scene, LadderName,
        PaintPicture(60, 24, [](int32_t x, int32_t y) {
            const bool rail = x < 8 || x >= 52;
            const bool rung = y >= 9 && y < 16;
            return rail || rung ? WoodColor : 0u;
        }),
        QStringLiteral("rung"), 1000, PageHeight - grassHeight - 6 * 24);
    ladder->SetOrientation(1);
    ladder->SetRepeatTime(6);

    // The right half of a second sun: a cut-out of its picture.
    TVXObjDraw* half = AddPictureObject(scene, HalfSunName, Disc(OutdoorsSunSize, SunColor), QStringLiteral("sun2"),
        220, OutdoorsHalfSunY);
    half->FOriginX = float(OutdoorsSunSize) / 2;
    half->SetSize(OutdoorsSunSize / 2, OutdoorsSunSize);

    // A place the host draws into.
    AddHostArea(scene, HostName, HostNameID, 420, 130, 260, 180);

    // A cloud drifting to and fro and a ball bobbing (sample_scene.cpp has
    // the animation text's fields).
    constexpr float cloudLeft = 260, cloudRight = 820;
    TVXObjDraw* cloud = AddPictureObject(scene, CloudName, Ellipse(170, 70, CloudColor), QStringLiteral("cloud"),
        cloudLeft, 40);
    cloud->AddAnimationFromText(
        QStringLiteral("drift;XPos;1;%1;%2;0;%3;1;1;2;5;").arg(cloudLeft).arg(cloudRight).arg(CloudFrames * 2));
    constexpr float ballTop = 390, ballBottom = PageHeight - grassHeight - 50;
    TVXObjDraw* ball = AddPictureObject(scene, BallName, Disc(50, BallColor), QStringLiteral("ball"), 760, ballTop);
    ball->AddAnimationFromText(
        QStringLiteral("bob;YPos;1;%1;%2;0;%3;1;1;2;5;").arg(ballTop).arg(ballBottom).arg(BallFrames));

    // A kite flying from low on the left to high on the right, four units a
    // frame, set off by the page's start script.
    AddPictureObject(scene, KiteName,
        PaintPicture(40, 40, [](int32_t x, int32_t y) {
            return std::abs(2 * x + 1 - 40) + std::abs(2 * y + 1 - 40) <= 40 ? KiteColor : 0u;
        }),
        QStringLiteral("kite"), 120, 330);
    SetPageScript(scene, SceneMacro::OnInit, QStringLiteral("$moving := MOVEONLINE(Kite, 120, 330, 1140, 190, 4)"));

    // The button, and what it says to do.
    TVXObjDraw* button = AddPictureObject(scene, ButtonName,
        PaintPicture(OutdoorsButtonSize, OutdoorsButtonSize,
            [](int32_t x, int32_t y) {
                // Rounded corners of radius 16.
                constexpr int32_t r = 16, s = OutdoorsButtonSize;
                const int32_t cx = x < r ? r - x : (x >= s - r ? x - (s - r - 1) : 0);
                const int32_t cy = y < r ? r - y : (y >= s - r ? y - (s - r - 1) : 0);
                return cx * cx + cy * cy <= r * r ? ButtonColor : 0u;
            }),
        QStringLiteral("button"), OutdoorsButtonX, OutdoorsButtonY);
    button->SetIgnoreClick(false);
    button->SetEventMacro(EventSlotOfCode(ecClick),
        button->CompileMacroText(QStringLiteral("HalfSun.YPos := %1\nPlaySound Button \"tone\", 1").arg(OutdoorsHalfSunClickedY)));
    TVXObjLabel* hint = AddLabel(scene, QStringLiteral("PressHint"), QString::fromUtf8("Bấm nút đỏ!"),
        OutdoorsButtonX - 80, OutdoorsButtonY - 56, OutdoorsButtonSize + 160, 48, 26, 0x00302010);
    hint->FAlign = 1;

    auto tone = std::make_unique<TSoundEntry>();
    tone->SoundName = ToneName;
    tone->SetBuffer(ToneWav(200, 440));
    tone->LoadWhenUsed = false;
    scene.AppendSoundEntry(std::move(tone));
}

} // namespace mirelo::sample
