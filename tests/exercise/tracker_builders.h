#pragma once

// Tracker data for the tests and the fuzz seeds: pictures with known pixels,
// models made through the model's own operations (whose blocks our writer
// writes), and a builder of the blocks our writer never writes (version 1,
// fixed items, a picture file as the background, a bare DEX picture).

#include "exercise/tracker.h"
#include "../graphics/dib_test_support.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo::test {

// Opaque colours that tell the tracker's picture apart: each 10 x 10 cell has
// its own colour.
inline uint32_t TrackerCell(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t((x / 10 * 40) & 0xFF) << 16 | uint32_t((y / 10 * 24) & 0xFF) << 8 | 0x80;
}

inline std::unique_ptr<TDibObject> TrackerPicture(int32_t w, int32_t h, uint32_t colour = 0)
{
    return MakeDib(w, h, [colour](int32_t x, int32_t y) { return colour ? colour : TrackerCell(x, y); });
}

inline QByteArray DexBytes(const TDibObject& dib)
{
    QByteArray b;
    dib.SaveDexToBuffer(b, 100);
    return b;
}

struct TItemDef {
    TRect Region;
    QString Text;
};

inline void PutRegion(TByteWriter& w, const TRect& r)
{
    w.I32(r.Left);
    w.I32(r.Top);
    w.I32(r.Right);
    w.I32(r.Bottom);
}

// A fixed 37-byte item: the region and 21 single-byte characters (the text's
// Latin-1 bytes, cut at 21, zero-padded).
inline QByteArray FixedItem(const TItemDef& item)
{
    QByteArray out;
    TByteWriter w(out);
    PutRegion(w, item.Region);
    QByteArray text = item.Text.toLatin1().left(21);
    text.append(QByteArray(21 - text.size(), '\0'));
    w.Bytes(text);
    return out;
}

// A variable item: the region, the byte count with the zero character, UTF-16LE.
inline QByteArray VariableItem(const TItemDef& item)
{
    QByteArray out;
    TByteWriter w(out);
    PutRegion(w, item.Region);
    if (item.Text.isEmpty()) {
        w.U16(0);
        return out;
    }
    w.U16(uint16_t((item.Text.size() + 1) * 2));
    for (QChar c : item.Text)
        w.U16(c.unicode());
    w.U16(0);
    return out;
}

// A version-2 block with the fields as given.
struct TV2Fields {
    QByteArray Background; // empty: none
    uint16_t BackgroundStrips = 0;
    QByteArray Picture;
    uint16_t PictureStrips = 0;
    uint8_t Axis = 0;
    uint16_t Form = 1;
    uint16_t Scale = 1;
    std::vector<TItemDef> Items;
};

inline QByteArray V2Block(const TV2Fields& s)
{
    QByteArray items;
    for (const TItemDef& i : s.Items)
        items += s.Form == 0 ? FixedItem(i) : VariableItem(i);
    QByteArray out;
    TByteWriter w(out);
    w.U32(TTrackerModel::kMagic2);
    w.U32(uint32_t(27 + s.Background.size() + s.Picture.size() + items.size()));
    w.U32(uint32_t(s.Picture.size()));
    w.U32(uint32_t(s.Background.size()));
    w.U8(s.Axis);
    w.U16(uint16_t(s.Items.size()));
    w.U16(s.Form);
    w.U16(s.BackgroundStrips);
    w.U16(s.PictureStrips);
    w.U16(s.Scale);
    w.Bytes(s.Background);
    w.Bytes(s.Picture);
    w.Bytes(items);
    return out;
}

// A version-1 block: the 14-byte header, a DEX picture and fixed items.
inline QByteArray V1Block(const QByteArray& dex, const std::vector<TItemDef>& items)
{
    QByteArray out;
    TByteWriter w(out);
    w.U32(TTrackerModel::kMagic1);
    w.Bytes(QByteArray("\x11\x22\x33\x44\x55\x66\x77\x88", 8)); // not read
    w.U16(uint16_t(items.size()));
    w.Bytes(dex);
    for (const TItemDef& i : items)
        w.Bytes(FixedItem(i));
    return out;
}

// A model over a w x h picture with the items, as a host would make it.
inline std::unique_ptr<TTrackerModel> TrackerWithItems(
    int32_t w, int32_t h, const std::vector<TItemDef>& items, const TRectF& region = { 0, 0, 200, 150 })
{
    auto model = std::make_unique<TTrackerModel>(region);
    auto picture = TrackerPicture(w, h);
    model->SetImage(picture.get());
    for (const TItemDef& i : items)
        model->AddItem(i.Region, i.Text);
    return model;
}

} // namespace mirelo::test
