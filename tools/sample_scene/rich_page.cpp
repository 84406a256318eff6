/*
 * Builds the animated page on a PageWidth x PageHeight stage, adding objects in this order: a sky
 * background, a walking sprite, a card scroll box with its bar, a hidden star with the emitter
 * that names it, a skew plant and a property animation. Every picture is painted pixel by pixel
 * with Paint and registered through AddDib. Objects reach a picture only through the returned id
 * and GetDib. Objects find one another by name: the box names its bar and the emitter names the
 * star, so those names must match the objects' FName.
 */
#include "sample_scene/rich_page.h"

#include "base/general_types.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_animation.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "objects/vx_particle.h"
#include "objects/vx_scrollbar.h"
#include "objects/vx_scrollbox.h"
#include "objects/vx_skew.h"
#include "objects/vx_sprite_ex.h"
#include "platform/bitmap.h"
#include "sample_scene/sample_pages.h"

#include <cmath>

namespace mirelo::sample {

namespace {

// A w x h picture painted by shade(x, y) ($AARRGGBB, 0 = transparent), with
// its alpha plane.
template<typename F> std::unique_ptr<TDibObject> Paint(int32_t w, int32_t h, F shade)
{
    // Pixels are $AARRGGBB values written straight into each scan line; the alpha plane is made
    // only after every pixel is set.
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = shade(x, y);
    }
    dib->CreateAlphaBuffer();
    return dib;
}

// A walker strip of four 48 x 64 frames: a body whose legs swing.
std::unique_ptr<TDibObject> WalkerStrip()
{
    return Paint(4 * 48, 64, [](int32_t x, int32_t y) -> uint32_t {
        // Frame n (from 0) covers x 48n to 48n + 47, and lx is the column within it, so every
        // frame draws the same head and body and only the legs differ.
        const int32_t frame = x / 48;
        const int32_t lx = x % 48;
        const double head = std::hypot(lx - 24, y - 12);
        if (head < 10)
            return 0xFFF0C090u;
        // The body fills columns 14 to 33 and rows 22 to 43 of a frame, under a head of radius 10
        // around (24, 12).
        if (y >= 22 && y < 44 && lx >= 14 && lx < 34)
            return 0xFF3060C0u;
        // Even frames spread the legs one way and odd frames the other, so frames 1 and 3 match,
        // as do frames 2 and 4.
        const int32_t swing = (frame % 2 == 0 ? 6 : -6);
        if (y >= 44 && y < 64) {
            // Each leg leans from its hip by swing * (y - 44) / 20 in integer steps: at the bottom
            // row, y 63, swing 6 gives 6 * 19 / 20 = 5, so the legs end at columns 23 and 25;
            // swing -6 gives -5, ending them at 13 and 35.
            const int32_t leg1 = 18 + swing * (y - 44) / 20;
            const int32_t leg2 = 30 - swing * (y - 44) / 20;
            // A leg is 5 pixels wide: the columns within 2 of its line.
            if (std::abs(lx - leg1) < 3 || std::abs(lx - leg2) < 3)
                return 0xFF303030u;
        }
        return 0;
    });
}

// The id the scene gives the picture is what objects store in FID and pass to GetDib.
int32_t AddPicture(TVXScene& scene, std::unique_ptr<TDibObject> dib, const QString& name)
{
    return scene.AddDib(std::move(dib), name);
}

} // namespace

void BuildRichPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto back = std::make_unique<TVXObjBackground>();
    back->FName = QStringLiteral("Sky");
    back->SetSize(PageWidth, PageHeight);
    back->SetColor(RGBToColor(0xE0, 0xF0, 0xFF));
    scene.AddObject(std::move(back));

    // The walker: eight items between four points, one frame each of the
    // strip, wandering along straight lines in the lower left.
    const int32_t walkerId = AddPicture(scene, WalkerStrip(), QStringLiteral("walker"));
    auto walker = std::make_unique<TVXObjSpriteEx>();
    walker->FName = RichWalkerName;
    walker->FID = int16_t(walkerId);
    walker->FMaxCount = 4;
    walker->SetDibObject(scene.GetDib(walkerId));
    walker->Fx = 160;
    walker->Fy = 440;
    // One item for each i from 1 to 4, and each item's text carries the sprite's start point
    // 160,440.
    for (int i = 1; i <= 4; ++i)
        walker->AddItemFromText(QStringLiteral("%1,4,160,440").arg(i));
    walker->FMaxItems = 4;
    walker->FPlayFrom = 1;
    walker->FPlayTo = 4;
    walker->FReturn = false;
    walker->FLocated = false;
    // The region, x 140 to 560 and y 420 to 560, takes in the start point (160, 440).
    walker->FRegion = {140, 420, 560, 560};
    walker->FStep = 2;
    walker->FAutoMove = true;
    walker->AddPoseFromText(QStringLiteral("Walk,1,4,0,0,0,0"));
    walker->UpdateLocalRect();
    scene.AddObject(std::move(walker));

    // The cards: a horizontal scroll box with a drawn scroll bar below it.
    auto bar = std::make_unique<TVXObjScrollbar>();
    // The bar is added before the box, and the box finds it through FScrollbarName, which must
    // equal this FName.
    bar->FName = QStringLiteral("CardsBar");
    bar->FOrient = 0;
    bar->SetSize(620, 14);
    scene.AddObject(std::move(bar));
    auto box = std::make_unique<TVXObjScrollbox>();
    box->FName = RichBoxName;
    box->Fx = 140;
    box->Fy = 150;
    box->FWidth = 620;
    box->FHeight = 200;
    box->FSpacing = 12;
    box->FScrollbarName = QStringLiteral("CardsBar");
    for (int i = 0; i < 12; ++i) {
        // Each channel is kept to a byte by the mask: card 0 is R 40, G 200, B 90; card 11 is R
        // 227, G 57, B 409 & 0xFF = 153.
        const uint32_t colour = 0xFF000000u | uint32_t((40 + 17 * i) & 0xFF) << 16 | uint32_t((200 - 13 * i) & 0xFF) << 8
            | uint32_t((90 + 29 * i) & 0xFF);
        const int32_t id = AddPicture(scene, Paint(120, 160, [&](int32_t x, int32_t y) -> uint32_t {
            // Each card is 120 x 160, with a 4-pixel white frame (x or y under 4, x from 116, y
            // from 156) around its colour.
            const bool edge = x < 4 || y < 4 || x >= 116 || y >= 156;
            return edge ? 0xFFFFFFFFu : colour;
        }), QStringLiteral("card%1").arg(i + 1));
        auto card = std::make_unique<TVXObjDraw>();
        card->FName = QStringLiteral("Card%1").arg(i + 1);
        card->FID = int16_t(id);
        card->SetDibObject(scene.GetDib(id));
        card->FParent = &scene;
        // box.get() still names the same box after the box is moved into the scene, because the
        // move hands over that object.
        card->FGroup = box.get();
        box->AddObject(std::move(card));
    }
    // The cards are laid out once all twelve are in. At 120 wide with 12 between them, the row is
    // 12 * 120 + 11 * 12 = 1572 units against the box's 620, so the cards run well past its width.
    box->LayoutItems();
    scene.AddObject(std::move(box));

    // Rain: stars born over the right of the page, fading out as they go.
    const int32_t starId = AddPicture(scene, Paint(24, 24, [](int32_t x, int32_t y) -> uint32_t {
        const double d = std::hypot(x - 11.5, y - 11.5);
        const double a = std::atan2(y - 11.5, x - 11.5);
        // A five-pointed star: |cos(2.5a)| peaks five times around the centre (11.5, 11.5), so the
        // edge swings between radius 5 and 11.
        return d < 5 + 6 * std::pow(std::fabs(std::cos(2.5 * a)), 3) ? 0xFFFFD030u : 0;
    }), QStringLiteral("star"));
    auto star = std::make_unique<TVXObjDraw>();
    star->FName = QStringLiteral("Star");
    star->FID = int16_t(starId);
    star->SetDibObject(scene.GetDib(starId));
    star->Fx = 900;
    // At y -40 the 24-high star lies wholly above the page, and it is hidden; the emitter refers
    // to it only by the name in FObjNames.
    star->Fy = -40;
    star->SetVisible(false);
    scene.AddObject(std::move(star));
    auto rain = std::make_unique<TVXObjParticle>();
    rain->FName = RichEmitterName;
    rain->FObjNames = {QStringLiteral("Star")};
    // The region spans x 820 to 1240 and y 120 to 560, the right part of the 1300-wide page.
    rain->FRegion = {820, 120, 1240, 560};
    rain->FInterval = 3;
    rain->FMax = 40;
    rain->FLifeTime = 60;
    scene.AddObject(std::move(rain));

    // A swaying plant: a tall green picture sheared about its foot.
    const int32_t plantId = AddPicture(scene, Paint(40, 140, [](int32_t x, int32_t y) -> uint32_t {
        // The shape widens downwards: at y 0, half is 4 and columns 17 to 23 are green; at y 139,
        // half is 17 and columns 4 to 36 are green.
        const int32_t half = 4 + y / 10;
        return std::abs(x - 20) < half ? 0xFF30A040u : 0;
    }), QStringLiteral("plant"));
    auto plant = std::make_unique<TVXObjSkew>();
    plant->FName = QStringLiteral("Plant");
    plant->FID = int16_t(plantId);
    plant->SetDibObject(scene.GetDib(plantId));
    plant->Fx = 640;
    plant->Fy = 440;
    plant->SetSkewCenter(1);
    plant->FMin = -15;
    plant->FMax = 15;
    plant->FDuration = 40;
    plant->UpdateLocalRect();
    scene.AddObject(std::move(plant));

    // The walker breathes: its ScaleY swings a little, there and back.
    auto breathe = std::make_unique<TVXObjAnimation>();
    breathe->FName = QStringLiteral("Breathe");
    breathe->FAffectObjName = QStringLiteral("Plant");
    breathe->FPropname = QStringLiteral("YPos");
    // With loop and auto-reverse set, the value goes from 440 to 430 and back, over and over.
    breathe->Model().SetStartValue(440);
    breathe->Model().SetStopValue(430);
    breathe->Model().SetDuration(20);
    breathe->Model().SetLoop(true);
    breathe->Model().SetAutoReverse(true);
    breathe->Model().SetInterpolationIndex(5);
    breathe->FActive = true;
    scene.AddObject(std::move(breathe));
}

} // namespace mirelo::sample
