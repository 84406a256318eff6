#pragma once

// The tracker data blocks as the model's readers and writer see them: a block
// parsed into a TTrackerData first, so that a block that is refused changes
// nothing. The format is described at the top of tracker.h.

#include "exercise/tracker.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TByteReader;
class TLargeImage;
class TStream;

struct TTrackerData {
    std::unique_ptr<TLargeImage> Background;
    std::unique_ptr<TLargeImage> Picture;
    float DibScale = 1;
    TTrackerOrientation Orient = TTrackerOrientation::dtoVertical;
    std::vector<std::unique_ptr<TTrackerItem>> Items;
    uint16_t HeaderSize = 0;
    uint32_t BkImageSize = 0;
    uint16_t BkImageCount = 0;
    uint16_t DibImageCount = 0;
    // Version 2 makes the canvas take the bitmap scale; version 1 does not.
    bool SyncScale = false;
};

// A version-1 or version-2 block (AllowV1 false: version 2 only) from the
// reader's window; each item's text parsed with UseExtentText. False, with the
// reason in Why, when the block is refused.
bool ReadTrackerData(TByteReader& reader, bool AllowV1, bool UseExtentText, TTrackerData& out, QString& Why);

// The bytes of the version-2 block at the stream's position, gathered as the
// header and the item lengths say (never more than the stream holds). False,
// with the reason, when the magic is wrong or the stream ends first.
bool GatherTrackerBlock(TStream& f, QByteArray& out, QString& Why);

// A picture file (any format the codecs read) cut into strips; null, with the
// reason, when it does not decode or passes the budget.
std::unique_ptr<TLargeImage> PictureFileToStrips(const QByteArray& bytes, QString& Why);

} // namespace mirelo
