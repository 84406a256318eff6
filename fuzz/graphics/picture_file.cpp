// Picture files: TDibObject::LoadFromFile and CreateFromFile (under a picture
// name and a DEX name), MakeFramesFromFiles, and the strip set's
// AddBitmapFromFile and LoadBitmapFromSequence.

#include "fuzz_support.h"

#include "../../tests/graphics/budget_builders.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/files.h"

#include <QFile>

using namespace mirelo;

namespace {

// The folder is made once per process, and every input overwrites the same two files inside it.
platform::TTempFolder& Folder()
{
    static platform::TTempFolder folder(QStringLiteral("mirelo-fuzz-picture"));
    return folder;
}

// Truncates any earlier file and writes every byte; returns false if the open fails or the write
// comes up short.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString picture = Folder().FilePath(QStringLiteral("input.png"));
    // The same bytes under a second extension, so CreateFromFile is tried under both the picture
    // name and the DEX name.
    const QString dex = Folder().FilePath(QStringLiteral("input.KQI"));
    // If either write fails, the input is skipped, since the loaders would otherwise read what an
    // earlier input left in that file.
    if (!WriteFile(picture, bytes) || !WriteFile(dex, bytes))
        return 0;
    try {
        TDibObject dib(true);
        dib.LoadFromFile(picture);
    } catch (const Exception&) {
    }
    for (const QString& name : { picture, dex }) {
        try {
            TDibObject::CreateFromFile(name, false);
        } catch (const Exception&) {
        }
    }
    // The picture appears twice with a file that does not exist between them, so the frame and
    // sequence loaders meet an unopenable file in the middle of the list.
    const QStringList files { picture, Folder().FilePath(QStringLiteral("missing.png")), picture };
    TDibObject frames;
    frames.MakeFramesFromFiles(&files);
    TLargeImage set(64);
    set.AddBitmapFromFile(picture, true);
    set.LoadBitmapFromSequence(files, false);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    auto bm = test::MakeBitmap(70, 9, test::Mixed);
    std::vector<QByteArray> seeds;
    // The same 70 x 9 bitmap becomes three seeds, encoded as PNG, JPG and BMP; a DEX block at
    // quality 100 and an RLE BMP from the test builders follow.
    for (const char* format : { "PNG", "JPG", "BMP" }) {
        QByteArray bytes;
        bm->Encode(bytes, format);
        seeds.push_back(bytes);
    }
    TDibObject dib;
    dib.AssignBitmap(std::make_unique<TBitmap>(*bm));
    QByteArray block;
    dib.SaveDexToBuffer(block, 100);
    seeds.push_back(block);
    seeds.push_back(test::RleBmpDeclaring(3, 2));
    return seeds;
}
