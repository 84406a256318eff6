// Zip archives from memory: any bytes extracted into a private folder, then
// the folder verified against them, with small caps so that a zip bomb stays
// cheap. Whatever happens, nothing may be written outside the folder.

#include "fuzz_support.h"

#include "platform/files.h"
#include "platform/zip_archive.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace mirelo::platform;
    static TTempFolder root(QStringLiteral("mirelo-fuzz-zip"));
    if (!root.Valid())
        std::abort();
    const QString folder = root.FilePath(QStringLiteral("volume"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TZipLimits limits;
    limits.MaxEntries = 200;
    limits.MaxTotalBytes = int64_t(8) << 20;
    const TZipResult extracted = ExtractZipData(bytes, folder, limits);
    const TZipResult verified = VerifyZipData(bytes, folder, limits);
    if (extracted.Ok() && !verified.Ok())
        std::abort();
    // Only the target folder may exist beside nothing else.
    const QStringList top = QDir(root.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (top.size() > 1 || (top.size() == 1 && top.front() != QStringLiteral("volume")))
        std::abort();
    QDir(folder).removeRecursively();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    using mirelo::platform::BuildZip;
    using mirelo::platform::TZipEntry;
    std::vector<QByteArray> seeds;
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += "Hello children, this is line " + QByteArray::number(i) + ".\n";
    seeds.push_back(BuildZip({ { QStringLiteral("User.gmf"), text } }));
    seeds.push_back(BuildZip({
        { QStringLiteral("Pictures/"), {} },
        { QStringLiteral("Pictures/cat.dex"), QByteArray(64, 'c') },
        { QStringLiteral("Sounds/a.mp3"), QByteArray() },
        { QStringLiteral("globals.gmf"), text.left(500) },
    }));
    return seeds;
}
