/*
 * Tests the property-name table and its helpers. PropertyName maps codes 1 to PropertyNameCount to
 * names and gives empty text outside that range, and GetPropertyCode maps a name back to its code,
 * folding only ASCII case and trimming nothing. IsSystemProperty marks exactly the names that
 * begin with '@'. AddPropertyName appends a name and its code to a list, and FloatToStrSep formats
 * doubles with a given separator; the float test pins two locales in turn through TLocalePin.
 */
#include "engine/property_codes.h"

#include "base/data_string_list.h"
#include "platform/locale_services.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirelo {

namespace {

// Restores the user's locale when a test that pinned another one ends.
class TLocalePin {
public:
    // The locale is pinned in the constructor and reset to the system locale in the destructor, so
    // it is restored at scope end even when expectations inside the scope fail.
    explicit TLocalePin(QLocale::Language language) { platform::SetLocaleForTesting(QLocale(language)); }
    ~TLocalePin() { platform::SetLocaleForTesting(QLocale::system()); }
};

} // namespace

TEST(PropertyCodes, TableEndsAndCounts)
{
    EXPECT_EQ(PropertyName(1), "Info");
    // Valid codes run from 1 to 445, so 0, -1 and 446 all fall outside and give empty text instead
    // of failing.
    EXPECT_EQ(PropertyName(PropertyNameCount), "RightBottom");
    EXPECT_EQ(PropertyNameCount, 445);
    EXPECT_TRUE(PropertyName(0).isEmpty());
    EXPECT_TRUE(PropertyName(446).isEmpty());
    EXPECT_TRUE(PropertyName(-1).isEmpty());
}

TEST(PropertyCodes, EveryNameLooksUpItsOwnCode)
{
    // No two names of the table are equal ignoring case, so every name finds
    // its own position, in any case.
    for (int32_t code = 1; code <= PropertyNameCount; ++code) {
        const QString name = PropertyName(code);
        // ASSERT stops at the first empty name, because every lookup after it would fail in the
        // same way and flood the output.
        ASSERT_FALSE(name.isEmpty()) << code;
        EXPECT_EQ(GetPropertyCode(name), code) << name.toStdString();
        EXPECT_EQ(GetPropertyCode(name.toUpper()), code) << name.toStdString();
        EXPECT_EQ(GetPropertyCode(name.toLower()), code) << name.toStdString();
    }
}

TEST(PropertyCodes, SpecialEntries)
{
    struct Case {
        const char* Name;
        int32_t Code;
    };
    // Names kept exactly as scripts spell them, misspellings included, and
    // entries in the middle of the table that later code depends on.
    const Case cases[] = {
        { "XPos", pcXPos },
        { "LineIncreasement", 32 },
        { "Increasement", 46 },
        { "@Milisecond", 129 },
        { "Text", 131 },
        { "@ODFField", 149 },
        { "Choosen", 295 },
        { "PreloadGestures", 393 },
        { "Recno", 150 },
        { "Reccount", 151 },
        { "Repeat", 184 },
        { "Duration", 333 },
        { "AnimationType", 341 },
        { "TransChilds", 411 },
        { "@Designing", 440 },
    };
    // Each case is checked both ways, name to code and code back to name, so the exact spelling,
    // misspellings included, is pinned.
    for (const Case& c : cases) {
        EXPECT_EQ(GetPropertyCode(QString::fromLatin1(c.Name)), c.Code) << c.Name;
        EXPECT_EQ(PropertyName(c.Code), QString::fromLatin1(c.Name)) << c.Name;
    }
    // The named constants must agree with their table positions; for example, pcSysValue1 is 78,
    // the lowest system code.
    EXPECT_EQ(pcXPos, 5);
    EXPECT_EQ(pcText, 131);
    EXPECT_EQ(pcSysValue1, 78);
    EXPECT_EQ(pcSysDesigning, 440);
    EXPECT_EQ(pcRightBottom, 445);
}

TEST(PropertyCodes, SystemValuesAreTheAtNames)
{
    const int32_t systemCodes[] = { 78,  79,  80,  81,  85,  89,  126, 127, 128, 129, 148, 149,
                                    156, 159, 160, 162, 163, 166, 167, 178, 182, 186, 187, 188,
                                    189, 222, 386, 387, 388, 389, 392, 399, 412, 413, 440 };
    int32_t found = 0;
    for (int32_t code = 1; code <= PropertyNameCount; ++code) {
        if (IsSystemProperty(code)) {
            ++found;
            EXPECT_TRUE(PropertyName(code).startsWith(u'@')) << code;
        }
    }
    // Counting flagged codes over the whole table catches system codes missing from the list, and
    // the loop below catches listed codes that are not flagged.
    EXPECT_EQ(found, int32_t(std::size(systemCodes)));
    for (int32_t code : systemCodes)
        EXPECT_TRUE(IsSystemProperty(code)) << code;
    EXPECT_FALSE(IsSystemProperty(0));
    EXPECT_FALSE(IsSystemProperty(446));
}

TEST(PropertyCodes, LookupEdgeCases)
{
    struct Case {
        QString Name;
        int32_t Property;
    };
    // Only whole strings match, apart from ASCII case: a leading or trailing space, an inner
    // space, a tab or a trailing NUL gives 0. The '@' is part of the name, so "Value1" and "@XPos"
    // miss.
    const Case cases[] = {
        { "XPos", 5 },
        { "xpos", 5 },
        { "XPOS", 5 },
        { "xPoS", 5 },
        { " XPos", 0 },
        { "XPos ", 0 },
        { "X Pos", 0 },
        { "XPos\t", 0 },
        { "@Value1", 78 },
        { "@value1", 78 },
        { "Value1", 0 },
        { "@XPos", 0 },
        { "Show", 0 },
        { "", 0 },
        { "Active", 4 },
        { "Random", 29 },
        { "Repeat", 184 },
        // Only ASCII letters fold: a dotted capital I or a Kelvin sign is not a
        // spelling of "i" or "k".
        { QString::fromUtf8("Vis\u0130ble"), 0 },
        { QString::fromUtf8("\u212Aerning"), 0 },
        { QStringLiteral("Info") + QChar(0), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPropertyCode(c.Name), c.Property) << c.Name.toStdString();
}

TEST(PropertyCodes, AddPropertyNameAppendsNameAndCode)
{
    TDataStringList list;
    AddPropertyName(list, 131);
    AddPropertyName(list, pcSysValue1);
    // Codes 0 and 446 are out of range and add nothing, which leaves two entries, each holding its
    // code as the item's data.
    AddPropertyName(list, 0);
    AddPropertyName(list, 446);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItems(0), "Text");
    EXPECT_EQ(list.GetData(0), 131);
    EXPECT_EQ(list.GetItems(1), "@Value1");
    EXPECT_EQ(list.GetData(1), 78);
}

TEST(PropertyCodes, FloatToStrSep)
{
    struct Case {
        double Value;
        QString Separator;
        QString Expected;
    };
    // An empty separator falls back to a comma. Values keep at most 15 significant digits, so
    // 1234567890123456 rounds to 1.23456789012346E15 and 0.1 + 0.2 prints as 0.3. Exponent form
    // uses 'E' with no plus sign, and 0.0001 stays plain while 0.00001 turns into 1E-5.
    const Case cases[] = {
        { 1.5, ".", "1.5" },
        { 1.5, ",", "1,5" },
        { 1.5, "", "1,5" },
        { -1.5, "::", "-1::5" },
        { 3.0, ",", "3" },
        { 0.0, ",", "0" },
        { 1.0 / 3.0, ".", "0.333333333333333" },
        { 2.0 / 3.0, ".", "0.666666666666667" },
        { 123456789012345.0, ".", "123456789012345" },
        { 1234567890123456.0, ".", "1.23456789012346E15" },
        { 1e20, ",", "1E20" },
        { 0.0001, ".", "0.0001" },
        { 0.00001, ",", "1E-5" },
        { 1.5e-7, ",", "1,5E-7" },
        { 0.1 + 0.2, ".", "0.3" },
        { std::numeric_limits<double>::quiet_NaN(), ",", "NAN" },
        { std::numeric_limits<double>::infinity(), ",", "INF" },
        { -std::numeric_limits<double>::infinity(), ",", "-INF" },
    };
    // The text is the same whatever the user's decimal separator.
    for (QLocale::Language language : { QLocale::English, QLocale::German }) {
        // German uses a comma as its decimal separator, so running both locales shows that the
        // separator comes only from the argument.
        const TLocalePin pin(language);
        for (const Case& c : cases) {
            EXPECT_EQ(FloatToStrSep(c.Value, c.Separator), c.Expected)
                << c.Value << " sep '" << c.Separator.toStdString() << "' locale " << int(language);
        }
    }
}

} // namespace mirelo
