// The picture worksheet: its data (written and read back byte for byte, old
// forms, refused blocks), its items and fields, embedded exercises, drawing
// order, scrolling, pointer input, sentences and scores.

#include "exercise/exer_complex.h"

#include "document/wave_items.h"
#include "exercise/exer_arranger.h"
#include "exercise/exer_qas.h"
#include "exercise_test_support.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/ui_timer.h"

#include <QStringList>

#include <cstring>
#include <functional>
#include <memory>

namespace mirelo {
namespace {

using Type = TExerComplexItemType;
using test::MakeBitmap;
using test::MakeDib;
using test::TempFolder;

// A w x h picture at scale 1, in strips of at most 1024 pixels.
std::unique_ptr<TLargeImage> Picture(int32_t w, int32_t h, int32_t limit = TExerComplexModel::kStripLimit)
{
    // Opaque pixels with x * 7 mod 256 in the green byte and y mod 256 in the blue byte, so that
    // rows and strips differ and a byte-for-byte comparison can tell them apart.
    auto bm = MakeBitmap(w, h, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 7 % 256) << 8 | uint32_t(y % 256); });
    // The limit caps the size of each strip: Picture(1, 300, 1) gives one strip per row, 300 in
    // all.
    auto picture = std::make_unique<TLargeImage>(limit);
    picture->SplitFromBitmap(*bm);
    return picture;
}

// The fixed-width header of an embedded arranging exercise, then its data.
QString ArrangerText(const QString& font, const QString& start, const QString& numberColor, const QString& data)
{
    // L, the name, size 12, bold, text colour, numbers shown, start, number
    // colour, lines shown, line colour, bar colour.
    return QStringLiteral("%1").arg(font.size(), 3, 10, QChar(u'0')) + font + QStringLiteral("012001$00000080001")
        + start + numberColor + QStringLiteral("001$00C0C0C0$00CB6C00") + data;
}

// The same for an embedded question list.
QString QAText(const QString& numberColor, const QString& data)
{
    // Characters 9 to 17 hold a nine-character colour, which
    // MalformedEmbeddedHeadersLeaveTheirItemOut overwrites. The number colour goes into the fixed
    // header, and the question data follows it.
    return QStringLiteral("000012000$00000000000001%1030").arg(numberColor) + data;
}

// Fixture for the worksheet tests. Each test gets manual timers, created after the base SetUp and
// destroyed before the base TearDown.
class Worksheet : public test::ExerciseTest {
protected:
    void SetUp() override
    {
        test::ExerciseTest::SetUp();
        FTimers = std::make_unique<platform::TManualTimers>();
    }
    void TearDown() override
    {
        FTimers.reset();
        test::ExerciseTest::TearDown();
    }

    // Sets no synth, only the family "Synth". That family is the name the data header writes: six
    // bytes with its zero in DataRoundTripsByteForByte.
    static std::unique_ptr<TExerComplexModel> Make(float w = 200, float h = 100)
    {
        auto m = std::make_unique<TExerComplexModel>(TRectF { 0, 0, w, h });
        m->Font().SetFamily(QStringLiteral("Synth"));
        return m;
    }

    // A worksheet with a 120 x 300 picture and one item of every field kind.
    static QByteArray SampleData()
    {
        // The 120 x 300 picture fits in one strip, which the header check in
        // DataRoundTripsByteForByte reads as a strip count of 1.
        auto m = Make();
        m->SetPicture(Picture(120, 300));
        m->AddItem({ 10, 10, 60, 24 }, QStringLiteral("go\\went"), Type::diEdit, 1);
        m->AddItem({ 10, 30, 26, 46 }, QStringLiteral("1#2"), Type::diCheck, 0);
        m->AddItem({ 10, 50, 90, 64 }, QStringLiteral("red\\`blue\\green"), Type::diList, 0);
        // The high half of the data (0x10) is the line height in points, as
        // FieldsTakeTheWorksheetsSettings shows for 0x18.
        m->AddItem({ 10, 70, 110, 110 }, QStringLiteral("Tôi đi học."), Type::diMulti, 0x00100001);
        m->AddItem({ 10, 120, 40, 134 }, QStringLiteral("cat"), Type::diUnderline, 0);
        m->AddItem({ 10, 140, 40, 154 }, QStringLiteral("a"), Type::diLeftConnect, 0);
        m->AddItem({ 80, 140, 110, 154 }, QStringLiteral("a"), Type::diRightConnect, 0);
        // A tracking text in the name:start-end form that SentenceSpans parses.
        m->AddItem({ 0, 160, 120, 200 }, QStringLiteral("t:1000-2000"), Type::diTrack, 0);
        m->AddItem({ 0, 210, 50, 240 }, QString(), Type::diSpace, 0);
        // Each record is 23 bytes plus its text, after a 23-byte header, the name and the picture.
        return m->GetDataBuffer(100);
    }

    std::unique_ptr<platform::TManualTimers> FTimers;
};

// --- the data -----------------------------------------------------------------

TEST_F(Worksheet, DataRoundTripsByteForByte)
{
    const QByteArray data = SampleData();
    ASSERT_FALSE(data.isEmpty());
    auto m = Make();
    // Reading back gives nine items, four of which make children.
    ASSERT_TRUE(m->SetDataBuffer(data));
    EXPECT_EQ(m->ItemCount(), 9);
    EXPECT_EQ(m->Children().Count(), 4);
    EXPECT_EQ(m->Fontname(), QStringLiteral("Synth"));
    EXPECT_EQ(m->GetItem(3)->frText, QStringLiteral("Tôi đi học."));
    // Writing again gives the identical bytes.
    EXPECT_EQ(m->GetDataBuffer(100), data);

    // Header fields, and the size rule: 23 + name + picture + records.
    TByteReader r(data);
    // Header layout: 6 signature bytes, then the total size at 6, the picture size at 10, the item
    // count at 14, a byte at 16, a 16-bit field at 17, the name length at 19, the strip count at
    // 21 (0 means a DEX block) and the scale at 22, which makes 23 bytes before the name.
    r.Skip(6);
    EXPECT_EQ(r.U32(), uint32_t(data.size()));
    const uint32_t pictureSize = r.U32();
    EXPECT_EQ(r.U16(), 9);
    // These two fields are read only to move past them.
    r.U8();
    r.U16();
    EXPECT_EQ(r.U16(), 6); // "Synth" and its zero byte
    EXPECT_EQ(r.U8(), 1); // one strip
    EXPECT_EQ(r.U8(), 1);
    uint32_t records = 0;
    for (int32_t i = 0; i < m->ItemCount(); ++i)
        records += m->GetItem(i)->GetSize();
    // The total is 23 header bytes, 6 name bytes, the picture and every record.
    EXPECT_EQ(uint32_t(data.size()), 23 + 6 + pictureSize + records);
}

TEST_F(Worksheet, ItemRecordsAre23BytesAndTheText)
{
    TExerComplexItem empty(nullptr);
    // A record with no text is the fixed 23 bytes: a type byte, four 32-bit region edges, 32-bit
    // data and a 16-bit text size.
    EXPECT_EQ(empty.GetSize(), 23u);
    TExerComplexItem ab(nullptr);
    ab.SetText(QStringLiteral("ab"));
    EXPECT_EQ(ab.frTextSize, 6);
    // 23 + 6 = 29 bytes for "ab".
    EXPECT_EQ(ab.GetSize(), 29u);

    auto m = Make();
    m->SetPicture(Picture(20, 20));
    const QByteArray bare = m->GetDataBuffer(100);
    m->AddItem({ 1, 2, 3, 4 }, QString(), Type::diSpace, 0);
    m->AddItem({ 1, 2, 3, 4 }, QStringLiteral("ab"), Type::diSpace, 0);
    // The buffer grows by exactly 23 + 29 for the two records.
    EXPECT_EQ(m->GetDataBuffer(100).size(), bare.size() + 23 + 29);
    auto read = Make();
    ASSERT_TRUE(read->SetDataBuffer(bare));
    // Data written before any item was added reads back with no items.
    EXPECT_EQ(read->ItemCount(), 0);
}

TEST_F(Worksheet, NoPictureGivesNoData)
{
    auto m = Make();
    m->AddItem({ 1, 2, 3, 4 }, QStringLiteral("x"), Type::diEdit, 0);
    // Without a picture nothing is written, and saving to a file fails.
    EXPECT_TRUE(m->GetDataBuffer(100).isEmpty());
    TempFolder dir;
    EXPECT_FALSE(m->SaveToFile(dir.File(QStringLiteral("w.dat"))));
}

TEST_F(Worksheet, OldSignatureReadsTheSameAndOthersAreRefused)
{
    QByteArray data = SampleData();
    // Only the first five bytes are changed, so the sixth stays as written.
    data.replace(0, 5, "WQXDF");
    auto m = Make();
    ASSERT_TRUE(m->SetDataBuffer(data));
    EXPECT_EQ(m->ItemCount(), 9);

    // Each of these differs from both accepted signatures in a letter, in case, or in its sixth
    // byte. A refused buffer keeps the nine items and the picture already loaded.
    for (const char* sig : { "KRVDX", "krvdf", "KRVD\0", "WQXDFF" }) {
        QByteArray bad = SampleData();
        bad.replace(0, 6, QByteArray(sig, 6));
        EXPECT_FALSE(m->SetDataBuffer(bad)) << sig;
        EXPECT_EQ(m->ItemCount(), 9) << sig;
        EXPECT_NE(m->Picture(), nullptr);
    }
}

TEST_F(Worksheet, MalformedBlocksLoadNothingAndChangeNothing)
{
    const QByteArray good = SampleData();
    // Copies the good data and overwrites consecutive bytes from offset.
    const auto patched = [&good](int offset, std::initializer_list<int> bytes) {
        QByteArray b = good;
        int i = offset;
        for (int v : bytes)
            b[i++] = char(v);
        return b;
    };
    TByteReader r(good);
    r.Skip(10);
    const uint32_t pictureSize = r.U32();
    // The first item record starts after the 23-byte header, the 6-byte name and the picture.
    const int itemsAt = 23 + 6 + int(pictureSize);
    struct Case {
        const char* what;
        QByteArray data;
    };
    // Offsets as in DataRoundTripsByteForByte. 0x0101 = 257 for the name length; 0x7FFFFFFF and 16
    // for the picture size; 255 items against nine records; 0xFFFE at record byte 21, its text
    // size. A 0 at 21 makes the strips read as a DEX block.
    const Case cases[] = {
        { "cut in the header", good.left(20) },
        { "cut in the font name", good.left(25) },
        { "cut in the picture", good.left(23 + 6 + 40) },
        { "cut in the first item", good.left(itemsAt + 10) },
        { "cut in the last text", good.left(good.size() - 3) },
        { "font name over 256 bytes", patched(19, { 0x01, 0x01 }) },
        { "picture size past the end", patched(10, { 0xFF, 0xFF, 0xFF, 0x7F }) },
        { "picture size too small", patched(10, { 0x10, 0, 0, 0 }) },
        { "more items than records", patched(14, { 0xFF, 0x00 }) },
        { "text size past the end", patched(itemsAt + 21, { 0xFE, 0xFF }) },
        { "a DEX picture that is not one", patched(21, { 0 }) },
    };
    auto m = Make();
    ASSERT_TRUE(m->SetDataBuffer(good));
    // Typed text that must survive every refused read, which shows that a bad buffer changes
    // nothing at all.
    m->GetItem(0)->frEditor->SetText(QStringLiteral("went"));
    for (const Case& c : cases) {
        EXPECT_FALSE(m->SetDataBuffer(c.data)) << c.what;
        EXPECT_EQ(m->ItemCount(), 9) << c.what;
        EXPECT_EQ(m->GetItem(0)->frEditor->Text(), QStringLiteral("went")) << c.what;
    }
    // No data at all empties the worksheet.
    EXPECT_FALSE(m->SetDataBuffer(nullptr, 0));
    EXPECT_EQ(m->ItemCount(), 0);
    EXPECT_EQ(m->Picture(), nullptr);
}

TEST_F(Worksheet, DexPictureFormScaleZeroAndNormalisedRegions)
{
    // Built by hand: header, no font name, one DEX block, one item record
    // whose region is written right to left and bottom to top.
    auto dib = MakeDib(40, 30, [](int32_t, int32_t) { return 0xFF336699u; });
    QByteArray dex;
    dib->SaveDexToBuffer(dex, 100);
    // Fields follow the header layout of DataRoundTripsByteForByte, then the DEX block, then one
    // 23-byte record.
    QByteArray data;
    TByteWriter w(data);
    w.Bytes("WQXDF\0", 6);
    w.U32(0);
    w.U32(0xFFFFFFFF); // not used by the DEX form
    w.U16(1);
    w.U8(0);
    w.U16(14);
    w.U16(0);
    w.U8(0); // one DEX block
    w.U8(0); // scale 0 reads as 1
    w.Bytes(dex);
    w.U8(uint8_t(Type::diSpace));
    // Written as left 50, top 80, right 10, bottom 20, and read back ordered as 10, 20, 50, 80.
    for (int32_t v : { 50, 80, 10, 20 })
        w.I32(v);
    w.I32(7);
    w.U16(0);

    auto m = Make();
    ASSERT_TRUE(m->SetDataBuffer(data));
    EXPECT_EQ(m->PictureScale(), 1);
    ASSERT_NE(m->Picture(), nullptr);
    EXPECT_EQ(m->Picture()->Width(), 40);
    EXPECT_EQ(m->Picture()->Height(), 30);
    EXPECT_EQ(m->Fontname(), QString());
    ASSERT_EQ(m->ItemCount(), 1);
    EXPECT_EQ(m->GetItem(0)->frRegion, (TRect { 10, 20, 50, 80 }));
    EXPECT_EQ(m->GetItem(0)->frData, 7);
}

TEST_F(Worksheet, FontNameOfOnlyItsZeroByteStillMapsTheFont)
{
    auto m = Make();
    m->SetPicture(Picture(10, 10));
    QByteArray data = m->GetDataBuffer(100);
    // Replace the name part "Synth\0" by a lone zero byte.
    data.remove(23, 5);
    data[19] = 1;
    int calls = 0;
    auto read = Make();
    // OnMapFont runs once even for an empty name. The size and raise it writes back become the
    // worksheet's font size and RaiseEdit.
    read->OnMapFont = [&calls](TObject*, QString& name, float& size, int32_t& raise) {
        ++calls;
        EXPECT_EQ(name, QString());
        size = 20;
        raise = 3;
    };
    ASSERT_TRUE(read->SetDataBuffer(data));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(read->Font().Family(), QString());
    EXPECT_EQ(read->Font().Size(), 20);
    EXPECT_EQ(read->RaiseEdit(), 3);
}

TEST_F(Worksheet, WriterKeepsItsFieldsConsistentAtTheLimits)
{
    // 300 strips: the form byte still says "strips" (a byte of 0 would be read
    // as a DEX block).
    auto m = Make();
    // Strips of one pixel make 300 strips, more than a byte can count.
    m->SetPicture(Picture(1, 300, 1));
    ASSERT_EQ(m->Picture()->SubImageCount(), 300);
    // A family name past 255 characters is cut, and its length says so.
    m->Font().SetFamily(QString(300, u'F'));
    m->AddItem({ 0, 0, 2, 2 }, QStringLiteral("kept"), Type::diSpace, 0);
    const QByteArray data = m->GetDataBuffer(100);
    ASSERT_FALSE(data.isEmpty());
    // The strip count is written as 255, which is not 0, so it is not read as a DEX block. The
    // reader still finds all 300 strips.
    EXPECT_EQ(uint8_t(data[21]), 255);
    // The name length includes the zero byte: 255 characters + 1 = 256.
    EXPECT_EQ(uint8_t(data[19]) | uint8_t(data[20]) << 8, 256);
    auto read = Make();
    ASSERT_TRUE(read->SetDataBuffer(data));
    EXPECT_EQ(read->Picture()->SubImageCount(), 300);
    EXPECT_EQ(read->Fontname(), QString(255, u'F'));
    ASSERT_EQ(read->ItemCount(), 1);
    EXPECT_EQ(read->GetItem(0)->frText, QStringLiteral("kept"));

    // A text too long for its record is not written at all.
    m->AddItem({ 0, 0, 2, 2 }, QString(TExerComplexItem::kMaxTextUnits + 1, u'x'), Type::diSpace, 0);
    EXPECT_TRUE(m->GetDataBuffer(100).isEmpty());
}

TEST_F(Worksheet, FilesRoundTripAndReportRefusedData)
{
    TempFolder dir;
    auto m = Make();
    ASSERT_TRUE(m->SetDataBuffer(SampleData()));
    const QString path = dir.File(QStringLiteral("sheet.krv"));
    ASSERT_TRUE(m->SaveToFile(path));
    auto read = Make();
    EXPECT_TRUE(read->LoadFromFile(path));
    EXPECT_EQ(read->ItemCount(), 9);
    // Junk in a file is refused like a bad buffer and keeps the nine items loaded. A missing file
    // also returns false.
    dir.Write(QStringLiteral("bad.krv"), QByteArray("not a worksheet at all, nothing"));
    EXPECT_FALSE(read->LoadFromFile(dir.File(QStringLiteral("bad.krv"))));
    EXPECT_EQ(read->ItemCount(), 9);
    EXPECT_FALSE(read->LoadFromFile(dir.File(QStringLiteral("missing.krv"))));
}

// --- fields -------------------------------------------------------------------

TEST_F(Worksheet, BoxCodesGiveAnswersAndGroupsByMode)
{
    struct Case {
        TExerComplexOptions options;
        const char* text;
        TExerciseCheckMode mode;
        const char* answer;
        int32_t group;
    };
    // The options choose the mode, and the item text gives the answer and the group. An option
    // code is answer#group; a group that is not a number reads as 0. Normal and three-state modes
    // map the text to answers as listed. With both option and three-state bits set, option mode
    // wins.
    const Case cases[] = {
        { dmOptionCheck, "1#3", TExerciseCheckMode::cmOption, "1", 3 },
        { dmOptionCheck, "# 2 ", TExerciseCheckMode::cmOption, "2", 2 },
        { dmOptionCheck, "-1", TExerciseCheckMode::cmOption, "0", 0 },
        { dmOptionCheck, "2#x", TExerciseCheckMode::cmOption, "2", 0 },
        { dmNormalCheck, "X", TExerciseCheckMode::cmNormal, "1", 0 },
        { dmNormalCheck, "0", TExerciseCheckMode::cmNormal, "2", 0 },
        { dmThreeState, "0", TExerciseCheckMode::cmThreeState, "0", 0 },
        { dmThreeState, "", TExerciseCheckMode::cmThreeState, "0", 0 },
        { dmThreeState, "1", TExerciseCheckMode::cmThreeState, "1", 0 },
        { dmThreeState, "q", TExerciseCheckMode::cmThreeState, "2", 0 },
        { dmOptionCheck | dmThreeState, "1", TExerciseCheckMode::cmOption, "1", 0 },
    };
    for (const Case& c : cases) {
        auto m = Make();
        m->SetOptions(c.options);
        TExerComplexItem* item = m->AddItem({ 0, 0, 10, 10 }, QString::fromUtf8(c.text), Type::diCheck, 0);
        ASSERT_TRUE(item->CreateEdit());
        auto* box = dynamic_cast<TExerciseCheck*>(item->frEditor);
        ASSERT_NE(box, nullptr) << c.text;
        EXPECT_EQ(box->Mode(), c.mode) << c.text;
        EXPECT_EQ(box->Answer(), QString::fromUtf8(c.answer)) << c.text;
        EXPECT_EQ(box->GroupID(), c.group) << c.text;
    }
}

TEST_F(Worksheet, FieldsTakeTheWorksheetsSettings)
{
    auto checks = test::SolidStrip(14, { test::kGrey, test::kGreen, test::kBlue, test::kRed });
    auto m = Make();
    m->SetBitmapCheck(checks.get());
    m->SetDrawDots(true);
    m->SetTextColors(0x11, 0x22, 0x33);
    TExerComplexItem* gap = m->AddItem({ 0, 0, 50, 14 }, QStringLiteral("a"), Type::diEdit, 3);
    TExerComplexItem* multi = m->AddItem({ 0, 20, 50, 60 }, QStringLiteral("b"), Type::diMulti, 0x00180002);
    TExerComplexItem* box = m->AddItem({ 5, 70, 100, 100 }, QStringLiteral("1"), Type::diCheck, 0);
    TExerComplexItem* underline = m->AddItem({ 0, 0, 9, 9 }, QString(), Type::diUnderline, 1);
    for (TExerComplexItem* item : { gap, multi, box, underline })
        ASSERT_TRUE(item->CreateEdit());
    auto* edit = dynamic_cast<TExerciseEdit*>(gap->frEditor);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->OneChar());
    EXPECT_TRUE(edit->DrawDots());
    // The first and third of the three text colours become the gap's colour and its wrong colour.
    EXPECT_EQ(edit->Color(), 0x11u);
    EXPECT_EQ(edit->WrongColor(), 0x33u);
    auto* lines = dynamic_cast<TExerciseMultilineEdit*>(multi->frEditor);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->Alignment(), TTextAlign::Trailing);
    EXPECT_EQ(lines->LineHeightPts(), 0x18);
    // A box takes its picture's size; its field keeps the authored region.
    EXPECT_EQ(box->frRegion, (TRect { 5, 70, 19, 84 }));
    EXPECT_EQ(box->frEditor->Region().Right, 100);
    // CreateEdit on an underline resets its frData from 1 to 0.
    EXPECT_EQ(underline->frData, 0);
}

// --- embedded exercises ---------------------------------------------------------

TEST_F(Worksheet, EmbeddedArrangerReadsItsHeader)
{
    auto m = Make(300, 300);
    platform::TRandom random(5);
    m->SetRandom(&random);
    // Auto shuffle is off, so the lines keep the order in which they are read.
    m->SetAutoShuffle(false);
    QString mapped;
    // Gets the header's name "Arial" and swaps in "Synth" at size 12.
    m->OnMapFont = [&mapped](TObject*, QString& name, float& size, int32_t&) {
        mapped = name;
        name = QStringLiteral("Synth");
        size = 12;
    };
    const QString data = QStringLiteral("one\r\ntwo\r\nthree\\\r\n3,1,2");
    TExerComplexItem* item = m->AddItem(
        { 10, 10, 210, 200 }, ArrangerText(QStringLiteral("Arial"), QStringLiteral("005"), QStringLiteral("$000000FF"), data),
        Type::diArranger, 0);
    ASSERT_TRUE(item->CreateEdit());
    auto* arranger = dynamic_cast<TExerciseArrangerModel*>(item->frModel.get());
    ASSERT_NE(arranger, nullptr);
    EXPECT_EQ(mapped, QStringLiteral("Arial"));
    EXPECT_EQ(arranger->Font().Family(), QStringLiteral("Synth"));
    EXPECT_EQ(arranger->Font().Style(), fsBold);
    EXPECT_EQ(arranger->TextColor(), 0x80u);
    EXPECT_TRUE(arranger->ShowNumber());
    EXPECT_EQ(arranger->StartNumber(), 5);
    EXPECT_EQ(arranger->NumberColor(), 0x0000FFu);
    EXPECT_TRUE(arranger->ShowLines());
    EXPECT_EQ(arranger->LineColor(), 0xC0C0C0u);
    EXPECT_EQ(arranger->HighlightBarColor(), 0xCB6C00u);
    EXPECT_EQ(arranger->MinimumHeight(), 0);
    ASSERT_EQ(arranger->Count(), 3);
    // The target list 3,1,2 gives the first line target 3.
    EXPECT_EQ(arranger->GetItemData(0), 3);
}

TEST_F(Worksheet, MalformedEmbeddedHeadersLeaveTheirItemOut)
{
    const QString data = QStringLiteral("one\r\ntwo");
    auto m = Make();
    // The sheet holds five items, four of them bad: a start "0x5" that is not three digits, a
    // number colour "notacolor", a question colour "purplish!", and a question text too short for
    // its header. The last item's "clRed" with padding is read.
    m->SetPicture(Picture(300, 300));
    m->AddItem({ 0, 0, 100, 100 }, ArrangerText(QString(), QStringLiteral("0x5"), QStringLiteral("$000000FF"), data),
        Type::diArranger, 0);
    m->AddItem({ 0, 0, 100, 100 }, ArrangerText(QString(), QStringLiteral("002"), QStringLiteral("notacolor"), data),
        Type::diArranger, 0);
    m->AddItem({ 0, 0, 100, 100 }, QAText(QStringLiteral("$0000FF"), QString()).replace(9, 9, QStringLiteral("purplish!")),
        Type::diQA, 0);
    m->AddItem({ 0, 0, 100, 100 }, QStringLiteral("-01"), Type::diQA, 0);
    m->AddItem({ 0, 0, 100, 100 }, ArrangerText(QString(), QStringLiteral("002"), QStringLiteral("clRed    "), data),
        Type::diArranger, 0);
    const QByteArray bytes = m->GetDataBuffer(100);
    auto read = Make();
    QStringList lines = test::LinesOf([&] { ASSERT_TRUE(read->SetDataBuffer(bytes)); });
    ASSERT_EQ(read->ItemCount(), 1);
    // Each of the four bad items logs one "left out" line and is dropped, while the sheet itself
    // loads.
    EXPECT_EQ(lines.filter(QStringLiteral("left out")).size(), 4);
    auto* arranger = dynamic_cast<TExerciseArrangerModel*>(read->GetItem(0)->frModel.get());
    ASSERT_NE(arranger, nullptr);
    // "clRed" gives 0x0000FF, as in ColourTexts.
    EXPECT_EQ(arranger->NumberColor(), 0x0000FFu);
    EXPECT_EQ(arranger->Font().Family(), QStringLiteral("Synth")); // the worksheet's, L being 0
}

TEST_F(Worksheet, ColourTexts)
{
    struct Case {
        const char* text;
        bool ok;
        TColor colour;
    };
    // Accepted forms: $ followed by up to eight hex digits, 0x hex, decimal, -1 as 0xFFFFFFFF, and
    // cl names in any case, with the spaces around them ignored. A nine-digit hex value, a bad
    // digit, a bare $ or empty text fails.
    const Case cases[] = {
        { "$00FF0000", true, 0xFF0000 },
        { "  $0000FF ", true, 0xFF },
        { "0x10", true, 0x10 },
        { "255", true, 255 },
        { "-1", true, 0xFFFFFFFF },
        { "clRed", true, 0xFF },
        { "CLNAVY", true, 0x800000 },
        { "", false, 0 },
        { "$", false, 0 },
        { "$123456789", false, 0 },
        { "$00GG0000", false, 0 },
        { "reddish", false, 0 },
    };
    for (const Case& c : cases) {
        TColor colour = 0x12345678;
        EXPECT_EQ(TryStringToColor(QString::fromUtf8(c.text), colour), c.ok) << c.text;
        // On failure the output is not compared.
        if (c.ok)
            EXPECT_EQ(colour, c.colour) << c.text;
    }
}

// --- scores ---------------------------------------------------------------------

TEST_F(Worksheet, RevealedFieldsAreLeftOutOfTheScore)
{
    auto m = Make();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m->AddItem({ 0, 20 * i, 50, 20 * i + 14 }, QStringLiteral("go"), Type::diEdit, 0)->CreateEdit());
    // The revealed first gap leaves the score, so Done divides by the two gaps left. "Go." counts
    // as right for "go", so case and the full stop are ignored.
    m->GetItem(0)->frEditor->DoAnswer();
    m->GetItem(1)->frEditor->SetText(QStringLiteral("Go."));
    m->GetItem(2)->frEditor->SetText(QStringLiteral("go"));
    EXPECT_EQ(m->Done(), 1.0f);
    EXPECT_EQ(m->Status(), TExerciseState::esDone);
}

TEST_F(Worksheet, UnderlinesConnectorsAndOptionBoxesScore)
{
    auto m = Make();
    TExerComplexItem* blank = m->AddItem({ 0, 0, 20, 10 }, QString(), Type::diUnderline, 0);
    // A lone underline scores 0 with frData 0 or 1.
    EXPECT_EQ(m->Done(), 0.0f);
    blank->frData = 1;
    EXPECT_EQ(m->Done(), 0.0f);

    // Two left ends joined to one right end are both right when their keys
    // equal its key.
    auto c = Make();
    TExerComplexItem* l1 = c->AddItem({ 0, 0, 20, 10 }, QStringLiteral("k"), Type::diLeftConnect, 0);
    TExerComplexItem* l2 = c->AddItem({ 0, 20, 20, 30 }, QStringLiteral("k"), Type::diLeftConnect, 0);
    TExerComplexItem* l3 = c->AddItem({ 0, 40, 20, 50 }, QStringLiteral("j"), Type::diLeftConnect, 0);
    TExerComplexItem* r = c->AddItem({ 80, 0, 100, 10 }, QStringLiteral("k"), Type::diRightConnect, 0);
    c->AddItem({ 0, 60, 100, 90 }, QStringLiteral("id"), Type::diTrack, 0);
    l1->CurrentConnect = r;
    l2->CurrentConnect = r;
    l3->CurrentConnect = r;
    // l1 and l2 carry r's key k and are right; l3's key j is wrong. The track item is not scored:
    // 2 of 3.
    EXPECT_FLOAT_EQ(c->Done(), 2.0f / 3.0f);
    // Answer keeps the joins whose keys match and clears l3, since no right end has key j. ReDo
    // then clears every join.
    c->Answer();
    EXPECT_EQ(l1->CurrentConnect, r);
    EXPECT_EQ(l3->CurrentConnect, nullptr);
    c->ReDo();
    EXPECT_EQ(l1->CurrentConnect, nullptr);

    // With option boxes only the boxes to choose count.
    auto o = Make();
    o->SetOptions(dmOptionCheck);
    for (const char* code : { "1#1", "#1", "1#2", "#2" })
        ASSERT_TRUE(o->AddItem({ 0, 0, 10, 10 }, QString::fromUtf8(code), Type::diCheck, 0)->CreateEdit());
    static_cast<TExerciseCheck*>(o->GetItem(0)->frEditor)->SetCheckValue(1);
    static_cast<TExerciseCheck*>(o->GetItem(3)->frEditor)->SetCheckValue(1);
    // Only items 0 and 2 ("1#1" and "1#2") must be chosen. Item 0 is chosen and right, item 2 is
    // unchosen and wrong, and choosing item 3 is not counted: 1 of 2.
    EXPECT_EQ(o->Done(), 0.5f);
}

TEST_F(Worksheet, EmbeddedExercisesScoreByTheirParts)
{
    auto m = Make(300, 300);
    m->SetAutoShuffle(false); // the lines stay in their right order
    TExerComplexItem* arranging = m->AddItem({ 0, 0, 200, 150 },
        ArrangerText(QString(), QStringLiteral("001"), QStringLiteral("$000000FF"),
            QStringLiteral("a\r\nb\r\nc\r\nd")),
        Type::diArranger, 0);
    TExerComplexItem* questions = m->AddItem({ 0, 160, 200, 300 },
        QAText(QStringLiteral("$00000000"), QStringLiteral("One?\\1\\yes\r\nno\\Two?\\2\\yes\r\nno\\")),
        Type::diQA, 0);
    m->AddItem({ 0, 0, 10, 10 }, QStringLiteral("go"), Type::diEdit, 0);
    ASSERT_TRUE(arranging->CreateEdit());
    ASSERT_TRUE(questions->CreateEdit());
    ASSERT_TRUE(m->GetItem(2)->CreateEdit());
    auto* qa = dynamic_cast<TQAExerciseModel*>(questions->frModel.get());
    ASSERT_NE(qa, nullptr);
    ASSERT_EQ(qa->Count(), 2);
    qa->GetItem(0)->CurrentSelect = 0; // right
    qa->GetItem(1)->CurrentSelect = 0; // wrong
    // 4 of 4 lines, 1 of 2 questions, the empty gap wrong.
    EXPECT_FLOAT_EQ(m->Done(), 5.0f / 7.0f);
    // The worksheet's check also checks the embedded exercise.
    EXPECT_EQ(arranging->frModel->Status(), TExerciseState::esDone);
}

// --- sentences, selection and scrolling --------------------------------------------

TEST_F(Worksheet, SentenceRangesRenameTrackingItemsAndSelectThem)
{
    auto m = Make(100, 100);
    m->SetPicture(Picture(100, 400));
    TExerComplexItem* a = m->AddItem({ 0, 300, 50, 320 }, QStringLiteral("a:100-200"), Type::diTrack, 0);
    TExerComplexItem* b = m->AddItem({ 0, 340, 50, 360 }, QStringLiteral("b:100-200"), Type::diTrack, 0);
    TExerComplexItem* c = m->AddItem({ 0, 10, 50, 20 }, QStringLiteral("c:50-70"), Type::diTrack, 0);
    TExerComplexItem* bad = m->AddItem({ 0, 30, 50, 40 }, QStringLiteral("x:1-zz"), Type::diTrack, 0);
    TExerComplexItem* plain = m->AddItem({ 0, 50, 50, 60 }, QStringLiteral("plain"), Type::diTrack, 0);
    TExerComplexItem* gap = m->AddItem({ 0, 70, 50, 80 }, QStringLiteral("q:1-2"), Type::diEdit, 0);
    std::vector<TSentenceSpan> spans;
    // Only "x:1-zz" logs a line: it looks like a range but cannot be read. "plain" and the edit
    // item are passed over quietly.
    const QStringList lines = test::LinesOf([&] { spans = m->SentenceSpans(); });
    EXPECT_EQ(lines.size(), 1);
    ASSERT_EQ(spans.size(), 2u);
    // Spans come out sorted by start, with a and b's equal range only once. Each tracking item is
    // renamed "0:" with its start and end zero-padded to seven digits.
    EXPECT_EQ(spans[0], (TSentenceSpan { 50, 70, QStringLiteral("0:0000050-0000070") }));
    EXPECT_EQ(spans[1], (TSentenceSpan { 100, 200, QStringLiteral("0:0000100-0000200") }));
    EXPECT_EQ(a->frText, QStringLiteral("0:0000100-0000200"));
    EXPECT_EQ(b->frText, a->frText);
    EXPECT_EQ(c->frText, QStringLiteral("0:0000050-0000070"));
    EXPECT_EQ(bad->frText, QStringLiteral("x:1-zz"));
    EXPECT_EQ(plain->frText, QStringLiteral("plain"));
    EXPECT_EQ(gap->frText, QStringLiteral("q:1-2"));

    // The sentence list holds them, in order.
    const TSentenceListPtr list = m->GetSentences();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItems(1)->WaveStart, 100u);
    EXPECT_EQ(list->GetItems(1)->WaveEnd, 200u);
    EXPECT_EQ(list->GetItems(1)->Content, spans[1].Content);
    EXPECT_TRUE(list->GetItems(0)->Used);
    // A range holding another goes from the list.
    m->AddItem({ 0, 0, 5, 5 }, QStringLiteral("z:40-90"), Type::diTrack, 0);
    EXPECT_EQ(m->GetSentences()->Count(), 2);

    m->SetSelText(spans[1].Content);
    EXPECT_EQ(m->CurrentItem(), b);
    // Selecting the content picks b, which shares it with a, and scrolls so that b's bottom (360)
    // sits 8 units above the view's bottom: 360 - 100 + 8 = 268.
    EXPECT_EQ(m->Origin().Y, 360 - 100 + 8);
    m->SetSelText(QString());
    EXPECT_EQ(m->CurrentItem(), nullptr);
    m->SetSelText(QStringLiteral("nothing"));
    EXPECT_EQ(m->CurrentItem(), nullptr);
}

TEST_F(Worksheet, ScrollsOnlyContentTallerThanTheView)
{
    auto m = Make(100, 100);
    m->SetPicture(Picture(100, 80));
    int stops = 0;
    int refreshes = 0;
    m->OnStopSwiping = [&stops](TObject*) { ++stops; };
    m->OnRefreshEvent = [&refreshes](TObject*) { ++refreshes; };
    // An 80-unit picture in a 100-unit view cannot scroll, so the origin stays 0 and no event
    // fires.
    m->SetOrigin({ 0, 30 });
    EXPECT_EQ(m->Origin().Y, 0);
    EXPECT_EQ(stops + refreshes, 0);

    m->SetPicture(Picture(100, 250));
    m->SetOrigin({ 0, 500 });
    // The largest origin is 250 - 100 = 150.
    EXPECT_EQ(m->Origin().Y, 150);
    m->SetOrigin({ 0, 149.6f });
    EXPECT_EQ(stops, 1);
    int32_t max = -1;
    bool visible = false;
    m->OnScrollbarUpdate = [&](TObject*, int32_t AMax, int32_t, bool AVisible) {
        max = AMax;
        visible = AVisible;
    };
    // The scrollbar reports a maximum of 150 and shows itself, and the origin goes back to 0.
    m->UpdateScrollbar();
    EXPECT_EQ(max, 150);
    EXPECT_TRUE(visible);
    EXPECT_EQ(m->Origin().Y, 0);
}

TEST_F(Worksheet, ConnectorDragsJoinAndScroll)
{
    auto m = Make(200, 100);
    m->SetPicture(Picture(200, 400));
    TExerComplexItem* left = m->AddItem({ 10, 10, 60, 30 }, QStringLiteral("k"), Type::diLeftConnect, 0);
    TExerComplexItem* right = m->AddItem({ 140, 10, 190, 30 }, QStringLiteral("k"), Type::diRightConnect, 0);
    m->LayoutConnectors();
    // Knobs are 16 x 16 and centred on the item's middle (20 ± 8). The left knob sits 8 units
    // right of its item (60 + 8), the right knob 24 units left of its item (140 - 24).
    EXPECT_EQ(left->ConnectRegion, (TRectF { 68, 12, 84, 28 }));
    EXPECT_EQ(right->ConnectRegion, (TRectF { 116, 12, 132, 28 }));

    EXPECT_TRUE(m->MouseDown(0, 75, 20)); // the left knob
    // Dragging below the 100-unit view scrolls 16 units per move, and the move returns code 0.
    // Going above the top scrolls back.
    EXPECT_EQ(m->MouseMove(0, 100, 120), 0);
    EXPECT_EQ(m->Origin().Y, 16);
    m->MouseMove(0, 100, 130);
    EXPECT_EQ(m->Origin().Y, 32);
    m->MouseMove(0, 100, -5);
    EXPECT_EQ(m->Origin().Y, 16);
    // Scrolled back to 0, so the drop at y 20 lands on the right item, and MouseUp returns false.
    m->ChangeOrigin(-16);
    EXPECT_FALSE(m->MouseUp(0, 150, 20)); // on the right item
    EXPECT_EQ(left->CurrentConnect, right);

    // From the right end to a left end joins too; outside esDoing nothing.
    left->CurrentConnect = nullptr;
    // 125 lies in the right knob (116 to 132). Dropping on the left item gives the same join.
    m->MouseDown(0, 125, 20);
    m->MouseUp(0, 20, 20);
    EXPECT_EQ(left->CurrentConnect, right);
    m->Done();
    left->CurrentConnect = nullptr;
    // After Done, a press on the knob is refused and the drop joins nothing.
    EXPECT_FALSE(m->MouseDown(0, 75, 20));
    m->MouseUp(0, 150, 20);
    EXPECT_EQ(left->CurrentConnect, nullptr);
}

TEST_F(Worksheet, PointerCodesTrackingAndUnderlines)
{
    auto m = Make(200, 200);
    TExerComplexItem* track = m->AddItem({ 0, 0, 50, 20 }, QStringLiteral("sun"), Type::diTrack, 0);
    m->AddItem({ 60, 0, 110, 20 }, QStringLiteral("x"), Type::diList, 0)->CreateEdit();
    m->AddItem({ 120, 0, 170, 20 }, QStringLiteral("x"), Type::diEdit, 0)->CreateEdit();
    TExerComplexItem* underline = m->AddItem({ 0, 30, 50, 50 }, QStringLiteral("w"), Type::diUnderline, 0);
    m->AddItem({ 60, 30, 110, 50 }, QString(), Type::diSpace, 0);
    // The codes are 1 over a tracking item, 2 over a list, 3 over a gap, and 0 over underlines,
    // spaces and empty picture.
    EXPECT_EQ(m->MouseMove(0, 10, 10), 1);
    EXPECT_EQ(m->CurrentItem(), track);
    EXPECT_EQ(m->MouseMove(0, 70, 10), 2);
    EXPECT_EQ(m->MouseMove(0, 130, 10), 3);
    EXPECT_EQ(m->MouseMove(0, 70, 40), 0);
    EXPECT_EQ(m->MouseMove(0, 190, 190), 0);

    QString tracked;
    m->OnHottrack = [&tracked](TObject*, const TRect&, const QString& id) { tracked = id; };
    m->MouseDown(0, 10, 10);
    // A press and release on a tracking item sends its text to OnHottrack.
    m->MouseUp(0, 10, 10);
    EXPECT_EQ(tracked, QStringLiteral("sun"));
    m->SetEnableTracking(false);
    tracked.clear();
    m->MouseDown(0, 10, 10);
    m->MouseUp(0, 10, 10);
    EXPECT_EQ(tracked, QString());
    // With tracking off, no event fires and the tracking item gives code 0.
    EXPECT_EQ(m->MouseMove(0, 10, 10), 0);

    // Underlines toggle in every state.
    m->Answer();
    // Answer has marked the underline, and a press still toggles it outside esDoing.
    EXPECT_EQ(underline->frData, 1);
    m->MouseDown(0, 10, 40);
    EXPECT_EQ(underline->frData, 0);
}

TEST_F(Worksheet, HintsRevealTheCurrentFieldWithoutCostingScore)
{
    auto m = Make();
    for (int i = 0; i < 2; ++i)
        m->AddItem({ 0, 20 * i, 50, 20 * i + 14 }, QStringLiteral("go\\went"), Type::diEdit, 0)->CreateEdit();
    m->MouseDown(0, 10, 5);
    m->MouseUp(0, 10, 5);
    // The click made the first gap's editor the active child, so it is what Hint reveals.
    ASSERT_EQ(m->Children().ActiveItem(), m->GetItem(0)->frEditor);
    m->Hint();
    EXPECT_EQ(m->HintCount(), 1);
    // The hint fills in the first alternative "go" with mark 0. The second gap accepts the other
    // alternative "went", and the hinted field costs no score.
    EXPECT_EQ(m->GetItem(0)->frEditor->Text(), QStringLiteral("go"));
    EXPECT_EQ(m->GetItem(0)->frEditor->Mark(), 0);
    m->GetItem(1)->frEditor->SetText(QStringLiteral("went"));
    EXPECT_EQ(m->Done(), 1.0f);
    m->ReDo();
    // ReDo clears the revealed text but keeps the hint count.
    EXPECT_EQ(m->GetItem(0)->frEditor->Text(), QString());
    EXPECT_EQ(m->HintCount(), 1);
}

TEST_F(Worksheet, DrawsItsPictureScrolledAndMarksWrongUnderlines)
{
    auto m = Make(100, 100);
    // Blue above row 150 and green below, so the scroll offset can be read from the colour.
    auto bm = MakeBitmap(100, 300, [](int32_t, int32_t y) { return y < 150 ? test::kBlue : test::kGreen; });
    auto picture = std::make_unique<TLargeImage>(TExerComplexModel::kStripLimit);
    picture->SplitFromBitmap(*bm);
    m->SetPicture(std::move(picture));
    m->AddItem({ 0, 160, 50, 190 }, QString(), Type::diUnderline, 1);
    test::RenderModel(*m);
    EXPECT_EQ(test::PixelAt(*m, 50, 50), test::kBlue);
    m->SetOrigin({ 0, 100 });
    m->Done();
    int drawn = 0;
    m->OnDrawContent = [&drawn](TObject*) { ++drawn; };
    test::RenderModel(*m);
    // Each render calls OnDrawContent once.
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(test::PixelAt(*m, 80, 40), test::kBlue);
    // With origin 100, view row 40 is picture row 140 (blue) and view row 55 is row 155 (green).
    EXPECT_EQ(test::PixelAt(*m, 80, 55), test::kGreen);
    // The wrong underline is shaded red over the green.
    const uint32_t shaded = test::PixelAt(*m, 20, 70);
    EXPECT_GT(shaded >> 16 & 0xFF, 0x30u);
    EXPECT_NE(shaded, test::kGreen);
}

} // namespace
} // namespace mirelo
