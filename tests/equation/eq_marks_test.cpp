/*
 * Tests for the vector, arc, angle and value mark elements. The first group covers storage. Each
 * element is read back through the stream, buffer, file and text forms, including under its older
 * code. Other tests check the exact bytes of the fields that follow the rows, and a read where a
 * row is missing. The second group lays out one element at base point (0, 30) on a synthetic
 * scale-2 canvas, using the fixture's Single and the base fixture's Layout. It then records the
 * drawing and measures the fills, strokes and bitmaps. Each layout test installs its symbol table
 * through TScopedSymbolSource before it builds anything, so every mark is measured against the
 * rectangle outline unless a test passes another.
 */
#include "eq_canvas_support.h"
#include "eq_test_support.h"

#include "equation/eq_marks.h"
#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "equation/symbol_object.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace mirelo {

namespace {

using test::Dump;
using test::MakeRun;
using TOp = TRecordingCanvas::TOp;

// Symbols 1..40 in memory, each the rectangle "M0,0 L100,0 L100,50 L0,50 Z"
// (six entries) unless given another outline. At 12 points on the scale-2
// canvas a design unit is 0.16 pixels: the rectangle is 16 x 8 pixels.
std::unique_ptr<TMemorySymbolSource> Symbols(const QString& outline = QStringLiteral("M0,0 L100,0 L100,50 L0,50 L0,0 Z"),
    const std::map<int, QString>& special = {})
{
    // Indices listed in special replace the shared outline for that one symbol only. A test can
    // give the two arrows their own shapes while every other mark stays the rectangle.
    auto source = std::make_unique<TMemorySymbolSource>();
    for (int i = 1; i <= 40; ++i) {
        const auto it = special.find(i);
        source->Add({ it != special.end() ? it->second : outline, 50, 40 });
    }
    return source;
}

// On the scale-2 canvas this is 4 layout units. The 0.65 raise used below is therefore 8 / 2 *
// 0.65 = 2.6 units.
constexpr float kMarkPixels = 8; // the rectangle's height in pixels

// Adds a helper that places one element; Canvas, Layout, Record and Of come from the base fixture.
class EqMarks : public test::SynthCanvasTest {
protected:
    // A row holding one element, laid out at (0, 30); the row owns it.
    template<typename T>
    T* Single(TEquation& e, std::unique_ptr<T> item, TDibCanvas& c)
    {
        // Take the raw pointer before the move, because Add leaves the unique_ptr empty. The
        // returned pointer is valid only while e still holds the element.
        T* raw = item.get();
        e.Add(std::move(item));
        e.SetBasePoint({ 0, 30 });
        Layout(e, c);
        return raw;
    }
};

// The stream form as plain bytes. Round trips use it as the expected value, and other tests patch
// it.
QByteArray StreamBytes(const TEquation& e)
{
    TMemoryStream s;
    e.Write(s);
    return s.Bytes();
}

// Exports from index 0 into a fresh string, so the whole string is the one element list's text.
QString TextForm(const TEquation& e)
{
    QString st;
    int32_t index = 0;
    e.ExportTo(st, index);
    return st;
}

// Writes v least-significant byte first, so 0x01020304 becomes 04 03 02 01. The caller must keep
// offset + 4 inside the array.
void PutI32(QByteArray& bytes, int offset, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

} // namespace

// Older data: the vector and the arc under their first codes.

TEST(EqMarksForms, OlderCodesReadAsTheirFamilyAndAreWrittenBackWithTheCurrentOne)
{
    // Each family's older code paired with the code it is read as and written back under.
    struct TCase {
        int32_t Old;
        int32_t Current;
    };
    const TCase cases[] = { { eqSimpleVectorLegacy, eqSimpleVectorEx }, { eqSimpleArcLegacy, eqSimpleArcEx } };
    enum class TForm { Stream, Buffer, File, Text };
    test::TempFolder dir;
    for (const TCase& c : cases) {
        // one element of the family with a filled row and its own fields set
        TEquation e;
        // Built from its current code through the factory, so an unknown code stops the test at
        // the ASSERT.
        std::unique_ptr<TEquationItem> item = CreateEquationItem(c.Current);
        ASSERT_TRUE(item);
        item->GetItem(0)->Add(MakeRun(QStringLiteral("AB")));
        // Non-default fields and a filled raised row, so a read that dropped or misplaced them
        // would change the Dump.
        if (auto* v = dynamic_cast<TEQSimpleVectorEx*>(item.get())) {
            v->SetStyle(3);
            v->SetSuper(1);
            v->Add1(MakeRun(QStringLiteral("2")));
        } else if (auto* a = dynamic_cast<TEQSimpleArcEx*>(item.get())) {
            a->SetStyle(1);
        }
        e.Add(std::move(item));
        e.SaveToBuffer(nullptr); // the versions as the buffer writer sets them
        // Dump, stream bytes and text are all taken once from the original after the same
        // SaveToBuffer call; every read-back must reproduce them.
        const QString expected = Dump(e);
        const QByteArray stream = StreamBytes(e);
        const QString text = TextForm(e);

        // Each storage form gets its own copy of the data, with only the four code bytes (or five
        // text characters) replaced.
        for (TForm form : { TForm::Stream, TForm::Buffer, TForm::File, TForm::Text }) {
            SCOPED_TRACE(testing::Message() << "code " << c.Old << " form " << int(form));
            TEquation back;
            switch (form) {
            case TForm::Stream: {
                QByteArray old = stream;
                PutI32(old, 4, c.Old); // after the element count
                TMemoryStream s(old);
                ASSERT_TRUE(back.Read(s));
                break;
            }
            case TForm::Buffer: {
                QByteArray old = e.SaveToBuffer(nullptr);
                // In the buffer form the code follows a TFontID::kSize block and the 4-byte
                // element count.
                PutI32(old, int(TFontID::kSize) + 4, c.Old);
                ASSERT_TRUE(back.LoadFromBuffer(reinterpret_cast<const uint8_t*>(old.constData()), size_t(old.size()), nullptr));
                break;
            }
            case TForm::File: {
                const QString path = dir.File(QStringLiteral("old.eq"));
                ASSERT_TRUE(e.SaveToFile(path, nullptr));
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                QByteArray old = f.readAll();
                f.close();
                // The file form puts 26 more bytes ahead of the buffer layout, so the code sits at
                // 26 + kSize + 4.
                PutI32(old, 26 + int(TFontID::kSize) + 4, c.Old);
                ASSERT_TRUE(back.LoadFromFileData(old, path, nullptr));
                break;
            }
            case TForm::Text: {
                QString old = text;
                // A number in the text form is its digit count in three digits followed by its
                // digits. After the four-character count field, "002" plus the code is the
                // element's code.
                const QString current = QStringLiteral("002%1").arg(c.Current);
                // Checks that the current code really occupies characters 4 to 8 before they are
                // overwritten, so a change in the text layout fails here rather than later.
                ASSERT_EQ(old.mid(4, 5), current) << "count field, then the code";
                old.replace(4, 5, QStringLiteral("002%1").arg(c.Old));
                int32_t index = 0;
                ASSERT_TRUE(back.ImportFrom(old, index));
                // The import must consume the whole text, so nothing after the swapped code was
                // misread.
                EXPECT_EQ(index, old.size());
                break;
            }
            }
            ASSERT_EQ(back.Count(), 1);
            // Whatever code the data carried, the element reports the current one.
            EXPECT_EQ(back[0]->ItemStyle(), c.Current);
            if (form == TForm::Text) {
                EXPECT_EQ(TextForm(back), text);
            } else {
                // Repeats the SaveToBuffer call made on e before expected was taken, so the dumps
                // compare like with like.
                back.SaveToBuffer(nullptr);
                EXPECT_EQ(Dump(back), expected);
                // Identical stream bytes prove the older code is not written back.
                EXPECT_EQ(StreamBytes(back), stream) << "written back under the current code";
            }
        }
    }
}

TEST(EqMarksForms, OwnFieldsFollowTheRowsInEveryForm)
{
    // exact bytes of the fields after the rows: style (int32) and flag (byte)
    TEquation e;
    auto v = std::make_unique<TEQSimpleVectorEx>();
    v->SetStyle(0x01020304);
    v->SetSuper(7);
    e.Add(std::move(v));
    auto a = std::make_unique<TEQSimpleArcEx>();
    a->SetStyle(-2);
    e.Add(std::move(a));
    e.Add(std::make_unique<TEQSimpleAngleEx>());
    const QByteArray s = StreamBytes(e);
    // row count, code 39, header (12), rows: count 2, two empty rows (4 each)
    const int vectorFields = 4 + 4 + 12 + 4 + 4 + 4;
    // Style 0x01020304 is stored least-significant byte first, followed by the flag byte 7.
    EXPECT_EQ(s.mid(vectorFields, 5), QByteArray::fromHex("04030201" "07"));
    // After the vector's 5 field bytes come the arc's code, header, row count and its one empty
    // row: 32 + 5 + 24 = 61.
    const int arcFields = vectorFields + 5 + 4 + 12 + 4 + 4;
    // -2 as a little-endian 32-bit two's complement value.
    EXPECT_EQ(s.mid(arcFields, 4), QByteArray::fromHex("feffffff"));
    EXPECT_EQ(s.size(), arcFields + 4 + 4 + 12 + 4 + 4) << "the angle stores nothing of its own";
    // The object size equals the stream length of 89 bytes: the element count plus 33, 28 and 24
    // for the three elements.
    EXPECT_EQ(e.GetObjectSize(), 4 + (4 + 12 + 4 + 8 + 5) + (4 + 12 + 4 + 4 + 4) + (4 + 12 + 4 + 4));
    // the text form keeps the flag's number modulo 256
    QString st = TextForm(e);
    // The flag 7 in text is the digit count "001" followed by "7".
    const QString flag = QStringLiteral("0017");
    const qsizetype at = st.indexOf(QStringLiteral("00816909060") + flag);
    ASSERT_GE(at, 0) << st.toStdString();
    // Swaps the four flag characters for the six-character number 263. Since 263 mod 256 is 7, the
    // read value matches the original.
    st.replace(at + 11, 4, QStringLiteral("003263"));
    TEquation back;
    int32_t index = 0;
    ASSERT_TRUE(back.ImportFrom(st, index));
    EXPECT_EQ(static_cast<TEQSimpleVectorEx*>(back[0])->Super(), 7) << "263 kept as one byte";
    // The arc after it still reads -2, so the longer flag text did not shift the fields that
    // follow.
    EXPECT_EQ(static_cast<TEQSimpleArcEx*>(back[1])->Style(), -2);
}

TEST(EqMarksForms, MissingRowsAreCreatedAndFieldsStillRead)
{
    // a vector stored with one row only: the raised row is made empty
    QByteArray bytes;
    // A hand-written stream whose vector claims one row, although the family has two.
    TByteWriter w(bytes);
    w.I32(1); // elements
    w.I32(eqSimpleVectorEx);
    w.U32(0), w.U32(0), w.U32(kEqVersionCurrent); // header
    w.I32(1); // one row...
    w.I32(0); // ...without elements
    w.I32(2); // style
    w.U8(1); // superscript shown
    TMemoryStream s(bytes);
    TEquation e;
    ASSERT_TRUE(e.Read(s));
    auto* v = dynamic_cast<TEQSimpleVectorEx*>(e[0]);
    ASSERT_NE(v, nullptr);
    // The reader adds the missing raised row, and still takes the style and flag that follow the
    // single stored row.
    EXPECT_EQ(v->Count(), 2);
    EXPECT_EQ(v->Style(), 2);
    EXPECT_EQ(v->Super(), 1);
    // The element's own size leaves out its code: header 12 + row count 4 + two empty rows of 4 +
    // fields 5 = 29.
    EXPECT_EQ(v->GetObjectSize(), 12 + 4 + 4 + 4 + 5) << "written back with both rows";
}

// Layout and drawing on the synthetic canvas: "ab" at (0, 30) has the region
// (0, 19, 6, 31); the canvas is at scale 2, its spacing unit 2.

TEST_F(EqMarks, VectorRaisesItsBoxBySixtyFiveHundredthsOfTheArrow)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    TEquation e;
    auto v = std::make_unique<TEQSimpleVectorEx>();
    v->Add(MakeRun(QStringLiteral("ab")));
    v->SetColor(0x0000FF);
    auto* vec = Single(e, std::move(v), *c);
    // f is 2.6 units, so the box top is 19 - 2.6 = 16.4.
    const float f = kMarkPixels / 2 * 0.65f;
    EXPECT_FLOAT_EQ(vec->Rect().Top, 19 - f);
    EXPECT_EQ(vec->Rect().Left, 0.0f);
    EXPECT_EQ(vec->Rect().Right, 8.0f) << "the row and one blank";
    EXPECT_EQ(vec->Rect().Bottom, 31.0f);

    TRecordingCanvas& rec = Record(*c);
    e.Draw(c.get());
    const auto fills = Of(rec, TOp::FillPath);
    ASSERT_EQ(fills.size(), 1u);
    // The row top of 19 units is 38 pixels; the arrow's top is 38 - 8 * 0.65 = 32.8.
    EXPECT_FLOAT_EQ(fills[0].Dst.Top, 38 - kMarkPixels * 0.65f) << "moved up by 0.65 of its height";
    EXPECT_FLOAT_EQ(fills[0].Dst.Height(), kMarkPixels);
    // The colour 0x0000FF is recorded with its red and blue bytes swapped and alpha 0xFF.
    EXPECT_EQ(fills[0].Color, 0xFFFF0000u) << "the element colour, opaque";
    // One bitmap per character of "ab".
    EXPECT_EQ(Of(rec, TOp::DrawBitmap).size(), 2u);
}

TEST_F(EqMarks, VectorArrowIsStretchedOverTheWholeRow)
{
    // Arrows drawn as rectangles whose entries 1 and 2 are the head's side: the
    // left arrow's on the left, the right arrow's on the right.
    TScopedSymbolSource scope(Symbols(QStringLiteral("M0,0 L100,0 L100,50 L0,50 L0,0 Z"),
        { { kSymArrowLeft, QStringLiteral("M100,0 L0,0 L0,50 L100,50 Z") },
            { kSymArrowRight, QStringLiteral("M0,0 L100,0 L100,50 L0,50 Z") } }));
    // "abcdefgh" is 24 units, 48 pixels: three times the 16-pixel symbol. Each
    // style moves the head to the row's far end; the builders add half a pixel.
    for (int32_t style : { 1, 2, 0 }) {
        SCOPED_TRACE(style);
        auto c = Canvas();
        TEquation e;
        auto v = std::make_unique<TEQSimpleVectorEx>();
        v->Add(MakeRun(QStringLiteral("abcdefgh")));
        v->SetStyle(style);
        Single(e, std::move(v), *c);
        TRecordingCanvas& rec = Record(*c);
        e.Draw(c.get());
        const auto fills = Of(rec, TOp::FillPath);
        ASSERT_EQ(fills.size(), 1u);
        // At scale 2 the builders' half pixel becomes 1, so each style's arrow runs from 0 + 1 to
        // 48 + 1.
        EXPECT_FLOAT_EQ(fills[0].Dst.Left, 1);
        EXPECT_FLOAT_EQ(fills[0].Dst.Right, 49);
    }
}

TEST_F(EqMarks, VectorOverANarrowOrEmptyExpressionIsAtLeastAnMWide)
{
    TScopedSymbolSource scope(Symbols());
    // the system font: "i" is narrower than "m"
    auto c = std::make_unique<TDibCanvas>();
    c->SetCanvasSize(400, 200);
    const float m = c->TextWidth(QStringLiteral("m"));
    ASSERT_LT(c->TextWidth(QStringLiteral("i")), m);
    const QString texts[] = { QStringLiteral("i"), QString() };
    for (const QString& text : texts) {
        for (uint8_t super : { 0, 1 }) {
            SCOPED_TRACE(text.toStdString() + (super ? " with superscript" : ""));
            TEquation e;
            auto v = std::make_unique<TEQSimpleVectorEx>();
            // With empty text the main row stays empty, giving it width 0.
            if (!text.isEmpty())
                v->Add(MakeRun(text));
            v->SetSuper(super);
            v->Add1(MakeRun(QStringLiteral("2")));
            auto* vec = Single(e, std::move(v), *c);
            const float rowWidth = vec->GetItem(0)->Width();
            // Layout takes the wider of the row and an "m", so both "i" and the empty row are
            // widened to m.
            const float wide = std::max(rowWidth, m);
            if (super) {
                // With the superscript shown, the raised row begins one character space after the
                // widened arrow.
                EXPECT_FLOAT_EQ(vec->GetItem(1)->BasePoint().X, wide + vec->DefaultCharSpace())
                    << "the superscript after the wider of the two";
            } else {
                EXPECT_EQ(vec->Rect().Left, 0.0f);
                // Without it, the box is the widened width plus one space.
                EXPECT_FLOAT_EQ(vec->Rect().Right, wide + c->SpaceWidth());
            }
        }
    }
}

TEST_F(EqMarks, VectorSuperscriptSitsAboveTheArrowAtTwoThirdsSize)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    TEquation e;
    auto v = std::make_unique<TEQSimpleVectorEx>();
    v->Add(MakeRun(QStringLiteral("ab")));
    v->Add1(MakeRun(QStringLiteral("2")));
    v->SetSuper(1);
    auto* vec = Single(e, std::move(v), *c);
    const float f = kMarkPixels / 2 * 0.65f;
    const TEquation* super = vec->GetItem(1);
    // Two thirds of the element's 12 points.
    EXPECT_EQ(super->FontSize(), 8.0f);
    // The row's right edge at 6, plus a gap of 12 / 12 * 96 / 72 ≈ 1.333 units.
    EXPECT_FLOAT_EQ(super->BasePoint().X, 6 + 12.0f / 12 * 96 / 72);
    // 19 - 2.6 + 3.5 = 19.9.
    EXPECT_FLOAT_EQ(super->BasePoint().Y, 19 - f + 7.0f / 2) << "half its above-height at 8 points";
    EXPECT_FLOAT_EQ(vec->Rect().Top, super->Region().Top);
    // The superscript's right edge plus the spacing unit of 2.
    EXPECT_FLOAT_EQ(vec->Rect().Right, super->Region().Right + 2);
    EXPECT_EQ(c->Font().Size(), 12.0f) << "the canvas is back at the element's size";

    TRecordingCanvas& rec = Record(*c);
    e.Draw(c.get());
    // The three characters a, b and 2.
    EXPECT_EQ(Of(rec, TOp::DrawBitmap).size(), 3u);
}

TEST_F(EqMarks, HiddenSuperscriptRowsAreNeverDrawn)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    TEquation e;
    auto v = std::make_unique<TEQSimpleVectorEx>();
    v->Add(MakeRun(QStringLiteral("ab")));
    // SetSuper is never called on either element, so both raised rows stay hidden.
    v->Add1(MakeRun(QStringLiteral("hidden")));
    e.Add(std::move(v));
    auto b = std::make_unique<TEQSimpleValueEx>();
    b->Add(MakeRun(QStringLiteral("c")));
    b->Add1(MakeRun(QStringLiteral("hidden")));
    e.Add(std::move(b));
    e.SetBasePoint({ 0, 30 });
    Layout(e, *c);
    EXPECT_EQ(e[0]->Rect().Right, 8.0f) << "the hidden row does not widen the box";
    // The value starts where the vector ends (8) and spans "c" (3) and the spacing unit (2).
    EXPECT_EQ(e[1]->Rect().Right, 8.0f + 3 + 2);
    TRecordingCanvas& rec = Record(*c);
    e.Draw(c.get());
    EXPECT_EQ(Of(rec, TOp::DrawBitmap).size(), 3u) << "a, b and c only";
}

TEST_F(EqMarks, AngleMarkTopIsTheElementsTop)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    TEquation e;
    auto a = std::make_unique<TEQSimpleAngleEx>();
    a->Add(MakeRun(QStringLiteral("ab")));
    auto* angle = Single(e, std::move(a), *c);
    // The same raise as the vector: 19 - 2.6 = 16.4.
    EXPECT_FLOAT_EQ(angle->Rect().Top, 19 - kMarkPixels / 2 * 0.65f);
    EXPECT_EQ(angle->Rect().Right, 8.0f);
    TRecordingCanvas& rec = Record(*c);
    e.Draw(c.get());
    const auto fills = Of(rec, TOp::FillPath);
    ASSERT_EQ(fills.size(), 1u);
    // the builder moves the angle half a pixel down and right
    EXPECT_FLOAT_EQ(fills[0].Dst.Top, angle->Rect().Top * 2 + 1);
}

TEST_F(EqMarks, ArcStylesDrawAHeadOnlyForStyleOne)
{
    TScopedSymbolSource scope(Symbols());
    struct TCase {
        int32_t Style;
        size_t Fills; // head and square
    };
    // Only style 1 adds the head and its square. Styles 0 and 2, a negative style and an
    // out-of-range style draw the arc alone.
    const TCase cases[] = { { 0, 0 }, { 1, 2 }, { 2, 0 }, { -1, 0 }, { 100, 0 } };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Style);
        auto c = Canvas();
        TEquation e;
        auto a = std::make_unique<TEQSimpleArcEx>();
        a->Add(MakeRun(QStringLiteral("abcd")));
        a->SetStyle(k.Style);
        a->SetColor(0x00FF00);
        auto* arc = Single(e, std::move(a), *c);
        // 19 - 11 / 6 ≈ 17.17.
        EXPECT_FLOAT_EQ(arc->Rect().Top, 19 - 11.0f / 6) << "a sixth of the baseline above the row";
        // "abcd" is 12 units, plus the spacing unit of 2.
        EXPECT_EQ(arc->Rect().Right, 14.0f);
        TRecordingCanvas& rec = Record(*c);
        e.Draw(c.get());
        const auto strokes = Of(rec, TOp::DrawPath);
        ASSERT_EQ(strokes.size(), 1u);
        // 12 / 200 * 18 = 1.08 units, doubled by the scale to 2.16 pixels.
        EXPECT_FLOAT_EQ(strokes[0].Thickness, 12.0f / 200 * 18 * 2);
        EXPECT_EQ(strokes[0].Color, 0xFF00FF00u);
        // the arc spans the box without the blank, its bottom raised by a
        // third of the pixel baseline
        // (200 to 340 degrees: its ends a little inside the sides)
        EXPECT_GT(strokes[0].Dst.Left, 0.0f);
        EXPECT_LT(strokes[0].Dst.Left, 1.5f);
        EXPECT_GT(strokes[0].Dst.Right, 22.5f);
        EXPECT_LT(strokes[0].Dst.Right, 24.0f);
        EXPECT_NEAR(strokes[0].Dst.Top, arc->Rect().Top * 2, 1e-3) << "the arc's top on the element's top";
        // 62 is the row bottom of 31 in pixels, and 22 / 3 is that third in pixels.
        EXPECT_LT(strokes[0].Dst.Bottom, 62 - 22.0f / 3);
        const auto fills = Of(rec, TOp::FillPath);
        ASSERT_EQ(fills.size(), k.Fills);
        if (k.Fills == 2) {
            const TRectF square = fills[1].Dst;
            // A 4 x 4 pixel square, placed after the head in the fill order.
            EXPECT_FLOAT_EQ(square.Width(), 4);
            EXPECT_FLOAT_EQ(square.Height(), 4);
            EXPECT_GT(square.Left, 12.0f) << "at the right end of the arc";
            EXPECT_EQ(fills[0].Color, 0xFF00FF00u);
        }
    }
}

TEST_F(EqMarks, ValueStacksItsBarsAtAFixedPitch)
{
    TScopedSymbolSource scope(Symbols());
    struct TCase {
        int32_t Style;
        int32_t Bars;
    };
    // below 1 draws one; data asking for more than the cap draws the cap
    const TCase cases[] = { { 1, 1 }, { 3, 3 }, { 0, 1 }, { -4, 1 }, { kEqMaxValueBars, kEqMaxValueBars },
        { 2000000000, kEqMaxValueBars } };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Style);
        auto c = Canvas();
        TEquation e;
        auto b = std::make_unique<TEQSimpleValueEx>();
        b->Add(MakeRun(QStringLiteral("ab")));
        b->SetStyle(k.Style);
        auto* value = Single(e, std::move(b), *c);
        // Style 2000000000 is kept as stored. Only the drawing is capped, at kEqMaxValueBars.
        EXPECT_EQ(value->Style(), std::max(k.Style, 1)) << "only values below 1 change";
        TRecordingCanvas& rec = Record(*c);
        e.Draw(c.get());
        const auto fills = Of(rec, TOp::FillPath);
        ASSERT_EQ(fills.size(), size_t(k.Bars));
        // 24 + 1 = 25, so consecutive bar tops are 24 pixels apart: 38 - 24, 38 - 48 and so on.
        const float pitch = 3 * kMarkPixels + 2.0f / 2; // Round(3h) + scale / 2
        for (size_t i = 0; i < fills.size(); ++i) {
            EXPECT_FLOAT_EQ(fills[i].Dst.Top, 38 - float(i + 1) * (pitch - 1)) << i;
            // "ab" is 6 units, which is 12 pixels.
            EXPECT_FLOAT_EQ(fills[i].Dst.Width(), 12) << "as wide as the row";
        }
        // the box holds the highest bar: its top is that bar's top (in units)
        EXPECT_EQ(value->Rect().Top, 19 - float(k.Bars) * (pitch - 1) / 2);
        EXPECT_LE(value->Rect().Top * 2, fills.back().Dst.Top);
    }
}

TEST_F(EqMarks, ValueWithStyleZeroStoresOneAfterItsFirstLayout)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    TEquation e;
    auto b = std::make_unique<TEQSimpleValueEx>();
    b->Add(MakeRun(QStringLiteral("x")));
    b->SetStyle(0);
    e.Add(std::move(b));
    TEquation before;
    {
        // A round trip before any layout shows that 0 is written unchanged.
        TMemoryStream s(StreamBytes(e));
        ASSERT_TRUE(before.Read(s));
    }
    EXPECT_EQ(static_cast<TEQSimpleValueEx*>(before[0])->Style(), 0) << "stored as set";
    // Layout raises the stored style from 0 to 1, and the next write carries that value.
    Layout(e, *c);
    TMemoryStream s(StreamBytes(e));
    TEquation after;
    ASSERT_TRUE(after.Read(s));
    EXPECT_EQ(static_cast<TEQSimpleValueEx*>(after[0])->Style(), 1);
}

TEST_F(EqMarks, ValueSuperscriptClimbsWithTheBars)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    for (int32_t bars : { 1, 3 }) {
        SCOPED_TRACE(bars);
        TEquation e;
        auto b = std::make_unique<TEQSimpleValueEx>();
        b->Add(MakeRun(QStringLiteral("ab")));
        b->Add1(MakeRun(QStringLiteral("n")));
        b->SetStyle(bars);
        b->SetSuper(1);
        auto* value = Single(e, std::move(b), *c);
        const float d = 12.0f / 12 * 96 / 72;
        const TEquation* super = value->GetItem(1);
        EXPECT_EQ(super->FontSize(), 8.0f);
        EXPECT_FLOAT_EQ(super->BasePoint().X, 6 + d);
        // For 1 bar: 19 - 2.667 + 1.333 ≈ 17.67. Each added bar lifts the superscript by 2d.
        EXPECT_FLOAT_EQ(super->BasePoint().Y, 19 - float(bars) * 2 * d + d);
        EXPECT_FLOAT_EQ(value->Rect().Right, std::max(6.0f, super->Region().Right) + 2);
        EXPECT_LE(value->Rect().Top, super->Region().Top);
    }
}

TEST_F(EqMarks, EveryFamilyDrawsWithoutSymbolsOrWithShortOutlines)
{
    // no table (the built-in dot), and outlines with fewer entries than any
    // fitting moves: the marks are drawn unfitted, nothing reads past a path
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TSymbolSource>()> Source;
    };
    // An empty table, a two-entry line and a single point, all shorter than any fitting expects.
    const TCase sources[] = {
        { "no table", [] { return std::make_unique<TMemorySymbolSource>(); } },
        { "one line", [] { return Symbols(QStringLiteral("M0,0 L10,0")); } },
        { "one point", [] { return Symbols(QStringLiteral("M5,5")); } },
    };
    for (const TCase& s : sources) {
        TScopedSymbolSource scope(s.Source());
        // Every family from FamilyCases. Only finite regions are checked, and Draw must simply
        // return.
        for (const test::TFamilyCase& fc : test::FamilyCases()) {
            SCOPED_TRACE(std::string(s.Name) + " / " + fc.Name);
            auto c = Canvas();
            auto e = fc.Build();
            e->SetBasePoint({ 5, 60 });
            Layout(*e, *c);
            EXPECT_TRUE(std::isfinite(e->Region().Top));
            EXPECT_TRUE(std::isfinite(e->Region().Right));
            Record(*c);
            e->Draw(c.get());
        }
    }
}

} // namespace mirelo
