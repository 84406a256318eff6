// The dialogue: its property text and record (sound numbers moved on import,
// always loaded idle), the item properties, runs through the scene's sound
// queue with the interval counted in frames, chains of items without sound in
// one frame, ranges, stops from outside, and items whose sound is missing.

#include "objects/vx_dialog.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_sound_entry.h"
#include "object_scene.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using testing::GetProp;
using testing::SetProp;

using TCallKind = testing::TRecordingSoundManager::TCallKind;



// Five sound entries s0..s4.
class Dialog : public ::testing::Test {
protected:
    testing::TObjectScene world {[](TVXScene& scene) {
        for (int i = 0; i < 5; ++i)
            scene.AddSound(QByteArray("sound ") + QByteArray::number(i))->SoundName = QStringLiteral("s%1").arg(i);
    }};

    void SetUp() override { ASSERT_TRUE(world.Loaded); }

    // A dialogue whose items play these sounds; each logs "play i" and "finish i".
    TVXObjDialog* MakeDialog(const std::vector<int>& sounds, int interval = 10)
    {
        auto obj = std::make_unique<TVXObjDialog>();
        obj->FInterval = int16_t(interval);
        for (size_t i = 0; i < sounds.size(); ++i)
            obj->SetPropertyFromText(QStringLiteral("Record"),
                                     QStringLiteral("%1\tLog \"play %2\"\tLog \"finish %2\"").arg(sounds[i]).arg(i));
        TVXObjDialog* raw = world.Add(std::move(obj), QStringLiteral("D"));
        testing::TObjectScene::SetEvent(raw, TVXEventSlot::End, QStringLiteral("Log \"end\""));
        return raw;
    }
};

TEST_F(Dialog, PropertyTextRoundTripsAndLoadsIdle)
{
    TVXObjDialog d;
    d.SetPropertyFromText(QStringLiteral("Interval"), QStringLiteral("-5"));
    d.SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("2\tLog \"a\"\x1bLog \"b\"\tLog \"c\""));
    d.SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("-1"));
    d.SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("3x\t\tx"));
    d.SetPropertyFromText(QStringLiteral("Active"), QStringLiteral("1"));
    EXPECT_EQ(d.FInterval, -5); // the text keeps what the script property would not
    ASSERT_EQ(d.ActionCount(), 3);
    EXPECT_EQ(d.List()[0]->OnPlay, QStringLiteral("Log \"a\"\r\nLog \"b\""));
    EXPECT_EQ(d.List()[0]->OnFinish, QStringLiteral("Log \"c\""));
    EXPECT_EQ(d.List()[1]->SoundID, -1);
    EXPECT_EQ(d.List()[2]->SoundID, 0); // not a number
    const QString text = d.PropertiesToText();
    EXPECT_EQ(text.mid(text.indexOf(QStringLiteral("\rInterval:")) + 1),
              QStringLiteral("Interval:-5\rRecord:2\tLog \"a\"\x1bLog \"b\"\tLog \"c\"\rRecord:-1\t\t\rRecord:0\t\tx\r"));

    const QByteArray record = testing::RecordOf(d);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjDialog*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->Active());
    EXPECT_EQ(back->ActionCount(), 3);
    // Stored active, read idle: the Active line is the only difference.
    d.FActive = false;
    EXPECT_EQ(testing::RecordOf(*back), testing::RecordOf(d));
}

TEST_F(Dialog, ImportedSoundNumbersFollowTheSoundsAlreadyHeld)
{
    world.scene.FOffsetSoundID = 7;
    TVXObjDialog* d = world.Add(std::make_unique<TVXObjDialog>(), QStringLiteral("D"));
    d->SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("2"));
    d->SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("-1"));
    world.scene.FOffsetSoundID = 0;
    EXPECT_EQ(d->List()[0]->SoundID, 9);
    EXPECT_EQ(d->List()[1]->SoundID, -1);
}

TEST_F(Dialog, ItemPropertiesAddressTheSelectedItem)
{
    TVXObjDialog* d = MakeDialog({1, -1});
    QString text;
    // No item selected at first.
    EXPECT_EQ(GetProp(d, pcItemIndex), -1);
    EXPECT_EQ(GetProp(d, pcText, &text), 0);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(GetProp(d, pcItemData), -1);
    EXPECT_EQ(GetProp(d, pcItemTag), 0);
    SetProp(d, pcItemData, 3); // ignored
    SetProp(d, pcItemIndex, 0);
    GetProp(d, pcText, &text);
    EXPECT_EQ(text, QStringLiteral("s1"));
    const struct {
        uint16_t Code;
        double Value;
        const char* Text;
        double ReadData;
    } steps[] = {
        {pcText, 0, "S3", 3},      // by name, case ignored
        {pcText, 0, "none", -1},   // no such entry
        {pcItemData, 4, "", 4},    // a valid entry
        {pcItemData, 5, "", 4},    // not an entry: ignored
        {pcItemData, -1, "", -1},  // no sound
        {pcItemData, 2.5, "", 2},  // rounded, halves to even
    };
    for (const auto& s : steps) {
        SetProp(d, s.Code, s.Value, QString::fromLatin1(s.Text));
        EXPECT_EQ(GetProp(d, pcItemData), s.ReadData) << s.Text << s.Value;
    }
    SetProp(d, pcItemTag, 41.6);
    EXPECT_EQ(GetProp(d, pcItemTag), 42);
    EXPECT_EQ(GetProp(d, pcCount), 2);
    SetProp(d, pcInterval, -5);
    EXPECT_EQ(GetProp(d, pcInterval), 0);
    SetProp(d, pcInterval, 70000); // kept as a signed 16-bit number first
    EXPECT_EQ(GetProp(d, pcInterval), 4464);
    SetProp(d, pcPausing, 2);
    EXPECT_EQ(GetProp(d, pcPausing), 1);
    // The formula functions' view.
    EXPECT_EQ(world.scene.GetItemText(d, 0), QStringLiteral("s2"));
    EXPECT_EQ(world.scene.GetItemData(d, 1), -1);
    EXPECT_EQ(world.scene.GetItemData(d, 2), -1);
    EXPECT_EQ(world.scene.GetItemText(d, 1), QString());
}

TEST_F(Dialog, ItemsPlayOneAfterAnotherWithTheIntervalBetween)
{
    TVXObjDialog* d = MakeDialog({0, 3}, 3);
    SetProp(d, pcActive, 1);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), QStringList {"play 0"});
    ASSERT_EQ(world.sounds->Playing.size(), 1u);
    EXPECT_EQ(world.sounds->Playing[0].Bytes, QByteArray("sound 0"));
    EXPECT_EQ(world.sounds->Playing[0].ID, 0);
    EXPECT_TRUE(d->IsSpeaking());
    world.Frame(5); // waiting for the sound
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    world.sounds->Finish(0);
    EXPECT_EQ(world.TakeSaid(), QStringList {"finish 0"});
    world.Frame(2);
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), QStringList {"play 1"});
    EXPECT_EQ(GetProp(d, pcItemIndex), 1);
    ASSERT_EQ(world.sounds->Playing.size(), 1u);
    EXPECT_EQ(world.sounds->Playing[0].Bytes, QByteArray("sound 3"));
    EXPECT_EQ(world.sounds->Playing[0].ID, 1);
    world.sounds->Finish(0);
    world.Frame(3);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"finish 1", "end"}));
    EXPECT_FALSE(d->Active());
    EXPECT_EQ(d->CurrentItem(), -1);
}

TEST_F(Dialog, ItemsWithoutSoundAndIntervalZeroRunInOneFrame)
{
    // -1 has no sound; 9 names no entry and finishes as if it had none.
    TVXObjDialog* d = MakeDialog({-1, 9, -1}, 0);
    SetProp(d, pcActive, 1);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(),
              (QStringList {"play 0", "finish 0", "play 1", "finish 1", "play 2", "finish 2", "end"}));
    EXPECT_FALSE(d->Active());
    EXPECT_TRUE(world.sounds->CallsOf(TCallKind::Play).empty());
}

TEST_F(Dialog, ASoundThatNeverStartsFinishesItsItem)
{
    // No audio output: the sound is queued and played, but never starts.
    world.sounds->PlayResult = false;
    TVXObjDialog* d = MakeDialog({2, 3}, 0);
    SetProp(d, pcActive, 1);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), QStringList {"play 0"});
    EXPECT_EQ(world.sounds->CallsOf(TCallKind::Play).size(), 1u);
    world.Frame();
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), (QStringList {"finish 0", "play 1"}));
    world.Frame(2);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"finish 1", "end"}));
}

TEST_F(Dialog, PlayRunsARangeKeptWithinTheList)
{
    TVXObjDialog* d = MakeDialog({-1, -1, -1, -1, -1}, 0);
    world.scene.PlayFrames(d, 2, 99);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play 2", "finish 2", "play 3", "finish 3", "play 4", "finish 4", "end"}));
    // From after to: ends with OnEnd at the next frame.
    world.scene.PlayFrames(d, 3, 1);
    EXPECT_TRUE(d->Active());
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), QStringList {"end"});
    // A negative interval from the text: the next item one frame after the end.
    d->FInterval = -5;
    d->Play(0, 1);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play 0", "finish 0"}));
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play 1", "finish 1"}));
}

TEST_F(Dialog, StoppingAllSoundsSwitchesItOffWithoutOnEnd)
{
    TVXObjDialog* d = MakeDialog({1, 2});
    SetProp(d, pcActive, 1);
    world.Frame();
    EXPECT_TRUE(d->IsSpeaking());
    world.TakeSaid();
    world.scene.StopSound(nullptr);
    EXPECT_FALSE(d->Active());
    world.Frame(20);
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    EXPECT_TRUE(world.sounds->Playing.empty());
}

TEST_F(Dialog, SwitchingWithoutItemsOrTwiceChangesNothing)
{
    TVXObjDialog* empty = MakeDialog({});
    SetProp(empty, pcActive, 1);
    EXPECT_FALSE(empty->Active());
    // Its sounds were stopped.
    ASSERT_FALSE(world.sounds->CallsOf(TCallKind::StopObject).empty());
    EXPECT_EQ(world.sounds->CallsOf(TCallKind::StopObject).back().Obj, empty);

    TVXObjDialog* d = MakeDialog({-1, -1}, 5);
    SetProp(d, pcActive, 1);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play 0", "finish 0"}));
    world.Frame(2);
    SetProp(d, pcActive, 1); // already on: the count goes on
    world.Frame(3);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play 1", "finish 1"}));
    // Pausing holds the countdown only.
    SetProp(d, pcPausing, 1);
    world.Frame(10);
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    SetProp(d, pcPausing, 0);
    world.Frame(5);
    EXPECT_EQ(world.TakeSaid(), QStringList {"end"});
}

TEST_F(Dialog, APlayThatInterruptsLetsTheSoundEndFinishTheCurrentItem)
{
    TVXObjDialog* d = MakeDialog({1, -1, 2}, 0);
    SetProp(d, pcActive, 1);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), QStringList {"play 0"});
    d->Play(2, 2);
    world.Frame();
    EXPECT_EQ(world.TakeSaid(), QStringList {"play 2"});
    ASSERT_EQ(world.sounds->Playing.size(), 2u); // the first sound was not stopped
    world.sounds->Finish(0);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"finish 2", "end"}));
}

TEST_F(Dialog, RemovedSoundsRenumberTheItemsAbove)
{
    TVXObjDialog* d = MakeDialog({0, 2, 3, -1});
    world.scene.RemoveSound(2);
    std::vector<int> ids;
    for (const auto& item : d->List())
        ids.push_back(item->SoundID);
    EXPECT_EQ(ids, (std::vector<int> {0, 2, 2, -1}));
}

TEST_F(Dialog, ACloneCopiesTheItemsIdle)
{
    TVXObjDialog* d = MakeDialog({1, -1}, 4);
    d->List()[0]->Tag = 5;
    SetProp(d, pcActive, 1);
    auto* copy = dynamic_cast<TVXObjDialog*>(world.scene.NewFrom(d));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->Active());
    EXPECT_EQ(copy->FInterval, 4);
    EXPECT_EQ(copy->FSelIndex, 0);
    ASSERT_EQ(copy->ActionCount(), 2);
    EXPECT_EQ(copy->List()[0]->Tag, 0);
    EXPECT_NE(copy->List()[0]->macroPlay, nullptr);
}

} // namespace
} // namespace mirelo
