// Hyperlinks, comments and document marks: ranges that follow edits (never
// reaching text that was not in them), their sections and text records.

#include "document/fe_links.h"
#include "document/fe_marks.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

struct TShiftCase {
    int32_t Start, End; // before
    int32_t Idx, Delta;
    int32_t NewStart, NewEnd; // after; -1, -1: removed
};

// The same table drives links and marks: both shift their ends alike.
const TShiftCase kShifts[] = {
    // insertions
    { 10, 20, 5, 3, 13, 23 },
    { 2, 7, 5, 3, 2, 10 },
    { 0, 4, 5, 3, 0, 4 },
    { 10, 20, 10, 3, 10, 23 }, // at the start: the range widens
    { 10, 20, 15, 3, 10, 23 },
    { 10, 20, 21, 3, 10, 20 },
    // deletions
    { 10, 20, 3, -2, 8, 18 },
    { 10, 20, 5, -2, 8, 18 },
    { 10, 20, 12, -3, 10, 17 }, // inside
    { 10, 20, 8, -4, 8, 16 }, // over the start: the start stays at the deletion
    { 10, 20, 18, -5, 10, 17 }, // over the end: the end moves to before the deletion
    { 10, 20, 5, -20, -1, -1 }, // wholly deleted
    { 4, 5, 3, -2, -1, -1 }, // what is left of it is one character: gone
    { 10, 11, 10, -1, -1, -1 }, // start meets end: gone
    { 5, 5, 30, 1, -1, -1 }, // a range whose start equals its end goes at the next edit
};

TEST(Links, RangesFollowInsertionsAndDeletions)
{
    for (const TShiftCase& c : kShifts) {
        THyperLinks links(nullptr);
        links.Add(std::make_unique<TLinkItem>(c.Start, c.End, QStringLiteral("t"), 0));
        links.UpdateAt(c.Idx, c.Delta);
        if (c.NewStart < 0) {
            EXPECT_EQ(links.Count(), 0) << c.Start << ".." << c.End << " at " << c.Idx << " by " << c.Delta;
            continue;
        }
        ASSERT_EQ(links.Count(), 1) << c.Start << ".." << c.End << " at " << c.Idx << " by " << c.Delta;
        EXPECT_EQ(links[0]->Info.ikStart, c.NewStart) << c.Start << ".." << c.End << " at " << c.Idx;
        EXPECT_EQ(links[0]->Info.ikEnd, c.NewEnd) << c.Start << ".." << c.End << " at " << c.Idx;
    }
}

TEST(Marks, RangesFollowInsertionsAndDeletions)
{
    for (const TShiftCase& c : kShifts) {
        TDocumentMarks marks;
        marks.SetMarkAt(uint32_t(c.Start), uint32_t(c.End));
        marks.UpdateAt(uint32_t(c.Idx), c.Delta);
        if (c.NewStart < 0) {
            EXPECT_EQ(marks.Count(), 0u) << c.Start << ".." << c.End << " at " << c.Idx << " by " << c.Delta;
            continue;
        }
        ASSERT_EQ(marks.Count(), 1u);
        EXPECT_EQ(marks.GetItems(0)->Info.miStart, uint32_t(c.NewStart)) << c.Start << ".." << c.End << " at " << c.Idx;
        EXPECT_EQ(marks.GetItems(0)->Info.miEnd, uint32_t(c.NewEnd)) << c.Start << ".." << c.End << " at " << c.Idx;
    }
}

TEST(Links, RemoveAtTakesLinksWithAnEndInTheRange)
{
    THyperLinks links(nullptr);
    links.Add(std::make_unique<TLinkItem>(5, 9, QString(), 0));
    links.Add(std::make_unique<TLinkItem>(0, 40, QString(), 0));
    links.Add(std::make_unique<TLinkItem>(11, 30, QString(), 0));
    links.RemoveAt(8, 12);
    ASSERT_EQ(links.Count(), 1);
    EXPECT_EQ(links[0]->Info.ikEnd, 40);
    // A new link over a linked range replaces it and goes to the end.
    links.Add(std::make_unique<TLinkItem>(50, 60, QString(), 0));
    links.SetHyperLinkAt(0, 40, QStringLiteral("new"), 3, {});
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links[1]->Info.Target(), QStringLiteral("new"));
    EXPECT_EQ(links.HyperLinkAt(55), links[0]);
    EXPECT_EQ(links.HyperLinkAt(45), nullptr);
    EXPECT_EQ(links[7], nullptr);
}

TEST(Links, CommentsCarryTheirTextAndSize)
{
    const auto comment = TLinkItem::CreateAsComment(3, 9, -2, QStringLiteral("ab"));
    EXPECT_EQ(comment->Info.ikTextSize, 6);
    EXPECT_EQ(comment->GetSize(), 274u);
    EXPECT_EQ(TLinkItem(0, 1, QStringLiteral("x"), 0).GetSize(), 268u);
    // A target is cut to 255 characters and the datum to 16 bits.
    const TLinkItem long_(0, 1, QString(300, u't'), 0x12345);
    EXPECT_EQ(long_.Info.Target().size(), 255);
    EXPECT_EQ(long_.Info.ikData, 0x2345);
}

TEST(Links, SectionsRoundTripAndCountRecordsByTheirStoredSize)
{
    THyperLinks links(nullptr);
    links.Add(std::make_unique<TLinkItem>(3, 9, QStringLiteral("page2"), 7));
    links.Add(TLinkItem::CreateAsComment(10, 20, 5, QStringLiteral("Ghi chú")));
    links.Add(std::make_unique<TLinkItem>(30, 31, QString(), -1));
    QByteArray bytes;
    TByteWriter out(bytes);
    links.SaveTo(out);
    EXPECT_EQ(uint32_t(bytes.size()), links.DataSize());
    EXPECT_EQ(links.DataSize(), 2u + 268 + 268 + 16 + 268);
    TByteReader in(bytes);
    std::vector<std::unique_ptr<TLinkItem>> read;
    ASSERT_TRUE(THyperLinks::ReadSection(in, read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read[1]->Text(), QStringLiteral("Ghi chú"));
    EXPECT_EQ(read[0]->Info.Target(), QStringLiteral("page2"));
    EXPECT_EQ(read[2]->Info.ikData, -1);
    // Cut anywhere, the section does not fit.
    for (int cut : { 1, 3, 270, 280, int(bytes.size()) - 1 }) {
        const QByteArray part = bytes.left(cut);
        TByteReader partIn(part);
        std::vector<std::unique_ptr<TLinkItem>> partial;
        EXPECT_FALSE(THyperLinks::ReadSection(partIn, partial)) << cut;
    }
    EXPECT_EQ(THyperLinks(nullptr).DataSize(), 0u);
}

TEST(Links, TextRecordsHoldRangeDatumAndTarget)
{
    const TLinkItem link(3, 9, QStringLiteral("page2"), 7);
    EXPECT_EQ(link.GetTextData(), QStringLiteral("3\r\n9\r\n7\r\npage2"));
    const auto back = TLinkItem::CreateFromText(link.GetTextData());
    EXPECT_EQ(back->Info, link.Info);
    const auto noTarget = TLinkItem::CreateFromText(QStringLiteral("4\r\n8\r\n-2"));
    EXPECT_EQ(noTarget->Info.ikStart, 4);
    EXPECT_EQ(noTarget->Info.ikData, -2);
    EXPECT_EQ(noTarget->Info.Target(), QString());
    EXPECT_EQ(TLinkItem::CreateFromText(QStringLiteral("4\r\n8"))->Info, THyperTextInfo {});
    EXPECT_EQ(TLinkItem::CreateFromText(QStringLiteral("x\r\n8\r\ny"))->Info.ikStart, 0);
    // A comment written as a text record comes back as a link without a target or text.
    const auto comment = TLinkItem::CreateAsComment(1, 5, 2, QStringLiteral("note"));
    const auto read = TLinkItem::CreateFromText(comment->GetTextData());
    EXPECT_EQ(read->Text(), QString());
    EXPECT_EQ(read->Info.ikEnd, 5);
}

TEST(Marks, SetMarkAtReplacesOnlyMarksWithAnEndInTheRange)
{
    TDocumentMarks marks;
    int changes = 0;
    marks.OnChanged = [&changes](TDocumentMarks*) { ++changes; };
    marks.SetMarkAt(20, 10);
    EXPECT_EQ(marks.GetItems(0)->Info, (TDocumentMarkInfo { 10, 20 }));
    marks.SetMarkAt(12, 15);
    EXPECT_EQ(marks.Count(), 2u);
    EXPECT_EQ(marks.MarkAt(14)->Info, (TDocumentMarkInfo { 10, 20 }));
    EXPECT_EQ(marks.MarkAt(21), nullptr);
    TDocumentMarks other;
    other.SetMarkAt(14, 30);
    other.SetMarkAt(12, 15); // 14..30 has its start inside: replaced
    ASSERT_EQ(other.Count(), 1u);
    EXPECT_EQ(other.MarkAt(13)->Info, (TDocumentMarkInfo { 12, 15 }));
    marks.SetMarkAt(40, 50);
    EXPECT_EQ(changes, 3);
    marks.Delete(marks.GetItems(0));
    EXPECT_EQ(changes, 4);
    marks.Clear();
    EXPECT_EQ(changes, 4);
}

TEST(Marks, BinaryFormRoundTrips)
{
    TDocumentMarks marks;
    EXPECT_EQ(marks.DataSize(), 0u);
    marks.SetMarkAt(1, 2);
    marks.SetMarkAt(5, 9);
    marks.SetMarkAt(70000, 80000);
    QByteArray bytes;
    TByteWriter out(bytes);
    marks.SaveTo(out);
    EXPECT_EQ(bytes.size(), 26);
    EXPECT_EQ(marks.DataSize(), 26u);
    TDocumentMarks read;
    int changes = 0;
    read.OnChanged = [&changes](TDocumentMarks*) { ++changes; };
    TByteReader in(bytes);
    ASSERT_TRUE(read.LoadFrom(in));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(read.Count(), 3u);
    EXPECT_EQ(read.GetItems(2)->Info, (TDocumentMarkInfo { 70000, 80000 }));
    // A count past the data reads nothing.
    const QByteArray cut = bytes.left(25);
    TByteReader cutIn(cut);
    TDocumentMarks none;
    EXPECT_FALSE(none.LoadFrom(cutIn));
    EXPECT_EQ(none.Count(), 0u);
}

} // namespace
} // namespace mirelo
