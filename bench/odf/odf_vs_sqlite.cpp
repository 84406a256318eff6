// Tables against SQLite on the same data: 100,000 records of a 20-byte text,
// a number with 2 decimals, a date and a logical value.
//
// - Append: a new table (a new database file with one table), every record
//   added and filled, closed.
// - Scan: the file opened, every field of every record read, closed. SQLite
//   steps one prepared SELECT.
// - Random: the file opened, 10,000 records read by number (the same
//   sequence for both), closed. SQLite binds a prepared SELECT by rowid.
//
// SQLite runs each benchmark's prepared statement inside one transaction.
// Both sides open the file for every timed run of a read benchmark, with a
// page cache of 32 MiB, and resolve their fields once (the table's field items, SQLite's
// prepared statements) and read texts in place. The ratios printed at the
// end are table time / SQLite time: below 1 the table is faster.

#include "odf/odf_file.h"
#include "odf/odf_types.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace mirelo;

namespace {

constexpr int kRecords = 100000;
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
        std::uniform_int_distribution<int> pick(0, kRecords - 1);
        std::vector<int> r(kRandomReads);
        for (int& v : r)
            v = pick(random);
        return r;
    }();
    return records;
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
    for (int i = 0; i < kRecords; ++i) {
        t->AppendBlank();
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
    double Read()
    {
        const uint8_t* text = Name->fs();
        const size_t length = strnlen(reinterpret_cast<const char*>(text), Name->FieldSize());
        return double(length + text[0]) + Amount->fe() + Day->fd().Day + (Done->flog() ? 1 : 0);
    }
    std::unique_ptr<TODFFile> Table;
    TStructItem* Name;
    TStructItem* Amount;
    TStructItem* Day;
    TStructItem* Done;
};

// SQLite

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void WriteSqlite(const std::string& path)
{
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The table hands its data to the system without syncing the disk; so does SQLite here.
    Exec(db, "PRAGMA synchronous = OFF");
    Exec(db, "CREATE TABLE t(name TEXT, amount REAL, day INTEGER, done INTEGER)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    char text[21];
    for (int i = 0; i < kRecords; ++i) {
        RecordText(i, text);
        sqlite3_bind_text(insert, 1, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, RecordNumber(i));
        sqlite3_bind_int(insert, 3, RecordDate(i).ToInt());
        sqlite3_bind_int(insert, 4, RecordFlag(i) ? 1 : 0);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

double ReadSqliteRow(sqlite3_stmt* st)
{
    const unsigned char* text = sqlite3_column_text(st, 0);
    const int length = sqlite3_column_bytes(st, 0);
    return double(length + text[0]) + sqlite3_column_double(st, 1) + (sqlite3_column_int(st, 2) & 0xFF)
        + sqlite3_column_int(st, 3);
}

// Benchmarks

void Append_Odf(benchmark::State& state)
{
    for (auto _ : state)
        WriteOdf(OdfPath("append.odf"));
}

void Append_Sqlite(benchmark::State& state)
{
    for (auto _ : state)
        WriteSqlite(SqlitePath("append.db"));
}

void Scan_Odf(benchmark::State& state)
{
    static const bool made = (WriteOdf(OdfPath("data.odf")), true);
    (void)made;
    for (auto _ : state) {
        TOdfReader r(OdfPath("data.odf"));
        double sum = 0;
        const uint32_t count = r.Table->Reccount();
        for (uint32_t i = 1; i <= count; ++i) {
            r.Table->Go(i);
            sum += r.Read();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Scan_Sqlite(benchmark::State& state)
{
    static const bool made = (WriteSqlite(SqlitePath("data.db")), true);
    (void)made;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(SqlitePath("data.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        Exec(db, "PRAGMA cache_size = -32768"); // 32 MiB, as much as the table's page cache
        Exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, amount, day, done FROM t", -1, &st, nullptr);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += ReadSqliteRow(st);
        sqlite3_finalize(st);
        Exec(db, "COMMIT");
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
}

void Random_Odf(benchmark::State& state)
{
    static const bool made = (WriteOdf(OdfPath("data.odf")), true);
    (void)made;
    for (auto _ : state) {
        TOdfReader r(OdfPath("data.odf"));
        double sum = 0;
        for (int record : RandomRecords()) {
            r.Table->Go(uint32_t(record + 1));
            sum += r.Read();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Random_Sqlite(benchmark::State& state)
{
    static const bool made = (WriteSqlite(SqlitePath("data.db")), true);
    (void)made;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(SqlitePath("data.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        Exec(db, "PRAGMA cache_size = -32768"); // 32 MiB, as much as the table's page cache
        Exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, amount, day, done FROM t WHERE rowid = ?", -1, &st, nullptr);
        double sum = 0;
        for (int record : RandomRecords()) {
            sqlite3_bind_int(st, 1, record + 1);
            if (sqlite3_step(st) == SQLITE_ROW)
                sum += ReadSqliteRow(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Exec(db, "COMMIT");
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(Append_Odf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Append_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scan_Odf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scan_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Random_Odf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Random_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    mirelo::bench::TBestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTable time / SQLite time (below 1: the table is faster)\n");
    for (const char* name : { "Append", "Scan", "Random" }) {
        const auto odf = reporter.Best(std::string(name) + "_Odf");
        const auto sql = reporter.Best(std::string(name) + "_Sqlite");
        if (odf.Valid() && sql.Valid())
            std::printf("  %-7s %.3f  (%.2f ms vs %.2f ms)\n", name, odf.Real / sql.Real, odf.Real, sql.Real);
    }
    benchmark::Shutdown();
    return 0;
}
