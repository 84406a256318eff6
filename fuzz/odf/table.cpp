// Table files: open the bytes as a table (with the seed memo file beside
// it), read every record, field and memo; then open it for writing, append,
// insert, flag and remove records, and read the result again.

#include "fuzz_support.h"
#include "odf_fuzz_common.h"

using namespace mirelo;
using namespace mirelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TSeedTable& seed = SeedTable();
    const QString path = FilePath("t.odf");
    PutFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    PutFile(FilePath("t.odm"), seed.Memo);
    {
        auto t = TODFFile::Create(path, fmOpenRead);
        ReadEverything(*t);
    }
    {
        auto t = TODFFile::Create(path, fmOpenReadWrite);
        if (t->AppendBlank() && t->FieldCount() > 0)
            t->Fields(0)->SetDataString(QStringLiteral("appended text"));
        t->Go(1);
        t->InsertBlank();
        t->Go(2);
        t->SetDeleted(true);
        t->Go(t->Reccount());
        t->Remove();
        t->Flush();
    }
    auto t = TODFFile::Create(path, fmOpenRead);
    ReadEverything(*t);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    return { SeedTable().Table, SeedV2Table(false), SeedV2Table(true) };
}
