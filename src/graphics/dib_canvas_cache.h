#pragma once

// What a text canvas remembers of the system text layout, which is slow to
// ask: the metrics of each font it used (family, pixel size, style) and the
// widths of texts measured in them. Both are bounded: they start over when full.

#include "platform/font.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

struct TDibCanvasLayoutCache {
    struct TFont {
        QString Family;
        float PixelSize = 0;
        TFontStyles Style = 0;
        int32_t Baseline = 0;
        float SpaceWidth = 0;
        float TextHeight = 0;
    };
    static constexpr size_t kMaxFonts = 64;
    static constexpr qsizetype kMaxWidths = 8192;

    std::vector<TFont> Fonts;
    // Pixel widths of trimmed texts, by the font's index and the text.
    QHash<QString, float> Widths;

    int32_t Find(const QString& family, float pixelSize, TFontStyles style) const
    {
        for (size_t i = 0; i < Fonts.size(); ++i)
            if (Fonts[i].PixelSize == pixelSize && Fonts[i].Style == style && Fonts[i].Family == family)
                return int32_t(i);
        return -1;
    }
    int32_t Add(const TFont& font)
    {
        if (Fonts.size() >= kMaxFonts) {
            Fonts.clear();
            Widths.clear();
        }
        Fonts.push_back(font);
        return int32_t(Fonts.size() - 1);
    }
    static QString WidthKey(int32_t font, const QString& text) { return QChar(char16_t(font)) + text; }
};

} // namespace mirelo
