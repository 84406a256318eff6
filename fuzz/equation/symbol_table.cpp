// Symbol tables: the bytes as "Symbols.oda" in the executable's folder, read
// through the symbol outlines: the count, and symbols 0 to 4 at 12 points
// (a table that does not open gives the built-in dot).

#include "fuzz_support.h"

#include "equation/geometry.h"
#include "equation/symbol_object.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "odf/odf_types.h"
#include "platform/paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

using namespace mirelo;

namespace {

// The temporary folder is made once, and the executable folder is pointed at it only on the first
// call, so the symbol table path lands inside it; the returned path ends with a slash.
QString Folder()
{
    static QTemporaryDir dir;
    static const bool set = [] {
        platform::SetExecutableFolderForTesting(dir.path());
        return true;
    }();
    (void)set;
    return dir.path() + u'/';
}

void PutFile(const QString& path, const QByteArray& bytes)
{
    // An existing file is truncated; if the open fails, nothing is written and no error is
    // reported.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Called first so the executable folder is set before SymbolsFilePath is asked for.
    Folder();
    PutFile(SymbolsFilePath(), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The reset comes after the new file is written, so the reads below meet this input's table.
    ResetODFAreaTableForTesting();
    (void)TSymbolObject::GetSymbolCount();
    // Symbols 0 to 4 inclusive, five in all, at size 12; a height or baseline that is not finite
    // aborts, so the fuzzer reports it.
    for (int32_t i = 0; i <= 4; ++i) {
        TSymbolObject s(i, 12);
        if (!std::isfinite(s.Height()) || !std::isfinite(s.Baseline()))
            std::abort();
        s.AlignOriginToZero();
        TPathDataEx ex;
        // Exceptions from PathFrom are swallowed, so only crashes and aborts count as findings.
        try {
            ex.PathFrom(s.Path());
        } catch (const std::exception&) {
        }
        (void)TSymbolObject::GetPathDataBuffer(s.Path());
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const QString folder = Folder();
    const QString table = folder + QStringLiteral("seed.odf");
    const QString archive = folder + QStringLiteral("seed.oda");
    {
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfMemo, QStringLiteral("Data"), 0, 0);
        s->Add(odfDouble, QStringLiteral("Height"), 0, 2);
        s->Add(odfReal, QStringLiteral("Baseline"), 0, 3);
        s->UpdatePosition();
        auto t = TODFFile::CreateNew(table, std::move(s));
        const char* outlines[] = { "M0,0 L100,0 L100,200 L0,200 Z ", "M0,0 C0,100 100,100 100,0 Z ", "M10,10 Q50,-20 90,10 T170,10 Z" };
        // The three records get heights 100, 125 and 150, with baselines of 0.8 times each: 80,
        // 100 and 120.
        double height = 100;
        for (const char* o : outlines) {
            t->AppendBlank();
            t->SaveToMemo(u"Data", o, uint32_t(std::strlen(o)), 1);
            t->Setfe(u"Height", height);
            t->Setfr(u"Baseline", height * 0.8);
            height += 25;
        }
        t->CreateArchive(archive);
    }
    QFile f(archive);
    if (f.open(QIODevice::ReadOnly))
        seeds.push_back(f.readAll());
    // Reset again so that no table built while seeding stays in place for the first input.
    ResetODFAreaTableForTesting();
    return seeds;
}
