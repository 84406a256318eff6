// The property text, the property codes and the object record of TVXObjBase.

#include "base/data_string_list.h"
#include "base/general_types.h"
#include "base/viet_codes.h"
#include "engine/engine_log.h"
#include "engine/property_codes.h"
#include "engine/vx_animation.h"
#include "engine/vx_path.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <array>

namespace mirelo {

namespace {

// A property key against a literal: the length is compared first and known at
// compile time, so the long chains of keys cost little per line.
template<size_t N>
bool KeyIs(const QString& key, const char16_t (&name)[N])
{
    return key.size() == qsizetype(N - 1) && QStringView(key) == QStringView(name, qsizetype(N - 1));
}

// The codes GetPropsToList names, in this order (212, 353 and 417 are answered
// but not listed).
constexpr std::array<uint16_t, 57> ListedCodes = {
    200, 121, 135, 134, 1, 2, 3, 402, 403, 4, 199, 5, 6, 119, 120, 380, 381, 7, 8,
    9, 404, 10, 11, 12, 13, 14, 15, 16, 82, 378, 438, 100, 132, 157, 158, 116, 117,
    118, 177, 183, 101, 198, 203, 210, 219, 362, 363, 349, 350, 351, 352, 426, 427,
    428, 429, 430, 431,
};

// A 32-bit number stored into a 16-bit field keeps its low 16 bits.
int16_t Low16(int32_t value)
{
    return int16_t(uint16_t(uint32_t(value)));
}

void AddLine(QString& text, const char* key, const QString& value)
{
    text += QLatin1String(key);
    text += u':';
    text += value;
    text += QChar(13);
}

QString Int(int32_t v)
{
    return QString::number(v);
}

bool Truth(double number)
{
    return number != 0;
}

int64_t Remaining(TStream& stream)
{
    return stream.Size() - stream.Position();
}

} // namespace

// ---- Property text ----

QString TVXObjBase::PropertiesToText() const
{
    QString t;
    AddLine(t, "Name", FName);
    AddLine(t, "Text", FTextID);
    AddLine(t, "Parent", FParentName);
    AddLine(t, "X", FloatToPropStr(Fx));
    AddLine(t, "Y", FloatToPropStr(Fy));
    AddLine(t, "OX", Int(FOriginX));
    AddLine(t, "OY", Int(FOriginY));
    AddLine(t, "Width", Int(FWidth));
    AddLine(t, "Height", Int(FHeight));
    AddLine(t, "FlipX", Int(FFlipX));
    AddLine(t, "FlipY", Int(FFlipY));
    AddLine(t, "Opacity", Int(FTrans));
    AddLine(t, "Visible", BoolToPropStr(FEnabled));
    AddLine(t, "Level", Int(FLevel));
    AddLine(t, "Collided", BoolToPropStr(FCollide));
    AddLine(t, "NegCollide", BoolToPropStr(FNegCollide));
    AddLine(t, "CollideObj", FWillCollideObjName);
    AddLine(t, "Active", BoolToPropStr(FActive));
    AddLine(t, "Floated", BoolToPropStr(FFloatWhenClick));
    AddLine(t, "Sensitive", BoolToPropStr(FSensitive));
    AddLine(t, "Locked", BoolToPropStr(FLocked));
    AddLine(t, "Container", BoolToPropStr(FContainer));
    AddLine(t, "Tag", Int(FTag));
    AddLine(t, "TagFloat", FloatToPropStr(FTagFloat));
    AddLine(t, "HotCursor", Int(FHotCursor));
    AddLine(t, "IgnoreClick", BoolToPropStr(FIgnoreClick));
    AddLine(t, "HotColor", ColorToPropStr(FHottrackColor));
    AddLine(t, "ShowHottrack", BoolToPropStr(FShowHotrack));
    AddLine(t, "DragRgn", RectFToPropStr(FDragRegion));
    AddLine(t, "AutoFront", BoolToPropStr(FAutoToFront));
    AddLine(t, "OwnTransform", BoolToPropStr(FOwnTransform));
    AddLine(t, "AutoDragDrop", BoolToPropStr(FAutoDragDrop));
    AddLine(t, "FloatID", Int(FFloatID));
    t += AnimationsToText();
    return t;
}

void TVXObjBase::SetPropertyFromText(const QString& key, const QString& value)
{
    // Reading stores straight into the field: no setter, no clamping, no event.
    if (KeyIs(key, u"Name"))
        FName = TrimControls(value);
    else if (KeyIs(key, u"Text"))
        FTextID = value;
    else if (KeyIs(key, u"Parent"))
        FParentName = value;
    else if (KeyIs(key, u"X"))
        Fx = PropStrToSingleDef(value, 0);
    else if (KeyIs(key, u"Y"))
        Fy = PropStrToSingleDef(value, 0);
    else if (KeyIs(key, u"OX"))
        FOriginX = PropStrToInt(value, 0);
    else if (KeyIs(key, u"OY"))
        FOriginY = PropStrToInt(value, 0);
    else if (KeyIs(key, u"Width"))
        FWidth = PropStrToInt(value, 0);
    else if (KeyIs(key, u"Height"))
        FHeight = PropStrToInt(value, 0);
    else if (KeyIs(key, u"FlipX"))
        FFlipX = Low16(PropStrToInt(value, 1));
    else if (KeyIs(key, u"FlipY"))
        FFlipY = Low16(PropStrToInt(value, 1));
    else if (KeyIs(key, u"Opacity"))
        FTrans = Low16(PropStrToInt(value, 100));
    else if (KeyIs(key, u"Visible"))
        FEnabled = PropStrToBool(value);
    else if (KeyIs(key, u"Level"))
        FLevel = Low16(PropStrToInt(value, 0));
    else if (KeyIs(key, u"Collided"))
        FCollide = PropStrToBool(value);
    else if (KeyIs(key, u"NegCollide"))
        FNegCollide = PropStrToBool(value);
    else if (KeyIs(key, u"CollideObj"))
        FWillCollideObjName = value;
    else if (KeyIs(key, u"Active"))
        FActive = PropStrToBool(value);
    else if (KeyIs(key, u"Floated"))
        FFloatWhenClick = PropStrToBool(value);
    else if (KeyIs(key, u"Sensitive"))
        FSensitive = PropStrToBool(value);
    else if (KeyIs(key, u"Locked"))
        FLocked = PropStrToBool(value);
    else if (KeyIs(key, u"Container"))
        FContainer = PropStrToBool(value);
    else if (KeyIs(key, u"Tag"))
        FTag = PropStrToInt(value, 0);
    else if (KeyIs(key, u"TagFloat"))
        FTagFloat = PropStrToFloat(value);
    else if (KeyIs(key, u"HotCursor"))
        FHotCursor = Low16(PropStrToInt(value, 0));
    else if (KeyIs(key, u"IgnoreClick"))
        FIgnoreClick = PropStrToBool(value);
    else if (KeyIs(key, u"HotColor"))
        FHottrackColor = PropStrToColor(value);
    else if (KeyIs(key, u"ShowHottrack"))
        FShowHotrack = PropStrToBool(value);
    else if (KeyIs(key, u"DragRgn"))
        FDragRegion = PropStrToRectF(value);
    else if (KeyIs(key, u"AutoFront"))
        FAutoToFront = PropStrToBool(value);
    else if (KeyIs(key, u"OwnTransform"))
        FOwnTransform = PropStrToBool(value);
    else if (KeyIs(key, u"AutoDragDrop"))
        FAutoDragDrop = PropStrToBool(value);
    else if (KeyIs(key, u"FloatID"))
        FFloatID = PropStrToInt(value, 0);
    else if (KeyIs(key, u"Animation"))
        AddAnimationFromText(value);
}

void TVXObjBase::ApplyPropertyText(const QString& text)
{
    // Lines end at CR, LF or CR LF; a line without ':' is skipped.
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0)
            SetPropertyFromText(line.left(colon).toString(), line.mid(colon + 1).toString());
        start = end + 1;
    }
}

// ---- Property codes ----

void TVXObjBase::SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object)
{
    switch (code) {
    case pcInfo: SetInfo(text); break;
    case pcLevel: FLevel = Low16(Round(number)); break;
    case pcCollision:
        FCollide = Truth(number);
        FHasCollided = false;
        break;
    case pcActive: SetActive(Truth(number)); break;
    case pcXPos: SetXPos(float(number)); break;
    case pcYPos: SetYPos(float(number)); break;
    case pcWidth: SetWidth(Round(number)); break;
    case pcHeight: SetHeight(Round(number)); break;
    case pcVisible: SetVisible(Truth(number)); break;
    case pcOriginX: SetOriginX(Round(number)); break;
    case pcOriginY: SetOriginY(Round(number)); break;
    case pcFlipX: SetFlipX(int16_t(EnsureRange(Round(number), -1, 1))); break;
    case pcFlipY: SetFlipY(int16_t(EnsureRange(Round(number), -1, 1))); break;
    case pcOpacity: SetTransparent(int16_t(EnsureRange(Round(number), -1, 101))); break;
    case pcCanFloat:
        FFloatWhenClick = Truth(number);
        if (FFloatWhenClick) {
            SetIgnoreClick(false);
            FContainer = false;
        }
        if (FParent)
            FParent->ResetCursor();
        break;
    case pcSensitive: SetSensitive(Truth(number)); break;
    case pcTag:
        FTag = Round(number);
        FObjTag = object;
        break;
    case pcEnableClickEvent:
        EnableClickEvent = Truth(number);
        if (EnableClickEvent)
            SetIgnoreClick(false);
        break;
    case pcEnableCollideEvent: EnableCollideEvent = Truth(number); break;
    case pcEnableEndEvent: EnableEndEvent = Truth(number); break;
    case pcFX: Fx = float(number); break;
    case pcFY: Fy = float(number); break;
    case pcContainer:
        FContainer = Truth(number);
        if (FContainer)
            FFloatWhenClick = false;
        break;
    case pcParent: SetParentObjName(text); break;
    case pcName: FName = text; break;
    case pcStore1:
        FStore1 = float(number);
        FObjStore1 = object;
        break;
    case pcStore2:
        FStore2 = float(number);
        FObjStore2 = object;
        break;
    case pcShowHottrack: FShowHotrack = Truth(number); break;
    case pcHotCursor: FHotCursor = Low16(Round(number)); break;
    case pcHottrackColor: FHottrackColor = uint32_t(Round64(number)); break;
    case pcIgnoreClick: SetIgnoreClick(Truth(number)); break;
    case pcLocked: FLocked = Truth(number); break;
    case pcPathMoving: SetPathMoving(Truth(number)); break;
    case pcDragLeft: FDragRegion.Left = float(number); break;
    case pcDragTop: FDragRegion.Top = float(number); break;
    case pcDragRight: FDragRegion.Right = float(number); break;
    case pcDragBottom: FDragRegion.Bottom = float(number); break;
    case pcAutoMoveFront: FAutoToFront = Truth(number); break;
    case pcPathIndex: SetPathIndex(Round(number)); break;
    case pcTagFloat: FTagFloat = number; break;
    case pcNegCollide: FNegCollide = Truth(number); break;
    case pcCollidedObj: SetCollideObjName(text); break;
    case pcOwnTransform: FOwnTransform = Truth(number); break;
    case pcAutoDragDrop: FAutoDragDrop = Truth(number); break;
    case pcFloatID: FFloatID = Round(number); break;
    case pcDragOrgX: FOrgPos.X = float(number); break;
    case pcDragOrgY: FOrgPos.Y = float(number); break;
    case pcContainerName: SetContainerName(text); break;
    case pcDropName: SetDropName(text); break;
    case pcTagString: FTagString = text; break;
    default: break;
    }
}

TValueKind TVXObjBase::GetValue(uint16_t code, double& number, QString& text, TVXObjBase*& object)
{
    number = 0;
    text.clear();
    auto num = [&](double v) {
        number = v;
        return TValueKind::Number;
    };
    auto txt = [&](const QString& v) {
        text = v;
        return TValueKind::Text;
    };
    auto store = [&](float value, const TVXObjRef& ref) {
        number = value;
        object = ref.Get();
        if (object && value == float(object->ObjectValue()))
            return TValueKind::Object;
        return TValueKind::Number;
    };
    switch (code) {
    case pcInfo: return txt(FTextID);
    case pcLevel: return num(FLevel);
    case pcCollision: return num(FCollide);
    case pcActive: return num(FActive);
    case pcXPos: return num(Fx);
    case pcYPos: return num(Fy);
    case pcWidth: return num(FWidth);
    case pcHeight: return num(FHeight);
    case pcVisible: return num(FEnabled);
    case pcOriginX: return num(FOriginX);
    case pcOriginY: return num(FOriginY);
    case pcFlipX: return num(FFlipX < 1 ? -1 : 1);
    case pcFlipY: return num(FFlipY < 1 ? -1 : 1);
    case pcOpacity: return num(FTrans);
    case pcCanFloat: return num(FFloatWhenClick);
    case pcSensitive: return num(FSensitive);
    case pcTag:
        if (TVXObjBase* tagged = FObjTag.Get()) {
            object = tagged;
            number = tagged->ObjectValue();
            return TValueKind::Object;
        }
        object = nullptr;
        return num(FTag);
    case pcMousePressed: return num(FLeftDown);
    case pcMouseIn: return num(FMouseIn);
    case pcEnableClickEvent: return num(EnableClickEvent);
    case pcEnableCollideEvent: return num(EnableCollideEvent);
    case pcEnableEndEvent: return num(EnableEndEvent);
    case pcFX: return num(Fx);
    case pcFY: return num(Fy);
    case pcDibID: return num(FID);
    case pcContainer: return num(FContainer);
    case pcParent: return txt(FParentName);
    case pcName: return txt(FName);
    case pcStore1: return store(FStore1, FObjStore1);
    case pcStore2: return store(FStore2, FObjStore2);
    case pcSounding: return num(FSounding);
    case pcIsInView: return num(IsInView());
    case pcShowHottrack: return num(FShowHotrack);
    case pcHotCursor: return num(FHotCursor);
    case pcStyle: return num(FStyle);
    case pcHottrackColor: return num(FHottrackColor);
    case pcIgnoreClick: return num(FIgnoreClick);
    case pcLocked: return num(FLocked);
    case pcPathMoving: return num(FPathMoving);
    case pcDragLeft: return num(FDragRegion.Left);
    case pcDragTop: return num(FDragRegion.Top);
    case pcDragRight: return num(FDragRegion.Right);
    case pcDragBottom: return num(FDragRegion.Bottom);
    case pcAutoMoveFront: return num(FAutoToFront);
    case pcPathPointCount: return num(PathObject().MaxPoint());
    case pcPathIndex: return num(PathObject().Index());
    case pcTagFloat: return num(FTagFloat);
    case pcAbsX: return num(FLocalRect.Left);
    case pcAbsY: return num(FLocalRect.Top);
    case pcNegCollide: return num(FNegCollide);
    case pcCollidedObj: return txt(FWillCollideObjName);
    case pcAbsVisible: return num(GetObjectVisible());
    case pcOwnTransform: return num(FOwnTransform);
    case pcAutoDragDrop: return num(FAutoDragDrop);
    case pcFloatID: return num(FFloatID);
    case pcDragOrgX: return num(FOrgPos.X);
    case pcDragOrgY: return num(FOrgPos.Y);
    case pcContainerName: return txt(FContainer ? QString() : FDragDropName);
    case pcDropName: return txt(FContainer ? FDragDropName : QString());
    case pcTagString: return txt(FTagString);
    default: return TValueKind::Number;
    }
}

void TVXObjBase::GetPropsToList(TDataStringList& list) const
{
    for (uint16_t code : ListedCodes)
        AddPropertyName(list, code);
}

// ---- The object record ----

void TVXObjBase::ReadFromStream(TStream& stream, uint32_t version)
{
    (void)version;
    ReadMacros(stream);
    const int64_t at = stream.Position();
    if (Remaining(stream) < 2) {
        LogEngineRefusal(QStringLiteral("object record: property text length cut short"), QString(), at);
        throw EReadError(QStringLiteral("object record: cut short"));
    }
    const uint16_t length = stream.ReadU16();
    if (length > 0) {
        if (Remaining(stream) < length) {
            LogEngineRefusal(QStringLiteral("object record: property text runs past the end"), QString(), at, length);
            throw EReadError(QStringLiteral("object record: property text cut short"));
        }
        const QByteArray bytes = stream.ReadBytes(length);
        ApplyPropertyText(UnescapeUnicodeChars(AnsiPCharToStr(bytes.constData(), size_t(bytes.size()))));
    }
    UpdateLocalRect();
}

void TVXObjBase::Write(TStream& stream) const
{
    const QString text = EscapeUnicodeChars(PropertiesToText());
    if (text.size() > MaxPropertyTextLength)
        throw EWriteError(QStringLiteral("object record: property text of %1 characters is longer than a record holds")
                              .arg(text.size()));
    // The record is made whole first, so a script that is too long leaves
    // nothing half-written in the stream.
    TMemoryStream record;
    record.WriteValue<int16_t>(FID);
    record.WriteU8(FStyle);
    WriteMacros(record);
    record.WriteU16(uint16_t(text.size() + 1));
    QByteArray bytes = StrToAnsiLowBytes(text);
    bytes.append('\0');
    record.WriteBytes(bytes);
    stream.WriteBytes(record.Bytes());
}

} // namespace mirelo
