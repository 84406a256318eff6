#pragma once

// TVXViewer: the control of our own control tree that shows a player. It owns
// the player, paints the player's scene bitmap stretched over its whole
// rectangle (no letterboxing; moved up by the keyboard offset while a
// keyboard covers the focused object), turns mouse, gesture and key input into
// player calls, maps keys and the on-screen control buttons to the ten scene
// key ids, asks for a keyboard when an object that takes text gets the focus,
// saves snapshots, and passes the player's events on to its host. Without a
// keyboard of the host's own (UseCustomKeyboard) it shows the built-in one
// (engine/krv_keyboard.h) on its window, whose key clicks arrive here as keys.
//
// The viewer reaches the player only through IVXViewerPlayer, so that the
// program can hand it the real player and tests a recording one. Points handed
// to the player are in control coordinates with the keyboard offset taken out;
// the player divides them by its scale.
//
// Key codes arriving at KeyDown/KeyUp are the virtual-key numbers of the
// control tree (platform/control.h vk::, made from Qt keys by the window); the
// viewer maps them to scene key ids with one table, ViewerKeyId.
//
// User-interface thread only.

#include "engine/vx_player.h"
#include "engine/vx_touch.h"
#include "engine/vx_types.h"
#include "platform/control.h"
#include "platform/types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QDateTime;

namespace mirelo {

class TBitmap;
class TDEXImage;
class TVXObjBase;
class TVXScene;
class TVKStateChangeMessage;

// Scene key ids (1 Left ... 10 Alt).
namespace ViewerKey {
inline constexpr int32_t Left = 1, Right = 2, Up = 3, Down = 4, Space = 5, Enter = 6, Escape = 7, Ctrl = 8,
                         Shift = 9, Alt = 10;
} // namespace ViewerKey

// Virtual-key numbers the viewer treats specially besides the mapped ones.
namespace ViewerVk {
inline constexpr uint16_t HardwareBack = 137;
inline constexpr uint16_t VolumeDown = 174;
inline constexpr uint16_t VolumeUp = 175;
} // namespace ViewerVk

// The scene key id of a virtual-key number (Enter 13 -> 6, Shift 16 -> 9,
// Ctrl 17 -> 8, Alt 18 -> 10, Escape 27 -> 7, Space 32 -> 5, Left 37 -> 1,
// Up 38 -> 3, Right 39 -> 2, Down 40 -> 4); 0 for every other key.
int32_t ViewerKeyId(uint16_t key);

// The player as the viewer drives it. Points are control coordinates.
class IVXViewerPlayer : public TObject {
public:
    virtual ~IVXViewerPlayer() = default;

    virtual int32_t LoadFromFile(const QString& file) = 0; // 0 on success
    virtual bool Active() const = 0;
    virtual void SetActive(bool value) = 0;
    virtual bool Pausing() const = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Clean() = 0;
    virtual void Close() = 0;
    virtual void SetUseDibCursor(bool value) = 0;
    // Exercise mark pictures for both scenes (not owned).
    virtual void SetMarkPictures(TDEXImage* check, TDEXImage* qa, TDEXImage* connect, TDEXImage* wrong) {}

    // The main scene (null before one is made) and the bitmap all scenes draw
    // into (null or empty before the first frame).
    virtual TVXScene* MainScene() const = 0;
    virtual TVXScene* SubScene() const = 0;
    virtual const TBitmap* SceneBitmap() const = 0;
    // The scenes' monitor, held by the viewer while it reads the scenes or
    // their picture; none for a player without one.
    virtual TSceneMonitor* Monitor() const { return nullptr; }
    // Control pixels per scene unit on each axis.
    virtual TPointF SceneScale() const = 0;
    // The viewer's size changed / it moved.
    virtual void ControlResize() = 0;
    virtual void ResetVisibleBounding() = 0;

    // Pointer input; true when a scene took the press.
    virtual bool GestureDown(TPointF p) = 0;
    virtual void GestureMove(TPointF p) = 0;
    virtual void GestureUp(TPointF p, const TMouseGestureInfo& info) = 0;
    // One finger of a touch (a slot of the touch tracker).
    virtual void TouchDown(TVXTouchItem* item, TPointF p) = 0;
    virtual void TouchMove(TVXTouchItem* item, TPointF p) = 0;
    virtual void TouchUp(TVXTouchItem* item, TPointF p, TMouseGestureInfo& info) = 0;
    virtual void DoubleClick() = 0;
    virtual void MouseWheel(int32_t delta) = 0;
    // Keys: a key without a character, a typed character.
    virtual void KeyDown(uint16_t key, TShiftState shift) = 0;
    virtual void KeyPress(QChar key) = 0;
    // Key ids 1 to 10 of the main scene; PerformKeyEvent runs the key macro once.
    virtual void SetKeyState(int32_t keyId, bool down) = 0;
    virtual void PerformKeyEvent(int32_t keyId, bool down) = 0;
    virtual void GoBack() = 0;
    virtual bool CanGoBack() const = 0;
    // Application data for the main scene's OnApp script, at once;
    // SetAppDataEx answers what the script left.
    virtual void SetAppData(int32_t id, int32_t value) {}
    virtual int32_t SetAppDataEx(int32_t id, int32_t value) { return 0; }
    virtual void SetAppString(int32_t id, const QString& text) {}
    // The same for the sub scene.
    virtual void SetSubAppData(int32_t id, int32_t value) {}
    virtual void SetSubAppString(int32_t id, const QString& text) {}
    // Folders of the player's scenes.
    virtual void SetDataPath(const QString& path) {}
    virtual void SetScenePath(const QString& path) {}
    virtual void SetCharacterPath(const QString& path) {}

    // Events the viewer binds (Sender: the player unless said otherwise).
    std::function<void(TObject* Sender, TVXObjBase* focusedObj)> OnFocusChanged;
    std::function<void(TObject* Sender)> OnFinishInit;
    TVeltoErrorEvent OnError;
    std::function<void(TObject* Sender, const QString& sceneFile, bool& canLoad)> OnPrepareLoad;
    std::function<void(TObject* Sender, const QString& sceneFile)> OnLoaded;
    std::function<void(TObject* Sender)> OnSceneClosed;
    std::function<void(TObject* Sender)> OnFocusedObjMoved;
    TVXSceneLogEvent OnLog;
    // Sender: the raising scene.
    TVXUserEvent OnUserEvent;
    TVXStringEvent OnStringEvent;
    std::function<void(TObject* Sender, const QString& ID, double& Value)> OnQueryValue;
    std::function<void(TObject* Sender, const QString& ID, QString& Value)> OnQueryString;
    // A scene asks the host for a data buffer; Sender: the asking scene.
    TVXSceneRequireBuffer OnRequireBuffer;
    // A main-scene load started (finished false) or ended.
    std::function<void(TObject* Sender, bool finished)> OnLoading;
    // How far a main-scene load has come: position steps of max.
    std::function<void(TObject* Sender, int32_t Max, int32_t Position)> OnLoadingProgress;
};

class TVXViewer;

// The viewer's own player: a TVXPlayer behind IVXViewerPlayer, and the view
// that player talks to (the viewer's size, position, repaints and pointer
// shape).
class TVXViewerPlayer final : public IVXViewerPlayer, public IVXPlayerView {
public:
    explicit TVXViewerPlayer(TVXViewer& viewer);
    ~TVXViewerPlayer() override;

    TVXPlayer& Player() { return *FPlayer; }

    int32_t LoadFromFile(const QString& file) override { return FPlayer->LoadFromFile(file); }
    bool Active() const override { return FPlayer->Active(); }
    void SetActive(bool value) override;
    bool Pausing() const override { return FPlayer->Pausing(); }
    void Pause() override { FPlayer->Pause(); }
    void Resume() override { FPlayer->Resume(); }
    void Clean() override { FPlayer->Clean(); }
    void Close() override;
    void SetUseDibCursor(bool value) override { FPlayer->SetUseDibCursor(value); }
    void SetMarkPictures(TDEXImage* check, TDEXImage* qa, TDEXImage* connect, TDEXImage* wrong) override
    {
        FPlayer->BitmapCheck = check;
        FPlayer->BitmapQA = qa;
        FPlayer->BitmapConnect = connect;
        FPlayer->BitmapWrong = wrong;
    }
    TVXScene* MainScene() const override { return &FPlayer->MainScene(); }
    TVXScene* SubScene() const override { return &FPlayer->SubScene(); }
    TSceneMonitor* Monitor() const override { return &FPlayer->MainScene().Monitor(); }
    const TBitmap* SceneBitmap() const override;
    TPointF SceneScale() const override { return { float(FPlayer->ScaleX()), float(FPlayer->ScaleY()) }; }
    void ControlResize() override { FPlayer->ControlResize(); }
    void ResetVisibleBounding() override { FPlayer->ResetVisibleBounding(); }
    bool GestureDown(TPointF p) override { return FPlayer->GestureDown(p); }
    void GestureMove(TPointF p) override { FPlayer->GestureMove(p); }
    void GestureUp(TPointF p, const TMouseGestureInfo& info) override;
    void TouchDown(TVXTouchItem* item, TPointF p) override { FPlayer->TouchDown(item, p); }
    void TouchMove(TVXTouchItem* item, TPointF p) override { FPlayer->TouchMove(item, p); }
    void TouchUp(TVXTouchItem* item, TPointF p, TMouseGestureInfo& info) override { FPlayer->TouchUp(item, p, info); }
    void DoubleClick() override { FPlayer->DoubleClick(); }
    void MouseWheel(int32_t delta) override { FPlayer->MouseWheel(delta); }
    void KeyDown(uint16_t key, TShiftState shift) override { FPlayer->KeyDown(key, shift); }
    void KeyPress(QChar key) override { FPlayer->KeyPress(key); }
    void SetKeyState(int32_t keyId, bool down) override { FPlayer->SetKeyState(keyId, down); }
    void PerformKeyEvent(int32_t keyId, bool down) override { FPlayer->PerformKeyEvent(keyId, down); }
    void GoBack() override { FPlayer->GoBack(); }
    bool CanGoBack() const override { return FPlayer->CanGoBack(); }
    void SetAppData(int32_t id, int32_t value) override;
    int32_t SetAppDataEx(int32_t id, int32_t value) override;
    void SetAppString(int32_t id, const QString& text) override;
    void SetSubAppData(int32_t id, int32_t value) override { FPlayer->SetSubAppData(id, value); }
    void SetSubAppString(int32_t id, const QString& text) override { FPlayer->SetSubAppString(id, text); }
    void SetDataPath(const QString& path) override { FPlayer->SetDataPath(path); }
    void SetScenePath(const QString& path) override { FPlayer->SetScenePath(path); }
    void SetCharacterPath(const QString& path) override { FPlayer->SetCharacterPath(path); }

    // IVXPlayerView
    double ViewWidth() const override;
    double ViewHeight() const override;
    TPointF ViewPosition() const override;
    TRectF ParentRect() const override;
    void RequestRepaint() override;
    void SetSystemCursor(TPlayerSystemCursor cursor) override;
    void Loading(bool finished) override;
    void LoadingProgress(int32_t max, int32_t position) override;

private:
    TVXViewer& FViewer;
    std::unique_ptr<TVXPlayer> FPlayer;
};

// How the viewer places itself in its parent: None keeps the bounds it is
// given; Fit makes it as large as fits in the parent with its proportions
// kept, centred (at the top with ForceFitTop), and does it again whenever the
// parent's size changes.
enum class TViewerAlign : uint8_t { None, Fit };

class TVXViewer : public TControl {
public:
    // Makes the player when one is first needed; without a factory the viewer
    // makes a TVXViewerPlayer.
    using TPlayerFactory = std::function<std::unique_ptr<IVXViewerPlayer>(TVXViewer& viewer)>;

    explicit TVXViewer(TComponent* owner = nullptr);
    ~TVXViewer() override;

    TPlayerFactory PlayerFactory;

    // ---- properties ----

    QString StartSceneName;
    // Folder of StartSceneName (OpenFile).
    QString AliasFolder;
    bool AutoNavigate = false;
    // Stored with the viewer; nothing reads it.
    bool AlwaysShowKeyboard = false;
    // With Align Fit, the viewer stays at the top of its parent.
    bool ForceFitTop = true;
    TViewerAlign Align() const { return FAlign; }
    // Setting Fit lays the viewer out in its parent at once.
    void SetAlign(TViewerAlign value);
    // Lays the viewer out in its parent by Align (done by itself when it
    // joins a parent or the parent's size changes); nothing with None or
    // without a parent.
    void Realign();
    // With ForceFitTop and Align Fit: the viewer's top edge at the parent's.
    void FitTop();
    bool UseSmallKeyboard = true;
    // Ask the host for its own keyboard (OnCustomKeyboardShow/Hide) instead
    // of showing the built-in one (engine/krv_keyboard.h).
    bool UseCustomKeyboard = false;
    bool UseDibCursor() const { return FUseDibCursor; }
    void SetUseDibCursor(bool value);
    // Exercise mark pictures (not owned) the player hands to its scenes when
    // a scene is loaded or played; none: the exercise objects draw their own.
    TDEXImage* BitmapCheck = nullptr;
    TDEXImage* BitmapQA = nullptr;
    TDEXImage* BitmapConnect = nullptr;
    TDEXImage* BitmapWrong = nullptr;
    bool MultiTouchEnabled() const { return FMultiTouchEnabled; }
    void SetMultiTouchEnabled(bool value);
    // Touches from the host: with MultiTouchEnabled and an active player they
    // go to the touch tracker, whose fingers reach the player. The control
    // tree's own touch events come here too.
    void HandleMultiTouch(const std::vector<TTouchPoint>& touches, TTouchAction action);
    TVXTouchManager& TouchManager() { return *FTouchManager; }

    // On-screen control buttons (not owned; cleared when freed).
    enum class TControlButton { Space, Left, Right, Up, Down, Ctrl, Shift, JumpLeft, JumpRight };
    static constexpr int32_t ControlButtonCount = 9;
    void SetControlButton(TControlButton which, TControl* button);
    TControl* ControlButton(TControlButton which) const { return FButtons[size_t(which)]; }
    // The Ctrl button latches: a release while it is held down keeps key 8 down
    // until the next press of the button or the release of the Ctrl key.
    bool CtrlButtonStaysPressed = false;
    bool CtrlLatched() const { return FCtrlLatched; }

    // Repainted after every paint of the viewer.
    TControl* SubDisplay = nullptr;

    IVXViewerPlayer* Player() const { return FPlayer.get(); }
    bool Playing() const;
    bool Pausing() const;
    int32_t ViewWidth() const;
    int32_t ViewHeight() const;
    // The vertical offset the scene picture is painted at (0 or negative).
    float VKScroll() const { return FVKScroll; }

    // ---- operations ----

    void CreatePlayer();
    // False without a folder or with an empty StartSceneName.
    bool OpenFile();
    // False without a player, for a missing file or when the player fails.
    bool LoadFromFile(const QString& file);
    void Play();
    void Stop();
    void Pause();
    void Resume();
    void Clean();
    void Close();
    void CheckResize();
    void KillFocus();
    void GoBack();
    bool CanGoBack() const;
    // A keyboard covers the screen rectangle (absolute window coordinates here).
    void KeyboardShown(const TRect& keyboardBounds);
    void KeyboardHidden() { SetVKScroll(0); }
    // The host's own keyboard (UseCustomKeyboard) has arrived on the screen /
    // is gone: when it covers the viewer's lower part, the main scene learns
    // how much of the viewer stays visible above it, in scene units.
    void CustomKeyboardShown(const TControl& keyboard);
    void CustomKeyboardHidden();

    // Application data and texts for the main scene (SetSub...: the sub
    // scene), at once; SetAppDataEx answers 0 without a player.
    void SetAppData(int32_t id, int32_t value);
    int32_t SetAppDataEx(int32_t id, int32_t value);
    void SetAppString(int32_t id, const QString& text);
    void SetSubAppData(int32_t id, int32_t value);
    void SetSubAppString(int32_t id, const QString& text);
    // Folders of the player's scenes (nothing without a player).
    void SetDataPath(const QString& path);
    void SetScenePath(const QString& path);
    void SetCharacterPath(const QString& path);
    // Makes each assigned control button visible exactly when the main scene
    // has a key macro for its key(s).
    void UpdateControlButtons();
    // Saves the main scene's bitmap as a JPEG (quality 90) in folder: the name
    // part of name without extension, the time stamp, ".jpg". Answers the file
    // written, empty on failure. An empty folder means the user's pictures folder.
    QString Snapshot(const QString& name, const QString& folder = {});
    // yyyyMMddhhmmsszzz of the time.
    static QString TimeStampText(const QDateTime& time);

    // The focused object's rectangle in absolute window coordinates.
    TRectF FocusedObjectScreenRect() const;
    // Holds the player's monitor (nothing without a player or monitor).
    std::unique_lock<TSceneMonitor> LockScenes() const;

    // ---- events (Sender: the viewer unless said otherwise) ----

    std::function<void(TObject* Sender, const QString& sceneFile)> OnLoaded;
    std::function<void(TObject* Sender, const QString& sceneFile, bool& canLoad)> OnPrepareLoad;
    std::function<void(TObject* Sender)> OnSceneClosed;
    std::function<void(TObject* Sender)> OnFinishInit;
    // A script's user and string events; Sender: the raising scene.
    TVXUserEvent OnUserEvent;
    TVXStringEvent OnStringEvent;
    // A scene asks the host for a number or a text by name.
    std::function<void(TObject* Sender, const QString& ID, double& Value)> OnQueryValue;
    std::function<void(TObject* Sender, const QString& ID, QString& Value)> OnQueryString;
    // A main-scene load started (finished false) or ended.
    std::function<void(TObject* Sender, bool finished)> OnLoading;
    // How far a main-scene load (the host's or a script's) has come.
    std::function<void(TObject* Sender, int32_t Max, int32_t Position)> OnLoadingProgress;
    // A scene asks the host for a data buffer (set at Play); Sender: the
    // asking scene. The bytes join the scene's handle table.
    TVXSceneRequireBuffer OnRequireBuffer;
    std::function<void(TObject* Sender, bool isNumber)> OnCustomKeyboardShow;
    std::function<void(TObject* Sender)> OnCustomKeyboardHide;
    TVeltoErrorEvent OnError;
    TVXSceneLogEvent OnLog;

    // ---- control overrides ----

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) override;
    void Touch(const std::vector<TTouchPoint>& Touches, TTouchAction Action) override;
    void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;
    // Text an input method composed (Vietnamese typing through the system's
    // input method): each committed character reaches the scene as a typed
    // key; the text still being composed is not shown.
    void InputMethodText(const QString& commit, const QString& preedit) override;
    void DoEnter() override;
    void DoExit() override;

    // Keyboard requests: 0 hide, 1 letters, 2 numbers, 3 phone. Without
    // UseCustomKeyboard the built-in keyboard slides in on the viewer's window.
    void RequestKeyboard(int32_t mode, bool small);
    bool KeyboardWanted() const;
    // Edge zones are this wide (control units).
    static constexpr float NavigateZone = 88;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Paint(TCanvas& canvas) override;
    void Resize() override;
    // Wherever the viewer is put: back to the top (FitTop), and the scenes
    // learn which part of them shows.
    void Move() override;
    void ParentResized() override;
    void ParentChanged() override;

private:
    void SetVKScroll(float value);
    // A finger's place as the player takes it: the keyboard offset taken out.
    TPointF FingerPoint(const TVXTouchItem& item) const;
    void TouchItemDown(TVXTouchItem* item);
    void TouchItemMove(TVXTouchItem* item);
    void TouchItemUp(TVXTouchItem* item);
    // Ends the recognizer's gesture at p and gives what it saw.
    TMouseGestureInfo GestureInfoOnRelease(TPointF p);
    void NavigateDown(float x);
    void NavigateUp();
    void NavigateSwipe(float vx, float vy);
    void BindControlButtons();
    void ButtonPress(TControlButton which, bool down);
    void DoPlayerFocusChanged(TVXObjBase* focusedObj);
    void DoPlayerLoaded(const QString& sceneFile);
    void CheckKeyboardOnEnter();
    // The built-in keyboard was shown on or taken from a window.
    void VKStateChanged(const TVKStateChangeMessage& message);

    std::unique_ptr<IVXViewerPlayer> FPlayer;
    std::array<TControl*, ControlButtonCount> FButtons {};
    bool FUseDibCursor = false;
    bool FMultiTouchEnabled = false;
    TViewerAlign FAlign = TViewerAlign::None;
    // 0 none, 1 left zone pressed, 2 right zone pressed.
    uint8_t FNavigating = 0;
    bool FLeftDown = false;
    std::unique_ptr<TVXTouchManager> FTouchManager;
    bool FCtrlLatched = false;
    float FVKScroll = 0;
    int32_t FVKSubscription = 0;
    // Inside Move (FitTop moves the viewer again).
    bool FMoving = false;
};

} // namespace mirelo
