// Canvas markup texts with embedded equations read by the equation layer (the
// settings and text layout of the input are in ../graphics/format_text_common.h):
// sample equations of every family embedded in markup, damaged ones among them.
// The symbols are outlines of table size (so the glyph fittings run) and, for
// every third symbol, a short outline that no fitting can use.

#include "../graphics/format_text_common.h"

#include "../../tests/equation/eq_symbol_outlines.h"
#include "../../tests/equation/eq_test_support.h"
#include "../../tests/graphics/format_cases.h"
#include "equation/eq_format_hook.h"

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        InstallEquationFormatHook();
        SetSymbolSource(test::TableSizeSymbols(3));
        return true;
    }();
    (void)installed;
    fuzz::DrawMarkup(data, size);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QString> samples = test::FormatMarkupSamples();
    for (const test::TFamilyCase& c : test::FamilyCases()) {
        QString text;
        int32_t index = 0;
        c.Build()->ExportTo(text, index);
        samples.push_back(QStringLiteral("a ~E%1~e b~-c ~E%1~e~/d").arg(text));
        samples.push_back(QStringLiteral("~E%1~e").arg(text.left(text.size() / 2)));
    }
    return fuzz::MarkupSeeds(samples);
}
