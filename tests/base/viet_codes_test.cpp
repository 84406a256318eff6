/*
 * Checks the Vietnamese text tables and helpers against Qt's own Unicode data. The case pairs, the
 * per-letter sort keys and the digit composition table are rebuilt from NFC and NFD normalisation
 * and compared entry by entry. Later tests cover case mapping of whole texts, the sort keys and
 * comparisons built from them, the &#n# escape form for units above 255, and TCharSetList, which
 * turns a letter followed by a hot-key digit into a composed character. The helpers in the
 * anonymous namespace describe the letters without using the tables under test.
 */
#include "base/viet_codes.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <array>
#include <vector>

namespace mirelo {

namespace {

using namespace std::string_view_literals;

// char16_t and QChar are both 16-bit units, so the view's data is read as QChar directly; the
// length comes from the view, so embedded zeros are kept.
QString Str(std::u16string_view text) { return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())); }

// Combining marks of the Vietnamese digits.
constexpr char16_t kAcute = 0x0301;
constexpr char16_t kGrave = 0x0300;
constexpr char16_t kHookAbove = 0x0309;
constexpr char16_t kTilde = 0x0303;
constexpr char16_t kDotBelow = 0x0323;
constexpr char16_t kCircumflex = 0x0302;
constexpr char16_t kHorn = 0x031B;
constexpr char16_t kBreve = 0x0306;

// The index is the tone digit: 0 means no tone, and 1 to 5 are acute, grave, hook above, tilde and
// dot below.
constexpr std::array<char16_t, 6> kToneMarks{0, kAcute, kGrave, kHookAbove, kTilde, kDotBelow};

// The combining mark a composition digit 1-8 stands for.
char16_t MarkOfDigit(QChar digit)
{
    // Digits 1 to 5 are the tones and 6 to 8 are the circumflex, horn and breve; 9 and any other
    // character give 0.
    constexpr std::array<char16_t, 9> marks{0, kAcute, kGrave, kHookAbove, kTilde, kDotBelow, kCircumflex, kHorn, kBreve};
    const int d = digit.digitValue();
    return d >= 1 && d <= 8 ? marks[size_t(d)] : char16_t(0);
}

QString Nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

// A base vowel and the modifiers it accepts; a vowel with none takes tones only.
struct VowelForms {
    char16_t Base;
    std::vector<char16_t> Modifiers; // circumflex, horn or breve
};

const std::array<VowelForms, 6>& Vowels()
{
    static const std::array<VowelForms, 6> vowels{{
        {u'a', {kCircumflex, kBreve}},
        {u'e', {kCircumflex}},
        {u'i', {}},
        {u'o', {kCircumflex, kHorn}},
        {u'u', {kHorn}},
        {u'y', {}},
    }};
    return vowels;
}

// The Vietnamese composition keys of one case in the documented order: tones on
// the plain vowel, then each modifier followed by the tones on the modified
// vowel, and last d9. Each entry is {key, expected character}.
std::vector<std::pair<QString, QString>> VietnameseKeys(bool upper)
{
    auto cased = [upper](const QString& s) { return upper ? s.toUpper() : s; };
    // Per case this yields 17 keys each for a and o (5 tones, then each of 2 modifiers with its
    // own key and 5 tones), 11 each for e and u, and 5 each for i and y, plus d9: 67 in all. Both
    // cases together give the 134 entries the table test expects. Toned modified vowels are keyed
    // by the modified letter, so ấ comes from â1, not from a1.
    std::vector<std::pair<QString, QString>> keys;
    for (const VowelForms& vowel : Vowels()) {
        const QString base(QChar(vowel.Base));
        for (int tone = 1; tone <= 5; ++tone)
            keys.push_back({cased(base) + QString::number(tone), cased(Nfc(base + QChar(kToneMarks[size_t(tone)])))});
        for (char16_t modifier : vowel.Modifiers) {
            // 6, 7 and 8 are the digits MarkOfDigit maps to circumflex, horn and breve.
            const int digit = modifier == kCircumflex ? 6 : modifier == kHorn ? 7 : 8;
            const QString modified = Nfc(base + QChar(modifier));
            keys.push_back({cased(base) + QString::number(digit), cased(modified)});
            for (int tone = 1; tone <= 5; ++tone)
                keys.push_back({cased(modified) + QString::number(tone), cased(Nfc(modified + QChar(kToneMarks[size_t(tone)])))});
        }
    }
    keys.push_back({cased(QStringLiteral("d9")), cased(QStringLiteral("đ"))});
    return keys;
}

} // namespace

// Constant tables against Unicode.

TEST(VietCodes, CaseTableHoldsUnicodeCapitals)
{
    // Each pair must agree with Qt's case mapping, and both sets reaching VietCaseCount shows that
    // no letter appears in two pairs.
    QSet<QChar> lowers;
    QSet<QChar> uppers;
    for (const TCasePair& pair : VietCaseTable()) {
        const QChar lower(pair.Lower);
        const QChar upper(pair.Upper);
        SCOPED_TRACE(QString(lower).toStdString());
        EXPECT_TRUE(lower.isLower());
        EXPECT_EQ(upper, lower.toUpper());
        EXPECT_EQ(upper.toLower(), lower);
        lowers.insert(lower);
        uppers.insert(upper);

        // CaseList must treat each side of a pair as its own case, map it to the other side, and
        // leave a letter already in the target case as it is.
        EXPECT_TRUE(CaseList().IsLowercase(lower));
        EXPECT_FALSE(CaseList().IsUppercase(lower));
        EXPECT_TRUE(CaseList().IsUppercase(upper));
        EXPECT_FALSE(CaseList().IsLowercase(upper));
        EXPECT_EQ(CaseList().Uppercase(lower), upper);
        EXPECT_EQ(CaseList().Lowercase(upper), lower);
        EXPECT_EQ(CaseList().Uppercase(upper), upper);
        EXPECT_EQ(CaseList().Lowercase(lower), lower);
    }
    EXPECT_EQ(lowers.size(), qsizetype(VietCaseCount));
    EXPECT_EQ(uppers.size(), qsizetype(VietCaseCount));
    // Indices 0 and 105 pin the table's order, not just its content.
    EXPECT_EQ(VietCaseTable()[0].Lower, u'a');
    EXPECT_EQ(VietCaseTable()[105].Lower, u'ẽ');

    // Every plain Latin letter and every Vietnamese letter with diacritics has a pair.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        EXPECT_TRUE(lowers.contains(QChar(c))) << char(c);
    for (const TVietCodeItem& item : VietCodeTable())
        EXPECT_TRUE(lowers.contains(QChar(item.Code)) || uppers.contains(QChar(item.Code))) << QString(QChar(item.Code)).toStdString();
    // ÿ pairs with U+0178, which lies outside Latin-1.
    EXPECT_EQ(CaseList().Uppercase(QChar(u'ÿ')), QChar(0x0178));
}

TEST(VietCodes, SortKeysFollowTheDecomposition)
{
    for (const TVietCodeItem& item : VietCodeTable()) {
        const QChar code(item.Code);
        SCOPED_TRACE(QString(code).toStdString());
        // đ and Đ get the bare stroke keys d{ and D{, because the loop below would find no marks
        // to read for them.
        if (code == u'đ' || code == u'Đ') {
            // The stroke is no combining mark: Đ has no decomposition.
            EXPECT_EQ(Str(item.ABCStr), code == u'đ' ? QStringLiteral("d{") : QStringLiteral("D{"));
            continue;
        }
        const QString nfd = QString(code).normalized(QString::NormalizationForm_D);
        ASSERT_GE(nfd.size(), 2);
        int modifier = 0;
        int tone = 0;
        // Index 0 of the decomposition is the base letter. Each later mark sets either the tone or
        // the modifier, so the order of the marks does not matter.
        for (qsizetype i = 1; i < nfd.size(); ++i) {
            switch (nfd[i].unicode()) {
            case kAcute: tone = 1; break;
            case kGrave: tone = 2; break;
            case kHookAbove: tone = 3; break;
            case kTilde: tone = 4; break;
            case kDotBelow: tone = 5; break;
            case kCircumflex: modifier = 6; break;
            case kHorn: modifier = 7; break;
            case kBreve: modifier = 8; break;
            default: ADD_FAILURE() << "unexpected mark " << int(nfd[i].unicode());
            }
        }
        // The key digits are the modifier times ten plus the tone, or the tone times ten alone.
        // For example, ệ decomposes to e, circumflex and dot below, giving 6 * 10 + 5 and the key
        // e{65, while á gives a{10.
        const QString digits = modifier ? QString::number(modifier * 10 + tone) : QString::number(tone * 10);
        EXPECT_EQ(Str(item.ABCStr), nfd.left(1) + u'{' + digits);
        EXPECT_EQ(VietCharKey(code), Str(item.ABCStr));
    }
}

TEST(VietCodes, SortKeysCoverExactlyTheVietnameseLetters)
{
    QSet<QChar> expected;
    for (const VowelForms& vowel : Vowels()) {
        // Modifier 0 stands for the plain vowel; the plain untoned vowel is skipped, since plain
        // letters are not in the table.
        std::vector<char16_t> modifiers{0};
        modifiers.insert(modifiers.end(), vowel.Modifiers.begin(), vowel.Modifiers.end());
        for (char16_t modifier : modifiers) {
            for (size_t tone = 0; tone < kToneMarks.size(); ++tone) {
                if (modifier == 0 && tone == 0)
                    continue;
                QString s(QChar(vowel.Base));
                if (modifier)
                    s += QChar(modifier);
                if (tone)
                    s += QChar(kToneMarks[tone]);
                const QString letter = Nfc(s);
                // Every combination must compose to a single precomposed character.
                ASSERT_EQ(letter.size(), 1);
                expected.insert(letter[0]);
                expected.insert(letter[0].toUpper());
            }
        }
    }
    expected.insert(QChar(u'đ'));
    expected.insert(QChar(u'Đ'));
    // The set holds 66 lower-case letters, their 66 capitals and đ, Đ: 134 in all.
    ASSERT_EQ(expected.size(), qsizetype(VietCodeCount));

    QSet<QChar> actual;
    for (const TVietCodeItem& item : VietCodeTable())
        actual.insert(QChar(item.Code));
    EXPECT_EQ(actual, expected);
}

TEST(VietCodes, CompositionTableComposesAsUnicode)
{
    const auto table = ComplexTable();
    std::vector<std::pair<QString, QString>> expected = VietnameseKeys(false);
    const auto upper = VietnameseKeys(true);
    expected.insert(expected.end(), upper.begin(), upper.end());
    ASSERT_EQ(expected.size(), 134u);

    // The first 134 entries must follow VietnameseKeys exactly, with lower case before upper case.
    for (size_t i = 0; i < expected.size(); ++i) {
        const TComplexItem& item = table[i];
        const QString key = Str(item.ciSet);
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(key, expected[i].first) << "entry " << i;
        EXPECT_EQ(QString(QChar(item.ciCode)), expected[i].second);
        ASSERT_EQ(key.size(), 2);
        // Digit 9 is no combining mark, so d9 and D9 are checked directly against the stroked
        // letters.
        if (key[1] == u'9') {
            EXPECT_EQ(QChar(item.ciCode), key[0] == u'd' ? QChar(u'đ') : QChar(u'Đ'));
        } else {
            // The base letter plus the mark of the digit, composed.
            EXPECT_EQ(QString(QChar(item.ciCode)), Nfc(key.left(1) + QChar(MarkOfDigit(key[1]))));
        }
    }

    // After the Vietnamese keys come 26 further keys for other Latin letters, from index 134 on,
    // each written here as key, space, character.
    const QStringList others = QStringLiteral("a9 ä, e9 ë, i9 ï, o9 ö, u9 ü, y9 ÿ, A9 Ä, E9 Ë, I9 Ï, O9 Ö, U9 Ü, Y9 Ÿ, "
                                              "A7 Å, a7 å, i6 î, I6 Î, u6 û, U6 Û, c7 ç, C7 Ç, N4 Ñ, n4 ñ, O8 Œ, o8 œ, "
                                              "E8 Æ, e8 æ")
                                  .split(QStringLiteral(", "));
    ASSERT_EQ(others.size(), 26);
    for (qsizetype i = 0; i < others.size(); ++i) {
        const TComplexItem& item = table[134 + size_t(i)];
        EXPECT_EQ(Str(item.ciSet) + u' ' + QChar(item.ciCode), others[i]);
    }

    // Every key occurs once, so the first match is the only one.
    QSet<QString> keys;
    for (const TComplexItem& item : table)
        keys.insert(Str(item.ciSet));
    EXPECT_EQ(keys.size(), qsizetype(ComplexCount));
}

// Case mapping of texts.

TEST(VietCodes, StrUpperAndLowerMapThroughTheTable)
{
    struct Case {
        const char16_t* Lower;
        const char16_t* Upper;
    };
    // Only letters in the case table change; digits, spaces and punctuation pass through.
    constexpr std::array<Case, 5> cases{{
        {u"đường", u"ĐƯỜNG"},
        {u"tiếng việt", u"TIẾNG VIỆT"},
        {u"ẽ œ æ ÿ", u"Ẽ Œ Æ Ÿ"},
        {u"", u""},
        {u"123 ?!", u"123 ?!"},
    }};
    for (const Case& c : cases) {
        // The QString overload converts in place, as the zero-character test shows, so
        // VietStrLower then turns the upper-case text back.
        QString text = QString::fromUtf16(c.Lower);
        EXPECT_EQ(VietStrUpper(text), QString::fromUtf16(c.Upper));
        EXPECT_EQ(VietStrLower(text), QString::fromUtf16(c.Lower));
    }

    // Characters in no pair keep their case, whatever Unicode says.
    for (const char16_t ch : {u'ş', u'Ş', u'ß', u'ø', u'Ø', u'я', u'0'}) {
        EXPECT_EQ(VietUpperChar(QChar(ch)), QChar(ch));
        EXPECT_EQ(VietLowerChar(QChar(ch)), QChar(ch));
    }
    // A text can mix unpaired and paired letters, and only the paired đ changes.
    QString mixed = QStringLiteral("şđ");
    EXPECT_EQ(VietStrUpper(mixed), QStringLiteral("şĐ"));
}

TEST(VietCodes, StrUpperStopsAtTheZeroCharacter)
{
    // The literal holds đa, a zero, then đa again. The raw-pointer forms work in place, return the
    // same pointer and stop at the first zero, so the second half keeps its case.
    char16_t buffer[] = u"đa\0đa";
    EXPECT_EQ(VietStrUpper(buffer), buffer);
    EXPECT_EQ(std::u16string_view(buffer, 5), std::u16string_view(u"ĐA\0đa", 5));
    EXPECT_EQ(VietStrLower(buffer), buffer);
    EXPECT_EQ(std::u16string_view(buffer, 5), std::u16string_view(u"đa\0đa", 5));
    EXPECT_EQ(VietStrUpper(static_cast<char16_t*>(nullptr)), nullptr);

    // The QString form also stops at the zero character, even though its length reaches past it.
    QString text = QString::fromUtf16(u"đa\0đa", 5);
    VietStrUpper(text);
    EXPECT_EQ(text, QString::fromUtf16(u"ĐA\0đa", 5));
}

// Sort keys and comparisons.

TEST(VietCodes, SortKeysOfTexts)
{
    // Each letter from the code table is replaced by its key and every other character is copied.
    // In Việt, ệ becomes e{65; in Đường, the plain letters surround D{, u{70 and o{72.
    EXPECT_EQ(VietSortKeyStr(QStringLiteral("Việt")), QStringLiteral("Vie{65t"));
    EXPECT_EQ(VietSortKey(u"Việt"), QStringLiteral("Vie{65t"));
    EXPECT_EQ(VietSortKey(u"Đường"), QStringLiteral("D{u{70o{72ng"));
    EXPECT_EQ(VietSortKey(static_cast<const char16_t*>(nullptr)), QString());
    // ş has no key and stays itself; Ỹ has tone 4 and no modifier, so its digits are 40.
    EXPECT_EQ(VietCharKey(QChar(u'ş')), QStringLiteral("ş"));
    EXPECT_EQ(VietCharKey(QChar(u'Ỹ')), QStringLiteral("Y{40"));

    // The zero-terminated forms stop at the zero; the string form keeps going.
    const QString withZero = QString::fromUtf16(u"á\0é", 3);
    EXPECT_EQ(VietSortKey(withZero), QStringLiteral("a{10"));
    EXPECT_EQ(VietSortKeyStr(withZero), QString::fromUtf16(u"a{10\0e{10", 9));
}

TEST(VietCodes, ComparisonsOrderByBaseLettersThenMarks)
{
    // Ascending under the case-sensitive comparison.
    const std::array<const char16_t*, 10> ordered{u"", u"a", u"ab", u"az", u"á", u"ạ", u"â", u"ấ", u"ă", u"b"};
    for (size_t i = 0; i < ordered.size(); ++i) {
        for (size_t j = 0; j < ordered.size(); ++j) {
            const int32_t r = VietStrComp(ordered[i], ordered[j]);
            SCOPED_TRACE(testing::Message() << i << " vs " << j);
            // Checking every ordered pair shows that the order is consistent and that only equal
            // texts compare equal.
            EXPECT_EQ(r < 0, i < j);
            EXPECT_EQ(r == 0, i == j);
            EXPECT_EQ(VietStrComp(QString::fromUtf16(ordered[i]), QString::fromUtf16(ordered[j])), r);
        }
    }

    struct Case {
        const char16_t* A;
        const char16_t* B;
        int Comp;  // sign of VietStrComp
        int IComp; // sign of VietStrIComp
    };
    // abc against ABD is positive when case counts, since 'a' follows 'A', but negative when
    // folded, since c precedes d. Đ against d compares the key D{ with d: negative with case, and
    // positive when folded, because the longer key wins.
    constexpr std::array<Case, 8> cases{{
        {u"á", u"Á", 1, 1},     // keys a{10 and A{10: equal when folded, then a > A
        {u"Á", u"á", -1, -1},
        {u"abc", u"ABD", 1, -1},
        {u"Việt", u"VIỆT", 1, 1},
        {u"việt", u"viet", 1, 1},
        {u"đa", u"dz", 1, 1},   // d{ after every plain continuation of d
        {u"Đ", u"d", -1, 1},
        {u"ừ", u"ừ", 0, 0},
    }};
    auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.A).toStdString() + " / " + QString::fromUtf16(c.B).toStdString());
        EXPECT_EQ(sign(VietStrComp(c.A, c.B)), c.Comp);
        EXPECT_EQ(sign(VietStrIComp(c.A, c.B)), c.IComp);
        EXPECT_EQ(sign(VietStrIComp(QString::fromUtf16(c.A), QString::fromUtf16(c.B))), c.IComp);
        // VietKeyComp takes a text and a key already built for the other side, and must agree with
        // VietStrComp.
        EXPECT_EQ(sign(VietKeyComp(c.A, VietSortKey(c.B))), c.Comp);
    }

    // The key forms: no tie-break after folding.
    const QString keyOfUpper = VietSortKeyStr(QStringLiteral("Á"));
    // Unlike VietStrIComp, the folding key comparisons return 0 for á against Á instead of
    // breaking the tie by case.
    EXPECT_EQ(VietKeyIComp(u"á", keyOfUpper), 0);
    EXPECT_EQ(VietKeyIComp(QStringLiteral("á"), keyOfUpper), 0);
    EXPECT_GT(VietKeyComp(u"á", keyOfUpper), 0);
    EXPECT_EQ(VietKeyComp(QStringLiteral("việt"), QStringLiteral("vie{65t")), 0);
    // vi is a prefix of the key vie{65t, so it sorts first.
    EXPECT_LT(VietKeyComp(u"vi", QStringLiteral("vie{65t")), 0);
    EXPECT_GT(VietKeyIComp(u"VIỆTNAM", QStringLiteral("vie{65t")), 0);
    // A null pointer compares equal to the empty text.
    EXPECT_EQ(VietStrComp(static_cast<const char16_t*>(nullptr), u""), 0);
}

// Escapes.

TEST(VietCodes, EscapeAndUnescape)
{
    struct Case {
        const char16_t* Text;
        const char16_t* Escaped;
    };
    // Units up to 255 stay as they are, and larger units become & # decimal #; Đ, for example, is
    // U+0110, which is 272. Characters beyond 0xFFFF are escaped one UTF-16 half at a time.
    constexpr std::array<Case, 6> escapes{{
        {u"aĐb", u"a&#272#b"},
        {u"é", u"é"},
        {u"", u""},
        {u"&#", u"&#"},
        {u"ÿĀ", u"ÿ&#256#"},
        {u"\U0001F600", u"&#55357#&#56832#"}, // each half of a surrogate pair
    }};
    for (const Case& c : escapes) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(EscapeUnicodeChars(text), QString::fromUtf16(c.Escaped));
        if (!text.contains(u'&')) {
            EXPECT_EQ(UnescapeUnicodeChars(EscapeUnicodeChars(text)), text);
        }
    }
    // "&" is not escaped, so a text that looks like an escape does not survive.
    EXPECT_EQ(UnescapeUnicodeChars(EscapeUnicodeChars(QStringLiteral("&#65#"))), QStringLiteral("A"));

    // When unescaping, the digits after &# end at # (which is dropped) or at any other character
    // or the end of the text (which is kept). The value keeps its low 16 bits, so 65601 gives 65,
    // which is A, and a value that comes to 0 adds no character. Numbers above 2147483647 count as
    // 0, and an & not followed by # stays literal.
    constexpr std::array<Case, 15> unescapes{{
        {u"&#272#", u"Đ"},
        {u"&#65x", u"Ax"},
        {u"ab&#272", u"abĐ"},
        {u"&#0#", u""},
        {u"&#x", u"x"},
        {u"&#", u""},
        {u"&", u"&"},
        {u"a&b#", u"a&b#"},
        {u"&&#65#", u"&A"},
        {u"&#65##", u"A#"},
        {u"&#000065#", u"A"},
        {u"&#65601#", u"A"},              // low 16 bits
        {u"&#65536#z", u"z"},             // low 16 bits are zero
        {u"&#2147483647#", u"\uFFFF"},    // the largest number taken
        {u"&#2147483648#&#99999999999999999999#b", u"b"}, // too large: 0
    }};
    for (const Case& c : unescapes) {
        SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString());
        EXPECT_EQ(UnescapeUnicodeChars(QString::fromUtf16(c.Text)), QString::fromUtf16(c.Escaped));
    }
}

TEST(VietCodes, EveryUnitSurvivesEscaping)
{
    // Each unit from 1 to 0xFFFF except & is placed between x and 9, so the trailing digit checks
    // that the closing # keeps it out of the number.
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        if (unit == u'&')
            continue;
        const QString text = QStringLiteral("x") + QChar(char16_t(unit)) + QStringLiteral("9");
        const QString escaped = EscapeUnicodeChars(text);
        if (unit > 255) {
            EXPECT_EQ(escaped, QStringLiteral("x&#%1#9").arg(unit));
        }
        ASSERT_EQ(UnescapeUnicodeChars(escaped), text) << unit;
    }
}

// Composition.

TEST(VietCodes, CharSetListComposesLetterAndDigit)
{
    // A default list has this title, style 0 and the hot keys 1 to 9.
    TCharSetList list;
    EXPECT_EQ(list.FTitle, QStringLiteral("Vietnamese KeyCode"));
    EXPECT_EQ(list.FStyle, 0);
    EXPECT_EQ(list.FHotKeys, QStringLiteral("123456789"));
    EXPECT_EQ(CharSetList().FTitle, QStringLiteral("Vietnamese KeyCode"));

    // Iterating over the literal also visits its terminating zero, which must not be a hot key.
    for (const char16_t ch : u"123456789")
        EXPECT_EQ(list.IsHotKey(QChar(ch)), ch != 0);
    EXPECT_FALSE(list.IsHotKey(QChar(u'0')));
    EXPECT_FALSE(list.IsHotKey(QChar(u'a')));
    list.FHotKeys = QStringLiteral("5\u0135");
    EXPECT_TRUE(list.IsHotKey(QChar(u'5')));
    // Hot keys above 255 are never matched, even when they are listed in FHotKeys.
    EXPECT_FALSE(list.IsHotKey(QChar(0x0135))); // above 255
    list.FHotKeys = QStringLiteral("123456789");

    struct Case {
        char16_t Pre;
        char16_t Cur;
        std::u16string_view Word;
        const char16_t* Composed0; // style 0 result
        const char16_t* Composed1; // style 1 result
    };
    // ProcessChar returns the current FStyle. Style 0 looks up the key made of the previous and
    // current characters, while style 1 looks up the whole word up to its first zero. A failed
    // lookup empties the buffer: b2 has no entry, and xa6 matches a6 in style 0 but not as a whole
    // word in style 1.
    constexpr std::array<Case, 6> cases{{
        {u'ơ', u'2', u"ơ2", u"ờ", u"ờ"},
        {u'b', u'2', u"b2", u"", u""},
        {u'd', u'9', u"d9", u"đ", u"đ"},
        {u'O', u'8', u"O8", u"Œ", u"Œ"},
        {u'a', u'6', u"xa6", u"â", u""},   // style 1 needs the whole word to match
        {u'A', u'7', u"A7\0zz"sv, u"Å", u"Å"}, // the word ends at its zero
    }};
    for (const Case& c : cases) {
        const QString word = Str(c.Word);
        SCOPED_TRACE(word.toStdString());
        QString buf = QStringLiteral("old");
        list.FStyle = 0;
        EXPECT_EQ(list.ProcessChar(QChar(c.Pre), QChar(c.Cur), word, buf), 0);
        EXPECT_EQ(buf, QString::fromUtf16(c.Composed0));
        buf = QStringLiteral("old");
        list.FStyle = 1;
        EXPECT_EQ(list.ProcessChar(QChar(c.Pre), QChar(c.Cur), word, buf), 1);
        EXPECT_EQ(buf, QString::fromUtf16(c.Composed1));
    }

    QString buf = QStringLiteral("old");
    list.FStyle = 2;
    // Style 2 does no lookup and leaves the buffer as it was.
    EXPECT_EQ(list.ProcessChar(QChar(u'a'), QChar(u'1'), QStringLiteral("a1"), buf), 2);
    EXPECT_EQ(buf, QStringLiteral("old"));
}

} // namespace mirelo
