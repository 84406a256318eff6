/*
 * Tests for a record layout built from typed field descriptors. A TODFStructure collects
 * descriptors, places them after a leading flag byte and serializes them. Once a record buffer is
 * bound, each TStructItem reads and writes its own slice of that buffer through typed accessors.
 * The tests cover length and type checks, descriptor reading, text truncation, display strings,
 * value conversion, and bounds behaviour at the end of the record or with no buffer at all.
 */
#include "odf/odf_field.h"

#include "odf_test_support.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace mirelo {

namespace {

// A structure bound to a record buffer of its own size.
struct Bound {
    // Structure is declared before Record, so it is already set when the initializer sizes Record
    // from RecordSize(); swapping the two fields would read a null pointer.
    explicit Bound(std::unique_ptr<TODFStructure> s)
        : Structure(std::move(s))
        , Record(size_t(Structure->RecordSize()), 0)
    {
        // Binding only happens after Record has its final size, so the pointer handed to the
        // structure stays valid for as long as this object lives.
        Structure->SetBuffer(Record.data(), Record.size());
    }
    // Returns nullptr for an unknown name, so a misspelt name in a test crashes on the dereference
    // instead of failing an expectation.
    TStructItem* operator[](const char* name) const { return Structure->GetStructOfName(QString::fromLatin1(name)); }

    std::unique_ptr<TODFStructure> Structure;
    std::vector<uint8_t> Record;
};

} // namespace

TEST(FieldList, AddBuildsDescriptorsByType)
{
    TODFStructure s;
    ASSERT_TRUE(s.Add(odfWideString, QStringLiteral("WIDE"), 10, 2));
    ASSERT_TRUE(s.Add(odfReal, QStringLiteral("REAL"), 0, 2));
    ASSERT_TRUE(s.Add(odfString, QStringLiteral("ABCDEFGHIJKLMNOP"), 30, 5));
    ASSERT_TRUE(s.Add(odfMemo, QString::fromUtf16(u"ME\0MO", 5), 99, 0));
    // A wide field's byte length is twice its character count (10 becomes 20), and text fields
    // drop the decimals they were given.
    const TODFField& wide = s.Fields(0)->FieldInfo().fiField;
    EXPECT_EQ(wide.ofLength, 20);
    EXPECT_EQ(wide.ofDecimal, 0);
    EXPECT_EQ(s.Fields(1)->FieldLength(), 6);
    EXPECT_EQ(s.Fields(1)->FieldInfo().fiField.ofDecimal, 2);
    EXPECT_EQ(s.Fields(2)->Fieldname(), "ABCDEFGHIJ");
    EXPECT_EQ(s.Fields(2)->FieldInfo().fiField.ofDecimal, 0);
    // The name is cut at the embedded zero character; a memo field's length is fixed at 10
    // whatever was asked (99 here).
    EXPECT_EQ(s.Fields(3)->Fieldname(), "ME");
    EXPECT_EQ(s.Fields(3)->FieldLength(), 10);
    EXPECT_TRUE(s.HasMemo());
    EXPECT_EQ(s.Fields(s.Count()), nullptr);
    EXPECT_EQ(s.Fields(-1), nullptr);

    // Lengths that do not fit a byte (or leave no room) are refused, not wrapped.
    EXPECT_FALSE(s.Add(odfString, QStringLiteral("S0"), 0, 0));
    EXPECT_FALSE(s.Add(odfString, QStringLiteral("S256"), 256, 0));
    EXPECT_FALSE(s.Add(odfWideString, QStringLiteral("W128"), 128, 0));
    EXPECT_FALSE(s.Add(12, QStringLiteral("T12"), 4, 0));
    // Refused Add calls leave the list unchanged, so the count is still the four accepted fields.
    EXPECT_EQ(s.Count(), 4);
}

TEST(FieldList, PositionsRecordSizeAndNames)
{
    TODFStructure s;
    s.Add(odfString, QStringLiteral("Name"), 10, 0);
    s.Add(odfWord, QStringLiteral("QTY"), 0, 0);
    s.Add(odfReal, QStringLiteral("PRICE"), 0, 2);
    s.UpdatePosition();
    // Byte 0 of the record is left for the delete flag, so Name spans 1..10, QTY (2 bytes) 11..12,
    // and PRICE (6 bytes) 13..18, giving a record size of 19.
    EXPECT_EQ(s.Fields(0)->FieldInfo().fiField.ofPosition, 1u);
    EXPECT_EQ(s.Fields(1)->FieldInfo().fiField.ofPosition, 11u);
    EXPECT_EQ(s.Fields(2)->FieldInfo().fiField.ofPosition, 13u);
    EXPECT_EQ(s.RecordSize(), 19);
    EXPECT_EQ(s.Size(), 54);
    // Name lookup ignores case but needs the whole name; the prefix "PRIC" finds nothing.
    EXPECT_EQ(s.GetStructOfName(u"price"), s.Fields(2));
    EXPECT_EQ(s.GetStructOfName(u"NAME"), s.Fields(0));
    EXPECT_EQ(s.GetStructOfName(u"PRIC"), nullptr);
    EXPECT_EQ(s.IndexOf(s.Fields(1)), 1);

    TMemoryStream out;
    s.Write(out);
    ASSERT_EQ(out.Size(), 54);
    // Descriptors are stored back to back, so offset 18 is the start of the second one; 54 bytes
    // is three of them.
    out.SetPosition(18);
    std::vector<uint8_t> record(19, 0);
    auto item = TStructItem::Read(out, record.data(), record.size());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Fieldname(), "QTY");
    // A descriptor read from a stream is bound at once to the given record at its stored position.
    EXPECT_EQ(item->fs(), record.data() + 11);
}

// A descriptor read on its own passes the checks of a whole field list.
TEST(FieldList, ReadRefusesADescriptorThatDoesNotFitItsRecord)
{
    struct TCase {
        const char* what;
        uint8_t type;
        uint32_t position;
        uint8_t length;
        size_t recordSize;
        bool accepted;
    };
    const TCase cases[] = {
        { "fits", odfLongInt, 1, 4, 5, true },
        { "ends past the record", odfLongInt, 2, 4, 5, false },
        { "on the delete flag", odfByte, 0, 1, 5, false },
        { "no length", odfString, 1, 0, 5, false },
        { "unknown type", 12, 1, 1, 5, false },
        { "UTF-16 text without room for its terminator", odfWideString, 1, 1, 5, false },
        { "position near 2^32", odfString, 0xFFFFFFFF, 10, 5, false },
        { "no buffer: the largest record bounds it", odfString, 65530, 5, 0, true },
        { "no buffer, past the largest record", odfString, 65535, 5, 0, false },
    };
    // Each case writes one raw descriptor, then reads it back against a record of the given size.
    for (const TCase& c : cases) {
        TMemoryStream out;
        uint8_t bytes[TODFField::StoredSize];
        TODFField { { 'F' }, c.type, c.position, c.length, 0 }.WriteTo(bytes);
        out.WriteBuffer(bytes, sizeof(bytes));
        out.SetPosition(0);
        std::vector<uint8_t> record(c.recordSize, 0);
        // An empty record is passed as a null buffer, which makes Read check against the largest
        // possible record instead.
        auto item = TStructItem::Read(out, record.empty() ? nullptr : record.data(), record.size());
        EXPECT_EQ(item != nullptr, c.accepted) << c.what;
        // The stream moves past the whole descriptor whether it is accepted or refused, so a
        // reader stays aligned with the next descriptor.
        EXPECT_EQ(out.Position(), TODFField::StoredSize) << c.what;
    }
}

TEST(FieldValues, TextWritesFollowTheFieldRules)
{
    auto s = std::make_unique<TODFStructure>();
    s->Add(odfString, QStringLiteral("T5"), 5, 0);
    s->Add(odfString, QStringLiteral("NEXT"), 3, 0);
    s->Add(odfWideString, QStringLiteral("W"), 10, 0);
    s->UpdatePosition();
    Bound b(std::move(s));

    // T5 spans bytes 1..5, NEXT 6..8, and W 9..28.
    b["T5"]->Setfs("WXYZV");
    b["T5"]->Setfs("abc");
    // A shorter text writes its bytes plus one zero and leaves the rest of the field as it was.
    EXPECT_EQ(std::memcmp(b["T5"]->fs(), "abc\0V", 5), 0) << "the old fifth byte stays";
    b["NEXT"]->Setfs("xyz");
    b["T5"]->Setfs("123456789");
    // An overlong text fills all five bytes and spills nothing into NEXT.
    EXPECT_EQ(b["T5"]->fsBytes(), "12345") << "a full field has no terminator and reads stop at its end";
    EXPECT_EQ(b["T5"]->GetDataStr(), "12345");
    EXPECT_EQ(b["NEXT"]->fsBytes(), "xyz");

    // 12 characters do not fit in 10 slots: 9 are kept and the tenth slot, bytes 27..28, holds the
    // zero terminator.
    b["W"]->Setfu(u"abcdefghijkl");
    EXPECT_EQ(b["W"]->fu(), "abcdefghi");
    EXPECT_EQ(b.Record[9 + 18], 0) << "terminator after 9 characters";
    EXPECT_EQ(b.Record[9 + 19], 0);

    b["T5"]->SetDataString(QString::fromUtf16(u"\u20ACx\0yz", 5));
    EXPECT_EQ(b["T5"]->fsBytes(), QByteArray("\x80x")) << "Windows-1252, cut at the zero character";
}

TEST(FieldValues, DisplayTextsAndNumbers)
{
    Bound b(test::AllTypesStructure());
    b["DBL"]->SetFieldInfo([&] {
        TFieldInfo info = b["DBL"]->FieldInfo();
        info.fiField.ofDecimal = 1;
        return info;
    }());
    // The display of a double follows the field's decimals, which were changed to 1 just above.
    b["DBL"]->Setfe(-2.5);
    EXPECT_EQ(b["DBL"]->GetDataStr(), "-2.5");
    b["RE"]->Setfr(3.14159);
    EXPECT_EQ(b["RE"]->GetDataStr(), "3.142");
    b["NOTE"]->Setfm({ 5, 0, 0, 0 });
    // The memo display depends on its third member only when the size member is non-zero.
    EXPECT_EQ(b["NOTE"]->GetDataStr(), "(None)") << "kind ignored while the size is 0";
    b["NOTE"]->Setfm({ 5, 0, 58, 40 });
    EXPECT_EQ(b["NOTE"]->GetDataStr(), "(JPEG)");
    b["DAY"]->Setfd({ 2021, 3, 5 });
    // Dates display as month-day-year.
    EXPECT_EQ(b["DAY"]->GetDataStr(), "03-05-2021");
    b["OK"]->Setflog(true);
    EXPECT_EQ(b["OK"]->GetDataStr(), "True");
    b["SI"]->Setfi(-300);
    EXPECT_EQ(b["SI"]->GetDataStr(), "-300");
    EXPECT_EQ(b["SI"]->GetDataValue(), -300.0);
    b["CH"]->Setfc('Q');
    EXPECT_EQ(b["CH"]->GetDataStr(), "Q");
    EXPECT_EQ(b["NOTE"]->GetDataValue(), 0.0);
    EXPECT_EQ(b["OK"]->GetDataValue(), 1.0);
}

TEST(FieldValues, ValueCarriesDataNeverAddresses)
{
    Bound b(test::AllTypesStructure());
    b["NAME"]->Setfs("Tom");
    // 300 in a one-byte field keeps the low 8 bits: 300 - 256 = 44.
    b["BY"]->SetValue(int64_t(300));
    // Fractions round half to even, so 2.5 gives 2 and -7.5 gives -8.
    b["WO"]->SetValue(2.5);
    b["LI"]->SetValue(-7.5);
    b["DBL"]->SetValue(2.5);
    b["OK"]->SetValue(int64_t(4));
    b["DAY"]->SetValue(TODFDate { 1999, 12, 31 });
    b["NOTE"]->SetValue(TMemoField { 1, 0, 58, 20 });
    b["WIDE"]->SetValue(QStringLiteral("wide"));
    // SI was zero in the fresh record and stays zero after this call.
    b["SI"]->SetValue(QStringLiteral("12")); // a text does not go into a number field

    EXPECT_EQ(std::get<QByteArray>(b["NAME"]->Value()), "Tom");
    EXPECT_EQ(std::get<int64_t>(b["BY"]->Value()), 44) << "low 8 bits";
    EXPECT_EQ(std::get<int64_t>(b["WO"]->Value()), 2) << "halves to even";
    EXPECT_EQ(std::get<int64_t>(b["LI"]->Value()), -8);
    EXPECT_EQ(std::get<double>(b["DBL"]->Value()), 2.5);
    EXPECT_TRUE(std::get<bool>(b["OK"]->Value()));
    EXPECT_EQ(std::get<TODFDate>(b["DAY"]->Value()), (TODFDate { 1999, 12, 31 }));
    EXPECT_EQ(std::get<TMemoField>(b["NOTE"]->Value()), (TMemoField { 1, 0, 58, 20 }));
    EXPECT_EQ(ODFValueToNumber(b["NOTE"]->Value()), 0.0) << "a memo has no number";
    EXPECT_EQ(std::get<QString>(b["WIDE"]->Value()), "wide");
    EXPECT_EQ(std::get<int64_t>(b["SI"]->Value()), 0);

    b["NAME"]->SetValue(QByteArray("Anne"));
    EXPECT_EQ(b["NAME"]->GetDataStr(), "Anne");
}

TEST(FieldValues, AccessorsStayInsideTheRecord)
{
    // A one-byte text field at the very end of the record: wider accessors
    // read zeros past the end and write nothing there.
    auto s = std::make_unique<TODFStructure>();
    // A at byte 1 and LAST at byte 2 fill the 3-byte record exactly.
    s->Add(odfByte, QStringLiteral("A"), 0, 0);
    s->Add(odfString, QStringLiteral("LAST"), 1, 0);
    s->UpdatePosition();
    auto owned = std::make_unique<std::vector<uint8_t>>(3, 0);
    s->SetBuffer(owned->data(), owned->size());
    TStructItem* last = s->GetStructOfName(u"LAST");
    // The 8-byte write touches nothing, because only one byte of the field lies inside the record.
    last->Setfe(1e300);
    // Only the low byte 0xFF of -1 is stored; reading back gives 255, with the bytes past the end
    // taken as zero.
    last->Setfl(-1);
    EXPECT_EQ((*owned)[2], 0xFF);
    EXPECT_EQ(last->fl(), 0xFF);
    EXPECT_EQ(last->fe(), 0.0 + std::bit_cast<double>(uint64_t(0xFF)));
    last->Setfu(u"xyz"); // room for no character: only the terminator fits
    EXPECT_EQ(last->fu(), "");

    // A copy made from the descriptor alone has no buffer: its reads give null or zero and its
    // writes are dropped.
    TStructItem unbound(last->FieldInfo());
    EXPECT_EQ(unbound.fs(), nullptr);
    unbound.Setfs("abc");
    unbound.Setfl(5);
    EXPECT_EQ(unbound.fl(), 0);
    EXPECT_FALSE(unbound.Bound());
}

} // namespace mirelo
