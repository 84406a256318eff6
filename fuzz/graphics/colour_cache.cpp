// Colour-cache files of a bitmap font: a font saves its colour atlases to a
// folder, the input takes the place of a cache file, and the font loads its
// caches back and draws with them.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_font_builders.h"
#include "graphics/dib_font.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/files.h"

#include <QFile>

using namespace mirelo;

namespace {

platform::TTempFolder& Folder()
{
    static platform::TTempFolder folder(QStringLiteral("mirelo-fuzz-cache"));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    test::TGpuCanvasScope gpu(false);
    test::TSyntheticFont shape;
    shape.AtlasWidth = 64;
    auto font = test::BuildSyntheticFont(shape);
    font->SetFontColor(0x000080); // tints the loaded atlas
    font->SetFontColor(0x008000); // a second colour item
    font->SaveCaches(Folder().Path());
    for (const auto& item : font->ColorItems()) {
        if (item->CacheFile().isEmpty())
            continue;
        QFile out(item->CacheFile());
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    font->LoadCaches(Folder().Path());
    font->SetFontColor(0x000080);
    TRecordingCanvas canvas(64, 16);
    font->DrawText(&canvas, TRectF { 0, 0, 64, 16 }, u"Ab", 2, TDibFontDrawTextOptions {});
    font->TextWidth(QStringLiteral("Ab"));
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    test::TGpuCanvasScope gpu(false);
    test::TSyntheticFont shape;
    shape.AtlasWidth = 64;
    auto font = test::BuildSyntheticFont(shape);
    font->SetFontColor(0x000080);
    font->SetFontColor(0x008000);
    std::vector<QByteArray> seeds;
    for (const auto& item : font->ColorItems()) {
        QByteArray png;
        if (item->Bitmap() && item->Bitmap()->Encode(png, "PNG"))
            seeds.push_back(png);
    }
    return seeds;
}
