// A table stored inside a larger file: input is a u32 offset, then the
// container's bytes. The table found at that offset is opened read-only
// (OpenInFile) and every record, field and memo read.

#include "fuzz_support.h"
#include "odf_fuzz_common.h"

using namespace mirelo;
using namespace mirelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t offset;
    std::memcpy(&offset, data, 4);
    const QString path = FilePath("c.bin");
    PutFile(path, QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4)));
    PutFile(FilePath("c.odm"), SeedTable().Memo);
    auto t = TODFFile::OpenInFile(path, int64_t(offset));
    ReadEverything(*t);
    if (t->Reccount() > 0) {
        // A read-only table refuses every write; the file stays as it is.
        t->Go(1);
        (void)t->AppendBlank();
        t->SetDeleted(true);
        (void)t->SaveToMemo(u"NOTE", "x", 1, 1);
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    // Our tables behind a prefix of other bytes, and at the start.
    std::vector<QByteArray> seeds;
    auto withOffset = [](uint32_t offset, const QByteArray& container) {
        QByteArray input(4, '\0');
        std::memcpy(input.data(), &offset, 4);
        return input + container;
    };
    const QByteArray prefix(333, '\x5A');
    for (const QByteArray& table : { SeedTable().Table, SeedV2Table(false), SeedV2Table(true) }) {
        seeds.push_back(withOffset(0, table));
        seeds.push_back(withOffset(uint32_t(prefix.size()), prefix + table + QByteArray("trailer")));
    }
    return seeds;
}
