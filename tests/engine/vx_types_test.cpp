/*
 * Tests the text forms used for property values: floats, truth values, integers, colours, hex
 * digits, rectangles, ESC-separated string lists and locale number texts. TLocaleGuard swaps the
 * process locale through the platform testing hooks, so reading can be checked under several
 * decimal separators. Each table case streams its input on failure, so the failing entry can be
 * identified.
 */
#include "engine/vx_types.h"

#include "platform/locale_services.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <array>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

// Pins a locale for one test and puts the test locale back afterwards.
class TLocaleGuard {
public:
    // The current locale is read before it is replaced. Without that order, the destructor would
    // restore the locale this guard set, not the one it found.
    explicit TLocaleGuard(const QLocale& locale)
        : FSaved(platform::CurrentLocale())
    {
        platform::SetLocaleForTesting(locale);
    }
    ~TLocaleGuard() { platform::SetLocaleForTesting(FSaved); }

private:
    QLocale FSaved;
};

struct TFloatCase {
    double value;
    const char* text;
};

} // namespace

TEST(PropText, FloatWriterUsesTwoDecimalsNineDigitsAndExponentBeyond)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The writer first rounds to nine significant digits and then shows two decimals. For example,
    // 12345678.96 becomes 12345679, written as "12345679.00". Values that need more than nine
    // integer digits switch to exponent form: 999999999.996 rounds to 1000000000 and is written
    // "1E9".
    const std::array<TFloatCase, 19> cases = {{
        {12.5, "12.50"},
        {3, "3.00"},
        {0, "0.00"},
        {-1.5, "-1.50"},
        {0.125, "0.13"},         // an exact tie rounds away from zero
        {-0.125, "-0.13"},
        {2.675, "2.67"},         // 2.67499999... in binary
        {-0.001, "0.00"},        // no sign on a zero result
        {double(12.3f), "12.30"},
        {123456789.0, "123456789.00"},
        {12345678.96, "12345679.00"}, // nine significant digits first
        {99.999, "100.00"},
        {1234567890.0, "1.23456789E9"},
        {999999999.996, "1E9"},
        {1e20, "1E20"},
        {-2.5e12, "-2.5E12"},
        {nan, "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    }};
    for (const TFloatCase& c : cases)
        EXPECT_EQ(FloatToPropStr(c.value), QLatin1String(c.text)) << c.value;
}

TEST(PropText, FloatTextsReadBackWhateverTheLocale)
{
    // One locale uses a period and two use a comma as their decimal separator. Under every one of
    // them, "12,5" and "12.5" must both read as 12.5.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France)}) {
        TLocaleGuard guard(locale);
        EXPECT_DOUBLE_EQ(PropStrToFloat(QStringLiteral("12,5")), 12.5) << locale.name().toStdString();
        EXPECT_DOUBLE_EQ(PropStrToFloat(QStringLiteral("12.5")), 12.5);
        EXPECT_DOUBLE_EQ(PropStrToFloat(QStringLiteral("-3.00")), -3);
        EXPECT_DOUBLE_EQ(PropStrToFloat(QStringLiteral("1.23456789E9")), 1234567890.0);
        EXPECT_DOUBLE_EQ(PropStrToFloat(QStringLiteral("1E20")), 1e20);
        // Not numbers: the default.
        EXPECT_EQ(PropStrToFloat(QStringLiteral("abc")), 0);
        EXPECT_EQ(PropStrToFloat(QString()), 0);
        // Two separators make the text unreadable, so the default 0 is returned.
        EXPECT_EQ(PropStrToFloat(QStringLiteral("1.234.5")), 0);
        EXPECT_EQ(PropStrToFloatDef(QStringLiteral("x"), 7.5), 7.5);
        // Non-finite texts never become values.
        EXPECT_EQ(PropStrToFloatDef(QStringLiteral("NAN"), 1), 1);
        EXPECT_EQ(PropStrToFloatDef(QStringLiteral("INF"), 1), 1);
        // "1e999" overflows to infinity, so it is refused like NAN and INF.
        EXPECT_EQ(PropStrToFloatDef(QStringLiteral("1e999"), 1), 1);
        // The writer's texts are stable under reading and writing again.
        for (double v : {12.5, -0.125, 12345678.96, 1234567890.0, 1e20}) {
            // Writing, reading and writing again must give the same text. For example, -0.125
            // gives "-0.13", which reads back as -0.13 and is written "-0.13" again.
            const QString text = FloatToPropStr(v);
            EXPECT_EQ(FloatToPropStr(PropStrToFloat(text)), text);
        }
    }
}

TEST(PropText, TruthValuesAreFalseOnlyForALeadingZero)
{
    EXPECT_EQ(BoolToPropStr(true), u"1");
    EXPECT_EQ(BoolToPropStr(false), u"0");
    // Only a text whose first character is '0' is false. An empty text, "false" and " 0" all count
    // as true.
    EXPECT_TRUE(PropStrToBool(QString()));
    EXPECT_TRUE(PropStrToBool(QStringLiteral("1")));
    EXPECT_TRUE(PropStrToBool(QStringLiteral("false")));
    EXPECT_TRUE(PropStrToBool(QStringLiteral(" 0")));
    EXPECT_FALSE(PropStrToBool(QStringLiteral("0")));
    EXPECT_FALSE(PropStrToBool(QStringLiteral("0123")));
}

TEST(PropText, IntegersReadWithTheirDefault)
{
    struct TCase {
        const char* text;
        int32_t expected;
    };
    // A leading space and a "+" sign are accepted, but a trailing space is not. "$" and "0x" mark
    // hex. Values outside the int32 range, such as 2147483648, give the default. The lowest int32
    // value is still accepted, as the line after the loop checks.
    const std::array<TCase, 11> cases = {{
        {"12", 12}, {" 12", 12}, {"-5", -5}, {"+7", 7}, {"$1F", 31}, {"0x10", 16},
        {"12 ", -1}, {"x", -1}, {"", -1}, {"99999999999", -1}, {"2147483648", -1},
    }};
    for (const TCase& c : cases)
        EXPECT_EQ(PropStrToInt(QLatin1String(c.text), -1), c.expected) << c.text;
    EXPECT_EQ(PropStrToInt(QStringLiteral("-2147483648"), 0), INT32_MIN);
}

TEST(PropText, ColoursReadBothForms)
{
    EXPECT_EQ(ColorToPropStr(0x00123456), u"$00123456");
    EXPECT_EQ(PropStrToColor(ColorToPropStr(0x00123456)), 0x00123456u);
    EXPECT_EQ(ColorToPropStr(0xFF00FF00), u"$0000FF00"); // bits 24-31 are not written
    // "#AARRGGBB": red lands in bits 16-23, alpha is dropped.
    EXPECT_EQ(PropStrToColor(QStringLiteral("#80FF0000")), 0x00FF0000u);
    // Six and seven hex digits after "$" are both refused and give 0.
    EXPECT_EQ(PropStrToColor(QStringLiteral("$001234")), 0u);
    // The test pins only that "a" reads as 42 and "1G" as 32 (shown further down), so letters
    // outside A to F are not rejected.
    EXPECT_EQ(PropStrToColor(QStringLiteral("$0012345")), 0u);
    // Lower-case digits take the quirky digit values but never reach bits 24-31.
    EXPECT_EQ(PropStrToColor(QStringLiteral("$00abcdef")) & 0xFF000000u, 0u);
}

TEST(PropText, HexDigitsAndBytes)
{
    EXPECT_EQ(HexTextToInt(QStringLiteral("FF")), 255);
    EXPECT_EQ(HexTextToInt(QStringLiteral("1A")), 26);
    EXPECT_EQ(HexTextToInt(QStringLiteral("a")), 42);
    EXPECT_EQ(HexTextToInt(QStringLiteral("1G")), 32);
    EXPECT_EQ(HexTextToInt(QString()), 0);
    // Only the low byte is written, always as two digits: 0x1AB gives "AB", 5 gives "05" and -1
    // gives "FF".
    EXPECT_EQ(ByteToHex2(0x1AB), u"AB");
    EXPECT_EQ(ByteToHex2(5), u"05");
    EXPECT_EQ(ByteToHex2(-1), u"FF");
}

TEST(PropText, RectanglesFillMissingPartsWithZero)
{
    // The four fields are written in declaration order. When reading, a missing or unreadable
    // field becomes 0, so "1,x,3" gives {1, 0, 3, 0}.
    EXPECT_EQ(RectToPropStr(TRect{1, -2, 3, 4}), u"1,-2,3,4");
    EXPECT_EQ(PropStrToRect(QStringLiteral("1,x,3")), (TRect{1, 0, 3, 0}));
    EXPECT_EQ(RectFToPropStr(TRectF{1.5f, 2, -3.25f, 4}), u"1.50,2.00,-3.25,4.00");
    const TRectF partial = PropStrToRectF(QStringLiteral("1,2"));
    EXPECT_EQ(partial, (TRectF{1, 2, 0, 0}));
    // Zero-filled right and bottom values put the far corner at 0, so the partial rectangle
    // reports empty.
    EXPECT_TRUE(partial.IsEmpty());
    // 110.5 survives the round trip because the writer keeps two decimals ("110.50").
    EXPECT_EQ(PropStrToRectF(RectFToPropStr(TRectF{10, 20, 110.5f, 220})), (TRectF{10, 20, 110.5f, 220}));
}

TEST(PropText, EscapeCharacterLists)
{
    // Each item is followed by one ESC character (code 27), including the last item. An empty list
    // gives an empty text.
    const QString esc(QChar(27));
    EXPECT_EQ(StringsToEscText({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a") + esc + QStringLiteral("b") + esc);
    EXPECT_EQ(StringsToEscText({}), QString());
    QStringList items{QStringLiteral("kept")};
    // Reading appends to the list, so "kept" stays. It drops the empty item between the two ESCs
    // and also splits at CR LF.
    EscTextToStrings(QStringLiteral("a") + esc + esc + QStringLiteral("b") + esc + QStringLiteral("c\r\nd"), items);
    EXPECT_EQ(items, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("d")}));
}

TEST(PropText, NumberTextsFollowTheLocaleSeparator)
{
    TLocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    // The period becomes the locale's comma. A digit count pads with zeros or cuts extra digits
    // without rounding: "12.3456" at 2 gives "12,34". A text with no separator gets no decimals
    // added.
    EXPECT_EQ(LocalizeNumberText(QStringLiteral("12.5")), u"12,5");
    EXPECT_EQ(LocalizeNumberText(QStringLiteral("12.5"), 3), u"12,500");
    EXPECT_EQ(LocalizeNumberText(QStringLiteral("12.3456"), 2), u"12,34");
    EXPECT_EQ(LocalizeNumberText(QStringLiteral("125"), 2), u"125");
    EXPECT_EQ(LocalizeNumberText(QStringLiteral(".5"), 2), u",5"); // separator first: decimals untouched
    EXPECT_EQ(NeutralizeNumberText(QStringLiteral("12,5"), 2), u"12.50");
    // Going back to a period also fits the decimal count: "12,5" at 2 gives "12.50", and "7,125"
    // at 1 gives "7.1".
    EXPECT_EQ(NeutralizeNumberText(QStringLiteral("7,125"), 1), u"7.1");
}

} // namespace mirelo
