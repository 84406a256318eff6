#pragma once

// What a bitmap font keeps of the texts it drew recently (TDibFont::DrawText):
// a text drawn a second time with the same arguments and settings is drawn
// once more into a picture of its own, and from then on that picture is
// copied to the canvas in one draw instead of a draw per glyph. Private to
// the font's files.

#include "graphics/dib_font.h"
#include "platform/bitmap.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

// Everything DrawText's pixels depend on besides the atlases (whose changes
// make the font forget its kept texts).
struct TKeptTextKey {
    QString Text;
    TRectF Rect;
    TDibFontDrawTextOptions Flag = 0;
    float Dx = 0, Dy = 0; // the canvas's translation, whole pixels
    int32_t Quality = 0;  // the canvas's TCanvasQuality
    const TBitmap* Glyphs = nullptr; // the colour item in use
    TColor Color = 0, OutlineColor = 0, ShadowColor = 0;
    bool Outline = false, Shadow = false, SpecialFontWithAlpha = false, Gpu = false;
    float Scale = 1;
    int32_t Kerning = 0, ShadX = 0, ShadY = 0;
    uint16_t Opacity = 100, ShadowOpacity = 100;
    TTextJustificationInfo Justification; // as the draw finds it

    // Equal but for the text, which is compared apart (without a copy).
    bool SameSettings(const TKeptTextKey& o) const;
};

struct TKeptText {
    TKeptTextKey Key;
    size_t Hash = 0;
    uint64_t LastUse = 0;
    bool Drawn = false; // drawn into Pixels (which stay empty for a text with no ink)
    bool TooLarge = false; // its picture would pass the budget: always drawn glyph by glyph
    std::unique_ptr<TBitmap> Pixels;
    int32_t Left = 0, Top = 0; // where Pixels go on the canvas's target
    float Height = 0;          // what DrawText answered
    TTextJustificationInfo JustificationAfter; // as the draw left it
};

class TKeptTexts {
public:
    // At most this many texts per font (seen once or drawn), and this many
    // bytes of their pictures per font and in all the fonts of the process.
    static constexpr size_t kMaxTexts = 32;
    static constexpr int64_t kMaxFontBytes = 8 << 20;
    static constexpr int64_t kMaxTotalBytes = 32 << 20;
    // Longer texts are drawn glyph by glyph each time.
    static constexpr int32_t kMaxChars = 4096;

    ~TKeptTexts();

    // The text with key's settings and text st (hash h), or null.
    TKeptText* Find(const TKeptTextKey& key, const char16_t* st, int32_t len, size_t h);
    // Remembers a text seen for the first time (no picture yet).
    void AddSeen(TKeptTextKey key, size_t h);
    // Gives text a picture of bytes, making room in the budgets by dropping
    // the pictures used least recently; false when there is no room.
    bool MakeRoom(const TKeptText& text, int64_t bytes);
    void Account(int64_t bytes) { FBytes += bytes; }

    static size_t HashOf(const TKeptTextKey& key, const char16_t* st, int32_t len);

private:
    void DropPicture(TKeptText& text);

    std::vector<std::unique_ptr<TKeptText>> FTexts;
    uint64_t FClock = 0;
    int64_t FBytes = 0;
};

} // namespace mirelo
