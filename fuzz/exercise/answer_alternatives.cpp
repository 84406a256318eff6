// Answers of gaps and the tolerant comparison: the input is an expected answer
// (alternatives separated by "\") and a typed text, split at the first NUL
// unit (the input bytes as little-endian code units). The gap checks, reveals
// and resets; the comparison must not depend on the order of its texts.

#include "fuzz_support.h"

#include "exercise/answer_normalizer.h"
#include "exercise/exercise_fields.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = mirelo::fuzz::Utf16FromBytes(data, size);
    const qsizetype nul = input.indexOf(QChar(0));
    const QString answer = nul < 0 ? input : input.left(nul);
    const QString typed = nul < 0 ? QString() : input.mid(nul + 1);
    if (mirelo::SameAnswer(answer, typed) != mirelo::SameAnswer(typed, answer))
        std::abort();
    mirelo::TExerciseEdit gap({ 0, 0, 100, 20 });
    gap.SetAnswer(answer);
    gap.SetText(typed);
    gap.Check();
    gap.Reset();
    gap.DoAnswer();
    // a revealed answer (one alternative, without line breaks, which also
    // separate alternatives) is accepted
    const QString shown = gap.Text();
    if (!shown.isEmpty() && !shown.contains(u'\r') && !shown.contains(u'\n')
        && answer.split(u'\\').contains(shown)) {
        mirelo::TExerciseEdit again({ 0, 0, 100, 20 });
        again.SetAnswer(answer);
        again.SetText(shown);
        if (!again.Check())
            std::abort();
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const std::vector<std::pair<QString, QString>> pairs {
        { QStringLiteral("go\\went"), QStringLiteral("Went.") },
        { QStringLiteral("I'm fine\\I am fine\\"), QStringLiteral("i am FINE!") },
        { QString::fromUtf8("Việt Nam"), QString::fromUtf8("vie\u0302\u0323t nam") },
        { QStringLiteral("\\can't\\\\cannot"), QStringLiteral("  can   not ") },
        { QStringLiteral("it's what's"), QString::fromUtf8("It’s what’s") },
    };
    for (const auto& [answer, typed] : pairs)
        seeds.push_back(mirelo::fuzz::BytesFromUtf16(answer + QChar(0) + typed));
    return seeds;
}
