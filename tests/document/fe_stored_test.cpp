// The stored document: the block in its three current forms and the old
// forms, the format text and string form, templates from their three
// sources, the clipboard block, and malformed blocks that load nothing.

#include "doc_builders.h"
#include "document/fe_format_text.h"
#include "graphics/dex_builders.h"
#include "graphics/resource_file.h"
#include "platform/clipboard.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::AppendObject;
using test::AppendText;
using test::CharFormat;
using test::EndDocument;
using test::EndParagraph;
using test::SetU32At;
using test::U32At;
using test::WithFormatText;

// A document that supplies the data of linked objects from a map.
class TLinkedDocument : public TEditorInfo {
public:
    std::optional<QByteArray> ObjectGetData(const TObjectInfo& Info) override
    {
        const auto found = Data.find(Info.IDText());
        return found == Data.end() ? std::nullopt : std::optional<QByteArray>(found->second);
    }
    std::map<QString, QByteArray> Data;
};

// Returns the whole document's stored block, the bytes that Load below reads back.
QByteArray Block(TEditorInfo& info) { return info.eiBuffers->GetData(); }

// True only when LoadData accepts the block; the malformed cases below show that a refused block
// leaves the document's stored bytes as they were.
bool Load(TEditorInfo& info, const QByteArray& block) { return info.eiBuffers->LoadData(block); }

// A document with fonts, paragraphs, six objects and two links must load into a fresh document and
// write back exactly the bytes it was read from.
TEST(StoredDocument, RichDocumentsRoundTripByteForByte)
{
    TEditorInfo doc;
    test::BuildRichDocument(doc);
    const QByteArray block = Block(doc);
    // The identifier is little-endian, so 0x0701 is stored as the byte 0x01 followed by 0x07.
    EXPECT_EQ(uint16_t(uint8_t(block[0]) | (uint8_t(block[1]) << 8)), 0x0701);
    TEditorInfo read;
    ASSERT_TRUE(Load(read, block));
    EXPECT_EQ(read.eiBuffers->Text(), doc.eiBuffers->Text());
    EXPECT_EQ(read.eiObjects->Count(), 6);
    EXPECT_EQ(read.eiLinks->Count(), 2);
    EXPECT_EQ(read.eiLinks->Items(1)->Text(), QStringLiteral("Ghi chú <1>"));
    EXPECT_EQ(Block(read), block);
    EXPECT_EQ(read.eiBuffers->FormatText(), doc.eiBuffers->FormatText());
}

// Reads the 23-byte header field by field: identifier (2), buffer size (4), format text size (4),
// font count (2), paragraph count (2), text offset (4), object count (4) and the links flag (1).
TEST(StoredDocument, TheHeaderDescribesTheSections)
{
    TEditorInfo doc;
    test::BuildRichDocument(doc);
    const QByteArray block = Block(doc);
    TByteReader in(block);
    in.U16();
    EXPECT_EQ(in.U32(), doc.eiBuffers->BufferSize());
    const uint32_t textSize = in.U32();
    // The stored format text is UTF-8 and is followed by one terminating byte, so its size is the
    // UTF-8 length plus one.
    EXPECT_EQ(textSize, uint32_t(doc.eiBuffers->BuildFormatText().toUtf8().size() + 1));
    EXPECT_EQ(in.U16(), doc.eiFonts->Count());
    EXPECT_EQ(in.U16(), doc.eiParas->Count());
    // The text section starts straight after the header and the two tables, so its offset is 23
    // plus both table sizes.
    EXPECT_EQ(in.U32(), 23u + doc.eiFonts->Size() + doc.eiParas->Size());
    EXPECT_EQ(in.U32(), 6u);
    EXPECT_EQ(in.U8(), 1);
    // The links section is last: after the objects.
    const uint32_t linksAt = 23 + doc.eiFonts->Size() + doc.eiParas->Size() + textSize + doc.eiObjects->Size();
    EXPECT_EQ(uint32_t(block.size()), linksAt + doc.eiLinks->DataSize());
    // DocumentDataSize counts a single byte for the text section in place of the whole format
    // text.
    EXPECT_EQ(doc.eiBuffers->DocumentDataSize(), uint32_t(block.size()) - textSize + 1);
    // Without links: the flag is 0 and no section follows.
    doc.eiLinks->Clear();
    const QByteArray noLinks = Block(doc);
    // Offset 22 is the links flag, the last byte of the header.
    EXPECT_EQ(noLinks[22], 0);
    EXPECT_EQ(uint32_t(noLinks.size()), linksAt);
}

// A dtTemplate document writes identifier 0x0703 with only the header and tables; a dtUseTemplate
// document writes 0x0702.
TEST(StoredDocument, TemplateFormsCarryTablesOrTextOnly)
{
    TEditorInfo doc;
    test::BuildRichDocument(doc);
    doc.eiEditorType = dtTemplate;
    const QByteArray templ = Block(doc);
    EXPECT_EQ(templ[0], 0x03);
    // No text, objects or links follow the tables in a template block.
    EXPECT_EQ(uint32_t(templ.size()), 23 + doc.eiFonts->Size() + doc.eiParas->Size());
    doc.eiEditorType = dtUseTemplate;
    const QByteArray text = Block(doc);
    EXPECT_EQ(text[0], 0x02);

    // A document on a template: the template's tables, then the text.
    TEditorInfo user;
    user.eiEditorType = dtUseTemplate;
    ASSERT_TRUE(Load(user, templ));
    EXPECT_EQ(user.eiFonts->Count(), doc.eiFonts->Count());
    const int fonts = user.eiFonts->Count();
    // The text block is loaded second, so the fonts checked next must be the ones the template
    // block brought in.
    ASSERT_TRUE(Load(user, text));
    EXPECT_EQ(user.eiFonts->Count(), fonts); // a 0x0702 block keeps the tables
    EXPECT_EQ(user.eiBuffers->Text(), doc.eiBuffers->Text());
    EXPECT_EQ(Block(user), text);
    EXPECT_EQ(user.eiEditorType, dtUseTemplate); // loading does not change the type
}

// Loading a 0x0703 block into a document with text swaps in the block's tables and leaves the
// text, objects and links in place.
TEST(StoredDocument, ATemplateBlockReplacesOnlyTheTables)
{
    TEditorInfo doc;
    test::BuildRichDocument(doc);
    TEditorInfo other;
    other.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Courier New"), 30));
    other.eiEditorType = dtTemplate;
    const QByteArray templ = Block(other);
    const QString text = doc.eiBuffers->Text();
    const int32_t capacity = doc.eiBuffers->CurrentSize();
    ASSERT_TRUE(Load(doc, templ));
    // The template document has the default font plus Courier New, so two fonts replace the rich
    // document's own.
    EXPECT_EQ(doc.eiFonts->Count(), 2);
    EXPECT_EQ(doc.eiBuffers->Text(), text);
    // After the swap the buffer may be smaller than before, but it still holds the text plus two
    // more cells.
    EXPECT_GE(doc.eiBuffers->CurrentSize(), doc.eiBuffers->TextLength() + 2);
    EXPECT_LE(doc.eiBuffers->CurrentSize(), capacity);
    // The text's objects and links stay with it.
    EXPECT_EQ(doc.eiObjects->Count(), 6);
    EXPECT_EQ(doc.eiLinks->Count(), 2);
}

// Traces a small document through BuildFormatText and back through SetFormatText.
TEST(StoredDocument, FormatTextOfThePartsExample)
{
    TEditorInfo doc;
    // Adds fonts 1 to 3 after the default font 0, with heights 11, 12 and 13.
    for (int i = 1; i <= 3; ++i)
        doc.eiFonts->Add(std::make_unique<TFontItem>(CharFormat(QStringLiteral("F"), int16_t(10 + i))));
    AppendText(doc, QStringLiteral("a<b"), 0);
    EndParagraph(doc, 2, 1);
    AppendText(doc, QStringLiteral("c"), 3);
    // Each format change opens a "<f" tag, a literal "<" is written as "</>", a paragraph break is
    // written as "<p" with its two format bytes, and "<e" closes the text with the two cells after
    // it.
    EXPECT_EQ(doc.eiBuffers->BuildFormatText(), QStringLiteral("<f0>a</>b<p2:1><f3>c<e0:0>"));
    TEditorInfo back;
    back.eiBuffers->SetFormatText(QStringLiteral("<f0>a</>b<p2:1><f3>c<e0:0>"));
    // A "<p" tag reads back as CR LF, so "a<b" + break + "c" becomes six characters.
    EXPECT_EQ(back.eiBuffers->Text(), QStringLiteral("a<b\r\nc"));
    // The CR at 3 and the LF at 4 take the two numbers of <p2:1>; the "c" at 5 takes font 3.
    EXPECT_EQ(back.FormatBuffer()[3], 2);
    EXPECT_EQ(back.FormatBuffer()[4], 1);
    EXPECT_EQ(back.FormatBuffer()[5], 3);
}

// Checks that font numbers with the high bit set, ">" , a lone CR, a lone LF and Vietnamese text
// survive the string form.
TEST(StoredDocument, FormatTextKeepsMarksControlCharactersAndVietnamese)
{
    TEditorInfo doc;
    // 5 | 0x80 is 133, which is written out as "<f133>".
    AppendText(doc, QStringLiteral("đ"), 5 | 0x80);
    AppendText(doc, QStringLiteral(">Tiếng Việt"), 0);
    const char16_t loneCr = 13;
    doc.eiBuffers->InsertChar(&loneCr, 0, 1, doc.TextLength());
    // Gives the lone CR just inserted at the end its own format byte, 7.
    doc.FormatBuffer()[doc.TextLength() - 1] = 7;
    AppendText(doc, QStringLiteral("x\ny"), 2);
    EndDocument(doc, 4, 3);
    const QString text = doc.eiBuffers->BuildFormatText();
    // A ">" in the text is written as "<\>", and a lone CR or LF gets its own "<f" tag when its
    // format differs from the text around it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<f133>đ<f0><\\>Tiếng Việt<f7>\r<f2>x<f0>\n<f2>y<e4:3>"))) << qPrintable(text);
    TEditorInfo back;
    back.eiBuffers->SetFormatText(text);
    EXPECT_EQ(back.eiBuffers->Text(), doc.eiBuffers->Text());
    // The loop runs to TextLength + 1 so that it also compares the two cells after the text, which
    // "<e" fills.
    for (int i = 0; i <= doc.TextLength() + 1; ++i)
        EXPECT_EQ(back.FormatBuffer()[i], doc.FormatBuffer()[i]) << i;
}

// Each case pairs a format text with the plain text SetFormatText must produce from it; a bad tag
// is never a failure.
TEST(StoredDocument, MalformedTagsReadLeniently)
{
    struct Case {
        const char* Source;
        const char* Text;
    };
    const Case cases[] = {
        { "<xyz", "xyz" },
        { "a<", "a" },
        { "<f>b", "b" },
        { "<p5>c", "\r\nc" },
        { "<f9c", "" }, // a tag without its ">" runs to the end
        { "a<e0:0>b<p1:1>c", "a" }, // nothing is stored after the terminator
        { "<j3><j4>", "\x01\x01" },
    };
    // A fresh document for each case, so no text from one case carries into the next.
    for (const Case& c : cases) {
        TEditorInfo doc;
        doc.eiBuffers->SetFormatText(QString::fromUtf8(c.Source));
        EXPECT_EQ(doc.eiBuffers->Text(), QString::fromUtf8(c.Text)) << c.Source;
    }
    // A number too large for a format byte keeps only its low byte, so 300 becomes 44, and the
    // field "x" that is not a number reads as 0.
    const TFormatTextContent parsed = ParseFormatText(QStringLiteral("<p300:x>"));
    ASSERT_EQ(parsed.Formats.size(), 2u);
    EXPECT_EQ(parsed.Formats[0], 300 & 0xFF);
    EXPECT_EQ(parsed.Formats[1], 0);
}

// A document with no text still stores the two cells after its end, and the paragraph format held
// there must survive.
TEST(StoredDocument, EmptyDocumentsKeepTheirParagraphFormat)
{
    TEditorInfo doc;
    // An empty document gives an empty format text, and setting an empty format text leaves no
    // text at all.
    EXPECT_EQ(doc.eiBuffers->BuildFormatText(), QString());
    doc.eiBuffers->SetFormatText(QString());
    EXPECT_EQ(doc.TextLength(), 0);
    // Two paragraph formats are added after the default one, so 1 and 2 are valid paragraph
    // numbers for the end cells.
    doc.eiParas->Add(TParagraphItem::InitFrom(TParagraphItem::DefaultFormat()));
    doc.eiParas->Add(TParagraphItem::InitFrom(TParagraphItem::DefaultFormat()));
    EndDocument(doc, 2, 1);
    // With no text, only the font tag and the terminator tag carrying 2 and 1 are written.
    EXPECT_EQ(doc.eiBuffers->BuildFormatText(), QStringLiteral("<f2><e2:1>"));
    TEditorInfo read;
    ASSERT_TRUE(Load(read, Block(doc)));
    EXPECT_EQ(read.TextLength(), 0);
    // With text length 0 the end cells are 0 and 1, so they hold the 2 and 1 from EndDocument.
    EXPECT_EQ(read.FormatBuffer()[0], 2);
    EXPECT_EQ(read.FormatBuffer()[1], 1);
}

// FormatText writes objects and links into the text itself; read back, the objects take their data
// from the host's map.
TEST(StoredDocument, StringFormCarriesObjectsAndLinksSafely)
{
    TLinkedDocument doc;
    test::BuildRichDocument(doc);
    const QString form = doc.eiBuffers->FormatText();
    // The link target "page2>x" shows up with its ">" escaped as "<\>".
    EXPECT_TRUE(form.contains(QStringLiteral("page2<\\>x"))) << qPrintable(form);
    // Objects described in text take their data from the host.
    TLinkedDocument back;
    // Names each object "obj<i>" and gives the host the bytes its record writes from byte 200 on,
    // keyed by that name.
    for (int i = 0; i < doc.eiObjects->Count(); ++i) {
        TObjectItem* obj = doc.eiObjects->GetObject(i);
        obj->SetIDText(QStringLiteral("obj%1").arg(i));
        QByteArray stored;
        TByteWriter out(stored);
        obj->WriteTo(out);
        back.Data[obj->Info.IDText()] = stored.mid(200);
    }
    back.eiBuffers->SetFormatText(doc.eiBuffers->FormatText());
    EXPECT_EQ(back.eiBuffers->Text(), doc.eiBuffers->Text());
    ASSERT_EQ(back.eiObjects->Count(), 6);
    EXPECT_EQ(back.eiObjects->GetObject(0)->Info.oiWidth, doc.eiObjects->GetObject(0)->Info.oiWidth);
    // The fifth object is the text box, and its text, including " > ", comes back intact.
    EXPECT_EQ(dynamic_cast<TTextObject&>(*back.eiObjects->GetObject(4)).Text(), QStringLiteral("Ô chữ: a > b"));
    ASSERT_EQ(back.eiLinks->Count(), 2);
    EXPECT_EQ(back.eiLinks->Items(0)->Info.Target(), QStringLiteral("page2>x"));
    // A comment comes back as a link without a target or text.
    EXPECT_EQ(back.eiLinks->Items(1)->Text(), QString());
    // A comment is told apart from a link by ikData being -3.
    EXPECT_EQ(back.eiLinks->Items(1)->Info.ikData, -3);
}

// Checks that the "<o" and "<h" records inside a stored block's format text create objects and
// links during LoadData.
TEST(StoredDocument, ObjectAndLinkRecordsOfTheFormatTextAreMade)
{
    // A document whose object and link travel as "<o" and "<h" records of
    // its format text, the object's data with the host.
    TLinkedDocument source;
    AppendText(source, QStringLiteral("Nghe "), 0);
    TObjectItem* voice
        = AppendObject(source, std::make_unique<TSoundObject>(&source, 0, nullptr, QByteArray("giọng đọc")));
    ASSERT_TRUE(voice);
    voice->SetIDText(QStringLiteral("voice"));
    AppendText(source, QStringLiteral(" rồi đọc"), 0);
    // Puts a link on the first three characters with target "page2" and data 7, which the reads
    // below must return.
    source.eiLinks->SetHyperLinkAt(0, 3, QStringLiteral("page2"), 7, {});
    const QString form = source.eiBuffers->FormatText();
    ASSERT_TRUE(form.contains(QStringLiteral("<o"))) << qPrintable(form);
    ASSERT_TRUE(form.contains(QStringLiteral("<h"))) << qPrintable(form);

    // Each read goes into a fresh document whose host supplies the sound data under the ID
    // "voice".
    auto reader = [] {
        auto doc = std::make_unique<TLinkedDocument>();
        doc->Data[QStringLiteral("voice")] = QByteArray("giọng đọc");
        return doc;
    };
    {
        // No sections: the records alone make the object and the link.
        TLinkedDocument bare;
        AppendText(bare, QStringLiteral("x"), 0);
        // WithFormatText swaps the block's format text for the string form; the bare block has
        // zero objects and the links flag at 0.
        const QByteArray block = WithFormatText(Block(bare), form);
        ASSERT_EQ(U32At(block, 18), 0u);
        ASSERT_EQ(block[22], 0);
        auto read = reader();
        ASSERT_TRUE(Load(*read, block));
        EXPECT_EQ(read->eiBuffers->Text(), source.eiBuffers->Text());
        ASSERT_EQ(read->eiObjects->Count(), 1);
        // The text's object mark finds its object.
        const int32_t mark = int32_t(read->eiBuffers->Text().indexOf(QChar(1)));
        // The format cell under an object mark holds that object's ID, which ObjectByID resolves.
        TObjectItem* object = read->eiObjects->ObjectByID(read->eiBuffers->FormatBuffer()[mark]);
        ASSERT_TRUE(object);
        // An object made from a record is marked as linked, since its data comes from the host.
        EXPECT_TRUE(object->Info.oiLink);
        EXPECT_EQ(dynamic_cast<TSoundObject&>(*object).SoundData(), QByteArray("giọng đọc"));
        ASSERT_EQ(read->eiLinks->Count(), 1);
        EXPECT_EQ(read->eiLinks->Items(0)->Info.Target(), QStringLiteral("page2"));
        EXPECT_EQ(read->eiLinks->Items(0)->Info.ikData, 7);
        // It reads as the string form does.
        auto fromForm = reader();
        fromForm->eiBuffers->SetFormatText(form);
        // Loading the records and calling SetFormatText must leave the two documents identical
        // byte for byte.
        EXPECT_EQ(Block(*read), Block(*fromForm));
    }
    {
        // With sections: the records' object and link come first, then the
        // sections' own.
        QByteArray block = WithFormatText(Block(source), form);
        // The source block has its own object section holding one object.
        ASSERT_EQ(U32At(block, 18), 1u);
        auto read = reader();
        ASSERT_TRUE(Load(*read, block));
        // The object from the record comes first and is linked; the object from the section
        // follows and is not.
        ASSERT_EQ(read->eiObjects->Count(), 2);
        EXPECT_TRUE(read->eiObjects->GetObject(0)->Info.oiLink);
        EXPECT_FALSE(read->eiObjects->GetObject(1)->Info.oiLink);
        ASSERT_EQ(read->eiLinks->Count(), 2);
        EXPECT_EQ(read->eiLinks->Items(0)->Info.Target(), QStringLiteral("page2"));
        EXPECT_EQ(read->eiLinks->Items(1)->Info.Target(), QStringLiteral("page2"));
        // A block the document refuses makes nothing from its records.
        block.chop(1);
        TLinkedDocument kept;
        AppendText(kept, QStringLiteral("unchanged"), 0);
        EXPECT_FALSE(Load(kept, block));
        EXPECT_EQ(kept.eiObjects->Count(), 0);
        EXPECT_EQ(kept.eiLinks->Count(), 0);
        EXPECT_EQ(kept.eiBuffers->Text(), QStringLiteral("unchanged"));
    }
}

// Whatever data size a text box has stored, reading goes past its data correctly, and writing
// stores the true size again.
TEST(StoredDocument, ATextBoxStoredWithAnyDataSizeKeepsTheObjectsAfterIt)
{
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    const QByteArray good = Block(rich);
    // The text box is the fifth object, the equation after it the last.
    ASSERT_EQ(rich.eiObjects->GetObject(4)->Info.oiStyle, kObjTextBox);
    ASSERT_EQ(rich.eiObjects->GetObject(5)->Info.oiStyle, kObjEquation);
    // sizeAt is the offset of the fifth object's stored oiSize field inside the block.
    const int sizeAt = test::StoredObjectSizeAt(rich, good, 4);
    const uint32_t stored = U32At(good, sizeAt);
    ASSERT_EQ(stored, rich.eiObjects->GetObject(4)->Info.oiSize);
    // Tries zero, one under, one over and the largest 32-bit value; each must load the same six
    // objects and both links.
    for (uint32_t oiSize : { 0u, stored - 1, stored + 1, 0xFFFFFFFFu }) {
        QByteArray block = good;
        SetU32At(block, sizeAt, oiSize);
        TEditorInfo read;
        ASSERT_TRUE(Load(read, block)) << oiSize;
        ASSERT_EQ(read.eiObjects->Count(), 6) << oiSize;
        EXPECT_EQ(dynamic_cast<TTextObject&>(*read.eiObjects->GetObject(4)).Text(), QStringLiteral("Ô chữ: a > b"));
        EXPECT_EQ(read.eiObjects->GetObject(4)->Info.oiSize, stored) << oiSize;
        EXPECT_EQ(read.eiObjects->GetObject(5)->Info.oiStyle, kObjEquation) << oiSize;
        EXPECT_EQ(read.eiLinks->Count(), 2) << oiSize;
        // Written again, the block is the one first written.
        EXPECT_EQ(Block(read), good) << oiSize;
    }
}

// Only the low 16 bits of the object count at offset 18 are used, so values whose low half is 6
// load six objects.
TEST(StoredDocument, TheObjectTableTakesTheCountsLow16Bits)
{
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    const QByteArray good = Block(rich);
    ASSERT_EQ(U32At(good, 18), 6u);
    for (uint32_t count : { 0x00010006u, 0xFFFF0006u, 0x80000006u }) {
        QByteArray block = good;
        SetU32At(block, 18, count);
        TEditorInfo read;
        ASSERT_TRUE(Load(read, block)) << count;
        EXPECT_EQ(read.eiObjects->Count(), 6) << count;
        EXPECT_EQ(read.eiLinks->Count(), 2) << count;
    }
    // 0x00010001 is one object, not 65,537.
    TEditorInfo single;
    AppendText(single, QStringLiteral("a"), 0);
    AppendObject(single, std::make_unique<TSoundObject>(&single, 0, nullptr, QByteArray("snd")));
    single.eiLinks->SetHyperLinkAt(0, 1, QStringLiteral("after"), 0, {});
    QByteArray one = Block(single);
    ASSERT_EQ(U32At(one, 18), 1u);
    // Its low half is 1, so one sound object is read, and the link section is found straight after
    // it.
    SetU32At(one, 18, 0x00010001u);
    TEditorInfo read;
    ASSERT_TRUE(Load(read, one));
    ASSERT_EQ(read.eiObjects->Count(), 1);
    EXPECT_EQ(dynamic_cast<TSoundObject&>(*read.eiObjects->GetObject(0)).SoundData(), QByteArray("snd"));
    ASSERT_EQ(read.eiLinks->Count(), 1);
    EXPECT_EQ(read.eiLinks->Items(0)->Info.Target(), QStringLiteral("after"));
}

// The text is over 70,000 characters, more than a 16-bit count can hold, and must still load in
// full.
TEST(StoredDocument, LongTextsRoundTrip)
{
    TEditorInfo doc;
    QString text;
    for (int i = 0; i < 9000; ++i)
        text += QStringLiteral("Câu %1. ").arg(i);
    ASSERT_GT(text.size(), 70000);
    AppendText(doc, text, 0);
    EndParagraph(doc, 0, 1);
    AppendText(doc, QStringLiteral("end"), 0);
    TEditorInfo read;
    ASSERT_TRUE(Load(read, Block(doc)));
    EXPECT_EQ(read.eiBuffers->Text(), doc.eiBuffers->Text());
    // Position 10 lies in the long first paragraph, whose break was written with 0 and 1; its
    // alignment reads back as 1.
    EXPECT_EQ(read.eiParas->GetParaAlign(10), 1);
}

// Fills the object table with 255 sound objects; after that GetNewID returns 0.
TEST(StoredDocument, ManyObjectsReload)
{
    TEditorInfo doc;
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(AppendObject(doc, std::make_unique<TSoundObject>(&doc, 0, nullptr, QByteArray::number(i))));
    EXPECT_EQ(doc.eiObjects->GetNewID(), 0);
    // The link section is written after all 255 objects and must still be found when they are
    // read.
    doc.eiLinks->SetHyperLinkAt(3, 9, QStringLiteral("after the objects"), 1, {});
    const QByteArray block = Block(doc);
    TEditorInfo read;
    ASSERT_TRUE(Load(read, block));
    EXPECT_EQ(read.eiObjects->Count(), 255);
    ASSERT_EQ(read.eiLinks->Count(), 1);
    EXPECT_EQ(read.eiLinks->Items(0)->Info.Target(), QStringLiteral("after the objects"));
    EXPECT_EQ(Block(read), block);
}

// A block stored with empty font and paragraph tables still loads, with one default entry in each.
TEST(StoredDocument, AnEmptyTableStoredLoadsWithTheDefaultFormat)
{
    TEditorInfo doc;
    AppendText(doc, QStringLiteral("x"), 0);
    QByteArray block = Block(doc);
    // No font and no paragraph records.
    block.remove(23, 84 + 722);
    // Sets the font count at offset 10 and the paragraph count at 12 to zero.
    block[10] = block[11] = block[12] = block[13] = 0;
    TEditorInfo read;
    ASSERT_TRUE(Load(read, block));
    EXPECT_EQ(read.eiFonts->Count(), 1);
    EXPECT_EQ(read.eiParas->Count(), 1);
    EXPECT_EQ(read.eiBuffers->Text(), QStringLiteral("x"));
}

// Old forms

test::TOldFormBlock OldBlock(uint16_t id)
{
    // Two fonts, one paragraph format, six characters, and runs of {cell count, format} that cover
    // all eight cells, text plus its two end cells.
    test::TOldFormBlock old;
    old.Identifier = id;
    old.Fonts = { CharFormat(QStringLiteral("Times New Roman"), 14), CharFormat(QStringLiteral("Arial"), 9, 1) };
    old.Paras = { TParagraphItem::DefaultFormat() };
    old.Text = QStringLiteral("ab\r\ncd");
    old.Runs = { { 1, 1 }, { 1, 0 }, { 2, 0 }, { 1, 1 }, { 1, 1 }, { 2, 0 } };
    return old;
}

// Both old identifiers, 0x0501 and 0x0601, load their text, runs, objects and links, and are
// written back in the current form.
TEST(StoredDocument, OldFormsReadTheirRawTextAndRuns)
{
    for (uint16_t id : { 0x0501, 0x0601 }) {
        test::TOldFormBlock old = OldBlock(id);
        TSoundObject sound(nullptr, 1, nullptr, QByteArray("snd"));
        TByteWriter objects(old.Objects);
        sound.WriteTo(objects);
        old.ObjectCount = 1;
        THyperLinks links(nullptr);
        links.Add(std::make_unique<TLinkItem>(0, 3, QStringLiteral("old"), 2));
        TByteWriter section(old.Links);
        links.SaveTo(section);
        TEditorInfo doc;
        ASSERT_TRUE(Load(doc, old.Bytes())) << id;
        EXPECT_EQ(doc.eiBuffers->Text(), QStringLiteral("ab\r\ncd"));
        EXPECT_EQ(doc.eiFonts->Count(), 2);
        // The runs {1,1},{1,0},{2,0},{1,1},{1,1},{2,0} give 1, 0, 0 0, 1, 1, 0 0 over the eight
        // cells.
        const std::vector<int> expected { 1, 0, 0, 0, 1, 1, 0, 0 };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(doc.FormatBuffer()[i], expected[size_t(i)]) << i;
        EXPECT_EQ(doc.eiObjects->Count(), 1);
        ASSERT_EQ(doc.eiLinks->Count(), 1);
        EXPECT_EQ(doc.eiLinks->Items(0)->Info.Target(), QStringLiteral("old"));
        // Written again in the current form.
        const QByteArray current = Block(doc);
        // The high byte of the written identifier is 0x07, the current form.
        EXPECT_EQ(current[1], 0x07);
        TEditorInfo again;
        ASSERT_TRUE(Load(again, current));
        EXPECT_EQ(Block(again), current);
    }
}

// Five runs of 255 cells are far more than the eight cells of the buffer; loading fills what fits
// and drops the rest.
TEST(StoredDocument, OldFormRunsPastTheBufferAreCut)
{
    test::TOldFormBlock old = OldBlock(0x0601);
    old.Runs = { { 255, 1 }, { 255, 1 }, { 255, 1 }, { 255, 1 }, { 255, 1 } };
    TEditorInfo doc;
    ASSERT_TRUE(Load(doc, old.Bytes()));
    EXPECT_EQ(doc.FormatBuffer()[0], 1);
    // The cell at TextLength, the first one after the text, still takes format 1 from the runs.
    EXPECT_EQ(doc.FormatBuffer()[doc.TextLength()], 1);
}

// Templates

TEST(Templates, LoadFromFileBufferAndResourcePackage)
{
    TEditorInfo source;
    source.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), 20));
    source.eiParas->Add(TParagraphItem::InitFrom(TParagraphItem::DefaultFormat()));
    source.eiEditorType = dtTemplate;
    const QByteArray templ = Block(source);
    test::TempFolder dir;
    dir.Write(QStringLiteral("t.ftp"), templ);
    std::vector<test::TPackageEntry> entries(2);
    entries[0].Style = 2;
    entries[0].Name = "template";
    entries[0].Content = templ;
    entries[1].Style = 2;
    entries[1].Name = "short";
    // The second entry holds only the first 40 bytes, which is too short for the template's
    // tables.
    entries[1].Content = templ.left(40);
    dir.Write(QStringLiteral("GUI.rsf"), test::BuildResourcePackage(entries));
    TKRVResourceFile package(dir.File(QStringLiteral("GUI.rsf")));
    ASSERT_TRUE(package.IsValid());

    // The template has two fonts and two paragraph formats, and the text "kept" must survive each
    // load.
    auto check = [](TEditorInfo& doc) {
        EXPECT_EQ(doc.eiFonts->Count(), 2);
        EXPECT_EQ(doc.eiParas->Count(), 2);
        EXPECT_EQ(doc.eiBuffers->Text(), QStringLiteral("kept"));
    };
    {
        TEditorInfo doc;
        AppendText(doc, QStringLiteral("kept"), 1);
        EXPECT_EQ(doc.eiBuffers->LoadTemplate(dir.File(QStringLiteral("t.ftp"))), 1);
        check(doc);
    }
    {
        TEditorInfo doc;
        AppendText(doc, QStringLiteral("kept"), 1);
        EXPECT_EQ(doc.eiBuffers->LoadTemplateFromBuffer(
                      reinterpret_cast<const uint8_t*>(templ.constData()), int32_t(templ.size())),
            1);
        check(doc);
    }
    {
        TEditorInfo doc;
        AppendText(doc, QStringLiteral("kept"), 1);
        EXPECT_EQ(doc.eiBuffers->LoadTemplateFromResource(&package, 1), 1);
        check(doc);
        // Entry 2 is refused because its tables run past its 40 bytes; entry 7 does not exist, and
        // a null package is refused.
        EXPECT_EQ(doc.eiBuffers->LoadTemplateFromResource(&package, 2), 0); // its tables pass the entry
        EXPECT_EQ(doc.eiBuffers->LoadTemplateFromResource(&package, 7), 0);
        EXPECT_EQ(doc.eiBuffers->LoadTemplateFromResource(nullptr, 1), 0);
    }
}

// Sources that are refused return 0 and leave the document's two fonts as they were.
TEST(Templates, RefusedSourcesLeaveTheTables)
{
    TEditorInfo doc;
    doc.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), 20));
    test::TempFolder dir;
    TEditorInfo other;
    other.eiEditorType = dtUseTemplate;
    const QByteArray useTemplate = Block(other);
    // 23 zero bytes form a whole header but not a valid one; a 0x0702 block has no tables to
    // offer.
    dir.Write(QStringLiteral("short.ftp"), QByteArray(23, '\0'));
    dir.Write(QStringLiteral("uses.ftp"), useTemplate);
    EXPECT_EQ(doc.eiBuffers->LoadTemplate(dir.File(QStringLiteral("short.ftp"))), 0);
    EXPECT_EQ(doc.eiBuffers->LoadTemplate(dir.File(QStringLiteral("uses.ftp"))), 0);
    EXPECT_EQ(doc.eiBuffers->LoadTemplate(dir.File(QStringLiteral("missing.ftp"))), 0);
    EXPECT_EQ(doc.eiBuffers->LoadTemplateFromBuffer(nullptr, 100), 0);
    EXPECT_EQ(doc.eiFonts->Count(), 2);
    // An old normal block is accepted as a template.
    const QByteArray old = OldBlock(0x0601).Bytes();
    EXPECT_EQ(doc.eiBuffers->LoadTemplateFromBuffer(reinterpret_cast<const uint8_t*>(old.constData()), int32_t(old.size())), 1);
    // The old block's second font is Arial at height 9, so font 1 now comes from it.
    EXPECT_EQ(doc.eiFonts->GetFormatItem(1)->Format().ftHeight, 9);
}

// Malformed blocks

TEST(MalformedDocuments, LoadNothingLeaveTheDocumentAndLog)
{
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    const QByteArray good = Block(rich);
    const uint32_t tables = 23 + rich.eiFonts->Size() + rich.eiParas->Size();
    // Reads only three bytes of the format text size at offset 6; the fourth is taken as zero.
    const uint32_t textSize = uint32_t(uint8_t(good[6]) | (uint8_t(good[7]) << 8) | (uint8_t(good[8]) << 16));
    const uint32_t objectsEnd = tables + textSize + rich.eiObjects->Size();
    // Returns a copy of the good block with the given bytes written over it from the given offset.
    auto with = [&good](int offset, std::initializer_list<uint8_t> bytes) {
        QByteArray b = good;
        int i = offset;
        for (uint8_t v : bytes)
            b[i++] = char(v);
        return b;
    };
    struct Case {
        QString Name;
        QByteArray Bytes;
    };
    // The cuts end inside each section in turn, and the overwrites put impossible counts, sizes or
    // identifiers into header fields and into the first object's header.
    std::vector<Case> cases = {
        { QStringLiteral("empty"), QByteArray() },
        { QStringLiteral("header cut"), good.left(22) },
        { QStringLiteral("in the font table"), good.left(23 + 84 + 10) },
        { QStringLiteral("in the paragraph table"), good.left(tables - 1) },
        { QStringLiteral("in the format text"), good.left(tables + textSize - 1) },
        { QStringLiteral("in an object header"), good.left(tables + textSize + 100) },
        { QStringLiteral("in the objects' data"), good.left(objectsEnd - 1) },
        { QStringLiteral("before the links"), good.left(objectsEnd) },
        { QStringLiteral("in the links"), good.left(good.size() - 1) },
        { QStringLiteral("paragraph count 0xFFFF"), with(12, { 0xFF, 0xFF }) },
        { QStringLiteral("font count 0xFFFF"), with(10, { 0xFF, 0xFF }) },
        { QStringLiteral("format text size 0x7FFFFFFF"), with(6, { 0xFF, 0xFF, 0xFF, 0x7F }) },
        { QStringLiteral("object count 0x7FFFFFFF"), with(18, { 0xFF, 0xFF, 0xFF, 0x7F }) },
        { QStringLiteral("object count 4096"), with(18, { 0x00, 0x10 }) },
        { QStringLiteral("object data size past the data"), with(int(tables + textSize + 136), { 0xFF, 0xFF, 0xFF, 0x0F }) },
        { QStringLiteral("unknown identifier 0x0704"), with(0, { 0x04, 0x07 }) },
        { QStringLiteral("unknown identifier 0x0401"), with(0, { 0x01, 0x04 }) },
    };
    test::TOldFormBlock old = OldBlock(0x0601);
    const QByteArray oldGood = old.Bytes();
    cases.push_back({ QStringLiteral("old form: runs past the end"), oldGood.left(oldGood.size() - 1) });
    QByteArray oldText = oldGood;
    // Setting bytes 2 and 3 to 0xFF makes the old form's text run past the end of the data.
    oldText[2] = char(0xFF); // buffer size past the data
    oldText[3] = char(0xFF);
    cases.push_back({ QStringLiteral("old form: text past the data"), oldText });

    // Each case gets a document with text and a link, so a partial load would show up as a changed
    // block.
    for (const Case& c : cases) {
        TEditorInfo doc;
        AppendText(doc, QStringLiteral("unchanged"), 0);
        doc.eiLinks->SetHyperLinkAt(0, 3, QStringLiteral("kept"), 0, {});
        const QByteArray before = Block(doc);
        bool loaded = true;
        const QStringList lines = test::LinesOf([&] { loaded = Load(doc, c.Bytes); });
        EXPECT_FALSE(loaded) << qPrintable(c.Name);
        EXPECT_EQ(Block(doc), before) << qPrintable(c.Name);
        // The log line is checked only for non-empty blocks.
        if (!c.Bytes.isEmpty()) {
            ASSERT_EQ(lines.size(), 1) << qPrintable(c.Name);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("mirelo.document refused: document: "))) << qPrintable(lines[0]);
        }
    }
    // A null pointer with a nonzero length is refused too.
    EXPECT_FALSE(rich.eiBuffers->LoadData(nullptr, 10));
}

// Clipboard

class ClipboardTest : public ::testing::Test {
protected:
    // Selects from offset 17 to the fourth object mark, so the selection holds the picture, sound,
    // caption and drawing.
    void SetUp() override
    {
        test::BuildRichDocument(Source);
        // From "Đây" to the drawing: the picture, sound, caption and drawing marks.
        const QString text = Source.eiBuffers->Text();
        // After the loop, End is the index of the fourth character 1 in the text.
        End = int32_t(text.indexOf(QChar(1)));
        for (int k = 0; k < 3; ++k)
            End = int32_t(text.indexOf(QChar(1), End + 1));
        Source.eiSelecting = true;
        Source.eiSelStart = uint32_t(End + 1);
        Source.eiSelEnd = 17; // ends in either order; the larger one is not selected
        // Selecting from 17 up to End inclusive gives End - 17 + 1 characters.
        N = End - 17 + 1;
    }
    TEditorInfo Source;
    int32_t End = 0;
    int32_t N = 0;
};

// The clipboard block uses the stored header, carries every font and paragraph record, and has no
// links section.
TEST_F(ClipboardTest, TheBlockHoldsTheSelectionWithTheWholeTables)
{
    const QByteArray block = Source.eiBuffers->GetSelectionData();
    TByteReader in(block);
    EXPECT_EQ(in.U16(), 0x0701);
    // The buffer size counts two bytes for each of the N characters and two more for a terminator.
    EXPECT_EQ(in.U32(), uint32_t(N * 2 + 2));
    // In this block the field after the buffer size holds the selected length N.
    EXPECT_EQ(in.U32(), uint32_t(N));
    EXPECT_EQ(in.U16(), Source.eiFonts->Count());
    EXPECT_EQ(in.U16(), Source.eiParas->Count());
    EXPECT_EQ(in.U32(), 23 + Source.eiFonts->Size() + Source.eiParas->Size());
    const uint32_t marks = in.U32();
    EXPECT_EQ(marks, 4u);
    EXPECT_EQ(in.U8(), 0);
    Source.eiSelecting = false;
    // Without an active selection, GetSelectionData returns an empty block.
    EXPECT_TRUE(Source.eiBuffers->GetSelectionData().isEmpty());
}

// Pasting between "[" and "]" adds the four objects under new IDs and maps the fonts onto the
// target's font table.
TEST_F(ClipboardTest, PastingMapsFormatsAndObjectsIntoTheDocument)
{
    const QByteArray block = Source.eiBuffers->GetSelectionData();
    TEditorInfo target;
    AppendText(target, QStringLiteral("[]"), 0);
    TSoundObject existing(&target, 1, nullptr, std::nullopt);
    target.eiObjects->AddNewObject(std::make_unique<TSoundObject>(&target, 0, nullptr, std::nullopt));
    const TCharFormat defaultFont = target.eiFonts->GetFormatItem(0)->Format();
    target.eiIndex = 1;
    // InsertDataFrom returns the number of characters it inserted, here N.
    const uint32_t n = target.eiBuffers->InsertDataFrom(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()));
    EXPECT_EQ(n, uint32_t(N));
    EXPECT_EQ(target.eiBuffers->Text(), QStringLiteral("[") + Source.eiBuffers->Text().mid(17, N) + u']');
    // The target already has one object, and the four pasted ones make five.
    EXPECT_EQ(target.eiObjects->Count(), 5);
    // The pasted marks carry the new IDs; item 0 keeps its format.
    for (int i = 1; i <= N; ++i)
        if (target.TextBuffer()[i] == 1)
            EXPECT_NE(target.eiObjects->ObjectByID(target.FormatBuffer()[i]), nullptr);
    EXPECT_TRUE(target.eiFonts->GetFormatItem(0)->CompareWithAttr(defaultFont));
    // GetCompatibleFont finds the Arial 12 entry the paste added; a positive index means it is not
    // the default font 0.
    const int bold = target.eiFonts->GetCompatibleFont(CharFormat(QStringLiteral("Arial"), 12, 1, 0x0000C0));
    EXPECT_GT(bold, 0);
    EXPECT_EQ(target.FormatBuffer()[1], bold); // "Đây" was in the Arial format
}

// A template identifier, a block one byte short, and a null pointer each insert nothing and leave
// the text and fonts unchanged.
TEST_F(ClipboardTest, RefusedBlocksChangeNothing)
{
    QByteArray block = Source.eiBuffers->GetSelectionData();
    TEditorInfo target;
    AppendText(target, QStringLiteral("same"), 0);
    QByteArray templ = block;
    templ[0] = 0x03;
    EXPECT_EQ(target.eiBuffers->InsertDataFrom(reinterpret_cast<const uint8_t*>(templ.constData()), size_t(templ.size())), 0u);
    EXPECT_EQ(target.eiBuffers->InsertDataFrom(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size() - 1)), 0u);
    EXPECT_EQ(target.eiBuffers->InsertDataFrom(nullptr, 0), 0u);
    EXPECT_EQ(target.eiBuffers->Text(), QStringLiteral("same"));
    EXPECT_EQ(target.eiFonts->Count(), 1);
}

// The block goes to the system clipboard under the editor's own format; the plain text put there
// has no object marks.
TEST_F(ClipboardTest, CopyAndPasteThroughTheSystemClipboard)
{
    Source.eiBuffers->CopyToClipboard();
    EXPECT_TRUE(platform::ClipboardHasFormat(TEditorBuffer::ClipboardFormatName()));
    EXPECT_FALSE(platform::ClipboardText().contains(QChar(1)));
    TEditorInfo target;
    EXPECT_TRUE(target.eiBuffers->CanPaste());
    EXPECT_EQ(target.eiBuffers->PasteFromClipboard(), uint32_t(N));
    EXPECT_EQ(target.eiObjects->Count(), 4);
    // Plain text pastes with the font in effect at the caret.
    platform::ClipboardSetData(QStringLiteral("other"), {}, QStringLiteral("chữ"));
    TEditorInfo plain;
    AppendText(plain, QStringLiteral("ab"), 0);
    plain.FormatBuffer()[1] = 3;
    plain.eiIndex = 1;
    EXPECT_EQ(plain.eiBuffers->PasteFromClipboard(), 3u);
    EXPECT_EQ(plain.eiBuffers->Text(), QStringLiteral("achữb"));
    // The pasted "chữ" takes format 3, the format of the cell at the caret.
    EXPECT_EQ(plain.FormatBuffer()[1], 3);
}

} // namespace
} // namespace mirelo

namespace mirelo {
namespace {

// Builds a 0x0702 block by hand: no tables, the text "ab", then a raw format byte for each
// character in place of a format text.
TEST(Clipboard, BlocksOfADocumentOnATemplateKeepTheirFormatBytes)
{
    // Header, no tables, "ab" and its terminator, no objects, the format bytes.
    QByteArray block;
    TByteWriter w(block);
    w.U16(0x0702);
    // 6 bytes of buffer: two UTF-16 characters plus the terminator.
    w.U32(6);
    w.U32(2);
    w.U16(5); // counts of the template's tables, which are not stored
    w.U16(3);
    // The text offset is 23 because no tables follow the header.
    w.U32(23);
    w.U32(0);
    w.U8(0);
    w.U16(u'a');
    w.U16(u'b');
    w.U16(0);
    w.U8(4);
    w.U8(0x82);
    TEditorInfo doc;
    // The format bytes are pasted as they are, 4 and 0x82, with no mapping onto the font table,
    // which stays at one font.
    EXPECT_EQ(doc.eiBuffers->InsertDataFrom(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size())), 2u);
    EXPECT_EQ(doc.eiBuffers->Text(), QStringLiteral("ab"));
    EXPECT_EQ(doc.FormatBuffer()[0], 4);
    EXPECT_EQ(doc.FormatBuffer()[1], 0x82);
    EXPECT_EQ(doc.eiFonts->Count(), 1);
}

} // namespace
} // namespace mirelo
