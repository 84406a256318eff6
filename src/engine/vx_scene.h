#pragma once

// TVXScene: the container a player plays - the scene objects in drawing order,
// the picture and sound entries, the scene macros and procedures, and the
// operations on them.
//
// The implementation is split by concern:
//   vx_scene.cpp           life cycle, object list, queues, parents, finding
//   vx_scene_file.cpp      the ".gmf" file: load, save, import, object streams
//   vx_factory.cpp         kind table, reading and cloning objects
//   vx_scene_pictures.cpp  the picture list
//   vx_scene_sounds.cpp    the sound entries and the sound queue
//
// Ownership: the scene owns its objects (a group owns its members), the
// picture and sound entries, the queued additions (their objects too), the
// macro lists and procedures and the kept-open scene file. Every other object
// reference it holds (focus, hot, capture, pressed, current, event and global
// objects, the deletion list and the move queue) is a TVXObjRef, which reads
// empty once the object is freed.

#include "engine/host_requests.h"
#include "engine/scene_monitor.h"
#include "engine/script_runner.h"
#include "engine/vx_caret.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_types.h"
#include "engine/vx_weak.h"
#include "platform/component.h"
#include "platform/types.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mirelo {

class TDataStringList;
class TDEXImage;
class TDibCanvas;
class TDibEntry;
class TDibFont;
class TDibObject;
class TODFObj;
class TPictureBudget;
class TProcedureInfo;
class TProcedureList;
class TScriptRunner;
class TSoundEntry;
class TSoundList;
class TStream;
class TVXDibContext;
class TVXSoundManager;

// A queued z-order move.
struct TObjMoveInfo {
    enum : uint8_t { BringToFront = 0, SendToBack = 1, MoveAbove = 2, MoveBelow = 3 };
    uint8_t omiPos = 0;
    TVXObjRef omiObj;
    TVXObjRef omiOrigin;
};

// A queued addition: the object waits here (owned) until the addition step.
struct TObjAddInfo {
    std::unique_ptr<TVXObjBase> newObject;
    // The object to insert it above; empty = append.
    TVXObjRef posToAdd;
    bool HasPosition = false;
};

enum class TAnimatorState : uint8_t { anisOK, anisFreeObjs };
enum class TAnimatorTask : uint8_t { atDraw, atAction };
enum class TMouseTask : uint8_t { mtMove, mtDown, mtUp, mtOver, mtLeave };

// The player as the scene sees it.
// A script's user and string events (RaiseEvent, RaiseString) for the host;
// Sender is the raising scene.
using TVXUserEvent = std::function<void(TObject* Sender, TVXObjBase* Obj, int32_t APara1, int32_t APara2)>;
using TVXStringEvent = std::function<void(TObject* Sender, TVXObjBase* Obj, int32_t APara1, const QString& AText)>;
// A scene asks the host for a data buffer (the script's REQUIREBUFFER); the
// host answers the bytes, or nothing.
using TVXSceneRequireBuffer = std::function<QByteArray(TObject* Sender, int32_t ID, int32_t Data)>;
// A numbered scene event for the host.
using TAnimatorEvent = std::function<void(TObject* Sender, int16_t EventID)>;
// A region of an image map: its rectangle (object coordinates) and its name.
using TAnimatorHotrackEvent = std::function<void(TObject* Sender, const TRect& ARect, const QString& ID)>;

class TVXPlayerAbstract {
public:
    virtual ~TVXPlayerAbstract() = default;
    // Runs a whole frame from inside a running script; the player overrides it.
    virtual void ProcessLoop() {}
    // A scene task (load scene, load or clear the sub scene, pause, resume,
    // application data) asked by Sender's scripts.
    virtual void DoSceneTask(TObject* Sender, int32_t TaskID, double IPara1, double IPara2, const QString& SPara) {}
};

// Scene macro slots: codes 1-10 key down, 11-20 key up, and the named ones.
namespace SceneMacro {
inline constexpr uint8_t OnProc = 30;
inline constexpr uint8_t OnScroll = 31;
inline constexpr uint8_t OnInit = 32;
inline constexpr uint8_t OnFadeOut = 33;
inline constexpr uint8_t OnApp = 34;
inline constexpr uint8_t OnMouseDown = 35;
inline constexpr uint8_t OnMouseMove = 36;
inline constexpr uint8_t OnMouseUp = 37;
inline constexpr uint8_t OnClose = 38;
inline constexpr uint8_t OnResize = 39;
inline constexpr uint8_t OnKeyPressed = 61;
inline constexpr uint8_t OnGoBack = 62;
inline constexpr uint8_t OnKeyboardShown = 63;
inline constexpr uint8_t OnKeyboardHidden = 64;
// The record code of a procedure in the scene macro stream.
inline constexpr uint8_t ProcedureRecord = 254;
// True for the codes that carry a macro list: 1-20, 30-39, 61-64.
bool IsMacroCode(uint8_t code);
} // namespace SceneMacro

// The scene file's fixed values.
namespace SceneFile {
inline constexpr char Signature[] = "kadivostrela Animation";
inline constexpr int32_t SignatureSize = 41;
inline constexpr int32_t HeaderSize = 45;
inline constexpr uint32_t Version = 0x00090000;
inline constexpr uint32_t OldVersion = 0x00080000;
inline constexpr int32_t InfoSize = 152;
inline constexpr int32_t OldInfoSize = 28;
inline constexpr int32_t CheckValue = 2008;
inline constexpr int32_t ImportListSize = 160;
inline constexpr uint16_t PictureQuality = 100;
// Group nesting deeper than this is refused as a damaged record.
inline constexpr int32_t MaxNesting = 64;
// Objects one scene holds, group members included: a file or import that
// would bring more is refused with a log line.
inline constexpr int32_t MaxObjects = 200'000;
} // namespace SceneFile

class TVXScene : public TObject {
public:
    TVXScene();
    ~TVXScene() override;
    TVXScene(const TVXScene&) = delete;
    TVXScene& operator=(const TVXScene&) = delete;

    // ---- Life cycle ----

    // Clears the per-play state (see the .cpp); run by the constructor, before
    // every load and after a failed load.
    void Reset();
    // Frees the contents: objects, entries, macros, procedures, queues, notes;
    // raises OnClose. Paths and file names stay.
    void Empty();
    // Empty, closes the kept-open file, clears the file names and the scene path.
    void CloseScene();
    void FreeMacros();
    void ClearAllMacros();
    // Binds the scene macros and procedures, links parents, numbers and
    // prepares every object, initialises them, then runs OnInit.
    void BeforePlay();
    // Runs OnClose, then stops every sound without notifications.
    void EndPlay();
    bool Playing() const { return FPlaying; }
    void SetPlaying(bool value);
    bool Paused() const { return FPaused; }
    void SetPaused(bool value);
    void Pause();
    void Resume();
    TAnimatorState ControlState() const { return FControlState; }

    // ---- Objects ----

    // While playing the object waits in the add queue for the next action
    // pass; otherwise it is appended at once. Answers the object.
    TVXObjBase* AddObject(std::unique_ptr<TVXObjBase> obj);
    // Queues the object for insertion just above obj (always queued).
    TVXObjBase* InsertObjectAbove(TVXObjBase* obj, std::unique_ptr<TVXObjBase> newObj);
    const TVXObjList& Objects() const { return FObjects; }
    // Whether objects wait in the add queue (made during a pass, not yet in a list).
    bool HasQueuedObjects() const { return !AddedObjects.empty(); }
    const std::vector<TObjAddInfo>& QueuedObjects() const { return AddedObjects; }
    TVXObjList& ObjectList() { return FObjects; }
    int32_t ObjectCount() const { return int32_t(FObjects.size()); }
    TVXObjBase* GetObject(int32_t index) const;
    // The first object (groups searched) answering ObjOfName, or none.
    TVXObjBase* GetObjectName(const QString& name) const;
    // A new sorted list of the names every object adds (GetObjNamesToList).
    std::unique_ptr<TDataStringList> GetListOfObjectNames(const QString& name) const;
    bool GetEnable(int32_t index) const;
    void SetEnable(int32_t index, bool value);
    // The list that holds obj: its group's member list, or the scene list.
    TVXObjList& ListOf(const TVXObjBase* obj);
    // The position of obj in the list, -1 when absent.
    static int32_t IndexIn(const TVXObjList& list, const TVXObjBase* obj);

    // Marks the object for deletion by the next deletion step (once).
    void DeleteThis(TVXObjBase* obj);
    // The deletion step: every marked object loses the scene's references to
    // it, gets BeforeFree, is forgotten by the sound manager and is freed from
    // its list. Does nothing while a pass or script runs (RunDepth above 0).
    void FreeMarkedObjects();
    bool HasDeletedObjects = false;
    // The addition step: queued objects join their lists, in queue order.
    void AddQueuedObjects();
    // Queues a z-order move, performed by PerformQueuedMoves.
    void PrepareMove(uint8_t pos, TVXObjBase* obj0, TVXObjBase* obj1);
    // The queued moves in queue order (an entry whose object is gone is
    // skipped); the queue is emptied.
    void PerformQueuedMoves();
    // Passes and script runs nest; objects are freed only at depth 0.
    int32_t RunDepth() const { return FRunDepth; }
    void EnterRun() { ++FRunDepth; }
    void LeaveRun()
    {
        if (--FRunDepth == 0)
            FRetiredMacros.clear();
    }
    // Counts a pass, an input event or a script run while it lives, so that
    // objects marked inside it are freed only by the outermost safe point.
    class TRunScope {
    public:
        explicit TRunScope(TVXScene& scene)
            : FScene(scene)
        {
            FScene.EnterRun();
        }
        ~TRunScope() { FScene.LeaveRun(); }
        TRunScope(const TRunScope&) = delete;
        TRunScope& operator=(const TRunScope&) = delete;

    private:
        TVXScene& FScene;
    };

    void BringToFront(TVXObjBase* obj);
    void SendToBack(TVXObjBase* obj);
    // In obj1's list, obj2 moves one position up (MoveAbove) or down (MoveBelow).
    void MoveAbove(TVXObjBase* obj1, TVXObjBase* obj2);
    void MoveBelow(TVXObjBase* obj1, TVXObjBase* obj2);
    // The drop target below obj: the accepting object with the largest overlap.
    TVXObjBase* SearchObjBelow(TVXObjBase* obj);

    // Parent links: children lists rebuilt from the parent names.
    void ResetParents();
    void ClearChildrenList(TVXObjList& list);
    void ResetParentsList(TVXObjList& list);
    void DibFontChanged();
    // Every object, walking into groups, depth first in list order.
    void ForEachObject(const std::function<void(TVXObjBase*)>& fn) const;

    // ---- Object factory ----

    // One object record (i16 picture index, u8 kind, the kind's record); none
    // for a kind without an entry (then nothing past the kind byte is read).
    // Raises EReadError when the record is cut short or nested too deeply.
    std::unique_ptr<TVXObjBase> ReadAnObject(TStream& f, uint32_t version, int32_t idx = 0);
    // A clone of obj by its kind's cloner, in no list; none for none or an
    // unknown kind.
    std::unique_ptr<TVXObjBase> CreateNewFrom(const TVXObjBase* obj);
    // A clone placed right above obj (at once, also while playing); it becomes
    // the current object.
    TVXObjBase* NewFrom(TVXObjBase* obj);
    // Base of the name (up to its first "_") + "_" + the first free number of
    // at least two digits.
    QString GetDuplicateName(const QString& name) const;

    // ---- Files ----

    bool LoadFromFile(const QString& fileName);
    bool LoadFromStream(TStream& f);
    // Writes to a temporary file beside the target and renames it over the
    // target; the old file stays whole when any step fails.
    bool SaveToFile(const QString& fileName);
    bool ImportFromFile(const QString& fileName);
    TVXObjBase* ImportObject(const QString& fileName);
    TVXObjBase* ImportObjectFromStream(TStream* f);
    void SaveObjectsTo(TStream& f) const;
    bool LoadObjectsFrom(TStream& f);
    void SaveProcsToStream(TStream& f) const;
    void LoadProcsFromStream(TStream& f);
    bool CheckImageNames() const;
    // The kept-open scene file, opened again by name when it was closed; none
    // (after an error report) when that fails.
    TStream* FileHandle();
    void CloseFileHandle();
    int64_t ObjectPositionInFile() const { return FObjectPositionInFile; }
    bool SceneReady() const { return FSceneReady; }

    // ---- Pictures ----

    int32_t DibCount() const { return int32_t(FDibEntries.size()); }
    TDibEntry* GetDibEntry(int32_t index) const;
    // The picture of entry index, read when needed; none outside the list.
    TDibObject* GetDib(int32_t index);
    virtual TDibObject* Reload(int32_t id);
    int32_t AddDib(std::unique_ptr<TDibObject> dib, const QString& name);
    int32_t InsertDib(std::unique_ptr<TDibObject> dib, int32_t atIndex);
    void AssignDibToObject(TVXObjBase* obj, int32_t id);
    void ReplaceDibEntry(int32_t id, std::unique_ptr<TDibObject> dib);
    int32_t LoadDibMemoToEntry(TODFObj* table, const QString& field, int32_t id);
    void UpdateDibEntry(int32_t id, TDibObject* dib);
    void RemoveDib(int32_t index);
    // The object no longer needs picture entry id; released when nobody else
    // visible holds it.
    virtual void TryRemoveDib(int32_t id, TVXObjBase* obj);
    void CleanDibs();
    // Appends an entry read elsewhere (the file reader).
    void AppendDibEntry(std::unique_ptr<TDibEntry> entry);
    const std::vector<std::unique_ptr<TDibEntry>>& DibEntries() const { return FDibEntries; }

    // What the objects of this scene hold in pictures they make for
    // themselves (a label's text buffer, a bar's drawn track, a loaded bitmap
    // font): one running total for the scene, shared by every such picture
    // while it lives (objects/own_picture.h).
    static constexpr int64_t kMaxObjectPictureBytes = int64_t(512) * 1024 * 1024;
    const std::shared_ptr<TPictureBudget>& ObjectPictures() const { return FObjectPictures; }

    // ---- Sounds ----

    int32_t SoundCount() const { return int32_t(FSoundEntries.size()); }
    TSoundEntry* GetSoundEntry(int32_t index) const;
    // The first entry of that name (ignoring case), or none.
    TSoundEntry* SoundEntryOfName(const QString& name) const;
    void AppendSoundEntry(std::unique_ptr<TSoundEntry> entry);
    const std::vector<std::unique_ptr<TSoundEntry>>& SoundEntries() const { return FSoundEntries; }
    // Queues entry index (or the entry of that name) for obj with event id.
    void PlaySoundItem(int32_t index, TVXObjBase* obj, int32_t id);
    void PlaySoundItem(const QString& name, TVXObjBase* obj, int32_t id);
    // Plays the queue from the last item to the first, then empties it.
    void PlayQueuedSounds();
    TSoundList& SoundQueue() { return *FSounds; }
    TVXSoundManager& SoundManager() { return *FSoundManager; }
    // The scene takes another sound manager (the player's audio).
    void SetSoundManager(std::unique_ptr<TVXSoundManager> manager);
    // Stops obj's sounds (every sound for none).
    void StopSound(TVXObjBase* obj);

    // ---- Scripts ----

    TScriptRunner* ScriptRunner() const { return FScriptRunner; }
    void SetScriptRunner(TScriptRunner* runner) { FScriptRunner = runner; }
    // The scene macro of a code (1-20, 30-39, 61-64), or none.
    TMacroList* SceneMacro(uint8_t code) const;
    void SetSceneMacro(uint8_t code, std::unique_ptr<TMacroList> list);
    // Number of present scene macro lists.
    int32_t SceneMacroCount() const;
    // Runs a scene macro with no object context (event id = code, key macros 0).
    void RunSceneMacro(uint8_t code);
    // The scene's monitor (scene_monitor.h): every path that runs scripts or
    // changes the scene holds it, and background scripts hold it while each
    // of their lines runs.
    TSceneMonitor& Monitor() { return *FMonitor; }
    // From now on this scene uses other's monitor (the player's two scenes
    // share one). Only while no background work runs.
    void ShareMonitor(TVXScene& other) { FMonitor = other.FMonitor; }
    // Calls the host (an event, a scene task for the player, a log line): at
    // once, or from background work posted to the request queue, which the
    // frame loop runs on the user-interface thread. what names the request in
    // the log line of a full queue.
    void ToHost(std::function<void()> call, const QString& what);
    // Runs what background work posted (the player does at every frame).
    int32_t RunHostRequests() { return FHostRequests.RunPosted(); }
    THostRequests& HostRequests() { return FHostRequests; }
    // True on a background thread, where questions that need the host's answer
    // at once (queries, cursors, buffers) cannot be asked: they give their
    // neutral answer, with one log line per scene load.
    bool RefusedInBackground(const char* what);

    // The script layer's state of this scene (made by the script layer on
    // first use; none until then).
    std::unique_ptr<TSceneScriptData> ScriptData;
    TProcedureList& ProcList() { return *FProcList; }
    const TProcedureList& ProcList() const { return *FProcList; }

    // Values the code that runs a script leaves for it.
    double FEventValue1 = 0;
    double FEventValue2 = 0;
    double FEventValue3 = 0;
    QString FEventString;
    TVXObjRef EventObject;
    TVXObjRef CurrentObj;
    int32_t GlobalValue1 = 0;
    int32_t GlobalValue2 = 0;
    int32_t GlobalValue3 = 0;
    TVXObjRef GlobalObject1;
    TVXObjRef GlobalObject2;
    TVXObjRef GlobalObject3;
    TMouseGestureInfo FLastGestureInfo;

    // ---- View ----

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    int32_t ViewWidth() const { return FViewWidth; }
    int32_t ViewHeight() const { return FViewHeight; }
    // Content size; the scroll offset goes back to (0, 0).
    void SetDibAttr(int32_t w, int32_t h);
    // A new view size: visible bounds reset and OnResize runs.
    void SetViewTo(int32_t w, int32_t h);
    void ResetVisibleBounding(const TRectF& r);
    void ScaleScene(float scale);
    void SetDataPath(const QString& path);
    // The part of the view in use, in scene units.
    TRectF VisibleBounds() const { return FVisibleBounds; }
    void SetVisibleBounds(const TRectF& bounds) { FVisibleBounds = bounds; }

    // ---- Focus, pointer, cursor, caret ----

    TVXObjBase* FocusedObj() const { return FFocusObj.Get(); }
    void SetFocus(TVXObjBase* obj);
    // Raises OnFocusedObjMoved (through ToHost).
    void FocusedObjMoved();
    TVXObjRef HotObject;
    TVXObjRef HotContainer;
    TVXObjRef CaptureMouseObj;
    TVXObjRef MouseDownObj;
    // Asks for the pointer cursor to be chosen again (OnCRSReset).
    void ResetCursor();
    int32_t CursorResetCount() const { return FCursorResets; }
    // The scene's one caret. SetFocus hands it to the object that takes the
    // focus switched off, at (0, 0) and at the default height: nothing of
    // the last owner's place or height carries over (not from another field,
    // nor from a scene played before). The new owner then shows it for
    // itself (TVXObjBase::TakeCaret): a text field at its own height and
    // where its text ends; a kind that shows no caret leaves it off.
    TDibCaret& Caret() { return FCaret; }
    const TDibCaret& Caret() const { return FCaret; }
    // The caret is switched on for the object (none: switched off, and
    // nobody owns it), with the given height (pixels; 0 or less keeps the
    // height it has).
    void SetCaretOwner(TVXObjBase* obj, int32_t height);
    TVXObjBase* CaretOwner() const { return FCaretOwner.Get(); }
    // Where the caret stands, in the drawing frame its owner leaves on the
    // canvas (the owner's own pixels for a turned or scaled text field), and
    // the height the owner asked for (pixels).
    void SetCaretPos(int32_t x, int32_t y);
    TPoint CaretPos() const { return {FCaret.X(), FCaret.Y()}; }
    int32_t CaretHeight() const { return FCaret.Height(); }
    // The owner has switched the caret on.
    bool CaretShown() const { return FCaret.FShowCaret && FCaretOwner.Get(); }

    // ---- Action and draw passes, fades and zoom (vx_scene_passes.cpp) ----

    // One action step: deletions, additions, sound check, key pass, every
    // visible object's Action (and, when active, its animations and OnAction),
    // queued z-order moves, queued sounds. Nothing while not ready, working or
    // paused. Inside a script (a nested frame) the deletions, additions and
    // moves wait for the outermost pass. Without a context only the deletion
    // and addition steps run.
    void DoAction(TVXDibContext* context);
    // One drawing: every visible object in view (groups and scroll boxes
    // always), host areas through OnTask, hot frames, the caret, then the
    // fade overlay. Pictures of picture objects out of view are released.
    void DoDraw(TVXDibContext* context);
    // Draws a list bottom first, as the draw pass does the scene's list and a
    // group its members: an object is drawn when visible and in view (groups
    // whatever their rectangle), between its BeforeDraw and Draw scripts; a
    // host area is drawn by the host (OnTask with sender, atDraw and its
    // NameID); top-level containers get their hot frame; the focused caret
    // owner its caret. A picture object out of view gives its picture back.
    void DrawObjects(TVXObjList& list, TVXDibContext& context, TObject* sender, bool topLevel);
    // Fades over the whole view by |delta| percent per drawn frame.
    void FadeIn(int16_t delta, TColor color);
    void FadeOut(int16_t delta, TColor color);
    int16_t FadeDelta() const { return FFadeDelta; }
    int16_t FadeLevel() const { return FCurrentFade; }
    TColor FadeColor() const { return FFadeColor; }
    float Zoom() const { return FZoom; }
    // Below 1 is stored as 1.
    void SetZoom(float value) { FZoom = value < 1 ? 1.0f : value; }
    TPointF ZoomCenter() const { return FZoomCenter; }
    void SetZoomCenter(TPointF value) { FZoomCenter = value; }
    TPointF ZoomOrigin() const { return FZoomOrg; }
    // Where the scene's bitmap goes in the view; sets ZoomOrigin.
    TRectF CalculateDrawRect();
    // Draws the caret for the focused object that owns it (set by the caret's
    // owner); nothing is drawn while unset.
    std::function<void(TVXScene* Sender, TVXDibContext& context)> OnDrawCaret;

    // ---- Input routing, focus and key states (vx_scene_input.cpp) ----

    // Pointer and touch input in view coordinates; with a zoom above 1 the
    // point is mapped to the scene ((P - ZoomOrigin) / Zoom). Objects are
    // asked from the top of the drawing order down; the answer is true when an
    // object took the event. Nothing (false) while paused.
    bool MouseMove(float x, float y);
    bool MouseDown(float x, float y);
    // The capturing object, else the pressed object, else OnMouseUp; both are
    // let go. info (may be none) becomes LastGestureInfo.
    void MouseUp(float x, float y, TMouseGestureInfo* info);
    // Unmapped points; visible objects, active or not; no scene macro.
    bool MouseWheel(int32_t delta, float x, float y);
    bool DoubleClick(float x, float y);
    // A touch remembers the object that took its press in control (a touch
    // item's Control); the scene's pressed object is not changed.
    bool TouchDown(TVXObjRef& control, TPointF pt);
    bool TouchMove(TVXObjRef& control, TPointF pt);
    bool TouchUp(TVXObjRef& control, TPointF pt, TMouseGestureInfo* info);
    // The point as the objects see it.
    TPointF MapPoint(TPointF pt) const;

    // Keys to the focused object; true when consumed (a visible focused object
    // that needs keys, and neither Enter 13 nor Escape 27).
    bool KeyDown(uint16_t key, TShiftState shift);
    // A character to the focused object, else to OnKeyPressed.
    bool KeyPress(QChar key);
    // Virtual keys 1..10 (1 Left, 2 Right, 3 Up, 4 Down, 5 Space, 6 Enter,
    // 7 Escape, 8 Ctrl, 9 Shift, 10 Alt); other ids are ignored.
    void SetKeyState(int32_t keyId, bool down);
    // The next key pass sees the key down, even when it is let go (or never
    // held) before that pass: a quick tap on a key pad lands once.
    void TapKey(int32_t keyId);
    // Runs the key's down or up macro at once.
    void PerformKeyEvent(int32_t keyId, bool down);
    // The key pass of the action pass: up macros of released keys, down
    // macros of held keys (only Enter and Escape in the sub scene or while the
    // focused object takes the control keys).
    void KeyPass();
    void GoBack();
    void CustomKeyboardShown(float vky);
    void CustomKeyboardHidden();
    // The caret colour SetFocus took from the focused object (BlinkColor).
    TColor CaretColor = 0;

    // ---- Operations for scripts (vx_scene_ops.cpp) ----

    // The scene canvas scripts draw and write on: made on first use (high
    // quality, scale 1) at the view size, and made again when the view size
    // changed since.
    TDibCanvas& Canvas();

    // Pen drawing. A background target draws on its own bitmap; the moving
    // kinds move; anything else only moves the pen. Every call leaves the pen
    // at its end point.
    void MoveTo(TVXObjBase* obj, float x, float y);
    void PathTo(TVXObjBase* obj, float x, float y);
    void LineTo(TVXObjBase* obj, float x, float y);
    void BarTo(TVXObjBase* obj, float x, float y);
    void EllipseTo(TVXObjBase* obj, float x, float y);
    void DrawObjectOn(TVXObjBase* obj, TVXObjBase* drawObj, bool useLocal);
    // Width 0 or less becomes 1.
    void SetGraphAttr(TVXObjBase* obj, uint32_t color, int16_t width);
    void SetGraphOpacity(TVXObjBase* obj, int16_t merge);
    // Picture entry id at the pen position, opaque.
    void DrawDibItem(int32_t id);
    // Draws a picture the scene does not hold with its top-left corner at
    // (x, y) on the scene's drawing, fully opaque.
    void DrawPictureAt(const TDibObject* dib, int32_t x, int32_t y);

    // Text in the font of a label, a text field or a bitmap-font object; other
    // objects give 0 or nothing.
    int32_t DATextOut(TVXObjBase* obj, int32_t x, int32_t y, const QString& text);
    int32_t DATextWidth(TVXObjBase* obj, const QString& text);
    int32_t DATextHeight(TVXObjBase* obj, const QString& text);
    // A new picture of the text (one blank before and after) in colour; none
    // for none, an empty 0 x 0 picture for an object that is not a text kind.
    std::unique_ptr<TDibObject> CreateDibFromText(TVXObjBase* obj, const QString& text, uint32_t color);

    // Scrolling: the content offset stays within (ViewWidth - Width)..0 on x
    // and the same on y; every top-level object moves with it; OnScroll runs
    // with the move in EventValue1/2. A scroll box target scrolls itself.
    void Scroll(TVXObjBase* obj, float dx, float dy);
    void ScrollTo(TVXObjBase* obj, float x, float y);
    // Offsets set directly: limited and applied, no macro, no cursor reset.
    void SetPositionX(float value);
    void SetPositionY(float value);
    // Every top-level object moves by pt (locked ones stay).
    void ChangePosition(TPointF pt);

    // Frame ranges of sprites, multi-pose sprites and dialogues.
    void PlayFrames(TVXObjBase* obj, int32_t start, int32_t stop);
    // For a sprite showing a pose, start and stop count within the pose.
    void PlayFramesEx(TVXObjBase* obj, int32_t start, int32_t stop);

    // Lists and tables, dispatched to the kinds.
    QString GetItemText(TVXObjBase* obj, int32_t index) const;
    int32_t GetItemData(TVXObjBase* obj, int32_t index) const;
    int32_t GetItemIcon(TVXObjBase* obj, int32_t index) const;
    int32_t GetItemTrailIcon(TVXObjBase* obj, int32_t index) const;
    void executeClear(TVXObjBase* obj);
    void executeDeleteItem(TVXObjBase* obj, int32_t index);
    void executeAddItem(TVXObjBase* obj, const QString& text, int32_t data);
    // The table writes answer false (after a log line) when the file refused
    // or failed the write; a target that is not an open table answers false.
    bool executeAppendBlank(TVXObjBase* obj);
    bool executeInsertBlank(TVXObjBase* obj);
    bool executeFlush(TVXObjBase* obj);
    void executeSort(TVXObjBase* obj);
    void executeEnableItem(TVXObjBase* obj, const QString& itemName, bool enabled);
    uint8_t GetODFFieldInfo(TVXObjBase* obj, const QString& name, double& value, QString& text);
    void SetODFFieldInfo(TVXObjBase* obj, const QString& name, int32_t value, const QString& text);

    // Sounds. PlaySoundItem (queued) is declared with the sound entries.
    int32_t GetSoundName(const QString& name) const;
    bool QueueSoundItem(int32_t index, TVXObjBase* owner, int32_t id);
    // Plays the entry at once.
    void PlayMSSoundItem(TVXObjBase* obj, int32_t id, int32_t index, bool loop);
    void PlayMSSoundItem(TVXObjBase* obj, int32_t id, const QString& name, bool loop);
    void PlaySoundData(const QByteArray& data, TVXObjBase* obj, int32_t id);
    void StopMSSound();
    // A sound player stops itself; another object's sounds stop; none: all.
    void StopSoundOf(TVXObjBase* obj);
    void SetSoundVolume(TVXObjBase* obj, int32_t id, float volume);
    // The file-name part of file, looked up in the scene folder and then the
    // data folder (letter case ignored); nothing plays when it is in neither,
    // or is larger than kMaxSoundFileSize (one log line).
    bool PlaySoundFile(const QString& file, bool loop, TVXObjBase* obj, int32_t id);
    void StopSoundFile() {}
    static constexpr int64_t kMaxSoundFileSize = 256LL * 1024 * 1024;
    // The sound manager's notifications, bound by the constructor.
    void SoundEnded(TVXObjBase* obj, int32_t id);
    void ObjPlayed(TVXObjBase* obj, int32_t id);
    void ObjStop(TVXObjBase* obj, int32_t id);
    void BindSoundNotifications();
    // Editing the sound list.
    TSoundEntry* AddSound(QByteArray bytes);
    TSoundEntry* InsertSound(QByteArray bytes, int32_t atIndex);
    // Outside the list (the first up, the last down) nothing changes.
    void MoveSoundItemUp(int32_t index);
    void MoveSoundItemDown(int32_t index);
    // Top-level groups and dialogues renumber their sound references.
    void RemoveSound(int32_t index);

    // The drawn cursor, through the host's events.
    void OnOffCursor(bool visible);
    bool CursorVisible() const;
    int32_t CursorCount() const;
    int32_t AddCursor(int32_t dibId, int32_t frameCount, int32_t speed, int32_t hotX, int32_t hotY);
    void ReplaceCursor(int32_t id, int32_t dibId, int32_t frameCount, int32_t speed, int32_t hotX, int32_t hotY);

    // Application data and queries.
    void SetAppData(int32_t appId, int32_t appValue);
    int32_t SetAppDataEx(int32_t appId, int32_t appValue);
    void SetAppString(int32_t appId, const QString& appStr);
    double QueryValue(const QString& id) const;
    QString QueryString(const QString& id) const;
    // The host's buffer joins the scene's handle table; the new handle, or 0.
    int32_t RequireBuffer(int32_t id, int32_t data);

    // A folder below the content folders becomes the scene folder (with a
    // trailing '/'); absolute names, names leaving the content folders and
    // folders that do not exist are refused with one log line. True when set.
    bool ChangeScenePath(const QString& path);
    // A procedure from its declaration ("Sub Name", "Function Name (a Number,
    // b String) : String"); none, with a log line, for a declaration that
    // does not read.
    TProcedureInfo* AddProcedure(const QString& declare);
    TProcedureInfo* InsertProcedure(const QString& declare, int32_t atIndex);

    // Cursor events (the player's drawn cursor answers them).
    std::function<void(TObject* Sender, bool Visible)> OnCRSShow;
    std::function<bool(TObject* Sender)> OnCRSVisible;
    std::function<int32_t(TObject* Sender)> OnCRSCount;
    std::function<void(TObject* Sender, TDibObject* Dib, int32_t FrameCount, int32_t Speed, int32_t HotX,
        int32_t HotY, int32_t& ID)>
        OnCRSAdd;
    std::function<void(TObject* Sender, int32_t ID, TDibObject* Dib, int32_t FrameCount, int32_t Speed, int32_t HotX,
        int32_t HotY)>
        OnCRSReplace;
    // Host queries; the value starts at 0 and the text empty.
    std::function<void(TObject* Sender, const QString& ID, double& Value)> OnQueryValue;
    std::function<void(TObject* Sender, const QString& ID, QString& Value)> OnQueryString;
    // The host hands over a buffer (empty: none).
    TVXSceneRequireBuffer OnRequireBuffer;

    // ---- State ----

    TVXPlayerAbstract* Player = nullptr;
    // Exercise mark pictures the host hands to the scene (not owned; none:
    // the exercise kinds draw their own): status and tick boxes (frames: empty,
    // two marks, wrong), option boxes (not chosen, chosen, wrong), connection
    // knobs (not joined, joined) and the wrong mark.
    TDEXImage* BitmapCheck = nullptr;
    TDEXImage* BitmapQA = nullptr;
    TDEXImage* BitmapConnect = nullptr;
    TDEXImage* BitmapWrong = nullptr;
    bool Designing = false;
    bool Debugging = false;
    bool EnableExecuteCode = false;
    bool EnableSetAttr = true;
    bool NeedDrawNow = true;
    bool DisableAutoDrawing = false;
    bool NoKeyboardProcess = false;
    bool FWorking = false;
    bool AlwaysLoadDibIntoMemory = false;
    bool AlwaysLoadSoundIntoMemory = false;
    bool EnableSizeX = false;
    bool EnableSizeY = false;
    bool ThisIsSubScene = false;
    bool SubSceneBelow = false;
    bool IsPhone = false;
    TVXScene* MainScene = nullptr;
    // Scroll offset of the content, never positive.
    float PositionX = 0;
    float PositionY = 0;
    // Added to picture indexes of object records while importing.
    int32_t FOffsetDibID = 0;
    int32_t FOffsetSoundID = 0;
    TDibFont* Font = nullptr;
    QString SceneFilename;
    QString RealSceneFilename;
    QString DataPath;
    QString CharacterPath;
    QString ScenePath;
    QString SceneToImport;
    QString ErrorInfo;
    // The designer's notes block, written back unchanged.
    QByteArray Notes;
    // Pen of the script drawing operations.
    float GraphX = 0;
    float GraphY = 0;
    uint32_t GraphColor = 0;
    int16_t GraphWidth = 1;
    int16_t GraphOpacity = 100;
    std::array<bool, 10> KeyStates {};
    std::array<bool, 10> KeyBuffer {};
    // Keys tapped since the last key pass; that pass takes them as down.
    std::array<bool, 10> KeyTaps {};
    int16_t FFadeDelta = 0;
    int16_t FCurrentFade = 0;
    float FZoom = 1;
    TPointF FZoomCenter;
    TPointF FZoomOrg;

    // ---- Events (never raised when unassigned) ----

    std::function<void(TObject* Sender)> OnClose;
    std::function<void(TObject* Sender, int32_t Max, int32_t Position)> OnProgress;
    std::function<void(TObject* Sender, QString& scenePath)> OnGetScenePath;
    TVeltoErrorEvent OnError;
    TVXSceneLogEvent OnLog;
    // A script's user event (RaiseEvent) and string event (RaiseString) for
    // the host; Obj is the line's target or none.
    TVXUserEvent OnUserEvent;
    TVXStringEvent OnStringEvent;
    std::function<void(TObject* Sender, TVXObjBase* obj)> OnDrop;
    // For a host of its own; the scene itself raises no numbered event.
    TAnimatorEvent OnEvent;
    // Image-map (tracker) objects of the scene: a region was tapped
    // (OnHottrack) / the pointer moved over a region (OnTrack). Sender: the
    // tracker object.
    TAnimatorHotrackEvent OnHottrack;
    TAnimatorHotrackEvent OnTrack;
    std::function<void(TObject* Sender, TAnimatorTask task, int16_t id, TVXObjBase* obj)> OnTask;
    // Pointer events of host areas (kind 255): id is the area's NameID; the
    // handler sets Processed when it took the event.
    std::function<void(TObject* Sender, TMouseTask MouseTask, int16_t ID, TVXObjBase* Obj, bool& Processed)> OnMouseEvent;
    std::function<void(TObject* Sender)> OnSetFocus;
    std::function<void(TObject* Sender)> OnCRSReset;
    // Raised when the focused object that takes keys moved.
    std::function<void(TVXScene* Sender)> OnFocusedObjMoved;

private:
    void ReportLoadError(const QString& message);
    // Reads count scene macro records; importing merges them into the filled slots.
    void ReadSceneMacros(TStream& f, int32_t count, bool importing);
    void WriteSceneMacros(TStream& f) const;
    // The body after the header; answers the view size read. Raises on a damaged file.
    TSize ReadBody(TStream& f, uint32_t version);
    void WriteScene(TStream& f);
    void RemoveFromList(TVXObjBase* obj);
    std::unique_ptr<TMacroList>* MacroSlot(uint8_t code);
    // Frees a scene macro, or keeps it until the outermost script run ends.
    void RetireMacro(std::unique_ptr<TMacroList> list);
    void LinkParentsIn(TVXObjList& list, int32_t depth);
    std::unique_ptr<TMacroList> ReadSceneMacroList(TStream& f);
    std::unique_ptr<TMacroList> CompileSceneText(const QString& text) const;
    // The import list's scenes merged into this one.
    void ImportListed();
    // Starts counting objects read from those the scene holds.
    void CountObjectsHeld();

    TVXObjList FObjects;
    std::vector<TVXObjRef> FDeleteds;
    std::vector<TObjMoveInfo> MoveObjects;
    std::vector<TObjAddInfo> AddedObjects;
    std::vector<std::unique_ptr<TDibEntry>> FDibEntries;
    std::vector<std::unique_ptr<TSoundEntry>> FSoundEntries;
    std::unique_ptr<TSoundList> FSounds;
    std::unique_ptr<TVXSoundManager> FSoundManager;
    std::unique_ptr<TStream> FFileHandle;
    int64_t FObjectPositionInFile = 0;
    // Where the memory copy being read starts in its file, and that file's
    // name: refusals name file offsets.
    int64_t FCopyOffset = 0;
    QString FReadingFile;
    std::array<std::unique_ptr<TMacroList>, 10> macroDownKeys;
    std::array<std::unique_ptr<TMacroList>, 10> macroUpKeys;
    // The named scene macros by code: 30-39 at 0-9, 61-64 at 10-13.
    std::array<std::unique_ptr<TMacroList>, 14> FNamedMacros;
    std::unique_ptr<TProcedureList> FProcList;
    std::shared_ptr<TPictureBudget> FObjectPictures;
    std::vector<std::unique_ptr<TMacroList>> FRetiredMacros;
    TScriptRunner* FScriptRunner = nullptr;
    std::shared_ptr<TSceneMonitor> FMonitor = std::make_shared<TSceneMonitor>();
    THostRequests FHostRequests;
    bool FBackgroundRefusalLogged = false;
    TVXObjRef FFocusObj;
    TVXObjRef FCaretOwner;
    TDibCaret FCaret;
    TRectF FVisibleBounds;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FViewWidth = 0;
    int32_t FViewHeight = 0;
    int32_t FCursorResets = 0;
    int32_t FRunDepth = 0;
    int32_t FReadDepth = 0;
    // Objects read by the load or import under way (an import starts from
    // those the scene holds).
    int32_t FObjectsRead = 0;
    bool FSceneReady = false;
    // Background runs read it before they take the monitor.
    std::atomic<bool> FPlaying {false};
    bool FPaused = false;
    TAnimatorState FControlState = TAnimatorState::anisOK;

    // State of the passes (vx_scene_passes.cpp).
    TColor FFadeColor = 0;
    // Nesting of the action pass (a script running a whole frame).
    int32_t FActionDepth = 0;

    // State of the input routing (vx_scene_input.cpp).
    // A press at p (in scene units) offered from the top object down; the
    // object that took it, or none (the scene's OnMouseDown then runs).
    TVXObjBase* PressFromTop(TPointF p);

    // State of the script operations (vx_scene_ops.cpp).
    struct TCanvasDeleter {
        void operator()(TDibCanvas* canvas) const;
    };
    std::unique_ptr<TDibCanvas, TCanvasDeleter> FCanvas;

    friend class TVXSceneReadNesting;
};

} // namespace mirelo
