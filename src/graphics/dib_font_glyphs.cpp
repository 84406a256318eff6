// Bitmap fonts: the code point to glyph mapping and the composite table of the
// Vietnamese letters.

#include "graphics/dib_font.h"

#include <array>

namespace mirelo {

namespace {

// These are glyph slots of the accent marks, used as the Accent of a composite entry and drawn
// over its base.
enum : uint8_t { kAcute = 232, kGrave = 233, kHook = 234, kTilde = 235, kDotBelow = 236 };
// These are glyph slots for letters Windows-1252 lacks, used as the Base of composite entries.
enum : uint8_t { kCapABreve = 224, kCapOHorn = 225, kCapUHorn = 226, kSmallABreve = 227, kSmallOHorn = 228,
    kSmallUHorn = 229, kDotlessI = 230, kSmallDStroke = 231 };

// The slot of a Windows-1252 byte.
constexpr uint8_t Slot(uint8_t byte) { return uint8_t(byte - 32); }

// Entry order matters: the index selects the font's accent offset.
constexpr std::array<TVietGlyphEntry, kVietGlyphCount> kVietGlyphTable { {
    // 0-1: A
    { 0x1EA2, Slot('A'), kHook }, { 0x1EA0, Slot('A'), kDotBelow },
    // 2-6: Â
    { 0x1EA4, Slot(0xC2), kAcute }, { 0x1EA6, Slot(0xC2), kGrave }, { 0x1EA8, Slot(0xC2), kHook },
    { 0x1EAA, Slot(0xC2), kTilde }, { 0x1EAC, Slot(0xC2), kDotBelow },
    // 7-12: Ă
    { 0x0102, kCapABreve, 0 }, { 0x1EAE, kCapABreve, kAcute }, { 0x1EB0, kCapABreve, kGrave },
    { 0x1EB2, kCapABreve, kHook }, { 0x1EB4, kCapABreve, kTilde }, { 0x1EB6, kCapABreve, kDotBelow },
    // 13-15: E
    { 0x1EBA, Slot('E'), kHook }, { 0x1EBC, Slot('E'), kTilde }, { 0x1EB8, Slot('E'), kDotBelow },
    // 16-20: Ê
    { 0x1EBE, Slot(0xCA), kAcute }, { 0x1EC0, Slot(0xCA), kGrave }, { 0x1EC2, Slot(0xCA), kHook },
    { 0x1EC4, Slot(0xCA), kTilde }, { 0x1EC6, Slot(0xCA), kDotBelow },
    // 21-23: I
    { 0x1EC8, Slot('I'), kHook }, { 0x0128, Slot('I'), kTilde }, { 0x1ECA, Slot('I'), kDotBelow },
    // 24-25: O
    { 0x1ECE, Slot('O'), kHook }, { 0x1ECC, Slot('O'), kDotBelow },
    // 26-30: Ô
    { 0x1ED0, Slot(0xD4), kAcute }, { 0x1ED2, Slot(0xD4), kGrave }, { 0x1ED4, Slot(0xD4), kHook },
    { 0x1ED6, Slot(0xD4), kTilde }, { 0x1ED8, Slot(0xD4), kDotBelow },
    // 31-36: Ơ
    { 0x01A0, kCapOHorn, 0 }, { 0x1EDA, kCapOHorn, kAcute }, { 0x1EDC, kCapOHorn, kGrave },
    { 0x1EDE, kCapOHorn, kHook }, { 0x1EE0, kCapOHorn, kTilde }, { 0x1EE2, kCapOHorn, kDotBelow },
    // 37-39: U
    { 0x1EE6, Slot('U'), kHook }, { 0x0168, Slot('U'), kTilde }, { 0x1EE4, Slot('U'), kDotBelow },
    // 40-45: Ư
    { 0x01AF, kCapUHorn, 0 }, { 0x1EE8, kCapUHorn, kAcute }, { 0x1EEA, kCapUHorn, kGrave },
    { 0x1EEC, kCapUHorn, kHook }, { 0x1EEE, kCapUHorn, kTilde }, { 0x1EF0, kCapUHorn, kDotBelow },
    // 46-49: Y
    { 0x1EF2, Slot('Y'), kGrave }, { 0x1EF6, Slot('Y'), kHook }, { 0x1EF8, Slot('Y'), kTilde },
    { 0x1EF4, Slot('Y'), kDotBelow },
    // 50: Đ on the glyph of Ð
    { 0x0110, Slot(0xD0), 0 },
    // 51-52: a
    { 0x1EA3, Slot('a'), kHook }, { 0x1EA1, Slot('a'), kDotBelow },
    // 53-57: â
    { 0x1EA5, Slot(0xE2), kAcute }, { 0x1EA7, Slot(0xE2), kGrave }, { 0x1EA9, Slot(0xE2), kHook },
    { 0x1EAB, Slot(0xE2), kTilde }, { 0x1EAD, Slot(0xE2), kDotBelow },
    // 58-63: ă
    { 0x0103, kSmallABreve, 0 }, { 0x1EAF, kSmallABreve, kAcute }, { 0x1EB1, kSmallABreve, kGrave },
    { 0x1EB3, kSmallABreve, kHook }, { 0x1EB5, kSmallABreve, kTilde }, { 0x1EB7, kSmallABreve, kDotBelow },
    // 64-66: e
    { 0x1EBB, Slot('e'), kHook }, { 0x1EBD, Slot('e'), kTilde }, { 0x1EB9, Slot('e'), kDotBelow },
    // 67-71: ê
    { 0x1EBF, Slot(0xEA), kAcute }, { 0x1EC1, Slot(0xEA), kGrave }, { 0x1EC3, Slot(0xEA), kHook },
    { 0x1EC5, Slot(0xEA), kTilde }, { 0x1EC7, Slot(0xEA), kDotBelow },
    // 72-73: ỉ ĩ on the dotless i
    { 0x1EC9, kDotlessI, kHook }, { 0x0129, kDotlessI, kTilde },
    // 74: ị
    { 0x1ECB, Slot('i'), kDotBelow },
    // 75-76: o
    { 0x1ECF, Slot('o'), kHook }, { 0x1ECD, Slot('o'), kDotBelow },
    // 77-81: ô
    { 0x1ED1, Slot(0xF4), kAcute }, { 0x1ED3, Slot(0xF4), kGrave }, { 0x1ED5, Slot(0xF4), kHook },
    { 0x1ED7, Slot(0xF4), kTilde }, { 0x1ED9, Slot(0xF4), kDotBelow },
    // 82-87: ơ
    { 0x01A1, kSmallOHorn, 0 }, { 0x1EDB, kSmallOHorn, kAcute }, { 0x1EDD, kSmallOHorn, kGrave },
    { 0x1EDF, kSmallOHorn, kHook }, { 0x1EE1, kSmallOHorn, kTilde }, { 0x1EE3, kSmallOHorn, kDotBelow },
    // 88-90: u
    { 0x1EE7, Slot('u'), kHook }, { 0x0169, Slot('u'), kTilde }, { 0x1EE5, Slot('u'), kDotBelow },
    // 91-96: ư
    { 0x01B0, kSmallUHorn, 0 }, { 0x1EE9, kSmallUHorn, kAcute }, { 0x1EEB, kSmallUHorn, kGrave },
    { 0x1EED, kSmallUHorn, kHook }, { 0x1EEF, kSmallUHorn, kTilde }, { 0x1EF1, kSmallUHorn, kDotBelow },
    // 97-100: y
    { 0x1EF3, Slot('y'), kGrave }, { 0x1EF7, Slot('y'), kHook }, { 0x1EF9, Slot('y'), kTilde },
    { 0x1EF5, Slot('y'), kDotBelow },
    // 101: đ
    { 0x0111, kSmallDStroke, 0 },
    // 102-127: the characters Windows-1252 places at bytes 0x80-0x9F
    { 0x20AC, Slot(0x80), 0 }, { 0x201A, Slot(0x82), 0 }, { 0x201E, Slot(0x84), 0 }, { 0x2026, Slot(0x85), 0 },
    { 0x2020, Slot(0x86), 0 }, { 0x2021, Slot(0x87), 0 }, { 0x02C6, Slot(0x88), 0 }, { 0x2030, Slot(0x89), 0 },
    { 0x0160, Slot(0x8A), 0 }, { 0x2039, Slot(0x8B), 0 }, { 0x0152, Slot(0x8C), 0 }, { 0x017D, Slot(0x8E), 0 },
    { 0x2018, Slot(0x91), 0 }, { 0x2019, Slot(0x92), 0 }, { 0x201C, Slot(0x93), 0 }, { 0x201D, Slot(0x94), 0 },
    { 0x2022, Slot(0x95), 0 }, { 0x2013, Slot(0x96), 0 }, { 0x2014, Slot(0x97), 0 }, { 0x02DC, Slot(0x98), 0 },
    { 0x2122, Slot(0x99), 0 }, { 0x0161, Slot(0x9A), 0 }, { 0x203A, Slot(0x9B), 0 }, { 0x0153, Slot(0x9C), 0 },
    { 0x017E, Slot(0x9E), 0 }, { 0x0178, Slot(0x9F), 0 },
} };

// Every code point starts as missing. Code points 32–255 map to slot cp − 32, so 'A' (65) gives
// 33. Each table entry's code point then maps to its entry index, so above 255 the map holds a
// table index, not a glyph slot. The index is stored as uint8_t.
constexpr std::array<uint8_t, kGlyphMapLast + 1> BuildGlyphMap()
{
    std::array<uint8_t, kGlyphMapLast + 1> map {};
    for (uint8_t& b : map)
        b = kGlyphMissing;
    for (uint32_t cp = 32; cp <= 255; ++cp)
        map[cp] = uint8_t(cp - 32);
    for (size_t i = 0; i < kVietGlyphTable.size(); ++i)
        map[kVietGlyphTable[i].Code] = uint8_t(i);
    return map;
}

constexpr std::array<uint8_t, kGlyphMapLast + 1> kGlyphMap = BuildGlyphMap();

// This checks at compile time that an entry lands at index 1, that the last entry lands at index
// 127, and that a code point absent from the table stays missing.
static_assert(kGlyphMap[0x1EA0] == 1 && kGlyphMap[0x0178] == 127 && kGlyphMap[0x0192] == kGlyphMissing);

} // namespace

// Every font whose JustificationInfo is null shares these counters.
TTextJustificationInfo DefaultJustification;

std::span<const TVietGlyphEntry, kVietGlyphCount> VietGlyphTable() { return kVietGlyphTable; }

std::span<const uint8_t, kGlyphMapLast + 1> GlyphMap() { return kGlyphMap; }

// The result is a glyph for every code point of 32 or more. Anything beyond the map is drawn as
// '?', and a map value of kGlyphMissing uses that slot directly.
TGlyphLookup LookupGlyph(char16_t ch)
{
    TGlyphLookup r;
    // Control characters are not found. CharWidth gives them 0 and DrawChar draws nothing.
    if (ch < 32)
        return r;
    if (ch == 0x25CF) // black circle: the bullet
        ch = 0x95;
    if (ch > kGlyphMapLast)
        ch = u'?';
    const uint8_t g = kGlyphMap[ch];
    r.Found = true;
    // At or below 255 the map value is the slot itself. Above 255 it indexes the composite table.
    // For example, U+1EA0 gives entry 1, which is base Slot('A') with kDotBelow, and Entry 1
    // selects the accent offset.
    if (ch <= 255 || g == kGlyphMissing) {
        r.Base = g;
        return r;
    }
    const TVietGlyphEntry& e = kVietGlyphTable[g];
    r.Base = e.Base;
    r.Accent = e.Accent;
    r.Entry = g;
    return r;
}

} // namespace mirelo
