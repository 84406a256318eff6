// Equation files ("YZREquation" header, font record, stream form).

#include "fuzz_support.h"

#include "../../tests/equation/eq_test_support.h"
#include "equation/equation.h"
#include "platform/files.h"
#include "platform/font.h"

using namespace mirelo;

// The whole input becomes the file's bytes under a fixed name, read with a fresh font; DataSize is
// then asked of whatever the load left, read or not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TEquation e;
    TFont font;
    e.LoadFromFileData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz.eq"), &font);
    (void)e.DataSize();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    // The temporary folder lives until the function returns, so the seed path stays valid while
    // each file is written and read back.
    platform::TTempFolder dir;
    const QString path = dir.Path() + QStringLiteral("/seed.eq");
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Serif"));
    // Every case is saved to the same path, overwriting the last one; a case becomes a seed only
    // if the save succeeds and the file reads back within 1 << 20 bytes.
    for (const test::TFamilyCase& c : test::FamilyCases())
        if (c.Build()->SaveToFile(path, &font))
            if (auto bytes = platform::ReadFileBounded(path, 1 << 20))
                seeds.push_back(*bytes);
    return seeds;
}
