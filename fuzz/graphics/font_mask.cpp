// Font atlases from picture files (font editing): the glyph, outline and
// shadow atlases of TDibFont, then measured, recoloured and written.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_font_builders.h"
#include "../../tests/graphics/dib_test_support.h"
#include "graphics/dib_font.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/stream.h"

#include <QFile>

using namespace mirelo;

namespace {

// One temporary folder for the process, reused by every input.
platform::TTempFolder& Folder()
{
    static platform::TTempFolder folder(QStringLiteral("mirelo-fuzz-mask"));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    // Every input is written to the same file; its name ends in .png, but the content may be any
    // format.
    const QString file = Folder().FilePath(QStringLiteral("mask.png"));
    {
        QFile out(file);
        // A failed or short write skips the input.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    test::TGpuCanvasScope gpu(false);
    test::TSyntheticFont shape;
    shape.AtlasWidth = 64;
    auto font = test::BuildSyntheticFont(shape);
    // The same file is offered as the glyph, the outline and the shadow atlas.
    font->LoadFontImage(file);
    font->LoadOutlineImage(file);
    font->LoadShadowImage(file);
    font->SetFontColor(0x3366CC);
    font->SetOutlineColor(0x102030);
    // The text includes a character outside Latin-1, measured after both colours are set.
    font->TextWidth(QStringLiteral("Ab\u1EA0"));
    TMemoryStream s;
    // The result of the save is ignored: only that it runs over the loaded atlases matters.
    font->SaveToStream(s);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    // One 64 x 20 bitmap, encoded as PNG, BMP and JPG, gives three seeds of the same picture.
    auto bm = test::MakeBitmap(64, 20, test::Mixed);
    for (const char* format : { "PNG", "BMP", "JPG" }) {
        QByteArray bytes;
        bm->Encode(bytes, format);
        seeds.push_back(bytes);
    }
    return seeds;
}
