// Text broken into lines for a rectangle, and drawn line by line.

#include "exercise/wrapped_text.h"

#include "base/data_string_list.h"
#include "exercise_test_support.h"
#include "graphics/vx_context.h"
#include "platform/canvas.h"

#include <set>

namespace mirelo {
namespace {

using test::kLetter;

// One wrapped line, with the data value stored beside it in the list; in the cases this value is
// the offset of the line's first character in the text.
struct TLine {
    QString Text;
    int32_t Index;
};

// Copies each item and its data value, so a whole result can be compared with a table.
std::vector<TLine> Lines(const TDataStringList& list)
{
    std::vector<TLine> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back({ list.GetItems(i), list.GetData(i) });
    return out;
}

class WrappedText : public test::ExerciseTest {};

TEST_F(WrappedText, WrapTextLinesTable)
{
    struct TCase {
        const char* Name;
        QString Text;
        int32_t Width; // units; letters are 3 wide, the blank 2
        int32_t Margin;
        std::vector<TLine> Expected;
    };
    // Widths follow from letters 3 and blanks 2: "ab cd" is 3 + 3 + 2 + 3 + 3 = 14 units, and "ab"
    // is 6.
    const std::vector<TCase> cases {
        { "empty text", QString(), 50, 0, { { QString(), 0 } } },
        { "fits", QStringLiteral("ab cd"), 100, 0, { { QStringLiteral("ab cd"), 0 } } },
        // the box holds "ab" exactly: the blank stays at the end of the first line
        { "breaks at the blank", QStringLiteral("ab cd"), 6, 0,
            { { QStringLiteral("ab "), 0 }, { QStringLiteral("cd"), 3 } } },
        { "margins narrow the room", QStringLiteral("ab cd"), 26, 10,
            { { QStringLiteral("ab "), 0 }, { QStringLiteral("cd"), 3 } } },
        { "CR LF ends a line", QStringLiteral("ab\r\ncd"), 100, 0,
            { { QStringLiteral("ab\r\n"), 0 }, { QStringLiteral("cd"), 4 } } },
        // a first word wider than the box: an empty line before it, never split
        { "long first word", QStringLiteral("abcdef gh"), 6, 0,
            { { QString(), 0 }, { QStringLiteral("abcdef "), 0 }, { QStringLiteral("gh"), 7 } } },
        { "three lines", QStringLiteral("aa bb cc"), 8, 0,
            { { QStringLiteral("aa "), 0 }, { QStringLiteral("bb "), 3 }, { QStringLiteral("cc"), 6 } } },
    };
    const auto canvas = SynthCanvas();
    ASSERT_EQ(canvas->TextWidth(QStringLiteral("ab")), 2 * kLetter);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The box starts at x = 10 and is c.Width wide; the margin is taken from both sides, so 26
        // with margin 10 leaves 26 - 2 * 10 = 6 units, just "ab".
        const auto list = WrapTextLines(*canvas, c.Text, TRect { 10, 10, 10 + c.Width, 100 }, c.Margin);
        const std::vector<TLine> got = Lines(*list);
        ASSERT_EQ(got.size(), c.Expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Text, c.Expected[i].Text) << "line " << i;
            EXPECT_EQ(got[i].Index, c.Expected[i].Index) << "line " << i;
        }
    }
}

// The tops of the glyph pictures drawn, in pixels, one per drawn line.
std::set<int32_t> DrawnRowTops(const TRecordingCanvas& recording)
{
    std::set<int32_t> tops;
    for (const auto& r : recording.Records())
        if (r.Op == TRecordingCanvas::TOp::DrawBitmap)
            tops.insert(int32_t(r.Dst.Top));
    return tops;
}

TEST_F(WrappedText, DrawWrappedTextStepsByTheLineHeightInPoints)
{
    const auto canvas = SynthCanvas();
    // At 12 points the lines are 16 units apart; at 0 points they are 12 apart.
    for (const auto& [points, step] : std::vector<std::pair<int32_t, int32_t>> { { 12, 16 }, { 0, 12 } }) {
        SCOPED_TRACE(points);
        auto recording = std::make_unique<TRecordingCanvas>(400, 200);
        TRecordingCanvas& r = *recording;
        canvas->Context()->SetCanvas(std::move(recording));
        // The box is 6 units wide and holds one two-letter word per line, so "ab cd ef" gives
        // three lines.
        DrawWrappedText(*canvas, TRect { 0, 5, 6, 100 }, 0, points, QStringLiteral("ab cd ef"), TTextAlign::Leading);
        const std::set<int32_t> tops = DrawnRowTops(r);
        ASSERT_EQ(tops.size(), 3u);
        const std::vector<int32_t> v(tops.begin(), tops.end());
        EXPECT_EQ(v[1] - v[0], step * 2); // pixels at scale 2
        EXPECT_EQ(v[2] - v[1], step * 2);
    }
}

TEST_F(WrappedText, DrawWrappedTextAlignsEachLineWithoutItsLineBreak)
{
    const auto canvas = SynthCanvas();
    struct TCase {
        TTextAlign Align;
        float FirstLeft; // units: where "ab" (6 wide) starts in (10..40) with margin 2
    };
    for (const TCase& c : { TCase { TTextAlign::Leading, 12 }, TCase { TTextAlign::Center, 22 },
             TCase { TTextAlign::Trailing, 32 } }) {
        auto recording = std::make_unique<TRecordingCanvas>(400, 200);
        TRecordingCanvas& r = *recording;
        canvas->Context()->SetCanvas(std::move(recording));
        // Margin 2 leaves 12..38, 26 units: leading puts "ab" at 12, centre at 12 + (26 - 6) / 2 =
        // 22, trailing at 38 - 6 = 32.
        DrawWrappedText(*canvas, TRect { 10, 0, 40, 50 }, 2, 0, QStringLiteral("ab\r\n"), c.Align);
        float left = 1e9f;
        float right = -1e9f;
        for (const auto& rec : r.Records())
            if (rec.Op == TRecordingCanvas::TOp::DrawBitmap) {
                left = std::min(left, rec.Dst.Left);
                right = std::max(right, rec.Dst.Right);
            }
        // The canvas draws at scale 2, so the units are doubled to get pixels.
        EXPECT_EQ(left, c.FirstLeft * 2);
        EXPECT_LE(right, (c.FirstLeft + 2 * kLetter) * 2) << "the CR LF draws nothing";
    }
}

} // namespace
} // namespace mirelo
