// TDibCharacter and TGesture: sequencing gestures tick by tick, moving and
// drawing the character.

#include "graphics/dib_char.h"

#include "graphics/graphics_log.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <set>

namespace mirelo {

namespace {

// Compares without regard to case. Gesture names and commands are matched this way throughout.
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString RestPoseName() { return QString::fromUtf16(TDibCharacter::kRestPose); }

// Decoded pictures of every player's loaded gestures (kMaxPictureBytesInAll).
std::atomic<int64_t> gPictureBytesInAll {0};

constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 5.0f;

// Sets one axis's scale (and the other's when proportional).
void SetScaleAxis(float value, float& axis, float& other, bool proportional)
{
    if (std::isnan(value) || value == axis)
        return;
    axis = EnsureRange(value, kMinScale, kMaxScale);
    if (proportional)
        other = axis;
}

} // namespace

// TGesture

TGesture::TGesture(TDibCharacter* AParent)
    : FParent(AParent)
{
}

TGesture::~TGesture() = default;

// Out-of-range indexes give null. Action relies on this to detect when play has run past either
// end.
const TFrameObj* TGesture::Frame(int32_t index) const
{
    return index >= 0 && index < FrameCount() ? FFrames[size_t(index)].get() : nullptr;
}

TFrameObj* TGesture::FrameAt(int32_t index)
{
    return index >= 0 && index < FrameCount() ? FFrames[size_t(index)].get() : nullptr;
}

// Visits the gesture's own image and the picture each frame owns. CountPictures uses this to total
// the sizes.
void TGesture::ForEachPicture(const std::function<void(const TDibObject&)>& f) const
{
    if (FImage)
        f(*FImage);
    for (const auto& frame : FFrames)
        if (frame->FOwnDib)
            f(*frame->FOwnDib);
}

void TGesture::Start()
{
    // FDrawing starts at the first frame, so it is shown before the first tick. A gesture with no
    // frames gets null for both.
    FCurrentIndex = 0;
    FCurrent = FrameAt(0);
    FDrawing = FCurrent;
}

void TGesture::Restart()
{
    Start();
    // Resets a kept gesture that is reused to forward play, with no pending move.
    FOrientation = 1;
    FMustStop = false;
    FReturning = false;
    FDx = 0;
    FDy = 0;
    FEnableReposition = true;
}

void TGesture::ResetFrameCounters()
{
    // Zeroing the counters makes each frame hold for its full duration again.
    for (auto& frame : FFrames)
        frame->FCount = 0;
    FEnableReposition = true;
}

void TGesture::Return()
{
    ResetFrameCounters();
    // A gesture already past its end restarts backward from its last frame.
    if (!FCurrent) {
        FCurrentIndex = FrameCount() - 1;
        FCurrent = FrameAt(FCurrentIndex);
    }
    FOrientation = -1;
    // FMustStop stops style 1 and 2 from wrapping, so backward play ends below frame 0. FReturning
    // makes StepGesture skip the ended notice.
    FMustStop = true;
    FReturning = true;
}

void TGesture::FastReturn()
{
    ResetFrameCounters();
    if (!FCurrent) {
        FCurrentIndex = FrameCount() - 1;
        FCurrent = FrameAt(FCurrentIndex);
    }
    // Adds one to the counter of every frame from the current one back to frame 0. It then leaves
    // the gesture ended with frame 0 on display, so the next Action returns false.
    for (int32_t i = std::min(FCurrentIndex, FrameCount() - 1); i >= 0; --i)
        FFrames[size_t(i)]->FCount += 1;
    FCurrentIndex = -1;
    FCurrent = nullptr;
    FDrawing = FrameAt(0);
}

// Runs one tick. A frame is held until its counter reaches FDuring, so with FDuring 3 it advances
// on the third tick. FMinimumSpeed advances on every tick. Returns false once play leaves the
// frames.
bool TGesture::Action()
{
    if (!FCurrent)
        return false;
    FDrawing = FCurrent;
    FDx = 0;
    FDy = 0;
    TFrameObj& frame = *FCurrent;
    frame.FCount += 1;
    if (!FParent->FMinimumSpeed && frame.FCount < int64_t(frame.FDuring))
        return true;
    // A counter that is above FDuring from an earlier pass over this frame goes back to 0.
    if (frame.FCount > int64_t(frame.FDuring))
        frame.FCount = 0;
    // The frame ends: its move applies at the start of the next tick.
    FDx = float(frame.FDx) * FParent->ScaleX();
    FDy = float(frame.FDy) * FParent->ScaleY();
    // In backward play the stored move is reversed.
    if (FOrientation < 0) {
        FDx = -FDx;
        FDy = -FDy;
    }
    FCurrentIndex += FOrientation;
    FCurrent = FrameAt(FCurrentIndex);
    // Style 1 reverses direction at an end, restarting from the last frame or from frame 0. Style
    // 2 starts again at frame 0. Neither happens once the gesture must stop.
    if (!FCurrent && (FStyle == 1 || FStyle == 2) && !FMustStop) {
        ResetFrameCounters();
        if (FStyle == 1) {
            FOrientation = -FOrientation;
            FCurrentIndex = FOrientation < 0 ? FrameCount() - 1 : 0;
        } else {
            FCurrentIndex = 0;
        }
        FCurrent = FrameAt(FCurrentIndex);
    }
    if (!FCurrent)
        return false;
    // Last: the handler may free this gesture.
    FParent->CharAction(FCurrent->FIndex);
    return true;
}

// TDibCharacter

TDibCharacter::TDibCharacter() = default;

TDibCharacter::~TDibCharacter()
{
    *FAlive = false;
    // Gives the pictures back to the total of all players.
    ClearGestures();
}

int64_t TDibCharacter::PictureBytesInAll() { return gPictureBytesInAll.load(std::memory_order_relaxed); }

// A positive sign takes the pictures from FBudget, and any other sign gives them back. The global
// byte total and FFramesInUse move by the same sign, so every take needs a matching give.
void TDibCharacter::CountPictures(const TGesture& g, int64_t sign)
{
    int64_t bytes = 0;
    g.ForEachPicture([&](const TDibObject& dib) {
        if (sign > 0)
            FBudget.Take(dib.Width(), dib.Height());
        else
            FBudget.Give(dib.Width(), dib.Height());
        bytes += PictureBytes(dib.Width(), dib.Height());
    });
    gPictureBytesInAll.fetch_add(sign * bytes, std::memory_order_relaxed);
    FFramesInUse += sign * g.FrameCount();
}

bool TDibCharacter::LoadFromFile(const QString& AFileName)
{
    // Being inactive and closed comes first. If the file cannot be opened, the old gestures stay
    // but no stream remains.
    FActive = false;
    Close();
    std::unique_ptr<TFileStream> f;
    try {
        f = std::make_unique<TFileStream>(AFileName, fmOpenRead | fmShareDenyNone);
    } catch (const EStreamError&) {
        return false;
    }
    ClearGestures();
    FFileName = AFileName;
    bool taken = false;
    try {
        // A stream error while reading is logged, and it leaves an empty header and an empty
        // gesture list, so the load returns false.
        taken = ReadStructure(*f);
    } catch (const EStreamError& e) {
        // The file changed or failed under us while it was read.
        LogGraphicsRefusal(QStringLiteral("character file: %1").arg(e.Message()), FFileName, 0);
        FHeader = {};
        FGestures.clear();
    }
    if (!taken)
        return false;
    // The open stream is kept only after a successful read.
    FStream = std::move(f);
    LoadRestPose();
    const auto alive = FAlive;
    // StepGesture can call handlers that destroy this object, so FActive is set only if it is
    // still alive.
    StepGesture();
    if (*alive)
        FActive = true;
    return true;
}

void TDibCharacter::Close() { FStream.reset(); }

void TDibCharacter::Retire(std::unique_ptr<TGesture> g)
{
    // The pictures are given back before the gesture is destroyed at the end of this call.
    if (!g)
        return;
    CountPictures(*g, -1);
}

void TDibCharacter::ClearGestures()
{
    // FGesture may point into a gesture retired below, so it is cleared first.
    FGesture = nullptr;
    Retire(std::move(FOwnedGesture));
    Retire(std::move(FResGesture));
    for (auto& g : FPermanentGestures)
        Retire(std::move(g));
    FPermanentGestures.clear();
    FGestures.clear();
    FIndexByName.clear();
    // No command names a gesture of the file given up.
    FCurCommand.clear();
    FCurCommandIdx = 0;
}

int32_t TDibCharacter::IndexOfGesture(const QString& AName) const
{
    // Names are keyed by their case-folded form. An absent name gives -1.
    return FIndexByName.value(AName.toCaseFolded(), -1);
}

const TGestureItem* TDibCharacter::GetGestureInfo(int32_t AIndex) const
{
    return AIndex >= 0 && AIndex < int32_t(FGestures.size()) ? &FGestures[size_t(AIndex)] : nullptr;
}

QString TDibCharacter::GetGestureName(int32_t AIndex) const
{
    const TGestureItem* item = GetGestureInfo(AIndex);
    return item ? item->giName : QString();
}

// When no gesture plays, the rest gesture is the one that is drawn and hit-tested.
const TGesture* TDibCharacter::CurrentGesture() const { return FGesture ? FGesture : FResGesture.get(); }

bool TDibCharacter::IsRepeating() const { return FGesture && (FGesture->FStyle == 1 || FGesture->FStyle == 2); }

QStringList TDibCharacter::PermanentGestureNames() const
{
    QStringList names;
    for (const auto& g : FPermanentGestures)
        names << g->GestureName;
    return names;
}

void TDibCharacter::LoadRestPose()
{
    const int32_t index = IndexOfGesture(RestPoseName());
    if (index < 0)
        return;
    // Clears FGesture when it points at the rest gesture about to be retired. If the file has no
    // rest gesture, nothing changes. If loading fails, no rest gesture remains.
    if (FGesture == FResGesture.get())
        FGesture = nullptr;
    Retire(std::move(FResGesture));
    auto g = LoadGesture(index);
    if (!g)
        return;
    g->GestureName = RestPoseName();
    g->Permanent = true;
    g->Start();
    FResGesture = std::move(g);
    FCurCommand = RestPoseName();
    FCurCommandIdx = 0;
}

TGesture* TDibCharacter::FindPermanent(const QString& AName) const
{
    for (const auto& g : FPermanentGestures)
        if (SameText(g->GestureName, AName))
            return g.get();
    return nullptr;
}

// The rest gesture is shared, a kept gesture is restarted, and any other gesture is loaded fresh
// into owned, which the caller then takes over. AIndex must be a valid index. The current command
// is updated except when nothing could be prepared.
TGesture* TDibCharacter::PrepareGesture(int32_t AIndex, std::unique_ptr<TGesture>& owned)
{
    const TGestureItem& item = FGestures[size_t(AIndex)];
    TGesture* g = nullptr;
    if (SameText(item.giName, RestPoseName())) {
        if (!FResGesture)
            return nullptr;
        FResGesture->FMustStop = false;
        FCurCommand = RestPoseName();
        FCurCommandIdx = 0;
        return FResGesture.get();
    }
    if ((g = FindPermanent(item.giName))) {
        g->Restart();
    } else {
        owned = LoadGesture(AIndex);
        if (!owned)
            return nullptr;
        g = owned.get();
    }
    FCurCommand = item.giName;
    FCurCommandIdx = AIndex;
    return g;
}

void TDibCharacter::FreeGesture()
{
    // Only an owned gesture is retired. The rest gesture and the kept gestures stay loaded.
    FGesture = nullptr;
    Retire(std::move(FOwnedGesture));
}

void TDibCharacter::SetPlaying(TGesture* g, std::unique_ptr<TGesture> owned)
{
    // The previous owned gesture is freed before the new one is taken, and g may point into either
    // the new owned gesture or a kept one.
    FreeGesture();
    FOwnedGesture = std::move(owned);
    FGesture = g;
}

void TDibCharacter::Rest()
{
    FCurCommand = RestPoseName();
    FCurCommandIdx = 0;
    // With FGesture null, StepGesture ticks the rest gesture and Draw shows it.
    if (FResGesture)
        FResGesture->FMustStop = false;
}

bool TDibCharacter::StartGesture(const QString& AName)
{
    // Every refusal below returns with FActive still false, so DoAction stops stepping until a
    // later call succeeds.
    FActive = false;
    int32_t index = IndexOfGesture(AName);
    // Asking for the rest pose of a file without a usable one: rest.
    if (SameText(AName, RestPoseName()) && (index < 0 || !FResGesture)) {
        FreeGesture();
        Rest();
        FActive = true;
        return true;
    }
    if (index < 0)
        return false;
    // Lead in through the chain of previous gestures, up to one whose previous
    // gesture is the current command or which has none. A chain that comes
    // back to a gesture already passed would never end: refused.
    std::set<int32_t> passed;
    // If C comes after B, B after A, and A has no previous gesture, then asking for C with no
    // current command plays A. If B is the current command, C plays directly.
    for (;;) {
        const TGestureItem& item = FGestures[size_t(index)];
        if (item.PrevGes.isEmpty() || item.PrevGes == FCurCommand)
            break;
        passed.insert(index);
        index = IndexOfGesture(item.PrevGes);
        if (index < 0)
            return false;
        if (passed.count(index)) {
            LogGraphicsRefusal(
                QStringLiteral("character file: the lead-in gestures of \"%1\" come back to \"%2\"")
                    .arg(AName, FGestures[size_t(index)].giName),
                FFileName, FGestures[size_t(index)].giAddress);
            return false;
        }
    }
    std::unique_ptr<TGesture> owned;
    TGesture* g = PrepareGesture(index, owned);
    if (!g)
        return false;
    SetPlaying(g, std::move(owned));
    g->Start();
    FActive = true;
    return true;
}

// Plays the named gesture backward in place of the current one. FActive ends true even if the name
// is unknown.
void TDibCharacter::ReturnGesture(const QString& AName)
{
    FActive = false;
    const int32_t index = IndexOfGesture(AName);
    std::unique_ptr<TGesture> owned;
    TGesture* g = index < 0 ? nullptr : PrepareGesture(index, owned);
    if (g) {
        SetPlaying(g, std::move(owned));
        g->Return();
    }
    FActive = true;
}

void TDibCharacter::ReturnCurrent()
{
    // The command is cleared first. A gesture that has a previous one plays that previous gesture
    // backward. Otherwise it reverses itself.
    FCurCommand.clear();
    FCurCommandIdx = 0;
    if (!FGesture)
        return;
    if (!FGesture->FPrevGes.isEmpty())
        ReturnGesture(FGesture->FPrevGes);
    else
        FGesture->Return();
}

void TDibCharacter::Play(const QString& ACommand, bool AWait)
{
    if (SameText(ACommand, FCurCommand))
        return;
    // Queued commands beyond kMaxQueuedCommands are dropped without notice. When nothing plays,
    // the queue starts at once.
    if (AWait) {
        if (FCommands.size() >= kMaxQueuedCommands)
            return;
        FCommands << ACommand;
        if (!FGesture)
            NextCommand();
        return;
    }
    FCommands.clear();
    if (FGesture) {
        FGesture->FMustStop = true;
        // A gesture that can return plays back first. The new command waits in the queue until
        // that return ends.
        if (FGesture->FCanReturn && FReturnable) {
            ReturnCurrent();
            FCommands << ACommand;
            return;
        }
    }
    StartGesture(ACommand);
}

void TDibCharacter::ForcePlay(const QString& ACommand)
{
    // Skips both the queue and any return, and starts the gesture directly.
    if (!SameText(ACommand, FCurCommand))
        StartGesture(ACommand);
}

void TDibCharacter::Return()
{
    // With no gesture playing, only the current command is cleared.
    if (FGesture) {
        if (FGesture->FCanReturn) {
            ReturnCurrent();
        } else {
            FreeGesture();
            LoadRestPose();
        }
    }
    FCurCommand.clear();
    FCurCommandIdx = 0;
}

void TDibCharacter::NextCommand()
{
    // Leading rest commands are skipped while others follow, but the last one is kept. [rest,
    // rest, walk] starts walk; [rest] starts rest.
    while (FCommands.size() > 1 && SameText(FCommands.first(), RestPoseName()))
        FCommands.removeFirst();
    if (FCommands.isEmpty())
        return;
    StartGesture(FCommands.takeFirst());
}

bool TDibCharacter::AddPermanent(int32_t AIndex)
{
    // A negative index, as for an unknown previous or next name, and a failed load both count as
    // success. Only reaching kMaxPermanentGestures returns false.
    if (AIndex < 0)
        return true;
    const TGestureItem& item = FGestures[size_t(AIndex)];
    // The rest gesture is kept anyway.
    if (SameText(item.giName, RestPoseName()) || FindPermanent(item.giName))
        return true;
    if (int32_t(FPermanentGestures.size()) >= kMaxPermanentGestures) {
        LogGraphicsRefusal(QStringLiteral("character file: more than %1 gestures to keep loaded, from \"%2\" on")
                               .arg(kMaxPermanentGestures)
                               .arg(item.giName),
            FFileName, item.giAddress);
        return false;
    }
    auto g = LoadGesture(AIndex);
    if (g) {
        g->Permanent = true;
        FPermanentGestures.push_back(std::move(g));
    }
    return true;
}

void TDibCharacter::CreatePermanetGestures(const QString& ANames)
{
    // A kept gesture that is playing is dropped before the kept list is retired, so FGesture never
    // points at a freed gesture.
    if (FGesture && FGesture != FResGesture.get() && FGesture->Permanent) {
        FGesture = nullptr;
        Rest();
    }
    for (auto& g : FPermanentGestures)
        Retire(std::move(g));
    FPermanentGestures.clear();
    const QString names = ANames.trimmed();
    if (names.isEmpty())
        return;
    // Names are separated by commas, and unknown names are skipped. Each named gesture also keeps
    // its previous and next gestures. Hitting the limit stops the whole list.
    for (const QString& part : names.split(QLatin1Char(','))) {
        const int32_t index = IndexOfGesture(part.trimmed());
        if (index < 0)
            continue;
        const QString prev = FGestures[size_t(index)].PrevGes;
        const QString next = FGestures[size_t(index)].NextGes;
        if (!AddPermanent(index) || (!prev.isEmpty() && !AddPermanent(IndexOfGesture(prev)))
            || (!next.isEmpty() && !AddPermanent(IndexOfGesture(next))))
            return;
    }
}

// Returns whether this object survived the handler. With no handler the result is true.
bool TDibCharacter::Notify(int32_t ACode)
{
    if (!FOnNotify)
        return true;
    const auto alive = FAlive;
    // A copy: the handler may replace the event.
    const TCharacterNotify handler = FOnNotify;
    handler(this, ACode);
    return *alive;
}

bool TDibCharacter::CharAction(int32_t AIndex)
{
    if (!FOnCharAction)
        return true;
    const auto alive = FAlive;
    const TCharacterAction handler = FOnCharAction;
    handler(this, AIndex);
    return *alive;
}

bool TDibCharacter::Reposition(float dx, float dy)
{
    const float x = FPos.X + dx;
    // Only X is checked. A move that crosses FBoundary in its own direction (from 95 with dx 10
    // against a boundary of 100, for example) does not move the character at all. Instead the rest
    // gesture plays at once and a boundary notice is sent.
    if ((dx > 0 && x > float(FBoundary)) || (dx < 0 && x < float(FBoundary))) {
        Play(RestPoseName(), false);
        Notify(kNotifyBoundary);
        return true;
    }
    FPos.X = x;
    FPos.Y += dy;
    return false;
}

// The move from the previous tick is applied before this tick's Action. Returns false when the
// gesture has ended with nothing queued, or when this object was destroyed.
bool TDibCharacter::StepGesture()
{
    if (!FGesture) {
        if (FResGesture)
            FResGesture->Action();
        return true;
    }
    const auto alive = FAlive;
    if (FGesture->FEnableReposition) {
        const bool stopped = Reposition(FGesture->FDx, FGesture->FDy);
        if (!*alive)
            return false;
        // The gesture that plays now (the rest, or a return) stays in place.
        if (stopped && FGesture)
            FGesture->FEnableReposition = false;
    }
    if (!Notify(kNotifyTick))
        return false;
    // Handlers may have replaced the gesture.
    TGesture* g = FGesture;
    if (!g)
        return true;
    if (g->Action())
        return true;
    if (!*alive)
        return false;
    // A gesture that is returning ends without the ended notice.
    if (!g->FReturning && !Notify(kNotifyEnded))
        return false;
    if (!FCommands.isEmpty()) {
        NextCommand();
        return true;
    }
    return false;
}

void TDibCharacter::DoAction()
{
    // The per-tick entry point. It does nothing while inactive.
    if (!FActive)
        return;
    const auto alive = FAlive;
    const bool acting = StepGesture();
    if (!*alive)
        return;
    FJustAction = acting;
    if (!acting && FGesture) {
        // An ended gesture that can return and is not returning plays back. Otherwise it is freed
        // and its next gesture plays. NextGesture is cleared before Play.
        if (!FGesture->FReturning && FGesture->FCanReturn) {
            ReturnCurrent();
        } else {
            NextGesture = FGesture->FNextGes;
            FreeGesture();
            if (!NextGesture.isEmpty()) {
                const QString next = NextGesture;
                NextGesture.clear();
                Play(next, false);
            }
        }
    }
    // Falls back to the rest pose whenever no gesture is left.
    if (!FGesture)
        Rest();
}

// Geometry and drawing

void TDibCharacter::SetScaleX(float value) { SetScaleAxis(value, FScale.Width, FScale.Height, FProportional); }

void TDibCharacter::SetScaleY(float value) { SetScaleAxis(value, FScale.Height, FScale.Width, FProportional); }

void TDibCharacter::SetProportional(bool value)
{
    // Turning proportional on makes the height follow the width.
    FProportional = value;
    if (value)
        FScale.Height = FScale.Width;
}

// Scales the header size: 64 at 1.5 gives 96.
int32_t TDibCharacter::Width() const { return Round(double(FHeader.cfhDimension.cx) * FScale.Width); }

int32_t TDibCharacter::Height() const { return Round(double(FHeader.cfhDimension.cy) * FScale.Height); }

void TDibCharacter::DrawOn(TVXDibContext& AContext) const { Draw(FPos.X, FPos.Y, AContext); }

// Draws FDrawing rather than FCurrent, so a gesture past its end still shows its last drawn frame.
// Older pictures are drawn whole, and newer ones by frame FIndex - 1.
void TDibCharacter::Draw(float X, float Y, TVXDibContext& AContext) const
{
    const TGesture* g = CurrentGesture();
    const TFrameObj* frame = g ? g->FDrawing : nullptr;
    if (!frame || !frame->FDib)
        return;
    const auto opacity = uint16_t(EnsureRange(FOpacity, 0, 100));
    if (frame->FOldVersion)
        AContext.DrawScaleRotate(
            frame->FDib, X, Y, FScale.Width, FScale.Height, FAngle, FFlip, FCenterPos, opacity);
    else
        AContext.DrawFrameScaleRotate(frame->FDib, frame->FIndex - 1, X, Y, FScale.Width, FScale.Height, FAngle,
            FCenterPos, opacity, FFlip);
}

void TDibCharacter::DrawExOn(int32_t X, int32_t Y, TVXDibContext& AContext, int32_t ox, int32_t oy, int32_t w,
    int32_t h, int32_t fx, int32_t fy, int32_t AOpacity) const
{
    const TGesture* g = CurrentGesture();
    const TFrameObj* frame = g ? g->FDrawing : nullptr;
    if (!frame || !frame->FDib)
        return;
    // A negative fx or fy mirrors that axis. ox, oy, w and h apply only to older pictures.
    const TPointF flip { fx < 0 ? -1.0f : 1.0f, fy < 0 ? -1.0f : 1.0f };
    const auto opacity = uint16_t(EnsureRange(AOpacity, 0, 100));
    const TPointF at { float(X), float(Y) };
    if (frame->FOldVersion)
        AContext.DrawDib(frame->FDib, at, TPointF { float(ox), float(oy) }, TSizeF { float(w), float(h) }, flip,
            opacity);
    else
        AContext.DrawFrame(frame->FDib, at, frame->FIndex - 1, flip, opacity);
}

// Gives 0 when nothing is drawn, or when a newer picture's point falls outside the frame.
// Otherwise the point is mapped into the frame before its alpha is read.
uint8_t TDibCharacter::AlphaAt(int32_t X, int32_t Y) const
{
    const TGesture* g = CurrentGesture();
    const TFrameObj* frame = g ? g->FDrawing : nullptr;
    if (!frame || !frame->FDib)
        return 0;
    if (frame->FOldVersion)
        return frame->FDib->AlphaAt(X, Y);
    TPoint p;
    if (!frame->FDib->PosInFrame(TPoint { X, Y }, frame->FIndex - 1, frame->FDib->FrameCount(), false, 1, 1, p))
        return 0;
    return frame->FDib->AlphaAt(p.X, p.Y);
}

} // namespace mirelo
