/*
 * Hosts a scene player inside a control: draws the player's scene bitmap, feeds it mouse, touch,
 * key and on-screen button input, and keeps the focused scene object clear of the virtual
 * keyboard. TVXViewer creates its player on demand, through PlayerFactory or as a TVXViewerPlayer,
 * which wraps an inner TVXPlayer, answers its size and position queries from the viewer, and
 * re-raises its events. Play hands the viewer's handlers and bitmaps to the player, binds the
 * buttons and activates it; Close clears those handlers before closing. FVKScroll is shared state:
 * Paint shifts the picture by it and every input point is shifted back by it before reaching the
 * player. Reads of the scenes are taken under LockScenes, the player's scene monitor.
 */
#include "engine/vx_viewer.h"

#include "engine/engine_log.h"
#include "engine/krv_keyboard.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "graphics/gesture_recognizer.h"
#include "graphics/vx_context.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/files.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Virtual-key numbers and the scene key ids they hold.
struct TKeyIdEntry {
    // Virtual-key number as KeyDown and KeyUp receive it.
    uint16_t Key;
    // Scene key id that ViewerKeyId returns for a matching Key.
    int32_t Id;
};
// Searched in order and the first match wins; a key not listed gives 0, which KeyDown and KeyUp
// take as "no key state to change".
constexpr std::array<TKeyIdEntry, 10> kKeyIds { {
    { vk::Return, ViewerKey::Enter },
    { vk::Shift, ViewerKey::Shift },
    { vk::Control, ViewerKey::Ctrl },
    { vk::Menu, ViewerKey::Alt },
    { vk::Escape, ViewerKey::Escape },
    { vk::Space, ViewerKey::Space },
    { vk::Left, ViewerKey::Left },
    { vk::Up, ViewerKey::Up },
    { vk::Right, ViewerKey::Right },
    { vk::Down, ViewerKey::Down },
} };

// The key ids each control button holds, in the order they go down (and up).
struct TButtonKeys {
    int32_t First;
    int32_t Second; // 0: none
};
// Indexed by the TControlButton value, so the rows must keep that enum's order: ButtonPress and
// UpdateControlButtons both read kButtonKeys[size_t(which)]. A jump button presses two keys, e.g.
// JumpLeft sets Left then Up down, and on release Left then Up up.
constexpr std::array<TButtonKeys, TVXViewer::ControlButtonCount> kButtonKeys { {
    { ViewerKey::Space, 0 }, // Space
    { ViewerKey::Left, 0 }, // Left
    { ViewerKey::Right, 0 }, // Right
    { ViewerKey::Up, 0 }, // Up
    { ViewerKey::Down, 0 }, // Down
    { ViewerKey::Ctrl, 0 }, // Ctrl
    { ViewerKey::Shift, 0 }, // Shift
    { ViewerKey::Left, ViewerKey::Up }, // JumpLeft
    { ViewerKey::Right, ViewerKey::Up }, // JumpRight
} };

// A key's down macro sits at its id and its up macro 10 slots above it, both narrowed to a byte;
// the key counts as handled when the scene holds a macro in that slot.
bool HasKeyMacro(const TVXScene& scene, int32_t keyId, bool down)
{
    return scene.SceneMacro(uint8_t(down ? keyId : keyId + 10)) != nullptr;
}

} // namespace

// ---- the viewer's own player ----------------------------------------------

TVXViewerPlayer::TVXViewerPlayer(TVXViewer& viewer)
    : FViewer(viewer)
    , FPlayer(std::make_unique<TVXPlayer>())
{
    // The inner player asks this wrapper for the view size, position, parent rectangle and
    // repaints; the destructor clears the link again.
    FPlayer->SetViewer(this);
    // Handlers are read when the event fires, so they may be set after construction; focus, init,
    // error, load and close events go out with this wrapper as sender, while user, string, query
    // and buffer events pass the inner sender unchanged.
    FPlayer->OnFocusChanged = [this](TObject*, TVXObjBase* obj) {
        if (OnFocusChanged)
            OnFocusChanged(this, obj);
    };
    FPlayer->OnFinishInit = [this](TObject*) {
        if (OnFinishInit)
            OnFinishInit(this);
    };
    FPlayer->OnError = [this](TObject*, int32_t code, const QString& msg) {
        if (OnError)
            OnError(this, code, msg);
    };
    // canLoad is passed by reference, so the outer handler can stop the load.
    FPlayer->OnPrepareLoad = [this](TObject*, const QString& file, bool& canLoad) {
        if (OnPrepareLoad)
            OnPrepareLoad(this, file, canLoad);
    };
    FPlayer->OnLoaded = [this](TObject*, const QString& file) {
        if (OnLoaded)
            OnLoaded(this, file);
    };
    FPlayer->OnSceneClosed = [this](TObject*) {
        if (OnSceneClosed)
            OnSceneClosed(this);
    };
    FPlayer->OnUserEvent = [this](TObject* sender, TVXObjBase* obj, int32_t a, int32_t b) {
        if (OnUserEvent)
            OnUserEvent(sender, obj, a, b);
    };
    FPlayer->OnStringEvent = [this](TObject* sender, TVXObjBase* obj, int32_t a, const QString& text) {
        if (OnStringEvent)
            OnStringEvent(sender, obj, a, text);
    };
    FPlayer->OnFocusedObjMoved = [this](TVXScene*) {
        if (OnFocusedObjMoved)
            OnFocusedObjMoved(this);
    };
    FPlayer->OnQueryValue = [this](TObject* sender, const QString& id, double& value) {
        if (OnQueryValue)
            OnQueryValue(sender, id, value);
    };
    FPlayer->OnQueryString = [this](TObject* sender, const QString& id, QString& value) {
        if (OnQueryString)
            OnQueryString(sender, id, value);
    };
    FPlayer->OnRequireBuffer = [this](TObject* sender, int32_t id, int32_t data) {
        // With no handler the inner player gets an empty byte array.
        return OnRequireBuffer ? OnRequireBuffer(sender, id, data) : QByteArray();
    };
}

TVXViewerPlayer::~TVXViewerPlayer()
{
    // The link to the wrapper is cleared before the inner player is closed.
    FPlayer->SetViewer(nullptr);
    FPlayer->Close();
}

void TVXViewerPlayer::SetActive(bool value)
{
    // The log handler is handed over on every activation, so one set after construction still
    // takes effect; Close takes it away again.
    FPlayer->SetOnLog(OnLog);
    FPlayer->SetActive(value);
}

void TVXViewerPlayer::Close()
{
    FPlayer->SetOnLog(nullptr);
    FPlayer->Close();
}

const TBitmap* TVXViewerPlayer::SceneBitmap() const
{
    // Null while the inner player has no drawing context; callers test for null and for an empty
    // bitmap.
    return FPlayer->Context() ? FPlayer->Context()->Bitmap() : nullptr;
}

void TVXViewerPlayer::SetAppData(int32_t id, int32_t value) { FPlayer->SetAppData(id, value); }

int32_t TVXViewerPlayer::SetAppDataEx(int32_t id, int32_t value) { return FPlayer->SetAppDataEx(id, value); }

void TVXViewerPlayer::SetAppString(int32_t id, const QString& text) { FPlayer->SetAppString(id, text); }

// Re-raises the loading state with this wrapper as sender.
void TVXViewerPlayer::Loading(bool finished)
{
    if (OnLoading)
        OnLoading(this, finished);
}

void TVXViewerPlayer::LoadingProgress(int32_t max, int32_t position)
{
    if (OnLoadingProgress)
        OnLoadingProgress(this, max, position);
}

void TVXViewerPlayer::GestureUp(TPointF p, const TMouseGestureInfo& info)
{
    // The inner GestureUp receives a modifiable copy, so a handler that clears the swipe flags
    // changes only that copy and the caller's info stays as it was.
    TMouseGestureInfo copy = info;
    FPlayer->GestureUp(p, copy);
}

// The inner player's view queries are answered with the viewer control's own size and place.
double TVXViewerPlayer::ViewWidth() const { return FViewer.Width(); }
double TVXViewerPlayer::ViewHeight() const { return FViewer.Height(); }
TPointF TVXViewerPlayer::ViewPosition() const { return FViewer.Position(); }

// The parent's local rectangle, or the viewer's bounds when it has no parent.
TRectF TVXViewerPlayer::ParentRect() const
{
    if (const TControl* parent = FViewer.Parent())
        return parent->LocalRect();
    return FViewer.BoundsRect();
}

void TVXViewerPlayer::RequestRepaint() { FViewer.Repaint(); }

void TVXViewerPlayer::SetSystemCursor(TPlayerSystemCursor cursor)
{
    // The control tree has no hidden pointer: "none" (a drawn pointer shows)
    // keeps the default arrow.
    FViewer.SetCursor(cursor == TPlayerSystemCursor::HandPoint ? TCursor::HandPoint : TCursor::Default);
}

// ---- key ids ----------------------------------------------------------------

int32_t ViewerKeyId(uint16_t key)
{
    // A key without an entry gives 0.
    for (const TKeyIdEntry& e : kKeyIds)
        if (e.Key == key)
            return e.Id;
    return 0;
}

TVXViewer::TVXViewer(TComponent* owner)
    : TControl(owner)
{
    // Default size 640x400; pointer capture stays on while multi-touch is off, and
    // SetMultiTouchEnabled switches it the other way.
    SetSize(640, 400);
    SetCanFocus(true);
    SetAutoCapture(true);
    // Each touch item event reaches TouchItemDown, TouchItemMove or TouchItemUp, with the sender
    // taken to be the touch item.
    FTouchManager = std::make_unique<TVXTouchManager>();
    FTouchManager->SetOnItemDown([this](TObject* sender) { TouchItemDown(static_cast<TVXTouchItem*>(sender)); });
    FTouchManager->SetOnItemMove([this](TObject* sender) { TouchItemMove(static_cast<TVXTouchItem*>(sender)); });
    FTouchManager->SetOnItemUp([this](TObject* sender) { TouchItemUp(static_cast<TVXTouchItem*>(sender)); });
    // Keyboard state messages of every form arrive here; VKStateChanged keeps only those for this
    // viewer's form, and the destructor unsubscribes.
    FVKSubscription = TMessageManager::DefaultManager().SubscribeToMessage<TVKStateChangeMessage>(
        [this](TObject*, const TMessageBase& message) {
            VKStateChanged(static_cast<const TVKStateChangeMessage&>(message));
        });
}

TVXViewer::~TVXViewer()
{
    // The subscription goes first so no message reaches a viewer being torn down; buttons then
    // drop their free notifications and the player is closed before it is released.
    TMessageManager::DefaultManager().Unsubscribe(FVKSubscription);
    for (TControl* b : FButtons)
        if (b)
            b->RemoveFreeNotification(this);
    if (FPlayer)
        FPlayer->Close();
    FPlayer.reset();
}

// ---- properties -------------------------------------------------------------

void TVXViewer::SetUseDibCursor(bool value)
{
    // Also kept in the viewer, because Play hands it again to the player it starts.
    FUseDibCursor = value;
    if (FPlayer)
        FPlayer->SetUseDibCursor(value);
}

void TVXViewer::SetMultiTouchEnabled(bool value)
{
    if (value == FMultiTouchEnabled)
        return;
    // Capture is on only in single-pointer mode; turning multi-touch off ends the touches under
    // way.
    FMultiTouchEnabled = value;
    SetAutoCapture(!value);
    if (!value)
        FTouchManager->DisableTouches();
}

void TVXViewer::HandleMultiTouch(const std::vector<TTouchPoint>& touches, TTouchAction action)
{
    // Touches are dropped unless multi-touch is on and the player is active.
    if (FMultiTouchEnabled && FPlayer && FPlayer->Active())
        FTouchManager->TouchEvent(touches, action);
}

void TVXViewer::Touch(const std::vector<TTouchPoint>& Touches, TTouchAction Action)
{
    HandleMultiTouch(Touches, Action);
}

// ---- touches ------------------------------------------------------------------
// Touch locations are already in control coordinates; only the keyboard offset
// is taken out. The first finger alone feeds the gesture recognizer.

TPointF TVXViewer::FingerPoint(const TVXTouchItem& item) const
{
    // Paint draws the picture shifted by FVKScroll, so a point is shifted back: with FVKScroll
    // -120, a touch at y 300 reaches the player as y 420.
    return { item.Location.X, item.Location.Y - FVKScroll };
}

void TVXViewer::TouchItemDown(TVXTouchItem* item)
{
    if (!FPlayer)
        return;
    const TPointF p = FingerPoint(*item);
    // Every finger reaches the player, but only the first finger drives the gesture recognizer.
    FPlayer->TouchDown(item, p);
    if (item->FirstFinger)
        GestureRecognizer().MouseDown(p.X, p.Y);
}

void TVXViewer::TouchItemMove(TVXTouchItem* item)
{
    if (!FPlayer)
        return;
    const TPointF p = FingerPoint(*item);
    FPlayer->TouchMove(item, p);
    if (item->FirstFinger)
        GestureRecognizer().MouseMove(p.X, p.Y);
}

void TVXViewer::TouchItemUp(TVXTouchItem* item)
{
    if (!FPlayer)
        return;
    const TPointF p = FingerPoint(*item);
    TMouseGestureInfo info;
    // Other fingers are released with a default info: no swipe, no tap, zero velocities.
    if (item->FirstFinger)
        info = GestureInfoOnRelease(p);
    FPlayer->TouchUp(item, p, info);
}

void TVXViewer::SetControlButton(TControlButton which, TControl* button)
{
    // One control may fill several slots.
    TControl*& slot = FButtons[size_t(which)];
    if (slot == button)
        return;
    TControl* old = slot;
    slot = button;
    // The old control keeps its free notification while it still fills another slot, so freeing it
    // still clears that slot.
    if (old && std::find(FButtons.begin(), FButtons.end(), old) == FButtons.end())
        old->RemoveFreeNotification(this);
    if (button)
        button->FreeNotification(this);
}

void TVXViewer::Notification(TComponent* component, TOperation operation)
{
    // On removal every slot holding the component and SubDisplay are set to null, so later reads
    // find no freed control.
    TControl::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    for (TControl*& b : FButtons)
        if (b == component)
            b = nullptr;
    if (SubDisplay == component)
        SubDisplay = nullptr;
}

bool TVXViewer::Playing() const { return FPlayer && FPlayer->Active(); }
bool TVXViewer::Pausing() const { return FPlayer && FPlayer->Pausing(); }

int32_t TVXViewer::ViewWidth() const
{
    // 0 without a player or a main scene.
    const auto lock = LockScenes();
    TVXScene* scene = FPlayer ? FPlayer->MainScene() : nullptr;
    return scene ? scene->ViewWidth() : 0;
}

int32_t TVXViewer::ViewHeight() const
{
    const auto lock = LockScenes();
    TVXScene* scene = FPlayer ? FPlayer->MainScene() : nullptr;
    return scene ? scene->ViewHeight() : 0;
}

// ---- player life cycle ------------------------------------------------------

void TVXViewer::CreatePlayer()
{
    // Runs only once; a factory may return null, and then there is no player and no handler is
    // set.
    if (FPlayer)
        return;
    if (PlayerFactory)
        FPlayer = PlayerFactory(*this);
    else
        FPlayer = std::make_unique<TVXViewerPlayer>(*this);
    if (!FPlayer)
        return;
    // The viewer's handlers replace the wrapper's own fields; finishing init repaints first so the
    // first scene frame shows before OnFinishInit.
    FPlayer->OnFocusChanged = [this](TObject*, TVXObjBase* obj) { DoPlayerFocusChanged(obj); };
    FPlayer->OnFinishInit = [this](TObject*) {
        Repaint();
        if (OnFinishInit)
            OnFinishInit(this);
    };
    FPlayer->OnError = [this](TObject*, int32_t code, const QString& msg) {
        if (OnError)
            OnError(this, code, msg);
    };
    FPlayer->OnLoading = [this](TObject*, bool finished) {
        if (OnLoading)
            OnLoading(this, finished);
    };
    FPlayer->OnLoadingProgress = [this](TObject*, int32_t max, int32_t position) {
        if (OnLoadingProgress)
            OnLoadingProgress(this, max, position);
    };
}

bool TVXViewer::OpenFile()
{
    // Both the folder and the start scene name are needed; the file is AliasFolder joined with
    // StartSceneName.
    if (AliasFolder.isEmpty() || StartSceneName.isEmpty())
        return false;
    CreatePlayer();
    return LoadFromFile(QDir(AliasFolder).filePath(StartSceneName));
}

bool TVXViewer::LoadFromFile(const QString& file)
{
    CreatePlayer();
    if (!FPlayer)
        return false;
    // A missing file is logged and no load is tried.
    if (!QFileInfo(file).isFile()) {
        qCWarning(lcEngine) << "Scene file not opened: no such file:" << file;
        return false;
    }
    // Mark pictures and load handlers are set before each load; the player answers 0 on success.
    FPlayer->SetMarkPictures(BitmapCheck, BitmapQA, BitmapConnect, BitmapWrong);
    FPlayer->OnPrepareLoad = OnPrepareLoad;
    FPlayer->OnLoaded = [this](TObject*, const QString& f) { DoPlayerLoaded(f); };
    const bool ok = FPlayer->LoadFromFile(file) == 0;
    // Buttons are refreshed even after a failed load; with no main scene every bound button is
    // hidden.
    UpdateControlButtons();
    return ok;
}

void TVXViewer::Play()
{
    if (!FPlayer)
        return;
    // Play hands over everything again because Close clears most of these handlers; buttons are
    // bound before the player is activated.
    FPlayer->SetUseDibCursor(FUseDibCursor);
    FPlayer->SetMarkPictures(BitmapCheck, BitmapQA, BitmapConnect, BitmapWrong);
    FPlayer->OnLog = OnLog;
    FPlayer->OnPrepareLoad = OnPrepareLoad;
    FPlayer->OnLoaded = [this](TObject*, const QString& f) { DoPlayerLoaded(f); };
    FPlayer->OnSceneClosed = [this](TObject*) {
        if (OnSceneClosed)
            OnSceneClosed(this);
    };
    // When the focused object moves while the system keyboard shows, the scroll is worked out
    // again against the keyboard's current bounds.
    FPlayer->OnFocusedObjMoved = [this](TObject*) {
        if (VirtualKeyboardVisible())
            KeyboardShown(VirtualKeyboardBounds());
    };
    FPlayer->OnUserEvent = [this](TObject* sender, TVXObjBase* obj, int32_t a, int32_t b) {
        if (OnUserEvent)
            OnUserEvent(sender, obj, a, b);
    };
    FPlayer->OnStringEvent = [this](TObject* sender, TVXObjBase* obj, int32_t a, const QString& text) {
        if (OnStringEvent)
            OnStringEvent(sender, obj, a, text);
    };
    FPlayer->OnRequireBuffer = [this](TObject* sender, int32_t id, int32_t data) {
        return OnRequireBuffer ? OnRequireBuffer(sender, id, data) : QByteArray();
    };
    FPlayer->OnQueryValue = OnQueryValue;
    FPlayer->OnQueryString = OnQueryString;
    BindControlButtons();
    FPlayer->SetActive(true);
}

void TVXViewer::Stop()
{
    if (FPlayer)
        FPlayer->SetActive(false);
}

void TVXViewer::Pause()
{
    if (FPlayer)
        FPlayer->Pause();
}

void TVXViewer::Resume()
{
    if (!FPlayer)
        return;
    // The repaint shows the current frame at once after resuming.
    FPlayer->Resume();
    Repaint();
}

void TVXViewer::Clean()
{
    if (FPlayer)
        FPlayer->Clean();
}

void TVXViewer::Close()
{
    if (!FPlayer)
        return;
    // The handlers set by Play and LoadFromFile are cleared before closing, so the closing player
    // finds none of them set; focus, init, error and loading handlers from CreatePlayer stay.
    FPlayer->OnLog = nullptr;
    FPlayer->OnPrepareLoad = nullptr;
    FPlayer->OnLoaded = nullptr;
    FPlayer->OnSceneClosed = nullptr;
    FPlayer->OnFocusedObjMoved = nullptr;
    FPlayer->OnUserEvent = nullptr;
    FPlayer->OnStringEvent = nullptr;
    FPlayer->OnRequireBuffer = nullptr;
    FPlayer->Close();
}

void TVXViewer::SetAppData(int32_t id, int32_t value)
{
    if (FPlayer)
        FPlayer->SetAppData(id, value);
}

// 0 without a player.
int32_t TVXViewer::SetAppDataEx(int32_t id, int32_t value) { return FPlayer ? FPlayer->SetAppDataEx(id, value) : 0; }

void TVXViewer::SetAppString(int32_t id, const QString& text)
{
    if (FPlayer)
        FPlayer->SetAppString(id, text);
}

void TVXViewer::SetSubAppData(int32_t id, int32_t value)
{
    if (FPlayer)
        FPlayer->SetSubAppData(id, value);
}

void TVXViewer::SetSubAppString(int32_t id, const QString& text)
{
    if (FPlayer)
        FPlayer->SetSubAppString(id, text);
}

void TVXViewer::SetDataPath(const QString& path)
{
    if (FPlayer)
        FPlayer->SetDataPath(path);
}

void TVXViewer::SetScenePath(const QString& path)
{
    if (FPlayer)
        FPlayer->SetScenePath(path);
}

void TVXViewer::SetCharacterPath(const QString& path)
{
    if (FPlayer)
        FPlayer->SetCharacterPath(path);
}

void TVXViewer::CheckResize()
{
    // After a resize the player is told, the top is pinned again and the keyboard state is sent
    // again so the scroll is worked out anew.
    if (FPlayer)
        FPlayer->ControlResize();
    FitTop();
    RenotifyVirtualKeyboard();
}

void TVXViewer::SetAlign(TViewerAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    Realign();
}

void TVXViewer::ParentChanged()
{
    TControl::ParentChanged();
    Realign();
}

void TVXViewer::Realign()
{
    const TControl* parent = Parent();
    // Only in Fit mode, with a parent and a non-zero size on both sides. Example: viewer 640x400
    // in a 1280x1000 parent gives scale min(2, 2.5) = 2, so 1280x800 at (0, 100), or at (0, 0)
    // when FitTop pins it.
    if (FAlign != TViewerAlign::Fit || !parent || Width() <= 0 || Height() <= 0)
        return;
    const float pw = parent->Width();
    const float ph = parent->Height();
    if (pw <= 0 || ph <= 0)
        return;
    // As large as fits with the viewer's own proportions, centred.
    const float scale = std::min(pw / Width(), ph / Height());
    const float w = Width() * scale;
    const float h = Height() * scale;
    // One Resize and one Move at the end, each only when the fit changed it.
    BeginUpdate();
    SetPosition({ (pw - w) / 2, (ph - h) / 2 });
    SetSize(w, h);
    FitTop();
    EndUpdate();
}

void TVXViewer::FitTop()
{
    // In Fit mode with ForceFitTop the viewer is moved to the parent's top, keeping its x.
    if (ForceFitTop && FAlign == TViewerAlign::Fit)
        SetPosition({ Position().X, 0 });
}

void TVXViewer::Resize()
{
    TControl::Resize();
    CheckResize();
}

void TVXViewer::Move()
{
    TControl::Move();
    // The move FitTop makes is heard inside this one, which tells the scenes
    // once, of the place the viewer ends at.
    if (FMoving)
        return;
    // The rollback sets FMoving back when the method returns; the player's visible bounds are
    // reset only after FitTop, so they hold the final place.
    const QScopedValueRollback<bool> moving(FMoving, true);
    FitTop();
    if (FPlayer)
        FPlayer->ResetVisibleBounding();
}

void TVXViewer::ParentResized()
{
    TControl::ParentResized();
    Realign();
}

void TVXViewer::KillFocus()
{
    // Focus is cleared in the main scene and in the sub scene.
    const auto lock = LockScenes();
    if (!FPlayer)
        return;
    if (TVXScene* s = FPlayer->MainScene())
        s->SetFocus(nullptr);
    if (TVXScene* s = FPlayer->SubScene())
        s->SetFocus(nullptr);
}

void TVXViewer::GoBack()
{
    if (FPlayer)
        FPlayer->GoBack();
}

bool TVXViewer::CanGoBack() const { return FPlayer && FPlayer->CanGoBack(); }

void TVXViewer::DoPlayerLoaded(const QString& sceneFile)
{
    // Buttons are refreshed before OnLoaded, so the handler sees their final visibility.
    UpdateControlButtons();
    if (OnLoaded)
        OnLoaded(this, sceneFile);
}

// ---- painting ---------------------------------------------------------------

void TVXViewer::Paint(TCanvas& canvas)
{
    const auto lock = LockScenes();
    // While designing, a placeholder is drawn and the player is not used.
    if (IsDesigning()) {
        // Black, framed by a white line of width 2.
        canvas.Fill().Kind = TBrushKind::Solid;
        canvas.Fill().Color = 0xFF000000u;
        canvas.FillRect(LocalRect(), 0, 0, crAll, AbsoluteOpacity());
        canvas.Stroke().Kind = TBrushKind::Solid;
        canvas.Stroke().Color = 0xFFFFFFFFu;
        canvas.Stroke().Thickness = 2;
        canvas.DrawRect({ 1, 1, Width() - 1, Height() - 1 }, 0, 0, crAll, AbsoluteOpacity());
        return;
    }
    // The whole scene bitmap is stretched over the control and shifted by FVKScroll; SubDisplay is
    // repainted on every paint of the viewer.
    const TBitmap* bitmap = FPlayer && FPlayer->MainScene() ? FPlayer->SceneBitmap() : nullptr;
    if (bitmap && !bitmap->IsEmpty()) {
        const TRectF src { 0, 0, float(bitmap->Width()), float(bitmap->Height()) };
        const TRectF dst { 0, FVKScroll, Width(), FVKScroll + Height() };
        canvas.DrawBitmap(*bitmap, src, dst, AbsoluteOpacity(), false);
    }
    if (SubDisplay)
        SubDisplay->Repaint();
}

// ---- mouse ------------------------------------------------------------------

void TVXViewer::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    // In multi-touch mode mouse input goes only through TouchItemDown, TouchItemMove and
    // TouchItemUp.
    if (FMultiTouchEnabled)
        return;
    Y -= FVKScroll;
    FLeftDown = false;
    // A double click goes to DoubleClick and leaves FLeftDown false, so the release that follows
    // is ignored.
    if (Shift & ssDouble) {
        if (FPlayer)
            FPlayer->DoubleClick();
        return;
    }
    if (!FPlayer)
        return;
    // Edge navigation starts only when the player did not handle the press.
    const bool handled = FPlayer->GestureDown({ X, Y });
    if (AutoNavigate && !handled)
        NavigateDown(X);
    GestureRecognizer().MouseDown(X, Y);
    FLeftDown = true;
}

void TVXViewer::MouseMove(TShiftState Shift, float X, float Y)
{
    TControl::MouseMove(Shift, X, Y);
    if (FMultiTouchEnabled || !FPlayer)
        return;
    Y -= FVKScroll;
    FPlayer->GestureMove({ X, Y });
    GestureRecognizer().MouseMove(X, Y);
}

void TVXViewer::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    if (FMultiTouchEnabled)
        return;
    Y -= FVKScroll;
    // A release counts only after a press that reached the player; FLeftDown is cleared so it
    // counts once.
    if ((Shift & ssDouble) || !FLeftDown || !FPlayer)
        return;
    FLeftDown = false;
    const TMouseGestureInfo info = GestureInfoOnRelease({ X, Y });
    FPlayer->GestureUp({ X, Y }, info);
    // Any edge key is always released; swipe navigation needs swipes on both axes.
    NavigateUp();
    if (AutoNavigate && info.SwipingX && info.SwipingY)
        NavigateSwipe(info.VelocityX, info.VelocityY);
}

TMouseGestureInfo TVXViewer::GestureInfoOnRelease(TPointF p)
{
    TGestureRecognizer& g = GestureRecognizer();
    g.MouseUp(p.X, p.Y);
    TMouseGestureInfo info;
    info.SwipingX = g.SwipedX();
    info.SwipingY = g.SwipedY();
    info.VelocityX = float(g.VelocityX());
    info.VelocityY = float(g.VelocityY());
    info.JustTapped = g.JustTapped();
    return info;
}

void TVXViewer::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled)
{
    TControl::MouseWheel(Shift, WheelDelta, Handled);
    // The wheel is marked handled whenever there is a player.
    if (FPlayer) {
        FPlayer->MouseWheel(WheelDelta);
        Handled = true;
    }
}

// ---- edge navigation --------------------------------------------------------

void TVXViewer::NavigateDown(float x)
{
    // NavigateZone is the width of each edge zone: with zone 50 and width 640, x below 50 holds
    // Left, above 590 holds Right, and between them FNavigating keeps its value.
    if (x < NavigateZone) {
        FPlayer->SetKeyState(ViewerKey::Left, true);
        FNavigating = 1;
    } else if (x > Width() - NavigateZone) {
        FPlayer->SetKeyState(ViewerKey::Right, true);
        FNavigating = 2;
    }
}

void TVXViewer::NavigateUp()
{
    // FNavigating keeps its value: every later release sends the same key up
    // again, which a key already up ignores.
    if (FNavigating == 1)
        FPlayer->SetKeyState(ViewerKey::Left, false);
    else if (FNavigating == 2)
        FPlayer->SetKeyState(ViewerKey::Right, false);
}

void TVXViewer::NavigateSwipe(float vx, float vy)
{
    // Only a negative vertical velocity counts; it performs Left or Right, by the horizontal sign,
    // and then Up, both as key presses.
    if (vy >= 0)
        return;
    FPlayer->PerformKeyEvent(vx < 0 ? ViewerKey::Left : ViewerKey::Right, true);
    FPlayer->PerformKeyEvent(ViewerKey::Up, true);
}

// ---- keys -------------------------------------------------------------------

void TVXViewer::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    TControl::KeyDown(Key, KeyChar, Shift);
    // The hardware back key goes back in the scene history and is consumed.
    if (Key == ViewerVk::HardwareBack) {
        GoBack();
        Key = 0;
        return;
    }
    // Volume keys return with Key untouched; every other key is cleared at the end.
    if (!FPlayer || Key == ViewerVk::VolumeDown || Key == ViewerVk::VolumeUp)
        return;
    // A character goes to KeyPress; a space also turns Key into vk::Space so the Space key state
    // is set below. Back and Return without a character go in as the character of their key code.
    if (!KeyChar.isNull()) {
        FPlayer->KeyPress(KeyChar);
        if (KeyChar == QLatin1Char(' '))
            Key = vk::Space;
    } else if (Key == vk::Back || Key == vk::Return) {
        FPlayer->KeyPress(QChar(Key));
    } else if (Key != 0) {
        FPlayer->KeyDown(Key, Shift);
    }
    if (int32_t id = ViewerKeyId(Key))
        FPlayer->SetKeyState(id, true);
    // Clearing Key and KeyChar keeps the key from being handled again.
    Key = 0;
    KeyChar = QChar();
}

void TVXViewer::InputMethodText(const QString& commit, const QString& preedit)
{
    (void)preedit;
    // Only committed text is sent, one character at a time; the pre-edit text is not used.
    for (QChar ch : commit) {
        if (!FPlayer)
            return;
        FPlayer->KeyPress(ch);
    }
}

void TVXViewer::KeyUp(uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    TControl::KeyUp(Key, KeyChar, Shift);
    if (!FPlayer)
        return;
    // Mirrors KeyDown's space mapping so the Space key state is released too.
    if (KeyChar == QLatin1Char(' '))
        Key = vk::Space;
    if (int32_t id = ViewerKeyId(Key))
        FPlayer->SetKeyState(id, false);
    // Releasing Ctrl also ends the latch and shows the Ctrl button unpressed.
    if (Key == vk::Control) {
        FCtrlLatched = false;
        if (TControl* b = FButtons[size_t(TControlButton::Ctrl)])
            b->SetPressed(false);
    }
    Key = 0;
    KeyChar = QChar();
}

// ---- control buttons --------------------------------------------------------

void TVXViewer::BindControlButtons()
{
    for (int32_t i = 0; i < ControlButtonCount; ++i) {
        TControl* b = FButtons[size_t(i)];
        if (!b)
            continue;
        const auto which = TControlButton(i);
        // These replace the buttons' own mouse handlers; the slot is captured by value.
        b->OnMouseDown = [this, which](TObject*, TMouseButton, TShiftState, float, float) { ButtonPress(which, true); };
        b->OnMouseUp = [this, which](TObject*, TMouseButton, TShiftState, float, float) { ButtonPress(which, false); };
    }
}

void TVXViewer::ButtonPress(TControlButton which, bool down)
{
    if (!FPlayer)
        return;
    // Example: first press latches and holds Ctrl down; its release changes nothing; second press
    // unlatches without a key change; that release lets Ctrl up.
    if (which == TControlButton::Ctrl && CtrlButtonStaysPressed) {
        // A latching button: each press toggles the latch; a release while
        // latched keeps the key down.
        if (down) {
            FCtrlLatched = !FCtrlLatched;
            if (FCtrlLatched)
                FPlayer->SetKeyState(ViewerKey::Ctrl, true);
        } else if (!FCtrlLatched) {
            FPlayer->SetKeyState(ViewerKey::Ctrl, false);
        }
        return;
    }
    // Other buttons set their first key and then their second one to the button's state.
    const TButtonKeys& keys = kButtonKeys[size_t(which)];
    FPlayer->SetKeyState(keys.First, down);
    if (keys.Second)
        FPlayer->SetKeyState(keys.Second, down);
}

void TVXViewer::UpdateControlButtons()
{
    const auto lock = LockScenes();
    TVXScene* scene = FPlayer ? FPlayer->MainScene() : nullptr;
    // has: the key has a down or an up macro; hasBoth: both keys have a macro of the same
    // direction. Without a scene both are false.
    auto has = [scene](int32_t id) { return scene && (HasKeyMacro(*scene, id, true) || HasKeyMacro(*scene, id, false)); };
    auto hasBoth = [scene](int32_t a, int32_t b) {
        return scene
            && ((HasKeyMacro(*scene, a, true) && HasKeyMacro(*scene, b, true))
                || (HasKeyMacro(*scene, a, false) && HasKeyMacro(*scene, b, false)));
    };
    for (int32_t i = 0; i < ControlButtonCount; ++i) {
        TControl* b = FButtons[size_t(i)];
        if (!b)
            continue;
        const TButtonKeys& keys = kButtonKeys[size_t(i)];
        // A jump button shows only when both of its keys have macros.
        b->SetVisible(keys.Second ? hasBoth(keys.First, keys.Second) : has(keys.First));
    }
}

// ---- keyboard requests ------------------------------------------------------

bool TVXViewer::KeyboardWanted() const { return UseCustomKeyboard || VirtualKeyboardWanted(); }

void TVXViewer::RequestKeyboard(int32_t mode, bool small)
{
    (void)small;
    // With a custom keyboard, mode 0 hides it, and any other mode shows it, numeric when mode is
    // 2; the small flag is not used.
    if (UseCustomKeyboard) {
        if (mode == 0) {
            if (OnCustomKeyboardHide)
                OnCustomKeyboardHide(this);
        } else if (OnCustomKeyboardShow) {
            OnCustomKeyboardShow(this, mode == 2);
        }
        return;
    }
    ShowVirtualKeyboard(mode, this);
}

void TVXViewer::DoPlayerFocusChanged(TVXObjBase* focusedObj)
{
    const auto lock = LockScenes();
    // Nothing happens unless a keyboard is wanted; no focus hides it, and a focused object that
    // needs no keys leaves it as it is.
    if (!KeyboardWanted())
        return;
    if (!focusedObj)
        RequestKeyboard(0, UseSmallKeyboard);
    else if (focusedObj->GetKeyNeeded())
        RequestKeyboard(focusedObj->GetKeyNumbers() ? 2 : 1, UseSmallKeyboard);
    if (!UseCustomKeyboard)
        RenotifyVirtualKeyboard();
}

void TVXViewer::CheckKeyboardOnEnter()
{
    const auto lock = LockScenes();
    TVXScene* scene = FPlayer ? FPlayer->MainScene() : nullptr;
    TVXObjBase* obj = scene ? scene->FocusedObj() : nullptr;
    // The system keyboard is requested only when it is not already visible.
    if (obj && VirtualKeyboardWanted() && !VirtualKeyboardVisible() && obj->GetKeyNeeded())
        RequestKeyboard(obj->GetKeyNumbers() ? 2 : 1, UseSmallKeyboard);
}

void TVXViewer::DoEnter()
{
    TControl::DoEnter();
    CheckKeyboardOnEnter();
}

void TVXViewer::DoExit()
{
    TControl::DoExit();
    HideVirtualKeyboard();
}

void TVXViewer::VKStateChanged(const TVKStateChangeMessage& message)
{
    // Messages for other forms are ignored.
    if (message.Form != Root())
        return;
    if (message.KeyboardShown)
        KeyboardShown(message.Bounds);
    else
        KeyboardHidden();
}

// ---- keeping the focused object in view ------------------------------------

void TVXViewer::SetVKScroll(float value)
{
    // Non-finite and unchanged values are ignored, so no needless repaint follows.
    if (!std::isfinite(value) || value == FVKScroll)
        return;
    FVKScroll = value;
    Repaint();
}

TRectF TVXViewer::FocusedObjectScreenRect() const
{
    const auto lock = LockScenes();
    TVXScene* scene = FPlayer ? FPlayer->MainScene() : nullptr;
    TVXObjBase* obj = scene ? scene->FocusedObj() : nullptr;
    if (!obj)
        return {};
    // The object's scene rectangle is scaled to control units and made absolute; min and max keep
    // Left above Right and Top above Bottom whatever the transform does.
    const TRectF r = obj->ObjRect();
    const TPointF scale = FPlayer->SceneScale();
    const TPointF a = LocalToAbsolute({ r.Left * scale.X, r.Top * scale.Y });
    const TPointF b = LocalToAbsolute({ r.Right * scale.X, r.Bottom * scale.Y });
    return { std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y) };
}

void TVXViewer::KeyboardShown(const TRect& keyboardBounds)
{
    const auto lock = LockScenes();
    if (!FPlayer)
        return;
    // The scroll is reset first and stays 0 without a focused object, without focus or without
    // overlap.
    SetVKScroll(0);
    TVXScene* scene = FPlayer->MainScene();
    if (!scene || !scene->FocusedObj() || !IsFocused())
        return;
    const TRectF f = FocusedObjectScreenRect();
    const TRect r { int32_t(std::lround(f.Left)), int32_t(std::lround(f.Top)), int32_t(std::lround(f.Right)),
        int32_t(std::lround(f.Bottom)) };
    const bool overlap = r.Left < keyboardBounds.Right && keyboardBounds.Left < r.Right && r.Top < keyboardBounds.Bottom
        && keyboardBounds.Top < r.Bottom;
    // Example: object bottom 500 and keyboard top 420 give FVKScroll -80, lifting the picture so
    // the object's bottom meets the keyboard's top.
    if (overlap)
        SetVKScroll(float(keyboardBounds.Top - r.Bottom));
}

void TVXViewer::CustomKeyboardShown(const TControl& keyboard)
{
    TVXScene* scene = FPlayer ? FPlayer->MainScene() : nullptr;
    // The scene gets the keyboard top in scene units: viewer top 0, height 800, scene view height
    // 400 and keyboard top 600 give 600 / 2 = 300; nothing is sent when the keyboard is below the
    // viewer.
    if (!scene || Height() <= 0 || scene->ViewHeight() <= 0)
        return;
    const float keyboardTop = keyboard.LocalToAbsolute({ 0, 0 }).Y;
    const float viewerTop = LocalToAbsolute({ 0, 0 }).Y;
    if (viewerTop + Height() > keyboardTop)
        scene->CustomKeyboardShown((keyboardTop - viewerTop) / (Height() / float(scene->ViewHeight())));
}

void TVXViewer::CustomKeyboardHidden()
{
    if (TVXScene* scene = FPlayer ? FPlayer->MainScene() : nullptr)
        scene->CustomKeyboardHidden();
}

std::unique_lock<TSceneMonitor> TVXViewer::LockScenes() const
{
    TSceneMonitor* monitor = FPlayer ? FPlayer->Monitor() : nullptr;
    // Without a monitor an empty lock is returned, which holds nothing.
    return monitor ? std::unique_lock<TSceneMonitor>(*monitor) : std::unique_lock<TSceneMonitor>();
}

// ---- snapshot ---------------------------------------------------------------

QString TVXViewer::TimeStampText(const QDateTime& time)
{
    // Seventeen digits, down to milliseconds, so snapshots of one name taken in the same second
    // still differ.
    return time.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString TVXViewer::Snapshot(const QString& name, const QString& folder)
{
    const auto lock = LockScenes();
    const TBitmap* bitmap = FPlayer && FPlayer->MainScene() ? FPlayer->SceneBitmap() : nullptr;
    if (!bitmap || bitmap->IsEmpty())
        return {};
    // Without a folder the user's pictures folder is used, created when missing.
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        qCWarning(lcEngine) << "snapshot: no pictures folder" << dir;
        return {};
    }
    // Only the name part of the given name: a snapshot never lands elsewhere.
    QString base = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    const QString path = QDir(dir).filePath(base + TimeStampText(QDateTime::currentDateTime()) + QStringLiteral(".jpg"));
    QByteArray jpeg;
    // An opaque copy is encoded as JPG at quality 90 and written atomically; the path is returned,
    // or an empty text on any failure.
    if (!bitmap->OpaqueCopy().Encode(jpeg, "JPG", 90) || !platform::SaveFileAtomic(path, jpeg)) {
        qCWarning(lcEngine) << "snapshot: cannot write" << path;
        return {};
    }
    return path;
}

} // namespace mirelo
