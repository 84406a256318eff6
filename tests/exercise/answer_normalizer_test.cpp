// The tolerant comparison of typed answers: cleaning, contractions, and the
// cases learners type (Vietnamese letters in both Unicode forms included).

#include "exercise/answer_normalizer.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>

namespace mirelo {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

struct TSameCase {
    const char* A;
    const char* B;
    bool Same;
};

// Precomposed (NFC) and decomposed (NFD) spellings are written with escapes
// so that the editor cannot merge them.
constexpr std::array<TSameCase, 30> kSameCases { {
    { "I'm fine.", "i am fine", true },
    { "He can't swim!", "he cannot swim", true },
    { "he cannot swim", "he can not swim", true },
    { "don't", "do not", false }, // not in the table
    { "", "", false }, // both empty
    { "", "a", false },
    { "a", "", false },
    { "?", "!", true }, // both clean up to nothing
    { "a , b", "a b", false }, // two blanks against one
    { "a, b", "a b", true },
    { "It\xE2\x80\x99s", "it's", true }, // U+2019
    { "\xE2\x80\x9CHello,\xE2\x80\x9D she said.", "hello she said", true },
    { "Vi\xE1\xBB\x87t", "VI\xE1\xBB\x86T", false }, // only A to Z change case
    { "Viet", "Vi\xE1\xBB\x87t", false }, // tone marks count
    { "Vi\xE1\xBB\x87t Nam", "vi\xE1\xBB\x87t nam", true }, // V and N fold, ệ equals itself
    // ệ precomposed (U+1EC7) against e + circumflex (U+0302) + dot below (U+0323)
    { "Vi\xE1\xBB\x87t", "Vie\xCC\x82\xCC\xA3t", true },
    // and with the marks typed in the other order (canonically the same)
    { "Vi\xE1\xBB\x87t", "Vie\xCC\xA3\xCC\x82t", true },
    // ư̛ờ: đường precomposed against d-stroke + u + horn + o + horn + grave + ng
    { "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng", "\xC4\x91u\xCC\x9Bo\xCC\x9B\xCC\x80ng", true },
    { "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng", "\xC4\x91\xC6\xB0\xE1\xBB\x9Bng", false }, // grave against acute
    { "Tom's", "tom is", true }, // row 32 has a leading blank
    { "let's go", "let is go", true },
    { "she's", "she is", true }, // row 4 fires inside she's: same result
    { "I'll", "i will", true },
    { "we'll", "we will", true },
    { "it's what's", "it is what is", true },
    { "  spaced    out  ", "spaced out", true },
    { "tab\there", "tab here", false }, // tabs are kept
    { "x-ray/2", "x-ray/2", true }, // hyphens and slashes stay
    { "[a] (b) c; d: e", "a b c d e", true },
    { "answer", "answers", false },
} };

TEST(AnswerNormalizer, SameAnswerTable)
{
    for (const TSameCase& c : kSameCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.A << "\" vs \"" << c.B << '"');
        EXPECT_EQ(SameAnswer(U(c.A), U(c.B)), c.Same);
        EXPECT_EQ(SameAnswer(U(c.B), U(c.A)), c.Same) << "order does not matter";
    }
}

TEST(AnswerNormalizer, NormalizeAnswerTextCleansPunctuationAndBlanks)
{
    const std::array<std::pair<const char*, const char*>, 9> cases { {
        { "  \xE2\x80\x9CHello,\xE2\x80\x9D   she said.  ", "Hello she said" },
        { "a , b", "a  b" },
        { "a, b", "a b" },
        { "\xE2\x80\x98quoted\xE2\x80\x99", "'quoted'" },
        { "\x01\x1F text \t", "text" }, // trims every code up to 32
        { "!\"(),.:;?[]", "" },
        { "a\tb", "a\tb" },
        { "back\\slash", "back\\slash" },
        { "End .", "End" }, // the blank before the dropped mark goes with the trim
    } };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(NormalizeAnswerText(U(in)), U(out));
    }
}

TEST(AnswerNormalizer, ExpandContractionsTakesOneStepAndKeepsTheCapital)
{
    EXPECT_EQ(ExpandContractions(U("Yes I'm here")), U("Yes I am here"));
    EXPECT_EQ(ExpandContractions(U("I'M")), U("I am"));
    EXPECT_EQ(ExpandContractions(U("Can't")), U("Can not"));
    EXPECT_EQ(ExpandContractions(U("Tom's")), U("Tom is")); // a blank is not made a capital
    // rows in table order: row 6 (it's) before row 22 (what's), whatever the places
    EXPECT_EQ(ExpandContractions(U("what's it's")), U("what's it is"));
    // the key is a plain substring: he's inside she's
    EXPECT_EQ(ExpandContractions(U("she's")), U("she is"));
    EXPECT_EQ(ExpandContractions(U("no contraction")), U("no contraction"));
}

TEST(AnswerNormalizer, ExpandAllContractionsRepeatsUntilNothingChanges)
{
    EXPECT_EQ(ExpandAllContractions(U("it's what's")), U("it is what is"));
    EXPECT_EQ(ExpandAllContractions(U("I'm sure you're right, they've said it's so")),
        U("I am sure you are right, they have said it is so"));
    EXPECT_EQ(ExpandAllContractions(U("plain")), U("plain"));
    // many keys in a row end
    QString many;
    for (int i = 0; i < 500; ++i)
        many += QStringLiteral("'s'm");
    const QString expanded = ExpandAllContractions(many);
    EXPECT_FALSE(expanded.contains(u'\''));
    EXPECT_EQ(expanded.size(), 500 * 6);
}

TEST(AnswerNormalizer, EveryTableRowExpandsToItsExpansion)
{
    const auto table = ContractionTable();
    ASSERT_EQ(table.size(), 36u);
    for (const TContraction& row : table) {
        const QString key = QString::fromUtf16(row.Key);
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(LowerCaseAscii(key), key);
        const QString expansion = QString::fromUtf16(row.Expansion);
        EXPECT_FALSE(expansion.contains(u'\''));
        // a key alone (after "x" so that row 32/33 keys are not at the start)
        // becomes its expansion, and SameAnswer agrees
        EXPECT_TRUE(SameAnswer(key, expansion)) << expansion.toStdString();
    }
}

} // namespace
} // namespace mirelo
