#pragma once

// TVXObjBase: the class every scene object derives from.
//
// It owns what every object has in common: name and info text, position and
// size, picture reference, flips and opacity, visibility, activity and click
// rules, collision and drag-and-drop settings, the 22 event scripts, tags and
// stores for scripts and the link to a parent object. The scene (and a group
// for its members) owns objects through unique_ptr; every other holder keeps a
// TVXObjRef (engine/vx_weak.h), which reads empty once the object is freed.
//
// The object record of scene files (little-endian):
//   i16 picture index (-1 none), u8 kind code,
//   event-script section (u16 count, then per list: u8 event code, u16 N, N bytes
//   of text ending in a zero byte; N = 0 for no list),
//   u16 L = length of the escaped property text + 1 (0 = no text), L bytes of
//   text (one byte per character, characters above 255 as "&#n#", then a zero
//   byte), then the kind's extra data.
//
// Positions are single-precision scene units of the top-left corner; sizes are
// integers; opacity is 0..100 percent; flips are 1 or -1.

#include "engine/vx_types.h"
#include "engine/vx_weak.h"
#include "platform/component.h"
#include "platform/types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDataStringList;
class TDibObject;
class TMacroList;
class TPathItemList;
class TStream;
class TVXAnimationList;
class TVXAnimator;
class TVXDibContext;
class TVXPathObject;
class TVXPropertyTable;
class TVXObjBase;
class TVXScene;

// An owning list of objects (the scene's list, a group's members).
using TVXObjList = std::vector<std::unique_ptr<TVXObjBase>>;
// Notify events of objects; the sender is the object.
using TVXObjNotifyEvent = std::function<void(TVXObjBase* Sender)>;

// The longest property text a record can hold, after escaping.
inline constexpr int32_t MaxPropertyTextLength = 65534;

// Whether two object names are the same ignoring case (as
// QString::compare with Qt::CaseInsensitive), answered without Unicode case
// folding where it can: a length that differs, or letters of the ASCII range
// that differ, say no at once. Scenes look objects up by name all the time,
// and generated names (clones, particles) tend to differ only at their end.
bool SameObjectName(const QString& a, const QString& b);

class TVXObjBase : public TObject {
public:
    // Create: the defaults of the data model, no event scripts, no children.
    TVXObjBase();
    TVXObjBase(const TVXObjBase&) = delete;
    TVXObjBase& operator=(const TVXObjBase&) = delete;
    // Clears every reference to this object, frees the event scripts.
    ~TVXObjBase() override;

    // The link block shared with the object's weak references.
    const std::shared_ptr<TVXObjLink>& Link() const { return FLink; }

    // Read: the object from its record. The picture is the scene's entry for the
    // record's index (or none); the kind code is left to the scene reader.
    // Raises EReadError when the record is cut short.
    void Read(TVXScene* scene, TDibObject* picture, TStream& stream, uint32_t version);

    // ---- Virtual operations, in their fixed order ----

    // Position-change reaction: children follow, Move event, collision test,
    // focus notice, cached rectangle, OnMoved. Nothing when the position is unchanged.
    virtual void Moved(double oldX, double oldY, double newX, double newY);
    // Negative becomes 0; a change is stored and SizeChanged runs (the cached
    // rectangle is not refreshed).
    virtual void SetWidth(int32_t value);
    virtual void SetHeight(int32_t value);
    virtual void SizeChanged() {}
    virtual void UpdateLocalRect();
    virtual void SetParent(TVXScene* scene) { FParent = scene; }
    // Number of present event scripts and custom scripts.
    virtual uint16_t GetMacroListCount() const;
    // Reads one stored list whose code is no event code and offers it as custom
    // script code - 100; a refused list is freed.
    virtual void ReadCustomMacros(TStream& stream, uint8_t code);
    virtual void WriteMacros(TStream& stream) const;
    virtual void DrawPicture(TVXDibContext& context);
    virtual void SetDibObject(TDibObject* picture);
    virtual void SetActive(bool value);
    virtual void SetVisible(bool value);
    virtual void SetSensitive(bool value);
    virtual void SetIgnoreClick(bool value) { FIgnoreClick = value; }
    // The settings of the object's kind, described once (engine/vx_properties.h):
    // the property text, SetValue, GetValue, GetPropsToList and the copy of
    // a clone are loops over it. Every kind with settings of its own returns
    // its table, which names the table of the class it derives from; the base
    // object's table ends the chain.
    virtual const TVXPropertyTable& PropertyTable() const;
    // The property text: the base lines, then one "Animation:" line per
    // animation, then the kinds' lines (the property table's rows in order).
    virtual QString PropertiesToText() const;
    // One property line; kinds look at their own keys first and pass the rest on.
    virtual void SetPropertyFromText(const QString& key, const QString& value);
    virtual void SetInfo(const QString& value) { FTextID = value; }
    virtual void SoundEnded(int32_t soundId);
    virtual TVXObjList* GetObjectList() { return nullptr; }
    virtual bool GetKeyNeeded() const { return FKeysNeeded; }
    virtual bool GetControlKeysNeeded() const { return false; }
    virtual bool GetKeyNumbers() const { return false; }
    // Points are object-relative.
    virtual void DoOnMouseDown(float x, float y);
    virtual void DoOnMouseUp(float x, float y);
    virtual void DoOnMouseWheel(float x, float y, int32_t delta);
    // CopyFrom: makes this fresh object a clone of the source (see the .cpp),
    // then copies the fields of the kinds' property tables; kinds with more to
    // copy call the base first, then copy the rest.
    virtual void CopyFrom(const TVXObjBase& source);
    // The event-script and property-text sections of the record; the version
    // is not used by the base. Raises EReadError when the record is cut short.
    virtual void ReadFromStream(TStream& stream, uint32_t version);
    // The object record. Raises EWriteError when the stream fails.
    virtual void Write(TStream& stream) const;
    virtual void UpdateParent();
    // Properties by code: SetValue takes the argument that fits; GetValue fills
    // number (0 first) and text (empty first), leaves object as passed except
    // for codes that answer an object, and answers the value kind. Unknown
    // codes: SetValue does nothing, GetValue answers a number 0.
    virtual void SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object);
    virtual TValueKind GetValue(uint16_t code, double& number, QString& text, TVXObjBase*& object);
    // Adds the property names of the codes the object lists, the code as datum.
    virtual void GetPropsToList(TDataStringList& list) const;
    virtual void Action(TVXDibContext& context) { (void)context; }
    virtual void Draw(TVXDibContext& context);
    virtual void BeforePlay();
    virtual void Initialize() {}
    virtual void Update() {}
    virtual void Changed() {}
    virtual void SetFocus();
    // The scene handed this object its caret with the focus, switched off
    // and at no place of its own (TVXScene::Caret). A kind that types text
    // shows it here, at its own height and place (ShowCaret, then the
    // scene's SetCaretPos); the others leave it off.
    virtual void TakeCaret() {}
    virtual void SetNullImage();
    // Parent objects (vx_obj_parents.cpp): the child's ParentDistance for an
    // OwnTransform child; every child's ParentDistance; the children's centres
    // made this object's transform centre; this object's flips, angle and scale
    // (or the carried position) handed to the children.
    virtual void UpdateParentDistanceForOwnTransform(TVXObjBase* child);
    virtual void UpdateParentDistance();
    virtual void UpdateChildCenters();
    virtual void TransformChildren();
    virtual void SetXPos(float value);
    virtual void SetYPos(float value);
    virtual void SetPosition(float x, float y);
    // The transform centre as fractions of width and height.
    virtual TPointF GetCenterPos() const { return {0.5f, 0.5f}; }
    virtual TSizeF GetScale() const { return {1.0f, 1.0f}; }
    // Degrees, clockwise.
    virtual float GetAngle() const { return 0.0f; }
    virtual void SetSize(int32_t width, int32_t height);
    // Scrolling: moves an unlocked object, its cached rectangle and drag region
    // by the offset, with no Moved and no events.
    virtual void ChangePosition(TPointF offset);
    virtual void VScroll(int32_t dy) { (void)dy; }
    virtual void HScroll(int32_t dx) { (void)dx; }
    virtual TRectF ObjRect() const;
    virtual TRectF CollidedRect() const { return FLocalRect; }
    virtual TRectF LocalRect() const { return FLocalRect; }
    virtual void SetPathIndex(int32_t index);
    // Pointer hit test in scene coordinates; pixel test object-relative.
    virtual bool PtInObject(float x, float y);
    virtual bool IsSolidAt(float x, float y);
    // Reaction to a collision: the Collide event.
    virtual void CollideAction(TVXObjBase* other, TCollideEdges edges);
    // Drop-target test: this object when it accepts the dragged one.
    virtual TVXObjBase* IntersectWith(TVXObjBase* dragged, const TRect& rect);
    virtual void ValidateID(TDibObject* picture, uint16_t id);
    virtual void ValidateDibID(TDibObject* picture, uint16_t id);
    virtual void AssignDib(uint16_t id, TDibObject*& picture);
    virtual bool UseDib(const TDibObject* picture) const { return FDib == picture; }
    virtual bool UsedDibID(int32_t id, const TVXObjBase* other) const;
    // Offers the picture back to the scene; loses the focus and the press.
    virtual void Clean();
    // Default pointer handling; true = handled.
    virtual bool MouseMove(float x, float y);
    virtual bool MouseDown(float x, float y);
    virtual bool MouseUp(float x, float y, TMouseGestureInfo& gesture);
    virtual bool MouseWheel(int32_t delta, float x, float y);
    virtual bool DoubleClick(float x, float y);
    virtual void SetMouseIn(bool value);
    virtual void KeyDown(uint16_t key, TShiftState shift) { (void)key, (void)shift; }
    virtual void KeyPress(QChar character) { (void)character; }
    virtual void DibFontChanged() {}
    // This object when it is not marked for deletion and its name equals the
    // given one ignoring case; groups search their members.
    virtual TVXObjBase* ObjOfName(const QString& name);
    virtual void GetObjNamesToList(const QString& name, TDataStringList& list);
    // Removal at the scene's safe point: leaves the parent, drops the tag and
    // store objects, Clean, OnDeleted.
    virtual void BeforeFree();
    virtual void ClearMacros();
    // Custom scripts of a kind (1-based indexes); the base has none.
    virtual uint16_t GetCustomMacroCount() const { return 0; }
    virtual TMacroList* GetCustomMacroIndex(int32_t index) const { (void)index; return nullptr; }
    virtual QString GetCustomMacroName(int32_t index) const { (void)index; return {}; }
    virtual QString GetCustomMacroPrototype(int32_t index) const { (void)index; return {}; }
    // True when the kind takes the list (it then owns it); a refused list is freed.
    virtual bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) { (void)index, (void)list; return false; }
    virtual void Pause() {}
    virtual void Resume() {}
    // Lets go of a picture the kind loaded for itself while it is not drawn
    // (the picture object); the base holds none.
    virtual void ReleaseResource() {}

    // ---- Other operations ----

    void Die();
    // Visible and, within a group, every enclosing group visible.
    bool GetObjectVisible() const;
    // Facts of the object's kind (engine/vx_factory.h): it shows one scene
    // picture; it owns member objects (groups, scroll boxes).
    bool IsDrawingObject() const;
    bool IsGroupLike() const;
    void ShowCaret(int32_t height);
    void HideCaret();
    // Takes any picture whatever ID is (the picture stays its owner's).
    void SetExternalDib(TDibObject* picture);
    void SetOriginX(int32_t value);
    void SetOriginY(int32_t value);
    void SetFlipX(int16_t value);
    void SetFlipY(int16_t value);
    void SetTransparent(int16_t value);
    TRectF BoundsRect() const { return {0, 0, float(FWidth), float(FHeight)}; }
    bool IsInView() const;
    void SetParentObjName(const QString& name);
    void SetCollideObjName(const QString& name);
    void SetContainerName(const QString& name);
    void SetDropName(const QString& name);
    void SetPathMoving(bool value);
    TVXObjBase* GetParentObject() const;

    // ---- Collisions, dragging and dropping (vx_obj_collide.cpp) ----

    // Would this object, moved by (dx, dy), overlap the other's solid pixels;
    // the other hears of it first (its CollideAction). Answers this object's edges.
    TCollideEdges CheckCollideWith(TVXObjBase* other, double dx, double dy);
    // Tests a move against every object of the scene (groups walked).
    TCollideEdges Collide(double dx, double dy, TVXObjBase*& collided);
    // The same search in one list; objects that `passes` answers true for are
    // passed over (as are groups themselves, whose members are searched).
    TCollideEdges CollideInList(TVXObjList& list, double dx, double dy, TVXObjBase*& collided,
        bool (*passes)(const TVXObjBase&) = nullptr);
    // Do the two objects' solid pixels overlap where they stand now.
    bool IsCollidedWith(TVXObjBase* other);
    // Levels equal, or either level 0.
    bool IsOnSameLevel(const TVXObjBase* other) const;
    // Alpha of the picture at the object-relative point, flips applied; 0
    // without a picture or outside it.
    uint8_t AlphaAt(float x, float y) const;
    void ResolveCollideObj();
    // Starts dragging the object from its centre.
    void Float();
    // Moves the dragged object, kept inside its drag region.
    void DragTo(double x, double y);
    void DoDrop();
    void SendOccupantHome();
    // The stored home point plus the scroll offset (the point alone when Locked).
    TPointF HomePosition() const;
    void GoHome();
    // The pulsing frame of a container while something is dragged over it.
    void DrawHotFrame(TVXDibContext& context);

    // ---- Parent objects (vx_obj_parents.cpp) ----

    // Appends the child once; refuses (with a log line) a child that is this
    // object or one of its ancestors through the children lists.
    void AddChild(TVXObjBase* child);
    void RemoveChild(TVXObjBase* child);
    void ChangeFlipChildren();
    // True when obj is this object or one of its children, grandchildren, ...
    bool IsSelfOrDescendant(const TVXObjBase* obj) const;
    // True when making parent this object's parent would close a loop: parent
    // is this object, one of its descendants, or names this object somewhere
    // along its chain of parent names (links not attached yet count too).
    bool WouldMakeParentCycle(const TVXObjBase* parent) const;

    // The number scripts see for this object: unique in the process, never 0,
    // exact in single precision for the first 2^24 objects.
    double ObjectValue() const { return double(FSerial); }

    // Event runners (each does nothing without its script).
    void DoOnClick();
    void DoOnMove(double dx, double dy, bool pathEnded);
    void DoOnEnd();
    void DoOnCollide(TVXObjBase* other, TCollideEdges edges);
    void DoOnDrop(TVXObjBase* target);
    void DoOnShow();
    void DoOnHide();
    void DoOnMouseOver();
    void DoOnMouseLeave();
    void DoOnDblClk(float x, float y);
    // Point in scene coordinates; a script that sets "$Handled" clears the
    // gesture's swipe flags.
    void DoOnSwipe(float x, float y, TMouseGestureInfo& gesture);
    void DoOnTransform();
    void DoOnAction();
    void DoOnDraw();
    void DoOnBeforeDraw();
    void DoOnUser(int32_t style);
    void DoOnProc();
    // Runs AnimationEnd with the finished animation's name.
    void AnimationFinished(const QString& animationName);

    // Event scripts.
    // The event-script section; raises EReadError when it is cut short.
    void ReadMacros(TStream& stream);
    // Reads one stored list body (u16 N + N bytes) into a list; none for N = 0
    // or a text that does not compile. Raises EReadError when it is cut short.
    std::unique_ptr<TMacroList> ReadMacroList(TStream& stream);
    // Writes one stored list: code, u16 N, text bytes and a zero byte.
    static void WriteMacroList(TStream& stream, const TMacroList& list, uint8_t code);
    TMacroList* EventMacro(int32_t slot) const
    {
        if (slot < 0 || size_t(slot) >= FMacros.size() || !(FEventSlots & (1u << slot)))
            return nullptr;
        return FMacros[size_t(slot)].get();
    }
    void SetEventMacro(int32_t slot, std::unique_ptr<TMacroList> list);
    void AnalyzeMacros();
    std::unique_ptr<TMacroList> CopyAMacro(const TMacroList* source) const;
    void CopyMacrosFrom(const TVXObjBase& source);
    // Replaces an object name inside the list's text (ignoring case, no word
    // boundaries); the list is compiled again, and a text that does not compile
    // leaves no list.
    void RenameMacro(std::unique_ptr<TMacroList>& list, const QString& oldName, const QString& newName);
    // RenameMacro on every event script but Proc.
    void RenameMacros(const QString& oldName, const QString& newName);
    // Compiles a text through the scene's script runner; without a runner the
    // text is kept as it is.
    std::unique_ptr<TMacroList> CompileMacroText(const QString& text) const;

    // ---- Properties ----

    int32_t Style() const { return FStyle; }
    const QString& ObjName() const { return FName; }
    // Names the object (the Name property and renames go through here).
    void SetObjName(const QString& name);
    const QString& Info() const { return FTextID; }
    float XPos() const { return Fx; }
    float YPos() const { return Fy; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool Visible() const { return FEnabled; }
    bool Active() const { return FActive; }
    int16_t ID() const { return FID; }
    void SetID(int16_t id) { FID = id; }
    TDibObject* DibObject() const { return FDib; }
    TVXScene* Parent() const { return FParent; }
    TVXObjBase* Group() const { return FGroup; }
    void SetGroup(TVXObjBase* group) { FGroup = group; }

    // ---- Motion path (the path object does the work) ----

    TVXPathObject& PathObject() const { return *FPathObj; }
    void StartPathMoving();
    void StopPathMoving();
    void PathStep();
    // Takes a path mover's points, shifted to start on this object.
    virtual void PathFrom(const TPathItemList* mover, bool autoRotate);

    // ---- Property animations (the list is made on first use) ----

    int32_t AnimationsCount() const;
    TVXAnimationList& Animations();
    TVXAnimator* AddAnimation();
    bool AddAnimationFromText(const QString& text);
    TVXAnimator* AnimationOfName(const QString& name) const;
    TVXAnimator* GetAnimations(int32_t index) const;
    void RemoveAnimation(int32_t index);
    void ClearAnimations();
    bool ResetAnimationFromText(const QString& name, const QString& text);
    void TurnAnimation(const QString& name, bool on);
    bool SetAnimationValue(const QString& name, const QString& setting, float value);
    float GetAnimationValue(const QString& name, const QString& setting) const;
    // One frame of every animation.
    void AutoAnimations();
    // One "Animation:" line per animation.
    QString AnimationsToText() const;
    void CopyAnimationsFrom(const TVXObjBase& source);

    // Fields, named as the data model names them. Kinds and the scene use them
    // directly; prefer the setters where a setter has side effects.
    // Those every frame's passes and name look-ups read come first, in the
    // object's first two cache lines: a scene of thousands of objects walks
    // them all each frame. The action pass reads only the first line.
    bool FWillDeleted = false;
    uint8_t FStyle = 0;
    bool FEnabled = true;
    bool FActive = true;
    bool FPathMoving = false;
    bool FParentSetPos = false;
    bool FContainer = false;
    bool FLocked = false;
    int16_t FFlipX = 1;
    int16_t FFlipY = 1;
    int16_t FTrans = 100;
    int16_t FID = -1;
    TDibObject* FDib = nullptr;
    TVXScene* FParent = nullptr;

private:
    // Bit n set when event slot n holds a list: the passes ask each object
    // for three slots every frame, mostly empty.
    uint32_t FEventSlots = 0;
    std::unique_ptr<TVXAnimationList> FAnimations;

public:
    float Fx = 0;
    float Fy = 0;
    TRectF FLocalRect;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FOriginX = 0;
    int32_t FOriginY = 0;
    // Read by every look-up of an object by its name.
    QString FName = QStringLiteral("Noname");

private:
    std::shared_ptr<TVXObjLink> FLink;

public:
    std::vector<TVXObjRef> FChildren;
    QString FParentName;
    TPointF FParentDistance;
    bool FOwnTransform = false;
    int32_t FIndex = 0;
    QString FTextID;
    int16_t FLevel = 0;
    bool FCollide = false;
    bool FHasCollided = false;
    bool FNegCollide = true;
    QString FWillCollideObjName;
    TVXObjRef FWillCollideObj;
    TPointF FOrgPos;
    bool FAutoDragDrop = false;
    bool FShowHotrack = true;
    uint32_t FHottrackColor = 0x00FFFFFF;
    bool FFloatWhenClick = false;
    int32_t FFloatID = 0;
    QString FDragDropName;
    bool FAutoToFront = false;
    TRectF FDragRegion;
    uint16_t FHotOpacity = 10;
    int32_t FHotDelta = 5;
    float FOx = 0;
    float FOy = 0;
    uint8_t FDibStyle = 1;
    bool FSensitive = false;
    bool FLeftDown = false;
    bool FKeysNeeded = false;
    int16_t FHotCursor = 1;
    int32_t FInternalData = 0;
    bool FSounding = false;
    bool FMouseIn = false;
    TVXObjNotifyEvent FOnMoved;
    TVXObjNotifyEvent FOnDeleted;
    float FStore1 = 0;
    float FStore2 = 0;
    int32_t FTag = 0;
    double FTagFloat = 0;
    QString FTagString;
    TVXObjRef FObjTag;
    TVXObjRef FObjStore1;
    TVXObjRef FObjStore2;
    bool DesignVisible = true;
    bool FIgnoreClick = true;
    TVXObjBase* FGroup = nullptr;
    QString macroUserName;
    bool EnableEndEvent = true;
    bool EnableClickEvent = true;
    bool EnableCollideEvent = true;

protected:
    // Runs the script of a slot with the given style when present and the scene
    // is not being designed.
    void RunEvent(int32_t slot, int32_t style);
    // The property text of the record (before escaping) when read.
    void ApplyPropertyText(const QString& text);

private:
    uint32_t FSerial = 0;
    // Puts a list into a slot; while a script of this object runs, the list it
    // replaces is kept until the outermost run ends.
    void ReplaceMacro(std::unique_ptr<TMacroList>& slot, std::unique_ptr<TMacroList> list);

    std::array<std::unique_ptr<TMacroList>, 22> FMacros;
    std::vector<std::unique_ptr<TMacroList>> FRetiredMacros;
    int32_t FRunningScripts = 0;
    bool FMovingChildren = false;
    // Set while this object hands its transform to its children, so that a
    // loop of parent links cannot recurse without end.
    bool FTransformingChildren = false;
    std::unique_ptr<TVXPathObject> FPathObj;
};

} // namespace mirelo
