// Font packages (".dfp"): the directory, one font by size and style straight
// from the package, and the font manager's registry over a folder holding it.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_font_builders.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <QFile>
#include <QTemporaryDir>

using namespace mirelo;

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Families come from the registry, with "Arial" appended even if no package names it; the first
// four names are tried at sizes 0, 12 and 30, once plain and once bold italic.
void UseManager(TDibFontManager& manager)
{
    QStringList names;
    manager.GetFontList(names);
    names.push_back(QStringLiteral("Arial"));
    for (const QString& name : names.mid(0, 4)) {
        QStringList sizes;
        manager.GetSizeListOfFont(name, sizes);
        for (int32_t size : { 0, 12, 30 }) {
            TDibFont* a = manager.CreateFont(name, size, false, false);
            TDibFont* b = manager.CreateFont(name, size, true, true);
            // Only the plain font is measured; both results are given back, including null ones.
            if (a)
                a->TextWidth(QStringLiteral("Ab"));
            manager.DeleteFont(a);
            manager.DeleteFont(b);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        TMemoryStream s(bytes);
        TDibFontPackageDirectory dir;
        // The directory is read from its own stream, and its result is ignored.
        ReadDibFontPackageDirectory(s, dir);
    }
    for (int32_t size : { 0, 12 }) {
        // A fresh stream for each pass, so each read starts at offset 0; size 0 is asked for
        // plain, size 12 bold.
        TMemoryStream s(bytes);
        try {
            if (auto font = LoadDibFontFromPackage(s, size, size != 0, false))
                font->TextWidth(QStringLiteral("Ab"));
        } catch (const Exception&) {
        }
    }
    // The same bytes as a package file in a folder of its own.
    const QString file = Folder().filePath(QStringLiteral("fuzz.dfp"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return 0;
    // The file is closed before it is opened again by name, so the bytes are written out.
    out.close();
    try {
        LoadDibFontFromPackage(file, QStringLiteral("12b"));
    } catch (const Exception&) {
    }
    TDibFontManager manager;
    // The folder holds only fuzz.dfp from this target, so the registry sees just this input as a
    // package.
    manager.AutoRegisterPackages(Folder().path());
    UseManager(manager);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    // Height is half the point size and baseline one less: s = 12 gives height 6 and baseline 5.
    // The first 96 slots are 2 wide.
    auto sized = [](uint16_t s, bool bold, bool italic) {
        test::TSyntheticFont shape;
        shape.PointSize = s;
        shape.Height = int16_t(s / 2);
        shape.Baseline = int16_t(s / 2 - 1);
        shape.AtlasWidth = 96;
        shape.Width = [](int slot) -> uint16_t { return slot < 96 ? 2 : 0; };
        return test::TPackageFont { s, bold, italic, test::SyntheticFontBytes(shape) };
    };
    std::vector<QByteArray> seeds;
    // Two size-12 entries that differ only in bold, plus a size-10 entry.
    seeds.push_back(test::PackageBytes(
        QStringLiteral("Serif;Arial"), { sized(12, false, false), sized(12, true, false), sized(10, false, false) }));
    // A font in the older layout, stored inside a package as bold italic.
    seeds.push_back(test::PackageBytes(QStringLiteral("Old"), { { 8, true, true, test::OldFontBytes(2, {}) } }));
    // A package with no fonts.
    seeds.push_back(test::PackageBytes(QStringLiteral("Empty"), {}));
    return seeds;
}
