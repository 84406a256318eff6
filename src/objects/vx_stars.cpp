/*
 * Animates a field of star pictures that drift along one axis across the object's rectangle. A
 * star that leaves at the far edge is reborn beyond the entry edge. BuildStars fills FStars and
 * gives each group of stars a higher scale band. On every Action frame, MoveStar advances each
 * star and jitters its speed, fades it, pulses its scale or steps its picture frames. DrawStar
 * then paints the star, clipped to the rectangle, with wave and tilt offsets. Stars show the
 * recoloured built-in star picture or parent pictures listed in Images; while Ending is on,
 * leaving stars are removed and End runs once the last one is gone.
 */
#include "objects/vx_stars.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_resources.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/clock.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

platform::TRandom& Random() { return platform::GlobalRandom(); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

uint16_t PercentOf(double value)
{
    // Rounds the value and clamps it to 0..65535 so the uint16 cast cannot wrap.
    return uint16_t(std::clamp<int32_t>(Round(value), 0, 0xFFFF));
}

void SetOrientation(TVXObjStars& obj, const TVXSetArgs& args)
{
    // The number is clamped to the int16 range before the cast; only ReadFromStream narrows it
    // further to 0..1.
    obj.FOrient = int16_t(std::clamp<int32_t>(Round(args.Number), INT16_MIN, INT16_MAX));
}

} // namespace

TVXObjStars::TVXObjStars()
{
    FID = -1;
    FStyle = kind::Stars;
    FDib = nullptr;
    FWidth = 320;
    FHeight = 240;
    FStarDib = std::make_unique<TDibObject>(true);
    FStarDib->CopyFrom(GetVeltoResource().StarDib());
    // Zeroing the count makes SetNumStar see a change, so the first BuildStars always runs.
    FNumStar = 0;
    SetNumStar(100);
}

TVXObjStars::~TVXObjStars() = default;

TVXKindInfo TVXObjStars::KindInfo()
{
    return VXKinds::KindOf<TVXObjStars>(kind::Stars, QStringLiteral("TVXObjStars"),
                                        {.DrawingObject = true, .NoScenePicture = true});
}

// ---- Settings ----

const TVXPropertyTable& TVXObjStars::PropertyTable() const
{
    using K = TVXObjStars;
    // ImageList and Pausing are NoCopy: CopyFrom parses the list again against its own parent and
    // always clears Ending.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FNumStar>(pcMaximum, u"NumStar").Set<&K::SetNumStar>(),
        Prop<&K::FColor>(pcColor, u"Color").Color().Set<&K::SetColor>(),
        Prop<&K::FOrient>(pcOrientation, u"Orient").OnSet<SetOrientation>(),
        Prop<&K::FSpeed>(pcSpeed, u"Speed").Default(1),
        Prop<&K::FMinScale>(pcMinScale, u"MinScale").Default(0.1).Set<&K::SetMinScale>(),
        Prop<&K::FMaxScale>(pcMaxScale, u"MaxScale").Default(1).Set<&K::SetMaxScale>(),
        Prop<&K::FSparkle>(pcSparkle, u"Sparkle").Set<&K::SetSparkle>(),
        Prop<&K::FVariousOpacity>(pcVariousOpacity, u"VariOpacity"),
        Prop<&K::FVariousSpeed>(pcVariousSpeed, u"VariSpeed"),
        Prop<&K::FFading>(pcFaded, u"Fading"),
        Prop<&K::FPerspective>(pcPerspective, u"Perspective"),
        Prop<&K::FNearEnd>(pcNearEnd, u"NearEnd"),
        Prop<&K::FUseImages>(pcUseImages, u"UseImage").Set<&K::SetUseImage>(),
        Prop<&K::FImagesText>(pcImageList, u"Images").Set<&K::SetImageList>().ReadBy<&K::SetImageList>().NoCopy(),
        Prop<&K::FFrameDelay>(pcFrameDelay, u"Delay").Default(1).Set<&K::SetFrameDelay>(),
        Prop<&K::FTurbulent>(pcTurbulence, u"Turbulent"),
        Prop<&K::FFreq>(pcFrequency, u"Freq").Default(2).Set<&K::SetFrequency>().ReadBy<&K::SetFrequency>(),
        Prop<&K::FAmplifier>(pcAmplify, u"Amplify").Default(2).Set<&K::SetAmplify>().ReadBy<&K::SetAmplify>(),
        Prop<&K::FAngle>(pcAngle, u"Angle"),
        Prop<&K::FStartEmpty>(pcStartEmpty, u"StartEmpty"),
        Prop<&K::FEnding>(pcPausing).Set<&K::SetEnding>().NoCopy(),
    }, {pcMaximum, pcColor, pcOrientation, pcSpeed, pcMinScale, pcMaxScale, pcSparkle, pcUseImages, pcImageList,
        pcFrameDelay, pcTurbulence, pcFrequency, pcAmplify, pcAngle, pcVariousOpacity, pcFaded, pcVariousSpeed,
        pcPerspective, pcNearEnd, pcStartEmpty, pcPausing});
    return table;
}

void TVXObjStars::SetNumStar(int32_t n)
{
    // The count is held at MinStars or more and within int16; BuildStars then caps it at MaxStars.
    const auto count = int16_t(std::clamp<int32_t>(std::max(n, int32_t(MinStars)), MinStars, INT16_MAX));
    if (count == FNumStar)
        return;
    FNumStar = count;
    BuildStars();
}

void TVXObjStars::SetMinScale(float value)
{
    // NaN becomes 0.25 and every value is kept to 0.25..1, so the 0.5 factor in BuildStars cannot
    // give a star a zero band. Changed then rebuilds the field.
    value = std::isnan(value) ? 0.25f : std::clamp(value, 0.25f, 1.0f);
    if (value == FMinScale)
        return;
    FMinScale = value;
    Changed();
}

void TVXObjStars::SetMaxScale(float value)
{
    value = std::isnan(value) ? 0.25f : std::clamp(value, 0.25f, 1.0f);
    if (value == FMaxScale)
        return;
    FMaxScale = value;
    Changed();
}

void TVXObjStars::SetColor(uint32_t color)
{
    if (color == FColor)
        return;
    FColor = color;
    RecolourStar();
}

void TVXObjStars::SetSparkle(bool value)
{
    if (value == FSparkle)
        return;
    FSparkle = value;
    Changed();
}

void TVXObjStars::SetUseImage(bool value)
{
    if (value == FUseImages)
        return;
    FUseImages = value;
    Changed();
}

void TVXObjStars::SetImageList(const QString& text)
{
    if (text == FImagesText)
        return;
    FImageList.clear();
    FImagesText = text;
    if (!text.isEmpty()) {
        const int32_t count = FParent ? FParent->DibCount() : 0;
        // For example, "0, 3, 7" with five parent pictures keeps 0 and 3; with no parent the count
        // is 0 and every index is dropped.
        for (const QString& part : text.split(u',')) {
            const int32_t v = PropStrToInt(part.trimmed(), -1);
            if (v >= 0 && v < count)
                FImageList.push_back(v);
        }
    }
    // Rebuilding only matters when stars use images; otherwise the list is just stored.
    if (FUseImages)
        Changed();
}

void TVXObjStars::SetFrameDelay(int32_t value)
{
    // The delay is held at 1 or more because MoveStar compares its tick count against it.
    FFrameDelay = std::max(value, 1);
}

void TVXObjStars::SetFrequency(float value)
{
    // Frequency divides the wave argument in DrawStar, so it is held at 2 or more and NaN becomes
    // 2.
    FFreq = std::isnan(value) ? 2.0f : std::max(value, 2.0f);
}

void TVXObjStars::SetAmplify(float value)
{
    FAmplifier = std::isnan(value) ? 0.5f : std::max(value, 0.5f);
}

void TVXObjStars::SetEnding(bool value)
{
    if (value == FEnding)
        return;
    FEnding = value;
    // Ending removes stars as they leave, so switching it off refills the whole field.
    if (!value)
        BuildStars();
}

// ---- Life cycle ----

void TVXObjStars::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FID = -1;
    FStyle = kind::Stars;
    FDib = nullptr;
    FEnding = false;
    if (const auto* s = dynamic_cast<const TVXObjStars*>(&source))
        SetImageList(s->FImagesText);
    FStarDib = std::make_unique<TDibObject>(true);
    FStarDib->CopyFrom(GetVeltoResource().StarDib());
    // The new star picture is repainted in the copied colour before the stars are placed.
    RecolourStar();
    BuildStars();
}

void TVXObjStars::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // Only orientations 0 and 1 are kept from a stream; DrawStar treats 1 as vertical tilt and
    // anything else as horizontal tilt.
    FOrient = std::clamp<int16_t>(FOrient, 0, 1);
    FStyle = kind::Stars;
    RecolourStar();
    BuildStars();
}

void TVXObjStars::SizeChanged()
{
    TVXObjBase::SizeChanged();
    Changed();
}

void TVXObjStars::Changed()
{
    TVXObjBase::Changed();
    BuildStars();
}

void TVXObjStars::BeforePlay()
{
    TVXObjBase::BeforePlay();
    BuildStars();
}

void TVXObjStars::SetNullImage()
{
    TVXObjBase::SetNullImage();
    for (TStar& star : FStars)
        star.FHasDib = false;
}

void TVXObjStars::ValidateID(TDibObject* picture, uint16_t id)
{
    TVXObjBase::ValidateID(picture, id);
    if (FUseImages)
        BuildStars();
}

void TVXObjStars::ValidateDibID(TDibObject* picture, uint16_t id)
{
    TVXObjBase::ValidateDibID(picture, id);
    if (FUseImages)
        BuildStars();
}

// ---- The star picture ----

void TVXObjStars::RecolourStar()
{
    // There is nothing to paint without a star picture or with an empty bitmap.
    TBitmap* bm = FStarDib ? FStarDib->Image() : nullptr;
    if (!bm || bm->IsEmpty())
        return;
    const uint32_t r = FColor & 0xFF;
    const uint32_t g = (FColor >> 8) & 0xFF;
    const uint32_t b = (FColor >> 16) & 0xFF;
    // Premultiplied pixels: opaque ones take the colour, partly covered ones
    // the colour scaled by their alpha, transparent ones stay.
    for (int32_t y = 0; y < bm->Height(); ++y) {
        uint32_t* line = bm->ScanLine(y);
        for (int32_t x = 0; x < bm->Width(); ++x) {
            // For example, a pixel with alpha 128 and red 255 becomes red (255 * 128) >> 8 = 127.
            // FColor holds red in its low byte, while the pixel holds it in bits 16..23.
            const uint32_t a = line[x] >> 24;
            if (a == 0)
                continue;
            if (a == 255)
                line[x] = 0xFF000000u | r << 16 | g << 8 | b;
            else
                line[x] = a << 24 | ((r * a) >> 8) << 16 | ((g * a) >> 8) << 8 | ((b * a) >> 8);
        }
    }
}

int32_t TVXObjStars::PickStarPicture()
{
    if (!FParent || !FUseImages || FImageList.empty())
        return -1;
    // An index of -1 means the built-in star. A one-entry list needs no random draw, and an index
    // whose parent picture is missing falls back to -1.
    const int32_t index = FImageList.size() == 1
        ? FImageList.front()
        : FImageList[size_t(Random().Random(int32_t(FImageList.size())))];
    return FParent->GetDib(index) ? index : -1;
}

void TVXObjStars::SetStarDib(TStar& star, int32_t index)
{
    star.FDibIndex = index;
    // FHasDib is set even for index -1, because PictureOf then supplies the built-in star; only
    // SetNullImage clears it.
    star.FHasDib = true;
    const TDibObject* picture = PictureOf(star);
    // A picture without frames gives a count of 0, which switches off frame stepping in MoveStar.
    star.FFrameCount = picture ? picture->FrameCount() : 0;
    star.FFrame = 0;
    star.FTickCount = 0;
}

const TDibObject* TVXObjStars::PictureOf(const TStar& star)
{
    if (!star.FHasDib)
        return nullptr;
    if (star.FDibIndex >= 0 && FParent)
        if (const TDibObject* picture = FParent->GetDib(star.FDibIndex))
            return picture;
    // An index of -1 or a missing parent picture falls back to the built-in star.
    return FStarDib.get();
}

// ---- Building and placing stars ----

void TVXObjStars::BuildStars()
{
    FNumStar = std::clamp(FNumStar, MinStars, MaxStars);
    // Stars come in about ten groups, and each group's band is 0.05 higher, capped at MaxScale.
    // For example, 100 stars with MinScale 0.25 give groups 0.25, 0.30 and so on up to 0.70, each
    // star's lower limit being half its upper.
    const int32_t group = std::max(FNumStar / 10, 1);
    FStars.assign(size_t(FNumStar), TStar {});
    float s = FMinScale;
    for (int32_t i = 1; i <= FNumStar; ++i) {
        TStar& star = FStars[size_t(i - 1)];
        star.FMinScale = s / 2;
        star.FMaxScale = s;
        SetStarDib(star, PickStarPicture());
        // StartEmpty places each star beyond the entry edge, so the field fills in from one side;
        // otherwise stars are scattered inside it.
        if (FStartEmpty)
            Rebirth(star);
        else
            PlaceInside(star);
        if (FPerspective)
            PlaceInPerspective(star);
        if (i % group == 0)
            s = std::min(s + 0.05f, FMaxScale);
    }
}

float TVXObjStars::FadeRate(float speed) const
{
    // A field with no length along the travel does not fade its stars; stars
    // running backwards fade as much as those running forwards.
    const int32_t length = Horizontal() ? FWidth : FHeight;
    // A star fades from 1 to 0 over one field length; for example, speed 2 across a width of 320
    // loses 0.00625 per frame, which takes 160 frames.
    return length > 0 ? std::abs(speed) / float(length) : 0.0f;
}

void TVXObjStars::PlaceInside(TStar& star)
{
    star.X = Fx + float(Random().Random(FWidth));
    star.Y = Fy + float(Random().Random(FHeight));
    star.FScale = Lerp(star.FMinScale, star.FMaxScale, float(Random().RandomFloat()));
    // A positive step makes Sparkle grow the star first; Rebirth uses a negative step instead.
    star.ds = (star.FMaxScale - star.FMinScale) / 10;
    star.FCurrentSpeed = star.FMaxScale * FSpeed;
    if (FSpeed == 0)
        star.FFrame = Random().Random(star.FFrameCount);
    star.FTimeCount = 0;
    star.X0 = star.X;
    star.Y0 = star.Y;
    star.FDeltaTrans = FadeRate(star.FCurrentSpeed);
    star.FCurrentOpacity = FVariousOpacity ? star.FScale : 1;
    star.FDied = false;
}

void TVXObjStars::PlaceInPerspective(TStar& star)
{
    // Equal scales give one band: the whole field.
    const float range = FMaxScale - FMinScale;
    // The star's band is mapped to a fraction a..b of the cross range. For example, with scales
    // 0.25..1 and a star maximum of 0.40, a is 0.2 and b is about 0.267.
    const float a = range > 0 ? (star.FMaxScale - FMinScale) / range : 0.0f;
    const float b = range > 0 ? (star.FMaxScale - FMinScale + 0.05f) / range : 1.0f;
    const TDibObject* picture = PictureOf(star);
    float lo, hi;
    if (Horizontal()) {
        lo = Fy;
        // The far end is shortened by the frame size so the star's picture stays inside the
        // rectangle.
        hi = Fy + float(FHeight) - float(picture ? picture->FrameHeight() : 0);
    } else {
        lo = Fx;
        hi = Fx + float(FWidth) - float(picture ? picture->FrameWidth() : 0);
    }
    // With NearEnd, larger stars lie towards hi; otherwise they lie towards lo.
    const float e = FNearEnd ? Lerp(lo, hi, a) : Lerp(hi, lo, a);
    const float c = FNearEnd ? Lerp(lo, hi, b) : Lerp(hi, lo, b);
    const float across = e + float(Random().RandomFloat()) * (c - e);
    if (Horizontal()) {
        star.Y = across;
        star.Y0 = across;
    } else {
        star.X = across;
        star.X0 = across;
    }
}

void TVXObjStars::Rebirth(TStar& star)
{
    // While Ending is on, a leaving star is marked and left for Action to remove instead of being
    // placed again.
    if (FEnding) {
        star.FDied = true;
        return;
    }
    SetStarDib(star, PickStarPicture());
    const TDibObject* picture = PictureOf(star);
    const float frameW = float(picture ? picture->FrameWidth() : 0);
    const float frameH = float(picture ? picture->FrameHeight() : 0);
    const float w = float(FWidth);
    const float h = float(FHeight);
    if (FSpeed == 0) {
        star.X = Fx + float(Random().Random(FWidth));
        star.Y = Fy + float(Random().Random(FHeight));
        star.FFrame = 0;
    } else if (Horizontal()) {
        // Forward stars restart up to one field length before the start edge, less their frame
        // width; backward stars restart up to one length beyond the far edge.
        star.X = FSpeed > 0 ? Fx - frameW - float(Random().Random(FWidth)) : Fx + w + float(Random().Random(FWidth));
        // With Perspective, the cross coordinate is kept so the star stays in its band.
        if (!FPerspective)
            star.Y = Fy + float(Random().Random(FHeight));
    } else {
        if (!FPerspective)
            star.X = Fx + float(Random().Random(FWidth));
        star.Y = FSpeed > 0 ? Fy - frameH - float(Random().Random(FHeight)) : Fy + h + float(Random().Random(FHeight));
    }
    star.FScale = star.FMaxScale;
    // The negative step makes Sparkle shrink a reborn star first, since its scale starts at the
    // maximum.
    star.ds = (star.FMaxScale - star.FMinScale) / -10;
    star.FCurrentSpeed = star.FMaxScale * FSpeed;
    star.FTimeCount = 0;
    star.X0 = star.X;
    star.Y0 = star.Y;
    star.FDeltaTrans = FadeRate(star.FCurrentSpeed);
    star.FCurrentOpacity = FVariousOpacity ? star.FMaxScale : 1;
    star.FDied = false;
}

void TVXObjStars::JitterSpeed(TStar& star)
{
    // Backward fields jitter the speed's size the way forward ones do.
    if (FSpeed == 0)
        return;
    const float sign = FSpeed < 0 ? -1.0f : 1.0f;
    // The jitter works on the speed's size, and the sign is put back at the end.
    float speed = star.FCurrentSpeed * sign;
    if (Random().Random(100) % 7 != 0)
        speed += float(Random().RandomFloat()) * star.FMaxScale;
    else
        speed -= float(Random().RandomFloat()) * star.FMaxScale;
    // The size is kept between the star's minimum scale and (|Speed| + 2) times its maximum; for
    // example, Speed 3 with a maximum of 0.5 caps it at 2.5.
    const float fastest = (std::abs(FSpeed) + 2) * star.FMaxScale;
    if (speed > fastest)
        speed = fastest;
    if (speed < star.FMinScale)
        speed = star.FMinScale;
    star.FCurrentSpeed = speed * sign;
}

void TVXObjStars::MoveStar(TStar& star)
{
    const bool horizontal = Horizontal();
    if (FVariousSpeed) {
        ++star.FTimeCount;
        // Speed changes are considered only on every tenth tick, and then only when a further
        // random draw agrees.
        if (star.FTimeCount % 10 == 0 && Random().Random(100) % 5 == 0)
            JitterSpeed(star);
        // The counter is reset at 10000, which is a multiple of 10, so the ten-tick rhythm
        // continues.
        if (star.FTimeCount > 10000)
            star.FTimeCount = 0;
    }
    float& along = horizontal ? star.X : star.Y;
    const float start = horizontal ? Fx : Fy;
    const float length = float(horizontal ? FWidth : FHeight);
    if (FFading) {
        // Fading starts only once a star has crossed the entry edge: at or past start when moving
        // forward, at or before start + length when moving backward.
        const bool entered = FSpeed > 0 ? along >= start : start + length >= along;
        if (entered)
            star.FCurrentOpacity = std::max(star.FCurrentOpacity - star.FDeltaTrans, 0.0f);
    }
    along += star.FCurrentSpeed;
    if (FSpeed > 0) {
        if (along > start + length)
            Rebirth(star);
    } else {
        const TDibObject* picture = PictureOf(star);
        // Backward stars use the full picture width or height, not one frame, to decide they have
        // left past the start edge.
        const float extent = float(picture ? (horizontal ? picture->Width() : picture->Height()) : 0);
        if (start > along + extent)
            Rebirth(star);
    }
    if (FSparkle) {
        star.FScale += star.ds;
        // The scale bounces between the star's limits by reversing the step.
        if (star.FScale < star.FMinScale || star.FScale > star.FMaxScale)
            star.ds = -star.ds;
    }
    if (star.FFrameCount > 0) {
        ++star.FTickCount;
        if (star.FTickCount >= FFrameDelay) {
            ++star.FFrame;
            if (star.FFrame >= star.FFrameCount) {
                // In backward or still fields that use images, a star is replaced after one pass
                // through its frames instead of looping.
                if (FSpeed <= 0 && FUseImages)
                    Rebirth(star);
                else
                    star.FFrame = 0;
            }
            star.FTickCount = 0;
        }
    }
}

// ---- Frames ----

void TVXObjStars::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    FParentSetPos = false;
    if (FStars.empty())
        return;
    // A first star without a picture means SetNullImage ran, so the field is built again.
    if (!FStars.front().FHasDib)
        BuildStars();
    // Walking backwards keeps the indices still to visit valid while stars are erased.
    for (size_t i = FStars.size(); i-- > 0;) {
        MoveStar(FStars[i]);
        if (FEnding && FStars[i].FDied)
            FStars.erase(FStars.begin() + std::ptrdiff_t(i));
    }
    // The End script runs once: an empty field does nothing more.
    if (FEnding && FStars.empty())
        RunEvent(int32_t(TVXEventSlot::End), ecEnd);
}

void TVXObjStars::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    canvas->SaveState();
    // Stars are in scene coordinates, so the matrix is reset and the clip is set to the object
    // rectangle; the saved state is restored afterwards.
    canvas->SetMatrix(TMatrix::Identity());
    canvas->IntersectClipRect(ObjRect());
    for (TStar& star : FStars)
        DrawStar(context, star);
    canvas->RestoreState();
    if (FParent && FParent->Designing)
        context.Rectangle(ObjRect(), 1, 0x00FFFFFF, 100);
}

void TVXObjStars::DrawStar(TVXDibContext& context, TStar& star)
{
    const TDibObject* picture = PictureOf(star);
    if (!picture)
        return;
    TPointF p {star.X, star.Y};
    if (FTurbulent) {
        // Turbulence offsets the cross coordinate by a sine of the distance travelled since
        // rebirth, and larger stars swing wider.
        if (Horizontal())
            p.Y = star.Y0 + FAmplifier * star.FMaxScale * std::sin((star.X - star.X0) / FFreq * star.FMaxScale);
        else
            p.X = star.X0 + FAmplifier * star.FMaxScale * std::sin((star.Y - star.Y0) / FFreq * star.FMaxScale);
    }
    if (FAngle != 0) {
        // A non-zero angle tilts the path: the offset grows with the distance from the field's
        // centre line.
        const float s = std::sin(FAngle * float(std::numbers::pi / 180));
        if (FOrient == 1)
            p.X -= (p.Y - (Fy + float(FHeight) / 2)) * s;
        else
            p.Y += (p.X - (Fx + float(FWidth) / 2)) * s;
    }
    uint16_t opacity;
    // Fading takes precedence over VariousOpacity, which uses the star's current scale; otherwise
    // the object's FTrans is used, raised to 0 if negative.
    if (FFading)
        opacity = PercentOf(double(star.FCurrentOpacity) * 100);
    else if (FVariousOpacity)
        opacity = PercentOf(double(star.FScale) * 100);
    else
        opacity = uint16_t(std::max<int16_t>(FTrans, 0));
    // Pictures with frames are drawn one frame at a time, centred on the star's point.
    if (picture->FrameCount() > 0)
        context.DrawFrameScaleRotate(picture, star.FFrame, p.X, p.Y, star.FScale, star.FScale, FAngle, {0.5f, 0.5f},
                                     opacity);
    else
        context.DrawScaleRotate(picture, p.X, p.Y, star.FScale, star.FScale, FAngle, opacity);
}

} // namespace mirelo
