/*
 * Keeps the settings of a brightness cycle and a 256-entry colour-index set stored as 32 bytes of
 * bits, and otherwise behaves as a plain picture. Settings move through the property table, the
 * set through the object record after the base data. The frames only advance the path. Copying
 * carries the set along with the base settings.
 */
#include "objects/vx_bright.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/objects_log.h"
#include "objects/vx_kind_support.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace mirelo {

TVXObjBright::TVXObjBright()
{
    FStyle = kind::Bright;
    // All bits set puts every index 0..255 in the set.
    Colors.fill(0xFF);
}

const TVXPropertyTable& TVXObjBright::PropertyTable() const
{
    using K = TVXObjBright;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::Min>(pcMinIndex, u"Min"),
        Prop<&K::Max>(pcMaxIndex, u"Max"),
        Prop<&K::Current>(pcCurrentIndex, u"Current"),
        Prop<&K::Increasement>(pcIncreasement, u"Increasement"),
        Prop<&K::Return>(pcReturn, u"Return"),
    }, {pcMinIndex, pcMaxIndex, pcCurrentIndex, pcIncreasement, pcReturn});
    return table;
}

void TVXObjBright::SetColor(uint8_t index, bool in)
{
    // For example, index 19 touches byte 2 with mask 0x08.
    const auto bit = uint8_t(1u << (index % 8));
    if (in)
        Colors[index / 8] |= bit;
    else
        Colors[index / 8] &= uint8_t(~bit);
}

void TVXObjBright::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    if (const auto* bright = dynamic_cast<const TVXObjBright*>(&source))
        Colors = bright->Colors;
}

void TVXObjBright::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    const int64_t at = stream.Position();
    // The record is checked for all 32 bytes before any is read, so a short record raises an error
    // instead of leaving the set half filled.
    if (stream.Size() - at < ColorSetSize) {
        qCWarning(lcObjects) << "brightness picture: the colour set is cut short at offset" << at;
        throw EReadError(QStringLiteral("brightness picture: colour set cut short"));
    }
    const QByteArray bytes = stream.ReadBytes(ColorSetSize);
    for (int32_t i = 0; i < ColorSetSize; ++i)
        Colors[size_t(i)] = uint8_t(bytes[i]);
}

void TVXObjBright::Write(TStream& stream) const
{
    // The base record and the set are assembled in memory and written to the stream in one piece.
    TMemoryStream record;
    TVXObjBase::Write(record);
    record.WriteBuffer(Colors.data(), ColorSetSize);
    stream.WriteBytes(record.Bytes());
}

void TVXObjBright::Action(TVXDibContext& context)
{
    (void)context;
    // The path steps only when the object is visible, has a picture and is active.
    if (!FEnabled || !FetchPicture(*this) || !FActive)
        return;
    // The cycle's settings are kept, not played.
    if (FPathMoving)
        PathStep();
    FParentSetPos = false;
}

void TVXObjBright::Draw(TVXDibContext& context)
{
    if (FEnabled && FetchPicture(*this))
        DrawPicture(context);
}

TVXKindInfo TVXObjBright::KindInfo()
{
    return VXKinds::KindOf<TVXObjBright>(kind::Bright, QStringLiteral("TVXObjBright"), {.PictureKind = true});
}

} // namespace mirelo
