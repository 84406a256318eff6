#pragma once

// Symbol sources for tests, fuzz targets and benchmarks: outlines of the size
// the symbol table's are, so that every glyph fitting finds its entries.

#include "equation/symbol_object.h"

#include <QString>

#include <cmath>
#include <memory>

namespace mirelo::test {

// 34 points around an ellipse of 100 x 245 design units, joined alternately
// by a line and a curve: 34 editable entries.
inline QString TableSizeOutline()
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

// Symbols 1 to 160, each TableSizeOutline(); with shortEvery > 0, every
// shortEvery-th one is a short outline that no fitting can use.
inline std::unique_ptr<TMemorySymbolSource> TableSizeSymbols(int shortEvery = 0)
{
    auto source = std::make_unique<TMemorySymbolSource>();
    const QString full = TableSizeOutline();
    for (int i = 1; i <= 160; ++i) {
        const bool shortOne = shortEvery > 0 && i % shortEvery == 0;
        source->Add({ shortOne ? QStringLiteral("M0,0 L10,0 C10,5 5,10 0,10 Z") : full, 245, 201 });
    }
    return source;
}

} // namespace mirelo::test
