#include "sample_scene/character_page.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/dib_char_writer.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_character.h"
#include "objects/vx_draw.h"
#include "sample_scene/sample_scene.h"

#include <memory>

namespace mirelo::sample {

namespace {

constexpr uint32_t kDark = 0xFF202020u;

// One drawing of the guide.
struct TGuidePose {
    int32_t Arm = 0; // the raised arm: 0 down, 1 held out, 2 up
    int32_t Legs = 0; // 0 together, 1 apart, 2 crossing
    int32_t Look = 0; // the eyes: -1 left, 0 ahead, 1 right
    int32_t Head = 0; // head lowered by this many cells
    bool Blink = false;
};

bool In(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The guide's colour at cell (x, y) of the 24 x 32 grid; the last column and
// row stay empty.
uint32_t GuideCellColor(int32_t x, int32_t y, const TGuidePose& p)
{
    if (x >= 23 || y >= 31)
        return 0;
    const int32_t hx = 2 * x + 1 - 23;
    const int32_t hy = 2 * (y - p.Head) + 1 - 13;
    if (hx * hx + hy * hy <= 11 * 11) {
        if (y - p.Head <= 2)
            return GuideHairColor;
        const bool eye = y == 6 + p.Head && (x == 9 + p.Look || x == 13 + p.Look);
        return eye && !p.Blink ? kDark : GuideSkinColor;
    }
    if (In(x, 7, 15) && In(y, 12, 21))
        return GuideShirtColor;
    if (In(x, 4, 6) && In(y, 13, 20))
        return y >= 19 ? GuideSkinColor : GuideShirtColor;
    switch (p.Arm) {
    case 1:
        if (In(x, 16, 21) && In(y, 13, 15))
            return x >= 20 ? GuideSkinColor : GuideShirtColor;
        break;
    case 2:
        if (In(x, 16, 18) && In(y, 3, 12))
            return y <= 4 ? GuideSkinColor : GuideShirtColor;
        break;
    default:
        if (In(x, 16, 18) && In(y, 13, 20))
            return y >= 19 ? GuideSkinColor : GuideShirtColor;
        break;
    }
    static constexpr int32_t legs[3][2] = {{8, 12}, {6, 14}, {9, 11}};
    const int32_t* at = legs[p.Legs % 3];
    if (In(y, 22, 30) && (In(x, at[0], at[0] + 2) || In(x, at[1], at[1] + 2)))
        return y == 30 ? kDark : GuideTrousersColor;
    return 0;
}

// The frames of a gesture side by side in one picture with its frame table;
// mirrored frames face the other way.
std::unique_ptr<TDibObject> GuideStrip(const std::vector<TGuidePose>& poses, bool mirrored)
{
    const int32_t n = int32_t(poses.size());
    auto strip = PaintPicture(GuideWidth * n, GuideHeight, [&](int32_t x, int32_t y) {
        const int32_t cell = (x % GuideWidth) / GuideCell;
        const int32_t column = mirrored && cell < 23 ? 22 - cell : cell;
        return GuideCellColor(column, y / GuideCell, poses[size_t(x / GuideWidth)]);
    });
    strip->CreateFrames(n, true);
    return strip;
}

// A plank: lighter along its top, darker along its bottom, with grain.
std::unique_ptr<TDibObject> PlankPicture()
{
    return PaintPicture(PlatformWidth, PlatformHeight, [](int32_t x, int32_t y) {
        if (y < 2)
            return 0xFFC89A5Eu;
        if (y >= PlatformHeight - 3)
            return 0xFF6A4420u;
        return (x + 5 * y) % 41 < 2 ? 0xFF8A5A2Au : PlankColor;
    });
}

// The grass across the page, blades along its top.
std::unique_ptr<TDibObject> GroundPicture()
{
    return PaintPicture(PageWidth, GroundHeight, [](int32_t x, int32_t y) {
        return y >= (x * 7) % 9 ? GrassColor : 0u;
    });
}

} // namespace

QByteArray GuideCharacterFile()
{
    struct TGesture {
        QString Name;
        uint8_t Style;
        std::vector<TGuidePose> Poses;
        std::vector<uint32_t> Durations;
        int32_t Dx;
        bool Mirrored;
    };
    const std::vector<TGuidePose> walk = {{.Legs = 1, .Look = 1}, {.Look = 1}, {.Legs = 2, .Look = 1}, {.Look = 1}};
    const std::vector<TGesture> gestures = {
        {QStringLiteral("RestPose"), 2, {{}, {.Blink = true}}, {40, 4}, 0, false},
        {QStringLiteral("GoRight"), 2, walk, {2, 2, 2, 2}, GuideStep, false},
        {QStringLiteral("GoLeft"), 2, walk, {2, 2, 2, 2}, -GuideStep, true},
        {QStringLiteral("Wave"), 0, {{.Arm = 1}, {.Arm = 2}, {.Arm = 1}, {.Arm = 2}, {.Arm = 1}, {}},
            {3, 4, 3, 4, 3, 2}, 0, false},
        {QStringLiteral("Nod"), 0, {{.Head = 1}, {.Head = 2}, {.Head = 1}}, {4, 4, 4}, 0, false},
    };
    std::vector<std::unique_ptr<TDibObject>> strips;
    TCharFileData data;
    data.Version = 0x00030000;
    data.Name = QStringLiteral("Guide");
    data.Width = GuideWidth;
    data.Height = GuideHeight;
    for (const TGesture& g : gestures) {
        strips.push_back(GuideStrip(g.Poses, g.Mirrored));
        TCharGestureData gesture;
        gesture.Name = g.Name;
        gesture.Style = g.Style;
        gesture.Strip = strips.back().get();
        for (uint32_t during : g.Durations)
            gesture.Frames.push_back({.During = during, .Dx = g.Dx});
        data.Gestures.push_back(std::move(gesture));
    }
    return WriteCharacterFile(data);
}

std::vector<TSampleFile> CharacterPageFiles() { return {{GuideFile, GuideCharacterFile()}}; }

void BuildCharacterPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);
    auto sky = std::make_unique<TVXObjBackground>();
    sky->FName = QStringLiteral("Sky");
    sky->SetSize(PageWidth, PageHeight);
    // As the background takes a colour: $00BBGGRR.
    sky->SetColor(((CharacterSkyColor & 0xFF) << 16) | (CharacterSkyColor & 0xFF00) | ((CharacterSkyColor >> 16) & 0xFF));
    scene.AddObject(std::move(sky));

    // Solid for the guide: the grass and the plank.
    AddPictureObject(scene, GroundName, GroundPicture(), QStringLiteral("grass"), 0, GroundY)->FCollide = true;
    AddPictureObject(scene, PlatformName, PlankPicture(), QStringLiteral("plank"), PlatformX, PlatformY)->FCollide
        = true;

    auto guide = std::make_unique<TVXObjCharacter>();
    guide->FName = GuideName;
    guide->FPath = GuideFile;
    guide->Fx = GuideStartX;
    guide->Fy = GuideStartY;
    guide->SetSize(GuideWidth, GuideHeight);
    guide->FCollide = true;
    guide->FGravity = GuideGravity;
    guide->FBoundary = GuideWalkEnd;
    // Now and then a nod or a wave, or a walk to somewhere on the plank.
    guide->FEnableIdle = true;
    guide->FEnableGoing = true;
    guide->FIdleList = {QStringLiteral("Nod"), QStringLiteral("Wave")};
    guide->FIdleInterval = 90;
    guide->FLeftBound = int16_t(PlatformX + 10);
    guide->FRightBound = int16_t(PlatformX + PlatformWidth - GuideWidth);
    // A press anywhere on the guide waves; so does the end of its first walk.
    const QString wave = QStringLiteral("%1.Pose := \"Wave\"").arg(GuideName);
    guide->AddHotRegion({0, 0, GuideBodyWidth, GuideBodyHeight}, wave);
    guide->FEnableHotRegions = true;
    TVXObjBase* added = scene.AddObject(std::move(guide));
    added->SetEventMacro(EventSlotOfCode(ecUser), added->CompileMacroText(wave));

    // The walk starts with the scene.
    if (TScriptRunner* runner = scene.ScriptRunner())
        scene.SetSceneMacro(SceneMacro::OnInit,
            runner->ParseMacroText(QStringLiteral("%1.Pose := \"GoRight\"").arg(GuideName), false));
}

} // namespace mirelo::sample
