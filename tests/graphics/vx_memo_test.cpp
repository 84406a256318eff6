/*
 * Tests the memo readers: ReadMemoPicture, ReadMemoText and ReadMemoBitmap on a table's memo
 * field, and MemoBytesToPicture and MemoBytesToText on raw bytes. The fixture builds a fresh table
 * with a string field NAME and a memo field M. Each Add appends a record, stores bytes under a
 * kind and leaves that record current, so the readers always see the last case added. The cases
 * cover each picture and text kind, unknown kinds, wrong or missing fields, a null table, empty
 * and damaged data, and every kind from 0 to 255 with odd input.
 */
#include "graphics/vx_memo.h"

#include "graphics/vx_dib_obj.h"
#include "odf/odf_file.h"
#include "odf/odf_types.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

#include "dib_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {

namespace {

// Opaque pixels only: the BMP codec keeps them exactly.
uint32_t Opaque(int32_t x, int32_t y) { return test::Gradient(x, y); }

// A failed encode is reported by the expectation, but whatever out holds is still returned, so the
// case goes on.
QByteArray Encoded(const TBitmap& bm, const char* format)
{
    QByteArray out;
    EXPECT_TRUE(bm.Encode(out, format));
    return out;
}

// A BMP file without its 14-byte file header: the headerless DIB of kind 3.
QByteArray HeaderlessDib(const TBitmap& bm) { return Encoded(bm, "BMP").mid(14); }

// Writes little-endian UTF-16, low byte first: U+1EBF becomes 0xBF, 0x1E.
QByteArray Utf16Bytes(const QString& text)
{
    QByteArray out;
    for (QChar ch : text) {
        out.append(char(ch.unicode() & 0xFF));
        out.append(char(ch.unicode() >> 8));
    }
    return out;
}

// Fails the test if the buffer save reports zero bytes written.
QByteArray DexBytes(TDibObject& dib)
{
    QByteArray out;
    EXPECT_GT(dib.SaveDexToBuffer(out, 100), 0u);
    return out;
}

// Overwrites four bytes in little-endian order without growing the array, so offset + 3 must
// already lie inside it: 4000 (0x0FA0) becomes A0 0F 00 00.
void PutU32(QByteArray& bytes, qsizetype offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// One stored memo case: a trace label, the kind byte written as mfStyle, and the raw bytes.
struct TMemoCase {
    const char* Label;
    uint8_t Kind;
    QByteArray Data;
};

} // namespace

class MemoReaders : public ::testing::Test {
protected:
    // The area table is reset before each table is created, so no state from another test reaches
    // this one; a state of 0 is required before any case runs.
    void SetUp() override
    {
        ResetODFAreaTableForTesting();
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfString, QStringLiteral("NAME"), 8, 0);
        s->Add(odfMemo, QStringLiteral("M"), 0, 0);
        s->UpdatePosition();
        FTable = TODFFile::CreateNew(FDir.File(QStringLiteral("memos.odf")), std::move(s));
        ASSERT_EQ(FTable->State(), 0);
    }
    void TearDown() override
    {
        // The table is released first, then the area table is reset, the reverse of SetUp.
        FTable.reset();
        ResetODFAreaTableForTesting();
    }

    // Appends a record whose memo M holds data with kind; it becomes current.
    void Add(uint8_t kind, const QByteArray& data)
    {
        // Checking mfStyle confirms that the kind passed to SaveToMemo is the one the readers will
        // branch on.
        ASSERT_TRUE(FTable->AppendBlank());
        FTable->Setfs(u"NAME", "name");
        ASSERT_EQ(FTable->SaveToMemo(u"M", data.constData(), uint32_t(data.size()), kind), 0);
        ASSERT_EQ(FTable->GetFm(u"M").mfStyle, kind);
    }

    test::TempFolder FDir;
    std::unique_ptr<TODFFile> FTable;
    std::unique_ptr<TBitmap> FPicture = test::MakeBitmap(9, 7, Opaque);
};

TEST_F(MemoReaders, PictureKindsDecodeToTheStoredPixels)
{
    auto withAlpha = test::MakeDib(10, 6, test::Mixed);
    const std::vector<TMemoCase> cases = {
        { "headerless DIB", kMemoDib, HeaderlessDib(*FPicture) },
        { "PNG as kind 5", kMemoPictureFile, Encoded(*FPicture, "PNG") },
        { "BMP as kind 12", kMemoPictureFileAlt, Encoded(*FPicture, "BMP") },
        { "DEX", kMemoDex, DexBytes(*withAlpha) },
    };
    for (const TMemoCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Add(c.Kind, c.Data);
        // The lower-case "m" shows that the field lookup ignores case.
        std::unique_ptr<TDibObject> dib = ReadMemoPicture(FTable.get(), u"m"); // names in any case
        ASSERT_NE(dib, nullptr);
        ASSERT_FALSE(dib->IsEmpty());
        // The DEX case is compared with the partly transparent source picture. The other kinds are
        // compared with the opaque FPicture, which the BMP and PNG codecs keep exactly.
        const TBitmap& expected = c.Kind == kMemoDex ? *withAlpha->Image() : *FPicture;
        EXPECT_TRUE(test::SamePixels(*dib->Image(), expected));
        EXPECT_EQ(ReadMemoText(FTable.get(), u"M"), QString()) << "a picture memo has no text";
    }
}

TEST_F(MemoReaders, TextKindsStopAtTheFirstZeroOrTheEndOfTheData)
{
    struct TTextCase {
        const char* Label;
        uint8_t Kind;
        QByteArray Data;
        QString Expected;
    };
    const QString viet = QStringLiteral("Ti\u1EBFng Vi\u1EC7t");
    // Text ends at the first zero unit or at the end of the data. In UTF-16 a zero unit is two
    // zero bytes, and an odd trailing byte is dropped: "ab" plus "c" is 5 bytes, so 2 whole units.
    const std::vector<TTextCase> cases = {
        // 8-bit: each byte its character code (0xE0 is a with grave).
        { "8-bit, zero then junk", kMemoAnsiText, QByteArray("Xin ch\xE0o\0junk", 13), QStringLiteral("Xin ch\u00E0o") },
        { "8-bit, no zero", kMemoAnsiText, QByteArray("abc"), QStringLiteral("abc") },
        { "8-bit, zero first", kMemoAnsiText, QByteArray("\0abc", 4), QString() },
        { "UTF-16, zero then junk", kMemoUnicodeText, Utf16Bytes(viet) + QByteArray("\0\0zz", 4), viet },
        { "UTF-16, no zero", kMemoUnicodeText, Utf16Bytes(viet), viet },
        { "UTF-16, odd last byte dropped", kMemoUnicodeText, Utf16Bytes(QStringLiteral("ab")) + "c", QStringLiteral("ab") },
        { "UTF-16, one byte", kMemoUnicodeText, QByteArray("c"), QString() },
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Add(c.Kind, c.Data);
        EXPECT_EQ(ReadMemoText(FTable.get(), u"M"), c.Expected);
        EXPECT_EQ(ReadMemoPicture(FTable.get(), u"M"), nullptr) << "a text memo has no picture";
    }
}

TEST_F(MemoReaders, OtherKindsFieldsAndMissingDataGiveNothing)
{
    const QByteArray png = Encoded(*FPicture, "PNG");
    // A kind the readers do not know, holding a valid picture and text bytes.
    for (uint8_t kind : { uint8_t(0), uint8_t(2), uint8_t(4), uint8_t(42), uint8_t(255) }) {
        SCOPED_TRACE(int(kind));
        // The bytes are a valid PNG, so a null or empty result comes from the unknown kind and not
        // from bad data.
        Add(kind, png);
        EXPECT_EQ(ReadMemoPicture(FTable.get(), u"M"), nullptr);
        EXPECT_EQ(ReadMemoText(FTable.get(), u"M"), QString());
    }

    Add(kMemoAnsiText, QByteArray("text"));
    // A field that is not a memo field, though its name exists; a missing field.
    EXPECT_EQ(ReadMemoText(FTable.get(), u"NAME"), QString());
    EXPECT_EQ(ReadMemoPicture(FTable.get(), u"NAME"), nullptr);
    EXPECT_EQ(ReadMemoBitmap(FTable.get(), u"NAME"), nullptr);
    EXPECT_EQ(ReadMemoText(FTable.get(), u"NOPE"), QString());
    EXPECT_EQ(ReadMemoPicture(FTable.get(), u"NOPE"), nullptr);
    EXPECT_EQ(ReadMemoBitmap(FTable.get(), u"NOPE"), nullptr);
    // No table.
    EXPECT_EQ(ReadMemoText(nullptr, u"M"), QString());
    EXPECT_EQ(ReadMemoPicture(nullptr, u"M"), nullptr);
    EXPECT_EQ(ReadMemoBitmap(nullptr, u"M"), nullptr);

    // A record whose memo reference names a kind but holds no data.
    for (uint8_t kind : { kMemoAnsiText, kMemoDib, kMemoPictureFile, kMemoUnicodeText, kMemoDex, kMemoPictureFileAlt }) {
        SCOPED_TRACE(int(kind));
        // Each kind gets a new blank record. Its memo reference carries only mfStyle, with no data
        // behind it.
        ASSERT_TRUE(FTable->AppendBlank());
        TMemoField empty;
        empty.mfStyle = kind;
        FTable->Setfm(u"M", empty);
        EXPECT_EQ(ReadMemoPicture(FTable.get(), u"M"), nullptr);
        EXPECT_EQ(ReadMemoText(FTable.get(), u"M"), QString());
        EXPECT_EQ(ReadMemoBitmap(FTable.get(), u"M"), nullptr);
    }
}

TEST_F(MemoReaders, DamagedPicturesAreRefusedAsEachKindSays)
{
    // DIB headers that promise more than the data holds: nothing, no exception.
    QByteArray tooWide = HeaderlessDib(*FPicture);
    // Offsets follow the standard BITMAPINFOHEADER layout: width at 4, colours used at 32, header
    // size at 0. Each value promises more bytes than the DIB holds.
    PutU32(tooWide, 4, 4000); // width
    QByteArray manyColours = HeaderlessDib(*FPicture);
    PutU32(manyColours, 32, 0x7FFFFFFF); // colours used
    QByteArray hugeHeader = HeaderlessDib(*FPicture);
    PutU32(hugeHeader, 0, 0xFFFFFFF0u); // header size
    // Also refused: a DIB cut to 30 bytes, shorter than its 40-byte info header, and a single
    // byte.
    const std::vector<QByteArray> badDibs = { tooWide, manyColours, hugeHeader, HeaderlessDib(*FPicture).left(30),
        QByteArray(1, '\x28') };
    for (const QByteArray& dib : badDibs) {
        SCOPED_TRACE(dib.size());
        Add(kMemoDib, dib);
        EXPECT_NO_THROW(EXPECT_EQ(ReadMemoPicture(FTable.get(), u"M"), nullptr));
    }

    // A bad DEX block gives a new, empty picture.
    auto dex = test::MakeDib(5, 5, test::Mixed);
    QByteArray badDex = DexBytes(*dex);
    // One copy has its first byte zeroed and one loses its last 10 bytes. Each, like the one-byte
    // "x", must give a non-null but empty picture.
    badDex[0] = 0;
    QByteArray cutDex = DexBytes(*dex);
    cutDex.truncate(cutDex.size() - 10);
    for (const QByteArray& bytes : { badDex, cutDex, QByteArray("x") }) {
        Add(kMemoDex, bytes);
        std::unique_ptr<TDibObject> dib;
        EXPECT_NO_THROW(dib = ReadMemoPicture(FTable.get(), u"M"));
        ASSERT_NE(dib, nullptr);
        EXPECT_TRUE(dib->IsEmpty());
    }

    // Codec pictures that do not decode raise to the caller.
    for (uint8_t kind : { kMemoPictureFile, kMemoPictureFileAlt }) {
        SCOPED_TRACE(int(kind));
        Add(kind, QByteArray("not a picture at all"));
        // The codec kinds raise EInvalidGraphic instead of returning null, both for the picture
        // reader and the bitmap reader.
        EXPECT_THROW(ReadMemoPicture(FTable.get(), u"M"), EInvalidGraphic);
        EXPECT_THROW(ReadMemoBitmap(FTable.get(), u"M"), EInvalidGraphic);
    }
}

TEST_F(MemoReaders, BitmapReaderDecodesWhateverTheKind)
{
    // The memo is stored as 8-bit text yet holds PNG bytes. The bitmap reader decodes them anyway,
    // ignoring the kind.
    Add(kMemoAnsiText, Encoded(*FPicture, "PNG"));
    std::unique_ptr<TBitmap> bm = ReadMemoBitmap(FTable.get(), u"M");
    ASSERT_NE(bm, nullptr);
    EXPECT_TRUE(test::SamePixels(*bm, *FPicture));
    // The reader leaves the table where it was.
    EXPECT_EQ(FTable->RecNo(), 1u);
}

TEST(MemoBytes, EveryKindAnswersForEmptyAndOddInput)
{
    // Every kind value meets three inputs: empty, one zero byte and three 0xFF bytes.
    for (int kind = 0; kind < 256; ++kind) {
        SCOPED_TRACE(kind);
        for (const QByteArray& bytes : { QByteArray(), QByteArray(1, '\0'), QByteArray(3, '\xFF') }) {
            // The codec kinds give null on empty input and raise on any non-empty bytes that do
            // not decode.
            if (kind == kMemoPictureFile || kind == kMemoPictureFileAlt) {
                if (bytes.isEmpty())
                    EXPECT_EQ(MemoBytesToPicture(uint8_t(kind), bytes), nullptr);
                else
                    EXPECT_THROW(MemoBytesToPicture(uint8_t(kind), bytes), EInvalidGraphic);
                continue;
            }
            // For other kinds, only DEX with bytes gives an empty picture and everything else
            // gives null; the text result is thrown away, so only a crash or exception would fail.
            std::unique_ptr<TDibObject> dib = MemoBytesToPicture(uint8_t(kind), bytes);
            if (kind == kMemoDex && !bytes.isEmpty())
                EXPECT_TRUE(dib && dib->IsEmpty());
            else
                EXPECT_EQ(dib, nullptr);
            (void)MemoBytesToText(uint8_t(kind), bytes);
        }
    }
}

} // namespace mirelo
