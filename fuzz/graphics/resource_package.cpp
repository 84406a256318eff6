// Resource packages: open the bytes as a package file and read every entry.

#include "fuzz_support.h"

#include "../../tests/graphics/dex_builders.h"
#include "graphics/resource_file.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <QFile>
#include <QTemporaryDir>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    // Static, so the folder lives for the whole run; each input overwrites GUI.rsf inside it.
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("GUI.rsf"));
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The validity check runs on any bytes, and the package is opened whatever the check answers.
    TKRVResourceFile::IsValidResourceFile(name);
    TKRVResourceFile pkg(name);
    // Ids run from 0 through Count() + 1, so at least one id past the count is requested; 1001
    // caps the loop whatever Count() returns.
    for (int32_t id = 0; id <= pkg.Count() + 1 && id <= 1001; ++id) {
        (void)pkg.Resources(id);
        try {
            pkg.GetDibObject(id);
        } catch (const Exception&) {
        }
        QString entryName;
        uint32_t dataSize = 0;
        pkg.GetResourceData(id, entryName, &dataSize);
        // A null stream is skipped; otherwise up to 8 bytes are read from the entry.
        if (TStream* s = pkg.GetResourceDataStream(id)) {
            char buf[8];
            s->Read(buf, sizeof buf);
        }
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    TBitmap bm(4, 4);
    bm.Clear(0x80FF0000u);
    TDibObject dib;
    dib.BorrowBitmap(bm);
    QByteArray png, jpeg;
    dib.SaveDexToBuffer(png, 100);
    dib.SaveDexToBuffer(jpeg, 50);
    // The entries' ids are out of order, one payload is empty, and two are DEX blocks of one
    // picture at qualities 100 and 50.
    const std::vector<test::TPackageEntry> entries {
        { 0, png, { 1, 2, 3, 4 }, {} },
        { 2, QByteArray("row 1;row 2"), {}, "keys" },
        { 1, jpeg, {}, {} },
        { 3, QByteArray(), {}, "nothing" },
    };
    // The package is built twice, the second time with the builder's flag set.
    return { test::BuildResourcePackage(entries), test::BuildResourcePackage(entries, true) };
}
