#pragma once

// TVXObjExercise: the scene object that hosts one exercise model
// (exercise/exercise_model.h). Every exercise kind of a scene (list box,
// arranger, tracker, multiple choice, worksheets, gap filling, checker,
// multi-checker, connector, picture matcher, questioner) derives from it; it
// is never made by itself.
//
// It owns the model, gives the model a canvas of its own size at scale 1
// (canvas pixels are scene units), copies the model's canvas into a content
// picture of the object's size after every redraw (the outermost ring of
// pixels stays transparent) and draws that picture in the scene's draw pass,
// turned by Angle degrees and sheared by SkewDistance degrees about its
// centre, at the object's opacity. Presses and drags pan the model's
// content; a release becomes a tap (ClickAt) or a swipe that the action pass
// steps once per frame, slowing by 0.2 units a frame. A scroll bar object of
// the scene (kind 33) named in Scrollbar is linked and, when it draws itself,
// placed against the object's right (vertical) or bottom (horizontal) edge.
//
// Scripts see the exercise through property codes: writing Status (312) runs
// a command - "Done" scores and stores the score in ResultMark (314),
// "Answer", "Hint", "Redo" (which sets ResultMark to 0) - and reading it gives
// "Doing", "Answered" or "Done"; CanHint (317) and CanDone (318) read the
// model's answers. The custom script OnChanged (number 1, event 100) runs
// whenever the learner changes something.
//
// A kind makes its model in CreateModel (with the region (0, 0, width,
// height)) and ends its constructor with InitExercise(), which makes the model
// and wires its events (a base constructor cannot call the kind's
// CreateModel). The kind adds nothing to the object record here: the base's
// settings travel in the property text ("Fontname:", "Size:", "Bold:",
// "Italic:", "FontColor:", "UseDibFont:", "Scrollbar:", "Angle:", "Skew:",
// "Orient:", "SkewDis:" after the base lines).
//
// User-interface thread only.

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "objects/borrowed_font.h"
#include "objects/custom_macro_slot.h"
#include "objects/own_picture.h"
#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDibCanvas;
class TDibFont;
class TExerciseModel;
class TMacroList;
class TSentenceList;
class TVXObjScrollbar;
using TSentenceListPtr = std::unique_ptr<TSentenceList, void (*)(TSentenceList*)>;

class TVXObjExercise : public TVXObjBase, public IVXExerciseKind {
public:
    // The steepest shear, in degrees either way.
    static constexpr float MaxSkewDistance = 89;
    // How much a swipe's step shrinks each frame, in units.
    static constexpr double SwipeSlowing = 0.2;

    ~TVXObjExercise() override;

    // ---- Overridden operations ----
    void Moved(double oldX, double oldY, double newX, double newY) override;
    void SizeChanged() override;
    void UpdateLocalRect() override;
    void SetVisible(bool value) override;
    const TVXPropertyTable& PropertyTable() const override;
    // After every line the model takes the stored bitmap-font switch and the
    // text colour.
    void SetPropertyFromText(const QString& key, const QString& value) override;
    // While the object has the focus the scene leaves the keys it hands to
    // focused objects alone.
    bool GetControlKeysNeeded() const override { return true; }
    void CopyFrom(const TVXObjBase& source) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    // The picture is the object's own: nothing to give back.
    void SetNullImage() override {}
    // Scene points; the object's turn and shear undone.
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    void DibFontChanged() override;
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override { return 1; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;

    // ---- Operations the kinds replace, in their fixed order ----

    // The model's switch, then SizeChanged.
    virtual void SetUseDibFont(bool value);
    // The kind's model over (0, 0, width, height); none in the base.
    virtual std::unique_ptr<TExerciseModel> CreateModel() { return nullptr; }
    // The model asks to be drawn again: RefreshContent once prepared for play.
    virtual void ModelRefreshed();
    // The model's scroll range: kept, and handed to a linked scroll bar
    // (maximum, position; shown exactly while the range is above 0).
    virtual void ScrollbarUpdate(int32_t max, int32_t position, bool visible);
    virtual void OriginChanged() {}
    // A swipe along x or y at the release's velocity (pixels per second):
    // against the finger, |velocity| / 100 units in the first frame.
    virtual void StartSwipeX(float velocity);
    virtual void StartSwipeY(float velocity);
    virtual void StopSwiping();
    // One frame of a swipe: the model's origin moves by the step, the step
    // shrinks by SwipeSlowing, and the swipe stops once it is 0 or less.
    virtual void SwipeStep();
    // A tap at an object-local point: the object's click script (kinds hand
    // the tap to their model).
    virtual void ClickAt(float x, float y);
    // The learner changed something: OnChanged (event 100), then FOnChanged.
    virtual void DoChanged();
    // Draws the model into its canvas and the canvas into the content picture.
    virtual void RefreshContent();
    void UpdateControl() override;
    virtual void Hint();
    // Also sets ResultMark to 0.
    virtual void ReDo();
    // The score: (right parts - hints) / parts, as the model counts it.
    virtual float Done();
    virtual void Answer();
    virtual bool CanHint() const;
    virtual bool CanDone() const;
    virtual TSentenceListPtr GetSentences();
    // The exercise's data as the exercise holder hands it to the kinds it
    // builds: a text (the kinds of texts) or a data block (the kinds of binary
    // data). The base takes neither (false: not loaded).
    virtual void SetDataText(const QString& text) { (void)text; }
    virtual bool SetDataBuffer(const QByteArray& data) { (void)data; return false; }

    // ---- Properties (each setter does nothing for the current value) ----

    TExerciseModel* Model() const { return FModel.get(); }
    // The model's canvas; none without a model.
    TDibCanvas* DibCanvas() const;
    void SetFontName(const QString& value);
    void SetFontSize(int32_t value);
    void SetFontBold(bool value);
    void SetFontItalic(bool value);
    // Also the model's text colour, then RefreshContent.
    void SetFontColor(uint32_t value);
    void SetAngle(float value);
    void SetSkew(bool value);
    void SetSkewOrientation(int32_t value);
    // Kept within -MaxSkewDistance .. MaxSkewDistance.
    void SetSkewDistance(float value);
    // Links the scroll bar object of that name (see the .cpp).
    void SetScrollbarName(const QString& value);
    TVXObjScrollbar* Scrollbar() const;
    // Reads the model's switch.
    bool ModelUseDibFont() const;
    // Whether the scene's pointer capture is this object; setting takes or
    // lets go of it.
    bool Captured() const;
    void SetCaptured(bool value);
    // The scene point as an object-local point (turn and shear undone about
    // the centre), and an object-local offset turned and sheared forward.
    TPointF AbsolutePoint(float x, float y) const;
    TPointF LocalPoint(float x, float y) const;
    // The content picture (also the object's picture), or none.
    TDibObject* ContentDib() const { return FContentDib.Get(); }
    bool Swiping() const { return FSwiping; }
    double SwipeDistance() const { return FSwipeDistance; }
    int32_t MaxScrolling() const { return FMaxScrolling; }
    // The bitmap font the model canvas was handed (borrowed), or none.
    TDibFont* CurrentFont() const;

    // The design placeholder of kinds that show nothing until they play: a
    // faint white face, a blue caption box at the top left with Caption in
    // white, and a thin black frame.
    void DrawPlaceholder(const QString& caption);

    // ---- Fields, named as the data model names them ----
    bool FInitialized = false;
    bool FUseDibFont = false;
    int32_t FMaxScrolling = 0;
    float FAngle = 0;
    bool FSkew = false;
    uint8_t FSkewOrient = 0;
    float FSkewDistance = 0;
    // Heard by the exercise holder after every change.
    TVXObjNotifyEvent FOnChanged;
    bool FUseExternalDibFont = true;
    QString FFontname = QStringLiteral("Arial");
    int32_t FFontSize = 12;
    bool FFontBold = false;
    bool FFontItalic = false;
    uint32_t FTextColor = 0;
    QString FScrollbarName;
    bool FEnablePanning = true;
    float Fx0 = 0;
    float Fy0 = 0;
    float FMouseX = 0;
    float FMouseY = 0;
    double FSwipeDistance = 0;
    int32_t FSwipeDirection = 1;
    int32_t FSwipeOrientation = 1;
    bool FSwiping = false;
    float FResultMark = 0;

protected:
    // Sensitive, clickable, no scene picture; kinds call InitExercise() at the
    // end of their constructors.
    TVXObjExercise();
    // Makes the model (CreateModel) and wires it, looks the font up and sizes
    // the content; not yet prepared for play.
    void InitExercise();
    // Replaces the model by a new one of the kind's making, wired to this object.
    void MakeModel();
    // The font object named FFontname lends its font (the scene's font when it
    // has none), when the model uses bitmap fonts.
    void LookUpFont();
    // A scroll bar that draws itself stands against the object.
    void PlaceScrollbar();
    // A new content picture of the object's size (none for a zero side).
    void MakeContentDib();
    // The font set-up every refresh starts with: the bitmap font handed to the
    // model canvas, or the model's font from the object's settings.
    void SetupFont();

    std::unique_ptr<TExerciseModel> FModel;

private:
    void ClearFont();

    TOwnPicture FContentDib;
    TCustomMacroSlot macroOnChanged;
    TVXObjRef FScrollbar;
    // The bitmap font handed to the model canvas when the object supplies
    // its own (borrowed from a font object, or the scene's).
    TBorrowedFont FFont;
};

// The scroll bar object named in a scene, set to scroll rel; none without a
// name, a scene, such an object, or while the scene is being designed.
TVXObjScrollbar* LinkScrollbarByName(TVXScene* scene, const QString& name, TVXObjBase& rel);
// A scroll bar without a picture of its own goes against the object's right
// edge (vertical) or its bottom edge, as long as that edge.
void PlaceScrollbarBeside(TVXObjScrollbar* bar, const TVXObjBase& obj);

} // namespace mirelo
