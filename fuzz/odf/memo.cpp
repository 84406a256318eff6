// Memo files. Input: a memo reference (u32 position, u32 size) and the memo
// file's bytes. The chain operations run on the bytes in memory; then the
// table of the seed set reads, replaces and deletes that memo in the file.

#include "fuzz_support.h"
#include "odf_fuzz_common.h"

#include "odf/odf_memo.h"
#include "platform/exceptions.h"

using namespace mirelo;
using namespace mirelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    uint32_t position, length;
    std::memcpy(&position, data, 4);
    std::memcpy(&length, data + 4, 4);
    const QByteArray memo(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));

    try {
        TMemoryStream s(memo);
        QByteArray buffer(4096, '\0');
        ReadMemo(s, buffer.data(), uint32_t(buffer.size()), position, length);
        TMemoryStream out;
        CopyMemoToStream(s, out, position, std::min<uint32_t>(length, 1 << 20));
        MemoIsContiguous(s, position, length);
        uint32_t written = 100;
        const uint32_t first = RewriteMemo(s, position, QByteArray(100, 'n').constData(), written);
        ReadMemo(s, buffer.data(), uint32_t(buffer.size()), first, written);
        FreeMemoChain(s, first);
    } catch (const EStreamError&) {
        // a header cut short
    }

    const TSeedTable& seed = SeedTable();
    const QString path = FilePath("m.odf");
    PutFile(path, seed.Table);
    PutFile(FilePath("m.odm"), memo);
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    t->Go(1);
    t->Setfm(u"NOTE", { 1, 0, position, length });
    uint32_t got = 0;
    (void)t->ReadFromMemo(u"NOTE", &got);
    TMemoryStream out;
    (void)t->ReadMemoToStream(&out, u"NOTE");
    (void)t->IsMemoContiguous(u"NOTE");
    const QByteArray fresh(70, 'f');
    if (t->SaveToMemo(u"NOTE", fresh.constData(), uint32_t(fresh.size()), 1) == 0)
        (void)t->ReadFromMemo(u"NOTE");
    t->Go(3);
    t->DeleteMemo(u"NOTE");
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    // References to the chains the seed table's records hold.
    const TSeedTable& seed = SeedTable();
    std::vector<QByteArray> seeds;
    const int offset = int(uint16_t(seed.Table[20]) | (uint16_t(uint8_t(seed.Table[21])) << 8));
    const int recordSize = int(uint8_t(seed.Table[22]) | (uint8_t(seed.Table[23]) << 8));
    const int memoField = 1 + 12 + 1 + 1 + 2 + 2 + 4 + 6 + 1 + 4;
    for (int r : { 0, 2, 3 }) {
        const QByteArray ref = seed.Table.mid(offset + r * recordSize + memoField + 2, 8);
        seeds.push_back(ref + seed.Memo);
    }
    return seeds;
}
