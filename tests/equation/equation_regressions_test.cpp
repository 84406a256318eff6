// Small inputs that pin the readers' caps; they are also the regression inputs
// of the fuzz targets (run with MIRELO_WRITE_CORPUS=fuzz/corpus to write them
// again).

#include "eq_test_support.h"

#include "equation/equation_forms.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace mirelo {

namespace {

enum class TTarget { Stream, Buffer, File, Text };

struct TRegression {
    TTarget Target;
    const char* File;
    QByteArray Bytes;
    int32_t Kept; // elements the top row keeps
};

const char* Folder(TTarget t)
{
    switch (t) {
    case TTarget::Stream:
        return "equation_stream";
    case TTarget::Buffer:
        return "equation_buffer";
    case TTarget::File:
        return "equation_file";
    case TTarget::Text:
        return "equation_text";
    }
    return "";
}

// A run "ok" in the stream form, code first.
void OkRun(TByteWriter& w)
{
    // The comma operator writes the fields left to right, and the length 6 matches the six bytes
    // that follow it.
    w.I32(1), w.U32(0), w.U32(0), w.U32(kEqVersionCurrent), w.I32(6), w.Bytes("o\0k\0\0\0", 6);
}

QByteArray StreamRow(const std::function<void(TByteWriter&)>& body)
{
    QByteArray b;
    TByteWriter w(b);
    body(w);
    return b;
}

QByteArray Utf16(const QString& s)
{
    // The string's UTF-16 code units are copied two bytes each in host order; ReadAs rebuilds the
    // text from size / 2 units.
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

QByteArray FileOf(const QByteArray& stream)
{
    QByteArray f;
    TByteWriter w(f);
    // The 12 bytes are the 11 letters and the literal's terminating NUL.
    w.Bytes("YZREquation", 12);
    w.U32(kEqVersionCurrent);
    w.U16(1);
    // The length field counts the header bytes plus the stream that follows them.
    w.U32(uint32_t(26 + 136 + stream.size()));
    w.U32(0);
    w.Zeros(136);
    w.Bytes(stream);
    return f;
}

std::vector<TRegression> Regressions()
{
    const QByteArray hugeElements = StreamRow([](TByteWriter& w) {
        // The element count claims far more elements than the one run present, so the reader must
        // stop after keeping that run.
        w.I32(0x7FFFFFFF);
        OkRun(w);
    });
    const QByteArray hugeRows = StreamRow([](TByteWriter& w) {
        w.I32(2);
        OkRun(w);
        // After the ok run, the second element declares a row count near the 32-bit maximum with
        // no rows behind it.
        w.I32(2), w.U32(0), w.U32(0), w.U32(kEqVersionCurrent), w.I32(0x7FFFFFFF);
    });
    const QByteArray unknown = StreamRow([](TByteWriter& w) {
        w.I32(3);
        OkRun(w);
        // The third element carries a code that the case name calls unknown; the ok run after it
        // must not be kept.
        w.I32(46), w.U32(0), w.U32(0), w.U32(kEqVersionCurrent);
        OkRun(w);
    });
    const QByteArray hugeString = StreamRow([](TByteWriter& w) {
        w.I32(2);
        OkRun(w);
        // The string length claims almost 2^31 characters, but only two bytes follow it.
        w.I32(1), w.U32(0), w.U32(0), w.U32(kEqVersionCurrent), w.I32(0x7FFFFFF0), w.Bytes("x\0", 2);
    });
    TMemoryStream deepStream;
    // The same 100-deep nesting is built separately for the stream and text forms; nothing is
    // kept, since the single top element is the nested one.
    test::NestedScripts(100)->Write(deepStream);
    QString deepText;
    int32_t index = 0;
    test::NestedScripts(100)->ExportTo(deepText, index);

    // Both buffer cases start from 136 zero bytes before their fields are written.
    QByteArray hugeBufferString(136, '\0');
    {
        TByteWriter w(hugeBufferString);
        w.I32(1), w.I32(1), w.U32(0), w.U32(0), w.U32(kEqBufferMarker), w.I32(0x7FFFFFFF), w.Bytes("x\0", 2);
    }
    QByteArray hugeBufferRows(136, '\0');
    {
        TByteWriter w(hugeBufferRows);
        w.I32(1), w.I32(17), w.U32(0), w.U32(0), w.U32(kEqBufferMarker), w.I32(0x40000000);
    }
    return {
        { TTarget::Stream, "huge-element-count", hugeElements, 1 },
        { TTarget::Stream, "huge-row-count", hugeRows, 1 },
        { TTarget::Stream, "unknown-code-after-a-run", unknown, 1 },
        { TTarget::Stream, "string-count-past-the-end", hugeString, 1 },
        { TTarget::Stream, "scripts-nested-100-deep", deepStream.Bytes(), 0 },
        { TTarget::Buffer, "string-count-past-the-end", hugeBufferString, 0 },
        { TTarget::Buffer, "huge-row-count", hugeBufferRows, 0 },
        { TTarget::Buffer, "scripts-nested-100-deep", test::NestedScripts(100)->SaveToBuffer(nullptr), 0 },
        { TTarget::File, "huge-element-count", FileOf(hugeElements), 1 },
        { TTarget::File, "scripts-nested-100-deep", FileOf(deepStream.Bytes()), 0 },
        { TTarget::Text, "scripts-nested-100-deep", Utf16(deepText), 0 },
        { TTarget::Text, "huge-row-count", Utf16(QStringLiteral("0011" "0012" "0010" "0010" "0102147483647")), 0 },
        { TTarget::Text, "huge-element-count", Utf16(QStringLiteral("0102147483647" "0011" "0010" "0010" "002ok")), 1 },
    };
}

bool ReadAs(TTarget t, const QByteArray& bytes, TEquation& e)
{
    switch (t) {
    case TTarget::Stream: {
        TMemoryStream s(bytes);
        return e.Read(s);
    }
    case TTarget::Buffer: {
        // The bytes are copied into a vector to get a contiguous uint8_t block for LoadFromBuffer.
        std::vector<uint8_t> block(bytes.begin(), bytes.end());
        return e.LoadFromBuffer(block.data(), block.size(), nullptr);
    }
    case TTarget::File:
        return e.LoadFromFileData(bytes, QStringLiteral("regression.eq"), nullptr);
    case TTarget::Text: {
        // Dividing the size by 2 rebuilds the code units written by Utf16; an odd trailing byte
        // would be dropped.
        const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
        int32_t index = 0;
        return e.ImportFrom(text, index);
    }
    }
    // This return is reached only for a value outside the four enumerators.
    return false;
}

} // namespace

TEST(EqRegressions, RegressionInputsAreRefusedKeepingWhatCameBefore)
{
    const QString out = qEnvironmentVariable("MIRELO_WRITE_CORPUS");
    for (const TRegression& c : Regressions()) {
        SCOPED_TRACE(std::string(Folder(c.Target)) + "/" + c.File);
        // Keeping each input under 5000 bytes keeps the written corpus small.
        EXPECT_LT(c.Bytes.size(), 5000);
        TEquation e;
        // Each input must be refused, and the top row must still hold exactly the elements read
        // before the bad one.
        EXPECT_FALSE(ReadAs(c.Target, c.Bytes, e));
        EXPECT_EQ(e.Count(), c.Kept);
        if (c.Kept > 0)
            EXPECT_EQ(e[0]->Expression(), QStringLiteral("ok"));
        // When the variable is set, each input is also written to out/folder/file; the checks
        // above still run.
        if (!out.isEmpty()) {
            const QString folder = out + u'/' + QLatin1String(Folder(c.Target));
            QDir().mkpath(folder);
            QFile f(folder + u'/' + QLatin1String(c.File));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Bytes);
        }
    }
}

} // namespace mirelo
