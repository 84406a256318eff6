// Index files (both header forms): open the bytes in place, inside a larger
// file and loaded into memory, read every entry, change the loaded copy, then
// use them as the index of the seed table: visit every position, seek every
// way, remove and append records, and archive the table in index order.

#include "fuzz_support.h"
#include "odf_fuzz_common.h"

#include "odf/odf_index.h"
#include "platform/exceptions.h"

#include <cstring>

using namespace mirelo;
using namespace mirelo::fuzz;

namespace {

void ReadEntries(TODFIndex& index)
{
    const uint32_t count = std::min<uint32_t>(index.Count(), 5000);
    for (uint32_t i = 0; i <= count + 1; ++i)
        (void)index.RecordAt(i);
    (void)index.FieldName();
    (void)index.Skip(2);
    (void)index.Skip(UINT32_MAX);
}

void SeekEveryWay(TODFFile& t)
{
    (void)t.Seek("abc");
    (void)t.ISeek("ABC");
    (void)t.SeekNear("a");
    (void)t.ISeekNear("a-");
    (void)t.Seek(u"Vi\u1EC7t");
    (void)t.SeekNear(u"V");
    (void)t.Seek(QStringLiteral("abc"));
    (void)t.SeekNear(QStringLiteral("t"));
    (void)t.Seek(-2.0);
    (void)t.Seek(1e300);
    (void)t.SeekDate(TODFDate { 2022, 2, 28 }.ToDate());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FilePath("i.idx");
    PutFile(path, bytes);
    {
        auto index = TODFIndex::Open(path);
        ReadEntries(*index);
        index->InsertAt(1, 5); // read in place: refused
        index->RemoveAt(1);
    }
    {
        auto sub = TODFIndex::OpenSub(path, 3);
        ReadEntries(*sub);
    }
    try {
        auto loaded = TODFIndex::Load(path);
        loaded->InsertAt(1, 9);
        loaded->InsertAt(loaded->Count() + 1, 2);
        loaded->RemoveAt(2);
        ReadEntries(*loaded);
    } catch (const EStreamError&) {
    }

    const TSeedTable& seed = SeedTable();
    PutFile(FilePath("i.odf"), seed.Table);
    PutFile(FilePath("i.odm"), seed.Memo);
    auto t = TODFFile::Create(FilePath("i.odf"), fmOpenReadWrite);
    for (bool inMemory : { false, true }) {
        t->SetIndex(path, inMemory);
        (void)t->GetIndexFieldType();
        ReadEverything(*t);
        SeekEveryWay(*t);
        t->Go(2);
        t->Remove();
        if (t->AppendBlank()) {
            t->Setfs(u"NAME", "abd");
            (void)t->UpdateStrIndex(QStringLiteral("abd"));
        }
    }
    if (t->CreateArchive(FilePath("i.oda"))) {
        t.reset();
        auto a = TODFFile::Create(FilePath("i.oda"), fmOpenRead);
        SeekEveryWay(*a);
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    const TSeedTable& seed = SeedTable();
    std::vector<QByteArray> seeds;
    PutFile(FilePath("s.odf"), seed.Table);
    PutFile(FilePath("s.odm"), seed.Memo);
    {
        auto t = TODFFile::Create(FilePath("s.odf"), fmOpenReadWrite);
        struct TBuild {
            const char* Field;
            TIndexOptions Options;
        };
        for (const TBuild& b : { TBuild { "NAME", 0 }, TBuild { "NAME", idxo_CaseSensitive | idxo_Advanced },
                 TBuild { "WIDE", idxo_Advanced }, TBuild { "WIDE", idxo_CaseSensitive }, TBuild { "LI", 0 },
                 TBuild { "DAY", 0 }, TBuild { "OK", 0 } }) {
            const QString path = FilePath("seed.idx");
            if (t->IndexOn(QString::fromLatin1(b.Field), path, b.Options) == 0) {
                t->RemoveIndex(); // closes the index file
                seeds.push_back(GetFile(path));
            }
        }
    }
    // The old 15-byte form: the field name, the count, the entries.
    QByteArray old(15, '\0');
    std::memcpy(old.data(), "NAME", 4);
    const uint32_t entries[] = { 3, 1, 4, 2 };
    const uint32_t count = 4;
    std::memcpy(old.data() + 11, &count, 4);
    old.append(reinterpret_cast<const char*>(entries), sizeof(entries));
    seeds.push_back(old);
    return seeds;
}
