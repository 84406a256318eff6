// Sentence timings: lookups by play position and text position, Optimize, and
// the stored form in memory, streams, files and table memos.

#include "document/wave_items.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "odf/odf_types.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// Appends one sentence and hands it to the list, returning the pointer the list gives back; text
// start and length default to 0.
TWaveSentence* AddSentence(TSentenceList& list, uint32_t ws, uint32_t we, uint16_t ts = 0, uint16_t tl = 0)
{
    auto s = std::make_unique<TWaveSentence>();
    s->WaveStart = ws;
    s->WaveEnd = we;
    s->TextStart = ts;
    s->TextLen = tl;
    return list.Add(std::move(s));
}

TEST(Sentences, LookupsByPlayPosition)
{
    TSentenceList list;
    // An empty list answers nullptr.
    EXPECT_EQ(list.ItemInTime(0), nullptr);
    // Added first, so it would win any tie if an empty range held its own point.
    TWaveSentence* empty = AddSentence(list, 500, 500);
    TWaveSentence* a = AddSentence(list, 0, 1000);
    TWaveSentence* b = AddSentence(list, 1000, 1300);
    TWaveSentence* c = AddSentence(list, 1200, 2000);
    EXPECT_EQ(list.ItemInTime(500), a); // an empty range holds nothing
    EXPECT_EQ(list.ItemInTime(1000), a); // the end is inclusive; the earlier wins
    // 1250 lies in both b (1000..1300) and c (1200..2000); ItemInTime gives the earlier one, b.
    EXPECT_EQ(list.ItemInTime(1250), b);
    EXPECT_EQ(list.ItemInTime(2001), nullptr);
    // ItemAtTime answers otherwise: c at 1299 and at 1250, and nothing at 1199, which lies in b
    // only.
    EXPECT_EQ(list.ItemAtTime(1299), c);
    EXPECT_EQ(list.ItemAtTime(1250), c);
    EXPECT_EQ(list.ItemAtTime(1199), nullptr);
    EXPECT_EQ(list.IndexOf(empty), 0);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    // Removing leaves a, b and c, so index 3 is past the end and answers nullptr.
    list.RemoveItem(empty);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItems(3), nullptr);
}

TEST(Sentences, LookupsByTextPosition)
{
    TSentenceList list;
    // a holds text 0..5 and b 10..15; 7 falls in the gap between them.
    TWaveSentence* a = AddSentence(list, 0, 10, 0, 5);
    TWaveSentence* b = AddSentence(list, 10, 20, 10, 5);
    EXPECT_EQ(list.ItemAtText(5), a); // the end is inclusive
    EXPECT_EQ(list.ItemAtText(7), nullptr);
    EXPECT_EQ(list.WaveOfText(7), b); // in the gap before b
    EXPECT_EQ(list.WaveOfText(12), b);
    EXPECT_EQ(list.WaveOfText(40), nullptr);
}

TEST(Sentences, OptimizeKeepsTheInnermostRanges)
{
    // The outer 0..1000 holds both others, so it goes and the two inner ranges stay in order.
    TSentenceList list;
    AddSentence(list, 0, 1000);
    AddSentence(list, 0, 400);
    AddSentence(list, 500, 900);
    list.Optimize();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItems(0)->WaveEnd, 400u);
    EXPECT_EQ(list.GetItems(1)->WaveStart, 500u);

    // An empty range counts as inner too: 300..300 inside 0..1000 is the one kept.
    TSentenceList withEmpty;
    AddSentence(withEmpty, 0, 1000);
    AddSentence(withEmpty, 300, 300);
    withEmpty.Optimize();
    ASSERT_EQ(withEmpty.Count(), 1);
    EXPECT_EQ(withEmpty.GetItems(0)->WaveStart, 300u);

    // Of two equal ranges the first added is the one kept, the same object.
    TSentenceList same;
    TWaveSentence* first = AddSentence(same, 10, 20);
    AddSentence(same, 10, 20);
    same.Optimize();
    ASSERT_EQ(same.Count(), 1);
    EXPECT_EQ(same.GetItems(0), first);
}

TEST(Sentences, StoredFormRoundTripsThroughMemoryStreamsAndFiles)
{
    // The first sentence is stored unused; the second's WaveEnd needs more than 16 bits and its
    // TextLen is above 32767.
    TSentenceList list;
    AddSentence(list, 100, 900, 0, 12)->Used = false;
    AddSentence(list, 900, 70000, 13, 40000);
    const QByteArray bytes = list.SaveToMemory();
    // An 8-byte header and 13 bytes for each sentence: 34 bytes, which Size reports ahead of
    // saving.
    ASSERT_EQ(bytes.size(), 8 + 2 * 13);
    EXPECT_EQ(uint32_t(bytes.size()), list.Size());
    EXPECT_EQ(bytes.left(4), QByteArray("\xA0\xDC\0\0", 4));

    // The loads differ only in the long length, so it is passed in.
    auto check = [](const TSentenceList& read, uint16_t longLen) {
        ASSERT_EQ(read.Count(), 2);
        EXPECT_FALSE(read.GetItems(0)->Used);
        EXPECT_EQ(read.GetItems(1)->WaveEnd, 70000u);
        EXPECT_EQ(read.GetItems(0)->TextLen, 12);
        EXPECT_EQ(read.GetItems(1)->TextLen, longLen);
    };
    // Memory takes the length as signed 16 bits and keeps its absolute
    // value: 40000 is -25536 there; streams and files keep 40000.
    TSentenceList fromMemory;
    fromMemory.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    check(fromMemory, 25536);

    // The stream is rewound after saving; loading from where the save left it would start at the
    // end.
    TMemoryStream stream;
    list.SaveToStream(stream);
    stream.SetPosition(0);
    TSentenceList fromStream;
    fromStream.LoadFromStream(stream);
    check(fromStream, 40000);

    test::TempFolder dir;
    ASSERT_TRUE(list.SaveToFile(dir.File(QStringLiteral("s.lst"))));
    TSentenceList fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(dir.File(QStringLiteral("s.lst"))));
    check(fromFile, 40000);
    // A missing file or folder throws instead of answering false.
    EXPECT_THROW(fromFile.LoadFromFile(dir.File(QStringLiteral("missing.lst"))), EFOpenError);
    EXPECT_THROW(list.SaveToFile(dir.File(QStringLiteral("no/such/folder.lst"))), EFCreateError);

    // 20 bytes are fewer than the 34 needed, so SaveToMemory answers false.
    uint8_t small[20];
    EXPECT_FALSE(list.SaveToMemory(small, sizeof small));
}

TEST(Sentences, MemoryReadsTheTextLengthAsASignedNumbersAbsoluteValue)
{
    // Worked: 0xFFFF is -1 as signed 16 bits, so memory gives 1; 40000 is 0x9C40, -25536, so
    // 25536; 0x8000 is -32768, whose absolute value 32768 still fits 16 bits unsigned.
    const struct {
        uint16_t Stored;
        uint16_t FromMemory;
    } cases[] = {
        { 0, 0 },
        { 32767, 32767 },
        { 0x8000, 32768 }, // -32768
        { 0x8001, 32767 }, // -32767
        { 0xFFFF, 1 }, // -1
        { 40000, 25536 },
    };
    for (const auto& c : cases) {
        TSentenceList list;
        AddSentence(list, 0, 100, 5, c.Stored);
        const QByteArray bytes = list.SaveToMemory();
        TSentenceList fromMemory;
        fromMemory.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        ASSERT_EQ(fromMemory.Count(), 1);
        EXPECT_EQ(fromMemory.GetItems(0)->TextLen, c.FromMemory) << c.Stored;
        EXPECT_EQ(fromMemory.GetItems(0)->TextStart, 5);
        // The text lookups see the length read.
        EXPECT_EQ(fromMemory.ItemAtText(5 + c.FromMemory), fromMemory.GetItems(0)) << c.Stored;
        // A stream over the same bytes keeps the stored value unchanged.
        TMemoryStream stream(bytes);
        TSentenceList fromStream;
        fromStream.LoadFromStream(stream);
        ASSERT_EQ(fromStream.Count(), 1);
        EXPECT_EQ(fromStream.GetItems(0)->TextLen, c.Stored);
    }
}

TEST(Sentences, DamagedFormsLoadAsEmptyLists)
{
    TSentenceList list;
    AddSentence(list, 1, 2);
    AddSentence(list, 3, 4);
    const QByteArray good = list.SaveToMemory();
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // Only the first signature byte changes.
    QByteArray wrongSignature = good;
    wrongSignature[0] = char(0xA1);
    // The count, bytes 4..7 low byte first, becomes 0x7FFFFFFF, far more sentences than the bytes
    // hold.
    QByteArray hugeCount = good;
    hugeCount[4] = hugeCount[5] = hugeCount[6] = char(0xFF);
    hugeCount[7] = char(0x7F);
    // Byte 7 set to 0x80 sets the count's top bit, a negative count when read as signed 32 bits.
    QByteArray negativeCount = good;
    negativeCount[7] = char(0x80);
    // "one byte short" ends inside the last sentence, "header cut" inside the count.
    const Case cases[] = {
        { "signature 0xDCA1", wrongSignature },
        { "one byte short", good.left(good.size() - 1) },
        { "count 0x7FFFFFFF", hugeCount },
        { "header cut", good.left(5) },
    };
    for (const Case& c : cases) {
        TSentenceList fromMemory;
        // The list starts with a sentence, so a count of 0 shows that a failed load also empties
        // it.
        AddSentence(fromMemory, 9, 9);
        fromMemory.LoadFromMemory(reinterpret_cast<const uint8_t*>(c.Bytes.constData()), size_t(c.Bytes.size()));
        EXPECT_EQ(fromMemory.Count(), 0) << c.Name;
        TMemoryStream stream(c.Bytes);
        TSentenceList fromStream;
        fromStream.LoadFromStream(stream);
        EXPECT_EQ(fromStream.Count(), 0) << c.Name;
    }
    // The negative count is tried through memory only, on a fresh list.
    TSentenceList none;
    none.LoadFromMemory(reinterpret_cast<const uint8_t*>(negativeCount.constData()), size_t(negativeCount.size()));
    EXPECT_EQ(none.Count(), 0);
}

TEST(Sentences, LoadFromATableMemo)
{
    // The area table is reset before and after, so neither this test nor the next sees the other's
    // tables.
    ResetODFAreaTableForTesting();
    test::TempFolder dir;
    auto structure = std::make_unique<TODFStructure>();
    // One memo field, TIMES, in a new table file.
    structure->Add(odfMemo, QStringLiteral("TIMES"), 0, 0);
    structure->UpdatePosition();
    auto table = TODFFile::CreateNew(dir.File(QStringLiteral("timings.odf")), std::move(structure));
    ASSERT_EQ(table->State(), 0);
    ASSERT_TRUE(table->AppendBlank());
    TSentenceList list;
    AddSentence(list, 100, 200, 1, 2);
    const QByteArray bytes = list.SaveToMemory();
    ASSERT_EQ(table->SaveToMemo(u"TIMES", bytes.constData(), uint32_t(bytes.size()), 1), 0);
    TODFObj obj;
    // The file object takes the table; LoadFromODFMemo reads through it.
    obj.SetODF(std::move(table));
    ASSERT_TRUE(obj.Active());
    TSentenceList read;
    read.LoadFromODFMemo(&obj, QStringLiteral("TIMES"));
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetItems(0)->WaveEnd, 200u);
    // An unknown field leaves the list as it was, unlike a damaged form, which empties it.
    read.LoadFromODFMemo(&obj, QStringLiteral("NOSUCH"));
    EXPECT_EQ(read.Count(), 1); // nothing happens
    // The table is let go before the area table is reset.
    obj.SetODF(nullptr);
    ResetODFAreaTableForTesting();
}

} // namespace
} // namespace mirelo
