// Replays a fuzz target over its seeds, over fixed truncations and byte changes
// of each seed, and over the files of an optional corpus folder. A crash or a
// sanitizer report fails the run.
//
//   fuzz_replay_<name> [corpus-folder...]
//   fuzz_replay_<name> --write-seeds <folder>

#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

void Run(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

// Truncations at every length up to 64 and then at 16 spread points; single-byte
// changes at the first 64 offsets and 32 spread ones.
int RunVariants(const QByteArray& seed)
{
    int runs = 0;
    const qsizetype n = seed.size();
    for (qsizetype len = 0; len < n; ++len) {
        if (len > 64 && (len % std::max<qsizetype>(1, n / 16)) != 0)
            continue;
        Run(seed.left(len));
        ++runs;
    }
    static constexpr uint8_t kValues[] = { 0x00, 0xFF, 0x7F, 0x80, 0x01 };
    for (qsizetype i = 0; i < n; ++i) {
        if (i >= 64 && (i % std::max<qsizetype>(1, n / 32)) != 0)
            continue;
        for (uint8_t v : kValues) {
            if (uint8_t(seed[i]) == v)
                continue;
            QByteArray changed = seed;
            changed[i] = char(v);
            Run(changed);
            ++runs;
        }
    }
    return runs;
}

} // namespace

int main(int argc, char** argv)
{
    mirelo::fuzz::EnsureApplication();
    const std::vector<QByteArray> seeds = MireloFuzzSeeds();

    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        int i = 0;
        for (const QByteArray& seed : seeds) {
            QFile f(QStringLiteral("%1/seed-%2").arg(QString::fromLocal8Bit(argv[2])).arg(i++, 3, 10, QChar(u'0')));
            if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size())
                return 1;
        }
        std::printf("wrote %d seeds\n", i);
        return 0;
    }

    int runs = 0;
    for (const QByteArray& seed : seeds) {
        Run(seed);
        runs += 1 + RunVariants(seed);
    }
    for (int a = 1; a < argc; ++a) {
        QDir dir(QString::fromLocal8Bit(argv[a]));
        if (!dir.exists())
            continue;
        for (const QString& entry : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(entry));
            if (f.open(QIODevice::ReadOnly)) {
                Run(f.readAll());
                ++runs;
            }
        }
    }
    std::printf("replayed %zu seeds, %d inputs\n", seeds.size(), runs);
    return seeds.empty() ? 1 : 0;
}
