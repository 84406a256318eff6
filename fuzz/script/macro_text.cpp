// Script texts: compiled, decoded and compiled again. A text that compiles
// decodes to a text that compiles again, and a text that does not compile is
// kept as it is.

#include "fuzz_support.h"

#include "script/macro_list.h"
#include "script/macro_runner.h"

#include <cstdlib>
#include <memory>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Texts over 64 KiB are skipped, so every input stays small enough to compile and decode
    // quickly.
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Each text is parsed twice, with the parenthesis check off and then on; a setting that yields
    // no list is skipped, not treated as a failure.
    for (bool checkParens : {false, true}) {
        std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, checkParens);
        if (!list)
            continue;
        const QString decoded = list->Decode();
        // A list that is not a TMacroItemList is what the parser kept for a text it could not
        // compile.
        auto* items = dynamic_cast<TMacroItemList*>(list.get());
        if (!items) {
            if (decoded != text) // a failed text is kept unchanged
                std::abort();
            continue;
        }
        // The decoded text is compiled again with the check off, even when the first parse had it
        // on; a refusal aborts.
        std::unique_ptr<TMacroItemList> again = CompileMacroText(decoded, false);
        if (!again)
            std::abort();
        (void)again->Decode();
        // A clone must decode to exactly the same text as the list it was made from.
        if (list->Clone()->Decode() != decoded)
            std::abort();
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    const char* texts[] = {
        "",
        "Show   Ball\r\nHide Ball // gone",
        "If $a>=1&$b<>2\nSelect $k\nCase 1, 2\nShow Ball\nCaseElse\nEndSelect\nElse\n$x:=-1+\"a, b\"\nEndIf",
        "For $i = 1 to 10\nSetXPos THIS $i*2, 3\nEndFor",
        "For $i = 1 TO 10",
        "Var x number\nGlobal $g String\nAppVar $o Object\nVar $bad Date",
        "Do Proc1 1, \"a\"\nDoThread Work\nDo",
        "Log \"a   b := c\"\n$s := \"x // y\"",
        "SetXPos Ball 1 +;\n 2;\nShow Ball;",
        "PlayFrames NULL f(1,2), 5\nSetXPos Ball (1\nSetXPos Ball 1,",
        "Repeat\nUntil 1\nWhile 0\nEndWhile\nBreak\nInvalidate\nShow x",
        "/\n//\n///",
        "Ball.XPos := \"&#7841#\" + \"\xe1\xba\xa1\"",
    };
    std::vector<QByteArray> seeds;
    for (const char* t : texts)
        seeds.push_back(QByteArray(t));
    return seeds;
}
