// Frame lists: read from memory and from a stream.

#include "fuzz_support.h"

#include "graphics/dex_frame_list.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace mirelo;

// The buffer read runs first; the stream read further down reuses this same list, so it starts
// from whatever state the buffer read left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDexFrameList list;
    TByteReader r(data, size);
    // Only a positive result from the buffer read leads on to walking every frame's name, halving
    // the scale and writing the list out again.
    if (list.LoadFromBuffer(r) > 0) {
        for (int32_t i = 0; i < list.Count(); ++i)
            (void)list.GetFrameItem(i)->Name.size();
        list.Scale(0.5f);
        QByteArray again;
        list.SaveToBuffer(again);
    }
    // The same bytes are read again as a stream; a read error thrown there ends the input without
    // failing it.
    TMemoryStream s(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        list.LoadFromStream(s);
    } catch (const EReadError&) {
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    TDexFrameList list;
    list.SetDimension(16, 16);
    // The first seed is an empty list that has only its dimension set.
    QByteArray empty;
    list.SaveToBuffer(empty);
    seeds.push_back(empty);
    // Three frames: one with an ASCII name, one unnamed, one with a non-ASCII name.
    list.AddFrameInfo({ 0, 0 }, { 2, 3 }, { 10, 10 }, { 16, 16 }, QStringLiteral("walk_0"));
    list.AddFrameInfo({ 16, 0 }, {}, { 16, 16 }, { 16, 16 }, {});
    list.AddFrameInfo({ 32, 0 }, {}, { 16, 16 }, { 16, 16 }, QStringLiteral("Đ"));
    QByteArray three;
    list.SaveToBuffer(three);
    seeds.push_back(three);
    return seeds;
}
