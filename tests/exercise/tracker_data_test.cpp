// Tracker data: our writer's version-2 blocks read back byte for byte, the
// forms only other writers made (version 1, fixed items, a picture file as
// the background, a bare DEX picture), every loader, and malformed blocks that
// load nothing.

#include "exercise/tracker.h"

#include "exercise/tracker_builders.h"
#include "graphics/dex_builders.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "graphics/resource_file.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "odf/odf_types.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TItemDef;

const QString kLongText = QString(200, u'x');

// A model with a 300 x 2500 picture (three strips), a background from a
// picture file, horizontal scrolling, scale 2 and assorted items.
std::unique_ptr<TTrackerModel> RichModel(test::TempFolder& dir)
{
    auto model = test::TrackerWithItems(300, 2500,
        {
            { { 10, 20, 110, 60 }, QString::fromUtf8("Con mèo") },
            { { -5, 0, 0, 5 }, QString() },
            { { 0, 2000, 300, 2500 }, kLongText },
            { { 1, 2, 3, 4 }, QStringLiteral("7:100-200") },
        });
    QByteArray png;
    EXPECT_TRUE(test::TrackerPicture(40, 30)->Image()->Encode(png, "PNG"));
    dir.Write(QStringLiteral("back.png"), png);
    model->SetContentFolder(dir.Path());
    model->LoadBackgroundFromFile(QStringLiteral("BACK.PNG")); // content names match in any case
    model->SetBitmapScale(2);
    return model;
}

TEST(TrackerData, OurBlocksReadBackByteForByte)
{
    test::TempFolder dir;
    auto model = RichModel(dir);
    ASSERT_NE(model->BackgroundImage(), nullptr);
    // The argument 100 is also given to GetImageSize below, so the block sizes in the header can
    // be compared with what each picture reports for it.
    const QByteArray bytes = model->GetDataBuffer(100);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(model->DataSize(), uint32_t(bytes.size()));
    // The header is read field by field: magic, total size, picture block size and background
    // block size as 32-bit values, then one orientation byte and five 16-bit counts, 4 * 4 + 1 + 5
    // * 2 = 27 bytes in all.
    TByteReader head(bytes);
    EXPECT_EQ(head.U32(), TTrackerModel::kMagic2);
    // The second field repeats the length of the whole block, so a reader can check it against
    // what it was given.
    EXPECT_EQ(head.U32(), uint32_t(bytes.size()));
    const uint32_t picture = head.U32();
    const uint32_t background = head.U32();
    // Nothing in RichModel sets the orientation, and the byte holds 0.
    EXPECT_EQ(head.U8(), 0) << "vertical";
    EXPECT_EQ(head.U16(), 4) << "items";
    EXPECT_EQ(head.U16(), 1) << "variable items";
    EXPECT_EQ(head.U16(), 1) << "background strips";
    // The 2500-row picture is stored as three strips, and the picture block size below must equal
    // the size of all of them.
    EXPECT_EQ(head.U16(), 3) << "picture strips";
    EXPECT_EQ(head.U16(), 2) << "scale";
    EXPECT_EQ(background, model->BackgroundImage()->GetImageSize(100));
    EXPECT_EQ(picture, model->Dib()->GetImageSize(100));

    // A fresh model with a 100 x 100 view reads the block; writing it out again must give the same
    // bytes, so the reader keeps every field the writer needs.
    TTrackerModel read({ 0, 0, 100, 100 });
    ASSERT_TRUE(read.SetDataBuffer(bytes));
    EXPECT_EQ(read.GetDataBuffer(100), bytes);
    EXPECT_EQ(read.ItemCount(), 4);
    EXPECT_EQ(read.GetItem(0)->Text(), QString::fromUtf8("Con mèo"));
    // The region with a negative left edge and an empty text survives unchanged.
    EXPECT_EQ(read.GetItem(1)->Region, (TRect { -5, 0, 0, 5 }));
    EXPECT_EQ(read.GetItem(2)->Text(), kLongText);
    // The expected size is 18 plus 402 for the text: twice its 200 characters, plus 2.
    EXPECT_EQ(read.GetItem(2)->DataSize(), 18u + 402u);
    EXPECT_EQ(read.GetItem(3)->SoundID, 7);
    EXPECT_FLOAT_EQ(read.BitmapScale(), 2);
    EXPECT_FLOAT_EQ(read.DibCanvas().ScaleFactor(), 2) << "the canvas takes the bitmap scale";
    // The picture is 2500 rows at bitmap scale 2, so the data height is 2500 / 2 = 1250.
    EXPECT_EQ(read.DataHeight(), 1250);
    // 27 bytes, as counted from the header fields above.
    EXPECT_EQ(read.HeaderSize(), 27);
    EXPECT_EQ(read.BkImageSize(), background);
    EXPECT_EQ(read.DibImageCount(), 3);

    // the stream reader takes the same block from the middle of a stream
    TMemoryStream stream(QByteArray("prefix") + bytes + QByteArray("after"));
    // Position 6 is just past the six bytes of "prefix"; afterwards the stream must stand exactly
    // at the end of the block, so "after" is left unread.
    stream.SetPosition(6);
    TTrackerModel streamed({ 0, 0, 100, 100 });
    ASSERT_TRUE(streamed.LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), 6 + bytes.size());
    EXPECT_EQ(streamed.GetItem(2)->Text(), kLongText);
    EXPECT_EQ(streamed.GetItem(3)->SoundID, 0) << "the stream reader sets no sound ids";
    EXPECT_EQ(streamed.GetDataBuffer(100), bytes);

    // the pictures again from the source, after they were given back
    streamed.ReleaseImages();
    EXPECT_EQ(streamed.Dib(), nullptr);
    EXPECT_EQ(streamed.ItemCount(), 4);
    streamed.ReloadImagesFrom(stream, 6);
    EXPECT_EQ(streamed.GetDataBuffer(100), bytes);
}

TEST(TrackerData, BlocksOfOtherWritersLoad)
{
    auto picture = test::TrackerPicture(60, 40);
    const QByteArray dex = test::DexBytes(*picture);
    // 21 characters: the version-1 item below gets 23, and only these first 21 are read back.
    const QString full21 = QStringLiteral("abcdefghijklmnopqrstu");
    {
        SCOPED_TRACE("version 1");
        // "12:door" gives the item sound id 12, checked below.
        const QByteArray v1 = test::V1Block(dex, { { { 1, 2, 30, 20 }, "12:door" }, { { 0, 0, 5, 5 }, full21 + "vw" } });
        TTrackerModel model({ 0, 0, 60, 40 });
        ASSERT_TRUE(model.SetDataBuffer(v1));
        // A version-1 header is 14 bytes, against 27 for version 2.
        EXPECT_EQ(model.HeaderSize(), 14);
        EXPECT_EQ(model.ItemCount(), 2);
        EXPECT_EQ(model.GetItem(0)->Region, (TRect { 1, 2, 30, 20 }));
        EXPECT_EQ(model.GetItem(0)->SoundID, 12);
        EXPECT_EQ(model.GetItem(1)->Text(), full21) << "21 characters without a zero are taken whole";
        EXPECT_EQ(model.DataWidth(), 60);
        EXPECT_EQ(model.ScrollOrient(), TTrackerOrientation::dtoVertical);
        EXPECT_FLOAT_EQ(model.DibCanvas().ScaleFactor(), 2) << "version 1 leaves the canvas's scale";
        // and it is written as version 2
        TTrackerModel again({ 0, 0, 60, 40 });
        ASSERT_TRUE(again.SetDataBuffer(model.GetDataBuffer(100)));
        EXPECT_EQ(again.GetItem(1)->Text(), full21);
    }
    {
        SCOPED_TRACE("version 2: fixed items, a picture file behind, a bare DEX picture");
        QByteArray png;
        // An 80 x 50 PNG made the background, next to the 60 x 40 DEX picture.
        ASSERT_TRUE(test::TrackerPicture(80, 50, 0xFF102030u)->Image()->Encode(png, "PNG"));
        test::TV2Fields fields;
        fields.Background = png;
        fields.Picture = dex;
        // Axis 1 reads back as horizontal scrolling, Form 0 gives the fixed item form and Scale 0
        // reads as 1.
        fields.Axis = 1;
        fields.Form = 0;
        fields.Scale = 0;
        fields.Items = { { { 3, 4, 5, 6 }, "key" } };
        const QByteArray block = test::V2Block(fields);
        TTrackerModel model({ 0, 0, 30, 40 });
        // With UseExtentText set, the item text "key" is parsed and the item counts as editable.
        model.SetUseExtentText(true);
        ASSERT_TRUE(model.SetDataBuffer(block));
        EXPECT_EQ(model.ScrollOrient(), TTrackerOrientation::dtoHorizontal);
        EXPECT_FLOAT_EQ(model.BitmapScale(), 1) << "scale 0 reads as 1";
        ASSERT_NE(model.BackgroundImage(), nullptr);
        EXPECT_EQ(model.BackgroundImage()->Width(), 80);
        EXPECT_EQ(model.DataWidth(), 80) << "the extent is the larger of picture and background";
        EXPECT_EQ(model.GetItem(0)->Text(), QStringLiteral("key"));
        EXPECT_TRUE(model.GetItem(0)->Editable());
        // Neither picture is a strip set here, so both strip counts are 0.
        EXPECT_EQ(model.BkImageCount(), 0);
        EXPECT_EQ(model.DibImageCount(), 0);
        // the pictures come back from the source in their own forms
        TMemoryStream source(block);
        // ReloadImagesFrom must bring each picture back in its own form: the DEX picture 60 wide,
        // the PNG background 50 high.
        model.ReleaseImages();
        model.ReloadImagesFrom(source, 0);
        ASSERT_NE(model.Dib(), nullptr);
        EXPECT_EQ(model.Dib()->Width(), 60);
        ASSERT_NE(model.BackgroundImage(), nullptr);
        EXPECT_EQ(model.BackgroundImage()->Height(), 50);
    }
    {
        SCOPED_TRACE("no items");
        test::TV2Fields fields;
        fields.Picture = dex;
        TTrackerModel model({ 0, 0, 30, 40 });
        ASSERT_TRUE(model.SetDataBuffer(test::V2Block(fields)));
        EXPECT_EQ(model.ItemCount(), 0);
        // x = 0, 10 and 59 span the 60-unit picture width, and none of them hits an item.
        for (float x : { 0.0f, 10.0f, 59.0f })
            EXPECT_EQ(model.FindItemAt(x, 5), nullptr);
    }
}

// Every refused block leaves the model as it was, with one log line of ours.
TEST(TrackerData, MalformedBlocksLoadNothing)
{
    test::TempFolder dir;
    auto rich = RichModel(dir);
    const QByteArray good = rich->GetDataBuffer(100);
    auto picture = test::TrackerPicture(60, 40);
    const QByteArray dex = test::DexBytes(*picture);
    // A strip set made from the 60 x 40 picture with TLargeImage(1024), used as a version-2
    // picture with one strip.
    QByteArray strips;
    {
        TLargeImage set(1024);
        set.SplitFromDib(*picture);
        set.SaveToBuffer(strips, 100);
    }
    // Builds a version-2 block that loads, then lets each case change one field before it is
    // written.
    auto v2 = [&](auto change) {
        test::TV2Fields fields;
        fields.Picture = strips;
        fields.PictureStrips = 1;
        fields.Items = { { { 0, 0, 9, 9 }, "item" } };
        change(fields);
        return test::V2Block(fields);
    };
    // Overwrites one little-endian 32-bit value at byte offset 'at' of the good block; offset 8 is
    // the picture block size and 12 the background block size.
    auto patched = [&](int at, uint32_t value) {
        QByteArray b = good;
        StoreLE<uint32_t>(reinterpret_cast<uint8_t*>(b.data()) + at, value);
        return b;
    };
    struct Case {
        const char* What;
        QByteArray Block;
    };
    const Case cases[] = {
        { "three bytes", QByteArray("\xEC\xCF\xED", 3) },
        { "another magic", QByteArray("RIFF0000000000000000000000000000") },
        { "a version-2 header cut short", good.left(20) },
        { "cut inside the picture", good.left(good.size() / 2) },
        { "cut inside the last item", good.left(good.size() - 3) },
        { "a picture block larger than the data", patched(8, 0x7FFFFFFF) },
        { "a background block larger than the data", patched(12, 0xFFFFFFF0) },
        { "strips that are no strip set", v2([&](test::TV2Fields& s) { s.Picture = QByteArray(200, 'z'); }) },
        { "a DEX picture that is none", v2([&](test::TV2Fields& s) {
              // PictureStrips 0 makes the reader take the 64 bytes as a DEX picture.
              s.Picture = QByteArray(64, '\x01');
              s.PictureStrips = 0;
          }) },
        { "a background file that is no picture", v2([&](test::TV2Fields& s) { s.Background = QByteArray(50, 'q'); }) },
        { "more items than there are", [&] {
              QByteArray b = v2([](test::TV2Fields&) {});
              // Offset 17 is the 16-bit item count, right after four 32-bit fields and the
              // orientation byte; 9 is more than the one item written.
              StoreLE<uint16_t>(reinterpret_cast<uint8_t*>(b.data()) + 17, 9);
              return b;
          }() },
        { "an item text passing the end", [&] {
              QByteArray b = v2([](test::TV2Fields&) {});
              // Writes 0xFFFF into a 16-bit field 12 bytes before the end, inside the only item,
              // so its text would run past the block.
              StoreLE<uint16_t>(reinterpret_cast<uint8_t*>(b.data()) + b.size() - 12, 0xFFFF);
              return b;
          }() },
        { "fixed items cut short", v2([](test::TV2Fields& s) { s.Form = 0; }).chopped(10) },
        { "a bitmap scale past 16", v2([](test::TV2Fields& s) { s.Scale = 17; }) },
        { "version 1 without its picture", test::V1Block(QByteArray(), { { { 0, 0, 1, 1 }, "a" } }) },
        { "version 1 cut in the header", test::V1Block(dex, {}).left(12) },
        { "version 1 items cut", test::V1Block(dex, { { { 0, 0, 1, 1 }, "a" } }).chopped(1) },
    };
    // one model for every case: a refused block changes nothing
    TTrackerModel model({ 0, 0, 100, 100 });
    // The model holds the good block with a selection, so every refused case can be checked
    // against the same pointer, item count, selection and refresh count.
    ASSERT_TRUE(model.SetDataBuffer(good));
    model.SetSelText(QString::fromUtf8("Con mèo"));
    TLargeImage* before = model.Dib();
    int refreshes = 0;
    model.OnRefreshEvent = [&](TObject*) { ++refreshes; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        bool loaded = true;
        // LinesOf gathers the log lines written while the lambda runs.
        const QStringList lines = test::LinesOf([&] { loaded = model.SetDataBuffer(k.Block); });
        EXPECT_FALSE(loaded);
        // one line of ours (the picture readers may add their own)
        EXPECT_EQ(lines.filter(QStringLiteral("mirelo.exercise ")).size(), 1)
            << lines.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(model.Dib(), before);
        EXPECT_EQ(model.ItemCount(), 4);
        EXPECT_EQ(model.SelText(), QString::fromUtf8("Con mèo"));
        EXPECT_EQ(refreshes, 0);
        // the stream reader refuses it the same way
        TMemoryStream stream(k.Block);
        // Each block is also refused through LoadFromStream, and the items stay as they were.
        EXPECT_FALSE(model.LoadFromStream(stream));
        EXPECT_EQ(model.ItemCount(), 4);
    }
    // After every refusal the model still writes out the good block unchanged.
    EXPECT_EQ(model.GetDataBuffer(100), good);
    // Clears the handler, which holds a reference to the local refreshes counter.
    model.OnRefreshEvent = nullptr;

    // no block at all clears the model
    EXPECT_FALSE(model.SetDataBuffer(QByteArray()));
    EXPECT_EQ(model.Dib(), nullptr);
    EXPECT_EQ(model.ItemCount(), 0);
    EXPECT_TRUE(model.GetDataBuffer(100).isEmpty()) << "no picture, no block";
}

TEST(TrackerData, VersionOneIsNotReadFromStreams)
{
    auto picture = test::TrackerPicture(20, 20);
    // A version-1 block with a picture and no items; SetDataBuffer reads this form, but
    // LoadFromStream does not.
    TMemoryStream stream(test::V1Block(test::DexBytes(*picture), {}));
    TTrackerModel model({ 0, 0, 100, 100 });
    EXPECT_FALSE(model.LoadFromStream(stream)) << "the stream reader checks the version-2 magic";
}

TEST(TrackerData, FilesResourcePackagesAndTables)
{
    test::TempFolder dir;
    auto rich = RichModel(dir);
    const QByteArray good = rich->GetDataBuffer(100);

    // files: written atomically, names resolved inside the content folder
    rich->SaveToFile(QStringLiteral("map.trk"));
    EXPECT_EQ(dir.Read(QStringLiteral("map.trk")), good);
    TTrackerModel model({ 0, 0, 100, 100 });
    model.SetContentFolder(dir.Path());
    // The upper-case name still finds map.trk in the content folder.
    EXPECT_TRUE(model.LoadFromFile(QStringLiteral("MAP.TRK")));
    EXPECT_EQ(model.GetDataBuffer(100), good);
    EXPECT_THROW(model.LoadFromFile(QStringLiteral("missing.trk")), EFOpenError);
    // A name that leads out of the content folder fails like a missing file when loading, and
    // throws EFCreateError when saving.
    EXPECT_THROW(model.LoadFromFile(QStringLiteral("../outside.trk")), EFOpenError);
    EXPECT_THROW(rich->SaveToFile(QStringLiteral("../../escape.trk")), EFCreateError);

    // a resource package entry
    const QByteArray package = test::BuildResourcePackage({
        test::TPackageEntry { 2, good, {}, "keyboard" },
        test::TPackageEntry { 2, QByteArray(), {}, "empty" },
    });
    dir.Write(QStringLiteral("GUI.rsf"), package);
    TKRVResourceFile res(dir.File(QStringLiteral("GUI.rsf")));
    ASSERT_TRUE(res.IsValid());
    TTrackerModel fromRes({ 0, 0, 100, 100 });
    // Entry numbers start at 1; the empty entry 2 and the absent entry 9 load nothing, and neither
    // does a null resource file.
    EXPECT_TRUE(fromRes.LoadFromResource(&res, 1));
    EXPECT_EQ(fromRes.ItemCount(), 4);
    EXPECT_FALSE(fromRes.LoadFromResource(&res, 2));
    EXPECT_FALSE(fromRes.LoadFromResource(&res, 9));
    EXPECT_FALSE(fromRes.LoadFromResource(nullptr, 1));
    EXPECT_EQ(fromRes.ItemCount(), 4) << "nothing loaded leaves the model";

    // a table's memo, and the same record in a read-only table
    ResetODFAreaTableForTesting();
    {
        auto structure = std::make_unique<TODFStructure>();
        structure->Add(odfMemo, QStringLiteral("MAP"), 0, 0);
        structure->UpdatePosition();
        auto table = TODFFile::CreateNew(dir.File(QStringLiteral("maps.odf")), std::move(structure));
        ASSERT_EQ(table->State(), 0);
        // Two blank records; only the memo of record 2 is filled, so record 1 is the empty-memo
        // case.
        ASSERT_TRUE(table->AppendBlank());
        ASSERT_TRUE(table->AppendBlank());
        table->Go(2);
        ASSERT_EQ(table->SaveToMemo(u"MAP", good.constData(), uint32_t(good.size()), 9), 0);
        // The archive written here is opened read-only below, to check the ODA reader against the
        // same record.
        ASSERT_TRUE(table->CreateArchive(dir.File(QStringLiteral("maps.oda"))));
        TODFObj obj;
        obj.SetODF(std::move(table));
        TTrackerModel fromTable({ 0, 0, 100, 100 });
        EXPECT_FALSE(fromTable.LoadFromODFMemo(&obj, QStringLiteral("MAP"), 1)) << "an empty memo";
        EXPECT_TRUE(fromTable.LoadFromODFMemo(&obj, QStringLiteral("MAP"), 2));
        EXPECT_EQ(fromTable.GetDataBuffer(100), good);
        EXPECT_FALSE(fromTable.LoadFromODAMemo(&obj, QStringLiteral("MAP"), 2)) << "not a read-only table";
        EXPECT_FALSE(fromTable.LoadFromODFMemo(nullptr, QStringLiteral("MAP"), 2));
        // Releases the table before the archive made from it is opened.
        obj.SetODF(nullptr);

        TODFObj archive;
        archive.SetODF(TODFFile::Create(dir.File(QStringLiteral("maps.oda")), fmOpenRead));
        ASSERT_TRUE(archive.Active());
        TTrackerModel fromArchive({ 0, 0, 100, 100 });
        EXPECT_FALSE(fromArchive.LoadFromODAMemo(&archive, QStringLiteral("MAP"), 1));
        EXPECT_TRUE(fromArchive.LoadFromODAMemo(&archive, QStringLiteral("MAP"), 2));
        EXPECT_EQ(fromArchive.GetDataBuffer(100), good);
        archive.SetODF(nullptr);
    }
    ResetODFAreaTableForTesting();
}

} // namespace
} // namespace mirelo
