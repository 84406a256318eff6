// The picture-matching exercise: stored buttons, its data in the three
// versions, refused blocks, dragging, snapping into boxes and scores.

#include "exercise/exer_pic_matcher.h"

#include "exercise_test_support.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"

#include <memory>

namespace mirelo {
namespace {

using test::MakeBitmap;
using test::MakeDib;
using Type = TExerComplexItemType;

std::unique_ptr<TLargeImage> Picture(int32_t w, int32_t h)
{
    auto bm = MakeBitmap(w, h, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x % 200) << 8 | uint32_t(y % 200); });
    auto picture = std::make_unique<TLargeImage>(TExerPicMatchModel::kStripLimit);
    picture->SplitFromBitmap(*bm);
    return picture;
}

// Two frames of 20 x 30, opaque but for a transparent top-left pixel.
std::unique_ptr<TDibObject> ButtonPicture()
{
    return MakeDib(40, 30, [](int32_t x, int32_t y) { return x == 0 && y == 0 ? 0u : test::kBlue; });
}

class PictureMatching : public test::ExerciseTest {
protected:
    std::unique_ptr<TExerPicMatchModel> Make(float w = 300, float h = 200)
    {
        auto m = std::make_unique<TExerPicMatchModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        return m;
    }
    // Boxes "sun" at (100, 10) and "moon" at (100, 60), 60 x 30; a word
    // button "sun" at (10, 10), a picture button "moon" at (10, 60).
    std::unique_ptr<TExerPicMatchModel> Sample(float h = 200)
    {
        auto m = Make(300, h);
        m->SetPicture(Picture(300, 400));
        m->AddItem({ 100, 10, 160, 40 }, QStringLiteral("sun"), Type::diSpace, 0);
        m->AddItem({ 100, 60, 160, 90 }, QStringLiteral("moon"), Type::diSpace, 0);
        m->AddButton(nullptr, 10, 10, QStringLiteral("sun"));
        m->AddButton(ButtonPicture(), 10, 60, QStringLiteral("moon"));
        return m;
    }
    // Drags button b by (dx, dy), grabbing it at its middle.
    static void Drag(TExerPicMatchModel& m, int32_t b, float dx, float dy)
    {
        const TRect r = m.GetButton(b)->Region();
        const float x = float(r.Left + r.Right) / 2;
        const float y = float(r.Top + r.Bottom) / 2 - m.Origin().Y;
        m.MouseDown(0, x, y);
        m.MouseMove(0, x + dx / 2, y + dy / 2);
        m.MouseMove(0, x + dx, y + dy);
        m.MouseUp(0, x + dx, y + dy);
    }
    // The data of m with its buttons in the short form and signature sig.
    static QByteArray Legacy(TExerPicMatchModel& m, const char* sig)
    {
        QByteArray picture;
        TLargeImage copy(TExerPicMatchModel::kStripLimit);
        const QByteArray full = m.GetDataBuffer(100);
        TByteReader r(full);
        r.Skip(10);
        const uint32_t pictureSize = r.U32();
        QByteArray out;
        TByteWriter w(out);
        TExerDataHeader head;
        head.Size10 = pictureSize;
        head.ItemCount = uint16_t(m.ItemCount());
        head.ButtonCount = uint16_t(m.ButtonCount());
        head.Strips = m.Picture()->SubImageCount();
        head.Scale = 1;
        WriteExerDataHeader(w, sig, head);
        w.Bytes(full.mid(22, qsizetype(pictureSize)));
        for (int32_t i = 0; i < m.ItemCount(); ++i)
            m.GetItem(i)->WriteToBuffer(w);
        for (int32_t i = 0; i < m.ButtonCount(); ++i)
            m.GetButton(i)->SaveToBuffer(w, true);
        return out;
    }
};

TEST_F(PictureMatching, ButtonsTakeTheirSizeAndStoreTheirRecord)
{
    auto m = Make();
    TExerPicMatchButton* word = m->AddButton(nullptr, 5, 6, QStringLiteral("sun"));
    EXPECT_EQ(word->Width(), 3 * 3 + 16);
    EXPECT_EQ(word->Height(), 25);
    EXPECT_EQ(word->DataSize(), 30u + 6);
    EXPECT_EQ(word->DataSizeOld(), 18u + 6);
    TExerPicMatchButton* pic = m->AddButton(ButtonPicture(), 0, 0, QStringLiteral("moon"));
    EXPECT_TRUE(pic->OwnPicture());
    EXPECT_EQ(pic->Width(), 20); // two frames side by side
    EXPECT_EQ(pic->Height(), 30);
    QByteArray dex;
    pic->DibObj()->SaveDexToBuffer(dex, 100);
    EXPECT_EQ(pic->DataSize(), 30u + 8 + uint32_t(dex.size()));
    QByteArray stored;
    TByteWriter w(stored);
    ASSERT_TRUE(pic->SaveToBuffer(w));
    EXPECT_EQ(uint32_t(stored.size()), pic->DataSize());
    // A stored frame count of 0 with a picture reads as 2.
    stored[6] = 0;
    TByteReader r(stored);
    TPictureBudget budget;
    auto read = TExerPicMatchButton::CreateFromBuffer(m.get(), r, false, budget);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Frames(), 2);
    EXPECT_EQ(read->Width(), 20);
    EXPECT_EQ(read->Text(), QStringLiteral("moon"));
    // A transparent pixel of a read picture is not part of the button.
    EXPECT_FALSE(read->PtInButton(0, 0));
    EXPECT_TRUE(read->PtInButton(1, 0));
    EXPECT_FALSE(read->PtInButton(20, 5));
}

// A button read from a record whose picture was stored in another size than
// ours (here with bytes after the image) describes the record it will write.
TEST_F(PictureMatching, ALoadedButtonsSizesDescribeWhatItWrites)
{
    auto m = Make();
    QByteArray dex;
    ButtonPicture()->SaveDexToBuffer(dex, 100);
    dex.append(QByteArray(7, '\0'));
    QByteArray record;
    TByteWriter w(record);
    w.U16(uint16_t((4 + 1) * 2));
    w.U32(uint32_t(dex.size()));
    w.U16(2);
    w.I32(3);
    w.I32(4);
    for (const QChar c : QStringLiteral("moon"))
        w.U16(c.unicode());
    w.U16(0);
    w.Bytes(dex);
    for (const uint32_t colour : { 1u, 2u, 3u })
        w.U32(colour);
    TByteReader r(record);
    TPictureBudget budget;
    auto read = TExerPicMatchButton::CreateFromBuffer(m.get(), r, false, budget);
    ASSERT_NE(read, nullptr);

    QByteArray written;
    TByteWriter out(written);
    ASSERT_TRUE(read->SaveToBuffer(out));
    TByteReader head(written);
    head.Skip(2);
    const uint32_t writtenDib = head.U32();
    EXPECT_EQ(writtenDib, uint32_t(dex.size()) - 7);
    EXPECT_EQ(read->ButtonInfo().pbiDibSize, writtenDib);
    EXPECT_EQ(read->DataSize(), uint32_t(written.size()));
    QByteArray shortForm;
    TByteWriter outOld(shortForm);
    ASSERT_TRUE(read->SaveToBuffer(outOld, true));
    EXPECT_EQ(read->DataSizeOld(), uint32_t(shortForm.size()));
}

TEST_F(PictureMatching, DataRoundTripsAndOldVersionsRead)
{
    auto m = Sample();
    m->GetButton(0)->SetTextColor(0x123456);
    const QByteArray data = m->GetDataBuffer(100);
    ASSERT_FALSE(data.isEmpty());
    TByteReader r(data);
    r.Skip(6);
    EXPECT_EQ(r.U32(), uint32_t(data.size()));
    auto read = Make();
    ASSERT_TRUE(read->SetDataBuffer(data));
    EXPECT_FALSE(read->OldVersion());
    ASSERT_EQ(read->ButtonCount(), 2);
    EXPECT_EQ(read->GetButton(0)->TextColor(), 0x123456u);
    EXPECT_EQ(read->GetButton(1)->Home(), (TPoint { 10, 60 }));
    EXPECT_EQ(read->GetDataBuffer(100), data);

    for (const char* sig : { "KRVPM", "wqxpm", "KrVpM" }) {
        auto old = Make();
        ASSERT_TRUE(old->SetDataBuffer(Legacy(*m, sig))) << sig;
        EXPECT_TRUE(old->OldVersion());
        ASSERT_EQ(old->ButtonCount(), 2);
        EXPECT_EQ(old->GetButton(0)->TextColor(), 0u);
        EXPECT_EQ(old->GetButton(1)->Width(), 20);
        EXPECT_EQ(old->ItemCount(), 2);
    }
    // A version-3 block read as short records does not fit its buttons.
    QByteArray confused = data;
    confused.replace(0, 5, "KRVPM");
    auto none = Make();
    EXPECT_FALSE(none->SetDataBuffer(confused));
}

TEST_F(PictureMatching, RefusedBlocksChangeNothing)
{
    auto m = Sample();
    const QByteArray good = m->GetDataBuffer(100);
    const auto patched = [&good](int offset, std::initializer_list<int> bytes) {
        QByteArray b = good;
        int i = offset;
        for (int v : bytes)
            b[i++] = char(v);
        return b;
    };
    const QByteArray cases[] = {
        patched(0, { 'R', 'V', 'K', 'P', 'M', 'X' }), // no zero byte in the signature
        patched(0, { 'R', 'V', 'Q', 0 }),
        good.left(21),
        good.left(good.size() - 1),
        patched(10, { 0xFF, 0xFF, 0xFF, 0x0F }),
        patched(14, { 0xFF, 0xFF }),
        patched(16, { 0xFF, 0xFF }),
        patched(18, { 0, 0 }), // strips 0: the picture is taken for a DEX block
    };
    auto read = Make();
    ASSERT_TRUE(read->SetDataBuffer(good));
    Drag(*read, 0, 120, 0);
    ASSERT_NE(read->GetButton(0)->BelongTo(), nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(read->SetDataBuffer(cases[i])) << i;
        EXPECT_EQ(read->ButtonCount(), 2) << i;
        EXPECT_NE(read->GetButton(0)->BelongTo(), nullptr) << i;
    }
}

TEST_F(PictureMatching, DroppedButtonsSnapIntoTheBoxTheyOverlapMost)
{
    auto m = Sample();
    int attached = 0;
    m->OnAttached = [&attached](TObject*) { ++attached; };
    // The word button (25 wide) over the sun box, mostly.
    Drag(*m, 0, 95, 5);
    EXPECT_EQ(m->GetButton(0)->BelongTo(), m->GetItem(0));
    EXPECT_EQ(m->GetButton(0)->Region().Left, 100);
    EXPECT_EQ(m->GetButton(0)->Region().Top, 10);
    EXPECT_EQ(attached, 1);
    // Back into the box it came from: no event.
    Drag(*m, 0, 3, 3);
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(m->GetButton(0)->BelongTo(), m->GetItem(0));
    // The picture button into the same box sends the word button home.
    Drag(*m, 1, 90, -45);
    EXPECT_EQ(m->GetButton(1)->BelongTo(), m->GetItem(0));
    EXPECT_EQ(m->GetButton(0)->BelongTo(), nullptr);
    EXPECT_EQ(m->GetButton(0)->Region().Left, 10);
    EXPECT_EQ(attached, 2);
    // Dropped where no box is, it stays there in no box.
    Drag(*m, 1, 100, 100);
    EXPECT_EQ(m->GetButton(1)->BelongTo(), nullptr);
    EXPECT_EQ(m->GetButton(1)->Region().Left, 200);
    EXPECT_EQ(attached, 2);
}

TEST_F(PictureMatching, DragsStopHalfOutsideAndClickAtTheEnd)
{
    auto m = Sample(100);
    QStringList clicks;
    m->OnClick = [&clicks](TObject*, const QString& text) { clicks << text; };
    TExerPicMatchButton* b = m->GetButton(0);
    const int32_t w = b->Width();
    m->MouseDown(0, 12, 12);
    EXPECT_EQ(m->MouseMove(0, 900, 12), 4);
    EXPECT_EQ(b->Region().Left, Round(300 - w / 2.0));
    m->MouseMove(0, 900, 900);
    // The picture is 400 high: the button stops half below it, and the view
    // follows it.
    EXPECT_EQ(b->Region().Top, Round(400 - 25 / 2.0));
    EXPECT_EQ(m->Origin().Y, 300);
    m->MouseMove(0, 300 - w / 2.0f + 2, 400 - 12.5f - 300 + 2);
    m->MouseUp(0, 300 - w / 2.0f + 2, 400 - 12.5f - 300 + 2);
    EXPECT_EQ(clicks, QStringList { QStringLiteral("sun") });
    EXPECT_EQ(m->Selected(), nullptr);
    // Outside esDoing a press selects but nothing moves.
    m->Done();
    m->ReDo();
    m->Answer();
    const TRect before = m->GetButton(0)->Region();
    Drag(*m, 0, 50, 0);
    EXPECT_EQ(m->GetButton(0)->Region(), before);
}

TEST_F(PictureMatching, ScoresAndAnswers)
{
    auto m = Make(400, 300);
    m->SetPicture(Picture(400, 300));
    auto wrong = test::SolidStrip(8, { test::kRed });
    m->SetWrongBitmap(wrong.get());
    const QString words[] = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") };
    for (int i = 0; i < 4; ++i)
        m->AddItem({ 200, 10 + 60 * i, 260, 50 + 60 * i }, words[i], Type::diSpace, 0);
    m->AddItem({ 300, 10, 360, 50 }, QString(), Type::diSpace, 0);
    const QByteArray data = [&] {
        for (int i = 0; i < 4; ++i)
            m->AddButton(nullptr, 10, 10 + 60 * i, words[i]);
        m->AddButton(nullptr, 100, 10, QStringLiteral("a"));
        return m->GetDataBuffer(100);
    }();
    ASSERT_TRUE(m->SetDataBuffer(data)); // the buttons take the wrong picture
    // a, b, c in their boxes; d in no box; the second a in d's box.
    for (int i = 0; i < 3; ++i)
        Drag(*m, i, 190, 0);
    Drag(*m, 4, 100, 180);
    EXPECT_EQ(m->GetButton(4)->BelongTo(), m->GetItem(3));
    EXPECT_FLOAT_EQ(m->Done(), 0.75f);
    EXPECT_TRUE(m->GetButton(4)->Wrong());
    EXPECT_FALSE(m->GetButton(3)->Wrong());
    test::RenderModel(*m);
    const TRect r4 = m->GetButton(4)->Region();
    EXPECT_EQ(test::PixelAt(*m, float(r4.Left) + 4, float(r4.Top) + 4), test::kRed);

    // Answer fills every box of a text, two of the same text from two buttons.
    m->AddItem({ 300, 100, 360, 140 }, QStringLiteral("a"), Type::diSpace, 0);
    m->Answer();
    EXPECT_EQ(m->GetButton(0)->BelongTo(), m->GetItem(0));
    EXPECT_EQ(m->GetButton(4)->BelongTo(), m->GetItem(5));
    EXPECT_EQ(m->GetButton(4)->Region().Left, 300);
    m->ReDo();
    EXPECT_EQ(m->GetButton(4)->BelongTo(), nullptr);
    EXPECT_EQ(m->GetButton(4)->Region().Left, 100);

    // Without buttons the worksheet scores its own items.
    auto empty = Make();
    empty->AddItem({ 0, 0, 10, 10 }, QStringLiteral("w"), Type::diUnderline, 1);
    EXPECT_EQ(empty->Done(), 1.0f);
    EXPECT_FALSE(empty->CanHint());
}

} // namespace
} // namespace mirelo
