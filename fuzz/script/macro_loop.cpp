// Script texts run: each text that compiles runs twice in a fresh scene, once
// line by line and once with its While loops compiled, on a small line
// budget; both runs must leave the same variables, log lines, budget and
// object. Loops nested wrongly, left open or closed twice are what the loop
// compiler must refuse or run exactly as the line walk does.

#include "fuzz_support.h"

#include "script/testing/script_trace.h"

#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (testing::TraceScript(text, 2000, false) != testing::TraceScript(text, 2000, true))
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    const char* texts[] = {
        "Var $i Number\nWhile $i < 9\n$i := $i + 1\nIf $i % 3 = 0\n$t := $t + \"a\"\nElse\nIf $i > 4\n"
        "$t := $t + STR($i)\nEndIf\nEndIf\nEndWhile",
        "Var $i Number\nWhile 1\n$i := $i + 1\nWhile $i % 4\n$i := $i + 1\nLog $i\nEndWhile\nIf $i > 20\nBreak\n"
        "EndIf\nEndWhile",
        "Var $a Number\nWhile $a < 30\n$a := ($a + 1) * 1.5 - ($a div 2) % 7\nBall.Tag := $a\n@Value1 := $a\n"
        "$b := $a >= 3\nEndWhile",
        "While $n < 3\n$n := $n + 1\nVar $v Number\nEndWhile\nWhile 1\nEndIf\nElse\nEndWhile\nEndWhile",
        "Var $i Number\nWhile $i < 5\n$i := $i + 1\n$s := $missing + $i\nIf $i = 2\n$s := \"x\"\nEndIf\nEndWhile",
    };
    std::vector<QByteArray> seeds;
    for (const char* t : texts)
        seeds.push_back(QByteArray(t));
    return seeds;
}
