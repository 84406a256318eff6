// Searching a table with a two-condition expression against SQLite on the
// same N records (100,000 unless --records=N or MIRELO_BENCH_RECORDS says
// otherwise; an amount from 0 to 999 in a scattered order and a done flag
// on every third record).
//
// - Table: opened read-only, Find("(AMOUNT>500)&DONE") then FindNext until
//   it answers 0, each found position checksummed, closed.
// - SQLite: the database opened read-only, SELECT rowid ... WHERE amount >
//   500 AND done (no index, a scan like the table's), each rowid
//   checksummed, closed.
//
// Rowids and positions both count the records from 1 in the order they
// were written, so the two checksums must agree. Both sides keep a page
// cache of 64 MiB. The sides run alternately in rounds; the ratio is table
// time / SQLite time in wall time (below 1 the table is faster).

#include "odf/odf_file.h"
#include "odf/odf_types.h"

#include "bench_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace mirelo;
using mirelo::bench::RecordResult;
using mirelo::bench::TChecksum;

namespace {

int kRecords = 100000; // set once from the arguments

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString OdfPath(const char* name) { return Folder().path() + u'/' + QString::fromLatin1(name); }
std::string SqlitePath(const char* name) { return OdfPath(name).toStdString(); }

// Record i (0-based).
double Amount(int i) { return double((int64_t(i) * 7919 + 13) % 1000); }
bool Done(int i) { return i % 3 == 0; }

int64_t ExpectedMatches()
{
    int64_t n = 0;
    for (int i = 0; i < kRecords; ++i)
        n += Amount(i) > 500 && Done(i);
    return n;
}

const QString& OdfData()
{
    static const QString path = [] {
        const QString p = OdfPath("data.odf");
        QFile::remove(p);
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfString, QStringLiteral("NAME"), 20, 0);
        s->Add(odfDouble, QStringLiteral("AMOUNT"), 10, 2);
        s->Add(odfLogical, QStringLiteral("DONE"), 1, 0);
        s->UpdatePosition();
        auto t = TODFFile::CreateNew(p, std::move(s));
        TStructItem* name = t->GetStructOfName(u"NAME");
        TStructItem* amount = t->GetStructOfName(u"AMOUNT");
        TStructItem* done = t->GetStructOfName(u"DONE");
        for (int i = 0; i < kRecords; ++i) {
            t->AppendBlank();
            name->Setfs(("Learner " + std::to_string(i)).c_str());
            amount->Setfe(Amount(i));
            done->Setflog(Done(i));
        }
        return p;
    }();
    return path;
}

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

const std::string& SqliteData()
{
    static const std::string path = [] {
        const std::string p = SqlitePath("data.db");
        std::remove(p.c_str());
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        Exec(db, "PRAGMA synchronous = OFF");
        Exec(db, "CREATE TABLE t(name TEXT, amount REAL, done INTEGER)");
        Exec(db, "BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < kRecords; ++i) {
            const std::string name = "Learner " + std::to_string(i);
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 2, Amount(i));
            sqlite3_bind_int(insert, 3, Done(i) ? 1 : 0);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec(db, "COMMIT");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

void Find_Odf(benchmark::State& state)
{
    const QString& path = OdfData();
    const QString expression = QStringLiteral("(AMOUNT>500)&DONE");
    int64_t found = 0;
    uint64_t result = 0;
    for (auto _ : state) {
        auto t = TODFFile::Create(path, fmOpenRead);
        TChecksum sum;
        found = 0;
        for (uint32_t p = t->Find(expression); p != 0; p = t->FindNext()) {
            sum.AddValue(int64_t(p));
            ++found;
        }
        result = sum.Value;
    }
    if (found != ExpectedMatches())
        state.SkipWithError("the search found a wrong number of records");
    RecordResult("Find_Odf", result);
}

void Find_Sqlite(benchmark::State& state)
{
    const std::string& path = SqliteData();
    int64_t found = 0;
    uint64_t result = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        Exec(db, "PRAGMA cache_size = -65536");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE amount > 500 AND done ORDER BY rowid", -1, &st, nullptr);
        TChecksum sum;
        found = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum.AddValue(int64_t(sqlite3_column_int64(st, 0)));
            ++found;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        result = sum.Value;
    }
    if (found != ExpectedMatches())
        state.SkipWithError("the query found a wrong number of records");
    RecordResult("Find_Sqlite", result);
}

} // namespace

int main(int argc, char** argv)
{
    kRecords = mirelo::bench::TakeRecordCount(argc, argv, kRecords);
    benchmark::Initialize(&argc, argv);
    using mirelo::bench::RegisterAlternating;
    const auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    RegisterAlternating("Find_Odf", Find_Odf, "Find_Sqlite", Find_Sqlite, 7, configure);
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d records, %lld found; table time / SQLite time (below 1: the table is faster)\n", kRecords,
        static_cast<long long>(ExpectedMatches()));
    const std::string size = kRecords == 100000 ? "" : "@" + std::to_string(kRecords);
    const bool ok = reporter.PrintComparison("odf_find" + size, "two-condition search", "Find_Odf", "Find_Sqlite");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
