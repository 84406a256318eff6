#pragma once

// TVXPlayer plays scenes: a main scene and a sub scene that draw into one
// bitmap, driven by a 30 ms frame timer. It turns control coordinates into
// scene coordinates, routes pointer, touch and key input to the right scene,
// keeps the list of drawn cursors, and runs the work scripts may not do in
// the middle of a frame (loading scenes, pausing, application data) from a
// task queue after the frame's drawing.
//
// Re-entrancy: a script may run a whole frame from inside itself
// (ProcessLoop). Such a nested frame never drains the task queue: scene loads
// wait for the outermost frame, so no scene is emptied under a running script.
//
// The player reaches the scenes' passes and input routing through
// TVXSceneCalls, the script layer through TVXPlayerScriptHooks (the engine
// does not see the script layer: the program wires the hooks), and the
// control that shows it through IVXPlayerView.

#include "engine/vx_cursor.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "platform/component.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDEXImage;
class TDibObject;
class TTimer;
class TVXDibContext;
class TVXObjBase;
class TVXScene;
class TVXTouchItem;

// The passes and the input routing of a scene, as the player calls them.
// Tests replace it to watch the order of the calls.
class TVXSceneCalls {
public:
    virtual ~TVXSceneCalls() = default;
    virtual void DoAction(TVXScene& scene, TVXDibContext& context);
    virtual void DoDraw(TVXScene& scene, TVXDibContext& context);
    // Where the zoomed main scene's buffer goes on the main bitmap.
    virtual TRectF CalculateDrawRect(TVXScene& scene);
    virtual bool MouseDown(TVXScene& scene, TPointF pt);
    virtual bool MouseMove(TVXScene& scene, TPointF pt);
    virtual bool MouseUp(TVXScene& scene, TPointF pt, TMouseGestureInfo& info);
    virtual bool TouchDown(TVXScene& scene, TVXTouchItem* item, TPointF pt);
    virtual bool TouchMove(TVXScene& scene, TVXTouchItem* item, TPointF pt);
    virtual bool TouchUp(TVXScene& scene, TVXTouchItem* item, TPointF pt, TMouseGestureInfo& info);
    virtual bool DoubleClick(TVXScene& scene, TPointF pt);
    virtual bool MouseWheel(TVXScene& scene, int32_t delta, TPointF pt);
    // True when the scene took the key (then no other scene sees it).
    virtual bool KeyDown(TVXScene& scene, uint16_t& key, TShiftState shift);
    virtual bool KeyPress(TVXScene& scene, QChar& key);
    virtual void SetKeyState(TVXScene& scene, int32_t keyId, bool down);
    virtual void PerformKeyEvent(TVXScene& scene, int32_t keyId, bool down);
    virtual void GoBack(TVXScene& scene);
    // The scene has an OnGoBack macro.
    virtual bool HasGoBack(TVXScene& scene);
    // The scene's application data operations.
    virtual void SetAppData(TVXScene& scene, int32_t id, int32_t value);
    virtual int32_t SetAppDataEx(TVXScene& scene, int32_t id, int32_t value);
    virtual void SetAppString(TVXScene& scene, int32_t id, const QString& value);
};

// The script layer's part in playing: the application variables both scenes
// share, and the step budget refilled every frame. The program installs the
// script layer's implementation; the default does nothing.
class TVXPlayerScriptHooks {
public:
    virtual ~TVXPlayerScriptHooks() = default;
    // The scene's application variables become the player's one list.
    virtual void ShareAppVars(TVXScene& scene) {}
    // Frees every application variable (the list stays).
    virtual void ClearAppVars() {}
    // The text of a text variable / the value of a number variable; a missing
    // variable or another type: nothing.
    virtual void SetAppVarText(const QString& name, const QString& value) {}
    virtual void SetAppVarNumber(const QString& name, float value) {}
    // Once per frame for each scene: refills the step budget of its scripts.
    virtual void NewFrame(TVXScene& scene) {}
};

// The pointer picture the control shows while the player plays.
enum class TPlayerSystemCursor : uint8_t { None, Default, HandPoint };

// The control that shows the player (the viewer).
class IVXPlayerView {
public:
    virtual ~IVXPlayerView() = default;
    // Size of the control in pixels.
    virtual double ViewWidth() const = 0;
    virtual double ViewHeight() const = 0;
    // The control's position inside its parent.
    virtual TPointF ViewPosition() const { return {}; }
    // The parent's rectangle (a parent form's client rectangle, else the screen).
    virtual TRectF ParentRect() const = 0;
    // The pointer in the control's own pixels; false when unknown.
    virtual bool LocalPointerPos(TPointF& pt) const { return false; }
    virtual void RequestRepaint() {}
    virtual void SetSystemCursor(TPlayerSystemCursor cursor) {}
    // Loading started (finished false) or ended.
    virtual void Loading(bool finished) {}
    virtual void LoadingProgress(int32_t max, int32_t position) {}
};

// One queued scene task.
struct TVXSceneTaskInfo {
    TVXScene* FSender = nullptr;
    QString FSceneFilename;
    uint8_t FTaskEvent = 0;
    QString FTaskData;
    int32_t FTaskDataNum1 = 0;
    int32_t FTaskDataNum2 = 0;
};

// Scene task ids.
namespace SceneTask {
inline constexpr uint8_t LoadScene = 1;
inline constexpr uint8_t LoadSubScene = 2;
inline constexpr uint8_t ClearSubScene = 3;
inline constexpr uint8_t ScenePause = 4;
inline constexpr uint8_t SceneResume = 5;
inline constexpr uint8_t SetData = 6;
inline constexpr uint8_t SetSubData = 7;
inline constexpr uint8_t SetDataString = 8;
inline constexpr uint8_t SetSubDataString = 9;
} // namespace SceneTask

class TVXPlayer : public TObject, public TVXPlayerAbstract {
public:
    static constexpr uint16_t FrameMilliseconds = 30;
    // Tasks carried out in one drain; the rest wait for the next frame (a
    // scene whose start-up loads itself again cannot hang a frame).
    static constexpr int32_t MaxTasksPerDrain = 64;
    // Tasks waiting at once; a request beyond that is dropped with a log line
    // (background work asking faster than frames carry the tasks out).
    static constexpr int32_t MaxQueuedTasks = 256;

    TVXPlayer();
    ~TVXPlayer() override;
    TVXPlayer(const TVXPlayer&) = delete;
    TVXPlayer& operator=(const TVXPlayer&) = delete;

    // ---- Wiring ----
    void SetSceneCalls(std::unique_ptr<TVXSceneCalls> calls);
    TVXSceneCalls& SceneCalls() { return *FCalls; }
    void SetScriptHooks(std::unique_ptr<TVXPlayerScriptHooks> hooks);
    IVXPlayerView* Viewer() const { return FViewer; }
    void SetViewer(IVXPlayerView* viewer) { FViewer = viewer; }

    // ---- Scenes ----
    TVXScene& MainScene() { return *FMainScene; }
    TVXScene& SubScene() { return *FSubScene; }
    TVXObjBase* FocusObject() const;
    // The bitmap both scenes draw into (none before the first frame).
    TVXDibContext* Context() const { return FContext.get(); }

    // Stops, closes both scenes, frees the application variables, the queue
    // and the drawn cursor.
    void Close();
    void CloseScene();
    void CloseSubScene();

    // ---- Playing ----
    // 0 on success, -1 when vetoed or when the load failed.
    int32_t LoadFromFile(const QString& AFile);
    bool Active() const { return FAction; }
    void SetActive(bool value);
    bool Pausing() const { return FPausing; }
    bool Working() const { return FWorking; }
    void Pause();
    void Resume();
    void Clean();
    // A whole frame from inside a running script, when a frame period has
    // passed since the last call (the first call always runs one).
    void ProcessLoop() override;
    // One frame (the timer's tick runs it unless pausing).
    void DoFrame();
    void ControlResize();
    void ResetVisibleBounding();
    bool ModalSub() const { return FModalSub; }

    // ---- Paths and data ----
    const QString& DataPath() const { return FDataPath; }
    void SetDataPath(const QString& value);
    void SetScenePath(const QString& path);
    void SetCharacterPath(const QString& path);
    // Application data and texts from the host, handed to the scene's OnApp
    // script at once (not queued, unlike the scripts' SetData requests):
    // SetAppData, SetAppDataEx (answers what the script left in its second
    // event value; 0 when the script did not run) and SetAppString reach the
    // main scene, SetSubAppData and SetSubAppString the sub scene.
    void SetAppData(int32_t ID, int32_t Value);
    int32_t SetAppDataEx(int32_t AppID, int32_t AppValue);
    void SetAppString(int32_t ID, const QString& Value);
    void SetSubAppData(int32_t ID, int32_t Value);
    void SetSubAppString(int32_t ID, const QString& Value);
    void SetAppVar(const QString& name, const QString& text);
    void SetAppVar(const QString& name, float value);
    // The scene a script names: resolved inside the content folders; empty
    // when it cannot be resolved there.
    QString ResolveSceneFile(const QString& name) const;
    const QString& FileExtension() const { return FFileExtension; }
    void GoBack();
    bool CanGoBack() const;

    // ---- Tasks ----
    // A scene's task request. ClearSubScene acts at once; the others queue.
    void DoSceneTask(TObject* Sender, int32_t TaskID, double IPara1, double IPara2, const QString& SPara) override;
    const std::deque<TVXSceneTaskInfo>& Tasks() const { return FTasks; }

    // ---- Scale ----
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    TPointF ToScene(TPointF controlPt) const;

    // ---- Input (control coordinates) ----
    bool TouchDown(TVXTouchItem* Item, TPointF Pt);
    bool TouchMove(TVXTouchItem* Item, TPointF Pt);
    bool TouchUp(TVXTouchItem* Item, TPointF Pt, TMouseGestureInfo& AInfo);
    bool GestureDown(TPointF Pt);
    bool GestureMove(TPointF Pt);
    bool GestureUp(TPointF Pt, TMouseGestureInfo& AInfo);
    bool DoubleClick();
    bool MouseWheel(int32_t WheelDelta);
    void KeyDown(uint16_t& Key, TShiftState Shift);
    void KeyPress(QChar& Key);
    void SetKeyState(int32_t KeyID, bool ADowned);
    void PerformKeyEvent(int32_t KeyID, bool ADowned);
    TPointF LastMousePos() const { return FLastMousePos; }

    // ---- Drawn cursors ----
    bool UseDibCursor() const { return FUseDibCursor; }
    // The drawn pointer works on every platform here (the system pointer is
    // hidden while it shows).
    void SetUseDibCursor(bool value) { FUseDibCursor = value; }
    void SetCursorDibs();
    int32_t AddCursor(TDibObject* ADib, int32_t AFrameCount, int32_t ASpeed, int32_t AHotX, int32_t AHotY);
    void ReplaceCursor(int32_t ID, TDibObject* ADib, int32_t AFrameCount, int32_t ASpeed, int32_t AHotX, int32_t AHotY);
    void AddDefaultCursors();
    void SelectDibCursor(int32_t Index);
    void ResetCursors();
    int32_t CursorCount() const
    {
        EnsureCursors();
        return int32_t(FCursorList.size());
    }
    const TDibCursorInfoItem* CursorEntry(int32_t index) const;
    int32_t DibCursorID() const
    {
        EnsureCursors();
        return FDibCursorID;
    }
    bool CursorVisible() const { return FCursorVisible; }
    void SetCursorVisible(bool value) { FCursorVisible = value; }
    TDibCursor* DibCursor() const
    {
        EnsureCursors();
        return FDibCursor.get();
    }

    // The caret each scene draws for its focused object (the text kinds set
    // its position and height): the scene's own.
    TDibCaret& Caret(TVXScene& scene) { return scene.Caret(); }

    // Exercise mark pictures handed to both scenes (not owned) when a scene
    // is loaded and when playing starts.
    TDEXImage* BitmapCheck = nullptr;
    TDEXImage* BitmapQA = nullptr;
    TDEXImage* BitmapConnect = nullptr;
    TDEXImage* BitmapWrong = nullptr;

    // ---- Events (never raised when unassigned) ----
    void SetOnLog(TVXSceneLogEvent handler);
    std::function<void(TObject* Sender, TVXObjBase* focusedObj)> OnFocusChanged;
    std::function<void(TObject* Sender, const QString& ASceneFile, bool& canLoad)> OnPrepareLoad;
    std::function<void(TObject* Sender, const QString& ASceneFile)> OnLoaded;
    std::function<void(TObject* Sender)> OnFinishInit;
    std::function<void(TObject* Sender)> OnSceneClosed;
    TVeltoErrorEvent OnError;
    // Given to the scenes when playing starts or stops (the main scene alone
    // gets OnFocusedObjMoved).
    std::function<void(TObject* Sender, const QString& ID, double& Value)> OnQueryValue;
    std::function<void(TObject* Sender, const QString& ID, QString& Value)> OnQueryString;
    TVXSceneRequireBuffer OnRequireBuffer;
    TVXUserEvent OnUserEvent;
    TVXStringEvent OnStringEvent;
    std::function<void(TVXScene* Sender)> OnFocusedObjMoved;

    // Frames worked since creation (nested ones included).
    int64_t FrameCount() const { return FFrameCount; }

private:
    void TimerTick();
    void SetMainActive(bool value);
    void AssignBitmaps();
    void StartPlaying(bool mainOnly);
    void StopPlaying(bool mainOnly);
    void DrawScenes(TVXDibContext& context, bool withZoom);
    void EnsureContext();
    // Draws the default cursors' pictures and lists them, on the first use of
    // the cursor list rather than when the player is made: a player that
    // keeps the system pointer never needs them.
    void EnsureCursors() const;
    void ProcessTasks();
    void RunTask(TVXSceneTaskInfo& task);
    void ClearSubSceneNow();
    bool CanLoadScene(const QString& file);
    void ShowWaiting();
    void HideWaiting();
    void UpdateViewSize();
    void UpdateSceneScale();
    void UpdatePointerCursor(TVXScene* handled);
    void WireScene(TVXScene& scene);
    void DrawCaret(TVXScene& scene, TVXDibContext& context);
    bool CanDrainTasks() const;

    IVXPlayerView* FViewer = nullptr;
    bool FWorking = false;
    bool FWaiting = false;
    QString FDataPath;
    std::unique_ptr<TVXScene> FMainScene;
    std::unique_ptr<TVXScene> FSubScene;
    bool FAction = false;
    bool FPausing = false;
    QString FFileExtension;
    int32_t sceneWidth = 0;
    int32_t sceneHeight = 0;
    std::deque<TVXSceneTaskInfo> FTasks;
    uint16_t FSpeed = FrameMilliseconds;
    bool FEnableSizeX = false;
    bool FEnableSizeY = false;
    bool FModalSub = false;
    bool FGestureDowned = false;
    TPointF FLastMousePos;
    TPoint FCursorPos;
    TDibObject* FDefCursorDib = nullptr;
    TDibObject* FHotCursorDib = nullptr;
    bool FUseDibCursor = false;
    std::vector<std::unique_ptr<TDibCursorInfoItem>> FCursorList;
    // The default cursors join the list on its first use (SetCursorDibs).
    bool FCursorsReady = false;
    int16_t FDefaultCursor = 0;
    std::unique_ptr<TDibCursor> FDibCursor;
    int32_t FDibCursorID = -1;
    bool FCursorVisible = true;
    std::unique_ptr<TTimer> FTimer;
    double FScaleX = 1;
    double FScaleY = 1;
    // Monotonic milliseconds of the last ProcessLoop; none yet when unset.
    int64_t FPrevTime = 0;
    bool FHasPrevTime = false;
    std::unique_ptr<TVXSceneCalls> FCalls;
    std::unique_ptr<TVXPlayerScriptHooks> FHooks;
    std::unique_ptr<TVXDibContext> FContext;
    std::unique_ptr<TVXDibContext> FBuffer;
    // Frames in progress: 1 in the outermost frame, more inside ProcessLoop.
    int32_t FFrameDepth = 0;
    // A ClearSubScene asked while the sub scene ran one of its own scripts.
    bool FClearSubPending = false;
    // A task was dropped since the last drain (logged once).
    bool FTasksOverflowed = false;
    int64_t FFrameCount = 0;
    TVXSceneLogEvent FOnLog;
};

} // namespace mirelo
