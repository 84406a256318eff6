/*
 * Tests for TDexFrameList, which keeps a frame grid's cell size and frame entries and reads and
 * writes them in a fixed binary layout. Hand-built byte arrays from RawHeader, RawEntry and Utf16Z
 * serve both as expected output and as input to the readers, so every test fixes the exact layout
 * rather than only a round trip. The tests cover entry sizes, the derived flipOffset, scaling, and
 * copying. They check that the buffer and stream paths write identical bytes, and that damaged or
 * unusual input is refused or read identically by both paths.
 */
#include "graphics/dex_frame_list.h"

#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// One stored entry built by hand: eight i32 and the name bytes as given.
QByteArray RawEntry(std::initializer_list<int32_t> values, const QByteArray& nameBytes, int nameCount = -1)
{
    QByteArray out;
    TByteWriter w(out);
    for (int32_t v : values)
        w.I32(v);
    // The name byte count is a U16 and defaults to the size of nameBytes; a non-negative nameCount
    // stores a count that disagrees with the bytes that follow, so damaged entries can be built.
    // Entry size is 8×4 + 2 + the name bytes.
    w.U16(uint16_t(nameCount < 0 ? nameBytes.size() : nameCount));
    w.Bytes(nameBytes);
    return out;
}

// The layout is signature, width, height, header size, a U32 list size at offset 14 and the U16
// count at offset 18, 20 bytes in all. The list size is written as 0 here, so tests patch it at
// offset 14 when comparing.
QByteArray RawHeader(
    int32_t width, int32_t height, uint16_t count, uint16_t headerSize = 20, uint32_t signature = 0x00DEFDEF)
{
    QByteArray out;
    TByteWriter w(out);
    w.U32(signature);
    w.I32(width);
    w.I32(height);
    w.U16(headerSize);
    w.U32(0);
    w.U16(count);
    return out;
}

QByteArray Utf16Z(const QString& s)
{
    // The UTF-16 code units are taken in host byte order, followed by a two-byte zero terminator;
    // "ab" gives 6 bytes.
    QByteArray b(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    b.append(2, '\0');
    return b;
}

TEST(DexFrameList, EmptyListIsTheTwentyByteHeader)
{
    TDexFrameList list;
    list.SetDimension(7, 9);
    QByteArray bytes;
    EXPECT_EQ(list.SaveToBuffer(bytes), 20);
    // The list size at offset 14 is 20 because an empty list is only its header.
    EXPECT_EQ(bytes, RawHeader(7, 9, 0).replace(14, 4, QByteArray("\x14\0\0\0", 4)));

    TDexFrameList back;
    TByteReader r(bytes);
    EXPECT_EQ(back.LoadFromBuffer(r), 20);
    // The loader returns the bytes it consumed and advances the reader by exactly that many.
    EXPECT_EQ(r.Position(), 20u);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(back.Height(), 9);
}

TEST(DexFrameList, EntrySizesAndLayout)
{
    TDexFrameList list;
    list.AddFrameInfo({ 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, QStringLiteral("a"));
    list.AddFrameInfo({ -1, -2 }, {}, { 10, 10 }, { 10, 10 }, QString());
    // 32 bytes of coordinates, plus the 2-byte count, plus "a" in UTF-16 with its zero terminator
    // (4 bytes), gives 38. An empty name writes no bytes, not even a terminator, so the entry is
    // 34.
    EXPECT_EQ(list.GetFrameItem(0)->DataSize(), 38);
    EXPECT_EQ(list.GetFrameItem(1)->DataSize(), 34);
    QByteArray bytes;
    EXPECT_EQ(list.SaveToBuffer(bytes), 20 + 38 + 34);
    QByteArray expected = RawHeader(0, 0, 2);
    expected.replace(14, 4, QByteArray("\x5C\0\0\0", 4)); // list size 92
    expected += RawEntry({ 1, 2, 3, 4, 5, 6, 7, 8 }, QByteArray("a\0\0\0", 4));
    expected += RawEntry({ -1, -2, 0, 0, 10, 10, 10, 10 }, QByteArray());
    EXPECT_EQ(bytes, expected);
}

TEST(DexFrameList, FlipOffsetMirrorsTheTrimmedPart)
{
    TDexFrameList list;
    const TDexFrameItem* e = list.AddFrameInfo({}, { 2, 3 }, { 10, 10 }, { 16, 16 }, {});
    // flipOffset is OriginSize − Size − Offset on each axis: 16−10−2 = 4 and 16−10−3 = 3.
    EXPECT_EQ(e->flipOffset, (TPoint { 4, 3 }));
    const TDexFrameItem* plain = list.AddFrameInfo({}, {}, { 8, 8 }, { 8, 8 }, {});
    EXPECT_EQ(plain->flipOffset, (TPoint { 0, 0 }));
}

TEST(DexFrameList, ScaleRoundsPositionsToEvenAndSizesUp)
{
    TDexFrameList list;
    list.SetDimension(5, 3);
    list.AddFrameInfo({ 3, 5 }, { 1, 7 }, { 3, 5 }, { 5, 9 }, {});
    // At half scale, positions, offsets and the cell size round halves to even (1.5→2, 2.5→2,
    // 0.5→0, 3.5→4), while Size and OriginSize round up (2.5→3, 4.5→5).
    list.Scale(0.5f);
    const TDexFrameItem* e = list.GetFrameItem(0);
    EXPECT_EQ(e->Position, (TPoint { 2, 2 }));
    EXPECT_EQ(e->Offset, (TPoint { 0, 4 }));
    EXPECT_EQ(e->Size, (TSize { 2, 3 }));
    EXPECT_EQ(e->OriginSize, (TSize { 3, 5 }));
    // flipOffset is recomputed from the scaled values rather than scaled itself: 3−2−0 = 1 and
    // 5−3−4 = −2.
    EXPECT_EQ(e->flipOffset, (TPoint { 1, -2 }));
    EXPECT_EQ(list.Width(), 2);
    EXPECT_EQ(list.Height(), 2);
}

TEST(DexFrameList, GetFrameItemOutOfRangeGivesNothing)
{
    TDexFrameList list;
    list.AddFrameInfo({}, {}, { 1, 1 }, { 1, 1 }, {});
    // Both a negative index and Count() are past the ends.
    EXPECT_EQ(list.GetFrameItem(-1), nullptr);
    EXPECT_EQ(list.GetFrameItem(list.Count()), nullptr);
    EXPECT_NE(list.GetFrameItem(0), nullptr);
}

TEST(DexFrameList, StreamAndBufferRoundTripAgree)
{
    TDexFrameList list;
    list.SetDimension(32, 48);
    list.AddFrameInfo({ 0, 0 }, { 2, 3 }, { 10, 10 }, { 16, 16 }, QStringLiteral("walk_0"));
    // The non-ASCII name checks that the UTF-16 name survives the round trip.
    list.AddFrameInfo({ 16, 0 }, {}, { 16, 16 }, { 16, 16 }, QStringLiteral("Đi bộ ✓"));
    list.AddFrameInfo({ 32, 0 }, {}, { 16, 16 }, { 16, 16 }, {});
    QByteArray viaBuffer;
    list.SaveToBuffer(viaBuffer);
    TMemoryStream s;
    // The stream form returns the bytes written and must produce the same bytes as the buffer
    // form.
    EXPECT_EQ(list.SaveToStream(s), viaBuffer.size());
    EXPECT_EQ(s.Bytes(), viaBuffer);

    TDexFrameList a;
    TByteReader r(viaBuffer);
    EXPECT_EQ(a.LoadFromBuffer(r), viaBuffer.size());
    TDexFrameList b;
    s.SetPosition(0);
    EXPECT_EQ(b.LoadFromStream(s), viaBuffer.size());
    EXPECT_EQ(s.Position(), viaBuffer.size());
    // Both loaded copies must match the source field by field, including the derived flipOffset.
    for (TDexFrameList* back : { &a, &b }) {
        ASSERT_EQ(back->Count(), 3);
        EXPECT_EQ(back->Width(), 32);
        EXPECT_EQ(back->Height(), 48);
        for (int i = 0; i < 3; ++i) {
            const TDexFrameItem* x = list.GetFrameItem(i);
            const TDexFrameItem* y = back->GetFrameItem(i);
            EXPECT_EQ(x->Position, y->Position);
            EXPECT_EQ(x->Offset, y->Offset);
            EXPECT_EQ(x->Size, y->Size);
            EXPECT_EQ(x->OriginSize, y->OriginSize);
            EXPECT_EQ(x->flipOffset, y->flipOffset);
            EXPECT_EQ(x->Name, y->Name);
        }
    }
}

TEST(DexFrameList, AssignCopiesCellSizeAndEntries)
{
    TDexFrameList src;
    src.SetDimension(4, 5);
    src.AddFrameInfo({ 1, 1 }, { 2, 3 }, { 10, 10 }, { 16, 16 }, QStringLiteral("x"));
    TDexFrameList dst;
    dst.AddFrameInfo({}, {}, {}, {}, QStringLiteral("old"));
    // Assign replaces the existing "old" entry rather than appending, and copies the cell size.
    dst.Assign(src);
    ASSERT_EQ(dst.Count(), 1);
    EXPECT_EQ(dst.Width(), 4);
    EXPECT_EQ(dst.GetFrameItem(0)->Name, QStringLiteral("x"));
    EXPECT_EQ(dst.GetFrameItem(0)->flipOffset, (TPoint { 4, 3 }));
    // The entries are copies, not shared pointers.
    EXPECT_NE(dst.GetFrameItem(0), src.GetFrameItem(0));
}

// Stored lists that are refused or read in a particular way.
struct TReadCase {
    const char* Name;
    QByteArray Bytes;
    int32_t Answer; // 0: refused
    int32_t Count;
};

TEST(DexFrameList, ReadingDamagedAndUnusualLists)
{
    // This entry is 40 bytes: 34, plus "ab" in UTF-16 (4), plus the 2-byte terminator.
    const QByteArray entry = RawEntry({ 1, 2, 3, 4, 5, 6, 7, 8 }, Utf16Z(QStringLiteral("ab")));
    const TReadCase cases[] = {
        { "header size 24", RawHeader(3, 3, 0, 24), 0, 0 },
        { "wrong signature", RawHeader(3, 3, 0, 20, 0x00DEFDEE), 0, 0 },
        { "short header", RawHeader(3, 3, 0).left(19), 0, 0 },
        { "count beyond the data", RawHeader(3, 3, 2) + entry, 0, 0 },
        { "entry cut inside its name", RawHeader(3, 3, 1) + entry.left(entry.size() - 1), 0, 0 },
        { "name without zero character",
            RawHeader(3, 3, 1) + RawEntry({ 0, 0, 0, 0, 1, 1, 1, 1 }, QByteArray("a\0b\0", 4)), 0, 0 },
        { "name bytes 1", RawHeader(3, 3, 1) + RawEntry({ 0, 0, 0, 0, 1, 1, 1, 1 }, QByteArray("\0", 1)), 0, 0 },
        // Names that end early: the reader steps by the stored byte count.
        { "zero character inside the name",
            RawHeader(3, 3, 2) + RawEntry({ 0, 0, 0, 0, 1, 1, 1, 1 }, QByteArray("a\0\0\0b\0\0\0", 8)) + entry,
            20 + 42 + int32_t(entry.size()), 2 },
        { "odd name bytes",
            RawHeader(3, 3, 2) + RawEntry({ 0, 0, 0, 0, 1, 1, 1, 1 }, QByteArray("a\0\0\0x", 5)) + entry,
            20 + 39 + int32_t(entry.size()), 2 },
        { "only the zero character", RawHeader(3, 3, 1) + RawEntry({ 0, 0, 0, 0, 1, 1, 1, 1 }, QByteArray("\0\0", 2)),
            20 + 36, 1 },
        { "trailing bytes are not read", RawHeader(3, 3, 1) + entry + QByteArray("junk"), 20 + int32_t(entry.size()),
            1 },
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDexFrameList list;
        // A negative cell size acts as a marker, so a refused header can be shown to leave it
        // untouched.
        list.SetDimension(-5, -6);
        TByteReader r(c.Bytes);
        EXPECT_EQ(list.LoadFromBuffer(r), c.Answer);
        // A refused read leaves the reader at 0. An accepted read stops just after the last entry,
        // so trailing bytes are not consumed.
        EXPECT_EQ(r.Position(), size_t(c.Answer));
        EXPECT_EQ(list.Count(), c.Count);
        if (c.Answer == 0 && QByteArray(c.Name).startsWith("header")) {
            EXPECT_EQ(list.Width(), -5); // the cell size stays as it was
        }

        // The stream form answers exactly as the buffer form.
        TMemoryStream s(c.Bytes);
        TDexFrameList viaStream;
        EXPECT_EQ(viaStream.LoadFromStream(s), c.Answer);
        EXPECT_EQ(viaStream.Count(), c.Count);
        if (c.Answer) {
            // The stream position is checked only on success, because the tests do not fix where a
            // refused stream read leaves it.
            EXPECT_EQ(s.Position(), c.Answer);
        }
    }
    // The name stops at its first zero character.
    TDexFrameList list;
    // cases[7] is "zero character inside the name": its first name holds 8 bytes but reads as "a".
    const QByteArray bytes = cases[7].Bytes;
    TByteReader r(bytes);
    ASSERT_EQ(list.LoadFromBuffer(r), cases[7].Answer);
    EXPECT_EQ(list.GetFrameItem(0)->Name, QStringLiteral("a"));
    EXPECT_EQ(list.GetFrameItem(1)->Name, QStringLiteral("ab"));
}

TEST(DexFrameList, ReadsFromTheReadersPosition)
{
    TDexFrameList list;
    list.AddFrameInfo({ 9, 9 }, {}, { 2, 2 }, { 2, 2 }, QStringLiteral("n"));
    QByteArray bytes("prefix");
    list.SaveToBuffer(bytes);
    list.SaveToBuffer(bytes);
    TByteReader r(bytes);
    r.Skip(6);
    TDexFrameList a, b;
    EXPECT_EQ(a.LoadFromBuffer(r), 58);
    EXPECT_EQ(b.LoadFromBuffer(r), 58);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(b.GetFrameItem(0)->Position, (TPoint { 9, 9 }));
}

} // namespace
} // namespace mirelo
