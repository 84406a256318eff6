/*
 * Runs a character object: a TDibCharacter player, loaded from a file found through the scene's
 * folders, whose poses, idle gestures, walks and spoken guides the object drives frame by frame.
 * Action counts idle and guide frames, lets the player act, then moves the object to where the
 * player went, through object collisions and, with Gravity, through background and drawing
 * obstacles. Setters pass scale, angle, center, flips, opacity and position on to the player. A
 * player replaced while a step runs is parked until the step ends, and a generation count lets
 * Action stop once its player is gone. Clicks on opaque pixels inside hot regions run their
 * scripts.
 */
#include "objects/vx_character.h"

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/transform_geometry.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "graphics/dib_char.h"
#include "objects/objects_log.h"
#include "platform/arith.h"
#include "platform/clock.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

// Scale limits applied by SetScaleAxis to script values, e.g. 7 becomes 5 and 0 becomes 0.01.
constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 5.0f;
// ESC stands in for line breaks inside a region script, so that each region stays on one line of
// the property text.
constexpr QChar kEsc = QChar(27);

// Stored 16-bit settings keep the low 16 bits of what scripts give.
int16_t Low16(int32_t value) { return int16_t(uint16_t(uint32_t(value))); }

// A count of frames one up, held at the top of its range.
void CountUp(int16_t& counter)
{
    // Saturates at 32767, so a long count never wraps to a negative value that could never reach
    // its interval again.
    if (counter < std::numeric_limits<int16_t>::max())
        ++counter;
}

bool Overlaps(const TRectF& a, const TRectF& b)
{
    // Strict comparisons: rectangles that only share an edge do not overlap.
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

// The intersection; empty (false) unless it has a strictly positive area.
bool Intersect(const TRectF& a, const TRectF& b, TRectF& out)
{
    out.Left = std::max(a.Left, b.Left);
    out.Top = std::max(a.Top, b.Top);
    out.Right = std::min(a.Right, b.Right);
    out.Bottom = std::min(a.Bottom, b.Bottom);
    return out.Right > out.Left && out.Bottom > out.Top;
}

bool IsFinite(const TRectF& r)
{
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

// Backgrounds and drawings are the obstacles. Gravity pushes the region out of them, and the
// object collision test skips them.
bool IsObstacleKind(const TVXObjBase& obj) { return obj.FStyle == kind::Background || obj.FStyle == kind::Draw; }

// ---- Settings that need code ----

// Flips from scripts keep the sign of the value (-1, 0 or 1); the player
// mirrors only for -1.
int16_t SignOf(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// One setter serves both FlipX and FlipY: the flip field and the player's matching setter are
// template arguments.
template<int16_t TVXObjBase::*Flip, void (TDibCharacter::*PlayerFlip)(float)>
void SetFlipCode(TVXObjCharacter& c, const TVXSetArgs& a)
{
    // For example, 0.3 stores 1, -2 stores -1 and 0 stores 0.
    c.*Flip = SignOf(a.Number);
    if (TDibCharacter* player = c.DibChar())
        (player->*PlayerFlip)(c.*Flip);
    c.UpdateLocalRect();
}

// Read as the base reads flips: 1 or -1.
template<int16_t TVXObjBase::*Flip>
TValueKind GetFlipCode(TVXObjCharacter& c, TVXGetArgs& out)
{
    // Anything below 1, so a stored 0 as well as -1, reads as -1.
    out.Number = c.*Flip < 1 ? -1 : 1;
    return TValueKind::Number;
}

void SetOpacityCode(TVXObjCharacter& c, const TVXSetArgs& a)
{
    // The value is rounded and held to 0..100, so 130 gives 100 and -5 gives 0. The player gets
    // the value as stored.
    c.SetTransparent(int16_t(EnsureRange(Round(a.Number), 0, 100)));
    if (TDibCharacter* player = c.DibChar())
        player->SetOpacity(c.FTrans);
}

// FX and FY: the position without a move notification, the player's too.
template<float TVXObjBase::*Position, void (TDibCharacter::*PlayerPosition)(float)>
void SetPositionCode(TVXObjCharacter& c, const TVXSetArgs& a)
{
    c.*Position = float(a.Number);
    if (TDibCharacter* player = c.DibChar())
        (player->*PlayerPosition)(c.*Position);
}

TValueKind GetPoseIndex(TVXObjCharacter& c, TVXGetArgs& out)
{
    // Reads 0 when no character is loaded.
    out.Number = c.DibChar() ? c.DibChar()->CurrentCommandIdx() : 0;
    return TValueKind::Number;
}

// AddPose: queued behind what plays.
void SetAddPose(TVXObjCharacter& c, const TVXSetArgs& a)
{
    if (TDibCharacter* player = c.DibChar())
        player->Play(a.Text, true);
}

void WriteIdleList(const TVXObjCharacter& c, QString& text)
{
    // The list is joined into a single line by StringsToEscText and ended with CR.
    text += QStringLiteral("IdelList:");
    text += StringsToEscText(c.FIdleList);
    text += QChar(13);
}

void ReadIdleList(TVXObjCharacter& c, const QString& value) { EscTextToStrings(value, c.FIdleList); }

void WriteRegions(const TVXObjCharacter& c, QString& text)
{
    // Writes one line per region: the rect, a tab, then the script with CRLF turned into ESC.
    for (const THotRegionInfo& region : c.FHotRegions) {
        text += QStringLiteral("Region:");
        text += RectToPropStr(region.hriRect);
        text += u'\t';
        text += QString(region.hriMacro).replace(QStringLiteral("\r\n"), QString(kEsc));
        text += QChar(13);
    }
}

void ReadRegion(TVXObjCharacter& c, const QString& value)
{
    // A line without a tab gives an empty script. Text after a second tab is dropped.
    const QStringList lines = value.split(u'\t');
    const QString script = lines.size() > 1 ? QString(lines[1]).replace(kEsc, QStringLiteral("\r\n")) : QString();
    c.AddHotRegion(PropStrToRect(lines[0]), script);
}

} // namespace

TVXObjCharacter::TVXObjCharacter()
{
    FStyle = kind::Character;
    FID = -1;
    macroUserName = QStringLiteral("OnStop");
    // The object is 100 by 100 until a loaded player gives its own size. A flip of 1 means not
    // mirrored.
    FWidth = 100;
    FHeight = 100;
    FFlipX = 1;
    FFlipY = 1;
}

TVXObjCharacter::~TVXObjCharacter() = default;

TVXKindInfo TVXObjCharacter::KindInfo()
{
    return VXKinds::KindOf<TVXObjCharacter>(kind::Character, QStringLiteral("TVXObjCharacter"),
                                            {.NoScenePicture = true});
}

// ---- Settings ----

const TVXPropertyTable& TVXObjCharacter::PropertyTable() const
{
    using K = TVXObjCharacter;
    // Text lines store straight into the fields (no clamping, no loading);
    // scripts go through the setters.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
        Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
        Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
        Prop<&K::FProportional>(pcProportional, u"Proportional").Set<&K::SetProportional>(),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FPath>(pcPath, u"Path").Set<&K::SetPath>(),
        Prop<&K::FPose>(pcPose, u"Pose").Set<&K::SetPose>(),
        Prop<&K::FBoundary>(pcBoundary, u"Boundary").Set<&K::SetBoundary>(),
        Prop<&K::FFast>(pcFast, u"Fast").Set<&K::SetFast>(),
        Prop<&K::FGravity>(pcGravity, u"Gravity").Set<&K::SetGravity>(),
        Prop<&K::FNotReturn>(pcNotReturn, u"NotReturn"),
        Prop<&K::FEnableIdle>(pcEnableIdle, u"CanIdle"),
        Prop<&K::FEnableGoing>(pcEnableGoing, u"CanGoing"),
        Prop<&K::FEnableGuide>(pcEnableGuide, u"CanGuide"),
        Prop(0, u"IdelList").OnWriteLines<WriteIdleList>().OnRead<ReadIdleList>(),
        Prop<&K::FIdleInterval>(pcIdleInterval, u"IdleInterval").Set<&K::SetIdleInterval>(),
        Prop<&K::FLeftBound>(pcLeftBound, u"LeftBound"),
        Prop<&K::FRightBound>(pcRightBound, u"RightBound"),
        Prop<&K::FGoLeft>(pcGoLeftPose, u"GoLeft"),
        Prop<&K::FGoRight>(pcGoRightPose, u"GoRight"),
        Prop<&K::FSpeaking>(pcSpeakingPose, u"Speaking"),
        Prop<&K::FRepeatTime>(pcRepeatTime, u"RepeatTime").Set<&K::SetRepeatTime>(),
        Prop<&K::FGuides>(pcGuides, u"Guides"),
        Prop<&K::FGuideInterval>(pcGuideInterval, u"GuideInterval").Set<&K::SetGuideInterval>(),
        Prop<&K::FEnableHotRegions>(pcEnableRegion, u"UseHotRegion").NoCopy(),
        Prop<&K::FPermanentGestures>(pcPreloadGestures, u"PreloadGestures").Set<&K::SetPermanentGestures>().NoCopy(),
        Prop<&K::FCollideMargin, &TRect::Left>(pcMarginLeft, u"MarginLeft"),
        Prop<&K::FCollideMargin, &TRect::Top>(pcMarginTop, u"MarginTop"),
        Prop<&K::FCollideMargin, &TRect::Right>(pcMarginRight, u"MarginRight"),
        Prop<&K::FCollideMargin, &TRect::Bottom>(pcMarginBottom, u"MarginBottom"),
        Prop(0, u"Region").OnWriteLines<WriteRegions>().OnRead<ReadRegion>(),
        // Codes for scripts only.
        Prop<&K::FForcePlay>(pcForcePlay).NoCopy(),
        Prop(pcPoseIndex).OnGet<GetPoseIndex>(),
        Prop<&K::Speaking>(pcSpeaking).NoCopy(),
        Prop<&K::FOnGround>(pcOnGround).ReadOnly().NoCopy(),
        Prop(pcAddPose).OnSet<SetAddPose>(),
        // Listed, answered as by any object.
        Prop(pcScale),
        // The base's codes whose change the player follows.
        Prop(pcFlipX)
            .OnSet<SetFlipCode<&TVXObjBase::FFlipX, &TDibCharacter::SetFlipX>>()
            .OnGet<GetFlipCode<&TVXObjBase::FFlipX>>(),
        Prop(pcFlipY)
            .OnSet<SetFlipCode<&TVXObjBase::FFlipY, &TDibCharacter::SetFlipY>>()
            .OnGet<GetFlipCode<&TVXObjBase::FFlipY>>(),
        Prop<&K::FTrans>(pcOpacity).OnSet<SetOpacityCode>().NoCopy(),
        Prop<&K::Fx>(pcFX).OnSet<SetPositionCode<&TVXObjBase::Fx, &TDibCharacter::SetXPos>>().NoCopy(),
        Prop<&K::Fy>(pcFY).OnSet<SetPositionCode<&TVXObjBase::Fy, &TDibCharacter::SetYPos>>().NoCopy(),
    }, {
        pcBoundary, pcForcePlay, pcPath, pcPose, pcPoseIndex, pcFast, pcEnableIdle, pcEnableGoing, pcEnableGuide,
        pcIdleInterval, pcGuideInterval, pcEnableRegion, pcLeftBound, pcRightBound, pcRepeatTime, pcSpeaking,
        pcScale, pcOnGround, pcAddPose, pcGravity, pcAngle, pcScaleX, pcScaleY, pcCenterX, pcCenterY,
        pcProportional, pcPreloadGestures, pcMarginLeft, pcMarginTop, pcMarginRight, pcMarginBottom,
    });
    return table;
}

// ---- Setters ----

void TVXObjCharacter::SetPose(const QString& name)
{
    // FPose is first read back from the player, so asking for a pose the player has since left
    // plays it again instead of being ignored as unchanged.
    if (FDibChar)
        FPose = FDibChar->CurrentCommand();
    if (name == FPose)
        return;
    FPose = name;
    if (FDibChar) {
        // FForcePlay is set at load, copy, sound end and after every pose change, so the new pose
        // replaces what plays. When a script clears it, the pose goes through Play without
        // queueing.
        if (FForcePlay)
            FDibChar->ForcePlay(name);
        else
            FDibChar->Play(name, false);
    }
    // Any idle gesture counts as over, and the next pose change is forced again.
    FIdleActing = false;
    FForcePlay = true;
}

void TVXObjCharacter::SetPath(const QString& name)
{
    // Only a different path reloads the character.
    if (name == FPath)
        return;
    FPath = name;
    // The scene's author hears of it; a playing scene only logs the missing file.
    if (!LoadCharacter() && FParent && FParent->Designing)
        qCWarning(lcObjects).noquote() << "Cannot load the character!";
}

void TVXObjCharacter::SetPermanentGestures(const QString& names)
{
    // Compared without case, so a change of case alone rebuilds nothing.
    if (names.compare(FPermanentGestures, Qt::CaseInsensitive) == 0)
        return;
    FPermanentGestures = names;
    // Gestures are built only outside design mode. A player loaded later gets them in
    // LoadCharacter.
    if (FDibChar && !(FParent && FParent->Designing))
        FDibChar->CreatePermanetGestures(names);
}

void TVXObjCharacter::SetAngle(float value)
{
    // An unchanged angle costs nothing.
    if (value == FAngle)
        return;
    FAngle = value;
    if (FDibChar)
        FDibChar->SetAngle(value);
    UpdateLocalRect();
}

void TVXObjCharacter::SetCenterX(float value)
{
    FCenterPos.X = value;
    if (FDibChar)
        FDibChar->SetCenterPos(FCenterPos);
    UpdateLocalRect();
}

void TVXObjCharacter::SetCenterY(float value)
{
    FCenterPos.Y = value;
    if (FDibChar)
        FDibChar->SetCenterPos(FCenterPos);
    UpdateLocalRect();
}

void TVXObjCharacter::SetScaleX(float value) { SetScaleAxis(value, FScaleX, FScaleY); }

void TVXObjCharacter::SetScaleY(float value) { SetScaleAxis(value, FScaleY, FScaleX); }

// NaN is ignored. Other values are clamped, then stored only if different. With Proportional the
// other axis takes the same value, e.g. ScaleX 2 sets ScaleY 2 as well.
void TVXObjCharacter::SetScaleAxis(float value, float& axis, float& other)
{
    if (std::isnan(value))
        return;
    value = EnsureRange(value, kMinScale, kMaxScale);
    if (value == axis)
        return;
    axis = value;
    if (FProportional)
        other = value;
    ScalesChanged();
}

void TVXObjCharacter::ScalesChanged()
{
    // The player's own proportional rule is off: it takes both scales.
    if (FDibChar) {
        FDibChar->SetScaleX(FScaleX);
        FDibChar->SetScaleY(FScaleY);
    }
    UpdateCollideRegion();
    UpdateLocalRect();
}

void TVXObjCharacter::SetProportional(bool value)
{
    // Turning it off leaves both scales as they are.
    FProportional = value;
    // As the player does: turning it on makes the vertical scale the
    // horizontal one, so what is drawn and what is hit stay the same.
    if (value && FScaleY != FScaleX) {
        FScaleY = FScaleX;
        ScalesChanged();
    }
}

void TVXObjCharacter::SetFast(bool value)
{
    FFast = value;
    if (FDibChar)
        FDibChar->SetMinimumSpeed(value);
}

void TVXObjCharacter::SetBoundary(int32_t value)
{
    // Keeps the low 16 bits, so 70000 stores 4464.
    FBoundary = Low16(value);
    if (FDibChar)
        FDibChar->SetBoundary(FBoundary);
}

// These three intervals stay at least 1. For example, 0 or -3 stores 1, and 65536 becomes 0 by
// Low16 and then 1.
void TVXObjCharacter::SetIdleInterval(int32_t value) { FIdleInterval = std::max<int16_t>(Low16(value), 1); }

void TVXObjCharacter::SetGuideInterval(int32_t value) { FGuideInterval = std::max<int16_t>(Low16(value), 1); }

void TVXObjCharacter::SetRepeatTime(int32_t value) { FRepeatTime = std::max<int16_t>(Low16(value), 1); }

// The floor here is 0, and 0 turns gravity off, since the collision code checks FGravity > 0.
void TVXObjCharacter::SetGravity(int32_t value) { FGravity = std::max<int16_t>(Low16(value), 0); }

// ---- Hot regions ----

const THotRegionInfo* TVXObjCharacter::GetHotRegion(int32_t index) const
{
    // Gives null for an index outside 0..count-1.
    return index >= 0 && index < HotRegionCount() ? &FHotRegions[size_t(index)] : nullptr;
}

int32_t TVXObjCharacter::GetIndexOfHotRegion(const THotRegionInfo* region) const
{
    // Matched by address, so only a pointer into this object's own list is found; any other gives
    // -1.
    for (int32_t i = 0; i < HotRegionCount(); ++i)
        if (&FHotRegions[size_t(i)] == region)
            return i;
    return -1;
}

void TVXObjCharacter::AddHotRegion(const TRect& rect, const QString& script)
{
    FHotRegions.push_back({rect, script});
}

void TVXObjCharacter::UpdateCollideRegion()
{
    if (!FDibChar)
        return;
    // Without hot regions the whole player picture collides, stored as x, y, width, height.
    if (FHotRegions.empty()) {
        FCollideRegion = {0, 0, FDibChar->Width(), FDibChar->Height()};
        return;
    }
    // Only the first region shapes the collision region. Width and height are edge differences
    // clamped to the int32 range so that extreme edges cannot overflow, e.g. Left 10 and Right 60
    // give 50.
    const TRect& r = FHotRegions.front().hriRect;
    const auto span = [](int32_t from, int32_t to) { return int32_t(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX)); };
    FCollideRegion = {r.Left, r.Top, span(r.Left, r.Right), span(r.Top, r.Bottom)};
}

void TVXObjCharacter::ParseGuides()
{
    // Reset first, so an empty Guides text leaves no guides from before.
    GuideMax = 0;
    if (FGuides.isEmpty())
        return;
    const QStringList items = FGuides.split(u',');
    // Items past kMaxGuides are dropped. Each item is parsed as an integer (0 when it is not one)
    // and keeps its low 8 bits, e.g. "3,300" gives two entries, 3 and 44.
    GuideMax = int32_t(std::min<qsizetype>(items.size(), kMaxGuides));
    for (int32_t i = 0; i < GuideMax; ++i)
        GuideList[size_t(i)] = uint8_t(uint32_t(PropStrToInt(items[i], 0)));
}

// ---- Loading ----

QString TVXObjCharacter::FindCharacterFile() const
{
    // Search order: the bare file name in the scene folder, then in the character folder, then the
    // whole path inside the content roots.
    const TVXScene* scene = FParent;
    if (!scene || FPath.isEmpty())
        return {};
    QString path = FPath;
    // Backslashes become the platform's delimiter, so paths stored with backslashes resolve too.
    path.replace(u'\\', platform::kPathDelim);
    const auto existing = [](const std::optional<QString>& found) {
        return found && QFileInfo(*found).isFile() ? *found : QString();
    };
    const QString name = platform::ExtractFileName(path);
    // An empty name, "." or ".." skips both folder lookups.
    const bool plainName = !name.isEmpty() && name != u"." && name != u"..";
    if (plainName && !scene->ScenePath.isEmpty()) {
        if (QString found = existing(platform::ResolveInFolder(name, scene->ScenePath)); !found.isEmpty())
            return found;
    }
    // Without a character folder the search ends here, before the content-root lookup as well.
    if (scene->CharacterPath.isEmpty())
        return {};
    if (plainName) {
        if (QString found = existing(platform::ResolveInFolder(name, scene->CharacterPath)); !found.isEmpty())
            return found;
    }
    // The name itself, only inside the folders content may reach.
    QStringList roots = platform::ContentRoots();
    // Without configured content roots, the scene's own folders serve as the roots.
    if (roots.isEmpty()) {
        for (const QString& folder : {scene->DataPath, scene->ScenePath, scene->CharacterPath})
            if (!folder.isEmpty())
                roots << folder;
    }
    // A relative path is resolved against DataPath, or against ScenePath when DataPath is empty.
    const QString base = !scene->DataPath.isEmpty() ? scene->DataPath : scene->ScenePath;
    if (base.isEmpty() || roots.isEmpty())
        return {};
    return existing(platform::ResolveContentPath(path, base, roots));
}

void TVXObjCharacter::DropPlayer()
{
    // The generation goes up even without a player, so any Action still holding the old number
    // stops.
    ++FGeneration;
    if (!FDibChar)
        return;
    // Its tick may still be on the stack: a script of this step replaced it.
    FDibChar->SetOnNotify(nullptr);
    // Inside a step the player is parked in FRetiredChars, which the outermost step frees on exit.
    // Otherwise it is destroyed at once.
    if (FStepDepth > 0)
        FRetiredChars.push_back(std::move(FDibChar));
    else
        FDibChar.reset();
}

bool TVXObjCharacter::LoadCharacter()
{
    // The old player is dropped before the search, so a failed load leaves the object with none.
    DropPlayer();
    const QString file = FindCharacterFile();
    if (file.isEmpty()) {
        if (!FPath.isEmpty())
            qCInfo(lcObjects).noquote() << "character file not found:" << FPath << "of object" << FName;
        return false;
    }
    auto player = std::make_unique<TDibCharacter>();
    player->LoadFromFile(file);
    // The player starts at the object's position rounded to whole pixels, and the object takes the
    // player's size.
    player->SetPos({float(Round(Fx)), float(Round(Fy))});
    player->SetMinimumSpeed(FFast);
    SetWidth(player->Width());
    SetHeight(player->Height());
    player->SetFlipX(FFlipX);
    player->SetFlipY(FFlipY);
    player->SetCenterPos(FCenterPos);
    player->SetAngle(FAngle);
    // The object keeps the proportional rule and hands the player both scales.
    player->SetProportional(false);
    player->SetScaleX(FScaleX);
    player->SetScaleY(FScaleY);
    // Opacity is clamped to 0..100 here, because text lines store FTrans without limits.
    player->SetOpacity(EnsureRange<int32_t>(FTrans, 0, 100));
    // The callback captures this; DropPlayer clears it before the player is let go.
    player->SetOnNotify([this](TDibCharacter* sender, int32_t code) { PlayerNotified(sender, code); });
    if (!FPermanentGestures.isEmpty())
        player->CreatePermanetGestures(FPermanentGestures);
    FDibChar = std::move(player);
    // These two run after FDibChar is set, because both read the player.
    UpdateCollideRegion();
    UpdateLocalRect();
    return true;
}

void TVXObjCharacter::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // The first pose after loading from a stream replaces what plays.
    FForcePlay = true;
    LoadCharacter();
}

void TVXObjCharacter::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // The style is restored after the base copy, which may have brought the source's kind.
    FStyle = kind::Character;
    // The idle list is copied only from another character.
    if (const auto* other = dynamic_cast<const TVXObjCharacter*>(&source))
        FIdleList = other->FIdleList;
    FForcePlay = true;
    FTimeCount = 0;
    FGuideCount = 0;
    FPlayingTime = 0;
    GuideMax = 0;
    Speaking = false;
    // Hot regions, their switch and the preloaded gestures are not carried over to the copy.
    FHotRegions.clear();
    FEnableHotRegions = false;
    FPermanentGestures.clear();
    LoadCharacter();
}

// ---- Playing ----

int32_t TVXObjCharacter::Random(int32_t range) const
{
    if (range <= 0)
        return 0;
    // Uses FRandom when one is set, else the global source. The result is clamped to 0..range-1,
    // so a source out of range cannot index past a list.
    const int32_t n = FRandom ? FRandom(range) : platform::GlobalRandom().Random(range);
    return EnsureRange(n, 0, range - 1);
}

void TVXObjCharacter::BeforePlay()
{
    TVXObjBase::BeforePlay();
    FTimeCount = 0;
    FGuideCount = 0;
    if (FDibChar) {
        // The starting pose is forced, and FDefPose keeps it for returns after speech, idles and
        // walks.
        FDibChar->ForcePlay(FPose);
        FDibChar->SetBoundary(FBoundary);
        FDibChar->SetMinimumSpeed(FFast);
        UpdateCollideRegion();
    }
    FDefPose = FPose;
    // Guides are parsed again from their text at every start of play.
    ParseGuides();
}

void TVXObjCharacter::PlayerNotified(TDibCharacter* sender, int32_t code)
{
    // A player given up in this step may still finish its tick: no events.
    if (sender != FDibChar.get() || !FParent)
        return;
    if (code == TDibCharacter::kNotifyEnded) {
        // Each event runs only when the object has a script in its slot.
        if (!EventMacro(int32_t(TVXEventSlot::End)))
            return;
        DoOnEnd();
    } else if (code == TDibCharacter::kNotifyBoundary) {
        if (!EventMacro(int32_t(TVXEventSlot::User)))
            return;
        // The user event gets zeroed event values first.
        FParent->FEventValue1 = 0;
        FParent->FEventValue2 = 0;
        DoOnUser(ecUser);
    }
}

void TVXObjCharacter::SoundEnded(int32_t soundId)
{
    // When speech ends, the default pose comes back forced before the base handles the sound.
    FForcePlay = true;
    SetPose(FDefPose);
    Speaking = false;
    TVXObjBase::SoundEnded(soundId);
}

void TVXObjCharacter::DoIdle()
{
    if (!FDibChar || FIdleList.isEmpty())
        return;
    // Counts frames, and acts only once FIdleInterval frames have passed.
    CountUp(FTimeCount);
    if (FTimeCount < FIdleInterval)
        return;
    // When a walk starts, the count is not reset, so the checks run again on the next frame.
    if (FEnableGoing && Wander())
        return;
    FTimeCount = 0;
    const QString command = FDibChar->CurrentCommand();
    // A new idle gesture starts only when none is counting and the player shows the default pose
    // or nothing. Then the chance is 1 in 10: 100 of the 1000 values are multiples of 10.
    if (FPlayingTime == 0 && (command == FDefPose || command.isEmpty())) {
        if (Random(1000) % 10 == 0) {
            FPlayingTime = FRepeatTime;
            FDibChar->Play(FIdleList[Random(1000) % FIdleList.size()], false);
            FIdleActing = true;
        }
    }
    // FPlayingTime counts idle intervals, not frames. With RepeatTime 3 and IdleInterval 10, the
    // default pose returns about 30 frames later.
    if (FDibChar->Playing() && FPlayingTime > 0 && FIdleActing) {
        FPlayingTime -= 1;
        if (FPlayingTime <= 0) {
            FPlayingTime = 0;
            FDibChar->Play(FDefPose, false);
        }
    } else {
        // Otherwise the count is cleared, for example when the gesture ended or another pose took
        // over.
        FPlayingTime = 0;
    }
}

bool TVXObjCharacter::Wander()
{
    if (!FDibChar)
        return false;
    // r is in 0..254. A walk needs r to be a multiple of both 2 and 5, i.e. one of 0, 10, ...,
    // 250, and the player must show the default pose or nothing.
    const int32_t r = Random(2000) % 255;
    const QString command = FDibChar->CurrentCommand();
    if (!command.isEmpty() && command != FDefPose)
        return false;
    if (r % 2 != 0 || r % 5 != 0)
        return false;
    // For example, bounds 100..500 give mid 300 and c in 0..499. From x 400 it walks left to
    // max(100, 400 - c); from x 200 it walks right to min(200 + c, 500).
    const int32_t mid = FLeftBound + (FRightBound - FLeftBound) / 2;
    const int32_t c = Random(FRightBound);
    const double x = FDibChar->XPos();
    if (x > mid) {
        FDibChar->SetBoundary(Round(std::max<double>(FLeftBound, x - c)));
        FDibChar->Play(FGoLeft, false);
    } else {
        FDibChar->SetBoundary(Round(std::min<double>(x + c, FRightBound)));
        FDibChar->Play(FGoRight, false);
    }
    FPlayingTime = 0;
    return true;
}

void TVXObjCharacter::PlayGuide()
{
    // The counter resets even when no guide plays.
    FGuideCount = 0;
    if (GuideMax == 0 || !FParent)
        return;
    // A random guide gives a sound entry. An entry the scene lacks plays nothing and leaves
    // Speaking off.
    const int32_t a = Random(GuideMax);
    const int32_t entry = GuideList[size_t(a)];
    if (!FParent->GetSoundEntry(entry))
        return;
    // Speaking pauses idle gestures and guides until SoundEnded.
    FParent->PlaySoundItem(entry, this, a);
    Speaking = true;
    FForcePlay = true;
    SetPose(FSpeaking);
}

void TVXObjCharacter::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    // Players replaced by the scripts of this step live until it is over.
    ++FStepDepth;
    // Its destructor runs on every return below; only the outermost step clears the parked
    // players.
    struct TStepEnd {
        TVXObjCharacter& Obj;
        ~TStepEnd()
        {
            if (--Obj.FStepDepth == 0)
                Obj.FRetiredChars.clear();
        }
    } stepEnd {*this};

    // Idle gestures and guides wait while the character speaks.
    if (FEnableIdle && !Speaking)
        DoIdle();
    if (FEnableGuide && !Speaking) {
        CountUp(FGuideCount);
        if (FGuideCount >= FGuideInterval)
            PlayGuide();
    }
    TDibCharacter* player = FDibChar.get();
    if (!player)
        return;
    // Scripts run by DoAction or by collisions may load another character. A changed generation
    // then means this player is gone, and the step ends without touching it.
    const uint32_t generation = FGeneration;
    const TPointF p0 = player->Pos();
    // Its walking gestures may move it; its notifications run scripts.
    player->DoAction();
    if (Replaced(generation))
        return;
    if (FCollide) {
        MoveWithCollisions(*player, p0);
        if (Replaced(generation))
            return;
    }
    // The object takes the player's final position, and Moved only runs for a real change.
    const TPointF now = player->Pos();
    Fx = now.X;
    Fy = now.Y;
    if (now.X != p0.X || now.Y != p0.Y)
        Moved(p0.X, p0.Y, now.X, now.Y);
}

void TVXObjCharacter::MoveWithCollisions(TDibCharacter& player, TPointF p0)
{
    const uint32_t generation = FGeneration;
    const TPointF moved = player.Pos();
    const float dx = moved.X - p0.X;
    float dy = moved.Y - p0.Y;
    // The player goes back to its start, and the move is then replayed under the collision rules.
    player.SetPos(p0);
    TVXObjBase* hit = nullptr;
    if (FGravity > 0) {
        // With gravity, a frame without vertical movement falls by FGravity pixels.
        if (dy == 0)
            dy = FGravity;
        TListRect obstacles;
        if (FParent)
            CollectObstacles(FParent->ObjectList(), obstacles);
        // FCollideRegion holds x, y, width, height relative to the object's position.
        const float rx = float(FCollideRegion[0]);
        const float ry = float(FCollideRegion[1]);
        const TPointF at = ResolveObstacles(Fx + rx, Fy + ry, float(FCollideRegion[2]), float(FCollideRegion[3]), dx,
                                            dy, obstacles);
        player.SetPos({at.X - rx, at.Y - ry});
        // After the obstacles, only the horizontal move, rounded, is tested against other objects.
        const TCollideEdges edges = TestObjectCollision(Round(dx), 0, hit);
        if (edges != 0 && !Replaced(generation))
            CollideAction(hit, edges);
        return;
    }
    // Without gravity, a frame that did not move tests nothing.
    if (dx == 0 && dy == 0)
        return;
    const TCollideEdges edges = Collide(dx, dy, hit);
    if (Replaced(generation))
        return;
    // The full move is kept even when something is hit; CollideAction reacts afterwards.
    player.SetPos({p0.X + dx, p0.Y + dy});
    if (edges != 0)
        CollideAction(hit, edges);
}

void TVXObjCharacter::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    TVXObjBase::CollideAction(other, edges);
    // The mark is set after the base reaction, so the next TestObjectCollision skips exactly one
    // test.
    FHasCollided = true;
}

// ---- Gravity and obstacles ----

void TVXObjCharacter::CollectObstacles(TVXObjList& list, TListRect& obstacles, int32_t depth) const
{
    // Group nesting is followed only down to kMaxGroupDepth.
    if (depth > kMaxGroupDepth)
        return;
    for (const auto& item : list) {
        TVXObjBase* obj = item.get();
        if (!obj || !obj->Visible())
            continue;
        // An obstacle must be visible, collide, be on the same level and be a background or
        // drawing. Anything else is searched for members, such as a group.
        if (obj->FCollide && IsOnSameLevel(obj) && IsObstacleKind(*obj)) {
            // A rectangle that is not finite blocks nothing.
            const TRectF r = obj->CollidedRect();
            if (IsFinite(r))
                obstacles.push_back(r);
        } else if (TVXObjList* members = obj->GetObjectList()) {
            CollectObstacles(*members, obstacles, depth + 1);
        }
    }
}

namespace {

// One axis of the region's move through the obstacles: x with widths, or y
// with heights. Lo and Hi are the region's edges on the axis.
struct TAxis {
    float TRectF::*Lo;
    float TRectF::*Hi;
};
constexpr TAxis kHorizontal {&TRectF::Left, &TRectF::Right};
constexpr TAxis kVertical {&TRectF::Top, &TRectF::Bottom};

void Shift(TRectF& r, TAxis axis, float by)
{
    r.*axis.Lo += by;
    r.*axis.Hi += by;
}

float Extent(const TRectF& r, TAxis axis) { return r.*axis.Hi - r.*axis.Lo; }

// The region R being pushed out of one obstacle O on one axis; d is the move
// along it still to be made (moving "forward" goes with d).
struct TPush {
    TRectF& R;
    const TRectF& O;

    bool Overlapping() const { return Overlaps(R, O); }

    // The overlap along the axis now; 0 when there is none.
    float Overlap(TAxis axis) const
    {
        TRectF i;
        return Intersect(R, O, i) ? Extent(i, axis) : 0;
    }

    // Away against the move: by the overlap, then by each new overlap while
    // the region still meets the obstacle. The steps are counted and must
    // move the region, so a huge obstacle cannot hold the frame.
    void PushOut(TAxis axis, float d, float overlap)
    {
        if (d == 0) {
            PushSideways(axis, overlap);
            return;
        }
        // The push goes against the move: a negative d pushes the positive way.
        const float sign = d < 0 ? 1.0f : -1.0f;
        Shift(R, axis, sign * overlap);
        for (int32_t i = 0; i < TVXObjCharacter::kMaxPushSteps && Overlapping(); ++i) {
            const float before = R.*axis.Lo;
            Shift(R, axis, sign * Overlap(axis));
            // Stops once a shift no longer changes the edge, as happens at huge values where float
            // steps are lost.
            if (R.*axis.Lo == before)
                break;
        }
    }

    // Forward by the overlap; still meeting it, back by twice; still meeting
    // it, forward again (where it was).
    void PushSideways(TAxis axis, float overlap)
    {
        // With an overlap of 4 it goes +4; still meeting, it goes -8, ending 4 before the start;
        // still meeting, it goes +4, back where it began.
        Shift(R, axis, overlap);
        if (!Overlapping())
            return;
        Shift(R, axis, -2 * overlap);
        if (Overlapping())
            Shift(R, axis, overlap);
    }

    // Back against the move by the overlap and the move shortened; false
    // (and nothing changed) when that does not free the region.
    bool StepBack(TAxis axis, float& d, float overlap)
    {
        const float sign = d > 0 ? -1.0f : 1.0f;
        Shift(R, axis, sign * overlap);
        if (!Overlapping()) {
            // The move is shortened as well, e.g. d 10 with overlap 3 leaves d 7.
            d += sign * overlap;
            return true;
        }
        Shift(R, axis, -sign * overlap);
        return false;
    }

    // Back against the move by the overlap, the move shortened; nothing
    // without a move.
    void MoveBack(TAxis axis, float& d, float overlap)
    {
        if (d == 0)
            return;
        const float sign = d > 0 ? -1.0f : 1.0f;
        Shift(R, axis, sign * overlap);
        d += sign * overlap;
    }
};

} // namespace

TPointF TVXObjCharacter::ResolveObstacles(float x, float y, float w, float h, float dx, float dy,
                                          const TListRect& obstacles)
{
    const bool gravity = FGravity > 0;
    // R is the collision region after the full move.
    TRectF R {x + dx, y + dy, x + dx + w, y + dy + h};
    const float t0 = R.Top;
    constexpr int32_t kPasses = 5;
    // Up to five passes over all obstacles; a pass that moves nothing ends the loop early.
    for (int32_t pass = 0; pass < kPasses; ++pass) {
        const float startLeft = R.Left;
        const float startTop = R.Top;
        for (const TRectF& O : obstacles) {
            TRectF I;
            if (!Intersect(R, O, I))
                continue;
            const float iw = I.Width();
            const float ih = I.Height();
            // A is the region without its horizontal move, and with gravity its top is lowered by
            // 2. B is the region without its vertical move.
            TRectF A = R;
            A.Offset(-dx, 0);
            if (gravity)
                A.Top += 2;
            TRectF B = R;
            B.Offset(0, -dy);
            // If the overlap remains without the horizontal move, the vertical move caused it and
            // the push is vertical; if it remains only without the vertical move, the push is
            // horizontal. Otherwise the intersection's shape decides: taller than wide, or with
            // zero height, goes horizontal.
            const bool a = Overlaps(A, O);
            const bool b = Overlaps(B, O);
            TPush push {R, O};
            if (a && !b) {
                push.PushOut(kVertical, dy, ih);
            } else if (b && !a) {
                push.PushOut(kHorizontal, dx, iw);
            } else if ((ih > iw && iw != 0) || ih == 0) {
                // Horizontal step-back; where that does not free the region,
                // a vertical move-back.
                if (dx == 0)
                    push.PushSideways(kHorizontal, iw);
                else if (!push.StepBack(kHorizontal, dx, iw))
                    push.MoveBack(kVertical, dy, ih);
            } else {
                if (dy == 0)
                    push.PushSideways(kVertical, ih);
                else if (!push.StepBack(kVertical, dy, ih))
                    push.MoveBack(kHorizontal, dx, iw);
            }
        }
        if (R.Left == startLeft && R.Top == startTop)
            break;
    }
    if (!std::isfinite(R.Left) || !std::isfinite(R.Top)) {
        // Obstacles at the end of the number range: the region stays.
        FOnGround = false;
        return {x, y};
    }
    // On the ground means the top ended away from where the move put it, e.g. a fall pushed back
    // up onto a floor.
    FOnGround = R.Top != t0;
    return {R.Left, R.Top};
}

TCollideEdges TVXObjCharacter::TestObjectCollision(double dx, double dy, TVXObjBase*& hit)
{
    hit = nullptr;
    // One test is skipped right after a collision reaction, and the mark is cleared.
    if (FHasCollided) {
        FHasCollided = false;
        return 0;
    }
    if (!FEnabled || !FParent)
        return 0;
    return CollideWithObjects(FParent->ObjectList(), dx, dy, hit);
}

TCollideEdges TVXObjCharacter::CollideWithObjects(TVXObjList& list, double dx, double dy, TVXObjBase*& hit)
{
    // Backgrounds and pictures block the region instead (ResolveObstacles).
    return CollideInList(list, dx, dy, hit, &IsObstacleKind);
}

// ---- Geometry ----

void TVXObjCharacter::Moved(double oldX, double oldY, double newX, double newY)
{
    // The player follows every move of the object.
    TVXObjBase::Moved(oldX, oldY, newX, newY);
    if (FDibChar)
        FDibChar->SetPos({Fx, Fy});
}

void TVXObjCharacter::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    if (FDibChar)
        FDibChar->SetPos({Fx, Fy});
}

void TVXObjCharacter::UpdateLocalRect()
{
    FLocalRect = ScaleRotateBounds(TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

TRectF TVXObjCharacter::ObjRect() const
{
    // The rectangle is inset by the collision margins, e.g. at 10,10 with size 100 and all margins
    // 5 it spans 15..105.
    return {Fx + float(FCollideMargin.Left), Fy + float(FCollideMargin.Top),
            Fx + float(FWidth) - float(FCollideMargin.Right), Fy + float(FHeight) - float(FCollideMargin.Bottom)};
}

TPointF TVXObjCharacter::AbsolutePoint(float x, float y) const
{
    return UnscaleRotatePoint(x, y, TransformFrameOf(*this), FCenterPos, FAngle, FScaleX, FScaleY);
}

namespace {

// The rounded local point when it lies on the object (0 <= p < size).
bool LocalPixel(TPointF p, int32_t width, int32_t height, int32_t& px, int32_t& py)
{
    px = Round(p.X);
    py = Round(p.Y);
    return px >= 0 && py >= 0 && px < width && py < height;
}

} // namespace

bool TVXObjCharacter::PtInObject(float x, float y)
{
    int32_t px = 0;
    int32_t py = 0;
    // A point outside the untransformed size never hits.
    if (!LocalPixel(AbsolutePoint(x, y), FWidth, FHeight, px, py))
        return false;
    // With a player, the pixel must be opaque. Without one, the point is tested against ObjRect in
    // scene coordinates.
    if (FDibChar)
        return FDibChar->AlphaAt(px, py) != 0;
    const TRectF r = ObjRect();
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

bool TVXObjCharacter::IsSolidAt(float x, float y)
{
    if (!FDibChar)
        return false;
    int32_t px = 0;
    int32_t py = 0;
    // Takes a point relative to the object, so the position is added back before the transform.
    if (!LocalPixel(AbsolutePoint(x + Fx, y + Fy), FWidth, FHeight, px, py))
        return false;
    return FDibChar->AlphaAt(px, py) != 0;
}

// ---- Drawing and input ----

void TVXObjCharacter::Draw(TVXDibContext& context)
{
    // Draw needs the object enabled; DrawEx below does not check.
    if (FEnabled && FDibChar)
        FDibChar->DrawOn(context);
}

void TVXObjCharacter::DrawEx(TVXDibContext& context, int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t w,
                             int32_t h, int32_t fx, int32_t fy, int32_t opacity)
{
    if (FDibChar)
        FDibChar->DrawExOn(x, y, context, ox, oy, w, h, fx, fy, opacity);
}

bool TVXObjCharacter::MouseDown(float x, float y)
{
    // Returns the base result unless a hot region takes the click.
    bool result = TVXObjBase::MouseDown(x, y);
    if (!FEnabled || !FDibChar || !FEnableHotRegions || FHotRegions.empty() || Speaking)
        return result;
    // Region rects are in the object's own pixels, tested without its rotation or scale.
    const int32_t px = Round(double(x) - double(Fx));
    const int32_t py = Round(double(y) - double(Fy));
    for (const THotRegionInfo& region : FHotRegions) {
        const TRect& r = region.hriRect;
        // The first region that holds the point on an opaque pixel wins.
        if (px < r.Left || px >= r.Right || py < r.Top || py >= r.Bottom || FDibChar->AlphaAt(px, py) == 0)
            continue;
        // The script may change the regions or load another character: the
        // text is taken first and nothing is touched afterwards.
        const QString script = region.hriMacro;
        TVXScene* scene = FParent;
        TScriptRunner* runner = scene ? scene->ScriptRunner() : nullptr;
        // A region still takes the click when its script is blank, when no runner exists or in
        // design mode.
        if (!script.trimmed().isEmpty() && runner && !scene->Designing) {
            if (std::unique_ptr<TMacroList> list = runner->ParseMacroText(script, true)) {
                // The script runs inside the scene's run scope, after being analysed for this
                // object.
                TVXScene::TRunScope run(*scene);
                runner->AnalyzeMacroList(scene, this, *list);
                runner->Execute(*list, this, 0);
            }
        }
        return true;
    }
    return result;
}

} // namespace mirelo
