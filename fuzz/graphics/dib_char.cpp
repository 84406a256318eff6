// Character files: open the bytes as a character file (as they are, and with
// the recorded size made to match so that the records are walked), then play,
// draw and hit-test every gesture for a few ticks.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_char_builders.h"
#include "graphics/dib_char.h"
#include "graphics/vx_context.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace mirelo;

namespace {

void Exercise(const QString& name)
{
    TDibCharacter c;
    c.SetBoundary(64);
    c.LoadFromFile(name);
    TVXDibContext ctx(16, 16);
    const int32_t count = std::min(c.GestureCount(), 12);
    QStringList names;
    for (int32_t i = 0; i < count; ++i)
        names << c.GetGestureName(i);
    c.CreatePermanetGestures(names.mid(0, 3).join(u','));
    for (int32_t i = 0; i < count; ++i) {
        (void)c.GetGestureStyle(i);
        if (i % 2)
            c.Play(names[i], i % 4 == 1);
        else
            c.ForcePlay(names[i]);
        for (int tick = 0; tick < 6; ++tick) {
            c.DoAction();
            ctx.BeginScene();
            c.DrawOn(ctx);
            c.DrawExOn(0, 0, ctx, 1, 1, 4, 4, -1, 1, 50);
            ctx.EndScene();
            (void)c.AlphaAt(2, 2);
        }
    }
    c.Return();
    c.DoAction();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("c.chr"));
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            const QByteArray sized = test::WithRecordedSize(bytes);
            if (sized == bytes)
                break;
            bytes = sized;
        }
        QFile::remove(name);
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(bytes);
        f.close();
        Exercise(name);
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    for (uint32_t version : { TDibCharacter::kVersion1, TDibCharacter::kVersion2, TDibCharacter::kVersion3 })
        seeds.push_back(test::TCharFileBuilder().Build(version, test::SampleCharacterGestures()));
    // Pictures stored as JPEG with an alpha plane.
    seeds.push_back(test::TCharFileBuilder().Build(TDibCharacter::kVersion1, test::SampleCharacterGestures(), 60));
    // Lead-in gestures that come back to themselves.
    seeds.push_back(test::TCharFileBuilder().Build(TDibCharacter::kVersion3,
        { { .Name = QStringLiteral("A"), .Durations = { 1 }, .PrevGes = QStringLiteral("B") },
            { .Name = QStringLiteral("B"), .Durations = { 1, 2 }, .PrevGes = QStringLiteral("A") } }));
    return seeds;
}
