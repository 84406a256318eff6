/*
 * Checks the low-level field codecs by example: the length-prefixed number and string fields of
 * the text form, the string encodings of the stream and buffer forms, and the display-text
 * substitution. Each test writes or parses literal data and compares both the value and how far
 * the index or reader moved. Callers chain fields by passing the same index on, so a wrong advance
 * would break every field that follows.
 */
#include "equation/equation_codecs.h"

#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {

namespace {

// Lets expected bytes be written as hex literal pieces, which the compiler joins into one string.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

TEST(EqCodecs, NumberFieldsCountTheirDecimalText)
{
    // Each case pairs a value with its exact field: three digits give the length of the decimal
    // text, then the text follows, so 12345 has 5 characters and is written as "005" followed by
    // "12345".
    struct TCase {
        int32_t Value;
        const char* Field;
    };
    const TCase cases[] = {
        { 0, "0010" },
        { 12345, "00512345" },
        { -7, "002-7" },
        { 21, "00221" },
        { -1, "002-1" },
        { INT32_MIN, "011-2147483648" },
        { INT32_MAX, "0102147483647" },
    };
    for (const TCase& c : cases) {
        // Writing at index 1 inside "<>" checks that the writer inserts at the index rather than
        // appending, and that ">" stays after the field.
        QString st = QStringLiteral("<>");
        int32_t index = 1;
        WriteEqNumber(st, index, c.Value);
        EXPECT_EQ(st, QStringLiteral("<%1>").arg(QLatin1String(c.Field))) << c.Value;
        // The index must move by the whole field length, for example 8 for "00512345".
        EXPECT_EQ(index, 1 + int32_t(qstrlen(c.Field)));
        // Reading from the same start must stop exactly where the writer stopped.
        int32_t at = 1;
        EXPECT_EQ(ReadEqNumber(st, at), c.Value);
        EXPECT_EQ(at, index);
    }
}

TEST(EqCodecs, NumberFieldsThatAreNotNumbersReadAsZero)
{
    struct TCase {
        const char* Text;
        int32_t Value;
        int32_t Advance;
    };
    const TCase cases[] = {
        { "005", 0, 8 }, // the text ends after the length: 0, and still n + 3
        { "", 0, 3 },
        { "00", 0, 3 },
        { "x0212", 0, 3 }, // length not a number: 0 characters of value
        { "0021x", 0, 5 },
        { "002--", 0, 5 },
        { "0012147483648", 2, 4 }, // length 1: the value is "2"
        { "0102147483648", 0, 13 }, // beyond 32 bits
        { "-0112", 0, 3 }, // a negative length counts 0
        { "0030x1", 0, 6 }, // no hexadecimal forms
    };
    // Each text is read from index 0. The index ends at 3 plus the stated length even when the
    // value is rejected, so "0021x" reads 0 and moves to 5.
    for (const TCase& c : cases) {
        const QString st = QString::fromLatin1(c.Text);
        int32_t index = 0;
        const int32_t v = ReadEqNumber(st, index);
        EXPECT_EQ(v, c.Value) << c.Text;
        EXPECT_EQ(index, c.Advance) << c.Text;
    }
}

TEST(EqCodecs, StringFields)
{
    // The index keeps running across calls, so the second string lands after the first one's
    // "000".
    QString st;
    int32_t index = 0;
    EXPECT_TRUE(WriteEqString(st, index, {}));
    EXPECT_EQ(st, QStringLiteral("000"));
    EXPECT_TRUE(WriteEqString(st, index, QStringLiteral("ab")));
    EXPECT_EQ(st, QStringLiteral("000002ab"));
    index = 0;
    // s starts as "junk" so that the test can see an empty field really overwrites the output.
    QString s = QStringLiteral("junk");
    ASSERT_TRUE(ReadEqString(st, index, s));
    EXPECT_EQ(s, QString());
    EXPECT_EQ(index, 3);
    ASSERT_TRUE(ReadEqString(st, index, s));
    EXPECT_EQ(s, QStringLiteral("ab"));
    EXPECT_EQ(index, 8);

    // a field running past the end reads what there is and advances n + 3
    index = 0;
    ASSERT_TRUE(ReadEqString(QStringLiteral("010abc"), index, s));
    EXPECT_EQ(s, QStringLiteral("abc"));
    EXPECT_EQ(index, 13);
    // a length that is not a number is refused
    index = 0;
    // A refused string leaves the index where it was, unlike a number field, which moves 3 past a
    // bad length.
    EXPECT_FALSE(ReadEqString(QStringLiteral("0x2ab"), index, s));
    EXPECT_EQ(index, 0);
}

TEST(EqCodecs, StringsBeyondTheFieldLimitAreCut)
{
    // 999 is the largest length three digits can state. Writing 1000 characters returns false but
    // still writes the first 999, so the field stays readable.
    QString st;
    int32_t index = 0;
    EXPECT_TRUE(WriteEqString(st, index, QString(999, u'a')));
    EXPECT_EQ(st.left(3), QStringLiteral("999"));
    st.clear();
    index = 0;
    EXPECT_FALSE(WriteEqString(st, index, QString(1000, u'b')));
    EXPECT_EQ(st, QStringLiteral("999") + QString(999, u'b'));
    index = 0;
    QString back;
    ASSERT_TRUE(ReadEqString(st, index, back));
    EXPECT_EQ(back.size(), 999);
    EXPECT_EQ(index, st.size());
}

TEST(EqCodecs, StreamAndBufferStringsOfTheByteCases)
{
    TMemoryStream s;
    WriteEqStreamString(s, QStringLiteral("ab"));
    WriteEqStreamString(s, {});
    EXPECT_EQ(s.Bytes(), Hex("06000000" "610062000000" "00000000"));
    s.SetPosition(0);
    // Each pair is read back in order, and each read must take exactly its own field so that the
    // empty string starts right after "ab"; AtEnd confirms that nothing is left over.
    QString a, b;
    ASSERT_TRUE(ReadEqStreamString(s, a));
    ASSERT_TRUE(ReadEqStreamString(s, b));
    EXPECT_EQ(a, QStringLiteral("ab"));
    EXPECT_TRUE(b.isEmpty());

    QByteArray buf;
    TByteWriter w(buf);
    WriteEqBufferString(w, QStringLiteral("ab"));
    WriteEqBufferString(w, {});
    EXPECT_EQ(buf, Hex("02000000" "61006200" "00000000"));
    TByteReader r(buf);
    ASSERT_TRUE(ReadEqBufferString(r, a));
    ASSERT_TRUE(ReadEqBufferString(r, b));
    EXPECT_EQ(a, QStringLiteral("ab"));
    EXPECT_TRUE(b.isEmpty());
    EXPECT_TRUE(r.AtEnd());
}

TEST(EqCodecs, StoredStringsEndAtTheirFirstZeroUnitAndStayInsideTheData)
{
    struct TCase {
        const char* Stream;
        bool Ok;
        const char16_t* Text;
    };
    const TCase streamCases[] = {
        { "080000006100000062000000", true, u"a" }, // a zero unit inside the count
        { "0300000061006200", true, u"ab" }, // odd count: the half unit reads as its low byte
        { "ffffff7f6100", false, u"" }, // count beyond the data
        { "feffffff", true, u"" }, // negative count: empty
        { "0400", false, u"" }, // short count
    };
    // Raw bytes go straight to the reader; the text is compared only when the read succeeds, since
    // no output is expected on failure.
    for (const TCase& c : streamCases) {
        TMemoryStream s(Hex(c.Stream));
        QString out;
        EXPECT_EQ(ReadEqStreamString(s, out), c.Ok) << c.Stream;
        if (c.Ok)
            EXPECT_EQ(out, QString::fromUtf16(c.Text)) << c.Stream;
    }
    // The buffer reader gets the same kinds of input as the stream reader above; only successful
    // reads have their text compared.
    const TCase bufferCases[] = {
        { "03000000610000006200", true, u"a" },
        { "0300000061006200", false, u"" }, // 2 of 3 units
        { "ffffff7f", false, u"" },
        { "00000080", true, u"" },
    };
    for (const TCase& c : bufferCases) {
        const QByteArray bytes = Hex(c.Stream);
        TByteReader r(bytes);
        QString out;
        EXPECT_EQ(ReadEqBufferString(r, out), c.Ok) << c.Stream;
        if (c.Ok)
            EXPECT_EQ(out, QString::fromUtf16(c.Text)) << c.Stream;
    }
}

TEST(EqCodecs, DisplayTextChangesOnlyApostrophesAndHyphens)
{
    // Each apostrophe and each hyphen is replaced one for one, so "--" gives two en dashes. The
    // next checks show that the minus sign, double quotes and backtick pass through unchanged.
    EXPECT_EQ(EqDisplayText(QStringLiteral("'a--b'")), QString::fromUtf16(u"\u2019a\u2013\u2013b\u2019"));
    EXPECT_EQ(EqDisplayText(QStringLiteral("-5")), QString::fromUtf16(u"\u20135"));
    EXPECT_EQ(EqDisplayText(QString::fromUtf16(u"x\u2212y \"q\" `")), QString::fromUtf16(u"x\u2212y \"q\" `"));
    EXPECT_EQ(EqDisplayText({}), QString());
}

} // namespace mirelo
