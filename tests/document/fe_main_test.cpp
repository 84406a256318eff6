// The editor engine: selection, highlight, mark bits, the three searches, the
// relay of font creation to the view, the defaults, and the column list of
// the fixed-column mode.

#include "layout_fixtures.h"
#include "platform/bitmap.h"
#include "platform/locale_services.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TLaidOutDoc;
using test::TRecordingView;

// An engine over a text for a recording view.
struct TViewedDoc {
    explicit TViewedDoc(const QString& text, int width = 200, int height = 1000)
        : Doc(width, height, &View)
    {
        View.Engine = &Doc.Doc;
        Doc.Add(text);
    }
    TEditorProcessor& Engine() { return Doc.Doc; }

    TRecordingView View;
    TLaidOutDoc Doc;
};

TEST(EditorSelection, SelectKeyStartsExtendsAndEndsTheSelection)
{
    TViewedDoc d(QStringLiteral("abcdefghij"));
    TEditorProcessor& e = d.Engine();
    e.SelectKey(1, 5, false);
    EXPECT_EQ(d.View.Take(), QString()) << "no shift, no selection: nothing";
    e.SelectKey(2, 6, true);
    EXPECT_EQ(d.View.Take(), QStringLiteral("SelectionBegun UpdateSelection"));
    EXPECT_TRUE(e.eiSelecting);
    EXPECT_EQ(e.eiSelStart, 2u);
    EXPECT_EQ(e.eiSelEnd, 6u);
    e.SelectKey(0, 8, true);
    EXPECT_EQ(d.View.Take(), QStringLiteral("UpdateSelection"));
    EXPECT_EQ(e.eiSelStart, 2u);
    EXPECT_EQ(e.eiSelEnd, 8u);
    e.SelectKey(0, 0, false);
    EXPECT_EQ(d.View.Take(), QStringLiteral("UpdateSelection SelectionEnded"));
    EXPECT_FALSE(e.eiSelecting);
    // With shift back onto its start the selection ends, and is still updated.
    e.SelectKey(3, 3, true);
    EXPECT_EQ(d.View.Take(), QStringLiteral("SelectionBegun SelectionEnded UpdateSelection"));
    EXPECT_FALSE(e.eiSelecting);
    // Ends outside the text are kept within it.
    e.SelectKey(-4, 99, true);
    EXPECT_EQ(e.eiSelStart, 0u);
    EXPECT_EQ(e.eiSelEnd, 10u);
}

TEST(EditorSelection, SelectedTextAndSetSelText)
{
    TViewedDoc d(QStringLiteral("ab"));
    TEditorProcessor& e = d.Engine();
    test::AddInline(e, 10, 10);
    d.Doc.Add(QStringLiteral("c\r\nde"));
    EXPECT_EQ(e.GetSelText(), QString());
    e.SetSelText(1, 5); // "b", the object, "c", the CR
    EXPECT_EQ(d.View.Take(), QStringLiteral("SelectionBegun ScrollInView(1,5) UpdateSelection"));
    EXPECT_EQ(e.GetSelText(), QStringLiteral("b c\r\n"));
    e.SetSelText(1, 4);
    EXPECT_EQ(e.GetSelText(), QStringLiteral("b c")) << "the larger end is not part of the selection";
    e.SetSelText(8, 6); // kept as given: the text is read in order
    EXPECT_EQ(e.eiIndex, 4u) << "the caret goes to the previous selection's end";
    EXPECT_EQ(e.eiSelStart, 8u);
    EXPECT_EQ(e.GetSelText(), QStringLiteral("de"));
    e.SetSelText(2, 2);
    EXPECT_FALSE(e.eiSelecting);
    d.View.Take();
    e.SetSelText(2, 2);
    EXPECT_EQ(d.View.Take(), QString()) << "nothing selected: nothing to end";
    e.SetSelText(-3, 500);
    EXPECT_EQ(e.eiSelStart, 0u);
    EXPECT_EQ(e.eiSelEnd, uint32_t(e.TextLength()));
}

TEST(EditorHighlight, SetHighlightOrdersRemovesAndScrollsIntoView)
{
    // Ten one-word lines of 12 pixels; 30 pixels show lines 0 to 2.
    TViewedDoc d(QStringLiteral("a0 a1 a2 a3 a4 a5 a6 a7 a8 a9"), 40, 30);
    TEditorProcessor& e = d.Engine();
    e.CalculateLines();
    d.View.Take();
    ASSERT_EQ(e.eiLines->Count(), 10);
    ASSERT_EQ(e.eiLines->BottomLine(), 2);

    e.SetHighlight(7, 3, false);
    EXPECT_EQ(e.eiHighStart, 3);
    EXPECT_EQ(e.eiHighEnd, 7);
    EXPECT_EQ(e.GetHighlightText(), QStringLiteral("a1 a2"));
    EXPECT_EQ(d.View.Take(), QStringLiteral("UpdateHighlighting"));
    e.SetHighlight(4, 4, true);
    EXPECT_EQ(e.eiHighStart, 0);
    EXPECT_EQ(e.eiHighEnd, 0);
    EXPECT_EQ(d.View.Take(), QStringLiteral("UpdateHighlighting"));
    EXPECT_EQ(e.GetHighlightText(), QString());

    // Below the bottom line: the start's line comes to the top.
    e.SetHighlight(15, 16, true);
    EXPECT_EQ(d.View.Take(), QStringLiteral("ScrollToLine(5) UpdateHighlighting CaretChanged"));
    EXPECT_EQ(e.CurrentLine(), 5);
    EXPECT_EQ(e.eiIndex, 15u);
    // Above the top line: one line above the start.
    e.SetHighlight(6, 7, true);
    EXPECT_EQ(d.View.Take(), QStringLiteral("ScrollToLine(1) UpdateHighlighting CaretChanged"));
    // On screen and ending below it: down until the end shows, not past the start.
    e.eiLines->SetTopLine(0);
    e.eiLines->UpdateBottomLine();
    e.SetHighlight(3, 13, true);
    EXPECT_EQ(d.View.Take(), QStringLiteral("ScrollToLine(1) UpdateHighlighting CaretChanged"));
    // Ends past the text are kept within it.
    e.SetHighlight(20, 9999, false);
    EXPECT_EQ(e.eiHighEnd, e.TextLength());
}

TEST(EditorHighlight, WordOperations)
{
    TViewedDoc d(QStringLiteral("Xin chào các em."));
    TEditorProcessor& e = d.Engine();
    e.HighlightWordAt(5);
    EXPECT_EQ(e.GetHighlightText(), QStringLiteral("chào"));
    e.MarkWordAt(10);
    EXPECT_EQ(e.FormatBuffer()[8], 0);
    EXPECT_EQ(e.FormatBuffer()[9], 0x80);
    EXPECT_EQ(e.FormatBuffer()[11], 0x80);
    EXPECT_EQ(e.FormatBuffer()[12], 0);
    e.UnMarkWordAt(10);
    EXPECT_EQ(e.FormatBuffer()[9], 0);
    e.HighlightWordAt(99);
    EXPECT_EQ(e.GetHighlightText(), QStringLiteral("chào")) << "past the text: nothing";
}

TEST(EditorHighlight, AdjustHighlightFollowsEdits)
{
    TViewedDoc d(QStringLiteral("0123456789012345678901234567890"));
    TEditorProcessor& e = d.Engine();
    const struct {
        int Index;
        int Delta;
        int Start;
        int End;
    } cases[] = {
        { 7, 2, 12, 17 }, // inserted at least 3 before the start: both ends move
        { 8, 2, 0, 0 }, // nearer to the start: removed
        { 12, 2, 0, 0 }, // inside: removed
        { 20, 2, 10, 15 }, // after the end: unchanged
        { 5, -2, 8, 13 }, // removed before
        { 14, -2, 10, 14 }, // removed inside: shorter
        { 15, -5, 10, 15 }, // removed up to its end from inside
    };
    for (const auto& c : cases) {
        e.SetHighlight(10, 15, false);
        e.AdjustHighlight(c.Index, c.Delta);
        EXPECT_EQ(e.eiHighStart, c.Start) << c.Index << " " << c.Delta;
        EXPECT_EQ(e.eiHighEnd, c.End) << c.Index << " " << c.Delta;
    }
    e.SetHighlight(0, 0, false);
    e.AdjustHighlight(0, 5);
    EXPECT_EQ(e.eiHighEnd, 0) << "no highlight: nothing";
}

TEST(EditorMarks, MarkBitsSkipParagraphMarksAndStayWithinTheText)
{
    TViewedDoc d(QStringLiteral("ab\r\ncd"));
    TEditorProcessor& e = d.Engine();
    e.FormatBuffer()[2] = 0; // the paragraph's format
    e.FormatBuffer()[3] = 2; // its layout byte
    e.MarkRange(4, 1);
    EXPECT_EQ(d.View.Take(), QStringLiteral("RefreshContent"));
    const std::vector<uint8_t> marked(e.FormatBuffer(), e.FormatBuffer() + 7);
    EXPECT_EQ(marked, (std::vector<uint8_t> { 0, 0x80, 0, 2, 0x80, 0, 0 }));
    e.MarkRange(-10, 1000);
    EXPECT_EQ(e.FormatBuffer()[0], 0x80);
    EXPECT_EQ(e.FormatBuffer()[5], 0x80);
    EXPECT_EQ(e.FormatBuffer()[6], 0) << "the terminator's byte stays";
    e.UnMarkRange(0, 0);
    EXPECT_EQ(e.FormatBuffer()[0], 0);
    EXPECT_EQ(e.FormatAt(1), 0) << "FormatAt leaves the mark bit out";
    e.ClearMarks();
    EXPECT_EQ(e.FormatBuffer()[5], 0);
    EXPECT_EQ(e.FormatBuffer()[3], 2);
    d.View.Take();
    e.SetMarkType(mtColor, 0x00FF00);
    EXPECT_EQ(e.eiState, mtColor);
    EXPECT_EQ(e.eiStateColor, 0x00FF00u);
    EXPECT_EQ(d.View.Take(), QStringLiteral("RefreshContent"));
}

TEST(EditorFind, FindText)
{
    platform::SetLocaleForTesting(QLocale(QLocale::Vietnamese));
    TViewedDoc d(QStringLiteral("the cathedral cat sat. Tiếng VIỆT bobcat sat"));
    TEditorProcessor& e = d.Engine();
    const int n = e.TextLength();
    const struct {
        int Start;
        const char* Text;
        int Format;
        TEditorFindOptions Options;
        int Found;
    } cases[] = {
        { 0, "cat", -1, 0, 4 },
        { 0, "cat", -1, efoWholeWord, 14 }, // the first whole "cat"
        { 0, "CAT", -1, 0, 4 }, // small and capital letters match
        { 0, "CAT", -1, efoMatchCase, -1 },
        { 0, "việt", -1, 0, 29 },
        { 0, "việt", -1, efoMatchCase, -1 },
        { 37, "cat", -1, efoWholeWord, 37 }, // at the start: counts as after a blank
        { 30, "cat", -1, efoWholeWord, -1 }, // "bobcat" from earlier: no whole word
        { 0, "cat", 0x81, 0, 14 }, // the first occurrence whose first character carries the byte
        { 0, "", -1, 0, -1 },
        { n + 1, "cat", -1, 0, -1 },
    };
    // The second "cat" marked in font 1.
    e.FormatBuffer()[14] = 0x81;
    for (const auto& c : cases)
        EXPECT_EQ(e.Find(c.Start, QString::fromUtf8(c.Text), c.Format, c.Options, false), c.Found)
            << c.Start << " " << c.Text << " " << int(c.Options);
    d.View.Take();
    EXPECT_EQ(e.Find(0, QStringLiteral("sat"), -1, efoWholeWord, true), 18);
    EXPECT_EQ(d.View.Take(), QStringLiteral("SelectionBegun ScrollInView(18,21) UpdateSelection ScrollInView(18,21)"));
    // A negative start goes on from the selection's end.
    EXPECT_EQ(e.Find(-1, QStringLiteral("sat"), -1, 0, false), 41);
    EXPECT_EQ(e.Find(-1, QStringLiteral("nowhere"), -1, 0, false), -1);
    EXPECT_EQ(d.View.Take(), QStringLiteral("SetCaretIndex(%1)").arg(n));
    platform::SetLocaleForTesting(QLocale::system());
}

TEST(EditorFind, FindFormatAndFindPara)
{
    TViewedDoc d { QString() };
    TEditorProcessor& e = d.Engine();
    d.Doc.Add(QStringLiteral("ab"), 0).Add(QStringLiteral("cde"), 1);
    test::EndParagraph(e, 0);
    d.Doc.Add(QStringLiteral("fg"), 1).Add(QStringLiteral("h"), 0);
    test::EndParagraph(e, 1);
    d.Doc.Add(QStringLiteral("ij"), 0);
    test::EndDocument(e, 2);
    // "ab" "cde" CR LF "fg" "h" CR LF "ij": CRs at 5 and 10, the terminator at 14.
    QString run;
    EXPECT_EQ(e.FindFormat(0, 1, false, run), 2);
    EXPECT_EQ(run, QStringLiteral("cde")) << "a run stops at a paragraph end";
    EXPECT_EQ(e.FindFormat(5, 1, true, run), 7);
    EXPECT_EQ(run, QStringLiteral("fg"));
    EXPECT_EQ(d.View.Take(), QStringLiteral("SelectionBegun ScrollInView(7,9) UpdateSelection ScrollInView(7,9)"));
    EXPECT_EQ(e.FindFormat(-1, 0, false, run), 9) << "from the selection's end, which it ends";
    EXPECT_FALSE(e.eiSelecting);
    EXPECT_EQ(e.FindFormat(0, 7, false, run), -1);
    EXPECT_EQ(d.View.Take(), QStringLiteral("SetCaretIndex(14)"));
    EXPECT_EQ(e.FindFormat(14, 0, false, run), -1);
    EXPECT_EQ(d.View.Take(), QString()) << "a start at the end: nothing";

    EXPECT_TRUE(e.FindPara(0, 1));
    EXPECT_EQ(e.eiSelStart, 7u);
    EXPECT_EQ(e.eiSelEnd, 10u);
    // The last paragraph's number is the terminator's byte.
    EXPECT_TRUE(e.FindPara(0, 2));
    EXPECT_EQ(e.eiSelStart, 12u);
    EXPECT_EQ(e.eiSelEnd, 14u);
    EXPECT_FALSE(e.FindPara(0, 9));
    EXPECT_FALSE(e.FindPara(14, 2));
}

TEST(EditorEngine, RelaysFontCreationToTheView)
{
    TRecordingView view;
    QStringList seen;
    view.OnCreateFont = [&](TObject* sender, TCharFormatHelper& f) {
        seen << QStringLiteral("%1 %2 %3 %4").arg(f.ftFaceName).arg(f.ftHeight).arg(f.ftEmSize).arg(f.ftBold ? u"bold" : u"regular");
        if (f.ftFaceName == QLatin1String("Arial")) {
            f.ftFaceName = QStringLiteral("Courier New");
            f.ftBold = true;
            f.ftColor = 0x123456;
        }
    };
    TEditorProcessor doc(&view, TRectF { 0, 0, 100, 100 });
    EXPECT_EQ(doc.Parent(), &view);
    const int32_t i = doc.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Arial"), 12, 2));
    ASSERT_EQ(seen, (QStringList { QStringLiteral("Arial 12 12 regular") }));
    const TCharFormat& built = doc.eiFonts->Items(i)->Format();
    EXPECT_EQ(built.FaceName(), QStringLiteral("Courier New"));
    EXPECT_EQ(built.ftAttr, 3) << "bold and italic";
    EXPECT_EQ(built.ftColor, 0x123456u);
    EXPECT_EQ(doc.eiFonts->Items(i)->EmFontname(), QStringLiteral("Arial"));
}

TEST(EditorEngine, DefaultsOptionsAndColumns)
{
    EXPECT_EQ(TAbstractFormatEditor::DefaultFontFormat().FaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(TAbstractFormatEditor::DefaultFontFormat().ftHeight, 12);
    TEditorProcessor doc;
    EXPECT_EQ(doc.eiFonts->Items(0)->Format().ftHeight, 14);
    EXPECT_EQ(doc.Options(), TEditorOptions(eoWithHotspot | eoExpert | eoObjectClick | eoAutoStrokeQuote));
    doc.SetOptions(eoSimple);
    EXPECT_FALSE(doc.eiExpert);
    doc.SetOptions(eoExpert);
    EXPECT_TRUE(doc.eiExpert);
    TParaFormat centred = TParagraphItem::DefaultFormat();
    centred.ptAlign = 1;
    doc.SetDefaultParaFormat(centred);
    EXPECT_EQ(doc.eiParas->GetFormatItem(0)->Format().ptAlign, 1);
    doc.eiEditorType = dtUseTemplate;
    doc.SetDefaultCharFormat(test::CharFormat(QStringLiteral("Arial"), 9));
    EXPECT_EQ(doc.eiFonts->Items(0)->Format().ftHeight, 14) << "a document on a template keeps its formats";
    EXPECT_EQ(doc.GetDefaultCharFormat().ftHeight, 9);
    EXPECT_EQ(doc.CharAt(-1), 0);
    EXPECT_EQ(doc.FormatAt(99), 0);

    TDocViewColumnList columns;
    for (int i = 0; i < 2; ++i) {
        auto column = std::make_unique<TDocViewColumn>();
        column->SetBitmap(std::make_unique<TBitmap>(4, 4));
        columns.Add(std::move(column));
    }
    EXPECT_EQ(columns.GetItems(2), nullptr);
    columns.ClearCaches();
    EXPECT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.GetItems(1)->Bitmap(), nullptr);
}

} // namespace
} // namespace mirelo
