// Tables against SQLite on the same data: N records (100,000 unless
// --records=N or MIRELO_BENCH_RECORDS says otherwise) of a 20-byte text, a
// number with 2 decimals, a date and a logical value.
//
// - Append: a new table (a new database file with one table), every record
//   added and filled, closed. Both sides put every record into the file
//   before the call that adds it returns: the table writes each record
//   through; SQLite runs in autocommit mode (one transaction per INSERT)
//   with a write-ahead log and synchronous=OFF. Neither syncs the disk. The
//   same appends against SQLite in one transaction are printed beside (the
//   tables have no transactions, so the target is against autocommit).
// - Scan: the file opened, every field of every record read, closed. SQLite
//   steps one prepared SELECT.
// - Random: the file opened, 10,000 records read by number (the same
//   sequence for both), closed. SQLite binds a prepared SELECT by rowid.
//
// Both sides open the file for every timed run of a read benchmark, resolve
// their fields once (the table's field items, SQLite's prepared statements)
// and read texts in place; SQLite keeps a page cache of 64 MiB, as much as
// the table's. Every side checksums what it read (or, for Append, the file it
// wrote, read back outside the timing) and the two checksums must agree. The
// sides run alternately in rounds; the ratios are table time / SQLite time in
// wall time (below 1 the table is faster).

#include "odf/odf_file.h"
#include "odf/odf_types.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace mirelo;
using mirelo::bench::RecordResult;
using mirelo::bench::TChecksum;

namespace {

int gRecords = 100000;
constexpr int kRandomReads = 10000;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString OdfPath(const char* name) { return Folder().path() + u'/' + QString::fromLatin1(name); }
std::string SqlitePath(const char* name) { return (OdfPath(name)).toStdString(); }

// The data of record i (0-based).
void RecordText(int i, char (&text)[21]) { std::snprintf(text, sizeof(text), "learner %08d", i); }
double RecordNumber(int i) { return (i % 100000) * 1.25 + 0.5; }
TODFDate RecordDate(int i) { return { uint16_t(2000 + i % 25), uint8_t(1 + i % 12), uint8_t(1 + i % 28) }; }
bool RecordFlag(int i) { return i % 3 == 0; }

const std::vector<int>& RandomRecords()
{
    static const std::vector<int> records = [] {
        std::mt19937 random(20240531);
        std::uniform_int_distribution<int> pick(0, gRecords - 1);
        std::vector<int> r(kRandomReads);
        for (int& v : r)
            v = pick(random);
        return r;
    }();
    return records;
}

// One record's fields into a checksum, the same way for both sides.
void AddRow(TChecksum& sum, const char* text, size_t length, double amount, int32_t day, int32_t flag)
{
    sum.Add(text, length);
    sum.AddValue(amount);
    sum.AddValue(day);
    sum.AddValue(flag);
}

// Tables

void WriteOdf(const QString& path)
{
    QFile::remove(path);
    auto s = std::make_unique<TODFStructure>();
    s->Add(odfString, QStringLiteral("NAME"), 20, 0);
    s->Add(odfDouble, QStringLiteral("AMOUNT"), 10, 2);
    s->Add(odfDate, QStringLiteral("DAY"), 0, 0);
    s->Add(odfLogical, QStringLiteral("DONE"), 0, 0);
    s->UpdatePosition();
    auto t = TODFFile::CreateNew(path, std::move(s));
    TStructItem* name = t->GetStructOfName(u"NAME");
    TStructItem* amount = t->GetStructOfName(u"AMOUNT");
    TStructItem* day = t->GetStructOfName(u"DAY");
    TStructItem* done = t->GetStructOfName(u"DONE");
    char text[21];
    for (int i = 0; i < gRecords; ++i) {
        t->AppendBlank(); // writes the record before back, then the blank one and the count
        RecordText(i, text);
        name->Setfs(text);
        amount->Setfe(RecordNumber(i));
        day->Setfd(RecordDate(i));
        done->Setflog(RecordFlag(i));
    }
}

struct TOdfReader {
    explicit TOdfReader(const QString& path)
        : Table(TODFFile::Create(path, fmOpenRead))
        , Name(Table->GetStructOfName(u"NAME"))
        , Amount(Table->GetStructOfName(u"AMOUNT"))
        , Day(Table->GetStructOfName(u"DAY"))
        , Done(Table->GetStructOfName(u"DONE"))
    {
    }
    // Reads every field of the current record.
    void Read(TChecksum& sum)
    {
        const char* text = reinterpret_cast<const char*>(Name->fs());
        AddRow(sum, text, strnlen(text, Name->FieldSize()), Amount->fe(), Day->fd().ToInt(), Done->flog() ? 1 : 0);
    }
    uint64_t ScanAll()
    {
        TChecksum sum;
        const uint32_t count = Table->Reccount();
        for (uint32_t i = 1; i <= count; ++i) {
            Table->Go(i);
            Read(sum);
        }
        return sum.Value;
    }
    std::unique_ptr<TODFFile> Table;
    TStructItem* Name;
    TStructItem* Amount;
    TStructItem* Day;
    TStructItem* Done;
};

// SQLite

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

sqlite3* OpenSqliteReader(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    Exec(db, "PRAGMA cache_size = -65536"); // 64 MiB, as much as the table's page cache
    return db;
}

void WriteSqlite(const std::string& path, bool oneTransaction = false)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        std::remove((path + suffix).c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Every INSERT commits on its own (reaching the file), without syncing the disk.
    Exec(db, "PRAGMA journal_mode = WAL");
    Exec(db, "PRAGMA synchronous = OFF");
    Exec(db, "CREATE TABLE t(name TEXT, amount REAL, day INTEGER, done INTEGER)");
    if (oneTransaction)
        Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    char text[21];
    for (int i = 0; i < gRecords; ++i) {
        RecordText(i, text);
        sqlite3_bind_text(insert, 1, text, -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, RecordNumber(i));
        sqlite3_bind_int(insert, 3, RecordDate(i).ToInt());
        sqlite3_bind_int(insert, 4, RecordFlag(i) ? 1 : 0);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (oneTransaction)
        Exec(db, "COMMIT");
    sqlite3_close(db);
}

void ReadSqliteRow(sqlite3_stmt* st, TChecksum& sum)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    AddRow(sum, text, size_t(sqlite3_column_bytes(st, 0)), sqlite3_column_double(st, 1), sqlite3_column_int(st, 2),
        sqlite3_column_int(st, 3));
}

uint64_t ScanSqlite(const std::string& path)
{
    sqlite3* db = OpenSqliteReader(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, amount, day, done FROM t ORDER BY rowid", -1, &st, nullptr);
    TChecksum sum;
    while (sqlite3_step(st) == SQLITE_ROW)
        ReadSqliteRow(st, sum);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum.Value;
}

const QString& OdfData()
{
    static const QString path = (WriteOdf(OdfPath("data.odf")), OdfPath("data.odf"));
    return path;
}

const std::string& SqliteData()
{
    static const std::string path = (WriteSqlite(SqlitePath("data.db")), SqlitePath("data.db"));
    return path;
}

// Benchmarks

void AppendOdf(benchmark::State& state, const char* side)
{
    for (auto _ : state)
        WriteOdf(OdfPath("append.odf"));
    TOdfReader r(OdfPath("append.odf"));
    RecordResult(side, r.ScanAll());
}

void AppendSqlite(benchmark::State& state, const char* side, bool oneTransaction)
{
    for (auto _ : state)
        WriteSqlite(SqlitePath("append.db"), oneTransaction);
    RecordResult(side, ScanSqlite(SqlitePath("append.db")));
}

void Append_Odf(benchmark::State& state) { AppendOdf(state, "Append_Odf"); }
void Append_Sqlite(benchmark::State& state) { AppendSqlite(state, "Append_Sqlite", false); }
// The same appends against SQLite in one transaction (printed beside).
void AppendTx_Odf(benchmark::State& state) { AppendOdf(state, "AppendTx_Odf"); }
void Append_SqliteTx(benchmark::State& state) { AppendSqlite(state, "Append_SqliteTx", true); }

void Scan_Odf(benchmark::State& state)
{
    const QString& path = OdfData();
    uint64_t result = 0;
    for (auto _ : state) {
        TOdfReader r(path);
        result = r.ScanAll();
    }
    RecordResult("Scan_Odf", result);
}

void Scan_Sqlite(benchmark::State& state)
{
    const std::string& path = SqliteData();
    uint64_t result = 0;
    for (auto _ : state)
        result = ScanSqlite(path);
    RecordResult("Scan_Sqlite", result);
}

void Random_Odf(benchmark::State& state)
{
    const QString& path = OdfData();
    uint64_t result = 0;
    for (auto _ : state) {
        TOdfReader r(path);
        TChecksum sum;
        for (int record : RandomRecords()) {
            r.Table->Go(uint32_t(record + 1));
            r.Read(sum);
        }
        result = sum.Value;
    }
    RecordResult("Random_Odf", result);
}

void Random_Sqlite(benchmark::State& state)
{
    const std::string& path = SqliteData();
    uint64_t result = 0;
    for (auto _ : state) {
        sqlite3* db = OpenSqliteReader(path);
        Exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, amount, day, done FROM t WHERE rowid = ?", -1, &st, nullptr);
        TChecksum sum;
        for (int record : RandomRecords()) {
            sqlite3_bind_int(st, 1, record + 1);
            if (sqlite3_step(st) == SQLITE_ROW)
                ReadSqliteRow(st, sum);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Exec(db, "COMMIT");
        sqlite3_close(db);
        result = sum.Value;
    }
    RecordResult("Random_Sqlite", result);
}

} // namespace

int main(int argc, char** argv)
{
    gRecords = mirelo::bench::TakeRecordCount(argc, argv, gRecords);
    benchmark::Initialize(&argc, argv);
    using mirelo::bench::RegisterAlternating;
    const int rounds = 5;
    const auto heavy = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    const auto light = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    };
    RegisterAlternating("Append_Odf", Append_Odf, "Append_Sqlite", Append_Sqlite, rounds, heavy);
    RegisterAlternating("AppendTx_Odf", AppendTx_Odf, "Append_SqliteTx", Append_SqliteTx, rounds, heavy);
    RegisterAlternating("Scan_Odf", Scan_Odf, "Scan_Sqlite", Scan_Sqlite, rounds, heavy);
    RegisterAlternating("Random_Odf", Random_Odf, "Random_Sqlite", Random_Sqlite, rounds, light);
    mirelo::bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d records; table time / SQLite time (below 1: the table is faster)\n", gRecords);
    const std::string size = gRecords == 100000 ? "" : "@" + std::to_string(gRecords);
    bool ok = true;
    ok &= reporter.PrintComparison("odf_append" + size, "append", "Append_Odf", "Append_Sqlite");
    ok &= reporter.PrintComparison("odf_append_transaction" + size, "append vs one transaction", "AppendTx_Odf",
        "Append_SqliteTx");
    ok &= reporter.PrintComparison("odf_scan" + size, "scan", "Scan_Odf", "Scan_Sqlite");
    ok &= reporter.PrintComparison("odf_random" + size, "random reads", "Random_Odf", "Random_Sqlite");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
