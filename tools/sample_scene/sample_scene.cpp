#include "sample_scene/sample_scene.h"

#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "platform/bitmap.h"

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
        const int32_t dx = 2 * x + 1 - 32;
        const int32_t dy = 2 * y + 1 - 32;
        return dx * dx + dy * dy <= 30 * 30 ? SunColor : 0u;
    });
}

std::unique_ptr<TDibObject> BrickPicture()
{
    return PaintPicture(24, 12, [](int32_t x, int32_t y) {
        return x == 23 || y == 11 ? MortarColor : BrickColor;
    });
}

std::unique_ptr<TDibObject> RungPicture()
{
    return PaintPicture(20, 8, [](int32_t x, int32_t y) {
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

TVXObjDraw* AddPictureObject(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> picture,
    const QString& pictureName, float x, float y)
{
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
    wall->SetSpacing(2);
    wall->SetRepeatTime(8);

    // A ladder of six rungs, stacked.
    TVXObjDraw* ladder = AddPictureObject(scene, LadderName, RungPicture(), QStringLiteral("rung"), 250, 152);
    ladder->SetOrientation(1);
    ladder->SetRepeatTime(6);

    // The right half of a second sun: a cut-out of its picture.
    TVXObjDraw* half = AddPictureObject(scene, HalfSunName, SunPicture(), QStringLiteral("sun2"), 16, 16);
    half->FOriginX = 16;
    half->SetSize(16, 32);

    // A place the host draws into.
    AddHostArea(scene, HostName, HostNameID, 120, 40, 80, 60);
}

} // namespace mirelo::sample
