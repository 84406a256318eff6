// Character formats: equality, the table's lookups and maintenance (marked
// characters keep their mark), the text form, the descriptions, measuring and
// drawing through the system's fonts and through bitmap fonts of known metrics.

#include "doc_builders.h"
#include "graphics/dib_font_builders.h"
#include "graphics/dib_font_manager.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::AppendText;
using test::CharFormat;

// The table pairs a setup applied to both formats with a change applied only to the copy. Each
// line colour is therefore tried twice: once with its style off, where CompareWithAttr must ignore
// it, and once with the style on, where it must count.
TEST(CharFormats, EqualityCountsLineColoursOnlyWithTheirStyle)
{
    struct Case {
        const char* Name;
        std::function<void(TCharFormat&)> Both; // applied to both formats first
        std::function<void(TCharFormat&)> Change; // then to the second only
        // The expected CompareWithAttr result for the case.
        bool Equal;
    };
    auto none = [](TCharFormat&) {};
    // Face names compare without regard to letter case and ftReserved never counts. Height,
    // attributes, colour, scale and script each make two formats differ on their own.
    const Case cases[] = {
        { "face in other case", none, [](TCharFormat& f) { f.SetFaceName(QStringLiteral("ARIAL")); }, true },
        { "underline colour without underline", none, [](TCharFormat& f) { f.ftUnderlineColor = 0xFF; }, true },
        { "underline colour with underline", [](TCharFormat& f) { f.ftUnderline = 1; },
            [](TCharFormat& f) { f.ftUnderlineColor = 0xFF; }, false },
        { "strike colour without strike", none, [](TCharFormat& f) { f.ftStrikeColor = 0xFF; }, true },
        { "strike colour with strike", [](TCharFormat& f) { f.ftStrikethrough = 2; },
            [](TCharFormat& f) { f.ftStrikeColor = 0xFF; }, false },
        { "shadow colour without shadow", none, [](TCharFormat& f) { f.ftShadColor = 0x123456; }, true },
        { "shadow colour with shadow", [](TCharFormat& f) { f.ftShadow = 2; },
            [](TCharFormat& f) { f.ftShadColor = 0x123456; }, false },
        { "reserved", none, [](TCharFormat& f) { f.ftReserved = 9; }, true },
        { "height", none, [](TCharFormat& f) { f.ftHeight = 13; }, false },
        { "attributes", none, [](TCharFormat& f) { f.ftAttr = 2; }, false },
        { "colour", none, [](TCharFormat& f) { f.ftColor = 1; }, false },
        { "scale", none, [](TCharFormat& f) { f.ftScale = 90; }, false },
        { "script", none, [](TCharFormat& f) { f.ftScript = -1; }, false },
    };
    for (const Case& c : cases) {
        // A fresh base each round keeps one case's setup from leaking into the next.
        TCharFormat base = CharFormat(QStringLiteral("Arial"), 12);
        c.Both(base);
        TCharFormat other = base;
        c.Change(other);
        // The case name goes into the failure message so a failing row can be told apart.
        EXPECT_EQ(TFontItem(base).CompareWithAttr(other), c.Equal) << c.Name;
    }
}

TEST(CharFormats, TextFormRoundTripsAndStartsAsThePartSays)
{
    // A new editor already holds a default item 0, whose text form opens with Times New Roman,
    // height 14, attributes 0, black and no shadow.
    TEditorInfo info;
    TFontItem* item = info.eiFonts->GetFormatItem(0);
    const QString text = item->ToText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Font(Fontname:Times New Roman;Height:14;Attr:0;Color:000000;Shadow:0;")))
        << qPrintable(text);
    // InitFromText returns an owning pointer; CompareWith checks that the whole default item
    // parses back equal.
    EXPECT_TRUE(TFontItem::InitFromText(text)->CompareWith(*item));

    // A hyphenated face and every line style with its own colour are set, so the round trip covers
    // the colours CompareWithAttr only counts when their style is on.
    TCharFormat f = CharFormat(QStringLiteral("Arial-Narrow"), 11, 3, 0xA05000);
    f.ftUnderline = 4;
    f.ftUnderlineColor = 0x0000FF;
    f.ftStrikethrough = 1;
    f.ftStrikeColor = 0x00FF00;
    f.ftShadow = 2;
    f.ftShadColor = 0x808080;
    f.ftScript = -1;
    const auto back = TFontItem::InitFromText(TFontItem(f).ToText());
    EXPECT_EQ(back->Format().FaceName(), QStringLiteral("Arial-Narrow"));
    EXPECT_TRUE(back->CompareWithAttr(f));
    // The colour is also checked by value, so 0xA05000 must come back unchanged.
    EXPECT_EQ(back->Format().ftColor, 0xA05000u);
}

TEST(CharFormats, TextFormReadsLeniently)
{
    struct Case {
        const char* Text;
        int16_t Height;
        TColor Color;
        const char* Face;
    };
    // Blanks around keys and values are allowed. A colour may be written with # or $ and is read
    // with its bytes reversed, so #0a0b0c gives 0x0C0B0A and $ff0000 gives 0x0000FF. A height that
    // is no number reads as 0, and unknown keys, empty keys and pairs without a colon are skipped.
    // A lowercase key, a wrong name or a missing closing parenthesis leaves the format zero.
    const Case cases[] = {
        { "Font( Fontname : Arial ; Height: 9 ;Color:#0a0b0c)", 9, 0x0C0B0A, "Arial" },
        { "Font(Fontname:Arial;Height:x;Color:$ff0000;Unknown:5;:7;NoColon)", 0, 0x0000FF, "Arial" },
        { "Font(height:9)", 0, 0, "" }, // keys match with their case
        { "Fnt(Height:9)", 0, 0, "" }, // not the form at all: all zero
        { "Font(Height:9", 0, 0, "" },
    };
    for (const Case& c : cases) {
        const auto item = TFontItem::InitFromText(QString::fromUtf8(c.Text));
        EXPECT_EQ(item->Format().ftHeight, c.Height) << c.Text;
        EXPECT_EQ(item->Format().ftColor, c.Color) << c.Text;
        EXPECT_EQ(item->Format().FaceName(), QString::fromUtf8(c.Face)) << c.Text;
    }
    // Face names are cut to 50 characters.
    EXPECT_EQ(TFontItem::InitFromText(QStringLiteral("Font(Fontname:%1)").arg(QString(70, u'f')))->Format().FaceName().size(), 50);
}

TEST(CharFormats, DescriptionsListTheFormat)
{
    // Attribute 3 shows as both Bold and Italic in the English description below.
    TCharFormat f = CharFormat(QStringLiteral("Arial"), 12, 3);
    f.ftUnderline = 1;
    f.ftScript = 1;
    // The English form marks its heading with ~B and ~b, joins lines with CR LF and indents by
    // five blanks; a slot with nothing to say stays as a lone separator.
    EXPECT_EQ(TFontItem(f).EnglishDescription(),
        QStringLiteral("~BCharacter format:~b\r\n     Font name: Arial; Font size: 12;\r\n     Bold; Italic; "
                       "Underline; ; \r\n     No shadow; Scale: 100%; Superscript"));
    f.ftAttr = 0;
    f.ftUnderline = 0;
    f.ftShadow = 2;
    f.ftScript = 0;
    // Description gives the Vietnamese form: no attributes shows the word for normal, a shadow of
    // 2 shows its value, and script 0 leaves the last slot empty.
    EXPECT_EQ(TFontItem(f).Description(),
        QStringLiteral("Định dạng chữ:\r\n     Font chữ: Arial; Cỡ chữ: 12;\r\n     Bình thường; ; \r\n     Đổ bóng: 2; "
                       "Co giãn: 100%; "));
}

TEST(CharFormats, FaceNamesSplitIntoFamilyAndStretch)
{
    struct Case {
        const char* Face;
        const char* Family;
        TFontStretch Stretch;
    };
    // The suffix after the hyphen picks a stretch and is matched without regard to case; Narrow
    // maps to SemiCondensed. A suffix naming no stretch, such as Bold, is still cut from the
    // family and gives Regular.
    const Case cases[] = {
        { "Arial-Condensed", "Arial", TFontStretch::Condensed },
        { "Arial-Narrow", "Arial", TFontStretch::SemiCondensed },
        { "Arial-ultraexpanded", "Arial", TFontStretch::UltraExpanded },
        { "Arial-Bold", "Arial", TFontStretch::Regular },
        { "Arial", "Arial", TFontStretch::Regular },
    };
    for (const Case& c : cases) {
        QString family;
        TFontStretch stretch = TFontStretch::Regular;
        SplitFaceName(QString::fromLatin1(c.Face), family, stretch);
        EXPECT_EQ(family, QString::fromLatin1(c.Family)) << c.Face;
        EXPECT_EQ(stretch, c.Stretch) << c.Face;
    }
}

TEST(CharFormats, WindowsFacesMeasureAsTheirMetricCompatibleFaces)
{
    TEditorInfo info;
    // eiScale is set before RecreateFonts so the widths below are measured at scale 1.
    info.eiScale = 1;
    info.eiFonts->RecreateFonts();
    // AddFontFormat returns the new item's index, which GetFormatItem turns into a reference that
    // stays in use for the whole test.
    TFontItem& times = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Times New Roman"), 14)));
    TFontItem& liberation = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Liberation Serif"), 14)));
    TFontItem& arial = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), 14)));
    // Fifteen UTF-16 units with Vietnamese marks, all passed as the length.
    const char16_t* text = u"Xin chào các em";
    EXPECT_GT(times.TextWidth(text, 15), 50.0f);
    // Times New Roman measures exactly like Liberation Serif but not like Arial. The face is
    // therefore mapped to a metric-compatible one, not to a single fallback.
    EXPECT_FLOAT_EQ(times.TextWidth(text, 15), liberation.TextWidth(text, 15));
    EXPECT_NE(times.TextWidth(text, 15), arial.TextWidth(text, 15));
}

TEST(CharFormats, ScriptsAreBuiltFourPointsSmallerAndShifted)
{
    TEditorInfo info;
    TCharFormat super = CharFormat(QStringLiteral("Arial"), 12);
    super.ftScript = 1;
    TCharFormat sub = super;
    sub.ftScript = -1;
    TFontItem& s = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(super));
    TFontItem& d = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(sub));
    TFontItem& eight = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), 8)));
    // A height-12 script item measures like a plain height-8 item, four points smaller.
    EXPECT_FLOAT_EQ(s.FontHeight(), eight.FontHeight());
    // Superscript moves up by a third of its baseline, for example −3 for a baseline of 9;
    // subscript moves down by a quarter; plain text is not moved.
    EXPECT_FLOAT_EQ(s.Position(), -s.Baseline() / 3);
    EXPECT_FLOAT_EQ(d.Position(), d.Baseline() / 4);
    EXPECT_FLOAT_EQ(eight.Position(), 0);
    // A script of height 4 or less still gets a font of at least one pixel.
    TCharFormat tiny = super;
    // 2 minus 4 would be negative, yet the font built must still have a positive height.
    tiny.ftHeight = 2;
    EXPECT_GT(info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(tiny))->FontHeight(), 0);
}

TEST(CharFormats, JustifiedWidthsAddTheExtraToEveryBlank)
{
    TEditorInfo info;
    info.eiScale = 1;
    info.eiFonts->RecreateFonts();
    TFontItem& f = *info.eiFonts->GetFormatItem(0);
    const char16_t* text = u"ab cd ef";
    const float words = f.TextWidth(u"ab", 2) + f.TextWidth(u"cd", 2) + f.TextWidth(u"ef", 2);
    const float blank = f.CharWidth(u' ');
    // An extra of 10 spread over 2 blanks gives 5 per blank, which JustificationExtra reports.
    TFontItem::SetJustification(10, 2, 1);
    EXPECT_FLOAT_EQ(TFontItem::JustificationExtra(), 5);
    // Each of the two blanks in "ab cd ef" widens by 5; the tolerance absorbs float rounding of
    // the summed widths.
    EXPECT_NEAR(f.TextWidth(text, 8), words + 2 * (blank + 5), 0.01);
    // JustificationRecord keeps the same per-blank extra in dfJustifyAdd.
    EXPECT_EQ(TFontItem::JustificationRecord().dfJustifyAdd, 5);
    // Justification is static state shared by all items, so it is reset to zero before other tests
    // measure.
    TFontItem::SetJustification(0, 0, 1);
    EXPECT_EQ(TFontItem::JustificationExtra(), 0);
    EXPECT_EQ(TFontItem::JustificationRecord().dfJustifyAdd, 0);
}

TEST(CharFormats, DrawTextBreaksAtParagraphsAndBlanks)
{
    TEditorInfo info;
    info.eiScale = 1;
    info.eiFonts->RecreateFonts();
    TFontItem& f = *info.eiFonts->GetFormatItem(0);
    TRecordingCanvas canvas(400, 400);
    const QString two = QStringLiteral("first\r\nsecond");
    // DrawText returns the height it used: the two lines give twice FontHeight, and the CR LF pair
    // is drawn as no text.
    const float h = f.DrawText(canvas, TRectF { 0, 0, 300, 300 }, reinterpret_cast<const char16_t*>(two.utf16()),
        int32_t(two.size()), 0);
    EXPECT_FLOAT_EQ(h, 2 * (f.FontHeight()));
    int texts = 0;
    // Each line adds one text record to the recording canvas, so two paragraphs give two.
    for (const auto& r : canvas.Records())
        texts += r.Op == TRecordingCanvas::TOp::Text;
    EXPECT_EQ(texts, 2);

    // A narrow box breaks at the last blank that fits; a first word too long
    // for the box keeps the rest on its line.
    const QString words = QStringLiteral("aa bb cc");
    const auto* p = reinterpret_cast<const char16_t*>(words.utf16());
    // fit is the width of "aa bb"; a box one unit wider holds that but not "aa bb cc", so the
    // break is p + 5, the blank after "bb".
    const float fit = f.TextWidth(p, 5);
    EXPECT_EQ(f.FindLineBreak(TRect { 0, 0, int32_t(fit) + 1, 100 }, p, 8), p + 5);
    // A box of width 2 holds not even "aa", and the whole text, up to p + 8, stays on the line.
    EXPECT_EQ(f.FindLineBreak(TRect { 0, 0, 2, 100 }, p, 8), p + 8);
}

TEST(CharFormats, BitmapFontsMeasureWithTheirOwnMetrics)
{
    test::TempFolder dir;
    // The bitmap font manager is global; it is reset before and after so these packages reach no
    // other test.
    ResetDibFontManager();
    std::vector<test::TPackageFont> fonts;
    // Two faces, 12 and 24 in size, are packed under the family Synth into a .dfp file, which
    // AutoRegisterPackages picks up from the folder.
    for (uint16_t size : { 12, 24 })
        fonts.push_back({ size, false, false, test::SizedFontBytes(size) });
    dir.Write(QStringLiteral("synth.dfp"), test::PackageBytes(QStringLiteral("Synth"), fonts));
    DibFontManager()->AutoRegisterPackages(dir.Path());
    {
        TEditorInfo info;
        info.eiUseDibFont = true;
        info.eiScale = 2;
        TFontItem& f = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Synth"), 12)));
        // ASSERT stops here if the package face was not found, since every check below depends on
        // it.
        ASSERT_NE(f.DibFontHandle(), nullptr);
        // The 24-pixel face at scale 2: letters 6 pixels, 3 units; height 12.
        EXPECT_FLOAT_EQ(f.CharWidth(u'a'), 3);
        // Four letters of 3 units each give 12.
        EXPECT_FLOAT_EQ(f.TextWidth(u"abcd", 4), 12);
        EXPECT_FLOAT_EQ(f.FontHeight(), 12);
        EXPECT_FLOAT_EQ(f.Baseline(), 11);
        // A face the manager has not: the text layout measures instead.
        TFontItem& other = *info.eiFonts->GetFormatItem(info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), 12)));
        EXPECT_EQ(other.DibFontHandle(), nullptr);
        EXPECT_GT(other.CharWidth(u'a'), 0);
    }
    ResetDibFontManager();
}

class FontTableTest : public ::testing::Test {
protected:
    TEditorInfo Info;
    // Fonts refers into Info's table, so it must be declared after Info: members are initialised
    // in declaration order.
    TEditorFonts& Fonts = *Info.eiFonts;
    // A and B differ from the default item 0 (Times New Roman, 14) and from each other.
    TCharFormat A = CharFormat(QStringLiteral("Arial"), 12);
    TCharFormat B = CharFormat(QStringLiteral("Courier New"), 10);

    // Copies the format byte of each character, TextLength of them, so checks see the mark bit and
    // leave out the byte past the end.
    std::vector<int> FormatBytes() const
    {
        std::vector<int> v;
        for (int i = 0; i < Info.TextLength(); ++i)
            v.push_back(Info.FormatBuffer()[i]);
        return v;
    }
};

TEST_F(FontTableTest, SearchFontAddsUntilTheTableIsFullOrFromATemplate)
{
    // The first search adds A as item 1; the second finds it.
    EXPECT_EQ(Fonts.SearchFont(A), 1);
    EXPECT_EQ(Fonts.SearchFont(A), 1);
    EXPECT_EQ(Fonts.Count(), 2);
    // With dtUseTemplate an unknown format is not added.
    Info.eiEditorType = dtUseTemplate;
    EXPECT_EQ(Fonts.SearchFont(B), 1); // the last index; the table stays
    EXPECT_EQ(Fonts.Count(), 2);
    Info.eiEditorType = dtNormal;
    // Distinct heights fill the table up to kMaxFonts, which is 128.
    for (int i = Fonts.Count(); i < TEditorFonts::kMaxFonts; ++i)
        Fonts.SearchFont(CharFormat(QStringLiteral("F"), int16_t(20 + i)));
    EXPECT_EQ(Fonts.Count(), 128);
    // Once the table is full, an unknown format gets the last index, 127, and nothing is added.
    EXPECT_EQ(Fonts.SearchFont(B), 127);
    EXPECT_EQ(Fonts.Count(), 128);
}

TEST_F(FontTableTest, GetFormatChangesAnItemInPlaceOnlyWhenNothingElseUsesIt)
{
    const uint8_t a = uint8_t(Fonts.AddFontFormat(A));
    AppendText(Info, QStringLiteral("xxxx"), 0);
    AppendText(Info, QStringLiteral("yyyy"), a);
    // The selection is given end before start, around the four characters in font a.
    Info.eiSelecting = true;
    Info.eiSelStart = 7;
    Info.eiSelEnd = 4;
    // An equal item: its index, nothing changes.
    EXPECT_EQ(Fonts.GetFormat(a, CharFormat(QStringLiteral("Times New Roman"), 14)), 0);
    // Only the selection uses item a: it changes in place.
    EXPECT_EQ(Fonts.GetFormat(a, B), a);
    // Item a now holds B.
    EXPECT_TRUE(Fonts.GetFormatItem(a)->CompareWithAttr(B));
    // Font 0 is used outside the selection (the mark bit does not hide it).
    Info.FormatBuffer()[0] = 0x80;
    EXPECT_TRUE(Fonts.OtherUseFont(0));
    // Item a became B, so A is no longer in the table, and because font 0 has other uses a new
    // item 2 is appended.
    EXPECT_EQ(Fonts.GetFormat(0, A), 2);
    EXPECT_EQ(Fonts.Count(), 3);
}

TEST_F(FontTableTest, MaintenanceKeepsMarkedCharacters)
{
    const uint8_t a = uint8_t(Fonts.AddFontFormat(A));
    const uint8_t b = uint8_t(Fonts.AddFontFormat(B));
    // Character "a" is in font 0 and marked, "b" in font b and marked, "c" in font a.
    AppendText(Info, QStringLiteral("a"), uint8_t(0x80)); // font 0, marked
    AppendText(Info, QStringLiteral("b"), uint8_t(b | 0x80));
    AppendText(Info, QStringLiteral("c"), a);
    test::EndParagraph(Info, 1, 2);
    test::EndDocument(Info, 1, 3);
    Fonts.DeleteFormat(a);
    // Deleting item a (1) sends its character to font 0 and moves b from 2 to 1 with its mark
    // kept: 0x82 becomes 0x81. The bytes of the paragraph and document ends stay 1 and 2.
    EXPECT_EQ(FormatBytes(), (std::vector<int> { 0x80, 0x81, 0, 1, 2 }));
    EXPECT_EQ(Info.FormatBuffer()[Info.TextLength()], 1); // the terminator is no character
    EXPECT_EQ(Fonts.Count(), 2);
    // Font 1 is used by a marked character only: it stays.
    Fonts.RemoveSames();
    // Item 1 is used only by a marked character, yet it stays.
    EXPECT_EQ(Fonts.Count(), 2);
    EXPECT_EQ(FormatBytes(), (std::vector<int> { 0x80, 0x81, 0, 1, 2 }));
}

TEST_F(FontTableTest, RemoveSamesMergesEqualItemsAndDropsUnusedOnes)
{
    // Item 1 is unused and item 2 is equal to item 0.
    Fonts.Add(std::make_unique<TFontItem>(B)); // 1: unused
    Fonts.Add(std::make_unique<TFontItem>(Info.GetDefaultCharFormat())); // 2: equal to 0
    AppendText(Info, QStringLiteral("xy"), 2);
    AppendText(Info, QStringLiteral("z"), 0x82);
    const char16_t mark = 1;
    Info.eiBuffers->InsertChar(&mark, 2, 1, 3); // an object mark whose ID is 2: no font
    // Item 2 merges into 0 and item 1 is dropped, so the bytes become 0, 0 and 0x80 with the mark
    // kept. The object mark's byte is its ID and stays 2.
    Fonts.RemoveSames();
    EXPECT_EQ(Fonts.Count(), 1);
    EXPECT_EQ(FormatBytes(), (std::vector<int> { 0, 0, 0x80, 2 }));
    // The last item is never removed.
    Info.eiBuffers->Clear();
    Fonts.RemoveSames();
    EXPECT_EQ(Fonts.Count(), 1);
}

TEST_F(FontTableTest, TablesRoundTripThroughStreams)
{
    Fonts.AddFontFormat(A);
    Fonts.AddFontFormat(B);
    TMemoryStream stream;
    Fonts.SaveToStream(stream);
    // The default item, A and B, at 84 bytes each.
    EXPECT_EQ(stream.Size(), 3 * 84);
    TEditorInfo other;
    stream.SetPosition(0);
    ASSERT_TRUE(other.eiFonts->Read(stream, 3));
    ASSERT_EQ(other.eiFonts->Count(), 3);
    EXPECT_TRUE(other.eiFonts->GetFormatItem(2)->CompareWithAttr(B));
    EXPECT_EQ(other.eiFonts->GetFormatItem(2)->Format().ftReserved, 2);
    stream.SetPosition(0);
    // Asking for four records from a stream of three fails and leaves the table as it was.
    EXPECT_FALSE(other.eiFonts->Read(stream, 4)); // not all there: unchanged
    EXPECT_EQ(other.eiFonts->Count(), 3);
    // The name lookup ignores case and finds B at index 2.
    EXPECT_EQ(Fonts.FontIDOfName(QStringLiteral("courier new")), 2);
    // An index past the table falls back to item 0.
    EXPECT_EQ(Fonts.GetFormatItem(99), Fonts.GetFormatItem(0));
}

} // namespace
} // namespace mirelo
