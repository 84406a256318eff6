// Sentence-timing lists: read from a block of exactly the input's length and
// from a stream over it, then written again.

#include "fuzz_support.h"

#include "document/wave_items.h"
#include "platform/stream.h"

#include <vector>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> block(data, data + size);
    TSentenceList list;
    list.LoadFromMemory(block.data(), block.size());
    (void)list.SaveToMemory();
    list.Optimize();
    (void)list.ItemInTime(1000);
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    list.LoadFromStream(stream);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    TSentenceList list;
    seeds.push_back(list.SaveToMemory());
    for (uint32_t i = 0; i < 5; ++i) {
        auto s = std::make_unique<TWaveSentence>();
        s->WaveStart = i * 1000;
        s->WaveEnd = i * 1000 + 900;
        s->TextStart = uint16_t(i * 20);
        s->TextLen = 18;
        s->Used = i % 2 == 0;
        list.Add(std::move(s));
        seeds.push_back(list.SaveToMemory());
    }
    // Text lengths that read as negative 16-bit numbers from memory.
    for (uint16_t len : { 0x8000, 0xFFFF }) {
        auto s = std::make_unique<TWaveSentence>();
        s->WaveEnd = 100;
        s->TextLen = len;
        list.Add(std::move(s));
    }
    seeds.push_back(list.SaveToMemory());
    return seeds;
}
