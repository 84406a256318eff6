// Equations in the buffer form (font record, then the row), read from a block
// of exactly the input's length, then saved again.

#include "fuzz_support.h"

#include "../../tests/equation/eq_test_support.h"
#include "equation/equation.h"
#include "platform/font.h"

#include <vector>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size); // exactly size bytes
    TEquation e;
    TFont font;
    e.LoadFromBuffer(block.data(), block.size(), &font);
    (void)e.SaveToBuffer(&font);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    for (const test::TFamilyCase& c : test::FamilyCases())
        seeds.push_back(c.Build()->SaveToBuffer(&font));
    seeds.push_back(test::NestedScripts(80)->SaveToBuffer(nullptr));
    return seeds;
}
