// The property text, the property codes and the object record of TVXObjBase.

#include "base/data_string_list.h"
#include "base/general_types.h"
#include "base/viet_codes.h"
#include "engine/engine_log.h"
#include "engine/property_codes.h"
#include "engine/vx_animation.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_path.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace mirelo {

namespace {

// Bytes left between the current position and the end. ReadFromStream checks this before each
// read.
int64_t Remaining(TStream& stream)
{
    return stream.Size() - stream.Position();
}

// ---- Settings of the base that need code ----

void SetCollision(TVXObjBase& obj, const TVXSetArgs& a)
{
    // Setting collision either way also clears the collided flag, so no earlier collision stays
    // recorded.
    obj.FCollide = a.Number != 0;
    obj.FHasCollided = false;
}

void SetCanFloat(TVXObjBase& obj, const TVXSetArgs& a)
{
    // A floating object must take clicks and cannot be a container. Turning floating off leaves
    // IgnoreClick and Container as they were. The parent's cursor is reset in both cases.
    obj.FFloatWhenClick = a.Number != 0;
    if (obj.FFloatWhenClick) {
        obj.SetIgnoreClick(false);
        obj.FContainer = false;
    }
    if (obj.FParent)
        obj.FParent->ResetCursor();
}

void SetContainer(TVXObjBase& obj, const TVXSetArgs& a)
{
    // Container and floating exclude each other, mirroring SetCanFloat. Turning Container off does
    // not restore floating.
    obj.FContainer = a.Number != 0;
    if (obj.FContainer)
        obj.FFloatWhenClick = false;
}

void SetClickEvent(TVXObjBase& obj, const TVXSetArgs& a)
{
    // Turning the click event on makes the object take clicks. Turning it off leaves IgnoreClick
    // unchanged.
    obj.EnableClickEvent = a.Number != 0;
    if (obj.EnableClickEvent)
        obj.SetIgnoreClick(false);
}

// Flips read as 1 or -1 whatever the field holds.
TValueKind GetFlipX(TVXObjBase& obj, TVXGetArgs& out)
{
    // Only values of 1 and above read as 1. A stored 0 reads as -1, and a stored 2 reads as 1.
    out.Number = obj.FFlipX < 1 ? -1 : 1;
    return TValueKind::Number;
}

TValueKind GetFlipY(TVXObjBase& obj, TVXGetArgs& out)
{
    out.Number = obj.FFlipY < 1 ? -1 : 1;
    return TValueKind::Number;
}

// The tag: a number and the object given with it.
void SetTag(TVXObjBase& obj, const TVXSetArgs& a)
{
    // The number is rounded to an integer. The object is stored as given, so setting with no
    // object drops an earlier object tag.
    obj.FTag = Round(a.Number);
    obj.FObjTag = a.Object;
}

TValueKind GetTag(TVXObjBase& obj, TVXGetArgs& out)
{
    // An object tag takes precedence: it is returned as Object kind with its ObjectValue as the
    // number. FTag is reported only when the reference yields no object.
    if (TVXObjBase* tagged = obj.FObjTag.Get()) {
        out.Object = tagged;
        out.Number = tagged->ObjectValue();
        return TValueKind::Object;
    }
    out.Object = nullptr;
    out.Number = obj.FTag;
    return TValueKind::Number;
}

// The stores: a single-precision number and an object; they read as the
// object while the number is still that object's own.
TValueKind GetStore(float value, const TVXObjRef& ref, TVXGetArgs& out)
{
    out.Number = value;
    out.Object = ref.Get();
    // Both sides are compared as float. A store of 7 with an object whose value is 7 reads as the
    // object, while a store of 8 with that same object reads as the number 8.
    if (out.Object && value == float(out.Object->ObjectValue()))
        return TValueKind::Object;
    return TValueKind::Number;
}

void SetStore1(TVXObjBase& obj, const TVXSetArgs& a)
{
    // Narrowed to float, so large or finely fractional numbers lose precision when stored.
    obj.FStore1 = float(a.Number);
    obj.FObjStore1 = a.Object;
}

void SetStore2(TVXObjBase& obj, const TVXSetArgs& a)
{
    obj.FStore2 = float(a.Number);
    obj.FObjStore2 = a.Object;
}

TValueKind GetStore1(TVXObjBase& obj, TVXGetArgs& out) { return GetStore(obj.FStore1, obj.FObjStore1, out); }
TValueKind GetStore2(TVXObjBase& obj, TVXGetArgs& out) { return GetStore(obj.FStore2, obj.FObjStore2, out); }

TValueKind GetPathPointCount(TVXObjBase& obj, TVXGetArgs& out)
{
    // The number of points, not the last index.
    out.Number = obj.PathObject().MaxPoint();
    return TValueKind::Number;
}

TValueKind GetPathIndex(TVXObjBase& obj, TVXGetArgs& out)
{
    out.Number = obj.PathObject().Index();
    return TValueKind::Number;
}

// The paired drag-and-drop name answers under the name of its side only.
TValueKind GetContainerName(TVXObjBase& obj, TVXGetArgs& out)
{
    // Reports the drag-drop name only for a non-container. For a container, out.Text keeps
    // whatever the caller passed in.
    if (!obj.FContainer)
        out.Text = obj.FDragDropName;
    return TValueKind::Text;
}

TValueKind GetDropName(TVXObjBase& obj, TVXGetArgs& out)
{
    // The mirror case: the name is reported only for a container, and out.Text is left unchanged
    // otherwise.
    if (obj.FContainer)
        out.Text = obj.FDragDropName;
    return TValueKind::Text;
}

void WriteAnimations(const TVXObjBase& obj, QString& text)
{
    // The object's animations are appended to the property text as lines.
    text += obj.AnimationsToText();
}

void ReadAnimation(TVXObjBase& obj, const QString& value)
{
    // Each Animation line read adds one animation, so repeated lines add more rather than
    // replacing one.
    obj.AddAnimationFromText(value);
}

} // namespace

// ---- The base object's settings ----

const TVXPropertyTable& TVXObjBase::PropertyTable() const
{
    using B = TVXObjBase;
    // Rows with a key in the order of the property text; reading a line stores
    // straight into the field (no setter, no clamping, no event).
    static const TVXPropertyTable table(nullptr, {
        Prop<&B::FName>(pcName, u"Name").Trimmed().Set<&B::SetObjName>().ReadBy<&B::SetObjName>(),
        Prop<&B::FTextID>(pcInfo, u"Text").Set<&B::SetInfo>(),
        Prop<&B::FParentName>(pcParent, u"Parent").Set<&B::SetParentObjName>(),
        Prop<&B::Fx>(pcXPos, u"X").Set<&B::SetXPos>(),
        Prop<&B::Fy>(pcYPos, u"Y").Set<&B::SetYPos>(),
        Prop<&B::FOriginX>(pcOriginX, u"OX").Set<&B::SetOriginX>(),
        Prop<&B::FOriginY>(pcOriginY, u"OY").Set<&B::SetOriginY>(),
        Prop<&B::FWidth>(pcWidth, u"Width").Set<&B::SetWidth>(),
        Prop<&B::FHeight>(pcHeight, u"Height").Set<&B::SetHeight>(),
        Prop<&B::FFlipX>(pcFlipX, u"FlipX").Default(1).Clamp(-1, 1).Set<&B::SetFlipX>().OnGet<GetFlipX>(),
        Prop<&B::FFlipY>(pcFlipY, u"FlipY").Default(1).Clamp(-1, 1).Set<&B::SetFlipY>().OnGet<GetFlipY>(),
        Prop<&B::FTrans>(pcOpacity, u"Opacity").Default(100).Clamp(-1, 101).Set<&B::SetTransparent>(),
        Prop<&B::FEnabled>(pcVisible, u"Visible").Set<&B::SetVisible>(),
        Prop<&B::FLevel>(pcLevel, u"Level"),
        Prop<&B::FCollide>(pcCollision, u"Collided").OnSet<SetCollision>(),
        Prop<&B::FNegCollide>(pcNegCollide, u"NegCollide"),
        Prop<&B::FWillCollideObjName>(pcCollidedObj, u"CollideObj").Set<&B::SetCollideObjName>(),
        Prop<&B::FActive>(pcActive, u"Active").Set<&B::SetActive>(),
        Prop<&B::FFloatWhenClick>(pcCanFloat, u"Floated").OnSet<SetCanFloat>(),
        Prop<&B::FSensitive>(pcSensitive, u"Sensitive").Set<&B::SetSensitive>(),
        Prop<&B::FLocked>(pcLocked, u"Locked"),
        Prop<&B::FContainer>(pcContainer, u"Container").OnSet<SetContainer>(),
        Prop<&B::FTag>(pcTag, u"Tag").OnSet<SetTag>().OnGet<GetTag>(),
        Prop<&B::FTagFloat>(pcTagFloat, u"TagFloat"),
        Prop<&B::FHotCursor>(pcHotCursor, u"HotCursor"),
        Prop<&B::FIgnoreClick>(pcIgnoreClick, u"IgnoreClick").Set<&B::SetIgnoreClick>(),
        Prop<&B::FHottrackColor>(pcHottrackColor, u"HotColor").Color(),
        Prop<&B::FShowHotrack>(pcShowHottrack, u"ShowHottrack"),
        Prop<&B::FDragRegion>(0, u"DragRgn"),
        Prop<&B::FAutoToFront>(pcAutoMoveFront, u"AutoFront"),
        Prop<&B::FOwnTransform>(pcOwnTransform, u"OwnTransform"),
        Prop<&B::FAutoDragDrop>(pcAutoDragDrop, u"AutoDragDrop"),
        Prop<&B::FFloatID>(pcFloatID, u"FloatID"),
        Prop(0, u"Animation").OnWriteLines<WriteAnimations>().OnRead<ReadAnimation>(),
        // Rows for scripts only.
        Prop<&B::FLeftDown>(pcMousePressed).ReadOnly(),
        Prop<&B::FMouseIn>(pcMouseIn).ReadOnly(),
        Prop<&B::EnableClickEvent>(pcEnableClickEvent).OnSet<SetClickEvent>(),
        Prop<&B::EnableCollideEvent>(pcEnableCollideEvent),
        Prop<&B::EnableEndEvent>(pcEnableEndEvent),
        // The position without Moved and without events.
        Prop<&B::Fx>(pcFX),
        Prop<&B::Fy>(pcFY),
        Prop<&B::FID>(pcDibID).ReadOnly(),
        Prop<&B::FStore1>(pcStore1).OnSet<SetStore1>().OnGet<GetStore1>(),
        Prop<&B::FStore2>(pcStore2).OnSet<SetStore2>().OnGet<GetStore2>(),
        Prop<&B::FSounding>(pcSounding).ReadOnly(),
        Prop(pcIsInView).Get<&B::IsInView>(),
        Prop<&B::FStyle>(pcStyle).ReadOnly(),
        Prop<&B::FPathMoving>(pcPathMoving).Set<&B::SetPathMoving>(),
        Prop<&B::FDragRegion, &TRectF::Left>(pcDragLeft),
        Prop<&B::FDragRegion, &TRectF::Top>(pcDragTop),
        Prop<&B::FDragRegion, &TRectF::Right>(pcDragRight),
        Prop<&B::FDragRegion, &TRectF::Bottom>(pcDragBottom),
        Prop(pcPathPointCount).OnGet<GetPathPointCount>(),
        Prop(pcPathIndex).Set<&B::SetPathIndex>().OnGet<GetPathIndex>(),
        Prop<&B::FLocalRect, &TRectF::Left>(pcAbsX).ReadOnly(),
        Prop<&B::FLocalRect, &TRectF::Top>(pcAbsY).ReadOnly(),
        Prop(pcAbsVisible).Get<&B::GetObjectVisible>(),
        Prop<&B::FOrgPos, &TPointF::X>(pcDragOrgX),
        Prop<&B::FOrgPos, &TPointF::Y>(pcDragOrgY),
        Prop(pcContainerName).Set<&B::SetContainerName>().OnGet<GetContainerName>(),
        Prop(pcDropName).Set<&B::SetDropName>().OnGet<GetDropName>(),
        Prop<&B::FTagString>(pcTagString),
    }, {
        // GetPropsToList's codes in their order (Locked, AutoMoveFront and
        // OwnTransform are answered but not listed).
        pcStyle, pcDibID, pcName, pcParent, pcInfo, pcLevel, pcCollision, pcNegCollide, pcCollidedObj, pcActive,
        pcHotCursor, pcXPos, pcYPos, pcFX, pcFY, pcAbsX, pcAbsY, pcWidth, pcHeight, pcVisible, pcAbsVisible,
        pcOriginX, pcOriginY, pcFlipX, pcFlipY, pcOpacity, pcCanFloat, pcSensitive, pcTag, pcTagFloat, pcTagString,
        pcMousePressed, pcContainer, pcStore1, pcStore2, pcEnableClickEvent, pcEnableCollideEvent, pcEnableEndEvent,
        pcSounding, pcIsInView, pcMouseIn, pcShowHottrack, pcHottrackColor, pcIgnoreClick, pcPathMoving,
        pcPathPointCount, pcPathIndex, pcDragLeft, pcDragTop, pcDragRight, pcDragBottom, pcAutoDragDrop, pcFloatID,
        pcDragOrgX, pcDragOrgY, pcContainerName, pcDropName,
    });
    // A function-local static built on the first call and shared by every object. Rows written to
    // text follow the row order, and the second list sets the order of GetPropsToList.
    return table;
}

// ---- Property text ----

QString TVXObjBase::PropertiesToText() const
{
    QString t;
    // The property text comes entirely from the table rows, in row order.
    PropertyTable().WriteText(*this, t);
    return t;
}

void TVXObjBase::SetPropertyFromText(const QString& key, const QString& value)
{
    // The key is matched against the row names of the shared table.
    PropertyTable().ReadText(*this, key, value);
}

void TVXObjBase::ApplyPropertyText(const QString& text)
{
    // Lines end at CR, LF or CR LF; a line without ':' is skipped.
    const qsizetype n = text.size();
    qsizetype start = 0;
    // The value is everything after the first colon, further colons included. "X:10" gives key "X"
    // and value "10", and "Tag:a:b" gives value "a:b". Keys are not trimmed here.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0)
            SetPropertyFromText(line.left(colon).toString(), line.mid(colon + 1).toString());
        // Skips the terminator. For CR LF the LF then starts an empty line, which has no colon and
        // is skipped.
        start = end + 1;
    }
}

// ---- Property codes ----

void TVXObjBase::SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object)
{
    // The code selects a table row. The row's setter or OnSet handler decides which of the number,
    // text and object it uses.
    PropertyTable().SetValue(*this, code, number, text, object);
}

TValueKind TVXObjBase::GetValue(uint16_t code, double& number, QString& text, TVXObjBase*& object)
{
    // The return value tells which of number, text or object holds the answer.
    return PropertyTable().GetValue(*this, code, number, text, object);
}

void TVXObjBase::GetPropsToList(TDataStringList& list) const
{
    // Lists only the codes in the table's second list, in that order.
    PropertyTable().ListCodes(list);
}

// ---- The object record ----

void TVXObjBase::ReadFromStream(TStream& stream, uint32_t version)
{
    (void)version;
    // ReadFromStream starts at the macros, so the ID and style that Write puts first are not read
    // here. The version is unused.
    ReadMacros(stream);
    // The record's position is kept for the refusal log lines.
    const int64_t at = stream.Position();
    if (Remaining(stream) < 2) {
        LogEngineRefusal(QStringLiteral("object record: property text length cut short"), QString(), at);
        throw EReadError(QStringLiteral("object record: cut short"));
    }
    // A 16-bit length. Zero means no text, but the local rect is still updated.
    const uint16_t length = stream.ReadU16();
    if (length > 0) {
        if (Remaining(stream) < length) {
            LogEngineRefusal(QStringLiteral("object record: property text runs past the end"), QString(), at, length);
            throw EReadError(QStringLiteral("object record: property text cut short"));
        }
        const QByteArray bytes = stream.ReadBytes(length);
        // The reverse of Write's encoding: the bytes are taken as ANSI, then the escapes are
        // turned back into Unicode. The length read includes the trailing NUL that Write appends.
        ApplyPropertyText(UnescapeUnicodeChars(AnsiPCharToStr(bytes.constData(), size_t(bytes.size()))));
    }
    // Recomputed after reading, because the text lines store straight into the position and size
    // fields.
    UpdateLocalRect();
}

void TVXObjBase::Write(TStream& stream) const
{
    // The text is escaped before its length is checked, so the limit counts escaped characters.
    const QString text = EscapeUnicodeChars(PropertiesToText());
    if (text.size() > MaxPropertyTextLength)
        throw EWriteError(QStringLiteral("object record: property text of %1 characters is longer than a record holds")
                              .arg(text.size()));
    // The record is made whole first, so a script that is too long leaves
    // nothing half-written in the stream.
    TMemoryStream record;
    // Record layout: ID as int16, style byte, macros, u16 length, text bytes, NUL.
    record.WriteValue<int16_t>(FID);
    record.WriteU8(FStyle);
    WriteMacros(record);
    // The length counts the NUL terminator appended below.
    record.WriteU16(uint16_t(text.size() + 1));
    QByteArray bytes = StrToAnsiLowBytes(text);
    bytes.append('\0');
    record.WriteBytes(bytes);
    // The stream receives the whole record in one write, only after every part was built.
    stream.WriteBytes(record.Bytes());
}

} // namespace mirelo
