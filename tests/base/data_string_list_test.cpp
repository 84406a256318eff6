/*
 * Checks a string list whose items each carry an int32_t value: where Find lands in a sorted list,
 * how the case setting changes each comparison, the exact output of the list's own unstable
 * quicksort, CRLF joining and splitting of its text, its handling of bad indexes and what Assign
 * accepts. The helpers fill a list from string-value pairs and read it back as pairs or strings,
 * so cases can compare whole contents at once.
 */
#include "base/data_string_list.h"

#include "platform/exceptions.h"
#include "platform/locale_services.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace mirelo {

namespace {

using Pairs = std::vector<std::pair<QString, int32_t>>;

// Clears first, so a reused list holds only the given pairs, each added with its integer.
void Fill(TDataStringList& list, const Pairs& pairs)
{
    list.Clear();
    for (const auto& [s, d] : pairs)
        list.AddData(s, d);
}

Pairs Contents(const TDataStringList& list)
{
    Pairs pairs;
    for (int32_t i = 0; i < list.Count(); ++i)
        pairs.emplace_back(list.GetItems(i), list.GetData(i));
    return pairs;
}

QStringList Strings(const TDataStringList& list)
{
    QStringList out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out << list.GetItems(i);
    return out;
}

} // namespace

// Find reports the first of a run of equal items, or on a miss the place the key would go: bb in
// a,b,b,c goes after both b items at 3, and 0 sorts before a at 0. The default comparison ignores
// case, so BANANA finds Banana.
TEST(DataStringList, FindGivesFirstEqualItemOrInsertionPlace)
{
    struct Case {
        QStringList items;
        QString key;
        bool found;
        int32_t index;
    };
    const Case cases[] = {
        { {}, "a", false, 0 },
        { { "a", "b", "b", "c" }, "b", true, 1 },
        { { "a", "b", "b", "c" }, "a", true, 0 },
        { { "a", "b", "b", "c" }, "c", true, 3 },
        { { "a", "b", "b", "c" }, "d", false, 4 },
        { { "a", "b", "b", "c" }, "0", false, 0 },
        { { "a", "b", "b", "c" }, "bb", false, 3 },
        { { "b", "b", "b", "b", "b" }, "b", true, 0 },
        { { "apple", "Banana", "cherry" }, "BANANA", true, 1 },
    };
    for (const Case& c : cases) {
        TDataStringList list;
        for (const QString& s : c.items)
            list.Add(s);
        // Preset to -99 so an index Find never writes shows up.
        int32_t index = -99;
        EXPECT_EQ(list.Find(c.key, index), c.found) << c.key.toStdString() << " in " << c.items.join(',').toStdString();
        EXPECT_EQ(index, c.index) << c.key.toStdString() << " in " << c.items.join(',').toStdString();
    }
}

TEST(DataStringList, CaseSensitivityChoosesTheComparison)
{
    TDataStringList list;
    EXPECT_FALSE(list.CaseSensitive());
    list.Add("abc");
    int32_t index = -1;

    EXPECT_EQ(list.IndexOf("ABC"), 0);
    EXPECT_TRUE(list.Contains("ABC"));
    EXPECT_TRUE(list.Find("ABC", index));

    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ABC"), -1);
    EXPECT_FALSE(list.Contains("ABC"));
    EXPECT_FALSE(list.Find("ABC", index));
    EXPECT_EQ(list.IndexOf("abc"), 0);

    // Sorting: ignoring case, ABC and abc are one key; with case, they are two
    // distinct keys and every item is found again at its own place.
    for (bool sensitive : { false, true }) {
        // Ignoring case, ABC, abc and Abc sort to places 1 to 3 as one key, so Find gives 1, the
        // first of them, for each; with case each is found where it is, and a and b stand alone
        // either way.
        list.SetCaseSensitive(sensitive);
        Fill(list, { { "b", 0 }, { "ABC", 1 }, { "abc", 2 }, { "a", 3 }, { "Abc", 4 } });
        list.Sort();
        for (int32_t i = 1; i < list.Count(); ++i)
            EXPECT_LE(platform::CompareStrings(list.GetItems(i - 1), list.GetItems(i), sensitive), 0);
        EXPECT_EQ(list.GetItems(0), "a");
        EXPECT_EQ(list.GetItems(4), "b");
        for (int32_t i = 0; i < list.Count(); ++i) {
            ASSERT_TRUE(list.Find(list.GetItems(i), index));
            EXPECT_EQ(index, sensitive || i == 0 || i == 4 ? i : 1) << list.GetItems(i).toStdString();
        }
    }
}

// Equal keys come out in the order this quicksort leaves them (it is not
// stable), with each integer still on its string.
TEST(DataStringList, SortIsTheListsOwnQuicksort)
{
    struct Case {
        Pairs input;
        Pairs sorted;
    };
    // These orders fix where this sort puts equal keys, so a change to its partitioning fails here
    // even when the result is still sorted.
    const Case cases[] = {
        { { { "b", 0 }, { "A", 1 }, { "B", 2 }, { "a", 3 }, { "b", 4 }, { "A", 5 } },
          { { "a", 3 }, { "A", 1 }, { "A", 5 }, { "b", 4 }, { "b", 0 }, { "B", 2 } } },
        { { { "c", 0 }, { "a", 1 }, { "C", 2 }, { "b", 3 }, { "A", 4 }, { "c", 5 }, { "B", 6 }, { "a", 7 } },
          { { "A", 4 }, { "a", 1 }, { "a", 7 }, { "B", 6 }, { "b", 3 }, { "c", 0 }, { "C", 2 }, { "c", 5 } } },
        { { { "z", 9 } }, { { "z", 9 } } },
        { {}, {} },
        { { { "y", 1 }, { "x", 2 } }, { { "x", 2 }, { "y", 1 } } },
    };
    for (const Case& c : cases) {
        TDataStringList list;
        Fill(list, c.input);
        list.Sort();
        EXPECT_EQ(Contents(list), c.sorted);
    }
}

TEST(DataStringList, SortOrdersLargeListsAndKeepsPairs)
{
    TDataStringList list;
    uint32_t seed = 7;
    Pairs input;
    // A fixed seed keeps the input the same on every run; the remainder of 300 in base 36 repeats
    // strings often, and one seed bit upper-cases some so ties mix cases.
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        QString s = QString::number(seed % 300, 36); // many duplicates
        if (seed & 0x100)
            s = s.toUpper();
        input.emplace_back(s, i);
    }
    // Random, ascending, descending and all-equal inputs, each sorted in the same reused list.
    const std::vector<Pairs> shapes = {
        input,
        [&] { Pairs p = input; std::sort(p.begin(), p.end()); return p; }(),
        [&] { Pairs p = input; std::sort(p.rbegin(), p.rend()); return p; }(),
        Pairs(500, { "same", 1 }),
    };
    for (const Pairs& shape : shapes) {
        Fill(list, shape);
        list.Sort();
        Pairs out = Contents(list);
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE(platform::CompareStrings(out[i - 1].first, out[i].first, false), 0) << i;
        // Sorting both copies with std::sort turns this into a comparison of the pairs as
        // multisets.
        Pairs a = shape, b = out;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "the sort lost or split a pair";
        // Every 97th item is looked up: Find must land on an equal item whose predecessor is
        // strictly smaller, that is the first of its run.
        for (int32_t i = 0; i < list.Count(); i += 97) {
            int32_t index = -1;
            ASSERT_TRUE(list.Find(list.GetItems(i), index));
            EXPECT_EQ(platform::CompareStrings(list.GetItems(index), list.GetItems(i), false), 0);
            EXPECT_TRUE(index == 0 || platform::CompareStrings(list.GetItems(index - 1), list.GetItems(i), false) < 0);
        }
    }
}

TEST(DataStringList, TextJoinsWithCrLfAndDropsLeadingEmptyItems)
{
    struct Case {
        QStringList items;
        QString text;
    };
    // Leading empty items are dropped and the rest joined with CRLF, so x, empty, y keeps its
    // inner blank line and a trailing empty item leaves a trailing CRLF.
    const Case cases[] = {
        { {}, "" },
        { { "", "x", "", "y" }, "x\r\n\r\ny" },
        { { "", "" }, "" },
        { { "a", "" }, "a\r\n" },
        { { "one" }, "one" },
    };
    for (const Case& c : cases) {
        TDataStringList list;
        for (const QString& s : c.items)
            list.Add(s);
        EXPECT_EQ(list.GetText(), c.text) << c.items.join('|').toStdString();
    }
}

TEST(DataStringList, SettingTextSplitsAtCrLfOrEitherAlone)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // A line break is CRLF, CR or LF; a final break ends the last line without adding an empty
    // one, and LF followed by CR is two breaks, so a, LF, CR, b gives a blank line between.
    const Case cases[] = {
        { "", {} },
        { "a\r\nb\nc\rd", { "a", "b", "c", "d" } },
        { "a\r\n", { "a" } },
        { "a\n", { "a" } },
        { "a\n\n", { "a", "" } },
        { "\r\n", { "" } },
        { "a\n\rb", { "a", "", "b" } },
        { "\r\r\nx", { "", "", "x" } },
        { "no break", { "no break" } },
    };
    for (const Case& c : cases) {
        TDataStringList list;
        // The old item with data 5 checks that SetText replaces the contents and that every new
        // line gets data 0.
        list.AddData("old", 5);
        list.SetText(c.text);
        EXPECT_EQ(Strings(list), c.lines) << c.text.toStdString();
        for (int32_t i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.GetData(i), 0);
    }
}

TEST(DataStringList, OutOfRangeIndexesAreIgnoredExceptByExchange)
{
    TDataStringList list;
    Fill(list, { { "a", 1 }, { "b", 2 } });
    // Out-of-range reads give an empty string and 0, and writes and deletes do nothing.
    for (int32_t bad : { -1, 2, 1000 }) {
        EXPECT_EQ(list.GetItems(bad), QString());
        EXPECT_EQ(list.GetData(bad), 0);
        list.SetItems(bad, "z");
        list.SetData(bad, 9);
        list.Delete(bad);
    }
    EXPECT_EQ(Contents(list), (Pairs { { "a", 1 }, { "b", 2 } }));

    list.ExchangeItems(0, 1);
    EXPECT_EQ(Contents(list), (Pairs { { "b", 2 }, { "a", 1 } }));
    list.ExchangeItems(1, 1);
    EXPECT_EQ(Contents(list), (Pairs { { "b", 2 }, { "a", 1 } }));

    const std::pair<int32_t, int32_t> badPairs[] = { { 0, 2 }, { -1, 0 }, { 1, -5 } };
    for (auto [i, j] : badPairs) {
        try {
            list.ExchangeItems(i, j);
            ADD_FAILURE() << "no error for " << i << ", " << j;
        } catch (const EListError& e) {
            // The message names i when it is out of range and j otherwise: (0, 2) names 2 and (1,
            // -5) names -5.
            int32_t bad = (i < 0 || i >= 2) ? i : j;
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
    EXPECT_EQ(Contents(list), (Pairs { { "b", 2 }, { "a", 1 } })) << "a refused exchange changes nothing";

    list.SetItems(1, "c");
    list.SetData(1, 3);
    list.Delete(0);
    EXPECT_EQ(Contents(list), (Pairs { { "c", 3 } }));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(DataStringList, AssignCopiesOnlyFromAnotherList)
{
    TDataStringList source;
    source.SetCaseSensitive(true);
    Fill(source, { { "x", 1 }, { "y", -2 } });

    TDataStringList list;
    list.Add("old");
    // Assign takes the other list's case setting as well as its pairs, replacing the old item.
    list.Assign(&source);
    EXPECT_TRUE(list.CaseSensitive());
    EXPECT_EQ(Contents(list), Contents(source));
    source.SetItems(0, "changed");
    EXPECT_EQ(list.GetItems(0), "x") << "the copy has items of its own";

    list.Assign(&list);
    EXPECT_EQ(list.Count(), 2) << "assigning a list to itself keeps it";

    // A source that is not a list, or null, empties the list.
    TDataStringItem notAList;
    list.Assign(&notAList);
    EXPECT_EQ(list.Count(), 0);
    list.Add("again");
    list.Assign(nullptr);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace mirelo
