// odf_append_burst <table> <count>: creates a table, appends one record, then
// count more in a burst, each filled in, as a program writing results does.
// The burst lies between two calls access("/mirelo-append-burst/begin") and
// access("/mirelo-append-burst/end"), so that a trace of the program's system
// calls shows what the burst cost. Exits 0 when every append succeeded.

#include "odf/odf_file.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace mirelo;
    if (argc != 3)
        return 2;
    auto structure = std::make_unique<TODFStructure>();
    structure->Add(odfString, QStringLiteral("NAME"), 12, 0);
    structure->Add(odfLongInt, QStringLiteral("QTY"), 0, 0);
    structure->UpdatePosition();
    auto table = TODFFile::CreateNew(QString::fromLocal8Bit(argv[1]), std::move(structure));
    if (table->State() != 0)
        return 3;
    table.reset();
    table = TODFFile::Create(QString::fromLocal8Bit(argv[1]), fmOpenReadWrite);
    const int count = std::atoi(argv[2]);
    bool ok = table->State() == 0 && table->AppendBlank();
    ::access("/mirelo-append-burst/begin", F_OK);
    for (int i = 1; ok && i <= count; ++i) {
        ok = table->AppendBlank();
        table->Setfs(u"NAME", "learner");
        table->Setfl(u"QTY", i);
    }
    ::access("/mirelo-append-burst/end", F_OK);
    return ok ? 0 : 1;
}
