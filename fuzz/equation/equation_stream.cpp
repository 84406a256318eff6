// Equations in the stream form: read, then measured for the buffer and written again.

#include "fuzz_support.h"

#include "../../tests/equation/eq_test_support.h"
#include "equation/equation.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream holds a copy of the input; Read consumes it, and the steps after it (DataSize,
    // Write into a second empty stream, ExportTo) work on whatever state Read left.
    TMemoryStream s(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TEquation e;
    e.Read(s);
    (void)e.DataSize();
    TMemoryStream again;
    e.Write(again);
    QString text;
    int32_t index = 0;
    e.ExportTo(text, index);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    // Each family case is written in the same stream form that Read takes, giving one seed per
    // case.
    for (const test::TFamilyCase& c : test::FamilyCases()) {
        TMemoryStream s;
        c.Build()->Write(s);
        seeds.push_back(s.Bytes());
    }
    TMemoryStream deep;
    // NestedScripts(80) adds one deeply nested seed.
    test::NestedScripts(80)->Write(deep);
    seeds.push_back(deep.Bytes());
    return seeds;
}
