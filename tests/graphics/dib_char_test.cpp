// The character player: opening files of the three versions, drawing their
// frames, and sequencing gestures tick by tick.

#include "graphics/dib_char.h"

#include "graphics/dib_char_writer.h"
#include "graphics/vx_context.h"
#include "platform/bitmap.h"

#include "dib_char_builders.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <limits>
#include <vector>

namespace mirelo {
namespace {

// Checks the character player on well-formed files of each version: reading the header and index,
// drawing the frame each tick selects under scale, flip and opacity, and the order in which
// gestures, lead-ins, returns and queued commands play. TSampleCharacter writes a sample file into
// a temporary folder, loads it into its own player and records each notification code as text. Run
// ticks that player and records the frame drawn after each tick. Table-driven sequences compare
// the drawn frames and the notifications as space-separated strings. Other checks cover caps on
// the queue and on kept pictures, the shared picture total, lead-in loops and what the file writer
// accepts.
constexpr uint32_t kVersions[] = { TDibCharacter::kVersion1, TDibCharacter::kVersion2, TDibCharacter::kVersion3 };

// Shows the full 32-bit version as eight zero-padded hex digits in traces.
QString VersionName(uint32_t v) { return QStringLiteral("version 0x%1").arg(v, 8, 16, QLatin1Char('0')); }

// A player over a sample character file of one version.
struct TSampleCharacter {
    // The load result is not checked here; the tests check Active instead. A boundary of 10000
    // keeps walks from stopping unless a test sets its own, and every notification code is
    // appended to notes in the order sent.
    explicit TSampleCharacter(uint32_t version, const std::vector<test::TCharGestureLine>& gestures
        = test::SampleCharacterGestures())
    {
        folder.Write(QStringLiteral("c.chr"), test::TCharFileBuilder().Build(version, gestures));
        c.LoadFromFile(folder.File(QStringLiteral("c.chr")));
        c.SetBoundary(10000);
        c.SetOnNotify([this](TDibCharacter*, int32_t code) { notes << QString::number(code); });
    }

    // Ticks n times; what was drawn after each tick.
    QString Run(int n)
    {
        QStringList drawn;
        for (int i = 0; i < n; ++i) {
            c.DoAction();
            // DrawnFrame gives "Name:frame", or "-" when nothing draws, as the expected strings
            // show.
            drawn << test::DrawnFrame(c);
        }
        return drawn.join(u' ');
    }

    test::TempFolder folder;
    TDibCharacter c;
    QStringList notes;
};

// The pixel at (x, y) of what the player draws at (0, 0) on a 32 x 32 context.
uint32_t DrawnPixel(const TDibCharacter& c, int32_t x, int32_t y)
{
    // A fresh context on every call, so the pixel read comes from this one draw only.
    TVXDibContext ctx(32, 32);
    ctx.BeginScene();
    c.Draw(0, 0, ctx);
    ctx.EndScene();
    return ctx.Bitmap()->Pixel(x, y);
}

TEST(DibChar, OpensEveryVersionAndReadsItsIndex)
{
    for (uint32_t version : kVersions) {
        SCOPED_TRACE(VersionName(version).toStdString());
        TSampleCharacter s(version);
        TDibCharacter& c = s.c;
        EXPECT_TRUE(c.Active());
        EXPECT_EQ(c.Header().cfhVersion, version);
        EXPECT_EQ(c.Header().cfhName, QStringLiteral("Tester"));
        EXPECT_EQ(c.Header().cfhIdentifier, QByteArray("DibCharacter"));
        EXPECT_EQ(c.GestureCount(), 9);
        EXPECT_EQ(c.Width(), test::kCharFrameSize);
        EXPECT_EQ(c.GetGestureName(3), QStringLiteral("Wave"));
        // Index 9 is one past the last gesture: out of range gives an empty name, a null info and
        // style 0.
        EXPECT_EQ(c.GetGestureName(9), QString());
        EXPECT_EQ(c.GetGestureInfo(-1), nullptr);
        const TGestureItem* wave = c.GetGestureInfo(3);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->PrevGes, QStringLiteral("Raise"));
        EXPECT_EQ(c.GetGestureInfo(2)->NextGes, QStringLiteral("Wave"));
        EXPECT_TRUE(c.GetGestureInfo(4)->giEnableReturn);
        EXPECT_FALSE(wave->giEnableReturn);
        // Gesture names match without regard to case.
        EXPECT_EQ(c.IndexOfGesture(QStringLiteral("wAVE")), 3);
        EXPECT_EQ(c.IndexOfGesture(QStringLiteral("Jump")), -1);
        EXPECT_EQ(c.GetGestureStyle(6), 1);
        EXPECT_EQ(c.GetGestureStyle(7), 2);
        EXPECT_EQ(c.GetGestureStyle(9), 0);
        // At rest: the rest gesture draws, nothing plays.
        EXPECT_FALSE(c.Playing());
        EXPECT_EQ(c.CurrentCommand(), QString());
        EXPECT_EQ(test::DrawnFrame(c), QStringLiteral("RestPose:1"));
        c.Close();
        // After Close, styles read 0 again.
        EXPECT_EQ(c.GetGestureStyle(6), 0);
        // Gestures not loaded yet cannot load once the file is closed.
        c.ForcePlay(QStringLiteral("Stop"));
        EXPECT_FALSE(c.Playing());
        EXPECT_FALSE(c.Active());
    }
}

TEST(DibChar, DrawsTheFrameEachTickShows)
{
    for (uint32_t version : kVersions) {
        SCOPED_TRACE(VersionName(version).toStdString());
        TSampleCharacter s(version);
        TDibCharacter& c = s.c;
        // The walk loops over frames 1, 2, 3 (gesture 1 of the file).
        c.ForcePlay(QStringLiteral("GoRight"));
        QSet<int32_t> seen;
        for (int tick = 0; tick < 7; ++tick) {
            // The frame is read before the tick, so the pixel checked belongs to the frame now
            // current; frames count from 1, colours from 0.
            const int32_t frame = c.CurrentGesture()->Drawing()->FIndex;
            seen.insert(frame);
            EXPECT_EQ(DrawnPixel(c, 4, 4), test::CharFrameColour(1, frame - 1)) << "tick " << tick;
            EXPECT_EQ(c.AlphaAt(4, 4), 255);
            // The frame's corner pixel is transparent, and points outside the frame read alpha 0.
            EXPECT_EQ(c.AlphaAt(0, 0), 0);
            EXPECT_EQ(c.AlphaAt(-1, 4), 0);
            EXPECT_EQ(c.AlphaAt(4, test::kCharFrameSize), 0);
            c.DoAction();
        }
        EXPECT_EQ(seen, (QSet<int32_t> { 1, 2, 3 }));

        // Scaled twice: the frame covers 16 x 16; mirrored, its transparent
        // corner moves to the right.
        const uint32_t colour = DrawnPixel(c, 4, 4);
        // At scale 2 the 8-pixel frame becomes 16 x 16; with proportional scaling both directions
        // grow.
        c.SetScaleX(2);
        EXPECT_EQ(c.Width(), 16);
        EXPECT_EQ(c.Height(), 16);
        // Scaled about the middle: -4..12.
        EXPECT_EQ(DrawnPixel(c, 10, 10), colour);
        EXPECT_EQ(DrawnPixel(c, 20, 4), 0u);
        c.SetScaleX(1);
        // A negative flip is stored as -1.
        c.SetFlipX(-3);
        EXPECT_EQ(c.FlipX(), -1);
        // Mirrored, the transparent pixel that was at (0, 0) shows at (7, 0), the far column of
        // the 8-pixel frame, and (0, 0) takes the colour.
        EXPECT_EQ(DrawnPixel(c, 7, 0), 0u);
        EXPECT_EQ(DrawnPixel(c, 0, 0), colour);
        c.SetFlipX(1);
        // Opacity 0 draws nothing; 100 brings back full opacity for what follows.
        c.SetOpacity(0);
        EXPECT_EQ(DrawnPixel(c, 4, 4), 0u);
        c.SetOpacity(100);

        // Unscaled part of the frame: a frame with its own picture draws the
        // part asked for, a strip frame its whole frame.
        TVXDibContext ctx(32, 32);
        ctx.BeginScene();
        c.DrawExOn(10, 10, ctx, 2, 2, 3, 3, 1, 1, 100);
        ctx.EndScene();
        EXPECT_EQ(ctx.Bitmap()->Pixel(11, 11), colour);
        // Version 3 frames come from a strip, so the whole frame drawn from (10, 10) reaches (16,
        // 16); the smaller part drawn for earlier versions does not.
        EXPECT_EQ(ctx.Bitmap()->Pixel(16, 16), version < TDibCharacter::kVersion3 ? 0u : colour);
    }
}

TEST(DibChar, ScalesStayInRange)
{
    TDibCharacter c;
    // 7 is cut to the maximum of 5, and with proportional scaling Y follows X.
    c.SetScaleX(7);
    EXPECT_FLOAT_EQ(c.ScaleX(), 5);
    EXPECT_FLOAT_EQ(c.ScaleY(), 5);
    c.SetProportional(false);
    // Without proportion, Y changes alone and is held at 0.01 or more.
    c.SetScaleY(0);
    EXPECT_FLOAT_EQ(c.ScaleY(), 0.01f);
    EXPECT_FLOAT_EQ(c.ScaleX(), 5);
    // Turning proportion back on sets Y to X again.
    c.SetProportional(true);
    EXPECT_FLOAT_EQ(c.ScaleY(), 5);
    // A NaN scale is ignored and the old value kept.
    c.SetScaleY(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(c.ScaleY(), 5);
}

// What the player draws after each tick, and the notifications it sent, from
// a start at rest (the file just opened, boundary far away).
struct TSequenceCase {
    const char* Name;
    std::function<void(TDibCharacter&)> Setup;
    int Ticks;
    const char* Drawn;
    // Notification codes in the order sent, separated by spaces; one tick can send more than one
    // code, so there can be more codes than ticks.
    const char* Notes;
};

TEST(DibChar, SequencesGesturesTickByTick)
{
    const TSequenceCase cases[] = {
        { "the rest pose loops and sends nothing", [](TDibCharacter&) {}, 6,
            "RestPose:1 RestPose:2 RestPose:2 RestPose:1 RestPose:1 RestPose:2", "" },
        // Raise leads into Wave; each ends with notify 1, then the rest.
        { "a lead-in gesture starts first, its next gesture follows",
            [](TDibCharacter& c) { c.ForcePlay(QStringLiteral("Wave")); }, 7,
            "Raise:1 Wave:1 Wave:1 Wave:2 Wave:3 RestPose:1 RestPose:1", "2 2 1 2 2 2 2 1" },
        { "the current command in any case is ignored",
            [](TDibCharacter& c) {
                c.ForcePlay(QStringLiteral("Wave"));
                // Raise is already the current command as Wave's lead-in, so both calls naming it,
                // in other case, change nothing.
                c.Play(QStringLiteral("RAISE"), false);
                c.ForcePlay(QStringLiteral("raise"));
            },
            2, "Raise:1 Wave:1", "2 2 1" },
        { "a gesture that can return plays back after its end",
            [](TDibCharacter& c) { c.ForcePlay(QStringLiteral("Bow")); }, 7,
            "Bow:1 Bow:2 Bow:3 Bow:3 Bow:2 RestPose:1 RestPose:1", "2 2 2 1 2 2 2" },
        { "a gesture of style 1 turns at each end, showing the end frames twice",
            [](TDibCharacter& c) { c.ForcePlay(QStringLiteral("Swing")); }, 10,
            "Swing:1 Swing:2 Swing:3 Swing:4 Swing:4 Swing:3 Swing:2 Swing:1 Swing:1 Swing:2", "2 2 2 2 2 2 2 2 2 2" },
        { "a frame of duration 3 stays three ticks",
            [](TDibCharacter& c) { c.ForcePlay(QStringLiteral("Slow")); }, 8,
            "Slow:1 Slow:1 Slow:1 Slow:2 Slow:1 Slow:1 Slow:1 Slow:2", "2 2 2 2 2 2 2 2" },
        { "minimum speed gives every frame one tick",
            [](TDibCharacter& c) {
                c.SetMinimumSpeed(true);
                c.ForcePlay(QStringLiteral("Slow"));
            },
            4, "Slow:1 Slow:2 Slow:1 Slow:2", "2 2 2 2" },
        { "play without waiting returns a loop that can return, then starts",
            [](TDibCharacter& c) {
                // The two setup ticks are not drawn, but their notifications count. Nod is at
                // frame 3 when Stop is asked for, and it plays back 3, 2 before Stop starts.
                c.ForcePlay(QStringLiteral("Nod"));
                c.DoAction();
                c.DoAction();
                c.Play(QStringLiteral("Stop"), false);
            },
            5, "Nod:3 Nod:2 Stop:1 Stop:1 RestPose:1", "2 2 2 2 2 2 2 1" },
        { "play without waiting ends a loop that cannot return at once",
            [](TDibCharacter& c) {
                c.ForcePlay(QStringLiteral("Swing"));
                c.DoAction();
                // Swing cannot return, so Stop replaces it before the next tick.
                c.Play(QStringLiteral("Stop"), false);
            },
            2, "Stop:1 RestPose:1", "2 2 2 1" },
        { "a waiting command starts at once at rest",
            [](TDibCharacter& c) { c.Play(QStringLiteral("Stop"), true); }, 2, "Stop:1 RestPose:1", "2 2 1" },
        { "a queued rest pose before another command is dropped",
            [](TDibCharacter& c) {
                c.ForcePlay(QStringLiteral("Stop"));
                // The queued RestPose is dropped because Wave is queued after it; after Stop, Wave
                // first brings its lead-in Raise.
                c.Play(QStringLiteral("RestPose"), true);
                c.Play(QStringLiteral("Wave"), true);
            },
            4, "Stop:1 Raise:1 Raise:1 Wave:1", "2 2 1 2 2 1" },
        { "a queue of two rest poses starts the rest pose",
            [](TDibCharacter& c) {
                c.ForcePlay(QStringLiteral("Stop"));
                c.Play(QStringLiteral("RestPose"), true);
                c.Play(QStringLiteral("RestPose"), true);
            },
            3, "Stop:1 RestPose:1 RestPose:1", "2 2 1 2" },
        { "a walk stopped by the boundary rests in place and notifies 3",
            [](TDibCharacter& c) {
                // From x 290, one 20-pixel step passes 300, so only GoRight's first frame shows.
                c.SetBoundary(300);
                c.SetPos({ 290, 0 });
                c.ForcePlay(QStringLiteral("GoRight"));
            },
            3, "GoRight:1 RestPose:1 RestPose:2", "2 3 2 2" },
        { "an unknown gesture leaves the player inactive",
            [](TDibCharacter& c) { c.ForcePlay(QStringLiteral("Jump")); }, 3,
            "RestPose:1 RestPose:1 RestPose:1", "" },
    };
    // Each case gets a new player for each version, so no state carries from one case to the next.
    for (uint32_t version : kVersions) {
        for (const TSequenceCase& k : cases) {
            SCOPED_TRACE((VersionName(version) + QStringLiteral(": ") + QLatin1String(k.Name)).toStdString());
            TSampleCharacter s(version);
            k.Setup(s.c);
            EXPECT_EQ(s.Run(k.Ticks), QLatin1String(k.Drawn));
            EXPECT_EQ(s.notes.join(u' '), QLatin1String(k.Notes));
        }
    }
}

TEST(DibChar, WalksByItsFramesUntilTheBoundary)
{
    TSampleCharacter s(TDibCharacter::kVersion3);
    TDibCharacter& c = s.c;
    // Scale 0.5 halves the step of 20 to 10 for each finished frame.
    c.SetScaleX(0.5f);
    c.SetPos({ 100, 50 });
    c.SetBoundary(125);
    c.ForcePlay(QStringLiteral("GoRight"));
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        c.DoAction();
        xs.push_back(c.XPos());
    }
    // Each finished frame moves 20 x 0.5 at the start of the next tick, until
    // the next move would pass 125.
    EXPECT_EQ(xs, (std::vector<float> { 100, 110, 120, 120, 120 }));
    EXPECT_EQ(c.YPos(), 50);
    EXPECT_EQ(s.notes.count(QStringLiteral("3")), 1);
    EXPECT_EQ(c.CurrentCommand(), QStringLiteral("RestPose"));
    // Once stopped, the rest gesture it falls back to does not move the character.
    EXPECT_FALSE(c.CurrentGesture()->EnableReposition());
}

TEST(DibChar, PermanentGesturesStayLoaded)
{
    TSampleCharacter s(TDibCharacter::kVersion1);
    TDibCharacter& c = s.c;
    const int64_t rest = c.PictureBytesInUse();
    // At rest only the rest pose is loaded: two frames of 8 x 8 pixels at 4 bytes each.
    EXPECT_EQ(rest, 2 * test::kCharFrameSize * test::kCharFrameSize * 4);
    // Wave brings its lead-in; a name the file lacks is skipped.
    c.CreatePermanetGestures(QStringLiteral(" Wave, Jump ,nod,RestPose "));
    // Names are trimmed and matched without case, then kept in the file's spelling; Raise follows
    // the Wave that brought it, and RestPose is not listed.
    EXPECT_EQ(c.PermanentGestureNames(), (QStringList { "Wave", "Raise", "Nod" }));
    const int64_t kept = c.PictureBytesInUse();
    // Wave, Raise and Nod together add nine frames of the same size.
    EXPECT_EQ(kept, rest + 9 * test::kCharFrameSize * test::kCharFrameSize * 4);
    c.ForcePlay(QStringLiteral("Wave"));
    s.Run(8);
    EXPECT_FALSE(c.Playing());
    // Playing a kept gesture to its end frees nothing.
    EXPECT_EQ(c.PictureBytesInUse(), kept);
    // Played again, a permanent gesture restarts rather than loading again.
    c.ForcePlay(QStringLiteral("Nod"));
    // Kept so that the object can be compared after Stop has played in between.
    const TGesture* nod = c.CurrentGesture();
    c.ForcePlay(QStringLiteral("Stop"));
    // Stop is not in the set, so its two frames are loaded on top while it plays.
    EXPECT_EQ(c.PictureBytesInUse(), kept + 2 * test::kCharFrameSize * test::kCharFrameSize * 4);
    // Switching back frees Stop's frames and gives back the very same Nod object.
    c.ForcePlay(QStringLiteral("Nod"));
    EXPECT_EQ(c.CurrentGesture(), nod);
    EXPECT_EQ(c.PictureBytesInUse(), kept);
    // Replacing the set stops the playing gesture of the old one: the
    // character rests.
    c.CreatePermanetGestures(QStringLiteral("  "));
    EXPECT_TRUE(c.PermanentGestureNames().isEmpty());
    EXPECT_FALSE(c.Playing());
    EXPECT_EQ(c.PictureBytesInUse(), rest);
    EXPECT_EQ(test::DrawnFrame(c).left(8), QStringLiteral("RestPose"));
    // Ticking after the set is emptied must still work from the rest pose.
    s.Run(3);
}

TEST(DibChar, EveryPlayersPicturesCountInOneTotal)
{
    // The total is shared by all players, so it is measured against whatever was held before.
    const int64_t before = TDibCharacter::PictureBytesInAll();
    const int64_t frame = test::kCharFrameSize * test::kCharFrameSize * 4;
    {
        TSampleCharacter a(TDibCharacter::kVersion1);
        TSampleCharacter b(TDibCharacter::kVersion2);
        EXPECT_EQ(TDibCharacter::PictureBytesInAll(), before + 4 * frame) << "two rest poses of two frames";
        // Stop adds its two frames; after eight ticks it has ended and given them back.
        b.c.ForcePlay(QStringLiteral("Stop"));
        EXPECT_EQ(TDibCharacter::PictureBytesInAll(), before + 6 * frame);
        b.Run(8);
        EXPECT_EQ(TDibCharacter::PictureBytesInAll(), before + 4 * frame);
    }
    EXPECT_EQ(TDibCharacter::PictureBytesInAll(), before) << "a player that goes gives its pictures back";
}

TEST(DibChar, TheCommandQueueIsCapped)
{
    TSampleCharacter s(TDibCharacter::kVersion3);
    // Swing keeps playing, so waiting commands pile up in the queue instead of starting.
    s.c.ForcePlay(QStringLiteral("Swing"));
    for (int i = 0; i < TDibCharacter::kMaxQueuedCommands + 10; ++i)
        s.c.Play(i % 2 ? QStringLiteral("Nod") : QStringLiteral("Bow"), true);
    // Requests past the cap leave the queue at kMaxQueuedCommands.
    EXPECT_EQ(s.c.Commands().size(), TDibCharacter::kMaxQueuedCommands);
    // Without waiting, the queue empties.
    s.c.Play(QStringLiteral("Stop"), false);
    EXPECT_TRUE(s.c.Commands().isEmpty());
}

TEST(DibChar, ReturnEndsAGestureThatCannotReturn)
{
    TSampleCharacter s(TDibCharacter::kVersion2);
    TDibCharacter& c = s.c;
    c.ForcePlay(QStringLiteral("Swing"));
    s.Run(2);
    ASSERT_EQ(c.RestGesture()->Current()->FCount, 1);
    // Swing cannot return, so Return ends it at once instead of playing back.
    c.Return();
    EXPECT_FALSE(c.Playing());
    // Loaded again: its counters start afresh.
    EXPECT_EQ(c.RestGesture()->Current()->FCount, 0);
    EXPECT_EQ(test::DrawnFrame(c), QStringLiteral("RestPose:1"));
    // One that can return plays back.
    c.ForcePlay(QStringLiteral("Nod"));
    s.Run(2);
    c.Return();
    // Nod can return: it plays back from frame 3 and then rests.
    EXPECT_TRUE(c.CurrentGesture()->Returning());
    EXPECT_EQ(s.Run(3), QStringLiteral("Nod:3 Nod:2 RestPose:1"));
}

TEST(DibChar, WithoutRestPoseDrawsNothingAtRest)
{
    auto gestures = test::SampleCharacterGestures();
    // Drops the first sample gesture, the rest pose, so the file has none.
    gestures.erase(gestures.begin());
    for (uint32_t version : kVersions) {
        SCOPED_TRACE(VersionName(version).toStdString());
        TSampleCharacter s(version, gestures);
        TDibCharacter& c = s.c;
        EXPECT_TRUE(c.Active());
        EXPECT_EQ(c.CurrentGesture(), nullptr);
        EXPECT_EQ(DrawnPixel(c, 4, 4), 0u);
        EXPECT_EQ(c.AlphaAt(4, 4), 0);
        // With no rest gesture, each tick at rest draws nothing, shown as "-".
        EXPECT_EQ(s.Run(2), QStringLiteral("- -"));
        c.ForcePlay(QStringLiteral("Stop"));
        EXPECT_EQ(s.Run(3), QStringLiteral("Stop:1 - -"));
        // The boundary asks for the rest pose: the character rests and can
        // play again.
        c.SetBoundary(10);
        c.ForcePlay(QStringLiteral("GoRight"));
        EXPECT_EQ(s.Run(3), QStringLiteral("GoRight:1 - -"));
        EXPECT_TRUE(c.Active());
        // The first step of 20 from x 0 would pass the boundary at 10, so the character does not
        // move.
        EXPECT_EQ(c.XPos(), 0);
        // The player is at rest, so a waiting Play starts at once.
        c.Play(QStringLiteral("Nod"), true);
        EXPECT_TRUE(c.Playing());
        // Returned before its first tick, Nod shows no frame, and the player goes back to drawing
        // nothing.
        c.Return();
        EXPECT_EQ(s.Run(4), QStringLiteral("- - - -"));
        EXPECT_EQ(DrawnPixel(c, 4, 4), 0u);
    }
}

TEST(DibChar, OpeningAnotherFileForgetsTheCommand)
{
    auto gestures = test::SampleCharacterGestures();
    gestures.erase(gestures.begin());
    TSampleCharacter s(TDibCharacter::kVersion1);
    // The second file is version 3 and has no rest pose.
    s.folder.Write(QStringLiteral("other.chr"), test::TCharFileBuilder().Build(TDibCharacter::kVersion3, gestures));
    s.c.ForcePlay(QStringLiteral("Stop"));
    ASSERT_TRUE(s.c.LoadFromFile(s.folder.File(QStringLiteral("other.chr"))));
    EXPECT_FALSE(s.c.Playing());
    // Loading while Stop plays resets the command index to 0.
    EXPECT_EQ(s.c.CurrentCommandIdx(), 0);
    s.c.ForcePlay(QStringLiteral("Stop"));
    EXPECT_EQ(test::DrawnFrame(s.c), QStringLiteral("Stop:1"));
}

TEST(DibChar, LeadInChainsThatLoopAreRefused)
{
    // A, B and C lead into each other in a ring, Self names itself, Lost names a gesture that is
    // not there, and D's lead-in is RestPose.
    const std::vector<test::TCharGestureLine> gestures {
        { .Name = QStringLiteral("RestPose"), .Style = 2, .Durations = { 1 } },
        { .Name = QStringLiteral("A"), .Durations = { 1 }, .PrevGes = QStringLiteral("B") },
        { .Name = QStringLiteral("B"), .Durations = { 1 }, .PrevGes = QStringLiteral("C") },
        { .Name = QStringLiteral("C"), .Durations = { 1 }, .PrevGes = QStringLiteral("A") },
        { .Name = QStringLiteral("Self"), .Durations = { 1 }, .PrevGes = QStringLiteral("Self") },
        { .Name = QStringLiteral("Lost"), .Durations = { 1 }, .PrevGes = QStringLiteral("Nowhere") },
        { .Name = QStringLiteral("D"), .Durations = { 1, 1 }, .PrevGes = QStringLiteral("RestPose") },
    };
    TSampleCharacter s(TDibCharacter::kVersion3, gestures);
    TDibCharacter& c = s.c;
    for (const char* name : { "A", "Self" }) {
        SCOPED_TRACE(name);
        const QStringList lines = test::LinesOf([&] { c.ForcePlay(QLatin1String(name)); });
        ASSERT_EQ(lines.size(), 1);
        // A loop of lead-ins is refused with one line and leaves the player idle.
        EXPECT_TRUE(lines[0].contains(QStringLiteral("come back"))) << lines[0].toStdString();
        EXPECT_FALSE(c.Active());
        EXPECT_FALSE(c.Playing());
    }
    // A missing lead-in is refused without any line.
    EXPECT_TRUE(test::LinesOf([&] { c.ForcePlay(QStringLiteral("Lost")); }).isEmpty());
    EXPECT_FALSE(c.Active());
    // A chain that reaches the current command starts where it does.
    c.ForcePlay(QStringLiteral("D"));
    EXPECT_TRUE(c.Active());
    EXPECT_EQ(c.CurrentCommand(), QStringLiteral("D"));
}

TEST(DibChar, WriterNeedsThePicturesOfItsVersion)
{
    TCharFileData data;
    data.Version = TDibCharacter::kVersion1;
    data.Gestures.resize(1);
    data.Gestures[0].Name = QStringLiteral("RestPose");
    data.Gestures[0].Frames.resize(1);
    // A frame without a picture cannot be written in version 1 or 3: the writer returns no bytes.
    EXPECT_TRUE(WriteCharacterFile(data).isEmpty());
    data.Version = TDibCharacter::kVersion3;
    EXPECT_TRUE(WriteCharacterFile(data).isEmpty());
    data.Gestures[0].Frames.clear();
    // No frames and no strip picture in version 1: a record of its fields alone.
    data.Version = TDibCharacter::kVersion1;
    data.Gestures[0].Name = QStringLiteral("AVeryLongGestureName");
    const QByteArray bytes = WriteCharacterFile(data);
    // The size adds up the 54-byte header, one 21-byte index entry and the record's fixed fields.
    ASSERT_EQ(bytes.size(), 54 + 21 + 33 + 2 + 4);
    // The 20-character name is cut to 15 characters plus a zero to fit the 16-byte name field.
    EXPECT_EQ(bytes.mid(54, 16), QByteArray("AVeryLongGestur\0", 16));

    test::TempFolder folder;
    ASSERT_TRUE(SaveCharacterFile(folder.File(QStringLiteral("one.chr")), data));
    TDibCharacter c;
    EXPECT_TRUE(c.LoadFromFile(folder.File(QStringLiteral("one.chr"))));
    // The loaded player knows the gesture only by its cut name.
    EXPECT_EQ(c.GetGestureName(0), QStringLiteral("AVeryLongGestur"));
    c.ForcePlay(QStringLiteral("AVeryLongGestur"));
    // With no frames there is nothing to draw, and one tick ends the gesture.
    EXPECT_EQ(test::DrawnFrame(c), QStringLiteral("-"));
    c.DoAction();
    EXPECT_FALSE(c.Playing());
}

} // namespace
} // namespace mirelo
