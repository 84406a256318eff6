// Filter files: open the bytes as a filter, read every entry, and use it as
// the filter of the seed table, visiting every position.

#include "fuzz_support.h"
#include "odf_fuzz_common.h"

using namespace mirelo;
using namespace mirelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FilePath("f.flt");
    PutFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    {
        auto f = TODFFilter::Open(path);
        const uint32_t count = std::min<uint32_t>(f->Header().ftiQuantity, 5000);
        // With ftiQuantity capped at 5000, this reads positions 0 through count + 1; a header
        // stating 3 entries reads positions 0 to 4, one beyond the stated count.
        for (uint32_t i = 0; i <= count + 1; ++i)
            (void)f->RecordAt(i);
    }
    const TSeedTable& seed = SeedTable();
    // Both files are rewritten on every run because the table is opened for writing and
    // InsertBlank changes it.
    PutFile(FilePath("f.odf"), seed.Table);
    PutFile(FilePath("f.odm"), seed.Memo);
    auto t = TODFFile::Create(FilePath("f.odf"), fmOpenReadWrite);
    t->SetFilterTo(path);
    ReadEverything(*t);
    t->Setfl(u"LI", 5);
    t->InsertBlank();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    for (const std::vector<uint32_t>& entries : { std::vector<uint32_t> { 3, 1, 4 }, std::vector<uint32_t> {},
             std::vector<uint32_t> { 2, 9, 0, 1, 1 } }) {
        const QString path = FilePath("seed.flt");
        {
            auto f = TODFFilter::Create(path);
            for (uint32_t e : entries)
                f->Write(e);
        }
        seeds.push_back(GetFile(path));
    }
    return seeds;
}
