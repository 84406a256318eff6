// Canvas markup texts drawn and measured, wrapped and on one line, in every
// alignment, with a bitmap face or the system text layout (the settings and
// text layout of the input are in format_text_common.h). No equation reader is
// installed here, so embedded equations are skipped.

#include "format_text_common.h"

#include "../../tests/graphics/format_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirelo::fuzz::DrawMarkup(data, size);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds() { return mirelo::fuzz::MarkupSeeds(mirelo::test::FormatMarkupSamples()); }
