// Embedded objects: the header's text form, sizes and fitting, hit tests, and
// each kind made, drawn, copied, written and read back byte for byte.

#include "doc_builders.h"
#include "base/general_types.h"
#include "graphics/picture_budget.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "odf/odf_types.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace mirelo {
namespace {

using test::DexOf;
using test::PatternPicture;

// A document whose host answers linked data by the object's ID text and
// records the clicks it is told of.
class THostDocument : public TEditorInfo {
public:
    // A host document with 700 by 900 bounds.
    THostDocument()
        : TEditorInfo(nullptr, TRectF { 0, 0, 700, 900 })
    {
    }
    // Counts each request and returns the bytes kept under the object's ID text. With nothing kept
    // it returns nullopt, and a linked picture then becomes a 10 by 10 placeholder.
    std::optional<QByteArray> ObjectGetData(const TObjectInfo& Info) override
    {
        ++Asked;
        const auto found = Data.find(Info.IDText());
        if (found == Data.end())
            return std::nullopt;
        return found->second;
    }
    // Counts clicks only; the position is not kept.
    void ObjectClick(TObjectItem* Obj, int32_t x, int32_t y) override { ++Clicks; }

    // Maps ID text to linked data. Tests fill it before reading linked objects.
    std::map<QString, QByteArray> Data;
    int Asked = 0;
    int Clicks = 0;
};

// The stored form of an object.
QByteArray Stored(TObjectItem& obj)
{
    // Writes the header and data exactly as the object table stores them.
    QByteArray bytes;
    TByteWriter out(bytes);
    obj.WriteTo(out);
    return bytes;
}

// An object read back from its stored form by the object table's kinds.
std::unique_ptr<TObjectItem> ReadBack(TEditorInfo& info, const QByteArray& bytes)
{
    // Reads a one-record section and checks that every byte was used, so a record that writes more
    // or less than it reads fails here.
    TByteReader in(bytes);
    TObjectList list;
    EXPECT_TRUE(TEditorObjects::ReadSection(&info, in, 1, true, list));
    EXPECT_TRUE(in.AtEnd());
    // Null when nothing could be read.
    return list.empty() ? nullptr : std::move(list.front());
}

int CountOf(const TRecordingCanvas& c, TRecordingCanvas::TOp op)
{
    // Counts the recorded canvas calls of one kind.
    int n = 0;
    for (const auto& r : c.Records())
        n += r.Op == op;
    return n;
}

TEST(ObjectHeader, TextFormKeepsItsTwelveFieldsAndTakesDataFromTheHost)
{
    TObjectInfo info;
    // Each field gets a value the text form must keep, including an ID text with non-ASCII letters
    // and an anchor above 2^31.
    info.oiStyle = 257;
    info.oiID = 12;
    StrToAnsiField(QStringLiteral("eq:phân so"), info.oiIDText);
    info.oiFloated = 1;
    info.oiLayout = 1;
    info.oiData = -5;
    info.oiWrapText = 1;
    info.oiAnchorAt = 4000000000u;
    info.oiScale = 2;
    info.oiAutoDark = 1;
    info.oiReservedWord = 7;
    info.oiReserved2 = -8;
    info.oiWidth = 99; // sizes, margins and positions are not part of the form
    info.oiMargins.omTop = 4;
    TObjectItem obj(nullptr, 0);
    obj.Info = info;
    const QString text = obj.GetTextData();
    // Twelve fields on lines joined by CRLF give 11 separators.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 11);
    // Reading the form back keeps every field in it and sets oiLink to 1. Fields outside the form
    // come back as 0.
    const TObjectInfo back = TObjectItem::ObjectInfoFromText(text);
    EXPECT_EQ(back.oiStyle, 257);
    EXPECT_EQ(back.oiID, 12);
    EXPECT_EQ(back.IDText(), QStringLiteral("eq:phân so"));
    EXPECT_EQ(back.oiFloated, 1);
    EXPECT_EQ(back.oiLayout, 1);
    EXPECT_EQ(back.oiData, -5);
    EXPECT_EQ(back.oiAnchorAt, 4000000000u);
    EXPECT_EQ(back.oiScale, 2);
    EXPECT_EQ(back.oiAutoDark, 1);
    EXPECT_EQ(back.oiReservedWord, 7);
    EXPECT_EQ(back.oiReserved2, -8);
    EXPECT_EQ(back.oiLink, 1);
    EXPECT_EQ(back.oiWidth, 0);
    EXPECT_EQ(back.oiMargins.omTop, 0);
    // Fewer than ten lines: all zero. Numbers that do not parse: 0.
    EXPECT_EQ(TObjectItem::ObjectInfoFromText(QStringLiteral("1\r\n2\r\n3")), TObjectInfo {});
    EXPECT_EQ(TObjectItem::ObjectInfoFromText(QStringLiteral("x\r\n2\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0")).oiStyle, 0);
}

TEST(ObjectGeometry, SizesDivideByTheScale)
{
    TObjectItem obj(nullptr, 1);
    obj.Info.oiWidth = 300;
    obj.Info.oiHeight = 0;
    obj.Info.oiScale = 0;
    // A scale of 0 is taken as 1, and a height of 0 reads as 5.
    EXPECT_EQ(obj.DataWidth(), 300);
    EXPECT_EQ(obj.DataHeight(), 5);
    obj.Info.oiScale = 2;
    // With scale 2, the data width is 300 over 2.
    EXPECT_EQ(obj.DataWidth(), 150);
    obj.Info.oiFloated = 1;
    obj.Info.oiMargins = { 3, 0, 3, 0 };
    // Margins are in points: 3 points is 4 pixels at 96 over 72, added on each side of a floated
    // object.
    EXPECT_EQ(obj.Width(), 150 + 4 + 4);
    TObjectInfo header;
    header.oiScale = 0;
    header.oiWidth = 40;
    // SetObjectInfo turns a zero scale into 1 and takes the header's width as the origin width.
    obj.SetObjectInfo(header);
    EXPECT_EQ(obj.Info.oiScale, 1);
    EXPECT_EQ(obj.OriginWidth(), 40);
}

TEST(ObjectGeometry, FittingKeepsProportionsAndGuardsDegenerateSizes)
{
    struct Case {
        const char* Name;
        bool Floated;
        uint8_t Layout;
        int W, H; // natural size
        float AW, AH; // available area
        int FitW, FitH;
        double MarginLeft, MarginRight;
    };
    // Objects fit 5 pixels inside the given width, so 800 by 400 in 605 becomes 600 by 300. A
    // floated one in 600 gets 595, with a height of 400 times 595 over 800, 297.5, rounded to 298.
    // A floated 20-wide object in 40 has its margins cut from 2 to 1, and a zero size becomes 1.
    const Case cases[] = {
        { "fits", false, 0, 100, 50, 600, 400, 100, 50, 2, 2 },
        { "inline too wide", false, 0, 800, 400, 605, 1000, 600, 300, 2, 2 },
        { "floating too wide", true, 0, 800, 400, 600, 1000, 595, 298, 2, 2 },
        { "floating left in 40", true, 0, 20, 20, 40, 400, 20, 20, 1, 1 },
        { "too tall", false, 0, 100, 400, 600, 200, 50, 200, 2, 2 },
        { "no natural width", false, 0, 0, 50, 3, 400, 1, 50, 2, 2 },
        { "no natural height", false, 0, 50, 0, 600, -20, 50, 1, 2, 2 },
    };
    for (const Case& c : cases) {
        TObjectItem obj(nullptr, 1);
        obj.Info.oiFloated = c.Floated;
        obj.Info.oiLayout = c.Layout;
        obj.Info.oiWidth = uint16_t(c.W);
        obj.Info.oiHeight = uint16_t(c.H);
        // Fit and Reset work from the natural size set here.
        obj.SetObjectInfo(obj.Info);
        obj.Fit(0, c.AW, c.AH);
        EXPECT_EQ(obj.Info.oiWidth, c.FitW) << c.Name;
        EXPECT_EQ(obj.Info.oiHeight, c.FitH) << c.Name;
        EXPECT_EQ(obj.Info.oiMargins.omLeft, c.MarginLeft) << c.Name;
        EXPECT_EQ(obj.Info.oiMargins.omRight, c.MarginRight) << c.Name;
    }
    TObjectItem hidden(nullptr, 1);
    hidden.Info.oiWidth = 500;
    hidden.SetObjectInfo(hidden.Info);
    // Hidden content fits as a 10 by 10 box, and Reset brings back the natural width.
    hidden.ShowContent = false;
    hidden.Fit(0, 600, 600);
    EXPECT_EQ(hidden.Info.oiWidth, 10);
    EXPECT_EQ(hidden.Info.oiHeight, 10);
    hidden.Reset();
    EXPECT_EQ(hidden.Info.oiWidth, 500);
}

TEST(ObjectGeometry, HitTestsGrowByFivePixelsAndNeedADrawing)
{
    TObjectItem obj(nullptr, 1);
    obj.Info.oiWidth = 40;
    obj.Info.oiHeight = 20;
    // Nothing is hit before the object has been drawn.
    EXPECT_FALSE(obj.IsPointIn({ 10, 10 }));
    TRecordingCanvas canvas(10, 10);
    obj.DrawObject(canvas, 100, 50, false); // inline: 50 is the baseline
    // Drawn inline, the rectangle is 40 wide and rises 20 from the baseline: from 100,30 to
    // 140,50.
    EXPECT_EQ(obj.ObjectRect(), (TRect { 100, 30, 140, 50 }));
    // The hit area grows 5 pixels on each side, starting at 95,25. Its right edge at 145 is
    // excluded, as is 94.
    EXPECT_TRUE(obj.IsPointIn({ 95, 25 }));
    EXPECT_FALSE(obj.IsPointIn({ 94, 25 }));
    EXPECT_FALSE(obj.IsPointIn({ 145, 40 }));
    // The rectangle's right and bottom edges are exclusive. A view ending at 101,31 overlaps its
    // corner pixel, while one ending at x 100 does not.
    EXPECT_TRUE(obj.VisibleIn(TRect { 0, 0, 101, 31 }));
    EXPECT_FALSE(obj.VisibleIn(TRect { 0, 0, 100, 100 }));
    // A hidden object is never hit.
    obj.SetShowing(false);
    EXPECT_FALSE(obj.IsPointIn({ 110, 40 }));
    obj.Info.oiFloated = obj.Info.oiWrapText = 1;
    obj.Info.oiPosition = 200;
    // The object is floated and wrapping at y 200. A band from 190 of height 11 reaches 201 and
    // meets it; one of height 10 stops at 200 and does not.
    EXPECT_TRUE(obj.IsWrappedAt(190, 11));
    EXPECT_FALSE(obj.IsWrappedAt(190, 10));
    EXPECT_TRUE(obj.IsWrappedAt(210, 0)); // a band of height 0 counts as 16
    // An object whose position is waiting for an update does not wrap text.
    obj.SetPositionInvalid(true);
    EXPECT_FALSE(obj.IsWrappedAt(210, 0));
}

// Pictures

TEST(Pictures, StoredDexPicturesRoundTripByteForByte)
{
    THostDocument doc;
    TObjectInfo header;
    header.oiScale = 2;
    // Scale 2 halves the data size of the 400 by 300 picture.
    TImageObj pic(&doc, 4, &header, DexOf(PatternPicture(400, 300)));
    EXPECT_EQ(pic.DataWidth(), 200);
    EXPECT_EQ(pic.DataHeight(), 150);
    const QByteArray stored = Stored(pic);
    const auto back = ReadBack(doc, stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Info.oiWidth, 400);
    EXPECT_EQ(back->Info.oiScale, 2);
    // The copy that was read back writes the same bytes, and GetDataSize counts the header too.
    EXPECT_EQ(Stored(*back), stored);
    EXPECT_EQ(back->GetDataSize(), uint32_t(stored.size()));
    const auto* image = dynamic_cast<TImageObj*>(back.get());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->Image().Image()->SamePixels(PatternPicture(400, 300)));
}

TEST(Pictures, OtherPictureDataIsWrittenBackAsDex)
{
    THostDocument doc;
    QByteArray png;
    ASSERT_TRUE(PatternPicture(20, 10).Encode(png, "PNG"));
    // A PNG keeps its own byte count and pixel size until it is written.
    TImageObj pic(&doc, 1, nullptr, png);
    EXPECT_EQ(pic.Info.oiSize, uint32_t(png.size()));
    EXPECT_EQ(pic.Info.oiWidth, 20);
    // Writing converts the data to dex after the 200-byte header and updates oiSize to match.
    const QByteArray stored = Stored(pic);
    TByteReader in(stored);
    TObjectInfo header;
    header.Read(in);
    EXPECT_TRUE(TKRVImage::IsDexData(in.Data() + 200, in.Remaining()));
    EXPECT_EQ(header.oiSize, uint32_t(stored.size() - 200));
    EXPECT_EQ(pic.Info.oiSize, header.oiSize);
    // Data that does not decode leaves the picture empty: the red placeholder.
    TImageObj broken(&doc, 2, nullptr, QByteArray("not a picture"));
    EXPECT_TRUE(broken.Image().Empty());
    TRecordingCanvas canvas(100, 100);
    broken.DrawObject(canvas, 0, 20, false);
    ASSERT_EQ(CountOf(canvas, TRecordingCanvas::TOp::FillRect), 1);
    // The placeholder is the only filled rectangle, drawn in this colour.
    EXPECT_EQ(canvas.Records().back().Color, 0xFF800000u);
}

TEST(Pictures, DexDetectionNeedsMoreThan24Bytes)
{
    QByteArray dex = DexOf(PatternPicture(2, 2));
    EXPECT_TRUE(TKRVImage::IsDexData(reinterpret_cast<const uint8_t*>(dex.constData()), size_t(dex.size())));
    // Exactly 24 bytes are not enough to tell.
    EXPECT_FALSE(TKRVImage::IsDexData(reinterpret_cast<const uint8_t*>(dex.constData()), 24));
}

TEST(Pictures, ThumbnailSizesKeepProportions)
{
    struct Case {
        int W, H, FitW, FitH;
    };
    // Fitting into 100 by 100 keeps proportions and never enlarges: 400 by 200 gives 100 by 50,
    // and 80 by 60 stays as it is.
    for (const Case& c : { Case { 400, 200, 100, 50 }, Case { 200, 400, 50, 100 }, Case { 80, 60, 80, 60 } }) {
        TKRVImage image;
        const TBitmap picture = PatternPicture(c.W, c.H);
        image.SetImage(&picture);
        EXPECT_EQ(image.FitSize(100, 100), (TSize { c.FitW, c.FitH })) << c.W << "x" << c.H;
        EXPECT_EQ(image.CreateThumbnail(100, 100)->Width(), c.FitW);
    }
}

TEST(Pictures, DarkModeInvertsOnlyAutoDarkPictures)
{
    THostDocument doc;
    TBitmap picture(2, 1);
    picture.ScanLine(0)[0] = 0xFFFFFFFFu; // white
    // The red is stored premultiplied, as the canvas expects.
    picture.ScanLine(0)[1] = PremultiplyColor(MakeAlphaColor(255, 0, 0, 128)); // half-transparent red
    TObjectInfo header;
    header.oiAutoDark = 1;
    auto dark = TImageObj::CreateFromBitmap(&doc, 1, &header, picture);
    auto plain = TImageObj::CreateFromBitmap(&doc, 2, nullptr, picture);
    // Both pictures are in dark mode, but only the one with oiAutoDark draws an inverted copy.
    dark->SetDarkMode(true);
    plain->SetDarkMode(true);
    TRecordingCanvas canvas(100, 100);
    dark->DrawObject(canvas, 0, 10, false);
    plain->DrawObject(canvas, 0, 10, false);
    const TBitmap* inverted = dark->Image().InvertImage();
    ASSERT_TRUE(inverted);
    // Inverting flips the colour channels and keeps alpha: white becomes opaque black, and red
    // becomes cyan at the same alpha.
    EXPECT_EQ(inverted->Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(inverted->Pixel(1, 0), PremultiplyColor(MakeAlphaColor(0, 255, 255, 128)));
    ASSERT_EQ(CountOf(canvas, TRecordingCanvas::TOp::DrawBitmap), 2);
    EXPECT_EQ(canvas.Records()[0].Bitmap, inverted);
    EXPECT_EQ(canvas.Records()[1].Bitmap, plain->Image().Image());
    // The plain picture never makes an inverted copy.
    EXPECT_EQ(plain->Image().InvertImage(), nullptr);
}

TEST(Pictures, CopiesKeepTheirPicture)
{
    THostDocument doc;
    TImageObj pic(&doc, 3, nullptr, DexOf(PatternPicture(30, 20)));
    TEditorInfo other;
    // Copied into another document with ID 9. The data after the 200-byte header matches the
    // original.
    const auto copy = TEditorObjects::CopyKind(&other, 9, pic);
    ASSERT_TRUE(copy);
    const auto* image = dynamic_cast<TImageObj*>(copy.get());
    ASSERT_TRUE(image && image->Image().Image());
    EXPECT_TRUE(image->Image().Image()->SamePixels(PatternPicture(30, 20)));
    EXPECT_EQ(copy->Info.oiID, 9);
    EXPECT_EQ(Stored(*copy).mid(200), Stored(pic).mid(200));
}

TEST(Pictures, LinkedPicturesComeFromTheHost)
{
    THostDocument doc;
    doc.Data[QStringLiteral("pic1")] = DexOf(PatternPicture(12, 8));
    TObjectInfo header;
    header.oiStyle = kObjPicture;
    header.oiLink = 1;
    StrToAnsiField(QStringLiteral("pic1"), header.oiIDText);
    QByteArray bytes;
    TByteWriter out(bytes);
    header.Write(out);
    // A linked header with no data after it. Reading it asks the host for the data under its ID
    // text.
    const auto linked = ReadBack(doc, bytes);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->Info.oiWidth, 12);
    const QByteArray stored = Stored(*linked); // a linked picture stores its header only
    ASSERT_EQ(stored.size(), 200);
    TByteReader in(stored);
    TObjectInfo written;
    written.Read(in);
    EXPECT_EQ(written.oiLink, 1);
    EXPECT_EQ(written.oiSize, 0u);
    EXPECT_EQ(written.IDText(), QStringLiteral("pic1"));
    // An ID text the host has no data for gives a 10 by 10 placeholder.
    StrToAnsiField(QStringLiteral("missing"), header.oiIDText);
    bytes.clear();
    TByteWriter again(bytes);
    header.Write(again);
    const auto placeholder = ReadBack(doc, bytes);
    EXPECT_EQ(placeholder->Info.oiWidth, 10);
    EXPECT_EQ(placeholder->Info.oiHeight, 10);
}

// Sound buttons

TEST(Sounds, ButtonsStandOnTheBaselineAndToggle)
{
    // Touch tracking is switched off so that the button is 28 wide. The -1 at the end undoes this
    // setting.
    SetHasTouchTrackingForTesting(0);
    THostDocument doc;
    TSoundObject sound(&doc, 1, nullptr, std::nullopt);
    EXPECT_EQ(sound.Info.oiWidth, 28);
    TRecordingCanvas canvas(400, 400);
    doc.eiScale = 1;
    sound.DrawObject(canvas, 10, 100, false);
    ASSERT_EQ(CountOf(canvas, TRecordingCanvas::TOp::DrawBitmap), 1);
    // Drawn at baseline 100 with scale 1, the 28-pixel button spans 76 to 104.
    EXPECT_FLOAT_EQ(canvas.Records().back().Dst.Top, 76);
    EXPECT_FLOAT_EQ(canvas.Records().back().Dst.Bottom, 104);
    // Without data: open, then closed, the host told both times.
    sound.OnClick(0, 0);
    EXPECT_TRUE(sound.IsOpen);
    EXPECT_EQ(sound.Info.oiAction, 1);
    sound.OnClick(0, 0);
    EXPECT_FALSE(sound.IsOpen);
    EXPECT_EQ(doc.Clicks, 2);
    // With data: it only opens, and the host is not told.
    TSoundObject own(&doc, 2, nullptr, QByteArray("data"));
    own.OnClick(0, 0);
    own.OnClick(0, 0);
    EXPECT_TRUE(own.IsOpen);
    EXPECT_EQ(doc.Clicks, 2);
    // Once deactivated and reset, a click leaves it closed.
    own.SetActive(false);
    own.Reset();
    own.OnClick(0, 0);
    EXPECT_FALSE(own.IsOpen);
    SetHasTouchTrackingForTesting(-1);
}

TEST(Sounds, AnOpenButtonRedrawsEveryThirdTick)
{
    THostDocument doc;
    TSoundObject sound(&doc, 1, nullptr, std::nullopt);
    TRecordingCanvas canvas(400, 400);
    sound.Action(canvas);
    EXPECT_EQ(canvas.Records().size(), 0u); // closed: nothing
    // Opens the button. Each call to Action is one tick.
    sound.OnClick(0, 0);
    std::vector<int> redraws;
    std::vector<int> frames;
    for (int tick = 1; tick <= 9; ++tick) {
        const size_t before = canvas.Records().size();
        sound.Action(canvas);
        if (canvas.Records().size() > before) {
            redraws.push_back(tick);
            frames.push_back(sound.CurrentFrame);
        }
    }
    // Only every third tick redraws, and the frame moves on each time, wrapping from 3 to 1.
    EXPECT_EQ(redraws, (std::vector<int> { 3, 6, 9 }));
    EXPECT_EQ(frames, (std::vector<int> { 2, 3, 1 }));
}

TEST(Sounds, DataRoundTripsAndLinkedSoundsStoreNone)
{
    THostDocument doc;
    TSoundObject sound(&doc, 5, nullptr, QByteArray("RIFF1234"));
    const QByteArray stored = Stored(sound);
    // 200 header bytes plus the 8 bytes of sound.
    EXPECT_EQ(stored.size(), 208);
    const auto back = ReadBack(doc, stored);
    EXPECT_EQ(Stored(*back), stored);
    doc.Data[QStringLiteral("s")] = QByteArray("host sound");
    TObjectInfo header;
    header.oiLink = 1;
    StrToAnsiField(QStringLiteral("s"), header.oiIDText);
    // A linked sound takes its size from the host's 10 bytes but stores only its header. When read
    // back, it asks the host again.
    TSoundObject linked(&doc, 6, &header, std::nullopt);
    EXPECT_EQ(linked.Info.oiSize, 10u);
    const QByteArray linkedStored = Stored(linked);
    EXPECT_EQ(linkedStored.size(), 200);
    const auto linkedBack = ReadBack(doc, linkedStored);
    EXPECT_EQ(dynamic_cast<TSoundObject&>(*linkedBack).SoundData(), QByteArray("host sound"));
}

// Captions

TEST(Captions, TheLetterIsCroppedToItsInkAndAlwaysFloatsLeft)
{
    THostDocument doc;
    doc.eiScale = 1;
    TCaptionInfo props;
    props.ciText = u'W';
    props.ciFormat = test::CharFormat(QStringLiteral("Arial"), 72, 0, 0x0000FF);
    props.ciTransparent = 1;
    TObjectInfo header;
    header.oiLayout = 1;
    // The header asks for layout 1, yet the caption floats, lays out as 0 and wraps text.
    TCaptionObject caption(&doc, 1, &header, props);
    EXPECT_EQ(caption.Info.oiFloated, 1);
    EXPECT_EQ(caption.Info.oiLayout, 0);
    EXPECT_EQ(caption.Info.oiWrapText, 1);
    ASSERT_TRUE(caption.Glyph());
    // A 72-point line is 96 pixels. The glyph's height lies well inside that, because it was cut
    // to its ink.
    const float lineHeight = 72 * 96 / 72.0f;
    EXPECT_GT(caption.Info.oiHeight, 40);
    EXPECT_LT(caption.Info.oiHeight, lineHeight * 0.9f);
    // Every pixel is the text colour at the glyph's opacity.
    const TBitmap& glyph = *caption.Glyph();
    // A pixel inside the letter near its bottom. The colour 0x0000FF comes out in the red channel,
    // premultiplied, so red equals alpha.
    const uint32_t p = glyph.Pixel(glyph.Width() / 2, glyph.Height() - 2);
    EXPECT_EQ(RedOf(p), AlphaOf(p));
    EXPECT_EQ(GreenOf(p), 0u);
    TRecordingCanvas canvas(400, 400);
    // A transparent caption fills no background. Once opaque, it fills one rectangle.
    caption.DrawObject(canvas, 0, 0, false);
    EXPECT_EQ(CountOf(canvas, TRecordingCanvas::TOp::FillRect), 0);
    props.ciTransparent = 0;
    caption.SetAttributes(props);
    caption.DrawObject(canvas, 0, 0, false);
    EXPECT_EQ(CountOf(canvas, TRecordingCanvas::TOp::FillRect), 1);

    const QByteArray stored = Stored(caption);
    // 200 header bytes plus 91 of caption data.
    EXPECT_EQ(stored.size(), 291);
    const auto back = ReadBack(doc, stored);
    EXPECT_EQ(Stored(*back), stored);
}

TEST(Captions, AStoredDataSizeOtherThan91KeepsLaterRecordsAligned)
{
    THostDocument doc;
    TCaptionInfo props;
    props.ciText = u'A';
    props.ciFormat = test::CharFormat(QStringLiteral("Arial"), 20);
    TCaptionObject caption(&doc, 1, nullptr, props);
    QByteArray stored = Stored(caption);
    stored[136] = char(95); // oiSize 95: four more bytes follow the record
    stored.append(QByteArray(4, 'x'));
    TSoundObject sound(&doc, 2, nullptr, QByteArray("abc"));
    stored.append(Stored(sound));
    TByteReader in(stored);
    TObjectList list;
    // Reading follows oiSize, so the four extra bytes are skipped and the sound after them lines
    // up.
    ASSERT_TRUE(TEditorObjects::ReadSection(&doc, in, 2, true, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(dynamic_cast<TSoundObject&>(*list[1]).SoundData(), QByteArray("abc"));
}

// Text boxes and drawings

TEST(TextBoxes, StoredFormHoldsTheTextItsNulAndPadding)
{
    THostDocument doc;
    TTextInfo props;
    props.tiFormat = test::CharFormat(QStringLiteral("Arial"), 11);
    TObjectInfo header;
    header.oiWidth = 120;
    header.oiHeight = 40;
    TTextObject box(&doc, 1, &header, props, QStringLiteral("abc"));
    // 200 header bytes and 96 of attributes, then a 4-byte count of 10 at offset 296. The 10 bytes
    // hold three UTF-16 letters, a NUL and two more zero bytes. oiSize counts everything after the
    // header: 110.
    EXPECT_EQ(box.GetDataSize(), 310u);
    const QByteArray stored = Stored(box);
    EXPECT_EQ(stored.size(), 310);
    EXPECT_EQ(box.Info.oiSize, 110u);
    EXPECT_EQ(stored.mid(296, 4), QByteArray("\x0a\0\0\0", 4));
    EXPECT_EQ(stored.mid(300), QByteArray("a\0b\0c\0\0\0\0\0", 10));
    EXPECT_EQ(Stored(*ReadBack(doc, stored)), stored);

    // 200 non-ASCII letters round trip.
    TTextObject long_(&doc, 2, &header, props, QString(200, u'ễ'));
    const auto longBack = ReadBack(doc, Stored(long_));
    EXPECT_EQ(dynamic_cast<TTextObject&>(*longBack).Text(), QString(200, u'ễ'));
    TTextObject empty(&doc, 3, &header, props, QString());
    // Empty text writes a count of 0 and no text bytes, 300 bytes in all.
    EXPECT_EQ(Stored(empty).size(), 300);
    EXPECT_TRUE(dynamic_cast<TTextObject&>(*ReadBack(doc, Stored(empty))).Text().isEmpty());
    EXPECT_TRUE(box.CanResize());
}

TEST(TextBoxes, AreReadByTheirOwnCountWhateverTheStoredSize)
{
    THostDocument doc;
    TTextInfo props;
    props.tiFormat = test::CharFormat(QStringLiteral("Arial"), 11);
    TObjectInfo header;
    header.oiWidth = 120;
    header.oiHeight = 40;
    TTextObject box(&doc, 1, &header, props, QStringLiteral("abc"));
    TSoundObject after(&doc, 2, nullptr, QByteArray("after"));
    const QByteArray boxBytes = Stored(box);
    // oiSize is patched to values from 0 to the largest. Each time, the box is read by its own
    // count, sets oiSize back to 110 and leaves the next record aligned.
    for (uint32_t oiSize : { 0u, 1u, 99u, 109u, 111u, 5000u, 0xFFFFFFFFu }) {
        QByteArray section = boxBytes;
        for (int i = 0; i < 4; ++i)
            section[136 + i] = char((oiSize >> (8 * i)) & 0xFF);
        section.append(Stored(after));
        TByteReader in(section);
        TObjectList list;
        ASSERT_TRUE(TEditorObjects::ReadSection(&doc, in, 2, true, list)) << oiSize;
        ASSERT_EQ(list.size(), 2u) << oiSize;
        const auto& read = dynamic_cast<TTextObject&>(*list[0]);
        EXPECT_EQ(read.Text(), QStringLiteral("abc")) << oiSize;
        EXPECT_EQ(read.Info.oiSize, 110u) << oiSize;
        EXPECT_EQ(dynamic_cast<TSoundObject&>(*list[1]).SoundData(), QByteArray("after")) << oiSize;
        EXPECT_TRUE(in.AtEnd()) << oiSize;
    }

    // oiSize takes the count n as stored: here n = 14 holds "ab", a NUL and
    // more bytes, and the text ends at the NUL.
    QByteArray odd;
    TByteWriter out(odd);
    TObjectInfo oddHeader;
    oddHeader.oiStyle = kObjTextBox;
    oddHeader.oiSize = 0;
    oddHeader.Write(out);
    props.Write(out);
    out.U32(14);
    for (char16_t c : { u'a', u'b', u'\0', u'c', u'd', u'\0', u'\0' })
        out.U16(c);
    const auto oddBox = ReadBack(doc, odd);
    ASSERT_TRUE(oddBox);
    EXPECT_EQ(dynamic_cast<TTextObject&>(*oddBox).Text(), QStringLiteral("ab"));
    // 96 attribute bytes, plus the 4-byte count, plus its 14 bytes, make 114.
    EXPECT_EQ(oddBox->Info.oiSize, 114u);

    // Every read stays within the section: a count past the data, or fixed
    // fields cut short, refuse it.
    for (const QByteArray& cut : { odd.left(odd.size() - 1), odd.left(200 + 99) }) {
        TByteReader in(cut);
        TObjectList list;
        EXPECT_FALSE(TEditorObjects::ReadSection(&doc, in, 1, true, list));
        EXPECT_TRUE(list.empty());
    }
}

TEST(TextBoxes, DrawClipsFillsFramesAndWritesTheText)
{
    THostDocument doc;
    TTextInfo props;
    props.tiFormat = test::CharFormat(QStringLiteral("Arial"), 11);
    props.tiFill = 1;
    props.tiFrame = 1;
    TObjectInfo header;
    header.oiWidth = 200;
    header.oiHeight = 60;
    // Fill and frame are on, so one fill, four frame lines, the text and a clip are expected.
    TTextObject box(&doc, 1, &header, props, QStringLiteral("Xin chào"));
    TRecordingCanvas canvas(800, 800);
    box.DrawObject(canvas, 10, 10, false);
    EXPECT_EQ(CountOf(canvas, TRecordingCanvas::TOp::FillRect), 1);
    EXPECT_EQ(CountOf(canvas, TRecordingCanvas::TOp::DrawLine), 4);
    EXPECT_EQ(CountOf(canvas, TRecordingCanvas::TOp::Text), 1);
    EXPECT_GE(CountOf(canvas, TRecordingCanvas::TOp::Clip), 1);
}

TEST(Drawings, ALineRemembersItsDirection)
{
    THostDocument doc;
    doc.eiScale = 1;
    TDrawingInfo props;
    props.diStyle = 0;
    props.diWidth = 2;
    // A line drawn from 300,200 to 100,50 keeps its direction as the signed offset -200,-150,
    // while its size is the positive 200 by 150.
    TDrawingObj line(&doc, 1, TRect { 300, 200, 100, 50 }, props, nullptr);
    EXPECT_EQ(line.Attributes().diDirection, (TPoint { -200, -150 }));
    EXPECT_EQ(line.Info.oiWidth, 200);
    EXPECT_EQ(line.Info.oiHeight, 150);
    // The left margin holds the left edge in points: 100 pixels times 72 over 96 is 75. A line
    // does not wrap text.
    EXPECT_EQ(line.Info.oiMargins.omLeft, 75);
    EXPECT_EQ(line.Info.oiWrapText, 0);
    TRecordingCanvas canvas(800, 800);
    // Drawn with its top-left at 100,50, the negative direction puts the start back at 300,200.
    line.DrawObject(canvas, 100, 50, false);
    ASSERT_EQ(CountOf(canvas, TRecordingCanvas::TOp::DrawLine), 1);
    EXPECT_EQ(canvas.Records()[0].P1, (TPointF { 300, 200 }));
    EXPECT_EQ(canvas.Records()[0].P2, (TPointF { 100, 50 }));
}

TEST(Drawings, ShapesDrawOnlyWhatTheyAreSetTo)
{
    struct Case {
        uint8_t Style, Outline, Fill;
        int Records;
    };
    // Style 1 draws a fill or an outline only when set, and the outline takes two records. Style 2
    // with both set takes two. Style 0 draws one record even with neither set, and style 3 draws
    // nothing.
    for (const Case& c : { Case { 1, 0, 0, 0 }, Case { 1, 0, 1, 1 }, Case { 1, 1, 0, 2 }, Case { 2, 1, 1, 2 },
             Case { 0, 0, 0, 1 }, Case { 3, 1, 1, 0 } }) {
        TDrawingInfo props;
        props.diStyle = c.Style;
        props.diOutline = c.Outline;
        props.diFill = c.Fill;
        props.diWidth = 2;
        TRecordingCanvas canvas(100, 100);
        TDrawingObj::DoDrawObject(canvas, TRectF { 10, 10, 50, 50 }, props, 1);
        EXPECT_EQ(int(canvas.Records().size()), c.Records) << int(c.Style) << int(c.Outline) << int(c.Fill);
    }
}

TEST(Drawings, TheStoredDataIsItsTwentyOneBytes)
{
    THostDocument doc;
    TDrawingInfo props;
    props.diStyle = 2;
    props.diFill = 1;
    TDrawingObj shape(&doc, 1, TRect { 0, 0, 40, 30 }, props, nullptr);
    QByteArray stored = Stored(shape);
    // 200 header bytes plus the drawing's 21.
    ASSERT_EQ(stored.size(), 221);
    EXPECT_EQ(Stored(*ReadBack(doc, stored)), stored);
    // A header claiming more data: the extra bytes are skipped on reading,
    // and the drawing writes its 21 bytes with the size that says so.
    stored[136] = char(25);
    stored.append(QByteArray(4, '\0'));
    const auto back = ReadBack(doc, stored);
    EXPECT_EQ(back->GetDataSize(), 221u);
    EXPECT_EQ(Stored(*back).size(), 221);
    EXPECT_EQ(uint8_t(Stored(*back)[136]), 21);
}

// Equations

TEST(Equations, StoredEquationsRoundTripWithTheirMeasuredSize)
{
    THostDocument doc;
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    font.SetSize(14);
    TFEEquationObj eq(&doc, 1, test::SampleEquation(QStringLiteral("a+b")), font);
    ASSERT_TRUE(eq.Equation());
    // oiSize is the equation's own data size, and the width is measured from the equation.
    EXPECT_EQ(eq.Info.oiSize, uint32_t(eq.Equation()->DataSize()));
    EXPECT_GT(eq.Info.oiWidth, 10);
    const QByteArray stored = Stored(eq);
    const auto back = ReadBack(doc, stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(Stored(*back), stored);
    EXPECT_EQ(back->Info.oiWidth, eq.Info.oiWidth);
    // A copy has the same equation and font.
    const auto copy = TEditorObjects::CopyKind(&doc, 7, eq);
    EXPECT_EQ(Stored(*copy).mid(200), stored.mid(200));
    // Drawing renders a picture once, at its own pixel size.
    TRecordingCanvas canvas(800, 800);
    // The first draw renders a picture and draws it at its pixel width. The next draw reuses the
    // same picture.
    eq.DrawObject(canvas, 10, 40, false);
    ASSERT_TRUE(eq.Picture());
    const auto& r = canvas.Records().back();
    EXPECT_FLOAT_EQ(r.Dst.Width(), float(eq.Picture()->Width()));
    const TBitmap* first = eq.Picture();
    eq.DrawObject(canvas, 10, 40, false);
    EXPECT_EQ(eq.Picture(), first);
    // A new equation discards the picture and is measured again, wider for the longer sum.
    eq.ResetEquation(test::SampleEquation(QStringLiteral("a+b+c+d")).get(), font);
    EXPECT_EQ(eq.Picture(), nullptr);
    EXPECT_GT(eq.Info.oiWidth, back->Info.oiWidth);
}

TEST(Equations, TheHostCanSubstituteTheFontWhenLoading)
{
    THostDocument doc;
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    font.SetSize(14);
    TFEEquationObj eq(&doc, 1, test::SampleEquation(), font);
    const QByteArray stored = Stored(eq);
    THostDocument other;
    // The other document's font hook renames the face when it is given no font item.
    other.eiFonts->OnCreateFont = [](TObject* sender, TCharFormat& f, TFontItem* item) {
        if (!item)
            f.SetFaceName(QStringLiteral("Liberation Serif"));
    };
    // Loading into that document goes through its hook, so the face changes and the size stays 14.
    const auto back = ReadBack(other, stored);
    const auto& loaded = dynamic_cast<TFEEquationObj&>(*back);
    EXPECT_EQ(AnsiFieldToStr(loaded.FontID().ftFaceName), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(loaded.FontID().ftSize, 14);
}

TEST(Equations, AnObjectWithoutAnEquationReadsBack)
{
    THostDocument doc;
    TObjectItem other(&doc, 1);
    other.Info.oiStyle = kObjEquation;
    // Made from an object that holds no equation, the result is a box 10 wide with no data, stored
    // as a 200-byte header alone.
    const auto empty = TFEEquationObj::InitFrom(&doc, 2, other);
    EXPECT_EQ(empty->Equation(), nullptr);
    EXPECT_EQ(empty->Info.oiWidth, 10);
    const QByteArray stored = Stored(*empty);
    EXPECT_EQ(stored.size(), 200);
    const auto back = ReadBack(doc, stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(dynamic_cast<TFEEquationObj&>(*back).Equation(), nullptr);
}

} // namespace
} // namespace mirelo

namespace mirelo {
namespace {

TEST(PictureSources, FilesStreamsAndTableMemos)
{
    THostDocument doc;
    test::TempFolder dir;
    QByteArray png;
    ASSERT_TRUE(PatternPicture(16, 12).Encode(png, "PNG"));
    dir.Write(QStringLiteral("p.png"), png);
    dir.Write(QStringLiteral("bad.png"), QByteArray("no picture"));

    // A file's whole content is the picture's data; a missing file keeps the header's size.
    TObjectInfo header;
    header.oiWidth = 77;
    // The path is given with backslashes and still finds the file. The file's whole content
    // becomes the data.
    const auto fromFile = TImageObj::CreateFromFile(&doc, dir.File(QStringLiteral("p.png")).replace(u'/', u'\\'), 3, &header);
    EXPECT_EQ(fromFile->Info.oiWidth, 16);
    EXPECT_EQ(fromFile->Info.oiSize, uint32_t(png.size()));
    // A file that is not there keeps the header's width of 77.
    const auto missing = TImageObj::CreateFromFile(&doc, dir.File(QStringLiteral("none.png")), 4, &header);
    EXPECT_EQ(missing->Info.oiWidth, 77);

    TKRVImage image;
    int changes = 0;
    // Counts change notices: none for a missing file and one for a loaded picture. A file that is
    // not a picture throws EInvalidGraphic.
    image.OnChanged = [&changes] { ++changes; };
    image.LoadImageFromFile(dir.File(QStringLiteral("none.png")));
    EXPECT_EQ(changes, 0);
    image.LoadImageFromFile(dir.File(QStringLiteral("p.png")));
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(image.LoadImageFromFile(dir.File(QStringLiteral("bad.png"))), EInvalidGraphic);

    // The stream holds the PNG and four more bytes. Loading reads only the count given and stops
    // right after it.
    TMemoryStream stream(png + QByteArray("tail"));
    image.LoadFromStream(&stream, uint32_t(png.size()));
    EXPECT_EQ(image.Height(), 12);
    EXPECT_EQ(stream.Position(), png.size());
    // A null stream leaves the image empty.
    image.LoadFromStream(nullptr, 10);
    EXPECT_TRUE(image.Empty());

    // Resets the shared ODF area table before and after this test.
    ResetODFAreaTableForTesting();
    // A table with one memo field named PIC and two blank records. The dex picture is saved into
    // it.
    auto structure = std::make_unique<TODFStructure>();
    structure->Add(odfMemo, QStringLiteral("PIC"), 0, 0);
    structure->UpdatePosition();
    auto table = TODFFile::CreateNew(dir.File(QStringLiteral("pics.odf")), std::move(structure));
    ASSERT_EQ(table->State(), 0);
    ASSERT_TRUE(table->AppendBlank());
    ASSERT_TRUE(table->AppendBlank());
    const QByteArray dex = DexOf(PatternPicture(9, 7));
    ASSERT_EQ(table->SaveToMemo(u"PIC", dex.constData(), uint32_t(dex.size()), 9), 0);
    TODFObj odf;
    odf.SetODF(std::move(table));
    // Loading from record 2 gives the 9-wide picture; record 1 gives an empty one.
    image.LoadFromMemo(&odf, QStringLiteral("PIC"), 2);
    EXPECT_EQ(image.Width(), 9);
    image.LoadFromMemo(&odf, QStringLiteral("PIC"), 1);
    EXPECT_TRUE(image.Empty());
    // Detaches the table before the reset below.
    odf.SetODF(nullptr);
    ResetODFAreaTableForTesting();
}

} // namespace
} // namespace mirelo

namespace mirelo {
namespace {

TEST(PictureTotal, DocumentsHoldPicturesWithinOneTotal)
{
    TPictureBudget& total = DocumentPictureBudget();
    ASSERT_EQ(total.Used(), 0); // every picture of the tests before went with its document
    {
        THostDocument doc;
        TImageObj pic(&doc, 1, nullptr, DexOf(PatternPicture(100, 50)));
        // A 100 by 50 picture takes 4 bytes a pixel, 20000 in all. Its inverted copy takes as much
        // again.
        EXPECT_EQ(total.Used(), 100 * 50 * 4);
        pic.Image().MakeInvertImage();
        EXPECT_EQ(total.Used(), 2 * 100 * 50 * 4);
        // With the total spent, a new picture is not held (an empty picture:
        // the placeholder), and the pictures already held stay.
        int large = 0;
        int small = 0;
        // Takes the rest of the total, first in large pieces and then in small ones, until nothing
        // more fits.
        while (total.Take(4096, 4096))
            ++large;
        while (total.Take(64, 64))
            ++small;
        TImageObj refused(&doc, 2, nullptr, DexOf(PatternPicture(64, 64)));
        EXPECT_TRUE(refused.Image().Empty());
        EXPECT_FALSE(pic.Image().Empty());
        // Gives back exactly what was taken, leaving the two copies of the first picture.
        for (int i = 0; i < large; ++i)
            total.Give(4096, 4096);
        for (int i = 0; i < small; ++i)
            total.Give(64, 64);
        EXPECT_EQ(total.Used(), 2 * 100 * 50 * 4);
    }
    // Leaving the scope frees the document and its pictures, which brings the total back to 0.
    EXPECT_EQ(total.Used(), 0);
}

} // namespace
} // namespace mirelo
