#pragma once

// TDibCharacter: the player of an animated character file. A character file
// holds named gestures (short frame animations: a rest pose, walking, speaking,
// waving); the player keeps the file open, loads gestures from it when they
// start, decides which gesture plays next (lead-in gestures, returns, follow-up
// gestures, a queue of commands, the rest pose), moves the character by the
// distances stored in the frames and draws the current frame scaled, rotated,
// mirrored and faded. The character scene object owns one player per file and
// calls DoAction once a frame.
//
// File layout (little-endian, packed). Names are 16-byte fields of 8-bit
// characters (one byte each), ending at the first zero byte.
//   Header, 54 bytes: 0 identifier "DibCharacter" + zero (16 bytes),
//     16 u32 version (0x00010000, 0x00020000 or 0x00030000), 20 name (16),
//     36 u32 file size (must be the file's), 40 i32 width, 44 i32 height,
//     48 u32 offset (not used), 52 u16 gesture count.
//   Gesture index from offset 54, 21 bytes an entry: name (16), u32 address
//     of the gesture record, u8 return flag.
//   Gesture record: u8 style (0 once, 1 forward and back, 2 from the start
//     again), previous gesture name (16), next gesture name (16), in version 3
//     one DEX block with its frame list (the strip), u16 frame count, then per
//     frame u32 duration in ticks, i32 dx, i32 dy and, in versions 1 and 2, the
//     frame's own DEX block; last a u32 length and that many skipped bytes.
//
// Opening walks the whole structure without decoding a picture: the header,
// the index (which must end before the first record) and every record, each
// within the space up to the next record's address or the end of the file. A
// file that is cut, or whose counts, lengths or addresses do not fit, is
// refused with one log line saying where; the player then stays inactive with
// no gestures. Gestures decode their pictures when they load, all loaded
// gestures of one player together within the budget of one strip set
// (picture_budget.h), those of all players of the process within
// kMaxPictureBytesInAll, and the caps on frames and kept gestures below; a gesture
// that does not load counts as not found, and so does one whose chain of
// lead-in gestures comes back on itself (with a log line).
//
// A file without a usable "RestPose" gesture draws nothing at rest; asking
// for the rest pose then simply ends what plays.
//
// Re-entrancy: the events (OnCharAction, OnNotify) fire in the middle of a
// tick and may call back into the player (play, run a nested tick, replace the
// permanent set, open another file) or destroy it. So each event fires where
// the tick has done with the gesture it was stepping: afterwards the tick
// reads the playing gesture afresh, and touches nothing at all once a handler
// has destroyed the player.
//
// User-interface thread only.

#include "graphics/picture_budget.h"
#include "platform/types.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDibCharacter;
class TDibObject;
class TFileStream;
class TStream;
class TVXDibContext;

// The header as read; all zero until a file opens and after a refused one.
struct TCharFileHeader {
    QByteArray cfhIdentifier; // up to its first zero byte
    uint32_t cfhVersion = 0;
    QString cfhName;
    uint32_t cfhFilesize = 0;
    TSize cfhDimension; // width and height in pixels at scale 1
    uint32_t cfhOffset = 0;
    uint16_t cfhGesCount = 0;
};

// One entry of the gesture index, with the names read from its record.
struct TGestureItem {
    QString giName;
    uint32_t giAddress = 0;
    bool giEnableReturn = false;
    QString PrevGes;
    QString NextGes;
    // Where the record ends, as the opening walk found it.
    int64_t RecordEnd = 0;
};

// One frame of a gesture.
struct TFrameObj {
    // The frame's picture: FOwnDib in versions 1 and 2, the gesture's strip
    // (frame FIndex - 1 of it) in version 3.
    const TDibObject* FDib = nullptr;
    std::unique_ptr<TDibObject> FOwnDib;
    uint32_t FDuring = 0; // duration in ticks
    int32_t FDx = 0; // move once the frame has ended, pixels at scale 1
    int32_t FDy = 0;
    int64_t FCount = 0; // ticks counted
    int32_t FIndex = 0; // 1-based position in the gesture
    bool FOldVersion = false; // the frame has its own picture
};

// A loaded gesture.
class TGesture {
public:
    explicit TGesture(TDibCharacter* AParent);
    ~TGesture();
    TGesture(const TGesture&) = delete;
    TGesture& operator=(const TGesture&) = delete;

    // Reads a gesture record from the stream's position to its end (the caller
    // hands a window over one record). Pictures are counted in budget, and at
    // most maxFrames frames are taken. False, with one log line, when the
    // record does not read; pictures that do not decode raise EInvalidGraphic.
    bool Load(TStream& f, uint32_t version, TPictureBudget* budget, int64_t maxFrames = INT64_MAX);

    // Current and drawn frame := frame 0.
    void Start();
    // Start, forward, looping again, no move, repositioning on; the frames'
    // tick counters stay.
    void Restart();
    // Plays back from the current frame (the last one when there is none) and
    // stops at the start.
    void Return();
    // Runs back to the start at once: no current frame, the first one drawn.
    void FastReturn();
    // One tick; true while the gesture has a current frame. Fires the player's
    // OnCharAction when it moves to a frame; that handler may free the gesture
    // or the player, after which nothing of either is touched.
    bool Action();
    // Every frame's tick counter to 0; repositioning on.
    void ResetFrameCounters();

    int32_t FrameCount() const { return int32_t(FFrames.size()); }
    const TFrameObj* Frame(int32_t index) const;
    const TFrameObj* Current() const { return FCurrent; }
    const TFrameObj* Drawing() const { return FDrawing; }
    int32_t CurrentIndex() const { return FCurrentIndex; }
    int32_t Orientation() const { return FOrientation; }
    uint8_t Style() const { return FStyle; }
    bool MustStop() const { return FMustStop; }
    bool Returning() const { return FReturning; }
    bool CanReturn() const { return FCanReturn; }
    const QString& PrevGes() const { return FPrevGes; }
    const QString& NextGes() const { return FNextGes; }
    // The move the last finished frame asks for, scaled (0 after a tick in
    // which no frame finished).
    float Dx() const { return FDx; }
    float Dy() const { return FDy; }
    bool EnableReposition() const { return FEnableReposition; }
    // The picture strip (version 3), else null.
    const TDibObject* Image() const { return FImage.get(); }

    QString GestureName;
    // Kept loaded by the player; never freed when it stops playing.
    bool Permanent = false;

private:
    friend class TDibCharacter;

    TFrameObj* FrameAt(int32_t index);
    // Calls f for every picture the gesture owns.
    void ForEachPicture(const std::function<void(const TDibObject&)>& f) const;

    TDibCharacter* FParent;
    std::vector<std::unique_ptr<TFrameObj>> FFrames;
    TFrameObj* FCurrent = nullptr;
    TFrameObj* FDrawing = nullptr;
    int32_t FCurrentIndex = -1;
    int32_t FOrientation = 1;
    uint8_t FStyle = 0;
    bool FMustStop = false;
    bool FReturning = false;
    bool FCanReturn = true;
    QString FPrevGes;
    QString FNextGes;
    float FDx = 0;
    float FDy = 0;
    bool FEnableReposition = true;
    std::unique_ptr<TDibObject> FImage;
};

class TDibCharacter {
public:
    static constexpr uint32_t kVersion1 = 0x00010000;
    static constexpr uint32_t kVersion2 = 0x00020000;
    static constexpr uint32_t kVersion3 = 0x00030000;
    static constexpr int32_t kHeaderSize = 54;
    static constexpr int32_t kIndexEntrySize = 21;
    static constexpr int32_t kNameSize = 16;
    // Style byte and the two names at the start of a gesture record.
    static constexpr int32_t kRecordHeadSize = 33;
    static constexpr const char* kIdentifier = "DibCharacter";
    static constexpr const char16_t* kRestPose = u"RestPose";

    // Notify codes.
    static constexpr int32_t kNotifyEnded = 1; // a gesture played to its end (not a return)
    static constexpr int32_t kNotifyTick = 2; // every tick while a gesture plays, before it advances
    static constexpr int32_t kNotifyBoundary = 3; // a move was stopped by the boundary

    // What all players of the process hold of decoded pictures together (a
    // scene may hold many characters, each within its own budget).
    static constexpr int64_t kMaxPictureBytesInAll = int64_t(512) * 1024 * 1024;
    // What one player holds loaded at a time, beside the picture budget: the
    // frames of all its gestures, and the number of permanent gestures.
    static constexpr int64_t kMaxFramesLoaded = int64_t(1) << 18;
    static constexpr int32_t kMaxPermanentGestures = 256;
    // Commands waiting; more are not queued.
    static constexpr int32_t kMaxQueuedCommands = 1024;

    // Sender and the 1-based index of the frame a gesture moved to.
    using TCharacterAction = std::function<void(TDibCharacter* Sender, int32_t AIndex)>;
    using TCharacterNotify = std::function<void(TDibCharacter* Sender, int32_t NotifyCode)>;

    TDibCharacter();
    ~TDibCharacter();
    TDibCharacter(const TDibCharacter&) = delete;
    TDibCharacter& operator=(const TDibCharacter&) = delete;

    // Opens a character file (the caller has resolved the name) and starts the
    // rest pose. A file that cannot be opened changes nothing but closing the
    // file open before; a refused one leaves the player inactive with no
    // gestures. True when the file was taken.
    bool LoadFromFile(const QString& AFileName);
    // Closes the file: gestures not loaded yet can no longer load.
    void Close();

    // One tick of the player; nothing while inactive.
    void DoAction();
    // Asks for a gesture by name (any letter case); nothing when it is the
    // current command. wait: queued behind what plays (while fewer than
    // kMaxQueuedCommands wait).
    void Play(const QString& ACommand, bool AWait);
    // Starts the gesture at once unless it is the current command.
    void ForcePlay(const QString& ACommand);
    // Returns the playing gesture when it can, else ends it and reloads the rest
    // pose; clears the current command.
    void Return();
    // Replaces the gestures kept loaded by the comma-separated names (with the
    // previous and next gesture of each). A playing gesture of the old set is
    // stopped first and the character rests.
    void CreatePermanetGestures(const QString& ANames);

    // Drawing the current frame of the playing gesture, or of the rest gesture
    // when none plays; nothing without one.

    // At the position, with the scale, angle, centre, flips and opacity.
    void DrawOn(TVXDibContext& AContext) const;
    void Draw(float X, float Y, TVXDibContext& AContext) const;
    // Unscaled and unturned: a frame with its own picture draws the part
    // (ox, oy, w, h) of it at (X, Y); a strip frame draws its whole frame there.
    // Flips are +1 or -1, opacity in percent.
    void DrawExOn(int32_t X, int32_t Y, TVXDibContext& AContext, int32_t ox, int32_t oy, int32_t w, int32_t h,
        int32_t fx, int32_t fy, int32_t AOpacity) const;
    // Alpha (0..255) of the drawn frame at a pixel of its picture, unscaled and
    // unmirrored; 0 outside it or when nothing is drawn.
    uint8_t AlphaAt(int32_t X, int32_t Y) const;

    // The character's size at the current scale, rounded.
    int32_t Width() const;
    int32_t Height() const;

    float XPos() const { return FPos.X; }
    float YPos() const { return FPos.Y; }
    void SetXPos(float value) { FPos.X = value; }
    void SetYPos(float value) { FPos.Y = value; }
    TPointF Pos() const { return FPos; }
    void SetPos(TPointF value) { FPos = value; }
    // Centre of scaling and turning in fractions of the size ((0.5, 0.5): the middle).
    TPointF CenterPos() const { return FCenterPos; }
    void SetCenterPos(TPointF value) { FCenterPos = value; }
    // Degrees, clockwise.
    float Angle() const { return FAngle; }
    void SetAngle(float value) { FAngle = value; }
    // Walking stops at this x coordinate.
    int32_t Boundary() const { return FBoundary; }
    void SetBoundary(int32_t value) { FBoundary = value; }
    // Every tick advances a frame, whatever its duration.
    bool MinimumSpeed() const { return FMinimumSpeed; }
    void SetMinimumSpeed(bool value) { FMinimumSpeed = value; }
    // -1 mirrors, 1 not.
    float FlipX() const { return FFlip.X; }
    float FlipY() const { return FFlip.Y; }
    void SetFlipX(float value) { FFlip.X = value < 0 ? -1.0f : 1.0f; }
    void SetFlipY(float value) { FFlip.Y = value < 0 ? -1.0f : 1.0f; }
    // Each scale is kept within 0.01..5; with Proportional, setting one sets both.
    float ScaleX() const { return FScale.Width; }
    float ScaleY() const { return FScale.Height; }
    void SetScaleX(float value);
    void SetScaleY(float value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    // A gesture that can return returns before a new command starts.
    bool Returnable() const { return FReturnable; }
    void SetReturnable(bool value) { FReturnable = value; }
    // Percent, 0..100.
    int32_t Opacity() const { return FOpacity; }
    void SetOpacity(int32_t value) { FOpacity = value; }

    const TCharacterAction& OnCharAction() const { return FOnCharAction; }
    void SetOnCharAction(TCharacterAction value) { FOnCharAction = std::move(value); }
    const TCharacterNotify& OnNotify() const { return FOnNotify; }
    void SetOnNotify(TCharacterNotify value) { FOnNotify = std::move(value); }

    const TCharFileHeader& Header() const { return FHeader; }
    bool Active() const { return FActive; }
    // A gesture other than the resting state plays.
    bool Playing() const { return FGesture != nullptr; }
    // The current command while a gesture plays, else empty.
    QString CurrentCommand() const { return FGesture ? FCurCommand : QString(); }
    int32_t CurrentCommandIdx() const { return FCurCommandIdx; }
    // The playing gesture, else the rest gesture (null without one).
    const TGesture* CurrentGesture() const;
    const TGesture* RestGesture() const { return FResGesture.get(); }
    int32_t GestureCount() const { return FHeader.cfhGesCount; }
    // Empty or null outside the index.
    QString GetGestureName(int32_t AIndex) const;
    const TGestureItem* GetGestureInfo(int32_t AIndex) const;
    // The style byte of the entry's record, read from the open file; 0 outside
    // the index or without a file.
    uint8_t GetGestureStyle(int32_t AIndex);
    // The playing gesture loops (style 1 or 2).
    bool IsRepeating() const;
    // The last tick found something playing or waiting.
    bool JustAction() const { return FJustAction; }
    // Names of the gestures kept loaded, in loading order.
    QStringList PermanentGestureNames() const;
    // The queued commands.
    const QStringList& Commands() const { return FCommands; }
    // Pixel bytes of the loaded gestures' pictures, and their frames.
    int64_t PictureBytesInUse() const { return FBudget.Used(); }
    // Pixel bytes of the loaded gestures of every player.
    static int64_t PictureBytesInAll();
    int64_t FramesInUse() const { return FFramesInUse; }

    // Index entry of a name (any letter case), or -1.
    int32_t IndexOfGesture(const QString& AName) const;

private:
    friend class TGesture;

    // Reading (dib_char_io.cpp).
    // Reads and checks the header, the index and every record; false, with one
    // log line, when the file is refused.
    bool ReadStructure(TStream& f);
    // A new gesture of an index entry loaded from the open file; null, with a
    // log line, when it does not load.
    std::unique_ptr<TGesture> LoadGesture(int32_t AIndex);

    // Sequencing.
    void ClearGestures();
    void LoadRestPose();
    // The gesture of an index entry, made current; owned is set when it is a
    // new gesture. Null when it does not load.
    TGesture* PrepareGesture(int32_t AIndex, std::unique_ptr<TGesture>& owned);
    void FreeGesture();
    // Makes g (owned when new) the playing gesture in place of the old one.
    void SetPlaying(TGesture* g, std::unique_ptr<TGesture> owned);
    bool StartGesture(const QString& AName);
    void ReturnGesture(const QString& AName);
    void ReturnCurrent();
    void NextCommand();
    bool StepGesture();
    // No gesture plays: the current command is the rest pose.
    void Rest();
    // A gesture that asks to move (dx, dy): false and moved, or true when the
    // boundary stops it (the character then rests and notifies 3).
    bool Reposition(float dx, float dy);
    TGesture* FindPermanent(const QString& AName) const;
    // Loads and keeps the gesture of an index entry (nothing for -1); false
    // when no more may be kept.
    bool AddPermanent(int32_t AIndex);
    // Gives the gesture's pictures and frames back to the budget and frees it.
    void Retire(std::unique_ptr<TGesture> g);
    // Counts a gesture's pictures and frames in (sign +1) or out (-1) of this
    // player's budget and the total of all players.
    void CountPictures(const TGesture& g, int64_t sign);

    // Fire the events; false when the handler destroyed the player.
    bool Notify(int32_t ACode);
    bool CharAction(int32_t AIndex);

    TCharFileHeader FHeader;
    std::vector<TGestureItem> FGestures;
    std::vector<std::unique_ptr<TGesture>> FPermanentGestures;
    std::unique_ptr<TGesture> FResGesture;
    // The playing gesture: the rest gesture, a permanent one, or FOwnedGesture.
    TGesture* FGesture = nullptr;
    std::unique_ptr<TGesture> FOwnedGesture;
    QStringList FCommands;
    std::unique_ptr<TFileStream> FStream;
    QString FFileName;
    bool FActive = false;
    QString FCurCommand;
    int32_t FCurCommandIdx = 0;
    bool FReturnable = true;
    // The follow-up gesture about to start.
    QString NextGesture;
    TPointF FPos;
    TPointF FCenterPos { 0.5f, 0.5f };
    float FAngle = 0;
    int32_t FBoundary = 0;
    bool FMinimumSpeed = false;
    bool FJustAction = false;
    TPointF FFlip { 1, 1 };
    TSizeF FScale { 1, 1 };
    bool FProportional = true;
    TCharacterAction FOnCharAction;
    TCharacterNotify FOnNotify;
    int32_t FOpacity = 100;

    // All loaded gestures' pictures and frames together.
    TPictureBudget FBudget;
    int64_t FFramesInUse = 0;
    // Index entries by case-folded name (the first entry of a name).
    QHash<QString, int32_t> FIndexByName;
    // Cleared by the destructor, so a tick learns that a handler destroyed
    // the player.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace mirelo
