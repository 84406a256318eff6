/*
 * Runs every stored form of an equation tree (stream, buffer block, file and text) against the
 * shared family cases. It compares round trips by Dump, checks exact bytes for small cases, the
 * font record, the file header, and data that is truncated, damaged or nested too deeply. TForm
 * picks the form, and RoundTrip writes a tree and reads it into a new row. A second namespace
 * block checks that the element factory makes exactly the listed type codes.
 */
#include "eq_test_support.h"

#include "equation/equation_forms.h"
#include "platform/byte_reader.h"
#include "platform/font.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace mirelo {

namespace {

using test::Dump;
using test::MakeRun;

enum class TForm { Stream, Buffer, File, Text };

// The names go into SCOPED_TRACE messages; the final return only gives the function a value after
// the switch.
const char* FormName(TForm f)
{
    switch (f) {
    case TForm::Stream:
        return "stream";
    case TForm::Buffer:
        return "buffer";
    case TForm::File:
        return "file";
    case TForm::Text:
        return "text";
    }
    return "";
}

// Stream form written to memory; used both to compare bytes and as input for the readers.
QByteArray StreamBytes(const TEquation& e)
{
    TMemoryStream s;
    e.Write(s);
    return s.Bytes();
}

// ExportTo appends at the index, and the check that the index ends at the size makes sure the
// writer's reported advance matches what it wrote.
QString TextForm(const TEquation& e)
{
    QString st;
    int32_t index = 0;
    e.ExportTo(st, index);
    EXPECT_EQ(index, st.size());
    return st;
}

// Writes e in the form and reads it back into a new row.
std::unique_ptr<TEquation> RoundTrip(TEquation& e, TForm form, const test::TempFolder& dir)
{
    // The target starts with "old content", so a reader that appended to the row instead of
    // replacing it would fail the Dump comparison.
    auto back = std::make_unique<TEquation>();
    back->Add(MakeRun(QStringLiteral("old content")));
    switch (form) {
    case TForm::Stream: {
        TMemoryStream s(StreamBytes(e));
        EXPECT_TRUE(back->Read(s));
        // The position must reach the size: the reader takes exactly the bytes that were written,
        // no fewer.
        EXPECT_EQ(s.Position(), s.Size());
        break;
    }
    case TForm::Buffer: {
        const QByteArray block = e.SaveToBuffer(nullptr);
        // DataSize predicts the block size before writing, and the written block must match it.
        EXPECT_EQ(block.size(), e.DataSize());
        EXPECT_TRUE(back->LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
        break;
    }
    case TForm::File: {
        const QString path = dir.File(QStringLiteral("eq.bin"));
        EXPECT_TRUE(e.SaveToFile(path, nullptr));
        EXPECT_TRUE(back->LoadFromFile(path, nullptr));
        break;
    }
    case TForm::Text: {
        // Wrapped in "<" and ">" and read from index 1, so the reader must stop at its own end,
        // leaving the index on the ">" at size - 1.
        const QString st = QStringLiteral("<") + TextForm(e) + QStringLiteral(">");
        int32_t index = 1;
        EXPECT_TRUE(back->ImportFrom(st, index));
        EXPECT_EQ(index, st.size() - 1);
        break;
    }
    }
    return back;
}

} // namespace

TEST(EqForms, EveryFamilyRoundTripsThroughEveryForm)
{
    test::TempFolder dir;
    for (const test::TFamilyCase& c : test::FamilyCases()) {
        for (TForm form : { TForm::Stream, TForm::Buffer, TForm::File, TForm::Text }) {
            SCOPED_TRACE(std::string(c.Name) + " in the " + FormName(form) + " form");
            // Each form gets a fresh tree from Build, because a buffer save changes the tree by
            // setting element versions.
            auto e = c.Build();
            QString before = Dump(*e);
            auto back = RoundTrip(*e, form, dir);
            // For a case with AfterTextForm, the expected tree is built again and adjusted.
            // EXPECT_NE makes sure the adjustment really changes the dump, so a case cannot claim
            // a loss that does not happen.
            if (form == TForm::Text && c.AfterTextForm) {
                auto expected = c.Build();
                c.AfterTextForm(*expected);
                EXPECT_NE(Dump(*expected), before) << "the case shows what the text form loses";
                before = Dump(*expected);
            }
            EXPECT_EQ(Dump(*back), before);
            EXPECT_EQ(back->GetObjectSize(), e->GetObjectSize());
            // written again, the same bytes (the buffer writer has set the versions)
            if (form != TForm::Text) {
                // The returned blocks are thrown away; these saves run only so that both trees
                // carry the same versions before their stream bytes are compared.
                e->SaveToBuffer(nullptr);
                back->SaveToBuffer(nullptr);
                EXPECT_EQ(StreamBytes(*back), StreamBytes(*e));
            } else {
                EXPECT_EQ(TextForm(*back), TextForm(*e));
            }
        }
    }
}

TEST(EqForms, ReadElementsAwaitTheirRowsSizeAndSpacing)
{
    const auto cases = test::FamilyCases();
    // Found by name rather than by position, so adding cases does not move it.
    const auto nested = std::find_if(cases.begin(), cases.end(), [](const auto& c) { return std::string(c.Name) == "Nested"; });
    ASSERT_NE(nested, cases.end());
    auto e = nested->Build();
    TMemoryStream s(StreamBytes(*e));
    TEquation back;
    ASSERT_TRUE(back.Read(s));
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.GetItem(1)->FontSize(), 0.0f) << "readers do not take Create's defaults";
    EXPECT_EQ(back.GetItem(1)->Spacing(), 0.0f);
    EXPECT_EQ(back.GetItem(1)->Version(), 0u) << "as stored";
    // ApplyFontSize passes the size down through rows: GetItem(1) is the fraction, then its first
    // row, then the run "x", which now reports 12.
    back.ApplyFontSize(12);
    EXPECT_EQ(back.GetItem(1)->GetItem(0)->GetItem(0)->FontSize(), 12.0f);
}

TEST(EqForms, ExactBytesOfTheSmallCases)
{
    TEquation empty;
    EXPECT_EQ(StreamBytes(empty), QByteArray::fromHex("00000000"));
    // 140 is the 136-byte font record at the start of every block plus the 4-byte element count of
    // the empty row.
    EXPECT_EQ(empty.DataSize(), 140);
    EXPECT_EQ(empty.SaveToBuffer(nullptr).size(), 140);
    // The text form of the empty row is a single number field, for a count of 0.
    EXPECT_EQ(TextForm(empty), QStringLiteral("0010"));

    TEquation one;
    one.Add(MakeRun({}));
    EXPECT_EQ(one.GetObjectSize(), 4 + 4 + 12 + 6);
    const QByteArray block = one.SaveToBuffer(nullptr);
    ASSERT_EQ(block.size(), 136 + 26);
    EXPECT_EQ(block.mid(136), QByteArray::fromHex("01000000" "01000000" "00000000" "00000000" "10270200" "00000000" "0000"))
        << "24 written bytes, then the two spare bytes of the run, zero";
    // Saving to a buffer also sets the element's version to the current one.
    EXPECT_EQ(one.GetItem(0)->Version(), kEqVersionCurrent);
    EXPECT_EQ(StreamBytes(one), QByteArray::fromHex("01000000" "01000000" "00000000" "00000000" "00000200" "00000000"));

    TEquation colours;
    colours.Add(MakeRun(QStringLiteral("ab")));
    colours.GetItem(0)->SetColor(0xFFFFFFFFu);
    colours.GetItem(0)->SetTextColor(21);
    // Colours are written as signed number fields, so 0xFFFFFFFF gives "-1" and 21 gives "21".
    EXPECT_EQ(TextForm(colours), QStringLiteral("0011" "0011" "002-1" "00221" "002ab"));
}

TEST(EqForms, SpareBytesOfABlockAreZeroInTheCallersBlock)
{
    TEquation e;
    e.Add(MakeRun(QStringLiteral("abc")));
    e.Add(MakeRun(QStringLiteral("d")));
    // The block is 8 bytes bigger than needed and filled with 0xCD, so any byte the writer does
    // not set would show.
    std::vector<uint8_t> block(size_t(e.DataSize()) + 8, 0xCD);
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(e.SaveToBuffer(block.data(), block.size(), &font));
    // the face name's tail and the spare bytes are zero
    EXPECT_EQ(block[10], 's');
    // The face name starts at offset 0, so the last letter of "DejaVu Sans" is at offset 10; the
    // rest of the name field up to 128 must be zero.
    for (size_t i = 11; i < 129; ++i)
        EXPECT_EQ(block[i], 0) << i;
    // This covers the last four bytes of the data (two runs' two spare bytes each) and the 8 extra
    // bytes, so the writer zeroes the caller's whole block.
    for (size_t i = size_t(e.DataSize()) - 4; i < block.size(); ++i)
        EXPECT_EQ(block[i], 0) << i;
    std::vector<uint8_t> small(size_t(e.DataSize()) - 5, 0xCD);
    // A block smaller than DataSize is refused.
    EXPECT_FALSE(e.SaveToBuffer(small.data(), small.size(), &font));
}

TEST(EqForms, OldBufferDataWithoutMarker)
{
    // count 1; a fraction (code 2) of the older format: colours, no marker,
    // 2 rows: the numerator holds the run "ab", the denominator is empty
    QByteArray row;
    TByteWriter w(row);
    w.I32(1);
    w.I32(2);
    w.U32(0x0000FF); // colour
    w.U32(0x00FF00); // text colour
    w.I32(2); // row count, where current data has the marker
    w.I32(1); // numerator: one element
    w.I32(1); // a run
    w.U32(0);
    w.U32(0);
    w.I32(2); // its text: 2 units
    w.Bytes("'\0b\0", 4);
    w.I32(0); // denominator: empty
    // A zeroed 136-byte font record comes before the row, as it does in every buffer block.
    QByteArray block(136, '\0');
    block.append(row);
    TEquation e;
    ASSERT_TRUE(e.LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
    ASSERT_EQ(e.Count(), 1);
    TEquationItem* f = e.GetItem(0);
    EXPECT_EQ(f->ItemStyle(), eqFraction);
    EXPECT_EQ(f->Version(), kEqVersionOld);
    EXPECT_EQ(f->Color(), 0x0000FFu);
    EXPECT_EQ(f->TextColor(), 0x00FF00u);
    ASSERT_EQ(f->Count(), 2);
    ASSERT_EQ(f->GetItem(0)->Count(), 1);
    EXPECT_EQ(f->GetItem(0)->GetItem(0)->Version(), kEqVersionOld);
    // The stored apostrophe is read back as the right quote, because loading gives the display
    // form.
    EXPECT_EQ(f->GetItem(0)->GetItem(0)->Expression(), QString::fromUtf16(u"\u2019b")) << "the display form";
    EXPECT_EQ(f->GetItem(1)->Count(), 0);
    // saved again: the current format with markers
    const QByteArray again = e.SaveToBuffer(nullptr);
    // The marker sits at offset 136 + 16, after the count, the code and the two colours of the
    // fraction.
    EXPECT_EQ(again.mid(136 + 16, 4), QByteArray::fromHex("10270200"));
    EXPECT_EQ(f->Version(), kEqVersionCurrent);
}

TEST(EqForms, StoredRowCountAddsRowsAndKeepsTheFixedOnes)
{
    // a superscript stored with 3 rows, and a fraction stored with 1
    QByteArray bytes;
    TByteWriter w(bytes);
    w.I32(2);
    w.I32(8);
    // Colours and version, then a row count of 3, then three empty rows.
    w.U32(0), w.U32(0), w.U32(kEqVersionCurrent);
    w.I32(3);
    w.I32(0), w.I32(0), w.I32(0);
    w.I32(2);
    w.U32(0), w.U32(0), w.U32(kEqVersionCurrent);
    w.I32(1);
    w.I32(0);
    TMemoryStream s(bytes);
    TEquation e;
    ASSERT_TRUE(e.Read(s));
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.GetItem(0)->Count(), 3);
    // A stored count below the fixed rows keeps the fixed rows; extra stored rows are added, and
    // the next check shows they get the element as their parent.
    EXPECT_EQ(e.GetItem(1)->Count(), 2) << "the denominator made by reset stays";
    EXPECT_EQ(e.GetItem(0)->GetItem(2)->ParentObj(), e.GetItem(0));
}

TEST(EqForms, FontRecord)
{
    TFont font;
    // 60 letters are cut to 50 in the record; 10.5 rounds to 10, and the underline flag is stored
    // as 0 even though it is set.
    font.SetFamily(QString(60, u'N'));
    font.SetSize(10.5f);
    font.SetStyle(fsBold | fsItalic | fsUnderline);
    TFontID id;
    TEquation::FontToFontID(font, id);
    EXPECT_EQ(QByteArray(id.ftFaceName.data()), QByteArray(50, 'N'));
    EXPECT_EQ(id.ftBold, 1);
    EXPECT_EQ(id.ftItalic, 1);
    EXPECT_EQ(id.ftUnderline, 0);
    EXPECT_EQ(id.ftSize, 10) << "halves to even";

    // Windows-1252 both ways: the euro sign and the curly quotes survive
    font.SetFamily(QString::fromUtf16(u"Caf\u00e9 \u20ac\u2019"));
    font.SetSize(13);
    font.SetStyle(fsItalic);
    TEquation::FontToFontID(font, id);
    EXPECT_EQ(QByteArray(id.ftFaceName.data()), QByteArray("Caf\xe9 \x80\x92"));
    QByteArray bytes;
    TByteWriter w(bytes);
    id.Write(w);
    ASSERT_EQ(bytes.size(), 136);
    EXPECT_EQ(bytes.mid(129), QByteArray::fromHex("000100" "0d000000"));
    TFont back;
    back.SetStyle(fsUnderline | fsStrikeOut);
    // SetFontIDToFont must apply family, size and style as one change, and it replaces the earlier
    // underline and strikeout with the stored style.
    int changes = 0;
    back.OnChanged = [&] { ++changes; };
    TEquation::SetFontIDToFont(id, back);
    EXPECT_EQ(changes, 1) << "one settings change";
    EXPECT_EQ(back.Family(), font.Family());
    EXPECT_EQ(back.Size(), 13.0f);
    EXPECT_EQ(back.Style(), fsItalic);
}

TEST(EqForms, FileFormHeaderAndChecks)
{
    test::TempFolder dir;
    const QString path = dir.File(QStringLiteral("a.eq"));
    // Index 1 is the PlainRun case.
    auto e = test::FamilyCases()[1].Build();
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Serif"));
    font.SetSize(14);
    ASSERT_TRUE(e->SaveToFile(path, &font));
    const QByteArray file = dir.Read(QStringLiteral("a.eq"));
    // File layout: a 26-byte header, the 136-byte font record, then the stream form of the row.
    ASSERT_EQ(file.size(), 26 + 136 + StreamBytes(*e).size());
    EXPECT_EQ(file.left(12), QByteArray("YZREquation", 12));
    TByteReader r(file);
    // After the 12-byte signature: the version, a 16-bit field, the total file length and a 32-bit
    // zero.
    r.Seek(12);
    EXPECT_EQ(r.U32(), kEqVersionCurrent);
    EXPECT_EQ(r.U16(), 1);
    EXPECT_EQ(r.U32(), uint32_t(file.size()));
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(file.mid(26, 12), QByteArray("DejaVu Serif"));

    TFont loaded;
    TEquation back;
    ASSERT_TRUE(back.LoadFromFile(path, &loaded));
    EXPECT_EQ(loaded.Family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(loaded.Size(), 14.0f);

    // refused files leave row and font untouched
    struct TCase {
        const char* Name;
        std::function<void(QByteArray&)> Damage;
    };
    // Offset 18 is inside the length field, so the length must equal the file size exactly, and a
    // length one byte off either way is refused. The signature is checked up to and including its
    // final zero.
    const TCase cases[] = {
        { "length off by one", [](QByteArray& f) { f[18] = char(f[18] + 1); } },
        { "length one short", [](QByteArray& f) { f[18] = char(f[18] - 1); } },
        { "signature", [](QByteArray& f) { f[3] = 'e'; } },
        { "signature without its zero", [](QByteArray& f) { f[11] = 'X'; } },
        { "header only", [](QByteArray& f) { f = f.left(26); } },
        { "empty", [](QByteArray& f) { f.clear(); } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bad = file;
        c.Damage(bad);
        dir.Write(QStringLiteral("bad.eq"), bad);
        TEquation row;
        row.Add(MakeRun(QStringLiteral("keep")));
        TFont f;
        f.SetFamily(QStringLiteral("Keep"));
        EXPECT_FALSE(row.LoadFromFile(dir.File(QStringLiteral("bad.eq")), &f));
        // A refused load must check the file before touching the row or the font, so both keep
        // their old contents.
        EXPECT_EQ(row.Count(), 1);
        EXPECT_EQ(row.GetItem(0)->Expression(), QStringLiteral("keep"));
        EXPECT_EQ(f.Family(), QStringLiteral("Keep"));
    }
    TEquation row;
    // A missing file and a folder that does not exist both give false rather than an exception.
    EXPECT_FALSE(row.LoadFromFile(dir.File(QStringLiteral("missing.eq")), nullptr));
    EXPECT_FALSE(e->SaveToFile(dir.File(QStringLiteral("no/such/folder/x.eq")), nullptr));
}

TEST(EqForms, TextFormEscapesAndCutsLongRuns)
{
    TEquation e;
    e.Add(MakeRun(QStringLiteral("a-b")));
    const QString st = TextForm(e);
    // The en dash is escaped in the text form so that every character stays at or below 255; the
    // field length of 9 counts the escape.
    EXPECT_TRUE(st.contains(QStringLiteral("009a&#8211#b"))) << st.toStdString();
    for (QChar c : st)
        EXPECT_LE(c.unicode(), 255);
    TEquation back;
    int32_t index = 0;
    ASSERT_TRUE(back.ImportFrom(st, index));
    EXPECT_EQ(back.GetItem(0)->Expression(), QString::fromUtf16(u"a\u2013b"));

    // 998 letters and an en dash: the escape would pass 999, so the dash goes
    TEquation longRun;
    // 998 letters plus the 7-character escape would exceed 999, so the dash is dropped whole
    // rather than cut in the middle of its escape.
    longRun.Add(MakeRun(QString(998, u'x') + QStringLiteral("-")));
    const QString cut = TextForm(longRun);
    index = 0;
    TEquation shorter;
    ASSERT_TRUE(shorter.ImportFrom(cut, index));
    EXPECT_EQ(shorter.GetItem(0)->Expression(), QString(998, u'x'));
    EXPECT_EQ(index, cut.size());
}

// Damaged data stops cleanly in every form, keeping the elements completed before.
TEST(EqForms, DamagedDataStopsAndKeepsWhatWasRead)
{
    auto goodThenFraction = [](int32_t rowCount, int32_t code) {
        // stream form: count 3: a run "ok", a fraction with the given row count, an element of code
        QByteArray b;
        TByteWriter w(b);
        w.I32(3);
        w.I32(1), w.U32(0), w.U32(0), w.U32(kEqVersionCurrent), w.I32(6), w.Bytes("o\0k\0\0\0", 6);
        w.I32(2), w.U32(0), w.U32(0), w.U32(kEqVersionCurrent), w.I32(rowCount), w.I32(0), w.I32(0);
        w.I32(code), w.U32(0), w.U32(0), w.U32(kEqVersionCurrent), w.I32(0);
        return b;
    };
    struct TCase {
        const char* Name;
        QByteArray Stream;
        bool Ok;
        int32_t Kept;
    };
    // Kept counts the elements finished before the damage: a bad code keeps the run and the
    // fraction, and a bad row count keeps only the run.
    const TCase cases[] = {
        { "valid", goodThenFraction(2, 1), true, 3 },
        { "unknown code", goodThenFraction(2, 99), false, 2 },
        { "code 0", goodThenFraction(2, 0), false, 2 },
        { "negative code", goodThenFraction(2, -1), false, 2 },
        { "huge row count", goodThenFraction(0x7FFFFFFF, 1), false, 1 },
        { "row count above the cap", goodThenFraction(kEqMaxRowsPerElement + 1, 1), false, 1 },
        { "huge element count", [] {
              QByteArray b;
              TByteWriter w(b);
              // The element count is far beyond the data: the one complete run is kept, and the
              // read fails when the data ends.
              w.I32(0x7FFFFFFF);
              w.I32(1), w.U32(0), w.U32(0), w.U32(0), w.I32(6), w.Bytes("o\0k\0\0\0", 6);
              return b;
          }(),
            false, 1 },
        { "string count beyond the data", [] {
              QByteArray b;
              TByteWriter w(b);
              w.I32(1);
              // The only element's string count runs past the data, so nothing is kept.
              w.I32(1), w.U32(0), w.U32(0), w.U32(0), w.I32(0x7FFFFFF0);
              return b;
          }(),
            false, 0 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream s(c.Stream);
        TEquation e;
        EXPECT_EQ(e.Read(s), c.Ok);
        EXPECT_EQ(e.Count(), c.Kept);
        // Whatever is kept begins with the "ok" run.
        if (c.Kept > 0)
            EXPECT_EQ(e.GetItem(0)->Expression(), QStringLiteral("ok"));
    }
}

TEST(EqForms, DeepNestingIsRefusedInEveryForm)
{
    // deep is 10 levels past kEqMaxDepth and fine is one level under it; the same row is read
    // again after the failure, so a failed read must leave it usable.
    auto deep = test::NestedScripts(kEqMaxDepth + 10);
    auto fine = test::NestedScripts(kEqMaxDepth - 1);
    {
        TMemoryStream s(StreamBytes(*deep));
        TEquation e;
        EXPECT_FALSE(e.Read(s));
        EXPECT_EQ(e.Count(), 0) << "the one top element held the damage";
        TMemoryStream ok(StreamBytes(*fine));
        EXPECT_TRUE(e.Read(ok));
        EXPECT_EQ(Dump(e), Dump(*fine));
    }
    {
        const QByteArray block = deep->SaveToBuffer(nullptr);
        TEquation e;
        EXPECT_FALSE(e.LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
    }
    {
        const QString st = TextForm(*deep);
        int32_t index = 0;
        TEquation e;
        EXPECT_FALSE(e.ImportFrom(st, index));
    }
}

TEST(EqForms, EveryTruncationOfEveryFormStopsCleanly)
{
    for (const test::TFamilyCase& c : test::FamilyCases()) {
        SCOPED_TRACE(c.Name);
        auto e = c.Build();
        const QByteArray stream = StreamBytes(*e);
        for (qsizetype n = 0; n < stream.size(); ++n) {
            TMemoryStream s(stream.left(n));
            TEquation back;
            EXPECT_FALSE(back.Read(s)) << n;
        }
        const QByteArray block = e->SaveToBuffer(nullptr);
        // Spare bytes are left out so that truncation stays within the written data; at most 140
        // prefixes are tried. The result is not checked, only that the load ends.
        const qsizetype written = block.size() - 2 * 8; // at most 8 runs' spare bytes
        for (qsizetype n = 0; n < std::min(written, qsizetype(140)); ++n) {
            // a copy of exactly n bytes, so the sanitizer sees any read past it
            std::vector<uint8_t> part(block.begin(), block.begin() + n);
            TEquation back;
            back.LoadFromBuffer(part.data(), part.size(), nullptr);
        }
        const QString text = TextForm(*e);
        for (qsizetype n = 0; n < text.size(); ++n) {
            TEquation back;
            int32_t index = 0;
            back.ImportFrom(text.left(n), index); // may read zeros as the empty row; must end
        }
    }
}

TEST(EqForms, TextFormWithABadStringLengthKeepsEarlierElements)
{
    // two runs; the second's string length is not a number
    const QString st = QStringLiteral("0012" "0011" "0010" "0010" "002ab" "0011" "0010" "0010" "0x2cd");
    TEquation e;
    int32_t index = 0;
    EXPECT_FALSE(e.ImportFrom(st, index));
    ASSERT_EQ(e.Count(), 1);
    EXPECT_EQ(e.GetItem(0)->Expression(), QStringLiteral("ab"));
}

} // namespace mirelo

namespace mirelo {

TEST(EqRegistry, EveryBuiltFamilyIsMadeByItsOwnCodeAndOthersAreUnknown)
{
    // Every code the factory must build; any other code must give null.
    const int32_t built[] = { eqSimpleExpression, eqFraction, eqSimpleSuperscript, eqSimpleSubscript, eqFractionEx,
        eqSimpleAngle, eqSimpleValue, eqSimpleVectorEx, eqSimpleAngleEx, eqSimpleArcEx, eqSimpleValueEx, eqSymbolChar,
        eqFence, eqAbsolute, eqArrow, eqArrowEx, eqHorzBracket, eqSpecialArrow, eqSign, eqSquareRoot, eqSimpleRect,
        eqTripleExpression, eqIntegral, eqMultiIntegral, eqRightIntegral, eqMinMax };
    // older codes and the family that reads them
    const std::pair<int32_t, int32_t> legacy[] = { { eqSimpleVectorLegacy, eqSimpleVectorEx },
        { eqSimpleArcLegacy, eqSimpleArcEx }, { eqSymbolCharLegacy, eqSymbolChar } };
    // Scans from -2 to 63, so negative and unassigned codes are also checked; older codes are
    // mapped to the family that reads them.
    for (int32_t code = -2; code < 64; ++code) {
        auto item = CreateEquationItem(code);
        int32_t own = code;
        for (const auto& [old, current] : legacy)
            if (code == old)
                own = current;
        const bool known = std::find(std::begin(built), std::end(built), own) != std::end(built);
        EXPECT_EQ(item != nullptr, known) << code;
        if (item) {
            EXPECT_EQ(item->ItemStyle(), own);
            // Items from the factory get the defaults 12 and 8, which elements read from a stream
            // do not get (see the size test above).
            EXPECT_EQ(item->FontSize(), 12.0f);
            EXPECT_EQ(item->Spacing(), 8.0f);
        }
    }
}

} // namespace mirelo
