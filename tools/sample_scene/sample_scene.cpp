/*
 * Builds the small sample scene at SceneWidth x SceneHeight and writes it to a file. PaintPicture
 * paints each picture pixel by pixel, and AddPictureObject registers it with the scene. The draw
 * object it returns is then adjusted in place (spacing, repeats, a cut-out, animations). The start
 * script becomes the scene's OnInit macro, parsed by the scene's runner, while the button compiles
 * its own click script. WriteSampleScene sets the default runner before building, and a tone made
 * in memory as WAV bytes goes in as a sound entry.
 */
#include "sample_scene/sample_scene.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "platform/bitmap.h"
#include "script/macro_runner.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mirelo::sample {

std::unique_ptr<TDibObject> PaintPicture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& paint)
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = paint(x, y);
    }
    dib->CreateAlphaBuffer();
    return dib;
}

std::unique_ptr<TDibObject> SunPicture()
{
    return PaintPicture(32, 32, [](int32_t x, int32_t y) {
        // dx and dy are twice the offset of the pixel's centre from the picture's centre, so whole
        // numbers suffice. The limit 30 is a radius of 15 pixels, and a corner pixel (dx = dy =
        // -31) stays clear.
        const int32_t dx = 2 * x + 1 - 32;
        const int32_t dy = 2 * y + 1 - 32;
        return dx * dx + dy * dy <= 30 * 30 ? SunColor : 0u;
    });
}

std::unique_ptr<TDibObject> BrickPicture()
{
    return PaintPicture(24, 12, [](int32_t x, int32_t y) {
        // The right column and bottom row are mortar, so bricks repeated side by side show joints.
        return x == 23 || y == 11 ? MortarColor : BrickColor;
    });
}

std::unique_ptr<TDibObject> RungPicture()
{
    return PaintPicture(20, 8, [](int32_t x, int32_t y) {
        // The rails are columns 0 to 2 and 17 to 19, and the rung is rows 3 to 5 between them;
        // everything else is clear.
        const bool rail = x < 3 || x > 16;
        const bool rung = y >= 3 && y <= 5;
        return rail || rung ? WoodColor : 0u;
    });
}

std::unique_ptr<TDibObject> GrassPicture()
{
    return PaintPicture(SceneWidth, 40, [](int32_t x, int32_t y) {
        // Blades along the top edge, solid below.
        const int32_t blade = (x * 7) % 5;
        return y >= blade ? GrassColor : 0u;
    });
}

std::unique_ptr<TDibObject> CloudPicture()
{
    return PaintPicture(48, 20, [](int32_t x, int32_t y) {
        // The pixel centre is scaled by the half-width 24 and the half-height 10, filling the
        // ellipse that touches all four edges.
        const float dx = (x + 0.5f - 24) / 24;
        const float dy = (y + 0.5f - 10) / 10;
        return dx * dx + dy * dy <= 1 ? CloudColor : 0u;
    });
}

std::unique_ptr<TDibObject> BallPicture()
{
    return PaintPicture(16, 16, [](int32_t x, int32_t y) {
        // The same doubled test as the sun: 15 in half-pixels, a radius of 7.5.
        const int32_t dx = 2 * x + 1 - 16;
        const int32_t dy = 2 * y + 1 - 16;
        return dx * dx + dy * dy <= 15 * 15 ? BallColor : 0u;
    });
}

std::unique_ptr<TDibObject> KitePicture()
{
    return PaintPicture(12, 12, [](int32_t x, int32_t y) {
        // A diamond: in doubled units the two distances may add up to 12, so its points reach the
        // middle of each edge.
        return std::abs(2 * x + 1 - 12) + std::abs(2 * y + 1 - 12) <= 12 ? KiteColor : 0u;
    });
}

std::unique_ptr<TDibObject> ButtonPicture()
{
    return PaintPicture(24, 24, [](int32_t, int32_t) { return ButtonColor; });
}

QByteArray ToneWav(int32_t milliseconds, int32_t frequency)
{
    constexpr int32_t rate = 22050;
    // 200 ms at 22050 samples a second gives 4410 samples, 8820 data bytes and a RIFF size of 36 +
    // 8820 = 8856. A negative length counts as 0 and leaves only the 44-byte header.
    const int32_t samples = std::max(0, milliseconds) * rate / 1000;
    const uint32_t dataSize = uint32_t(samples) * 2;
    QByteArray wav;
    // Both writers put the low byte first, as WAV's little-endian fields need.
    auto u32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&wav](uint16_t v) {
        wav.append(char(v & 0xFF));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF", 4);
    u32(36 + dataSize);
    wav.append("WAVEfmt ", 8);
    u32(16); // format chunk size
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2); // bytes per frame
    u16(16); // bits per sample
    wav.append("data", 4);
    u32(dataSize);
    for (int32_t i = 0; i < samples; ++i) {
        // The tone is at half of full scale, so peaks round to ±16384; the signed sample is
        // written as its two's-complement bytes.
        const double v = 0.5 * std::sin(2 * M_PI * frequency * i / rate);
        u16(uint16_t(int16_t(std::lround(v * 32767))));
    }
    return wav;
}

TVXObjDraw* AddPictureObject(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> picture,
    const QString& pictureName, float x, float y)
{
    // The returned pointer is the object as added to the scene, so callers can set spacing,
    // repeats or animations afterwards.
    const int32_t id = scene.AddDib(std::move(picture), pictureName);
    auto obj = std::make_unique<TVXObjDraw>();
    obj->FName = name;
    obj->FID = int16_t(id);
    obj->SetDibObject(scene.GetDib(id));
    obj->Fx = x;
    obj->Fy = y;
    return static_cast<TVXObjDraw*>(scene.AddObject(std::move(obj)));
}

TVXObjExternal* AddHostArea(TVXScene& scene, const QString& name, int16_t nameID, float x, float y, int32_t w, int32_t h)
{
    auto obj = std::make_unique<TVXObjExternal>();
    obj->FName = name;
    obj->SetNameID(nameID);
    obj->SetSize(w, h);
    obj->Fx = x;
    obj->Fy = y;
    return static_cast<TVXObjExternal*>(scene.AddObject(std::move(obj)));
}

void BuildSampleScene(TVXScene& scene)
{
    scene.SetDibAttr(SceneWidth, SceneHeight);
    scene.SetViewTo(SceneWidth, SceneHeight);

    auto sky = std::make_unique<TVXObjBackground>();
    sky->FName = BackgroundName;
    sky->SetSize(SceneWidth, SceneHeight);
    sky->SetColor(SkyColor);
    scene.AddObject(std::move(sky));

    AddPictureObject(scene, GrassName, GrassPicture(), QStringLiteral("grass"), 0, SceneHeight - 40);
    AddPictureObject(scene, SunName, SunPicture(), QStringLiteral("sun"), 260, 16);

    // A wall of eight bricks side by side, with a 2-pixel gap between them.
    TVXObjDraw* wall = AddPictureObject(scene, WallName, BrickPicture(), QStringLiteral("brick"), 40, 176);
    // Eight 24-wide bricks with seven 2-pixel gaps run 206 pixels from x 40.
    wall->SetSpacing(2);
    wall->SetRepeatTime(8);

    // A ladder of six rungs, stacked.
    TVXObjDraw* ladder = AddPictureObject(scene, LadderName, RungPicture(), QStringLiteral("rung"), 250, 152);
    ladder->SetOrientation(1);
    // Six 8-high rungs stack to 48 pixels, starting at y 152.
    ladder->SetRepeatTime(6);

    // The right half of a second sun: a cut-out of its picture.
    TVXObjDraw* half = AddPictureObject(scene, HalfSunName, SunPicture(), QStringLiteral("sun2"), 16, 16);
    // Starting at column 16 of the 32-wide sun and 16 wide, the object shows columns 16 to 31.
    half->FOriginX = 16;
    half->SetSize(16, 32);

    // A place the host draws into.
    AddHostArea(scene, HostName, HostNameID, 120, 40, 80, 60);

    // A cloud drifting to and fro, and a ball bobbing: property animations
    // ("name;property;active;start;stop;fromCurrent;duration;autoReverse;loop;
    // type;interpolation;"), in-out sinusoidal, looping both ways.
    TVXObjDraw* cloud = AddPictureObject(scene, CloudName, CloudPicture(), QStringLiteral("cloud"), CloudLeft, CloudY);
    // The fields that follow the values are: active 1, fromCurrent 0, autoReverse 1, loop 1, type
    // 2, interpolation 5.
    cloud->AddAnimationFromText(QStringLiteral("drift;XPos;1;%1;%2;0;%3;1;1;2;5;")
                                    .arg(CloudLeft)
                                    .arg(CloudRight)
                                    .arg(CloudFrames));
    TVXObjDraw* ball = AddPictureObject(scene, BallName, BallPicture(), QStringLiteral("ball"), BallX, BallTop);
    ball->AddAnimationFromText(QStringLiteral("bob;YPos;1;%1;%2;0;%3;1;1;2;5;")
                                   .arg(BallTop)
                                   .arg(BallBottom)
                                   .arg(BallFrames));

    // A kite whose path the scene's start script sets.
    AddPictureObject(scene, KiteName, KitePicture(), QStringLiteral("kite"), KiteFromX, KiteFromY);
    // Only a scene with a runner gets the start script; WriteSampleScene always sets one first.
    if (TScriptRunner* runner = scene.ScriptRunner())
        scene.SetSceneMacro(SceneMacro::OnInit, runner->ParseMacroText(SceneStartScript, false));

    // A button whose click script answers by moving the half sun.
    TVXObjDraw* button = AddPictureObject(scene, ButtonName, ButtonPicture(), QStringLiteral("button"), ButtonX, ButtonY);
    // The button must be made to take clicks before its click script does anything.
    button->SetIgnoreClick(false);
    button->SetEventMacro(EventSlotOfCode(ecClick), button->CompileMacroText(ButtonClickScript));

    // A short tone.
    auto tone = std::make_unique<TSoundEntry>();
    tone->SoundName = ToneName;
    // 200 ms of a 440 Hz tone, held in the entry's buffer.
    tone->SetBuffer(ToneWav(200, 440));
    tone->LoadWhenUsed = false;
    scene.AppendSoundEntry(std::move(tone));
}

} // namespace mirelo::sample

namespace mirelo {

QString WriteSampleScene(const QString& folder)
{
    TVXScene scene;
    // The runner is set before building, since BuildSampleScene sets the start script only when
    // the scene has one.
    scene.SetScriptRunner(&DefaultMacroRunner());
    BuildSampleScene(scene);
    const QString path = QDir(folder).filePath(QStringLiteral("sample.gmf"));
    // Returns the path when saving succeeds, and an empty string when it fails.
    return scene.SaveToFile(path) ? path : QString();
}

} // namespace mirelo
