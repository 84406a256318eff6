// Script commands that hand their work to the scene: sounds reach the sound
// manager, the pen changes pixels, list and table commands reach their kinds
// (fakes that record), and scene tasks reach a fake player.

#include "engine/kind_services.h"
#include "engine/testing/fake_kinds.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "odf/odf_types.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "script/handle_table.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using testing::TRecordingSoundManager;
using TCallKind = TRecordingSoundManager::TCallKind;
using testing::TFake;
using testing::TFakeBackground;
using testing::TFakeListBox;
using testing::TFakeScrollbox;
using testing::TFakeSoundPlayer;
using testing::TFakeStringList;
using testing::TFakeTable;
using testing::TFakeTracker;
using testing::TLog;

// Used for the cursor log, where true and false print as 1 and 0.
QString Num(double v) { return QString::number(v); }

// The player as a scene sees it: every task asked is written down.
class TFakePlayer : public TVXPlayerAbstract {
public:
    // Writes each task as id, two numbers and text using default number formatting, so 4.5 prints
    // as 4.5 and a missing text leaves a trailing space. It also keeps the sender so tests can
    // check it is the scene.
    void DoSceneTask(TObject* sender, int32_t taskID, double n1, double n2, const QString& text) override
    {
        Tasks << QStringLiteral("%1 %2 %3 %4").arg(taskID).arg(n1).arg(n2).arg(text);
        Senders.push_back(sender);
    }
    TLog Tasks;
    std::vector<TObject*> Senders;
};

class MacroCmdScene : public ::testing::Test {
protected:
    // The scene owns the recording sound manager and the fixture keeps a raw pointer to it. The
    // picture is 200 by 150 and the view 64 by 48, which set the scroll limits. The fakes share
    // FLog, and the two sounds get indexes 0 (ding) and 1 (dong) in the order they are added.
    MacroCmdScene()
    {
        auto sounds = std::make_unique<TRecordingSoundManager>();
        // The pointer is taken before ownership moves into the scene.
        FSounds = sounds.get();
        FScene.SetSoundManager(std::move(sounds));
        FScene.SetDibAttr(200, 150);
        FScene.SetViewTo(64, 48);
        FBall = Add<TVXObjBase>("Ball");
        FBackground = Add<TFakeBackground>("Bg", FLog);
        Add<TFakeStringList>("List", FLog);
        Add<TFakeListBox>("Box", FLog);
        Add<TFakeSoundPlayer>("Player", FLog);
        Add<TFakeTracker>("Map", FLog);
        Add<TFakeScrollbox>("Pane", FLog);
        FTable = Add<TFakeTable>("T", FLog);
        FScene.AddSound(QByteArray("AAA"))->SoundName = QStringLiteral("ding");
        FScene.AddSound(QByteArray("BBB"))->SoundName = QStringLiteral("dong");
        FScene.Player = &FPlayer;
        FScene.EnableExecuteCode = true;
    }

    // Extra arguments go by lvalue reference, so a fake can keep a reference to FLog. The scene
    // owns the object and the returned pointer lives as long as it does.
    template<typename T, typename... Args> T* Add(const char* name, Args&... args)
    {
        auto obj = std::make_unique<T>(args...);
        obj->SetObjName(QString::fromLatin1(name));
        T* raw = obj.get();
        FScene.AddObject(std::move(obj));
        return raw;
    }

    // Each run parses, analyzes with Ball as the caller and executes with a fresh variable list,
    // so $ variables do not carry over between runs. A parse failure returns early through
    // ASSERT_TRUE.
    void Run(const QString& text)
    {
        std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
        ASSERT_TRUE(list) << text.toStdString();
        DefaultMacroRunner().AnalyzeMacroList(&FScene, FBall, *list);
        TVariableList vars;
        ExecuteCustom(*list, FBall, vars);
    }

    TVXObjectManager& Handles() { return TSceneScriptState::Of(FScene).ObjectManager(); }

    // The scene canvas pixel, 0 where nothing was drawn.
    uint32_t Pixel(int32_t x, int32_t y) { return FScene.Canvas().Bitmap()->ScanLine(y)[x]; }

    TVXScene FScene;
    TRecordingSoundManager* FSounds = nullptr;
    TFakePlayer FPlayer;
    TLog FLog;
    TVXObjBase* FBall = nullptr;
    TFakeBackground* FBackground = nullptr;
    TFakeTable* FTable = nullptr;
};

// ---- Sounds ----

TEST_F(MacroCmdScene, PlaySoundQueuesTheEntryByNameOrIndex)
{
    const struct {
        const char* Text;
        int32_t Entry; // -1: nothing queued
    } cases[] = {
        {"PlaySound Ball \"dong\", 7", 1},
        {"PlaySound Ball \"DING\", 7", 0},
        {"PlaySound Ball 1, 7", 1},
        {"PlaySound Ball 0.4, 7", 0},
        {"PlaySound Ball 2, 7", -1},
        {"PlaySound Ball \"none\", 7", -1},
        {"PlaySound Gone 1, 7", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The queue is cleared per case, so a count of 0 or 1 belongs to that case alone.
        FScene.SoundQueue().Clear();
        Run(QString::fromUtf8(c.Text));
        // A sound name is matched without regard to case and a number is rounded to an index (0.4
        // gives 0). Index 2, the name "none" and the missing object Gone all queue nothing.
        if (c.Entry < 0) {
            EXPECT_EQ(FScene.SoundQueue().Count(), 0);
            continue;
        }
        ASSERT_EQ(FScene.SoundQueue().Count(), 1);
        const TSoundItem* item = FScene.SoundQueue().GetItem(0);
        // The queued item keeps the entry, the calling object and the given id.
        EXPECT_EQ(item->Entry, FScene.GetSoundEntry(c.Entry));
        EXPECT_EQ(item->Obj.Get(), FBall);
        EXPECT_EQ(item->ID, 7);
    }
    // Nothing is heard until the end of the action pass.
    EXPECT_TRUE(FSounds->CallsOf(TCallKind::Play).empty());
}

TEST_F(MacroCmdScene, ANumberAfterATextInTheSameLinePicksByIndex)
{
    // The third pass gives the number 0 after earlier passes gave texts. It picks entry 0 and does
    // not reuse "dong".
    Run(QStringLiteral("For $i = 1 to 3\nPlaySound Ball IIF($i = 2, \"dong\", 0), $i\n"
                       "PlayMSSound Ball IIF($i = 2, \"dong\", 0), $i\nEndFor"));
    ASSERT_EQ(FScene.SoundQueue().Count(), 3);
    EXPECT_EQ(FScene.SoundQueue().GetItem(0)->Entry, FScene.GetSoundEntry(0));
    EXPECT_EQ(FScene.SoundQueue().GetItem(1)->Entry, FScene.GetSoundEntry(1));
    EXPECT_EQ(FScene.SoundQueue().GetItem(2)->Entry, FScene.GetSoundEntry(0));
    // PlayMSSound plays at once, so the three plays arrive with the same entries as the queue:
    // AAA, BBB, AAA, the last with id 3.
    const auto plays = FSounds->CallsOf(TCallKind::Play);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].Bytes, QByteArray("AAA"));
    EXPECT_EQ(plays[1].Bytes, QByteArray("BBB"));
    EXPECT_EQ(plays[2].Bytes, QByteArray("AAA"));
    EXPECT_EQ(plays[2].ID, 3);
}

TEST_F(MacroCmdScene, ImmediateSoundsReachTheManager)
{
    const struct {
        const char* Text;
        const char* Bytes; // null: no play
        int32_t ID;
        bool Loop;
        bool Owned;
    } cases[] = {
        {"PlayMSSound Ball 1, 3", "BBB", 3, false, true},
        {"PlayMSSound Ball \"ding\", 4", "AAA", 4, false, true},
        {"LoopSound Ball \"dong\", 5", "BBB", 5, true, true},
        {"LoopSound NULL 0, 6", "AAA", 6, true, false},
        {"PlayMSSound Ball 9, 3", nullptr, 0, false, true},
        {"PlayMSSound Gone 1, 3", nullptr, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        FSounds->Calls.clear();
        Run(QString::fromUtf8(c.Text));
        const auto plays = FSounds->CallsOf(TCallKind::Play);
        // Index 9 is outside the two entries and Gone is not in the scene, so neither plays.
        if (!c.Bytes) {
            EXPECT_TRUE(plays.empty());
            continue;
        }
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].Bytes, QByteArray(c.Bytes));
        EXPECT_EQ(plays[0].ID, c.ID);
        EXPECT_EQ(plays[0].Loop, c.Loop);
        // A NULL target plays a sound with no owning object.
        EXPECT_EQ(plays[0].Obj, c.Owned ? FBall : nullptr);
    }
}

TEST_F(MacroCmdScene, StopCommands)
{
    // One looping sound and one owned by no object start, so two are playing.
    Run(QStringLiteral("LoopSound Ball 0, 1\nPlayMSSound NULL 1, 2"));
    ASSERT_EQ(FSounds->Playing.size(), 2u);
    // StopMSSound also ends looping sounds.
    Run(QStringLiteral("StopMSSound"));
    EXPECT_TRUE(FSounds->Playing.empty());

    const struct {
        const char* Text;
        // Check serves only as a marker for a case that must make no manager call.
        TCallKind Kind; // Check: no call
        bool OnBall;
        const char* Log;
    } cases[] = {
        {"StopSound Ball", TCallKind::StopObject, true, ""},
        {"StopSound", TCallKind::StopAll, false, ""},
        {"StopSound Player", TCallKind::Check, false, "player.Stop"},
        {"StopSound Gone", TCallKind::Check, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        FSounds->Calls.clear();
        FLog.clear();
        Run(QString::fromUtf8(c.Text));
        if (c.Kind == TCallKind::Check) {
            EXPECT_TRUE(FSounds->Calls.empty());
        } else {
            ASSERT_EQ(FSounds->Calls.size(), 1u);
            EXPECT_EQ(FSounds->Calls[0].Kind, c.Kind);
            EXPECT_EQ(FSounds->Calls[0].Obj, c.OnBall ? FBall : nullptr);
        }
        EXPECT_EQ(FLog.join(u'|'), QString::fromUtf8(c.Log));
    }
}

TEST_F(MacroCmdScene, SoundFilesAreFoundInTheSceneFolderAndStopFileLeavesThemPlaying)
{
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    {
        // The file only has to exist; its content is never played.
        QFile f(folder.FilePath(QStringLiteral("bell.wav")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    FScene.ScenePath = folder.Path() + u'/';
    const struct {
        const char* Text;
        bool Plays;
        bool Loop;
    } cases[] = {
        {"PlayFile Ball \"bell.wav\", 4", true, false},
        {"PlayFileLoop Ball \"BELL.WAV\", 4", true, true},
        {"PlayFile Ball \"sub\\\\..\\\\..\\\\bell.wav\", 4", true, false},
        {"PlayFile Ball \"missing.wav\", 4", false, false},
        {"PlayFile Ball \"..\", 4", false, false},
        {"PlayFile Ball \"\", 4", false, false},
        {"PlayFile Gone \"bell.wav\", 4", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        FSounds->Calls.clear();
        Run(QString::fromUtf8(c.Text));
        const auto plays = FSounds->CallsOf(TCallKind::PlayFile);
        ASSERT_EQ(plays.size(), c.Plays ? 1u : 0u);
        if (!c.Plays)
            continue;
        EXPECT_TRUE(plays[0].FileName.startsWith(folder.Path()));
        EXPECT_TRUE(plays[0].FileName.endsWith(QStringLiteral("bell.wav")));
        EXPECT_EQ(plays[0].Obj, FBall);
        EXPECT_EQ(plays[0].ID, 4);
        EXPECT_EQ(plays[0].Loop, c.Loop);
    }
    FSounds->Calls.clear();
    const size_t playing = FSounds->Playing.size();
    ASSERT_GT(playing, 0u);
    // StopFile makes no manager call and the file sounds keep playing.
    Run(QStringLiteral("StopFile"));
    EXPECT_TRUE(FSounds->Calls.empty());
    EXPECT_EQ(FSounds->Playing.size(), playing);
}

TEST_F(MacroCmdScene, SoundDataAndVolume)
{
    const int32_t data = Handles().AddDataFromBuffer(QByteArray("XYZ"));
    ASSERT_GT(data, 0);
    const int32_t array = Handles().NewByteArray(4);
    // Only the data handle plays its bytes. The byte-array handle and 0 play nothing, so exactly
    // one play call arrives.
    Run(QStringLiteral("PlaySoundData Ball %1, 9\nPlaySoundData Ball %2, 9\nPlaySoundData Ball 0, 9")
            .arg(data)
            .arg(array));
    auto plays = FSounds->CallsOf(TCallKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Bytes, QByteArray("XYZ"));
    EXPECT_EQ(plays[0].Obj, FBall);
    EXPECT_EQ(plays[0].ID, 9);
    EXPECT_FALSE(plays[0].Loop);

    const struct {
        const char* Text;
        int64_t Volume; // -1: no call
    } cases[] = {
        {"SoundVolume Ball 3, 150", 150},
        {"SoundVolume Ball 3, 80.6", 81},
        {"SoundVolume Ball 3, 1000", 200},
        {"SoundVolume Ball 3, -5", 0},
        {"SoundVolume Gone 3, 50", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        FSounds->Calls.clear();
        Run(QString::fromUtf8(c.Text));
        const auto calls = FSounds->CallsOf(TCallKind::SetVolume);
        ASSERT_EQ(calls.size(), c.Volume < 0 ? 0u : 1u);
        if (c.Volume < 0)
            continue;
        EXPECT_EQ(calls[0].Obj, FBall);
        EXPECT_EQ(calls[0].ID, 3);
        EXPECT_EQ(calls[0].Size, c.Volume);
    }
}

// ---- Drawing and the view ----

TEST_F(MacroCmdScene, PenStateFollowsTheCommands)
{
    const struct {
        const char* Text;
        float X, Y;
        uint32_t Color;
        int16_t Width, Opacity;
    } cases[] = {
        {"MoveTo NULL 2.5, 3", 2.5f, 3, 0, 1, 100},
        {"SetGraph NULL 255, 0", 0, 0, 255, 1, 100},
        {"SetGraph NULL 255, -4", 0, 0, 255, 1, 100},
        {"SetGraph NULL 65280, 6", 0, 0, 65280, 6, 100},
        {"SetGraph NULL 1, 100000", 0, 0, 1, 32767, 100},
        {"SetGraphOpacity NULL 40", 0, 0, 0, 1, 40},
        {"MoveTo NULL 1, 1\nBarTo NULL 4, 5", 4, 5, 0, 1, 100},
        {"MoveTo NULL 1, 1\nSmoothLineTo NULL 7, 2", 7, 2, 0, 1, 100},
        {"MoveTo Gone 9, 9", 0, 0, 0, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        FScene.GraphX = FScene.GraphY = 0;
        FScene.GraphColor = 0;
        FScene.GraphWidth = 1;
        FScene.GraphOpacity = 100;
        Run(QString::fromUtf8(c.Text));
        EXPECT_EQ(FScene.GraphX, c.X);
        EXPECT_EQ(FScene.GraphY, c.Y);
        EXPECT_EQ(FScene.GraphColor, c.Color);
        EXPECT_EQ(FScene.GraphWidth, c.Width);
        EXPECT_EQ(FScene.GraphOpacity, c.Opacity);
    }
}

TEST_F(MacroCmdScene, LinesAndBarsChangePixels)
{
    FScene.Canvas().Bitmap()->Clear(0);
    ASSERT_EQ(Pixel(10, 10), 0u);
    // The bar from (4, 4) to (20, 20) covers (10, 10) but not (30, 10).
    Run(QStringLiteral("SetGraph NULL 255, 3\nMoveTo NULL 4, 4\nBarTo NULL 20, 20"));
    EXPECT_NE(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(30, 10), 0u);
    // The line along y 35 covers (30, 35) but not (30, 44), nine rows lower.
    Run(QStringLiteral("MoveTo NULL 0, 35\nLineTo NULL 60, 35"));
    EXPECT_NE(Pixel(30, 35), 0u);
    EXPECT_EQ(Pixel(30, 44), 0u);
    // A background target draws on its own bitmap, not on the scene.
    FScene.Canvas().Bitmap()->Clear(0);
    FLog.clear();
    // Each command on a background reaches its kind in order and leaves the scene's pixels
    // untouched.
    Run(QStringLiteral("MoveTo Bg 1, 2\nLineTo Bg 30, 30\nBarTo Bg 40, 40\nSetGraph Bg 7, 2\nClear Bg"));
    EXPECT_EQ(FLog.join(u'|'), "bg.MoveTo 1 2|bg.LineTo 30 30|bg.BarTo 40 40|bg.Attr 7 2|bg.Clear");
    EXPECT_EQ(Pixel(20, 20), 0u);
}

TEST_F(MacroCmdScene, PicturesDrawnAndReplaced)
{
    auto dib = std::make_unique<TDibObject>();
    dib->SetSize(6, 6);
    dib->Image()->Clear(0xFF336699u);
    // The 6 by 6 picture becomes entry 0.
    ASSERT_EQ(FScene.AddDib(std::move(dib), QStringLiteral("tile")), 0);
    FScene.Canvas().Bitmap()->Clear(0);
    // With the pen at (5, 5), the tile covers (7, 7) but not (20, 20). Index 7 is past the single
    // entry.
    Run(QStringLiteral("MoveTo NULL 5, 5\nDrawDibItem NULL 0\nDrawDibItem NULL 7"));
    EXPECT_NE(Pixel(7, 7), 0u);
    EXPECT_EQ(Pixel(20, 20), 0u);

    auto other = std::make_unique<TDibObject>();
    other->SetSize(3, 2);
    other->Image()->Clear(0xFF00FF00u);
    const int32_t handle = Handles().AddObject(std::move(other));
    ASSERT_GT(handle, 0);
    // A handle of 0 and an unknown handle leave the entry with its width of 6.
    Run(QStringLiteral("ReplaceDib NULL 0, 0\nReplaceDib NULL 0, 12345"));
    EXPECT_EQ(FScene.GetDib(0)->Width(), 6);
    Run(QStringLiteral("ReplaceDib NULL 0, %1").arg(handle));
    ASSERT_NE(FScene.GetDib(0), nullptr);
    // A handle to a picture replaces entry 0 with a 3 by 2 picture.
    EXPECT_EQ(FScene.GetDib(0)->Width(), 3);
    EXPECT_EQ(FScene.GetDib(0)->Height(), 2);
    // The script keeps its own picture, and freeing it leaves the entry whole.
    TDibObject* held = Handles().Find<TDibObject>(handle);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, FScene.GetDib(0));
    EXPECT_TRUE(Handles().Free<TDibObject>(handle));
    // Pixel (2, 1) still matches pixel (0, 0) after the script's picture is freed, so the entry
    // holds its own whole copy.
    EXPECT_EQ(FScene.GetDib(0)->Image()->ScanLine(1)[2], FScene.GetDib(0)->Image()->ScanLine(0)[0]);
}

TEST_F(MacroCmdScene, DrawObjectReachesABackgroundTarget)
{
    // Only a background target with an object parameter draws. Ball as the target or a number as
    // the parameter draws nothing.
    Run(QStringLiteral("DrawObject Bg Ball, 1\nDrawObject Bg Ball, 0\nDrawObject Ball Bg, 1\nDrawObject Bg 5, 1"));
    EXPECT_EQ(FLog.join(u'|'), "bg.Draw Ball 1|bg.Draw Ball 0");
}

TEST_F(MacroCmdScene, ViewCommands)
{
    Run(QStringLiteral("Scroll NULL 10, 5"));
    // Scroll moves the view the other way, so 10, 5 gives the position -10, -5.
    EXPECT_EQ(FScene.PositionX, -10);
    EXPECT_EQ(FScene.PositionY, -5);
    // Limited to the scene's bounds.
    Run(QStringLiteral("Scroll NULL 1000, -1000"));
    // From -10, -5, the x position is held at 64 - 200 = -136 and y at 0.
    EXPECT_EQ(FScene.PositionX, 64 - 200);
    EXPECT_EQ(FScene.PositionY, 0);
    Run(QStringLiteral("ScrollTo NULL 20, 30"));
    EXPECT_EQ(FScene.PositionX, -20);
    EXPECT_EQ(FScene.PositionY, -30);
    // A scrollbox target receives 3, 0 (3.4 rounded to 3) and the scene position stays at -20.
    Run(QStringLiteral("Scroll Pane 3.4, 9"));
    EXPECT_EQ(FLog.join(u'|'), "scrollbox.Scroll 3 0");
    EXPECT_EQ(FScene.PositionX, -20);

    // FadeIn starts at level 0 with a positive step. FadeOut starts at level 100 with a negative
    // step. Both keep the given color.
    Run(QStringLiteral("FadeIn NULL 10, 255"));
    EXPECT_EQ(FScene.FadeDelta(), 10);
    EXPECT_EQ(FScene.FadeLevel(), 0);
    EXPECT_EQ(FScene.FadeColor(), 255u);
    Run(QStringLiteral("FadeOut NULL 20, 7"));
    EXPECT_EQ(FScene.FadeDelta(), -20);
    EXPECT_EQ(FScene.FadeLevel(), 100);
    EXPECT_EQ(FScene.FadeColor(), 7u);

    FScene.NeedDrawNow = false;
    Run(QStringLiteral("Invalidate"));
    EXPECT_TRUE(FScene.NeedDrawNow);

    TLog cursor;
    FScene.OnCRSShow = [&](TObject*, bool visible) { cursor << Num(visible); };
    // The handler receives false and then true, in command order.
    Run(QStringLiteral("HideCursor\nShowCursor"));
    EXPECT_EQ(cursor.join(u'|'), "0|1");
}

// ---- Lists and tables ----

TEST_F(MacroCmdScene, ListCommandsReachTheirKinds)
{
    const struct {
        const char* Text;
        const char* Log;
    } cases[] = {
        {"Clear List", "list.Clear"},
        {"Clear Box", "box.Clear|box.UpdateControl"},
        {"Clear Player", "player.Close"},
        {"DeleteItem List 2", "list.Delete 2"},
        {"DeleteItem Box 1.6", "box.Delete 2"},
        {"AddItem List \"cat\", 5", "list.Add cat 5"},
        {"AddItem Box \"dog\", 6", "box.Add dog 6"},
        {"Sort Box", "box.Sort"},
        {"Sort List", ""},
        {"EnableItem Map \"door\", 0", "tracker.Enable door 0"},
        {"EnableItem Map \"door\", 2", "tracker.Enable door 1"},
        {"AddItem Ball \"x\", 1", ""},
        {"AddItem Gone \"x\", 1", ""},
        {"Clear Ball", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        FLog.clear();
        Run(QString::fromUtf8(c.Text));
        const QString expected = QString::fromUtf8(c.Log);
        EXPECT_EQ(FLog.join(u'|'), expected);
    }
}

TEST_F(MacroCmdScene, TextParametersNeverReuseAnOlderText)
{
    // The second pass gives numbers where the first gave texts: the commands
    // get an empty text, not the first pass's.
    Run(QStringLiteral("For $i = 1 to 2\n"
                       "AddItem List IIF($i = 1, \"cat\", 3), $i\n"
                       "EnableItem Map IIF($i = 1, \"door\", 3), 1\n"
                       "SetDataString NULL 2, IIF($i = 1, \"hi\", 3)\n"
                       "EndFor"));
    // The second pass sends an empty text to both kinds; the double space is the empty item.
    EXPECT_EQ(FLog.join(u'|'), QStringLiteral("list.Add cat 1|tracker.Enable door 1|list.Add  2|tracker.Enable  1"));
    // The scene task 8 gets an empty text on the second pass as well.
    EXPECT_EQ(FPlayer.Tasks.join(u'|'), QStringLiteral("8 2 0 hi|8 2 0 "));
}

TEST_F(MacroCmdScene, TableCommandsWriteTheTableFile)
{
    // The area table is reset before and after, so other tests start without this file's state.
    ResetODFAreaTableForTesting();
    platform::TTempFolder folder;
    const QString path = folder.FilePath(QStringLiteral("scores.odf"));
    {
        auto structure = std::make_unique<TODFStructure>();
        structure->Add(odfString, QStringLiteral("NAME"), 10, 0);
        structure->UpdatePosition();
        auto created = TODFFile::CreateNew(path, std::move(structure));
        // The created file is closed when the block ends, before the table opens it.
        ASSERT_EQ(created->State(), 0);
    }
    // Not open yet: nothing happens.
    Run(QStringLiteral("odfAppendBlank T\nodfFlush T\nodfAppendBlank Ball"));
    FTable->Table->SetODF(TODFFile::Create(path, fmOpenReadWrite));
    ASSERT_TRUE(FTable->Table->Active());
    // Two appends and one insert make three records once the table is flushed.
    Run(QStringLiteral("odfAppendBlank T\nodfInsertBlank T\nodfAppendBlank T\nodfFlush T"));
    // The table lets go of the file before it is read again.
    FTable->Table->SetODF(nullptr);
    {
        auto reread = TODFFile::Create(path, fmOpenRead);
        ASSERT_EQ(reread->State(), 0);
        EXPECT_EQ(reread->FullReccount(), 3u);
    }
    ResetODFAreaTableForTesting();
}

// A Set line whose target is a table object's field writes that field of the
// current record: the number rounded and the text of the parameter.
TEST_F(MacroCmdScene, SetWritesATableField)
{
    FLog.clear();
    // The number field gets 6 from 6.5 and an empty text. The text field gets 0 and "Lan". Ball is
    // not a table and Gone does not exist, so they write nothing.
    Run(QStringLiteral("T.$Score := 6.5\nT.$Name := \"Lan\"\nBall.$Score := 1\nGone.$Score := 2"));
    EXPECT_EQ(FLog, (TLog {"table.Set Score 6 ", "table.Set Name 0 Lan"}));
}

// ---- Scene tasks ----

TEST_F(MacroCmdScene, SceneTasksReachThePlayer)
{
    const struct {
        const char* Text;
        const char* Main; // the task a main scene asks
        const char* Sub;  // the task a sub scene asks
    } cases[] = {
        {"LoadScene \"next.gmf\"", "1 0 0 next.gmf", ""},
        {"LoadSubScene \"pop/a.gmf\"", "2 0 0 pop/a.gmf", ""},
        {"ClearSubScene", "3 0 0 ", ""},
        {"ScenePause", "4 0 0 ", "4 0 0 "},
        {"SceneResume", "5 0 0 ", "5 0 0 "},
        {"SetData NULL 3, 4.5", "6 3 4.5 ", "6 3 4.5 "},
        {"SetSubData NULL 3, 4", "7 3 4 ", "7 3 4 "},
        {"SetDataString NULL 2, \"hi\"", "8 2 0 hi", "8 2 0 hi"},
        {"SetSubDataString NULL 2, \"yo\"", "9 2 0 yo", "9 2 0 yo"},
    };
    for (const bool sub : {false, true}) {
        FScene.ThisIsSubScene = sub;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Text) + (sub ? " (sub scene)" : ""));
            FPlayer.Tasks.clear();
            FPlayer.Senders.clear();
            Run(QString::fromUtf8(c.Text));
            EXPECT_EQ(FPlayer.Tasks.join(u'|'), QString::fromUtf8(sub ? c.Sub : c.Main));
            // Every task that is asked comes with the scene as its sender.
            for (TObject* sender : FPlayer.Senders)
                EXPECT_EQ(sender, &FScene);
        }
    }
    // A load whose parameter gives no text names no scene (never an older one).
    FScene.ThisIsSubScene = false;
    FPlayer.Tasks.clear();
    // The second pass gives the number 7, so the load names an empty scene.
    Run(QStringLiteral("For $i = 1 to 2\nLoadScene IIF($i = 1, \"a.gmf\", 7)\nEndFor"));
    EXPECT_EQ(FPlayer.Tasks.join(u'|'), "1 0 0 a.gmf|1 0 0 ");

    // Without a player nothing is asked (and nothing breaks).
    FScene.ThisIsSubScene = false;
    FScene.Player = nullptr;
    FPlayer.Tasks.clear();
    // With no player the tasks go nowhere, and the run must still go through.
    Run(QStringLiteral("LoadScene \"next.gmf\"\nScenePause\nSetData NULL 1, 2"));
    EXPECT_TRUE(FPlayer.Tasks.isEmpty());
}

TEST_F(MacroCmdScene, MoveSubSceneBelowOnlyInAMainScene)
{
    Run(QStringLiteral("MoveSubSceneBelow NULL 1"));
    // In a main scene the parameter sets and clears the flag.
    EXPECT_TRUE(FScene.SubSceneBelow);
    Run(QStringLiteral("MoveSubSceneBelow NULL 0"));
    EXPECT_FALSE(FScene.SubSceneBelow);
    FScene.ThisIsSubScene = true;
    // A sub scene leaves the flag cleared.
    Run(QStringLiteral("MoveSubSceneBelow NULL 1"));
    EXPECT_FALSE(FScene.SubSceneBelow);
}

// ---- Freed targets ----

TEST_F(MacroCmdScene, AFreedTargetMakesEveryCommandDoNothing)
{
    std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(
        QStringLiteral("PlaySound List 1, 1\nPlayMSSound List 1, 1\nStopSound List\nSoundVolume List 1, 50\n"
                       "MoveTo List 5, 5\nClear List\nAddItem List \"a\", 1\nDeleteItem List 0"),
        false);
    ASSERT_TRUE(list);
    // The list is analyzed while List exists, so its lines were bound to that object before it was
    // freed.
    DefaultMacroRunner().AnalyzeMacroList(&FScene, FBall, *list);
    TVXObjBase* doomed = FScene.GetObjectName(QStringLiteral("List"));
    ASSERT_NE(doomed, nullptr);
    // DeleteThis only marks List; FreeMarkedObjects removes it.
    FScene.DeleteThis(doomed);
    FScene.FreeMarkedObjects();
    ASSERT_EQ(FScene.GetObjectName(QStringLiteral("List")), nullptr);
    FSounds->Calls.clear();
    FLog.clear();
    TVariableList vars;
    ExecuteCustom(*list, FBall, vars);
    EXPECT_EQ(FScene.SoundQueue().Count(), 0);
    EXPECT_TRUE(FSounds->CallsOf(TCallKind::Play).empty());
    EXPECT_TRUE(FSounds->CallsOf(TCallKind::StopAll).empty());
    EXPECT_TRUE(FSounds->CallsOf(TCallKind::SetVolume).empty());
    // The pen starts at 0 in this fixture, so 0 shows MoveTo did not move it.
    EXPECT_EQ(FScene.GraphX, 0);
    EXPECT_TRUE(FLog.isEmpty());
}

} // namespace
} // namespace mirelo
