// The script commands that hand their work to the scene: sounds, the pen and
// the view, list and table objects, and the tasks the player carries out for
// a scene (loading scenes, pausing, application data). Each handler gets its
// line with the target and both parameters evaluated (script/macro_commands.h);
// a target that is gone, a handle of the wrong kind or a missing entry makes
// it do nothing.

#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "script/handle_table.h"
#include "script/macro_commands.h"
#include "script/macro_list.h"
#include "script/scene_script_state.h"
#include "script/script_pictures.h"
#include "script/script_variables.h"

#include <algorithm>
#include <limits>

namespace mirelo {

namespace {

int16_t ToInt16(double value)
{
    return int16_t(std::clamp<int32_t>(RoundScript(value), std::numeric_limits<int16_t>::min(),
                                       std::numeric_limits<int16_t>::max()));
}

TVXObjBase* Target(const TMacroItem& item) { return item.Obj0.Get(); }

// A line that names a target which is gone (or never was) does nothing; a
// line without a target name acts on the scene alone.
bool TargetMissing(const TMacroItem& item) { return !item.Name.isEmpty() && !item.Obj0; }

// The first parameter was a text this run (SPara1 keeps an older text when
// the parameter gives a number).
bool FirstIsText(const TMacroItem& item) { return item.FLastReturnType == vk::kText; }

TVXObjectManager& Handles(TRunState& run) { return run.State.ObjectManager(); }

// ---- Sounds ----

void PlaySound(TMacroItem& item, TRunState& run)
{
    const int32_t id = RoundScript(item.IPara2);
    if (FirstIsText(item))
        run.Scene.PlaySoundItem(item.SPara1, Target(item), id);
    else
        run.Scene.QueueSoundItem(RoundScript(item.IPara1), Target(item), id);
}

void PlayMSSound(TMacroItem& item, TRunState& run, bool loop)
{
    const int32_t id = RoundScript(item.IPara2);
    if (FirstIsText(item))
        run.Scene.PlayMSSoundItem(Target(item), id, item.SPara1, loop);
    else
        run.Scene.PlayMSSoundItem(Target(item), id, RoundScript(item.IPara1), loop);
}

void PlaySoundData(TMacroItem& item, TRunState& run)
{
    const TVXData* data = Handles(run).GetData(RoundScript(item.IPara1));
    if (!data || data->Buffer().isEmpty())
        return;
    // Our own (shared) copy of the bytes: the script may free the data while it plays.
    const QByteArray bytes = data->Buffer();
    run.Scene.PlaySoundData(bytes, Target(item), RoundScript(item.IPara2));
}

void PlayFile(TMacroItem& item, TRunState& run, bool loop)
{
    if (!FirstIsText(item) || item.SPara1.isEmpty())
        return;
    run.Scene.PlaySoundFile(item.SPara1, loop, Target(item), RoundScript(item.IPara2));
}

void SoundVolume(TMacroItem& item, TRunState& run)
{
    // Volumes are percent of the recorded level, 0 to 200.
    const int32_t volume = std::clamp(RoundScript(item.IPara2), 0, 200);
    run.Scene.SetSoundVolume(Target(item), RoundScript(item.IPara1), float(volume));
}

// ---- Drawing and the view ----

void ReplaceDib(TMacroItem& item, TRunState& run)
{
    const int32_t handle = RoundScript(item.IPara2);
    if (handle == 0)
        return;
    const TDibObject* source = Handles(run).Find<TDibObject>(handle);
    if (!source || !source->Image())
        return;
    // The entry gets its own copy: the script still holds (and later frees)
    // the picture under its handle.
    const TBitmap* image = source->Image();
    auto copy = std::make_unique<TDibObject>(true);
    copy->AssignBitmap(std::make_unique<TBitmap>(image->Copy(0, 0, image->Width(), image->Height())));
    copy->AssignFramesInfoFromDib(source);
    run.Scene.ReplaceDibEntry(RoundScript(item.IPara1), std::move(copy));
}

void DrawObject(TMacroItem& item, TRunState& run)
{
    TVXObjBase* drawn = item.objPara1.Get();
    if (!drawn || !Target(item))
        return;
    run.Scene.DrawObjectOn(Target(item), drawn, item.IPara2 != 0);
}

// ---- Scene tasks ----

// The scene a load names; none (the player then loads nothing) when the
// parameter gave no text. The player finds the file inside the content folders.
QString SceneName(const TMacroItem& item) { return FirstIsText(item) ? item.SPara1 : QString(); }

// Loading and closing scenes is asked only by a main scene.
void AskPlayer(TRunState& run, int32_t task, bool mainOnly, double n1, double n2,
               const QString& text)
{
    TVXScene& scene = run.Scene;
    if (!scene.Player || (mainOnly && scene.ThisIsSubScene))
        return;
    // From background work the request waits for the frame loop, which asks
    // the player on the user-interface thread.
    scene.ToHost([&scene, task, n1, n2, text] {
        if (scene.Player)
            scene.Player->DoSceneTask(&scene, task, n1, n2, text);
    }, QStringLiteral("a scene task"));
}

} // namespace

// ---- Sounds ----

void CmdPlaySound(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        PlaySound(item, run);
}

void CmdPlayMSSound(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        PlayMSSound(item, run, false);
}

void CmdLoopSound(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        PlayMSSound(item, run, true);
}

void CmdStopMSSound(TMacroItem&, TRunState& run)
{
    run.Scene.StopMSSound();
}

void CmdPlaySoundData(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        PlaySoundData(item, run);
}

void CmdPlayFile(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        PlayFile(item, run, false);
}

void CmdPlayFileLoop(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        PlayFile(item, run, true);
}

void CmdStopFile(TMacroItem&, TRunState& run)
{
    run.Scene.StopSoundFile();
}

void CmdStopSound(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.StopSoundOf(Target(item));
}

void CmdSoundVolume(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        SoundVolume(item, run);
}

// ---- The pen and the view ----

void CmdMoveTo(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.MoveTo(Target(item), float(item.IPara1), float(item.IPara2));
}

// LineTo and SmoothLineTo.
void CmdLineTo(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.LineTo(Target(item), float(item.IPara1), float(item.IPara2));
}

void CmdBarTo(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.BarTo(Target(item), float(item.IPara1), float(item.IPara2));
}

void CmdSetGraph(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.SetGraphAttr(Target(item), uint32_t(RoundScript(item.IPara1)), ToInt16(item.IPara2));
}

void CmdSetGraphOpacity(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.SetGraphOpacity(Target(item), ToInt16(item.IPara1));
}

void CmdDrawDibItem(TMacroItem& item, TRunState& run)
{
    run.Scene.DrawDibItem(RoundScript(item.IPara1));
}

void CmdDrawDib(TMacroItem& item, TRunState& run)
{
    if (const TDibObject* picture = ScriptPictureOf(Target(item)))
        run.Scene.DrawPictureAt(picture, RoundScript(item.IPara1), RoundScript(item.IPara2));
}

void CmdReplaceDib(TMacroItem& item, TRunState& run)
{
    ReplaceDib(item, run);
}

void CmdDrawObject(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        DrawObject(item, run);
}

void CmdScroll(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.Scroll(Target(item), float(RoundScript(item.IPara1)), float(RoundScript(item.IPara2)));
}

void CmdScrollTo(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.ScrollTo(Target(item), float(RoundScript(item.IPara1)), float(RoundScript(item.IPara2)));
}

void CmdFadeIn(TMacroItem& item, TRunState& run)
{
    run.Scene.FadeIn(ToInt16(item.IPara1), TColor(RoundScript(item.IPara2)));
}

void CmdFadeOut(TMacroItem& item, TRunState& run)
{
    run.Scene.FadeOut(ToInt16(item.IPara1), TColor(RoundScript(item.IPara2)));
}

void CmdInvalidate(TMacroItem&, TRunState& run)
{
    run.Scene.NeedDrawNow = true;
}

void CmdShowCursor(TMacroItem&, TRunState& run)
{
    run.Scene.OnOffCursor(true);
}

void CmdHideCursor(TMacroItem&, TRunState& run)
{
    run.Scene.OnOffCursor(false);
}

// ---- List and table objects ----

void CmdClear(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeClear(Target(item));
}

void CmdDeleteItem(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeDeleteItem(Target(item), RoundScript(item.IPara1));
}

void CmdAddItem(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeAddItem(Target(item), item.Text1(), RoundScript(item.IPara2));
}

void CmdSort(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeSort(Target(item));
}

void CmdEnableItem(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeEnableItem(Target(item), item.Text1(), item.IPara2 != 0);
}

void CmdOdfAppendBlank(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeAppendBlank(Target(item));
}

void CmdOdfInsertBlank(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeInsertBlank(Target(item));
}

void CmdOdfFlush(TMacroItem& item, TRunState& run)
{
    if (!TargetMissing(item))
        run.Scene.executeFlush(Target(item));
}

// ---- Tasks for the player ----

void CmdLoadScene(TMacroItem& item, TRunState& run)
{
    AskPlayer(run, SceneTask::LoadScene, true, 0, 0, SceneName(item));
}

void CmdLoadSubScene(TMacroItem& item, TRunState& run)
{
    AskPlayer(run, SceneTask::LoadSubScene, true, 0, 0, SceneName(item));
}

void CmdClearSubScene(TMacroItem&, TRunState& run)
{
    AskPlayer(run, SceneTask::ClearSubScene, true, 0, 0, QString());
}

void CmdScenePause(TMacroItem&, TRunState& run)
{
    AskPlayer(run, SceneTask::ScenePause, false, 0, 0, QString());
}

void CmdSceneResume(TMacroItem&, TRunState& run)
{
    AskPlayer(run, SceneTask::SceneResume, false, 0, 0, QString());
}

void CmdSetData(TMacroItem& item, TRunState& run)
{
    AskPlayer(run, SceneTask::SetData, false, item.IPara1, item.IPara2, QString());
}

void CmdSetSubData(TMacroItem& item, TRunState& run)
{
    AskPlayer(run, SceneTask::SetSubData, false, item.IPara1, item.IPara2, QString());
}

void CmdSetDataString(TMacroItem& item, TRunState& run)
{
    AskPlayer(run, SceneTask::SetDataString, false, item.IPara1, 0, item.Text2());
}

void CmdSetSubDataString(TMacroItem& item, TRunState& run)
{
    AskPlayer(run, SceneTask::SetSubDataString, false, item.IPara1, 0, item.Text2());
}

void CmdMoveSubSceneBelow(TMacroItem& item, TRunState& run)
{
    if (!run.Scene.ThisIsSubScene)
        run.Scene.SubSceneBelow = item.IPara1 != 0;
}

} // namespace mirelo
