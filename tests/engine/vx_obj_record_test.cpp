// The object record: writing and reading back, and hand-built records with the
// odd cases scene files hold.

#include "engine/testing/recording_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {

using testing::RecordOf;
using testing::TTestKind;

namespace {

// Builds records byte by byte.
class TRecordBuilder {
public:
    // Writes the header Read expects the caller to consume: a signed 16-bit id, then the kind
    // byte.
    TRecordBuilder& Header(int16_t id, uint8_t kind)
    {
        FWriter.Value<int16_t>(id);
        FWriter.U8(kind);
        return *this;
    }
    // The number of script lists that follow, before the property text.
    TRecordBuilder& Count(uint16_t n)
    {
        FWriter.U16(n);
        return *this;
    }
    // One stored list: code, u16 N, text bytes, zero byte.
    TRecordBuilder& List(uint8_t code, const QByteArray& text)
    {
        FWriter.U8(code);
        // The length counts the closing zero byte, so "x" is written with N=2.
        FWriter.U16(uint16_t(text.size() + 1));
        FWriter.Bytes(text);
        FWriter.U8(0);
        return *this;
    }
    // Length 0 with no text and no zero byte. The reader stores nothing for it.
    TRecordBuilder& EmptyList(uint8_t code)
    {
        FWriter.U8(code);
        FWriter.U16(0);
        return *this;
    }
    // The property text closes the record, with the same length rule as List but no code byte.
    TRecordBuilder& Text(const QByteArray& text)
    {
        FWriter.U16(uint16_t(text.size() + 1));
        FWriter.Bytes(text);
        FWriter.U8(0);
        return *this;
    }
    // No length prefix, so a record can promise more bytes than it holds.
    TRecordBuilder& Raw(const QByteArray& bytes)
    {
        FWriter.Bytes(bytes);
        return *this;
    }
    TRecordBuilder& U16(uint16_t v)
    {
        FWriter.U16(v);
        return *this;
    }
    const QByteArray& Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
    // Declared after FBytes so it binds to an array that is already constructed. Swapping the two
    // members would hand the writer an unconstructed array.
    TByteWriter FWriter{FBytes};
};

class ObjRecord : public ::testing::Test {
protected:
    testing::TRecordingRunner runner;
    TVXScene scene;

    void SetUp() override { scene.SetScriptRunner(&runner); }

    // Reads a record the way the scene reader does: the header first, then the
    // kind's Read. The stream ends up after the record.
    template<typename Kind = TTestKind>
    std::unique_ptr<Kind> ReadRecord(TMemoryStream& stream)
    {
        const int16_t id = stream.ReadValue<int16_t>();
        const uint8_t kind = stream.ReadU8();
        auto obj = std::make_unique<Kind>();
        obj->Read(&scene, nullptr, stream, 0);
        // Read does not fill id and style, so they are copied from the header just read.
        obj->FID = id;
        obj->FStyle = kind;
        return obj;
    }
    template<typename Kind = TTestKind>
    std::unique_ptr<Kind> ReadBytes(const QByteArray& bytes)
    {
        TMemoryStream stream(bytes);
        auto obj = ReadRecord<Kind>(stream);
        // Checks that the whole record was consumed, so a reader that stops early or reads past
        // its text fails here.
        EXPECT_EQ(stream.Position(), stream.Size());
        return obj;
    }
};

} // namespace

TEST_F(ObjRecord, WrittenRecordReadsBackByteForByte)
{
    TTestKind source;
    source.SetParent(&scene);
    source.FID = 7;
    source.FName = QStringLiteral("B\u00f3ng \u0110\u00e1"); // one character above 255
    source.FTextID = QStringLiteral("line with : colon and \u20ac sign");
    source.Fx = 10.25f;
    source.FWidth = 64;
    source.FHeight = 32;
    source.FHottrackColor = 0x00ABCDEF;
    source.FExtra = QStringLiteral("extra");
    // Three event slots and custom script 2 carry text beyond Latin-1, checking it survives the
    // round trip. Custom 1 stays empty.
    source.SetEventMacro(int32_t(TVXEventSlot::Click), std::make_unique<TMacroList>(QStringLiteral("Play(1)\r\nStop")));
    source.SetEventMacro(int32_t(TVXEventSlot::Proc), std::make_unique<TMacroList>(QStringLiteral("Go \u1ea1")));
    source.SetEventMacro(int32_t(TVXEventSlot::AnimationEnd), std::make_unique<TMacroList>(QStringLiteral("x := 1")));
    source.SetCustomMacro(2, std::make_unique<TMacroList>(QStringLiteral("custom two")));

    const QByteArray first = RecordOf(source);
    auto copy = ReadBytes(first);
    EXPECT_EQ(RecordOf(*copy), first);
    EXPECT_EQ(copy->FID, 7);
    EXPECT_EQ(copy->FStyle, TTestKind::KindCode);
    EXPECT_EQ(copy->FName, source.FName);
    EXPECT_EQ(copy->FTextID, source.FTextID);
    EXPECT_EQ(copy->FExtra, u"extra");
    ASSERT_NE(copy->EventMacro(int32_t(TVXEventSlot::Proc)), nullptr);
    EXPECT_EQ(copy->EventMacro(int32_t(TVXEventSlot::Proc))->Decode(), QStringLiteral("Go \u1ea1"));
    ASSERT_NE(copy->GetCustomMacroIndex(2), nullptr);
    EXPECT_EQ(copy->GetCustomMacroIndex(2)->Decode(), u"custom two");
    EXPECT_EQ(copy->GetCustomMacroIndex(1), nullptr);
    // The rectangle is rebuilt from position and size after reading: right 10.25 + 64 = 74.25,
    // bottom 32.
    EXPECT_EQ(copy->FLocalRect, (TRectF{10.25f, 0, 74.25f, 32}));
    EXPECT_TRUE(copy->DesignVisible);

    // Escapes are stored as text, characters up to 255 as one byte each.
    EXPECT_TRUE(first.contains("&#272#"));
    EXPECT_TRUE(first.contains("B\xf3ng"));
}

TEST_F(ObjRecord, ScriptsAreWrittenInTheFixedOrder)
{
    TTestKind source;
    // Every event slot plus two custom scripts gives 24 lists, each holding "s", so N is 2: one
    // byte and the zero.
    for (int32_t slot = 0; slot < EventSlotCount; ++slot)
        source.SetEventMacro(slot, std::make_unique<TMacroList>(QStringLiteral("s")));
    source.SetCustomMacro(1, std::make_unique<TMacroList>(QStringLiteral("c")));
    source.SetCustomMacro(2, std::make_unique<TMacroList>(QStringLiteral("c")));
    const QByteArray bytes = RecordOf(source);
    TByteReader reader(bytes);
    // Skips the three header bytes.
    reader.Skip(3);
    ASSERT_EQ(reader.U16(), 24);
    // The writer emits code 11 first, then 1 to 10, then 12 to 14, 23, 19 to 21 and 24 to 27, and
    // the custom scripts 101 and 102 last.
    const std::array<uint8_t, 24> order = {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 23, 19, 20, 21, 24, 25, 26, 27, 101, 102};
    for (uint8_t code : order) {
        EXPECT_EQ(reader.U8(), code);
        const uint16_t n = reader.U16();
        EXPECT_EQ(n, 2);
        reader.Skip(n);
    }
    // No read ran past the end of the record.
    EXPECT_FALSE(reader.Err());
}

TEST_F(ObjRecord, LengthZeroKeepsTheDefaultsAndRefreshesTheRectangle)
{
    // No scripts and a text length of 0: there is nothing to read after the count.
    const QByteArray bytes = TRecordBuilder().Header(-1, 200).Count(0).U16(0).Bytes();
    TMemoryStream stream(bytes);
    stream.ReadValue<int16_t>();
    stream.ReadU8();
    TTestKind obj;
    // Fx and Width are preset to show that, with no text, the fields keep their values and the
    // rectangle is still recomputed: left 5, right 5 + 10 = 15.
    obj.Fx = 5;
    obj.FWidth = 10;
    obj.Read(&scene, nullptr, stream, 0);
    EXPECT_EQ(obj.FName, u"Noname");
    EXPECT_TRUE(obj.FEnabled);
    EXPECT_EQ(obj.FLocalRect, (TRectF{5, 0, 15, 0}));
    EXPECT_EQ(obj.GetMacroListCount(), 0);
}

TEST_F(ObjRecord, OddScriptSectionsReadAsTheFormatSays)
{
    // Two lists under Click: the second wins. Codes 15 and 120 are no events and
    // no custom scripts of this kind: read and dropped, and the list after them
    // is still read. Code 101 is custom script 1; an empty list stores nothing.
    const QByteArray bytes = TRecordBuilder()
                                 .Header(2, 200)
                                 .Count(7)
                                 .List(1, "first")
                                 .List(15, "fifteen")
                                 .List(1, "second")
                                 .List(120, "one twenty")
                                 .List(101, "custom one")
                                 .EmptyList(13)
                                 .List(2, "move")
                                 .Text("Name:odd\r")
                                 .Bytes();
    auto obj = ReadBytes(bytes);
    ASSERT_NE(obj->EventMacro(int32_t(TVXEventSlot::Click)), nullptr);
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Click))->Decode(), u"second");
    ASSERT_NE(obj->EventMacro(int32_t(TVXEventSlot::Move)), nullptr);
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Hide)), nullptr);
    ASSERT_NE(obj->GetCustomMacroIndex(1), nullptr);
    EXPECT_EQ(obj->GetCustomMacroIndex(1)->Decode(), u"custom one");
    // Three scripts are stored: Click, Move and custom 1. Hide (13) stays empty.
    EXPECT_EQ(obj->GetMacroListCount(), 3);
    EXPECT_EQ(obj->FName, u"odd");

    // The base kind has no custom scripts: code 101 is dropped too.
    auto base = ReadBytes<TVXObjBase>(bytes);
    // The base keeps only Click and Move.
    EXPECT_EQ(base->GetMacroListCount(), 2);
}

TEST_F(ObjRecord, TextsThatDoNotCompileLeaveNoScript)
{
    const QByteArray bytes =
        TRecordBuilder().Header(-1, 200).Count(2).List(1, "bad !fail").List(2, "  \r\n ").Text("Name:x\r").Bytes();
    auto obj = ReadBytes(bytes);
    EXPECT_EQ(obj->GetMacroListCount(), 0);
}

TEST_F(ObjRecord, PropertyTextEscapesAndEnd)
{
    struct TCase {
        QByteArray text;
        QString name;
    };
    // An escape is "&#", decimal digits and a closing "#", so 243 becomes ó.
    const std::array<TCase, 6> cases = {{
        {"Name:B&#243#ng\r", QStringLiteral("B\u00f3ng")},
        {"Name:&#272;x\r", QStringLiteral("\u0110;x")},     // no closing "#": the next character stays
        {"Name:a&#0#b&#c\r", QStringLiteral("abc")},       // code 0 and no digits give nothing
        {"Name:\xe9t\xe9\r", QStringLiteral("\u00e9t\u00e9")}, // bytes are their own character codes
        {QByteArray("Name:A\0Name:B\r", 14), QStringLiteral("A")}, // the text ends at its zero byte
        {"Name:a\nText:b\r\nName:c", QStringLiteral("c")},  // any line break ends a line
    }};
    for (const TCase& c : cases) {
        // Each case is a record with no scripts and only the text under test.
        auto obj = ReadBytes(TRecordBuilder().Header(-1, 200).Count(0).Text(c.text).Bytes());
        EXPECT_EQ(obj->FName, c.name) << c.text.toStdString();
    }
}

TEST_F(ObjRecord, RecordsCutShortAreRefused)
{
    const QByteArray whole = TRecordBuilder().Header(-1, 200).Count(1).List(1, "click").Text("Name:x\r").Bytes();
    // Every cut from just after the header to one byte short must throw EReadError, whichever
    // field it splits.
    for (qsizetype cut = 3; cut < whole.size(); ++cut) {
        TMemoryStream stream(whole.left(cut));
        EXPECT_THROW(ReadRecord(stream), EReadError) << "cut at " << cut;
    }
    // Lengths that promise more than the record holds.
    const QByteArray bigCount = TRecordBuilder().Header(-1, 200).Count(60000).List(1, "x").Bytes();
    TMemoryStream s1(bigCount);
    EXPECT_THROW(ReadRecord(s1), EReadError);
    // The length promises 500 bytes but only six follow.
    const QByteArray bigText = TRecordBuilder().Header(-1, 200).Count(0).U16(500).Raw("Name:x").Bytes();
    TMemoryStream s2(bigText);
    EXPECT_THROW(ReadRecord(s2), EReadError);
}

TEST_F(ObjRecord, TooLongTextsAreRefusedBeforeAnythingIsWritten)
{
    TTestKind obj;
    obj.FTextID = QString(70000, u'a');
    TMemoryStream stream;
    // The length is checked before any byte goes out, so a failed write leaves the stream empty
    // rather than holding a partial record.
    EXPECT_THROW(obj.Write(stream), EWriteError);
    EXPECT_EQ(stream.Size(), 0);

    TTestKind scripted;
    // Each character above 255 is stored as a multi-byte escape, so 30000 of them overflow the
    // 16-bit length.
    scripted.SetEventMacro(int32_t(TVXEventSlot::Click), std::make_unique<TMacroList>(QString(30000, QChar(0x1ea1))));
    EXPECT_THROW(scripted.Write(stream), EWriteError);
    EXPECT_EQ(stream.Size(), 0);

    // The longest text that fits is written.
    TTestKind longest;
    // Sized so that the written text reaches MaxPropertyTextLength exactly, since TextID is
    // otherwise empty.
    longest.FTextID = QString(MaxPropertyTextLength - longest.PropertiesToText().size(), u'b');
    EXPECT_NO_THROW(longest.Write(stream));
    auto back = ReadBytes(stream.Bytes());
    EXPECT_EQ(back->FTextID, longest.FTextID);
}

} // namespace mirelo
