// The data table's text form, written and read (a table of texts and what
// they give), its cells, rows and searches, the bounds on what a text may
// ask for, and the string list's DataText and Expression (tables of cases).

#include "objects/vx_data_table.h"
#include "objects/vx_string_list.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "object_scene.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

using testing::GetProp;

// Reads a text-valued property through GetProp's QString out-parameter; the result stays empty
// when the property writes no text.
QString TextOf(TVXObjBase* obj, uint16_t code)
{
    QString text;
    GetProp(obj, code, &text);
    return text;
}

// A single ESC character. GetText ends every written line with it, the last line included. Before
// SetTable can read such text back, it must become CR LF, because SetTable splits only at line
// ends.
const QString kEsc(QChar(27));


// Rows as "cell|cell" texts.
QStringList Rows(const TVXObjDataTable& t)
{
    // Rows are numbered from 1 to RowCount. Cells are joined with '|', so an empty last cell
    // leaves a trailing bar, as in "2.50|".
    QStringList rows;
    for (int32_t r = 1; r <= t.RowCount(); ++r) {
        QStringList cells;
        for (const QString& cell : *t.RowCells(r))
            cells << cell;
        rows << cells.join(u'|');
    }
    return rows;
}

// FType 2 marks a number column: a header marker of '0', or any non-number marker, gives '#'.
// Every other type prints as '$'.
QStringList Columns(const TVXObjDataTable& t)
{
    QStringList columns;
    for (const TDataColumnInfo& c : t.Columns())
        columns << c.FName + (c.FType == 2 ? QStringLiteral("#") : QStringLiteral("$"));
    return columns;
}

TEST(DataTable, TextFormIsWrittenAsSpecifiedAndReadBack)
{
    TVXObjDataTable t;
    // Header entries read "\n=type:name". Each later line fills cells by column number.
    ASSERT_TRUE(t.SetTable(QStringLiteral("\\1=0:Score\\2=1:Word\r\n\\1=5\\2=apple\r\n")));
    EXPECT_EQ(t.GetText(), QStringLiteral("\\1=0:Score\\2=1:Word") + kEsc + QStringLiteral("\\1=5\\2=apple") + kEsc);
    // Cells with backslashes and line breaks survive; lone breaks come back as CR LF; ESC is left out.
    t.SetData(2, 1, 0, QStringLiteral("a\\b\r\nc\rd\ne") + kEsc + QStringLiteral("f"));
    // Trace: each backslash becomes \x01^. Each line break, whether CR LF, lone CR or lone LF,
    // becomes \x01_. The ESC before "f" is dropped, so "e" and "f" join.
    EXPECT_EQ(t.GetText(), QStringLiteral("\\1=0:Score\\2=1:Word") + kEsc + QStringLiteral("\\1=5\\2=a\x01^b\x01_c\x01_d\x01_ef") + kEsc);
    TVXObjDataTable back;
    ASSERT_TRUE(back.SetTable(QString(t.GetText()).replace(kEsc, QStringLiteral("\r\n"))));
    // The \x01 escapes are undone on reading, and both lone breaks now come back as CR LF.
    EXPECT_EQ(Rows(back), QStringList {QStringLiteral("5|a\\b\r\nc\r\nd\r\nef")});
    EXPECT_TRUE(TVXObjDataTable().GetText().isEmpty());
}

TEST(DataTable, ReadingTextsGivesTheseTables)
{
    // Header columns must be numbered 1, 2, 3 in turn; the header search ends at the first missing
    // number. A column entry only needs its own '=' and ':'. Otherwise the parse continues to the
    // next ':', which is why "\2=x\3=0:C" gives column 2 C's name and type. SetTable's result is
    // ignored here; only the parsed columns and rows are compared.
    const struct {
        const char* Text;
        QStringList Columns;
        QStringList Rows;
    } cases[] = {
        {"", {}, {}},
        {"   \r\n  ", {}, {}},
        {"\\1=0:A\\3=1:C", {"A#"}, {}},                   // the search stops at 2
        {"\\1=x:A\\2=9:B", {"A#", "B$"}, {}},            // a letter is a number column
        {"\\1=1:A\\2=noColon", {"A$"}, {}},            // no ':' after the marker: no column
        {"\\1=1:A\\2=x\\3=0:C", {"A$", "C#", "C#"}, {}}, // the rest of the header counts: 2 takes C's name
        {"\\1=0:A\r\n\\1=2\r\n\r\n  \r\n\\1=3", {"A#"}, {"2", "3"}},
        {"\\1=0:A\\2=1:B\n\\2=x\\7=y\\z\\0=w", {"A#", "B$"}, {"0|x"}},  // 7 is beyond, z has no '=', 0 names no cell
        {"\\1=1:A\r\\1=a\x01_b", {"A$"}, {"a\r\nb"}},
        {"\\1=0:\\2=1:Name", {"#", "Name$"}, {}},
        {"1=0:A\n\\1=5", {}, {}},                        // rows without a column: nothing read
    };
    for (const auto& c : cases) {
        TVXObjDataTable t;
        t.SetTable(QString::fromLatin1(c.Text));
        EXPECT_EQ(Columns(t), c.Columns) << c.Text;
        EXPECT_EQ(Rows(t), c.Rows) << c.Text;
    }
    // Text that is not valid UTF-16 (a lone surrogate) still breaks at its line ends.
    const QChar lone(char16_t(0xDC00));
    TVXObjDataTable t;
    // The lone surrogate stays inside the column name and the cell. Lines still split at both CR
    // LF and a bare LF.
    t.SetTable(QStringLiteral("\\1=0:A") + lone + QStringLiteral("\r\n\\1=5") + lone + QStringLiteral("\n\\1=6"));
    EXPECT_EQ(Columns(t), QStringList {QStringLiteral("A") + lone + u'#'});
    EXPECT_EQ(Rows(t), (QStringList {QStringLiteral("5") + lone, QStringLiteral("6")}));
}

TEST(DataTable, TextsBeyondTheBoundsLeaveTheTableEmpty)
{
    TVXObjDataTable t;
    QString wide;
    // One header entry more than kMaxColumns allows makes SetTable fail and leaves no columns at
    // all.
    for (int k = 1; k <= TVXObjDataTable::kMaxColumns + 1; ++k)
        wide += QStringLiteral("\\%1=0:c%1").arg(k);
    EXPECT_FALSE(t.SetTable(wide));
    EXPECT_EQ(t.ColCount(), 0);
    QString tall = QStringLiteral("\\1=0:A");
    // A header plus kMaxRows + 1 rows. Failing on too many rows clears the columns as well.
    tall += QStringLiteral("\n\\1=1").repeated(TVXObjDataTable::kMaxRows + 1);
    EXPECT_FALSE(t.SetTable(tall));
    EXPECT_EQ(t.RowCount(), 0);
    EXPECT_EQ(t.ColCount(), 0);
    // Each appended row is the five characters "\n\1=1", so chopping five leaves exactly kMaxRows
    // rows. That text is accepted, and then the table refuses both appending and inserting,
    // returning 0.
    tall.chop(5);
    EXPECT_TRUE(t.SetTable(tall));
    EXPECT_EQ(t.RowCount(), TVXObjDataTable::kMaxRows);
    EXPECT_EQ(t.AddNewRow(), 0);
    EXPECT_EQ(t.InsertNewRowAt(1), 0);
}

TEST(DataTable, CellsRowsAndSearches)
{
    TVXObjDataTable t;
    t.SetTable(QStringLiteral("\\1=0:Score\\2=1:Word\n\\1=2.5\\2=Apple\n\\1=3\\2=pear"));
    double number = 0;
    QString text;
    // GetData takes the column first and then the row. It returns 2 for a number cell, 3 for a
    // text cell and 0 when the column or the row does not exist. Columns can also be named,
    // matched without case ("WORD").
    EXPECT_EQ(t.GetData(1, 1, number, text), 2);
    EXPECT_EQ(number, 2.5);
    EXPECT_EQ(t.GetData(QStringLiteral("WORD"), 2, number, text), 3);
    EXPECT_EQ(text, QStringLiteral("pear"));
    EXPECT_EQ(t.GetData(3, 1, number, text), 0);
    EXPECT_EQ(t.GetData(1, 3, number, text), 0);
    EXPECT_EQ(t.GetData(QStringLiteral("none"), 1, number, text), 0);
    // Numbers keep two decimals; a text into a number cell is 0.00, a number into a text cell is empty.
    EXPECT_TRUE(t.SetData(1, 2, 2.5, {}));
    EXPECT_TRUE(t.SetData(QStringLiteral("score"), 1, 0, QStringLiteral("ten")));
    EXPECT_TRUE(t.SetData(2, 2, 7, QString()));
    EXPECT_TRUE(t.SetData(9, 2, 7, QString())); // the row exists, the column does not
    EXPECT_FALSE(t.SetData(1, 5, 1, {}));
    EXPECT_EQ(Rows(t), (QStringList {"0.00|Apple", "2.50|"}));
    // IndexOf: numbers compared as numbers, texts without ASCII case.
    t.SetData(1, 1, 0, {});
    t.SetData(2, 2, 0, QStringLiteral("APPLE"));
    // Column 0 here reaches the Score column, and the result is the 1-based row. "2,50" matches
    // too, so a comma is accepted as the decimal mark.
    EXPECT_EQ(t.IndexOf(0, QStringLiteral("2.5")), 2);
    EXPECT_EQ(t.IndexOf(0, QStringLiteral("2,50")), 2);
    // The first matching row wins: row 1's "Apple" comes before row 2's "APPLE".
    EXPECT_EQ(t.IndexOf(QStringLiteral("Word"), QStringLiteral("apple")), 1);
    EXPECT_EQ(t.IndexOf(5, QStringLiteral("x")), 0);
    // Only ASCII letters fold case, so À does not match A.
    EXPECT_EQ(t.IndexOf(QStringLiteral("Word"), QStringLiteral("\u00c0pple")), 0);
    // Rows.
    EXPECT_EQ(t.AddNewRow(), 3);
    EXPECT_EQ(t.FRow, 3);
    EXPECT_EQ(t.InsertNewRowAt(1), 1);
    // With four rows, valid insert positions are 1 to 5.
    EXPECT_EQ(t.InsertNewRowAt(6), 0); // only 1..RowCount + 1
    EXPECT_EQ(t.InsertNewRowAt(0), 0);
    EXPECT_EQ(Rows(t), (QStringList {"0|", "0.00|Apple", "2.50|APPLE", "0|"}));
    t.FRow = 4;
    // DeleteRow returns 1 when the row existed. After the delete only three rows remain, so the
    // repeat returns 0.
    EXPECT_EQ(t.DeleteRow(4), 1);
    EXPECT_EQ(t.DeleteRow(4), 0);
    EXPECT_EQ(t.FRow, 4); // not adjusted
    // ClearData drops every row but keeps the column definitions.
    t.ClearData();
    EXPECT_EQ(t.RowCount(), 0);
    EXPECT_EQ(t.ColCount(), 2);
}

TEST(DataTable, ScriptPropertiesPropertyTextAndRecord)
{
    testing::TObjectScene world;
    auto owned = std::make_unique<TVXObjDataTable>();
    // The Data property text uses the ESC-terminated form and is set before the object joins the
    // scene.
    owned->SetPropertyFromText(QStringLiteral("Data"), QStringLiteral("\\1=0:N\\2=1:T") + kEsc + QStringLiteral("\\1=4\\2=x") + kEsc);
    TVXObjDataTable* t = world.Add(std::move(owned), QStringLiteral("Tab"));
    // Trace: Row 1, Column 1 receives 6.125, stored as "6.13". TABLEDATANEWROW makes row 2
    // current, SETTABLEDATA fills column 2 of row 2, and reading Data at column 2 then gives
    // "new".
    ExecuteMacroText(world.scene, nullptr,
                     QStringLiteral("Tab.Row := 1\nTab.Column := 1\nTab.Data := 6.125\n"
                                    "$n := TABLEDATANEWROW(Tab)\n$ok := SETTABLEDATA(Tab, 2, 2, \"new\")\n"
                                    "Tab.Column := 2\n@EventString := Tab.Data"));
    EXPECT_EQ(Rows(*t), (QStringList {"6.13|x", "0|new"}));
    EXPECT_EQ(world.scene.FEventString, QStringLiteral("new"));
    double number = 0;
    number = GetProp(t, pcColCount);
    EXPECT_EQ(number, 2);
    number = GetProp(t, pcRowCount);
    EXPECT_EQ(number, 2);
    // With the current row beyond the table, Data gives no value.
    t->FRow = 9;
    QString cell;
    TVXObjBase* object = nullptr;
    EXPECT_EQ(t->GetValue(pcData, number, cell, object), TValueKind::None);
    EXPECT_EQ(TextOf(t, pcText), t->GetText());
    // Writing Text replaces the whole table, columns included, with the parsed text.
    t->SetValue(pcText, 0, QStringLiteral("\\1=1:Only") + kEsc + QStringLiteral("\\1=z"), nullptr);
    EXPECT_EQ(Rows(*t), QStringList {"z"});

    const QString text = t->PropertiesToText();
    // The Data line is written in the ESC form and ends with CR like every property line.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\rData:\\1=1:Only") + kEsc + QStringLiteral("\\1=z") + kEsc + u'\r'));
    const QByteArray record = testing::RecordOf(*t);
    TMemoryStream stream(record);
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjDataTable*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Rows(*back), QStringList {"z"});
    // A record read back must write out byte-for-byte the same.
    EXPECT_EQ(testing::RecordOf(*back), record);
    auto* copy = dynamic_cast<TVXObjDataTable*>(world.scene.NewFrom(t));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Rows(*copy), QStringList {"z"});
    // A copy made by NewFrom keeps the rows but starts with the current row at 0.
    EXPECT_EQ(copy->FRow, 0);
}

TEST(StringList, DataTextSplitsAtTheSeparatorOrAtLineBreaks)
{
    // An empty separator splits at CR LF, LF or CR alone. A trailing separator or line end adds no
    // empty item, so "|" gives one empty item and "" none. A separator may be several characters
    // long.
    const struct {
        const char* Sep;
        const char* Text;
        QStringList Items;
    } cases[] = {
        {"|", "a|b|c", {"a", "b", "c"}},
        {"", "one\r\ntwo\nthree\rfour\r\n", {"one", "two", "three", "four"}},
        {"", "a\r\n\r\nb", {"a", "", "b"}},
        {"::", "x::y:z::", {"x", "y:z"}},
        {"|", "", {}},
        {"|", "|", {""}},
    };
    for (const auto& c : cases) {
        TVXStringList list;
        list.FSepChar = QString::fromLatin1(c.Sep);
        list.SetValue(pcDataText, 0, QString::fromLatin1(c.Text), nullptr);
        EXPECT_EQ(list.Items(), c.Items) << c.Text;
        // DataText gives every item the data value 0.
        for (int32_t i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.GetItemData(i), 0);
    }
    TVXStringList list;
    // Text that is not valid UTF-16 (a lone surrogate) still breaks at its line ends.
    const QChar lone(char16_t(0xDC00));
    list.SetDataText(lone + QStringLiteral("a\r\nb\rc"));
    EXPECT_EQ(list.Items(), (QStringList {lone + QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    list.FSepChar = QStringLiteral("|");
    list.SetDataText(QStringLiteral("a|b|c"));
    // Reading DataText always joins the items with CR LF and ends with one, whatever FSepChar
    // holds.
    EXPECT_EQ(TextOf(&list, pcDataText), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(list.FSelIndex, -1); // left as it was
}

TEST(StringList, ExpressionsAreCutIntoTypedTokens)
{
    using TTokens = std::vector<std::pair<QString, int32_t>>;
    // Token kinds as the cases show: 0 brackets and '=', 1 the operators + - * :, 2 numbers, 3 a
    // digit/digit fraction, 4 letters or bracketed text, 5 '^', 6 '~'. Outside square brackets
    // spaces are dropped. Bracketed text is kept whole and goes ahead of a number just before it,
    // and an unclosed bracket runs to the end.
    const struct {
        const char* Text;
        TTokens Tokens;
    } cases[] = {
        {"2x+3/4=y", {{"2", 2}, {"x", 4}, {"+", 1}, {"3/4", 3}, {"=", 0}, {"y", 4}}},
        {"12 34", {{"1234", 2}}},
        {"(a b)", {{"(", 0}, {"ab", 4}, {")", 0}}},
        {"2[ab]", {{"ab", 4}, {"2", 2}}},
        {"/2", {{"/2", 2}}},
        {"x^2~-1*3:4", {{"x", 4}, {"^", 5}, {"2", 2}, {"~", 6}, {"-", 1}, {"1", 2}, {"*", 1}, {"3", 2}, {":", 1}, {"4", 2}}},
        {"[a+b (c)]d", {{"a+b (c)", 4}, {"d", 4}}},
        {"\u0663\u0664x", {{"\u0663\u0664", 2}, {"x", 4}}}, // any decimal digit
        {"1,5.2", {{"1,5.2", 2}}},
        {"[open", {{"open", 4}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        TVXStringList list;
        list.SetValue(pcExpression, 0, QString::fromUtf8(c.Text), nullptr);
        TTokens tokens;
        for (int32_t i = 0; i < list.Count(); ++i)
            tokens.emplace_back(list.GetItemText(i), list.GetItemData(i));
        EXPECT_EQ(tokens, c.Tokens) << c.Text;
        // After parsing, the last token is selected, which is -1 for empty text.
        EXPECT_EQ(list.FSelIndex, list.Count() - 1) << c.Text;
    }
}

TEST(StringList, ItemsSelectionPropertiesAndRecord)
{
    testing::TObjectScene world;
    auto owned = std::make_unique<TVXStringList>();
    owned->SetPropertyFromText(QStringLiteral("SepChar"), QStringLiteral(";"));
    TVXStringList* list = world.Add(std::move(owned), QStringLiteral("L"));
    EXPECT_FALSE(list->Active());
    // ITEMS and ITEMDATA count from 0. AddItem selects the item it adds, so Text then reads "two".
    ExecuteMacroText(world.scene, nullptr, QStringLiteral("AddItem L \"one\", 5\nAddItem L \"two\", 7\n"
                                                          "@EventString := ITEMS(L, 0)\n@EventValue1 := ITEMDATA(L, 1)"));
    EXPECT_EQ(world.scene.FEventString, QStringLiteral("one"));
    EXPECT_EQ(world.scene.FEventValue1, 7);
    double number = 0;
    EXPECT_EQ(TextOf(list, pcText), QStringLiteral("two"));
    number = GetProp(list, pcItemIndex);
    EXPECT_EQ(number, 1);
    number = GetProp(list, pcCount);
    EXPECT_EQ(number, 2);
    // Writing Text replaces the selected item in place.
    list->SetValue(pcText, 0, QStringLiteral("deux"), nullptr);
    EXPECT_EQ(list->GetItemText(1), QStringLiteral("deux"));
    // Deleting clears the selection; Text then reads empty and writes nothing.
    world.scene.executeDeleteItem(list, 1);
    EXPECT_EQ(list->FSelIndex, -1);
    EXPECT_EQ(TextOf(list, pcText), QString());
    list->SetValue(pcText, 0, QStringLiteral("lost"), nullptr);
    EXPECT_EQ(list->Items(), QStringList {"one"});
    // Deleting past the end changes nothing.
    world.scene.executeDeleteItem(list, 4);
    list->SetValue(pcItemIndex, 9, {}, nullptr); // stored unchecked
    EXPECT_EQ(list->FSelIndex, 9);
    EXPECT_EQ(list->GetItemText(9), QString());
    EXPECT_EQ(list->GetItemData(-1), 0);
    // InsertItem(text, data, position) returns the position. Past Count it returns -1 and inserts
    // nothing.
    EXPECT_EQ(list->InsertItem(QStringLiteral("zero"), 3, 0), 0);
    EXPECT_EQ(list->InsertItem(QStringLiteral("far"), 3, 5), -1);
    EXPECT_EQ(list->Items(), (QStringList {"zero", "one"}));
    EXPECT_EQ(TextOf(list, pcSepChar), QStringLiteral(";"));

    EXPECT_TRUE(list->PropertiesToText().endsWith(QStringLiteral("\rSepChar:;\r")));
    const QByteArray record = testing::RecordOf(*list);
    TMemoryStream stream(record);
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXStringList*>(read.get());
    ASSERT_NE(back, nullptr);
    // Only the properties are stored; a read-back list, like a copy, starts with no items and no
    // selection.
    EXPECT_EQ(back->Count(), 0); // items are not stored
    EXPECT_EQ(testing::RecordOf(*back), record);
    auto* copy = dynamic_cast<TVXStringList*>(world.scene.NewFrom(list));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FSepChar, QStringLiteral(";"));
    EXPECT_EQ(copy->Count(), 0);
    EXPECT_EQ(copy->FSelIndex, -1);
    // Clear empties the list's items.
    world.scene.executeClear(list);
    EXPECT_EQ(list->Count(), 0);
}

TEST(StringList, AFullListRefusesMore)
{
    TVXStringList list;
    // Two halves reach kMaxChars, so the third AddItem is refused.
    const QString big(int(TVXStringList::kMaxChars / 2), u'x');
    list.AddItem(big, 0);
    list.AddItem(big, 0);
    list.AddItem(QStringLiteral("y"), 0);
    EXPECT_EQ(list.Count(), 2);
    list.FSelIndex = 0;
    // Growing the selected item past the total limit leaves it as it was.
    list.SetSelectedText(big + u'z');
    EXPECT_EQ(list.GetItemText(0).size(), big.size());
}

} // namespace
} // namespace mirelo
