#include "objects/vx_draw.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/vx_factory.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_external.h"
#include "platform/arith.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

constexpr std::array<uint16_t, 8> DrawListedCodes = {
    pcAutoDie, pcRepeat, pcSpacing, pcOrientation, pcMarginLeft, pcMarginTop, pcMarginRight, pcMarginBottom,
};

void AddLine(QString& text, QLatin1String key, const QString& value)
{
    text += key;
    text += value;
    text += QChar(13);
}

bool Overlaps(const TRectF& a, const TRectF& b)
{
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

// A size computed in 64 bits, kept inside the 32-bit range.
int32_t ClampSize(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

TVXObjDraw::TVXObjDraw()
{
    FStyle = KindCode;
    FDibStyle = 0;
}

// ---- Property text ----

QString TVXObjDraw::PropertiesToText() const
{
    QString t = TVXObjBase::PropertiesToText();
    AddLine(t, QLatin1String("AutoDie:"), BoolToPropStr(FAutoDie));
    AddLine(t, QLatin1String("Repeat:"), QString::number(FRepeat));
    AddLine(t, QLatin1String("Spacing:"), QString::number(FRepSpace));
    AddLine(t, QLatin1String("Orient:"), QString::number(FOrient));
    AddLine(t, QLatin1String("MarginLeft:"), QString::number(FCollideRect.Left));
    AddLine(t, QLatin1String("MarginTop:"), QString::number(FCollideRect.Top));
    AddLine(t, QLatin1String("MarginRight:"), QString::number(FCollideRect.Right));
    AddLine(t, QLatin1String("MarginBottom:"), QString::number(FCollideRect.Bottom));
    return t;
}

void TVXObjDraw::SetPropertyFromText(const QString& key, const QString& value)
{
    // Repeat, Spacing and Orient are stored as read: no size rule here.
    if (key == u"AutoDie")
        FAutoDie = PropStrToBool(value);
    else if (key == u"Repeat")
        FRepeat = int16_t(uint16_t(uint32_t(PropStrToInt(value, 1))));
    else if (key == u"Spacing")
        FRepSpace = PropStrToInt(value, 1);
    else if (key == u"Orient")
        FOrient = uint8_t(uint32_t(PropStrToInt(value, 10)));
    else if (key == u"MarginLeft")
        SetMarginLeft(PropStrToInt(value, 0));
    else if (key == u"MarginTop")
        SetMarginTop(PropStrToInt(value, 0));
    else if (key == u"MarginRight")
        SetMarginRight(PropStrToInt(value, 0));
    else if (key == u"MarginBottom")
        SetMarginBottom(PropStrToInt(value, 0));
    else
        TVXObjBase::SetPropertyFromText(key, value);
}

void TVXObjDraw::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = KindCode;
    if (const auto* draw = dynamic_cast<const TVXObjDraw*>(&source)) {
        FAutoDie = draw->FAutoDie;
        FRepeat = draw->FRepeat;
        FRepSpace = draw->FRepSpace;
        FOrient = draw->FOrient;
        FCollideRect = draw->FCollideRect;
    }
}

// ---- Properties by code ----

void TVXObjDraw::SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object)
{
    switch (code) {
    case pcAutoDie:
        FAutoDie = number != 0;
        break;
    case pcRepeat:
        SetRepeatTime(Round(number));
        break;
    case pcOrientation:
        SetOrientation(Round(number));
        break;
    case pcSpacing:
        SetSpacing(Round(number));
        break;
    case pcMarginLeft:
        SetMarginLeft(Round(number));
        break;
    case pcMarginTop:
        SetMarginTop(Round(number));
        break;
    case pcMarginRight:
        SetMarginRight(Round(number));
        break;
    case pcMarginBottom:
        SetMarginBottom(Round(number));
        break;
    default:
        TVXObjBase::SetValue(code, number, text, object);
    }
}

TValueKind TVXObjDraw::GetValue(uint16_t code, double& number, QString& text, TVXObjBase*& object)
{
    switch (code) {
    case pcAutoDie:
        number = FAutoDie ? 1 : 0;
        break;
    case pcRepeat:
        number = FRepeat;
        break;
    case pcOrientation:
        number = FOrient;
        break;
    case pcSpacing:
        number = FRepSpace;
        break;
    case pcMarginLeft:
        number = FCollideRect.Left;
        break;
    case pcMarginTop:
        number = FCollideRect.Top;
        break;
    case pcMarginRight:
        number = FCollideRect.Right;
        break;
    case pcMarginBottom:
        number = FCollideRect.Bottom;
        break;
    default:
        return TVXObjBase::GetValue(code, number, text, object);
    }
    text.clear();
    return TValueKind::Number;
}

void TVXObjDraw::GetPropsToList(TDataStringList& list) const
{
    TVXObjBase::GetPropsToList(list);
    for (uint16_t code : DrawListedCodes)
        AddPropertyName(list, code);
}

// ---- Setters ----

void TVXObjDraw::SetRepeatTime(int32_t n)
{
    FRepeat = int16_t(uint16_t(uint32_t(n)));
    if (FRepeat <= 0)
        FRepeat = 1;
    if (FRepeat < 2) {
        if (FDib) {
            SetWidth(FDib->Width());
            SetHeight(FDib->Height());
        }
    } else {
        ApplyTiledSize();
    }
}

void TVXObjDraw::SetOrientation(int32_t n)
{
    const auto orient = uint8_t(uint32_t(n));
    if (orient == FOrient)
        return;
    FOrient = orient;
    if (FRepeat > 1)
        ApplyTiledSize();
}

void TVXObjDraw::ApplyTiledSize()
{
    if (!FDib)
        return;
    if (FRepeat <= 0)
        FRepeat = 1;
    const int64_t w = FDib->Width();
    const int64_t h = FDib->Height();
    if (Stacked()) {
        SetWidth(ClampSize(w));
        SetHeight(ClampSize((h + FRepSpace) * FRepeat));
    } else {
        SetWidth(ClampSize((w + FRepSpace) * FRepeat));
        SetHeight(ClampSize(h));
    }
}

// ---- Picture life ----

void TVXObjDraw::ReleaseResource()
{
    if (FAutoDie && FDib && FParent && !FParent->Designing)
        FParent->TryRemoveDib(FID, this);
}

// ---- Drawing ----

void TVXObjDraw::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    if (FParent && !FParent->Designing && FAutoDie) {
        const TRectF view {0, 0, float(FParent->ViewWidth()), float(FParent->ViewHeight())};
        if (!Overlaps(ObjRect(), view)) {
            ReleaseResource();
            return;
        }
    }
    if (!FDib && FParent)
        FDib = FParent->Reload(FID);
    if (!FDib || FDib->IsEmpty())
        return;
    const int32_t pw = FDib->Width();
    const int32_t ph = FDib->Height();
    if (FOriginY > ph - 1 || FOriginX > pw - 1)
        return;
    if (FOriginX < 0)
        FOriginX = 0;
    if (FOriginY < 0)
        FOriginY = 0;
    if (FRepeat < 2) {
        if (FWidth > pw)
            SetWidth(pw);
        if (FHeight > ph)
            SetHeight(ph);
        DrawPicture(context);
        return;
    }
    ApplyTiledSize();
    const bool stacked = Stacked();
    const double pitch = double(stacked ? ph : pw) + double(FRepSpace);
    float& along = stacked ? Fy : Fx;
    const float start = along;
    for (int32_t i = 0; i < FRepeat; ++i) {
        along = float(double(start) + pitch * i);
        DrawOriginDib(context);
    }
    along = start;
}

void TVXObjDraw::DrawOriginDib(TVXDibContext& context)
{
    if (!FDib)
        return;
    const float w = float(FDib->Width());
    const float h = float(FDib->Height());
    const TRectF tile {Fx, Fy, Fx + w, Fy + h};
    const TRectF target {0, 0, float(context.Width()), float(context.Height())};
    if (!Overlaps(tile, target))
        return;
    context.DrawDib(FDib, TPointF {Fx, Fy}, TPointF {float(FOriginX), float(FOriginY)}, TSizeF {w, h},
        TPointF {float(FFlipX), float(FFlipY)}, uint16_t(std::max<int16_t>(FTrans, 0)));
}

// ---- Hit tests and collisions ----

bool TVXObjDraw::HitRelative(double px, double py) const
{
    if (!FDib || std::isnan(px) || std::isnan(py))
        return false;
    if (!(px >= 0 && py >= 0 && px < double(FWidth) && py < double(FHeight)))
        return false;
    int64_t x = Round64(px);
    int64_t y = Round64(py);
    const int64_t pw = FDib->Width();
    const int64_t ph = FDib->Height();
    // The tile under the point, whatever the number of tiles; a pitch of 0 or
    // less has no tiles to find.
    const int64_t pitch = (Stacked() ? ph : pw) + int64_t(FRepSpace);
    if (pitch <= 0)
        return false;
    if (Stacked())
        y %= pitch;
    else
        x %= pitch;
    if (x < 0 || y < 0 || x >= pw || y >= ph)
        return false;
    // A mirrored axis reads width - x: column 0 of a flipped picture falls outside.
    if (FFlipX < 0)
        x = pw - x;
    if (FFlipY < 0)
        y = ph - y;
    if (x >= pw || y >= ph)
        return false;
    return FDib->AlphaAt(int32_t(x), int32_t(y)) != 0;
}

bool TVXObjDraw::PtInObject(float x, float y)
{
    return HitRelative(double(x) - double(Fx), double(y) - double(Fy));
}

bool TVXObjDraw::IsSolidAt(float x, float y)
{
    return HitRelative(double(x), double(y));
}

TRectF TVXObjDraw::CollidedRect() const
{
    return {Fx + float(FCollideRect.Left), Fy + float(FCollideRect.Top),
        Fx + float(FWidth) - float(FCollideRect.Right), Fy + float(FHeight) - float(FCollideRect.Bottom)};
}

void TVXObjDraw::Action(TVXDibContext& context)
{
    (void)context;
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    if (FPathMoving)
        PathStep();
}

void RegisterDrawKind()
{
    VXKinds::Register(VXKinds::KindOf<TVXObjDraw>(TVXObjDraw::KindCode, QStringLiteral("TVXObjDraw")));
}

void RegisterDrawAndHostKinds()
{
    RegisterDrawKind();
    RegisterExternalKind();
}

} // namespace mirelo
