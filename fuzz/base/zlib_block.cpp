// Compressed memory blocks: inflate arbitrary bytes under a small cap.

#include "fuzz_support.h"

#include "base/general_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray block(reinterpret_cast<const char*>(data), qsizetype(size));
    // The result is discarded, since a run passes if it finishes without crashing; the cap, 1 <<
    // 20 = 1,048,576 bytes, limits how large the inflated block may grow.
    mirelo::ZDecompressBuffer(block, 1 << 20);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    // The empty, short and 3000-byte repeated inputs are each compressed, so the fuzzer starts
    // from blocks that inflate fully before it mutates them.
    for (const QByteArray& plain : { QByteArray(), QByteArray("hello"), QByteArray(3000, 'x') }) {
        QByteArray packed;
        mirelo::ZCompressBuffer(plain.constData(), uint32_t(plain.size()), packed);
        seeds.push_back(packed);
    }
    return seeds;
}
