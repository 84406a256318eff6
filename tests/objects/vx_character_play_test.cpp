// The character object at play, on frames stepped by hand: poses, the player's
// notifications as events, idle gestures, wandering, guide sounds and
// speaking, and scripts that replace the player or the object while its frame
// step runs.

#include "character_stage.h"

#include "engine/property_codes.h"
#include "engine/vx_sound_entry.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using testing::TCharacterStage;
using testing::TScriptedRandom;

// Each test gets a fresh stage; SetUp stops the test if the stage did not load, then writes
// guide.chr with the stage's default gestures. WriteCharacter returns the written path, so an
// empty path means the write failed.
class CharacterPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stage.Loaded);
        file = stage.WriteCharacter(QStringLiteral("guide.chr"));
        ASSERT_FALSE(file.isEmpty());
    }

    // Every guide made here draws from the fixture's TScriptedRandom. A test queues the values it
    // wants in Values and checks the range of each draw in Ranges.
    TVXObjCharacter* AddGuide(float x = 0, float y = 0)
    {
        TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), QStringLiteral("guide.chr"), x, y);
        // std::ref makes the character use this fixture member, so values queued after Play still
        // reach it.
        c->SetRandomSource(std::ref(random));
        return c;
    }

    // The texts of the recorded runs of one event style.
    std::vector<int32_t> RunsOf(int32_t style) const
    {
        // Collects the positions in Runs whose Style matches, not their texts; the tests only
        // compare how many there are.
        std::vector<int32_t> frames;
        for (size_t i = 0; i < stage.runner.Runs.size(); ++i)
            if (stage.runner.Runs[i].Style == style)
                frames.push_back(int32_t(i));
        return frames;
    }

    TCharacterStage stage;
    TVXScene& scene = stage.scene;
    QString file;
    TScriptedRandom random;
};

// Wave is shown first, then RestPose. Its End script runs exactly once when Wave gives way to
// RestPose.
TEST_F(CharacterPlay, ThePoseStartsWhenTheScenePlaysAndItsEndRunsOnEnd)
{
    TVXObjCharacter* c = AddGuide();
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("Wave"));
    TCharacterStage::SetEvent(c, TVXEventSlot::End, QStringLiteral("ended"));
    // The scene's event values are set on purpose; the recorded End run must still carry 0 for
    // both.
    scene.FEventValue1 = 7;
    scene.FEventValue2 = 8;
    stage.Play();
    EXPECT_EQ(c->FDefPose, QStringLiteral("Wave"));
    // One entry from before stepping and four from after each step, so five in all: Wave lasts
    // three steps (frames 1, 1, 2), and RestPose follows.
    QStringList shown {TCharacterStage::Shown(*c)};
    for (int32_t i = 0; i < 4; ++i) {
        stage.Frames();
        shown << TCharacterStage::Shown(*c);
    }
    EXPECT_EQ(shown, (QStringList {"Wave:1", "Wave:1", "Wave:2", "RestPose:1", "RestPose:2"}));
    ASSERT_EQ(stage.runner.Runs.size(), 1u);
    EXPECT_EQ(stage.runner.Runs[0].Style, ecEnd);
    EXPECT_EQ(stage.runner.Runs[0].Obj, c);
    EXPECT_EQ(stage.runner.Runs[0].EventValue1, 0);
    EXPECT_EQ(stage.runner.Runs[0].EventValue2, 0);
}

TEST_F(CharacterPlay, PosesStartAtOnceOrAfterAReturnAndAddPoseWaits)
{
    // Only Bow enables a return, so it is the only gesture that can play backwards before another
    // pose starts.
    stage.WriteCharacter(QStringLiteral("bow.chr"),
        {
            {.Name = QStringLiteral("RestPose"), .Style = 2, .Durations = {1, 1}},
            {.Name = QStringLiteral("Bow"), .Style = 2, .Durations = {1, 1, 1}, .EnableReturn = true},
            {.Name = QStringLiteral("Nod"), .Durations = {1, 1}},
        });
    TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), QStringLiteral("bow.chr"));
    stage.Play();
    c->SetPose(QStringLiteral("Bow"));
    stage.Frames(2);
    EXPECT_EQ(TCharacterStage::Shown(*c), QStringLiteral("Bow:2"));
    // Asked to wait for a return, Bow plays back first.
    c->SetValue(pcForcePlay, 0, QString(), nullptr);
    c->SetPose(QStringLiteral("Nod"));
    // The flag is true again once that single waiting change has been taken.
    EXPECT_TRUE(c->FForcePlay) << "for one change only";
    QStringList shown;
    for (int32_t i = 0; i < 3; ++i) {
        stage.Frames();
        shown << TCharacterStage::Shown(*c);
    }
    // Bow was at frame 2; it steps on to 3, plays back to 2, and only then does Nod start at frame
    // 1.
    EXPECT_EQ(shown, (QStringList {"Bow:3", "Bow:2", "Nod:1"}));
    // The same pose again does nothing; another one starts at once.
    c->SetPose(QStringLiteral("nod"));
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
    c->SetPose(QStringLiteral("Nod"));
    EXPECT_EQ(c->FPose, QStringLiteral("Nod"));
    c->SetPose(QStringLiteral("Bow"));
    stage.Frames();
    EXPECT_EQ(TCharacterStage::Shown(*c), QStringLiteral("Bow:1"));
    // Unlike Pose, AddPose queues Nod behind the running Bow instead of replacing it.
    c->SetValue(pcAddPose, 0, QStringLiteral("Nod"), nullptr);
    EXPECT_EQ(c->DibChar()->Commands(), QStringList {QStringLiteral("Nod")});
}

// GoRight moves 5 pixels per step until the boundary at 30. There it falls back to RestPose and
// runs the User script once.
TEST_F(CharacterPlay, AWalkStoppedByTheBoundaryRestsAndRunsOnStop)
{
    TVXObjCharacter* c = AddGuide(0, 10);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoRight"));
    c->SetBoundary(30);
    TCharacterStage::SetEvent(c, TVXEventSlot::User, QStringLiteral("stopped"));
    stage.Play();
    std::vector<float> xs;
    for (int32_t i = 0; i < 9; ++i) {
        stage.Frames();
        xs.push_back(c->XPos());
    }
    // The first step after Play still reports 0; the walk then stops exactly on 30 and stays
    // there.
    EXPECT_EQ(xs, (std::vector<float> {0, 5, 10, 15, 20, 25, 30, 30, 30}));
    EXPECT_EQ(c->YPos(), 10);
    ASSERT_EQ(stage.runner.Runs.size(), 1u);
    EXPECT_EQ(stage.runner.Runs[0].Style, ecUser);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("RestPose"));
    // The player's position matches the object's after the stop, and the y of 10 is untouched.
    EXPECT_EQ(c->DibChar()->Pos(), (TPointF {30, 10}));
}

// With an interval of 40, decisions fall on steps 40, 80, 120 and so on. Each decision draws in
// the range 0..999, and a gesture that is chosen lasts RepeatTime decisions.
TEST_F(CharacterPlay, IdleDecisionsComeEveryIntervalAndAnIdleGestureLastsRepeatTimeDecisions)
{
    TVXObjCharacter* c = AddGuide();
    c->FEnableIdle = true;
    c->FIdleList = {QStringLiteral("Wave"), QStringLiteral("Nod")};
    c->SetIdleInterval(40);
    c->SetRepeatTime(3);
    stage.Play();
    // No chance at the first decision (1 is not a tenth), then Nod.
    random.Values = {1, 0, 3};
    // Before the 40th step no decision is made, so nothing is drawn.
    stage.Frames(39);
    EXPECT_TRUE(random.Ranges.empty());
    stage.Frames();
    EXPECT_EQ(random.Ranges, (std::vector<int32_t> {1000}));
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QString());
    // Second decision: 0 gives the chance, and 3 (also drawn below 1000) picks item 3 mod 2 = 1 of
    // the idle list.
    stage.Frames(40);
    EXPECT_EQ(random.Ranges, (std::vector<int32_t> {1000, 1000, 1000}));
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Nod")) << "3 mod 2: the second";
    EXPECT_TRUE(c->FIdleActing);
    // FPlayingTime counts down from RepeatTime 3, and the decision that starts the gesture already
    // used one.
    EXPECT_EQ(c->FPlayingTime, 2);
    // Nod loops; two decisions later the default pose comes back.
    stage.Frames(40);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
    stage.Frames(39);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
    // The third decision after the start ends the count at 0 and brings RestPose back without
    // drawing anything.
    stage.Frames();
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("RestPose"));
    EXPECT_EQ(c->FPlayingTime, 0);
    EXPECT_EQ(random.Ranges.size(), 3u) << "no chance while another gesture plays";

    // A pose set by a script ends the idle gesture's count.
    random.Values = {0, 0};
    // Values 0 and 0: the chance, then item 0 mod 2 = 0, Wave.
    stage.Frames(40);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Wave"));
    // SetPose clears FIdleActing, so later decisions no longer count this pose down.
    c->SetPose(QStringLiteral("Nod"));
    EXPECT_FALSE(c->FIdleActing);
    stage.Frames(40);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Nod")) << "not an idle gesture: it stays";
    EXPECT_EQ(c->FPlayingTime, 0);
}

TEST_F(CharacterPlay, WanderingWalksTowardsARandomPointBetweenTheBounds)
{
    // Each case gives a start X, the drawn distance, the expected walk, the boundary handed to the
    // player and where the walk stops.
    struct TCase {
        float X;
        int32_t Distance;
        QString Walk;
        int32_t Boundary;
        float Stop;
    };
    // Bounds 20..200, middle 110.
    const TCase cases[] = {
        {150, 30, "GoLeft", 120, 120},
        {150, 190, "GoLeft", 20, 20},
        {40, 30, "GoRight", 70, 70},
        {110, 150, "GoRight", 200, 200},
    };
    // Starting at 150, right of the middle 110, the walk goes left to 150 - 30 = 120. With a
    // distance of 190 it would reach -40, so the boundary is cut to the left bound 20. From 40 it
    // goes right to 70. From exactly 110 it goes right, and 260 is cut to 200.
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.X);
        TVXObjCharacter* c = AddGuide(k.X, 0);
        c->FEnableIdle = true;
        c->FEnableGoing = true;
        c->FIdleList = {QStringLiteral("Wave")};
        c->SetIdleInterval(1);
        c->FLeftBound = 20;
        c->FRightBound = 200;
        TCharacterStage::SetEvent(c, TVXEventSlot::User, QStringLiteral("stop"));
        // The object is prepared and started by hand here. It is removed again at the end of each
        // case, so the next case steps a single character.
        c->BeforePlay();
        scene.SetPlaying(true);
        // 265 mod 255 = 10: even and a fifth; then the distance.
        random.Values = {265, k.Distance};
        // Both records are cleared so each case checks only its own draws and runs.
        random.Ranges.clear();
        stage.runner.Runs.clear();
        stage.Frames();
        // The wander decision draws below 2000, and the distance is drawn below 200.
        EXPECT_EQ(random.Ranges, (std::vector<int32_t> {2000, 200}));
        EXPECT_EQ(c->DibChar()->CurrentCommand(), k.Walk);
        EXPECT_EQ(c->DibChar()->Boundary(), k.Boundary);
        EXPECT_EQ(c->FTimeCount, 1) << "a walk keeps the count";
        // Sixty steps at 5 pixels each cover the longest walk in the table, which is 150 pixels.
        stage.Frames(60);
        EXPECT_EQ(c->XPos(), k.Stop);
        EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("RestPose"));
        EXPECT_EQ(RunsOf(ecUser).size(), 1u);
        scene.SetPlaying(false);
        // DeleteThis only marks the object; FreeMarkedObjects frees it before the next case adds a
        // new one.
        scene.DeleteThis(c);
        scene.FreeMarkedObjects();
    }
}

TEST_F(CharacterPlay, WanderingNeedsAnEvenFifthAndTheDefaultPose)
{
    TVXObjCharacter* c = AddGuide(150, 0);
    c->FEnableIdle = true;
    c->FEnableGoing = true;
    c->FIdleList = {QStringLiteral("Wave")};
    c->SetIdleInterval(1);
    stage.Play();
    // Each of the two decisions here uses two values. Neither value pair starts a walk or an idle
    // gesture.
    random.Values = {5, 1, 12, 1};
    stage.Frames(2);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QString()) << "5 is odd, 12 no fifth";
    c->SetPose(QStringLiteral("Nod"));
    // A value of 10 is even and a fifth, yet no walk starts because Nod, not the default pose, is
    // playing.
    random.Values = {10};
    stage.Frames();
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Nod")) << "not while another pose plays";
}

TEST_F(CharacterPlay, GuideSoundsSpeakUntilTheSoundEnds)
{
    // There are three entries, named guide0 to guide2; each buffer holds "sound " followed by its
    // index, so a play can be traced back to its entry.
    for (int32_t i = 0; i < 3; ++i) {
        auto entry = std::make_unique<TSoundEntry>();
        entry->SoundName = QStringLiteral("guide%1").arg(i);
        entry->SetBuffer(QByteArray("sound ") + QByteArray::number(i));
        entry->LoadWhenUsed = false;
        scene.AppendSoundEntry(std::move(entry));
    }
    TVXObjCharacter* c = AddGuide();
    c->FEnableGuide = true;
    c->FEnableIdle = true;
    c->FIdleList = {QStringLiteral("Wave")};
    // Sets the guide interval to 2 through the value code rather than the setter.
    c->SetValue(pcGuideInterval, 2, QString(), nullptr);
    c->SetIdleInterval(1);
    c->FGuides = QStringLiteral("2,9");
    TCharacterStage::SetEvent(c, TVXEventSlot::SoundEnd, QStringLiteral("sound ended"));
    stage.Play();
    // The guide list "2,9" is parsed when play starts, so two guides are known from here on.
    ASSERT_EQ(c->GuideCount(), 2);
    // Guide 0 (entry 2) at the second frame, after two idle decisions without a chance.
    random.Values = {1, 1, 0};
    stage.Frames(2);
    const auto plays = stage.sounds->CallsOf(testing::TRecordingSoundManager::TCallKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Obj, c);
    EXPECT_EQ(plays[0].ID, 0);
    EXPECT_EQ(plays[0].Bytes, QByteArray("sound 2"));
    EXPECT_TRUE(c->Speaking);
    EXPECT_EQ(c->FPose, QStringLiteral("Speaking"));
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Speaking"));
    // Speaking pauses idle decisions and guide counting.
    random.Ranges.clear();
    stage.Frames(5);
    EXPECT_TRUE(random.Ranges.empty());
    EXPECT_EQ(c->FGuideCount, 0);
    // The end of the sound brings the default pose back.
    stage.sounds->Finish(0);
    EXPECT_FALSE(c->Speaking);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("RestPose"));
    ASSERT_EQ(RunsOf(ecSoundEnd).size(), 1u);

    // Guide 1 names no entry: nothing plays, the pose stays.
    random.Values = {1, 1, 1, 1};
    stage.Frames(2);
    EXPECT_EQ(stage.sounds->CallsOf(testing::TRecordingSoundManager::TCallKind::Play).size(), 1u);
    EXPECT_FALSE(c->Speaking);
    EXPECT_EQ(c->FGuideCount, 0);
}

TEST_F(CharacterPlay, GuidesAreTheLowBytesOfACommaList)
{
    struct TCase {
        const char* Text;
        std::vector<int32_t> Entries;
    };
    // 300 keeps its low byte, 300 - 256 = 44. Text that is not a number gives 0, -1 gives 255, and
    // a trailing comma adds a 0 entry. Empty text gives no guides at all.
    const TCase cases[] = {
        {"3,7,300", {3, 7, 44}}, {"", {}}, {"a, 5,-1", {0, 5, 255}}, {"4,", {4, 0}},
    };
    for (const TCase& k : cases) {
        TVXObjCharacter c;
        c.FGuides = QString::fromLatin1(k.Text);
        c.ParseGuides();
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < c.GuideCount(); ++i)
            entries.push_back(c.GuideEntry(i));
        EXPECT_EQ(entries, k.Entries) << k.Text;
    }
    TVXObjCharacter many;
    QStringList items;
    // 300 numbered items are parsed, but at most 255 guides are kept.
    for (int32_t i = 0; i < 300; ++i)
        items << QString::number(i);
    many.FGuides = items.join(u',');
    many.ParseGuides();
    EXPECT_EQ(many.GuideCount(), 255);
}

TEST_F(CharacterPlay, WithoutAFileOnlyGuidesPlay)
{
    auto entry = std::make_unique<TSoundEntry>();
    entry->SetBuffer(QByteArray("hello"));
    entry->LoadWhenUsed = false;
    scene.AppendSoundEntry(std::move(entry));
    // No file named missing.chr exists, so the object has no player at all.
    TVXObjCharacter* c = stage.Add(QStringLiteral("Ghost"), QStringLiteral("missing.chr"), 3, 4);
    c->SetRandomSource(std::ref(random));
    ASSERT_EQ(c->DibChar(), nullptr);
    c->FEnableGuide = true;
    c->FEnableIdle = true;
    c->FIdleList = {QStringLiteral("Wave")};
    c->SetGuideInterval(1);
    c->FGuides = QStringLiteral("0");
    stage.Play();
    // Guides still play without a player: speaking starts and the pose text changes. The position
    // stays at 3.
    random.Values = {0};
    stage.Frames();
    EXPECT_TRUE(c->Speaking);
    EXPECT_EQ(c->FPose, QStringLiteral("Speaking"));
    EXPECT_EQ(stage.sounds->CallsOf(testing::TRecordingSoundManager::TCallKind::Play).size(), 1u);
    EXPECT_EQ(c->XPos(), 3);
    TVXDibContext context(8, 8);
    ASSERT_TRUE(context.BeginScene());
    c->Draw(context);
    context.EndScene();
    // With no player, drawing leaves the context's pixels at 0.
    EXPECT_EQ(context.Bitmap()->Pixel(4, 4), 0u);
}

TEST_F(CharacterPlay, WithoutARestPoseNothingShowsAtRest)
{
    auto gestures = testing::GuideGestures();
    // The first of the guide gestures is dropped, so the written file has no RestPose.
    gestures.erase(gestures.begin());
    stage.WriteCharacter(QStringLiteral("restless.chr"), gestures);
    TVXObjCharacter* c = stage.Add(QStringLiteral("Restless"), QStringLiteral("restless.chr"), 2, 2);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("Wave"));
    c->FEnableIdle = true;
    c->FIdleList = {QStringLiteral("Nod")};
    c->SetIdleInterval(1);
    c->SetRandomSource(std::ref(random));
    stage.Play();
    stage.Frames(5);
    // Once Wave has ended there is no rest pose to fall back to. Shown gives "-", and the object
    // cannot be hit.
    EXPECT_EQ(TCharacterStage::Shown(*c), QStringLiteral("-"));
    EXPECT_FALSE(c->PtInObject(5, 5));
    // The idle chance and item 0 start Nod, which is drawn and can be hit again.
    random.Values = {0, 0};
    stage.Frames(2);
    EXPECT_EQ(c->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
    EXPECT_TRUE(c->PtInObject(5, 5));
}

// ---- Scripts that pull the player or the object away mid-step ----

class CharacterReentry : public CharacterPlay {
protected:
    // The second file has five gestures, one fewer than guide.chr. A count of 5 therefore shows
    // that the swap to other.chr took place.
    void SetUp() override
    {
        CharacterPlay::SetUp();
        // Another character: the guide without its speaking gesture.
        auto gestures = testing::GuideGestures();
        gestures.pop_back();
        ASSERT_FALSE(stage.WriteCharacter(QStringLiteral("other.chr"), gestures).isEmpty());
    }
    // Runs act once when a script of the style runs.
    void OnStyle(int32_t style, std::function<void()> act)
    {
        // The done flag belongs to this lambda, so the act runs on the first run of the style
        // only. Each OnStyle call replaces the previous hook. The act runs inside the runner while
        // the character's own step is still in progress.
        stage.runner.OnRun = [style, act, done = false](TVXScene&, const testing::TRecordingRunner::TRun& run) mutable {
            if (run.Style == style && !done) {
                done = true;
                act();
            }
        };
    }
};

TEST_F(CharacterReentry, OnEndLoadingAnotherCharacter)
{
    TVXObjCharacter* c = AddGuide(4, 4);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("Wave"));
    TCharacterStage::SetEvent(c, TVXEventSlot::End, QStringLiteral("end"));
    // other.chr is loaded from inside Wave's End script, while the step that ended Wave is still
    // running.
    OnStyle(ecEnd, [&] { c->SetValue(pcPath, 0, QStringLiteral("other.chr"), nullptr); });
    stage.Play();
    stage.Frames(3);
    ASSERT_NE(c->DibChar(), nullptr);
    EXPECT_EQ(c->DibChar()->GestureCount(), 5);
    EXPECT_EQ(c->FPath, QStringLiteral("other.chr"));
    // The new player starts at the object's position (4, 4), and later steps do not move the
    // object.
    EXPECT_EQ(c->DibChar()->Pos(), (TPointF {4, 4}));
    stage.Frames(3);
    EXPECT_EQ(c->XPos(), 4);
}

TEST_F(CharacterReentry, OnStopLoadingAnotherCharacterAndMovingTheObject)
{
    TVXObjCharacter* c = AddGuide(0, 0);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoRight"));
    c->SetBoundary(12);
    TCharacterStage::SetEvent(c, TVXEventSlot::User, QStringLiteral("stop"));
    // Both the file and the object change inside the Stop script of a walk that has just reached
    // 12.
    OnStyle(ecUser, [&] {
        c->SetValue(pcPath, 0, QStringLiteral("other.chr"), nullptr);
        c->SetValue(pcXPos, 100, QString(), nullptr);
    });
    stage.Play();
    stage.Frames(6);
    ASSERT_EQ(RunsOf(ecUser).size(), 1u);
    // The move after the reload wins: both object and player end at 100.
    EXPECT_EQ(c->XPos(), 100);
    EXPECT_EQ(c->DibChar()->Pos().X, 100);
}

TEST_F(CharacterReentry, OnEndDeletingTheObject)
{
    TVXObjCharacter* c = AddGuide();
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("Wave"));
    TCharacterStage::SetEvent(c, TVXEventSlot::End, QStringLiteral("end"));
    // Deleting the object from its own End script only marks it.
    OnStyle(ecEnd, [&] { scene.DeleteThis(c); });
    TVXObjRef watch(c);
    stage.Play();
    stage.Frames(3);
    // The object is still alive after the step that ran the script and is gone after the next
    // step.
    EXPECT_TRUE(watch);
    stage.Frames();
    EXPECT_FALSE(watch);
}

TEST_F(CharacterReentry, OnEndChangingThePoseOrTheKeptGesturesOrRunningAFrame)
{
    struct TCase {
        const char* Name;
        std::function<void(TVXObjCharacter&)> Act;
    };
    // Each case changes something from inside the End script while Wave's step is running. A case
    // passes if the run is recorded and the later steps complete.
    const TCase cases[] = {
        {"pose", [](TVXObjCharacter& c) { c.SetValue(pcPose, 0, QStringLiteral("Nod"), nullptr); }},
        {"queued pose", [](TVXObjCharacter& c) { c.SetValue(pcAddPose, 0, QStringLiteral("Nod"), nullptr); }},
        {"kept gestures", [](TVXObjCharacter& c) { c.SetValue(pcPreloadGestures, 0, QStringLiteral("Nod"), nullptr); }},
        {"a nested frame that loads another character",
            [this](TVXObjCharacter& c) {
                // This case steps the whole stage from inside the script, both before and after
                // swapping the file.
                stage.Frames();
                c.SetValue(pcPath, 0, QStringLiteral("other.chr"), nullptr);
                stage.Frames();
            }},
        {"hiding", [](TVXObjCharacter& c) { c.SetValue(pcVisible, 0, QString(), nullptr); }},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TVXObjCharacter* c = AddGuide();
        // Wave is kept loaded, so the new set frees the gesture that ends.
        c->SetPermanentGestures(QStringLiteral("Wave"));
        c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("Wave"));
        TCharacterStage::SetEvent(c, TVXEventSlot::End, QStringLiteral("end"));
        // c and the action are captured by value, because the hook outlives this loop pass.
        OnStyle(ecEnd, [c, act = k.Act] { act(*c); });
        c->BeforePlay();
        scene.SetPlaying(true);
        stage.Frames(6);
        // At least one End run is expected, since some cases start a new gesture that may end
        // again within the six steps.
        EXPECT_GE(RunsOf(ecEnd).size(), 1u);
        scene.SetPlaying(false);
        scene.DeleteThis(c);
        scene.FreeMarkedObjects();
        // The runs are cleared so the next case counts only its own.
        stage.runner.Runs.clear();
    }
}

TEST_F(CharacterReentry, AHotRegionScriptLoadingAnotherCharacter)
{
    TVXObjCharacter* c = AddGuide(10, 10);
    // The region covers local 0..8 in x and y, so the press at (12, 12) lands at local (2, 2)
    // inside it.
    c->AddHotRegion({0, 0, 8, 8}, QStringLiteral("load"));
    c->FEnableHotRegions = true;
    // Hot-region runs are recorded with style 0.
    OnStyle(0, [&] { c->SetValue(pcPath, 0, QStringLiteral("other.chr"), nullptr); });
    // The press loads other.chr from inside MouseDown and still reports that it was handled.
    EXPECT_TRUE(c->MouseDown(12, 12));
    ASSERT_NE(c->DibChar(), nullptr);
    EXPECT_EQ(c->DibChar()->GestureCount(), 5);
    EXPECT_EQ(c->FPath, QStringLiteral("other.chr"));
}

TEST_F(CharacterReentry, ScriptsOfTheLanguageReachTheCharacter)
{
    // The real macro runner replaces the recording one, so region texts and event macros are
    // executed as script text.
    scene.SetScriptRunner(&DefaultMacroRunner());
    scene.EnableExecuteCode = true;
    TVXObjCharacter* c = AddGuide(10, 10);
    // Two statements on separate lines: the second one loads other.chr.
    c->AddHotRegion({0, 0, 8, 8}, QStringLiteral("Guide.Pose := \"Wave\"\r\nGuide.Path := \"other.chr\""));
    c->FEnableHotRegions = true;
    // The End macro moves the object to 50, so a changed position shows that it ran.
    c->SetEventMacro(int32_t(TVXEventSlot::End), c->CompileMacroText(QStringLiteral("Guide.XPos := 50")));
    stage.Play();
    EXPECT_TRUE(c->MouseDown(12, 12));
    EXPECT_EQ(c->FPath, QStringLiteral("other.chr"));
    // Wave is set again on the new player; once it ends within three steps, the End macro sets
    // XPos.
    c->SetPose(QStringLiteral("Wave"));
    stage.Frames(3);
    EXPECT_EQ(c->XPos(), 50);
}

} // namespace
} // namespace mirelo
