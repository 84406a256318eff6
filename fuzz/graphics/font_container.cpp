// Font containers: register every package of a container file with the font
// manager, then ask it for fonts of every family.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_font_builders.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"

#include <QFile>
#include <QTemporaryDir>

using namespace mirelo;

namespace {

// One folder for the whole process, shared by inputs and seeds; QTemporaryDir removes it when the
// static is destroyed at exit.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    // An unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    // True only when the whole array was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QString file = Folder().filePath(QStringLiteral("fuzz.cpf"));
    // An input that cannot be written to disk is not tested.
    if (!WriteFile(file, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    TDibFontManager manager;
    manager.RegisterFromContainer(file);
    QStringList names;
    manager.GetFontList(names);
    // At most six families, each at sizes 1, 11 and 40, bold above 10.
    for (const QString& name : names.mid(0, 6)) {
        for (int32_t s : { 1, 11, 40 }) {
            // The same font is asked for twice, so the manager gets a second request for one it
            // has already created; both results are given back, even when null.
            TDibFont* font = manager.CreateFont(name, s, s > 10, false);
            TDibFont* again = manager.CreateFont(name, s, s > 10, false);
            if (font)
                font->TextWidth(QStringLiteral("Ab"));
            manager.DeleteFont(font);
            manager.DeleteFont(again);
        }
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    // Each package font has height s and baseline s - 1; its first 64 slots are 2 wide and all
    // others zero-width.
    auto font = [](uint16_t s) {
        test::TSyntheticFont shape;
        shape.Height = int16_t(s);
        shape.Baseline = int16_t(s - 1);
        shape.AtlasWidth = 64;
        shape.Width = [](int slot) -> uint16_t { return slot < 64 ? 2 : 0; };
        return test::TPackageFont { s, false, false, test::SyntheticFontBytes(shape) };
    };
    const QString a = Folder().filePath(QStringLiteral("seed-a.dfp"));
    const QString b = Folder().filePath(QStringLiteral("seed-b.dfp"));
    // Package a carries a family string of two names joined by ';'.
    WriteFile(a, test::PackageBytes(QStringLiteral("Alpha;Arial"), { font(4), font(6) }));
    WriteFile(b, test::PackageBytes(QStringLiteral("Beta"), { font(5) }));
    std::vector<QByteArray> seeds;
    const QString container = Folder().filePath(QStringLiteral("seed.cpf"));
    // Both containers are written to the same path, so each is read back right after it is
    // created; the second holds only package b.
    if (TDibFontManager::CreateContainer(container, { a, b }))
        seeds.push_back(ReadFile(container));
    if (TDibFontManager::CreateContainer(container, { b }))
        seeds.push_back(ReadFile(container));
    return seeds;
}
