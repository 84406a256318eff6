// Equations in the text form (the input as UTF-16 text), read and exported again.

#include "fuzz_support.h"

#include "../../tests/equation/eq_test_support.h"
#include "equation/equation.h"

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::Utf16FromBytes(data, size);
    TEquation e;
    // Import and export keep separate indexes, so the export starts at 0 however far the import
    // got.
    int32_t index = 0;
    e.ImportFrom(text, index);
    QString again;
    int32_t at = 0;
    e.ExportTo(again, at);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    // Each seed is a case exported as text and turned into bytes with BytesFromUtf16, so the input
    // side reads it back through Utf16FromBytes.
    for (const test::TFamilyCase& c : test::FamilyCases()) {
        QString text;
        int32_t index = 0;
        c.Build()->ExportTo(text, index);
        seeds.push_back(fuzz::BytesFromUtf16(text));
    }
    QString deep;
    int32_t index = 0;
    // The nested seed is exported the same way, from its own index of 0.
    test::NestedScripts(80)->ExportTo(deep, index);
    seeds.push_back(fuzz::BytesFromUtf16(deep));
    return seeds;
}
