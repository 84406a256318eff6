// The object factory: the kind table, reading one object record, clones placed
// in the scene and names for copies.

#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_factory.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {

using testing::RecordOf;
using testing::TTestKind;

namespace {

// A scroll bar stand-in that records what the factory clears on import.
class TFakeScrollbar : public TVXObjBase, public IVXScrollbarKind {
public:
    // Defaults 5, 6, 7, 8 and Small true differ from what an import sets (-1 and false), so each
    // later assertion shows the factory overwrote the field rather than left it.
    TFakeScrollbar() { FStyle = kind::Scrollbar; }
    void SetBoxButtonID(int32_t id) override { Box = id; }
    void SetUpButtonID(int32_t id) override { Up = id; }
    void SetDownButtonID(int32_t id) override { Down = id; }
    void SetSmallStyle(bool value) override { Small = value; }
    // Code pcDibID is caught here and stored in Track, so a picture index the factory sets through
    // SetValue becomes visible; every other code goes on to the base class.
    void SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object) override
    {
        if (code == pcDibID)
            Track = int32_t(number);
        else
            TVXObjBase::SetValue(code, number, text, object);
    }
    int32_t Box = 5, Up = 6, Down = 7, Track = 8;
    bool Small = true;
};

// A container that holds members the way groups do (kind 57 = scroll box).
class TFakeContainer : public TVXObjBase {
public:
    // The kind code is passed in so the same container can act as a group or as a scroll box, and
    // the tests can compare where NewFrom puts a copy in each.
    explicit TFakeContainer(uint8_t code) { FStyle = code; }
    TVXObjList* GetObjectList() override { return &Members; }
    // FGroup is set before the move so a member leads back to its container; the returned pointer
    // stays valid while Members owns the object.
    TVXObjBase* Add(std::unique_ptr<TVXObjBase> obj)
    {
        obj->FGroup = this;
        Members.push_back(std::move(obj));
        return Members.back().get();
    }
    TVXObjList Members;
};

class FactoryTest : public ::testing::Test {
protected:
    // The kind registry is reached through static VXKinds calls and so is shared, hence each test
    // registers its kinds here and TearDown removes them, keeping one test's kinds out of the
    // next.
    void SetUp() override
    {
        VXKinds::Register(VXKinds::KindOf<TTestKind>(TTestKind::KindCode, QStringLiteral("TTestKind")));
        VXKinds::Register(VXKinds::KindOf<TFakeScrollbar>(kind::Scrollbar, QStringLiteral("TFakeScrollbar")));
    }
    void TearDown() override
    {
        VXKinds::Unregister(TTestKind::KindCode);
        VXKinds::Unregister(kind::Scrollbar);
    }

    // Returns the pointer the scene keeps; the scene owns the object from here on.
    TVXObjBase* Add(const QString& name)
    {
        auto obj = std::make_unique<TTestKind>();
        obj->FName = name;
        return Scene.AddObject(std::move(obj));
    }

    QStringList Names(const TVXObjList& list) const
    {
        QStringList names;
        for (const auto& obj : list)
            names << obj->FName;
        return names;
    }

    TVXScene Scene;
};

// Writes id little-endian into the first two bytes, where a record keeps its picture index: 3
// gives bytes 03 00 and -1 gives FF FF.
QByteArray WithPictureIndex(QByteArray record, int16_t id)
{
    record[0] = char(uint16_t(id) & 0xFF);
    record[1] = char(uint16_t(id) >> 8);
    return record;
}

} // namespace

// A kind's facts are those of its descriptor; a code without one has none.
TEST(FactoryKinds, FactsComeFromTheRegisteredDescriptor)
{
    // A code with no registered kind yields facts with every flag false instead of failing.
    EXPECT_FALSE(VXKinds::FactsOf(77).PictureKind);
    {
        // The scoped kind is registered only until this block ends; after it Find(77) is null
        // again.
        const auto scoped = testing::TScopedKind::Of(77, {.PictureKind = true, .GroupLike = true});
        const TVXKindFacts& facts = VXKinds::FactsOf(77);
        EXPECT_TRUE(facts.PictureKind);
        EXPECT_FALSE(facts.DrawingObject);
        EXPECT_FALSE(facts.NoScenePicture);
        EXPECT_TRUE(facts.GroupLike);
        // IsGroupLike and IsDrawingObject are answered from the facts of FStyle, so a bare base
        // object with that code shows them.
        TVXObjBase obj;
        obj.FStyle = 77;
        EXPECT_TRUE(obj.IsGroupLike());
        EXPECT_FALSE(obj.IsDrawingObject());
    }
    EXPECT_EQ(VXKinds::Find(77), nullptr);
    EXPECT_FALSE(VXKinds::FactsOf(77).GroupLike);
}

// Only picture kinds receive the picture of their record's entry.
TEST_F(FactoryTest, OnlyAPictureKindReceivesItsRecordsPicture)
{
    auto picture = std::make_unique<TDibObject>(true);
    picture->SetSize(2, 2);
    TDibObject* raw = picture.get();
    // The picture takes slot 0, the index the source record stores in FID.
    ASSERT_EQ(Scene.AddDib(std::move(picture), QStringLiteral("p")), 0);
    TTestKind source;
    source.FID = 0;
    // The same record is read twice: the stored index survives both times and only the picture
    // pointer depends on PictureKind.
    for (const bool pictureKind : {false, true}) {
        const auto scoped = testing::TScopedKind::Of<TTestKind>(TTestKind::KindCode, {.PictureKind = pictureKind});
        TMemoryStream stream(RecordOf(source));
        std::unique_ptr<TVXObjBase> obj = Scene.ReadAnObject(stream, SceneFile::Version);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->FDib, pictureKind ? raw : nullptr);
        EXPECT_EQ(obj->FID, 0);
    }
}

TEST_F(FactoryTest, ReadsARecordIntoAnObjectOfItsKind)
{
    TTestKind source;
    source.FName = QStringLiteral("Ball");
    source.FExtra = QStringLiteral("x");
    source.FID = -1;
    TMemoryStream stream(RecordOf(source));

    // Reading consumes the whole record and makes the scene the object's parent.
    std::unique_ptr<TVXObjBase> obj = Scene.ReadAnObject(stream, SceneFile::Version);
    ASSERT_TRUE(obj);
    auto* kind = dynamic_cast<TTestKind*>(obj.get());
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->FName, u"Ball");
    EXPECT_EQ(kind->FExtra, u"x");
    EXPECT_EQ(kind->FID, -1);
    EXPECT_EQ(kind->FDib, nullptr);
    EXPECT_EQ(kind->FStyle, TTestKind::KindCode);
    EXPECT_EQ(kind->Parent(), &Scene);
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(FactoryTest, AKindWithoutEntryGivesNoObjectAndReadsNoFurther)
{
    TTestKind source;
    QByteArray record = RecordOf(source);
    // Byte 2 of a record is its kind code; for a code with no registered kind the reader stops
    // right after that byte, at position 3, and returns null.
    for (uint8_t code : {uint8_t(3), uint8_t(64), uint8_t(254)}) {
        record[2] = char(code);
        TMemoryStream stream(record);
        EXPECT_FALSE(Scene.ReadAnObject(stream, SceneFile::Version)) << int(code);
        EXPECT_EQ(stream.Position(), 3) << int(code);
    }
}

TEST_F(FactoryTest, PictureIndexesAreOffsetWhileImporting)
{
    TTestKind source;
    const QByteArray record = RecordOf(source);
    // A nonzero FOffsetDibID makes the read an import, and each stored index other than -1 is
    // shifted by it.
    Scene.FOffsetDibID = 4;
    struct Case {
        int16_t stored;
        int16_t read;
    };
    // -1 means no picture and is kept; 0 becomes 4 and 3 becomes 7; 32765 + 4 = 32769 wraps in
    // int16 to -32767.
    for (const Case c : {Case {-1, -1}, Case {0, 4}, Case {3, 7}, Case {32765, -32767}}) {
        TMemoryStream stream(WithPictureIndex(record, c.stored));
        auto obj = Scene.ReadAnObject(stream, SceneFile::Version);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->FID, c.read) << c.stored;
    }
}

TEST_F(FactoryTest, AnImportedScrollbarDropsItsPictureReferences)
{
    TFakeScrollbar source;
    const QByteArray record = RecordOf(source);

    // With FOffsetDibID still 0 this is a plain load, so the fields keep the values the fake
    // started with.
    TMemoryStream loading(record);
    auto kept = Scene.ReadAnObject(loading, SceneFile::Version);
    auto* bar = dynamic_cast<TFakeScrollbar*>(kept.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Box, 5);
    EXPECT_TRUE(bar->Small);

    // With an offset set the read counts as an import: all four picture references become -1 and
    // the small style is switched off.
    Scene.FOffsetDibID = 2;
    TMemoryStream importing(record);
    auto cleared = Scene.ReadAnObject(importing, SceneFile::Version);
    bar = dynamic_cast<TFakeScrollbar*>(cleared.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Box, -1);
    EXPECT_EQ(bar->Up, -1);
    EXPECT_EQ(bar->Down, -1);
    EXPECT_EQ(bar->Track, -1);
    EXPECT_FALSE(bar->Small);
}

TEST_F(FactoryTest, ACutRecordRaises)
{
    TTestKind source;
    source.FName = QStringLiteral("Cut");
    const QByteArray record = RecordOf(source);
    // Cuts inside the picture index (0 to 2 bytes), just past the kind byte (5) and one byte short
    // of the end must all throw rather than yield a partial object.
    for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(5), record.size() - 1}) {
        TMemoryStream stream(record.left(size));
        EXPECT_THROW(Scene.ReadAnObject(stream, SceneFile::Version), Exception) << size;
    }
}

TEST_F(FactoryTest, ClonesKeepTheKindAndAnUnknownKindGivesNone)
{
    TVXObjBase* ball = Add(QStringLiteral("Ball"));
    static_cast<TTestKind*>(ball)->FExtra = QStringLiteral("e");
    // CreateNewFrom only builds the copy, with its kind and fields; it does not add it to the
    // scene, so the count stays 1.
    auto copy = Scene.CreateNewFrom(ball);
    ASSERT_TRUE(dynamic_cast<TTestKind*>(copy.get()));
    EXPECT_EQ(static_cast<TTestKind*>(copy.get())->FExtra, u"e");
    EXPECT_EQ(Scene.ObjectCount(), 1);

    // Null and an object whose kind code has no registered entry both give no copy.
    EXPECT_FALSE(Scene.CreateNewFrom(nullptr));
    TVXObjBase plain;
    plain.FStyle = 3;
    EXPECT_FALSE(Scene.CreateNewFrom(&plain));
}

TEST_F(FactoryTest, NewFromPlacesTheCopyRightAboveItsSource)
{
    TVXObjBase* a = Add(QStringLiteral("A"));
    Add(QStringLiteral("B"));
    TVXObjBase* c = Add(QStringLiteral("C"));

    // NewFrom adds the copy right after its source and makes it the current object; the renames
    // only make the order readable.
    TVXObjBase* copyA = Scene.NewFrom(a);
    ASSERT_TRUE(copyA);
    copyA->FName = QStringLiteral("A2");
    TVXObjBase* copyC = Scene.NewFrom(c);
    copyC->FName = QStringLiteral("C2");
    EXPECT_EQ(Names(Scene.Objects()), (QStringList {"A", "A2", "B", "C", "C2"}));
    EXPECT_EQ(Scene.CurrentObj.Get(), copyC);
    EXPECT_EQ(copyC->Parent(), &Scene);

    // Also while playing: copies are not queued.
    Scene.SetPlaying(true);
    // While playing the copy is still added at once, taking the count from 5 to 6.
    EXPECT_TRUE(Scene.NewFrom(a));
    EXPECT_EQ(Scene.ObjectCount(), 6);
    Scene.SetPlaying(false);

    TVXObjBase unknown;
    unknown.FStyle = 3;
    // A failing NewFrom also clears CurrentObj, which held copyC.
    EXPECT_FALSE(Scene.NewFrom(&unknown));
    EXPECT_FALSE(Scene.CurrentObj);
}

TEST_F(FactoryTest, NewFromInsideContainers)
{
    // A group keeps the copy right after its source while a scroll box appends it at the end;
    // either way it joins the container's list, not the scene's.
    for (uint8_t code : {kind::Group, kind::Scrollbox}) {
        TVXScene scene;
        auto* box = static_cast<TFakeContainer*>(scene.AddObject(std::make_unique<TFakeContainer>(code)));
        auto first = std::make_unique<TTestKind>();
        first->FName = QStringLiteral("First");
        TVXObjBase* source = box->Add(std::move(first));
        auto last = std::make_unique<TTestKind>();
        last->FName = QStringLiteral("Last");
        box->Add(std::move(last));

        TVXObjBase* copy = scene.NewFrom(source);
        ASSERT_TRUE(copy);
        copy->FName = QStringLiteral("Copy");
        EXPECT_EQ(copy->FGroup, box);
        // The scene still holds only the container.
        EXPECT_EQ(scene.ObjectCount(), 1);
        const QStringList expected = code == kind::Scrollbox ? QStringList {"First", "Last", "Copy"}
                                                             : QStringList {"First", "Copy", "Last"};
        EXPECT_EQ(Names(box->Members), expected) << int(code);
    }
}

TEST_F(FactoryTest, DuplicateNames)
{
    struct Case {
        QString name;
        QStringList existing;
        QString expected;
    };
    QStringList hundred;
    // Fills Ball_01 to Ball_99, so the next free number needs three digits.
    for (int i = 1; i <= 99; ++i)
        hundred << QStringLiteral("Ball_%1").arg(i, 2, 10, QLatin1Char('0'));
    // The name is cut at its first underscore and the lowest free two-digit number added,
    // comparing taken names without case: "Ball_07" with Ball_01 taken gives Ball_02, "Red_Ball_3"
    // gives Red_01, and "_x" leaves an empty stem, giving "_01".
    const std::vector<Case> cases = {
        {"Ball", {}, "Ball_01"},
        {"Ball_07", {"Ball_01"}, "Ball_02"},
        {"Ball", {"ball_01", "BALL_02"}, "Ball_03"},
        {"Ball", hundred, "Ball_100"},
        {"Red_Ball_3", {}, "Red_01"},
        {"_x", {}, "_01"},
    };
    for (const Case& c : cases) {
        // A fresh scene per case, so names from earlier cases do not count as taken.
        TVXScene scene;
        for (const QString& name : c.existing) {
            auto obj = std::make_unique<TTestKind>();
            obj->FName = name;
            scene.AddObject(std::move(obj));
        }
        EXPECT_EQ(scene.GetDuplicateName(c.name), c.expected) << c.name.toStdString();
    }
}

} // namespace mirelo
