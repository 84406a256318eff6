// The object table: IDs, lookups, the objects section, copies between
// documents, drawing order, floating objects and mouse routing.

#include "doc_builders.h"
#include "base/general_types.h"
#include "document/fe_lines.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::AppendObject;
using test::AppendText;

// An object that takes presses and releases inside its rectangle and records them.
class TProbeObject : public TObjectItem {
public:
    // Sets the probe up as a floated drawing with no margins, sized by the rectangle and with its
    // origin at the rectangle's top-left corner. FDrawn is set so that hit tests answer at once,
    // as though the object had already been drawn.
    TProbeObject(TEditorInfo* info, TRect r, std::vector<int>* log, int name)
        : TObjectItem(info, 0)
        , FLog(log)
        , FName(name)
    {
        Info.oiStyle = kObjDrawing;
        Info.oiFloated = 1;
        Info.oiWidth = uint16_t(r.Width());
        Info.oiHeight = uint16_t(r.Height());
        Info.oiMargins = {};
        TheX = r.Left;
        TheY = r.Top;
        FDrawn = true;
    }
    // Logs its name on every call, whether or not the point is inside, and answers 1 only for a
    // point inside its rectangle. The log therefore shows which objects the table asked, and in
    // what order.
    int32_t MouseUp(int32_t x, int32_t y) override
    {
        FLog->push_back(FName);
        return IsPointIn({ x, y }) ? 1 : 0;
    }
    // The test owns this log, which must outlive the probe.
    std::vector<int>* FLog;
    int FName;
};

// Each test gets a fresh document with 500 by 400 bounds.
class ObjectTableTest : public ::testing::Test {
protected:
    ObjectTableTest()
        : Info(nullptr, TRectF { 0, 0, 500, 400 })
    {
    }
    TEditorInfo Info;
    // Bound to the document's own table. It is declared after Info so that it is set only once
    // Info exists.
    TEditorObjects& Objects = *Info.eiObjects;

    // Adds a sound through Add, which keeps the given ID as it is. The returned pointer stays
    // owned by the table.
    TObjectItem* AddSound(uint8_t id)
    {
        auto obj = std::make_unique<TSoundObject>(&Info, id, nullptr, std::nullopt);
        TObjectItem* p = obj.get();
        Objects.Add(std::move(obj));
        return p;
    }
};

TEST_F(ObjectTableTest, NewIdsFillTheSmallestGap)
{
    AddSound(1);
    AddSound(2);
    AddSound(4);
    // IDs 1, 2 and 4 are taken, so 3 is the smallest free one. Once 1 is deleted, 1 becomes the
    // smallest.
    EXPECT_EQ(Objects.GetNewID(), 3);
    Objects.DeleteObject(1);
    EXPECT_EQ(Objects.GetNewID(), 1);
    Objects.DeleteObject(9); // no such object: nothing changes
    EXPECT_EQ(Objects.Count(), 2);
    // Fills every free ID from 1 to 255, leaving the table full.
    for (int id = 1; id <= 255; ++id)
        if (!Objects.ObjectByID(uint8_t(id)))
            AddSound(uint8_t(id));
    // With no free ID, GetNewID gives 0, adding a new object gives nullptr and copying one gives
    // 0.
    EXPECT_EQ(Objects.GetNewID(), 0);
    EXPECT_EQ(Objects.AddNewObject(std::make_unique<TSoundObject>(&Info, 0, nullptr, std::nullopt)), nullptr);
    EXPECT_EQ(Objects.NewObjectFrom(Objects.GetObject(0)), 0);
}

TEST_F(ObjectTableTest, LookupsByTextAndName)
{
    AppendText(Info, QStringLiteral("ab"), 0);
    TObjectInfo header;
    StrToAnsiField(QStringLiteral("speaker"), header.oiIDText);
    // The header carries only the ID text. The object comes in with ID 0, and the table gives it
    // the first free ID, 1.
    TObjectItem* sound = AppendObject(Info, std::make_unique<TSoundObject>(&Info, 0, &header, std::nullopt));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Info.oiID, 1);
    // IndexOf gives the text position of the object's mark: 2, just after the letters a and b. An
    // unknown ID gives -1, and GetObjectIndex maps a table index to the same position.
    EXPECT_EQ(Objects.IndexOf(1), 2);
    EXPECT_EQ(Objects.IndexOf(2), -1);
    EXPECT_EQ(Objects.GetObjectIndex(0), 2);
    EXPECT_EQ(Objects.GetObjectIndex(1), -1);
    // The ID text is matched case by case, so a different capital finds nothing.
    EXPECT_EQ(Objects.ObjectOfTextIndex(QStringLiteral("speaker")), 1);
    EXPECT_EQ(Objects.ObjectOfTextIndex(QStringLiteral("Speaker")), -1);
}

TEST_F(ObjectTableTest, ASectionSkipsUnknownKindsAndKeepsLaterRecordsAligned)
{
    // Builds a three-record section by hand: a sound, then a record of a kind the reader does not
    // make with five data bytes, then another sound.
    QByteArray section;
    TByteWriter out(section);
    TSoundObject first(&Info, 1, nullptr, QByteArray("one"));
    first.WriteTo(out);
    TObjectInfo unknown;
    unknown.oiStyle = 2;
    unknown.oiSize = 5;
    unknown.Write(out);
    out.Bytes("xxxxx", 5);
    TSoundObject third(&Info, 3, nullptr, QByteArray("three"));
    third.WriteTo(out);
    TByteReader in(section);
    TObjectList list;
    // The unknown record is skipped by its oiSize, so the third record still lines up and only two
    // objects come back.
    ASSERT_TRUE(TEditorObjects::ReadSection(&Info, in, 3, true, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(dynamic_cast<TSoundObject&>(*list[1]).SoundData(), QByteArray("three"));
    EXPECT_TRUE(in.AtEnd());
    // A record whose data passes the end refuses the section.
    const QByteArray shorter = section.left(section.size() - 1);
    TByteReader cut(shorter);
    TObjectList partial;
    EXPECT_FALSE(TEditorObjects::ReadSection(&Info, cut, 3, true, partial));
    // A count the data cannot hold is refused at once.
    TByteReader small(section);
    EXPECT_FALSE(TEditorObjects::ReadSection(&Info, small, 0x7FFFFFFF, true, partial));
}

TEST_F(ObjectTableTest, CopiesBetweenDocumentsGetNewIdsAndMissingOnesBecomeBlanks)
{
    // The source gives its object ID 1. The target already uses 1, so the copy has to be
    // renumbered.
    TEditorInfo source;
    TObjectItem* a = AppendObject(source, std::make_unique<TSoundObject>(&source, 0, nullptr, QByteArray("s")));
    AddSound(1); // the target already uses ID 1
    const char16_t marks[] = { 1, u'x', 1 };
    // Puts marks at positions 0 and 2 around an x. Each mark's format byte holds its object's ID.
    Info.eiBuffers->InsertChar(marks, 0, 3, 0);
    Info.FormatBuffer()[0] = a->Info.oiID;
    Info.FormatBuffer()[2] = 77; // no such object in the source
    // Copies the objects that the marks refer to. The mark holding 77 has no object in the source.
    Objects.AddFrom(*source.eiObjects, 0, 2);
    EXPECT_EQ(Objects.Count(), 2);
    // The copy takes the next free ID, 2, and the mark's format byte is rewritten to match.
    EXPECT_EQ(Info.FormatBuffer()[0], 2);
    EXPECT_EQ(dynamic_cast<TSoundObject&>(*Objects.ObjectByID(2)).SoundData(), QByteArray("s"));
    // A mark whose object cannot be found turns into a space with a zero format byte.
    EXPECT_EQ(Info.TextBuffer()[2], u' ');
    EXPECT_EQ(Info.FormatBuffer()[2], 0);
}

TEST_F(ObjectTableTest, ObjectsFromTheirTextFormAskTheHost)
{
    TObjectInfo header;
    header.oiStyle = kObjSound;
    header.oiID = 5;
    TObjectItem text(&Info, 0);
    text.Info = header;
    // The header goes to its text form and back. An object made from text is linked, so its data
    // comes from the host.
    Objects.NewObjectFromText(text.GetTextData());
    ASSERT_EQ(Objects.Count(), 1);
    EXPECT_EQ(Objects.GetObject(0)->Info.oiID, 5);
    EXPECT_EQ(Objects.GetObject(0)->Info.oiLink, 1);
    // Ten lines giving kind 2, which the table does not make.
    Objects.NewObjectFromText(QStringLiteral("2\r\n6\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0")); // style 2: nothing
    EXPECT_EQ(Objects.Count(), 1);
}

TEST_F(ObjectTableTest, DrawingOrder)
{
    TObjectItem* a = AddSound(1);
    TObjectItem* b = AddSound(2);
    TObjectItem* c = AddSound(3);
    // Lists the IDs in table order, which is the drawing order.
    auto order = [this] {
        std::vector<int> ids;
        for (int i = 0; i < Objects.Count(); ++i)
            ids.push_back(Objects.GetObject(i)->Info.oiID);
        return ids;
    };
    // SendToBack moves the object to index 0, and doing it again changes nothing. BringToFront
    // moves it to the last index.
    Objects.SendToBack(c);
    EXPECT_EQ(order(), (std::vector<int> { 3, 1, 2 }));
    Objects.SendToBack(c);
    EXPECT_EQ(order(), (std::vector<int> { 3, 1, 2 }));
    Objects.BringToFront(c);
    EXPECT_EQ(order(), (std::vector<int> { 1, 2, 3 }));
    // MoveUp moves one step toward index 0, and MoveDown moves one step toward the end. Already at
    // the end, MoveDown leaves the order as it is.
    Objects.MoveUp(b);
    EXPECT_EQ(order(), (std::vector<int> { 2, 1, 3 }));
    Objects.MoveDown(a);
    EXPECT_EQ(order(), (std::vector<int> { 2, 3, 1 }));
    Objects.MoveDown(a);
    EXPECT_EQ(order(), (std::vector<int> { 2, 3, 1 }));
}

TEST_F(ObjectTableTest, ReleasesGoToTheTopmostObjectThatTakesThem)
{
    std::vector<int> log;
    // Probe 2 overlaps probe 1 and is added later, so it lies above it. Probe 3 stands apart.
    Objects.Add(std::make_unique<TProbeObject>(&Info, TRect { 0, 0, 50, 50 }, &log, 1));
    Objects.Add(std::make_unique<TProbeObject>(&Info, TRect { 20, 20, 80, 80 }, &log, 2));
    Objects.Add(std::make_unique<TProbeObject>(&Info, TRect { 200, 200, 220, 220 }, &log, 3));
    // The point 30,30 is offered from the last object down: probe 3 refuses it, probe 2 takes it,
    // and probe 1 is never asked. The table passes on probe 2's answer.
    EXPECT_EQ(Objects.MouseUp(30, 30), 1);
    EXPECT_EQ(log, (std::vector<int> { 3, 2 }));
    // Hit areas grow by 5 pixels, so probe 2 reaches from 15. The point 10,10 therefore hits only
    // probe 1, while 30,30 hits both probes and the later one wins.
    EXPECT_EQ(Objects.ObjectAt(10, 10), Objects.GetObject(0));
    EXPECT_EQ(Objects.ObjectAt(30, 30), Objects.GetObject(1));
    TObjectItem* pressed = nullptr;
    EXPECT_TRUE(Objects.MouseDown(210, 210, pressed));
    EXPECT_EQ(pressed, Objects.GetObject(2));
    // A miss returns false and clears the pressed object.
    EXPECT_FALSE(Objects.MouseDown(400, 400, pressed));
    EXPECT_EQ(pressed, nullptr);
    EXPECT_EQ(Objects.DblClick(205, 205), Objects.GetObject(2));
}

TEST_F(ObjectTableTest, FloatingObjectsKeepTheirPlaceAsAnOuterMargin)
{
    TObjectItem* obj = AddSound(1);
    obj->Info.oiFloated = 1;
    obj->Info.oiWidth = 100;
    // Width 500 less the object's 100 leaves 400 as the furthest left edge, so 900 is pulled back
    // to 400. The margin is kept in points: 400 times 72 over 96, which is 300.
    EXPECT_TRUE(Objects.SetFloatedAt(obj, 900, 30));
    EXPECT_EQ(obj->Info.oiMargins.omLeft, 400 * 72.0 / 96.0); // kept at 500 - 100
    EXPECT_EQ(obj->Info.oiPosition, 30);
    // A negative x is pulled back to 0. Placing the object again at the same spot reports no
    // change.
    EXPECT_TRUE(Objects.SetFloatedAt(obj, -20, 30));
    EXPECT_EQ(obj->Info.oiMargins.omLeft, 0);
    EXPECT_FALSE(Objects.SetFloatedAt(obj, 0, 30));
    // With layout 1 the margin counts from the right: 500 less the width of 100, less x of 100,
    // leaves 300 pixels, which is 225 points.
    obj->Info.oiLayout = 1;
    EXPECT_TRUE(Objects.SetFloatedAt(obj, 100, 30));
    EXPECT_EQ(obj->Info.oiMargins.omRight, 300 * 72.0 / 96.0);
}

TEST_F(ObjectTableTest, FloatingObjectsDrawWhereTheyFitTheBounds)
{
    TObjectItem* low = AddSound(1);
    TObjectItem* high = AddSound(2);
    // Both sounds are floated with no margins, so their positions alone decide where they are
    // drawn.
    for (TObjectItem* o : { low, high }) {
        o->Info.oiFloated = 1;
        o->Info.oiMargins = {};
    }
    high->Info.oiPosition = 100;
    low->Info.oiPosition = 380; // its bottom passes the bounds' bottom (400)
    TRecordingCanvas canvas(600, 600);
    // With true, only objects whose rectangle lies within the bounds are drawn, at the x offset
    // given. The low object is passed over.
    Objects.PrintFloatedObjectAt(canvas, 0, true, 7, 9);
    EXPECT_TRUE(high->Showing());
    EXPECT_EQ(high->OriginX(), 7);
    EXPECT_FALSE(low->Showing());
    Objects.PrintFloatedObjectAt(canvas, 0, false, 0, 0);
    EXPECT_TRUE(low->Showing());
    // The height of the floats runs to the lowest bottom: 380 plus the height of a sound, which
    // both objects share.
    EXPECT_EQ(Objects.GetObjsHeight(), 380 + high->Height());
    // Clears the drawn state, so the objects no longer count as showing.
    Objects.InvalidDrawingStateObjects();
    EXPECT_FALSE(high->Showing());
}

TEST_F(ObjectTableTest, PlacingFloatsLeavesTheAnchorsFormatByteAlone)
{
    AppendText(Info, QStringLiteral("abc"), 0);
    test::EndParagraph(Info, 3, 1);
    AppendText(Info, QStringLiteral("de"), 0);
    TObjectItem* obj = AddSound(1);
    obj->Info.oiFloated = 1;
    obj->Info.oiAnchorAt = 3; // the CR: its byte is a paragraph index
    Info.eiLines->Add(std::make_unique<TLineItem>(0, 100, 20, nullptr));
    Info.eiLines->Add(std::make_unique<TLineItem>(5, 100, 30, nullptr));
    // After the y positions are set, the line holding the last position begins at 20.
    Info.eiLines->UpdateYPosOfLines();
    // The float takes the y of the line holding its anchor. Position 3 lies in the first line, at
    // 0.
    Objects.UpdateFloatedPosition();
    EXPECT_EQ(obj->Info.oiPosition, 0);
    EXPECT_EQ(Info.FormatBuffer()[3], 3);
    obj->Info.oiAnchorAt = 99; // past the text: the last position
    Objects.UpdateFloatedPosition();
    // The last position's line begins at 20.
    EXPECT_EQ(obj->Info.oiPosition, 20);
    // Marks every object's position as needing an update.
    Objects.InvalidPositionObjects();
    EXPECT_TRUE(obj->PositionInvalid());
    // This call places the waiting float at 44 and clears its flag. The later call with 0 returns
    // false.
    EXPECT_TRUE(Objects.UpdateFloatedPositionAt(95, 2, 44));
    EXPECT_FALSE(obj->PositionInvalid());
    EXPECT_EQ(obj->Info.oiPosition, 44);
    EXPECT_FALSE(Objects.UpdateFloatedPositionAt(0, 2, 50));
}

TEST_F(ObjectTableTest, FittingAndShowingContent)
{
    // A 1000 by 100 picture in a document 500 wide.
    TImageObj* picture = static_cast<TImageObj*>(Objects.AddNewObject(
        std::make_unique<TImageObj>(&Info, 0, nullptr, test::DexOf(test::PatternPicture(1000, 100)))));
    TObjectItem* sound = AddSound(9);
    Objects.FitObjects();
    // FitObjects shrinks the picture to 500 less 100 less 5. It leaves the sound at its own width,
    // which is 8 wider with touch tracking.
    EXPECT_EQ(picture->Info.oiWidth, 500 - 100 - 5);
    EXPECT_EQ(sound->Info.oiWidth, 28 + 8 * HasTouchTracking());
    // Hiding content applies to the picture but not to the sound. A hidden picture fits at 10, and
    // ResetObjects brings back its natural width.
    Objects.SetShowContent(false);
    EXPECT_FALSE(picture->ShowContent);
    EXPECT_TRUE(sound->ShowContent);
    Objects.FitObjects();
    EXPECT_EQ(picture->Info.oiWidth, 10);
    Objects.ResetObjects();
    EXPECT_EQ(picture->Info.oiWidth, 1000);
}

} // namespace
} // namespace mirelo
