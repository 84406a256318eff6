#pragma once

// What a text canvas remembers of the system text layout, which is slow to
// ask: the metrics of each font it used (family, pixel size, style) and the
// widths of texts measured in them. Both are bounded: they start over when full.

#include "platform/font.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
    static constexpr size_t kMaxWidths = 8192;

    // A text measured in a font (by the font's index); looked up by a view of
    // the text, so that a known width costs no copy.
    struct TWidthKey {
        int32_t Font = 0;
        std::u16string_view Text; // into Kept's text, or the caller's
    };
    struct TWidthHash {
        using is_transparent = void;
        size_t operator()(const TWidthKey& k) const
        {
            return std::hash<std::u16string_view>()(k.Text) ^ (size_t(k.Font) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct TWidthEqual {
        using is_transparent = void;
        bool operator()(const TWidthKey& a, const TWidthKey& b) const { return a.Font == b.Font && a.Text == b.Text; }
    };
    struct TKeptWidth {
        std::u16string Text; // what the key's view shows
        float Width = 0;
    };

    std::vector<TFont> Fonts;
    // Pixel widths of trimmed texts, by the font's index and the text; the
    // nodes of the map keep their texts in place, so the keys' views hold.
    std::unordered_map<TWidthKey, std::unique_ptr<TKeptWidth>, TWidthHash, TWidthEqual> Widths;

    // The width of text in font, or null.
    const float* FindWidth(int32_t font, std::u16string_view text) const
    {
        const auto known = Widths.find(TWidthKey { font, text });
        return known == Widths.end() ? nullptr : &known->second->Width;
    }
    void AddWidth(int32_t font, std::u16string_view text, float width)
    {
        if (Widths.size() >= kMaxWidths)
            Widths.clear();
        auto kept = std::make_unique<TKeptWidth>(TKeptWidth { std::u16string(text), width });
        const TWidthKey key { font, kept->Text };
        Widths.emplace(key, std::move(kept));
    }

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
};

} // namespace mirelo
