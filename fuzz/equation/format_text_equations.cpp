// Canvas markup texts with embedded equations read by the equation layer (the
// settings and text layout of the input are in ../graphics/format_text_common.h):
// sample equations of every family embedded in markup, damaged ones among them.
// The symbols are outlines of table size (so the glyph fittings run) and, for
// every third symbol, a short outline that no fitting can use.

#include "../graphics/format_text_common.h"

#include "../../tests/equation/eq_test_support.h"
#include "../../tests/graphics/format_cases.h"
#include "equation/eq_format_hook.h"
#include "equation/symbol_object.h"

#include <cmath>

using namespace mirelo;

namespace {

// 34 points around an ellipse of 100 x 245 design units, joined alternately
// by a line and a curve.
QString FullOutline()
{
    constexpr int kPoints = 34;
    auto at = [](double k) {
        const double a = 2 * M_PI * k / kPoints;
        return QStringLiteral("%1,%2").arg(50 + 50 * std::cos(a), 0, 'f', 2).arg(122.5 + 122.5 * std::sin(a), 0, 'f', 2);
    };
    QString path = QStringLiteral("M") + at(0);
    for (int k = 1; k <= kPoints; ++k) {
        if (k % 2)
            path += QStringLiteral(" L") + at(k);
        else
            path += QStringLiteral(" C") + at(k - 0.66) + u' ' + at(k - 0.33) + u' ' + at(k);
    }
    return path + QStringLiteral(" Z");
}

std::unique_ptr<TSymbolSource> FuzzSymbols()
{
    auto source = std::make_unique<TMemorySymbolSource>();
    const QString full = FullOutline();
    for (int i = 1; i <= 160; ++i)
        source->Add({ i % 3 == 0 ? QStringLiteral("M0,0 L10,0 C10,5 5,10 0,10 Z") : full, 245, 201 });
    return source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        InstallEquationFormatHook();
        SetSymbolSource(FuzzSymbols());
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
