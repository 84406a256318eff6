// Index files against SQLite on the same N records (100,000 unless
// --records=N or MIRELO_BENCH_RECORDS says otherwise; a 20-byte text key and
// a number; the keys are unique and stored in a shuffled order).
//
// - Build: the table opened, an index built on the text key (ignoring case,
//   IndexOn), closed. SQLite: the database opened, CREATE INDEX on the same
//   column with COLLATE NOCASE, closed; the index is dropped again outside
//   the timing.
// - Seek: the table opened with its index read in place, 10,000 random keys
//   sought (Seek) and the number of each record read, closed. SQLite: the
//   database opened, one prepared SELECT of the number WHERE the key equals
//   the bound text (COLLATE NOCASE), answered from a covering index of the
//   key and the number, stepped for each key, inside one transaction, closed.
//
// The index builds record the keys in the order of the index each built (read
// through it outside the timing); the seeks checksum the numbers they found.
//
// Both sides hand their writes to the system without syncing the disk and
// keep a page cache of 64 MiB. Both checksum the numbers they found, and the
// checksums must agree. The sides run alternately in rounds; the ratios are
// table time / SQLite time in wall time (below 1 the table is faster).

#include "odf/odf_file.h"
#include "odf/odf_index.h"
#include "odf/odf_types.h"

#include "bench_support.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace mirelo;
using mirelo::bench::RecordResult;
using mirelo::bench::TChecksum;

namespace {

int kRecords = 100000; // set once from the arguments
constexpr int kSeeks = 10000;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString OdfPath(const char* name) { return Folder().path() + u'/' + QString::fromLatin1(name); }
std::string SqlitePath(const char* name) { return OdfPath(name).toStdString(); }

// The key of record i (0-based): unique, in an order unrelated to i.
std::string Key(int i)
{
    char text[21];
    std::snprintf(text, sizeof(text), "Learner %08d", int((int64_t(i) * 7919 + 13) % kRecords));
    // 7919 is prime and no record count here is a multiple of it: the keys stay unique.
    return text;
}
double Number(int i) { return i * 1.25 + 0.5; }

const std::vector<std::string>& SoughtKeys()
{
    static const std::vector<std::string> keys = [] {
        std::mt19937 random(20240601);
        std::uniform_int_distribution<int> pick(0, kRecords - 1);
        std::vector<std::string> k(kSeeks);
        for (std::string& key : k) {
            key = Key(pick(random));
            // Half of them in another letter case: both sides ignore case.
            if (key.back() % 2 == 0)
                for (char& c : key)
                    c = char(std::toupper(uint8_t(c)));
        }
        return k;
    }();
    return keys;
}

// Tables

void WriteOdf(const QString& path)
{
    QFile::remove(path);
    auto s = std::make_unique<TODFStructure>();
    s->Add(odfString, QStringLiteral("NAME"), 20, 0);
    s->Add(odfDouble, QStringLiteral("AMOUNT"), 10, 2);
    s->UpdatePosition();
    auto t = TODFFile::CreateNew(path, std::move(s));
    TStructItem* name = t->GetStructOfName(u"NAME");
    TStructItem* amount = t->GetStructOfName(u"AMOUNT");
    for (int i = 0; i < kRecords; ++i) {
        t->AppendBlank();
        name->Setfs(Key(i).c_str());
        amount->Setfe(Number(i));
    }
}

const QString& OdfData()
{
    static const QString path = [] {
        const QString p = OdfPath("data.odf");
        WriteOdf(p);
        auto t = TODFFile::Create(p, fmOpenReadWrite);
        t->IndexOn(QStringLiteral("NAME"), OdfPath("data.idx"));
        return p;
    }();
    return path;
}

// SQLite

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

sqlite3* OpenSqlite(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA synchronous = OFF");
    Exec(db, "PRAGMA cache_size = -65536"); // 64 MiB, as much as the table's page cache
    return db;
}

void WriteSqlite(const std::string& path)
{
    std::remove(path.c_str());
    sqlite3* db = OpenSqlite(path);
    Exec(db, "CREATE TABLE t(name TEXT, amount REAL)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
        const std::string key = Key(i);
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, Number(i));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

const std::string& SqliteData()
{
    static const std::string path = [] {
        const std::string p = SqlitePath("data.db");
        WriteSqlite(p);
        sqlite3* db = OpenSqlite(p);
        // a covering index: the lookups read the number from the index itself
        Exec(db, "CREATE INDEX t_name ON t(name COLLATE NOCASE, amount)");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// Benchmarks

// The keys in the order of the table's index file, read through it.
uint64_t OdfKeyOrder(const QString& table, const QString& index)
{
    auto t = TODFFile::Create(table, fmOpenRead);
    if (!t->SetIndex(index, false))
        return 0;
    const TStructItem* name = t->GetStructOfName(u"NAME");
    TChecksum sum;
    const uint32_t count = t->Reccount();
    for (uint32_t i = 1; i <= count; ++i) {
        t->Go(i);
        const char* key = reinterpret_cast<const char*>(name->fs());
        sum.Add(key, strnlen(key, name->FieldSize()));
    }
    sum.AddValue(count);
    return sum.Value;
}

// The keys in the order of SQLite's index (named, so that a missing index
// fails the query).
uint64_t SqliteKeyOrder(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM t INDEXED BY t_name ORDER BY name COLLATE NOCASE", -1, &st, nullptr)
        != SQLITE_OK)
        return 0;
    TChecksum sum;
    uint32_t count = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum.Add(sqlite3_column_text(st, 0), size_t(sqlite3_column_bytes(st, 0)));
        ++count;
    }
    sqlite3_finalize(st);
    sum.AddValue(count);
    return sum.Value;
}

void Build_Odf(benchmark::State& state)
{
    static const bool made = (WriteOdf(OdfPath("build.odf")), true);
    (void)made;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(OdfPath("build.idx"));
        state.ResumeTiming();
        auto t = TODFFile::Create(OdfPath("build.odf"), fmOpenReadWrite);
        if (t->IndexOn(QStringLiteral("NAME"), OdfPath("build.idx")) != 0)
            state.SkipWithError("IndexOn failed");
    }
    RecordResult("Build_Odf", OdfKeyOrder(OdfPath("build.odf"), OdfPath("build.idx")));
}

void Build_Sqlite(benchmark::State& state)
{
    static const bool made = (WriteSqlite(SqlitePath("build.db")), true);
    (void)made;
    uint64_t order = 0;
    for (auto _ : state) {
        sqlite3* db = OpenSqlite(SqlitePath("build.db"));
        if (sqlite3_exec(db, "CREATE INDEX t_name ON t(name COLLATE NOCASE)", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("CREATE INDEX failed");
        sqlite3_close(db);
        state.PauseTiming();
        db = OpenSqlite(SqlitePath("build.db"));
        order = SqliteKeyOrder(db);
        Exec(db, "DROP INDEX t_name");
        sqlite3_close(db);
        state.ResumeTiming();
    }
    RecordResult("Build_Sqlite", order);
}

void Seek_Odf(benchmark::State& state)
{
    const QString& path = OdfData();
    int64_t found = 0;
    uint64_t result = 0;
    for (auto _ : state) {
        auto t = TODFFile::Create(path, fmOpenRead);
        t->SetIndex(OdfPath("data.idx"), false);
        const TStructItem* amount = t->GetStructOfName(u"AMOUNT");
        TChecksum sum;
        found = 0;
        for (const std::string& key : SoughtKeys()) {
            if (t->Seek(key.c_str()) != 0) {
                sum.AddValue(amount->fe());
                ++found;
            }
        }
        result = sum.Value;
    }
    if (found != kSeeks)
        state.SkipWithError("a key was not found");
    RecordResult("Seek_Odf", result);
}

void Seek_Sqlite(benchmark::State& state)
{
    const std::string& path = SqliteData();
    int64_t found = 0;
    uint64_t result = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        Exec(db, "PRAGMA cache_size = -65536");
        Exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT amount FROM t WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr);
        TChecksum sum;
        found = 0;
        for (const std::string& key : SoughtKeys()) {
            sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) {
                sum.AddValue(sqlite3_column_double(st, 0));
                ++found;
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Exec(db, "COMMIT");
        sqlite3_close(db);
        result = sum.Value;
    }
    if (found != kSeeks)
        state.SkipWithError("a key was not found");
    RecordResult("Seek_Sqlite", result);
}

// Checks once that SQLite answers the lookups from its index.
bool SqliteUsesIndex()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(SqliteData().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN SELECT amount FROM t WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr);
    bool uses = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        uses = uses || (detail && std::strstr(detail, "USING COVERING INDEX t_name"));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return uses;
}

} // namespace

int main(int argc, char** argv)
{
    kRecords = mirelo::bench::TakeRecordCount(argc, argv, kRecords);
    benchmark::Initialize(&argc, argv);
    if (!SqliteUsesIndex())
        std::printf("warning: SQLite does not answer the lookups from its covering index\n");
    using mirelo::bench::RegisterAlternating;
    const auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    RegisterAlternating("Build_Odf", Build_Odf, "Build_Sqlite", Build_Sqlite, 5, configure);
    RegisterAlternating("Seek_Odf", Seek_Odf, "Seek_Sqlite", Seek_Sqlite, 5, configure);
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d records; table time / SQLite time (below 1: the table is faster)\n", kRecords);
    const std::string size = kRecords == 100000 ? "" : "@" + std::to_string(kRecords);
    bool ok = true;
    ok &= reporter.PrintComparison("odf_index_build" + size, "index build", "Build_Odf", "Build_Sqlite");
    ok &= reporter.PrintComparison("odf_key_seek" + size, "key seeks", "Seek_Odf", "Seek_Sqlite");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
