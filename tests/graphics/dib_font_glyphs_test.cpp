/*
 * Checks how UTF-16 characters map to glyph slots. LookupGlyph is driven by a table of expected
 * results. Each row gives the base slot, the accent slot drawn over it, and the VietGlyphTable
 * entry that supplied them, or -1 when the slot comes straight from the code point. The second
 * test walks VietGlyphTable and GlyphMap together: each entry must map back to its own index, and
 * code points 32-255 must map to code point minus 32.
 */
#include "graphics/dib_font.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <set>

namespace mirelo {

namespace {

// One expected lookup. Entry is an index into VietGlyphTable or -1, and What labels a failing row.
struct TLookupCase {
    char16_t Ch;
    bool Found;
    int Base;
    int Accent;
    int Entry;
    const char* What;
};

// In the plain range a slot is the code point minus 32, so 'A' (65) lands in 33 and '?' (63) in
// 31. A character Windows-1252 keeps at 0x80-0x9F takes its byte's slot, so the euro sign (byte
// 0x80) gives 128 - 32 = 96.
const TLookupCase kLookups[] = {
    // ASCII and control characters
    { u'\t', false, 0, 0, -1, "control characters draw nothing" },
    { u' ', true, 0, 0, -1, "the space is slot 0" },
    { u'A', true, 33, 0, -1, "A" },
    { u'?', true, 31, 0, -1, "question mark" },
    { u'~', true, 94, 0, -1, "tilde" },
    // Windows-1252 bytes 0xA0-0xFF and the letters Vietnamese shares with it
    { 0x00E0, true, 0xE0 - 32, 0, -1, "à is a plain glyph" },
    { 0x00C2, true, 162, 0, -1, "Â" },
    { 0x00D0, true, 176, 0, -1, "Ð" },
    // Characters Windows-1252 keeps at 0x80-0x9F
    { 0x20AC, true, 0x80 - 32, 0, 102, "euro sign" },
    { 0x2022, true, 0x95 - 32, 0, 118, "bullet" },
    { 0x2014, true, 0x97 - 32, 0, 120, "em dash" },
    { 0x0178, true, 0x9F - 32, 0, 127, "Y with diaeresis, the last entry" },
    { 0x0192, true, 237, 0, -1, "f with hook is not in the table" },
    // Vietnamese composites
    { 0x1EA0, true, 33, 236, 1, "A with dot below" },
    { 0x1EA2, true, 33, 234, 0, "A with hook above" },
    { 0x0102, true, 224, 0, 7, "A with breve: a base glyph only" },
    { 0x1EB6, true, 224, 236, 12, "A with breve and dot below" },
    { 0x1EC9, true, 230, 234, 72, "i with hook above sits on the dotless i" },
    { 0x1ECB, true, 73, 236, 74, "i with dot below keeps its dot" },
    { 0x0110, true, 176, 0, 50, "capital D with stroke draws the glyph of Ð" },
    { 0x0111, true, 231, 0, 101, "small d with stroke" },
    { 0x1EF1, true, 229, 236, 96, "u with horn and dot below" },
    { 0x1EF5, true, 89, 236, 100, "y with dot below" },
    // Special code points
    { 0x25CF, true, kGlyphBullet, 0, -1, "black circle shows the bullet" },
    { 0x2100, true, 237, 0, -1, "a character below 8501 the font lacks" },
    { 0x3042, true, 31, 0, -1, "above 8500: a question mark" },
    { 0x0080, true, 96, 0, -1, "C1 controls take their byte's slot" },
};

} // namespace

TEST(DibFontGlyphs, LookupTable)
{
    for (const TLookupCase& c : kLookups) {
        const TGlyphLookup g = LookupGlyph(c.Ch);
        EXPECT_EQ(g.Found, c.Found) << c.What;
        // Base, Accent and Entry are compared only for characters that draw something.
        if (!c.Found)
            continue;
        EXPECT_EQ(g.Base, c.Base) << c.What;
        EXPECT_EQ(g.Accent, c.Accent) << c.What;
        EXPECT_EQ(g.Entry, c.Entry) << c.What;
    }
}

TEST(DibFontGlyphs, EveryTableEntryMapsBackAndWindows1252Agrees)
{
    const auto table = VietGlyphTable();
    const auto map = GlyphMap();
    std::set<char16_t> codes;
    for (size_t i = 0; i < table.size(); ++i) {
        const TVietGlyphEntry& e = table[i];
        // Only characters above 255 need an entry, because 0-255 map directly.
        EXPECT_GT(e.Code, 255u) << i;
        EXPECT_TRUE(codes.insert(e.Code).second) << "duplicate code point in entry " << i;
        // GlyphMap is indexed by code point and holds the entry index for these characters.
        EXPECT_EQ(map[e.Code], i);
        // An accent is either 0 (no accent) or one of the five slots 232-236.
        EXPECT_TRUE(e.Accent == 0 || (e.Accent >= 232 && e.Accent <= 236)) << i;
    }
    // Entries 102-127: each character's Windows-1252 byte gives its slot.
    for (size_t i = 102; i < table.size(); ++i) {
        const uint8_t byte = platform::UnicodeToCp1252(table[i].Code);
        EXPECT_GE(byte, 0x80) << i;
        // The bullet's byte 0x95 (149), for example, must give base slot 117.
        EXPECT_EQ(table[i].Base, byte - 32) << i;
    }
    for (char16_t cp = 32; cp <= 255; ++cp)
        EXPECT_EQ(map[cp], cp - 32);
    EXPECT_EQ(map[0], kGlyphMissing);
    EXPECT_EQ(map[8500], kGlyphMissing);
}

} // namespace mirelo
