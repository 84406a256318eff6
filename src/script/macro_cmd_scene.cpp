// The script commands that forward to the scene's operations. Each handler
// gets its line with the target and both parameters evaluated; a target that
// is gone, a handle of the wrong kind or a missing entry makes it do nothing.

#include "script/macro_cmd_scene.h"

#include "engine/property_codes.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "script/handle_table.h"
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

template<typename Fn> void Install(const TCommandInstaller& install, int32_t command, Fn fn)
{
    install(uint16_t(command), TMacroCommandHandler(fn));
}

// A command on a target: a line whose named target is gone does nothing
// (never falls back to the scene-wide form of the command).
template<typename Fn> void InstallOnTarget(const TCommandInstaller& install, int32_t command, Fn fn)
{
    install(uint16_t(command), [fn](TMacroItem& item, TRunState& run) {
        if (!TargetMissing(item))
            fn(item, run);
    });
}

} // namespace

void RegisterSceneCommands(const TCommandInstaller& install)
{
    // Sounds.
    InstallOnTarget(install, cmdPlaySound, [](TMacroItem& item, TRunState& run) { PlaySound(item, run); });
    InstallOnTarget(install, cmdPlayMSSound, [](TMacroItem& item, TRunState& run) { PlayMSSound(item, run, false); });
    InstallOnTarget(install, cmdLoopSound, [](TMacroItem& item, TRunState& run) { PlayMSSound(item, run, true); });
    Install(install, cmdStopMSSound, [](TMacroItem&, TRunState& run) { run.Scene.StopMSSound(); });
    InstallOnTarget(install, cmdPlaySoundData, [](TMacroItem& item, TRunState& run) { PlaySoundData(item, run); });
    InstallOnTarget(install, cmdPlayFile, [](TMacroItem& item, TRunState& run) { PlayFile(item, run, false); });
    InstallOnTarget(install, cmdPlayFileLoop, [](TMacroItem& item, TRunState& run) { PlayFile(item, run, true); });
    Install(install, cmdStopFile, [](TMacroItem&, TRunState& run) { run.Scene.StopSoundFile(); });
    InstallOnTarget(install, cmdStopSound, [](TMacroItem& item, TRunState& run) { run.Scene.StopSoundOf(Target(item)); });
    InstallOnTarget(install, cmdSoundVolume, [](TMacroItem& item, TRunState& run) { SoundVolume(item, run); });

    // The pen and the view.
    InstallOnTarget(install, cmdMoveTo, [](TMacroItem& item, TRunState& run) {
        run.Scene.MoveTo(Target(item), float(item.IPara1), float(item.IPara2));
    });
    const auto lineTo = [](TMacroItem& item, TRunState& run) {
        run.Scene.LineTo(Target(item), float(item.IPara1), float(item.IPara2));
    };
    InstallOnTarget(install, cmdLineTo, lineTo);
    InstallOnTarget(install, cmdSmoothLineTo, lineTo);
    InstallOnTarget(install, cmdBarTo, [](TMacroItem& item, TRunState& run) {
        run.Scene.BarTo(Target(item), float(item.IPara1), float(item.IPara2));
    });
    InstallOnTarget(install, cmdSetGraph, [](TMacroItem& item, TRunState& run) {
        run.Scene.SetGraphAttr(Target(item), uint32_t(RoundScript(item.IPara1)), ToInt16(item.IPara2));
    });
    InstallOnTarget(install, cmdSetGraphOpacity, [](TMacroItem& item, TRunState& run) {
        run.Scene.SetGraphOpacity(Target(item), ToInt16(item.IPara1));
    });
    Install(install, cmdDrawDibItem, [](TMacroItem& item, TRunState& run) { run.Scene.DrawDibItem(RoundScript(item.IPara1)); });
    Install(install, cmdDrawDib, [](TMacroItem& item, TRunState& run) {
        if (const TDibObject* picture = ScriptPictureOf(Target(item)))
            run.Scene.DrawPictureAt(picture, RoundScript(item.IPara1), RoundScript(item.IPara2));
    });
    Install(install, cmdReplaceDib, [](TMacroItem& item, TRunState& run) { ReplaceDib(item, run); });
    InstallOnTarget(install, cmdDrawObject, [](TMacroItem& item, TRunState& run) { DrawObject(item, run); });
    InstallOnTarget(install, cmdScroll, [](TMacroItem& item, TRunState& run) {
        run.Scene.Scroll(Target(item), float(RoundScript(item.IPara1)), float(RoundScript(item.IPara2)));
    });
    InstallOnTarget(install, cmdScrollTo, [](TMacroItem& item, TRunState& run) {
        run.Scene.ScrollTo(Target(item), float(RoundScript(item.IPara1)), float(RoundScript(item.IPara2)));
    });
    Install(install, cmdFadeIn, [](TMacroItem& item, TRunState& run) {
        run.Scene.FadeIn(ToInt16(item.IPara1), TColor(RoundScript(item.IPara2)));
    });
    Install(install, cmdFadeOut, [](TMacroItem& item, TRunState& run) {
        run.Scene.FadeOut(ToInt16(item.IPara1), TColor(RoundScript(item.IPara2)));
    });
    Install(install, cmdInvalidate, [](TMacroItem&, TRunState& run) { run.Scene.NeedDrawNow = true; });
    Install(install, cmdShowCursor, [](TMacroItem&, TRunState& run) { run.Scene.OnOffCursor(true); });
    Install(install, cmdHideCursor, [](TMacroItem&, TRunState& run) { run.Scene.OnOffCursor(false); });

    // List and table objects.
    InstallOnTarget(install, cmdClear, [](TMacroItem& item, TRunState& run) { run.Scene.executeClear(Target(item)); });
    InstallOnTarget(install, cmdDeleteItem, [](TMacroItem& item, TRunState& run) {
        run.Scene.executeDeleteItem(Target(item), RoundScript(item.IPara1));
    });
    InstallOnTarget(install, cmdAddItem, [](TMacroItem& item, TRunState& run) {
        run.Scene.executeAddItem(Target(item), item.Text1(), RoundScript(item.IPara2));
    });
    InstallOnTarget(install, cmdSort, [](TMacroItem& item, TRunState& run) { run.Scene.executeSort(Target(item)); });
    InstallOnTarget(install, cmdEnableItem, [](TMacroItem& item, TRunState& run) {
        run.Scene.executeEnableItem(Target(item), item.Text1(), item.IPara2 != 0);
    });
    InstallOnTarget(install, cmdOdfAppendBlank, [](TMacroItem& item, TRunState& run) { run.Scene.executeAppendBlank(Target(item)); });
    InstallOnTarget(install, cmdOdfInsertBlank, [](TMacroItem& item, TRunState& run) { run.Scene.executeInsertBlank(Target(item)); });
    InstallOnTarget(install, cmdOdfFlush, [](TMacroItem& item, TRunState& run) { run.Scene.executeFlush(Target(item)); });

    // Tasks for the player.
    Install(install, cmdLoadScene, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::LoadScene, true, 0, 0, SceneName(item));
    });
    Install(install, cmdLoadSubScene, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::LoadSubScene, true, 0, 0, SceneName(item));
    });
    Install(install, cmdClearSubScene, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::ClearSubScene, true, 0, 0, QString());
    });
    Install(install, cmdScenePause, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::ScenePause, false, 0, 0, QString());
    });
    Install(install, cmdSceneResume, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::SceneResume, false, 0, 0, QString());
    });
    Install(install, cmdSetData, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::SetData, false, item.IPara1, item.IPara2, QString());
    });
    Install(install, cmdSetSubData, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::SetSubData, false, item.IPara1, item.IPara2, QString());
    });
    Install(install, cmdSetDataString, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::SetDataString, false, item.IPara1, 0, item.Text2());
    });
    Install(install, cmdSetSubDataString, [](TMacroItem& item, TRunState& run) {
        AskPlayer(run, SceneTask::SetSubDataString, false, item.IPara1, 0, item.Text2());
    });
    Install(install, cmdMoveSubSceneBelow, [](TMacroItem& item, TRunState& run) {
        if (!run.Scene.ThisIsSubScene)
            run.Scene.SubSceneBelow = item.IPara1 != 0;
    });
}

} // namespace mirelo
