// Archives: open the bytes as a packed read-only table and read every
// record, field and memo.

#include "fuzz_support.h"
#include "odf_fuzz_common.h"

using namespace mirelo;
using namespace mirelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FilePath("a.oda");
    PutFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    ReadEverything(*t);
    t->AppendBlank();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds() { return { SeedTable().Archive, SeedTable().ArchivePart }; }
