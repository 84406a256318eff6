/*
 * Builds the effects page entirely from generated pictures. Painted fills a bitmap pixel by pixel
 * through a callback. AddPictureObject hands that bitmap to the scene and binds it to a new object
 * of the requested kind. SineWave supplies the offset line the two distortion objects follow. The
 * scene's size and view are set first, and the background is added before every other object.
 */
#include "sample_scene/effects_page.h"

#include "base/general_types.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_distort.h"
#include "objects/vx_run.h"
#include "objects/vx_squares.h"
#include "objects/vx_stars.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "sample_scene/sample_pages.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace mirelo::sample {

namespace {

// A w x h picture whose pixel (x, y) is paint(x, y) ($AARRGGBB, premultiplied).
std::unique_ptr<TDibObject> Painted(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& paint)
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* line = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < w; ++x)
            line[x] = paint(x, y);
    }
    dib->CreateAlphaBuffer();
    return dib;
}

uint32_t Rgb(int32_t r, int32_t g, int32_t b)
{
    // Alpha is always 0xFF. The channels are not masked, so each argument must stay within 0..255;
    // the lake's largest value, 226 for blue at y = 199, stays inside that range. Example:
    // Rgb(210, 30, 40) gives 0xFFD21E28.
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// One period of a sine of the given height over `period` entries.
TLinePoint SineWave(int32_t period, double height)
{
    // The line starts zero-filled, so entries past period stay 0. The loop includes i == period (a
    // full turn, back to 0) but stops at the array's end. Example: period 90 and height 9 give 0
    // at i = 0, 9 at i = 22 and 0 again at i = 45.
    TLinePoint line {};
    for (int32_t i = 0; i <= period && i < int32_t(line.size()); ++i)
        line[size_t(i)] = int16_t(Round(height * std::sin(2 * std::numbers::pi * i / period)));
    return line;
}

template<typename K>
K* AddPictureObject(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> dib, float x, float y)
{
    auto obj = std::make_unique<K>();
    obj->FName = name;
    // The picture moves into the scene, which returns its index. The object then looks the picture
    // up by that index instead of using the moved-from pointer.
    obj->FID = int16_t(scene.AddDib(std::move(dib), name));
    obj->SetDibObject(scene.GetDib(obj->FID));
    obj->Fx = x;
    obj->Fy = y;
    obj->UpdateLocalRect();
    // AddObject returns the stored object as a base pointer, which is cast back to K for the
    // caller's settings.
    return static_cast<K*>(scene.AddObject(std::move(obj)));
}

} // namespace

void BuildEffectsPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto back = std::make_unique<TVXObjBackground>();
    back->FName = QStringLiteral("Night");
    back->SetSize(PageWidth, PageHeight);
    back->SetColor(RGBToColor(16, 24, 64));
    scene.AddObject(std::move(back));

    // A flag of red and yellow stripes with a blue corner, rippling down its columns.
    auto* flag = AddPictureObject<TVXObjDistortX>(scene, EffectsFlagName,
        Painted(EffectsFlagWidth, EffectsFlagHeight, [](int32_t x, int32_t y) {
            // The 140 x 100 corner is a 20-pixel checkerboard: x = 25, y = 5 gives 1 + 0, which is
            // odd, so the pixel is blue. Outside the corner, stripes change every 25 rows, with
            // red on the even bands.
            if (x < 140 && y < 100)
                return ((x / 20 + y / 20) % 2) ? Rgb(30, 60, 160) : Rgb(240, 240, 255);
            return (y / 25) % 2 ? Rgb(250, 210, 40) : Rgb(210, 30, 40);
        }),
        EffectsFlagX, EffectsFlagY);
    // The wave's period and the max line are both 90; the lake below pairs 40 with 40 in the same
    // way.
    flag->SetTheLine(SineWave(90, 9));
    flag->SetMaxLine(90);
    flag->SetLineIncreament(3);

    // A lake whose rows sway and fade out towards the bottom.
    auto* lake = AddPictureObject<TVXObjDistortY>(scene, EffectsLakeName,
        Painted(300, 200, [](int32_t x, int32_t y) {
            const int32_t wave = ((x + 3 * y) / 12) % 2;
            return Rgb(20 + y / 4, 90 + y / 3 + 30 * wave, 160 + y / 3);
        }),
        580, 60);
    lake->SetTheLine(SineWave(40, 6));
    lake->SetMaxLine(40);
    lake->SetLineIncreament(1);
    // The mask runs from 1 to 0.2, which gives the lake the fade the page shows towards its
    // bottom.
    lake->FMask.StartValue = 1;
    lake->FMask.EndValue = 0.2f;

    // Clouds passing a window, endlessly.
    auto* clouds = AddPictureObject<TVXObjRunHorz>(scene, EffectsCloudsName,
        Painted(480, 90, [](int32_t x, int32_t y) {
            // a lies within -24..24, so both edges of the cloud band move along x. At x = 0, a = 0
            // and rows 46..69 are cloud.
            const double a = std::sin(x / 40.0) * 18 + std::sin(x / 13.0) * 6;
            const bool cloud = y > 45 - a && y < 70 + a / 3;
            return cloud ? Rgb(245, 245, 250) : Rgb(110, 170, 230);
        }),
        140, 300);
    // Only 360 of the picture's 480 columns are shown at a time.
    clouds->SetWidth(360);
    clouds->FDelta = 1.5f;

    // Rain running down a narrow window.
    auto* rain = AddPictureObject<TVXObjRunVert>(scene, EffectsRainName,
        Painted(60, 120, [](int32_t x, int32_t y) {
            // Drops fall only in columns 3, 15, 27, 39 and 51. Each of these columns is lit for 9
            // rows out of every 30, and the 7 * x term shifts each column's drops.
            const bool drop = (x % 12 == 3) && ((y + 7 * x) % 30) < 9;
            return drop ? Rgb(190, 220, 255) : Rgb(40, 50, 80);
        }),
        920, 60);
    rain->SetHeight(200);
    rain->FDelta = 4;

    // Stars drifting across the night sky, twinkling and waving.
    auto sky = std::make_unique<TVXObjStars>();
    sky->FName = EffectsSkyName;
    sky->Fx = 560;
    sky->Fy = 300;
    sky->SetSize(700, 300);
    sky->FSpeed = 3;
    sky->FTurbulent = true;
    sky->SetColor(RGBToColor(255, 240, 160));
    sky->SetNumStar(150);
    sky->UpdateLocalRect();
    scene.AddObject(std::move(sky));

    // Squares growing and fading in a corner.
    auto squares = std::make_unique<TVXObjSquares>();
    squares->FName = EffectsSquaresName;
    squares->Fx = 140;
    squares->Fy = 420;
    squares->SetSize(360, 190);
    squares->FThick = 2;
    squares->SetNumSquare(14);
    squares->UpdateLocalRect();
    scene.AddObject(std::move(squares));
}

} // namespace mirelo::sample
