// Memo readers: ReadMemoPicture, ReadMemoText and ReadMemoBitmap over a memo
// of a table, and their byte-level halves for every memo kind they read.
// The first input byte is the memo kind stored in the table, the rest the
// memo's data.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_test_support.h"
#include "graphics/vx_dib_obj.h"
#include "graphics/vx_memo.h"
#include "odf/odf_file.h"
#include "odf/odf_types.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/files.h"

#include <memory>

using namespace mirelo;

namespace {

platform::TTempFolder& Folder()
{
    static platform::TTempFolder folder(QStringLiteral("mirelo-fuzz-memo"));
    return folder;
}

// One table of one record with the memo field M, kept for the whole run.
TODFFile* Table()
{
    static std::unique_ptr<TODFFile> table = [] {
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfString, QStringLiteral("NAME"), 8, 0);
        s->Add(odfMemo, QStringLiteral("M"), 0, 0);
        s->UpdatePosition();
        auto t = TODFFile::CreateNew(Folder().FilePath(QStringLiteral("memo.odf")), std::move(s));
        if (t && t->State() == 0 && t->AppendBlank())
            return t;
        return std::unique_ptr<TODFFile>();
    }();
    return table.get();
}

const uint8_t kKinds[] = { kMemoAnsiText, kMemoDib, kMemoPictureFile, kMemoUnicodeText, kMemoDex, kMemoPictureFileAlt };

void ReadAll(uint8_t kind, const QByteArray& data)
{
    try {
        MemoBytesToPicture(kind, data);
    } catch (const Exception&) {
    }
    MemoBytesToText(kind, data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    if (size == 0)
        return 0;
    const uint8_t kind = data[0];
    const QByteArray memo(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The data as every kind the readers know.
    for (uint8_t k : kKinds)
        ReadAll(k, memo);
    try {
        MemoBytesToBitmap(memo);
    } catch (const Exception&) {
    }
    // Through a table, as stored.
    if (TODFFile* table = Table()) {
        table->Go(1);
        if (table->SaveToMemo(u"M", memo.constData(), uint32_t(memo.size()), kind) == 0) {
            try {
                ReadMemoPicture(table, u"M");
            } catch (const Exception&) {
            }
            ReadMemoText(table, u"M");
            try {
                ReadMemoBitmap(table, u"M");
            } catch (const Exception&) {
            }
        }
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    auto bm = test::MakeBitmap(12, 7, test::Mixed);
    auto seed = [](uint8_t kind, const QByteArray& bytes) { return QByteArray(1, char(kind)) + bytes; };
    std::vector<QByteArray> seeds;
    QByteArray png;
    bm->Encode(png, "PNG");
    QByteArray bmp;
    bm->Encode(bmp, "BMP");
    QByteArray jpg;
    bm->Encode(jpg, "JPG");
    seeds.push_back(seed(kMemoPictureFile, png));
    seeds.push_back(seed(kMemoPictureFileAlt, jpg));
    seeds.push_back(seed(kMemoDib, bmp.mid(14)));
    TDibObject dib(true);
    dib.AssignBitmap(std::make_unique<TBitmap>(*bm));
    QByteArray block;
    dib.SaveDexToBuffer(block, 100);
    seeds.push_back(seed(kMemoDex, block));
    seeds.push_back(seed(kMemoAnsiText, QByteArray("Xin ch\xE0o\0rest", 13)));
    seeds.push_back(seed(kMemoUnicodeText, fuzz::BytesFromUtf16(QStringLiteral("Ti\u1EBFng Vi\u1EC7t"))));
    return seeds;
}
