#pragma once

// TExerciseModel: the base of every exercise kind (arranging, multiple choice,
// worksheets, matching, checking, grids, the image-map tracker, the list model).
//
// A model is not a control. It owns a text canvas of the size of its viewing
// region (in pixels: region x the canvas scale), draws its content into it when
// its host asks (DrawControl), keeps a scroll origin into content that may be
// larger than the region, keeps the exercise state and the hints taken, and
// scores the learner. Hosts read the canvas bitmap and show it, and hear from
// the model through its events: OnRefreshEvent (draw again), OnScrollbarUpdate
// (range, position, visibility), OnOriginChanged, OnStopSwiping (end a running
// swipe) and OnChanged (the learner changed something).
//
// Units: positions and sizes are content units; the canvas multiplies them by
// its scale. The origin is the content point shown at the region's top-left:
// subtracted from content positions when drawing, added to view positions when
// hit-testing.
//
// The scoring contract every kind keeps: esDoing after creation and ReDo (only
// then do CanDone and, while hints remain, CanHint answer true, and only then
// is input taken); Hint reveals one part while fewer than MaxHint (2) hints were
// taken; Done scores (right parts - hints taken) / parts, not clamped (it may
// be negative), and sets esDone; Answer shows every answer and sets esAnswered.
//
// User-interface thread only.

#include "exercise/exercise_fields.h"
#include "platform/canvas.h"
#include "platform/component.h"
#include "platform/control.h"
#include "platform/font.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TDEXImage;
class TDibCanvas;
// The sentence timings of a sound (the document layer's list of sentences).
class TSentenceList;
// A sentence list the holder owns. The deleter comes with the list from the
// code that made it, so this layer needs no more of the type than its name.
using TSentenceListPtr = std::unique_ptr<TSentenceList, void (*)(TSentenceList*)>;

// One sentence a kind hands to the sentence-list maker: the stretch of the
// sound in which it is heard and the text that names it.
struct TSentenceSpan {
    uint32_t WaveStart = 0;
    uint32_t WaveEnd = 0;
    QString Content;
    friend bool operator==(const TSentenceSpan&, const TSentenceSpan&) = default;
};
// A sentence list of the spans, the caller's: each added in order with
// TextStart and TextLen 0 and Used set, then the list optimised (a sentence
// whose range holds another's goes).
TSentenceListPtr MakeSentenceList(const std::vector<TSentenceSpan>& Spans);

// The smallest height of a row a finger must hit, in units. Phone and tablet
// systems ask for 32, but the content was made for the desktop build.
inline constexpr int32_t kTouchRowHeight = 24;

enum class TExerciseState : uint8_t {
    esDoing = 0, // the learner works
    esAnswered = 1, // the answers were revealed
    esDone = 2, // checked and scored
};

// Events the exercise kinds and their hosts share.

// The scroll range or position changed: maximum and position in units, and
// whether a scroll bar is wanted.
using TExerciseScrollbarUpdate = std::function<void(TObject* Sender, int32_t AMax, int32_t APos, bool AVisible)>;
// A host measures a text of an exercise laid out in Rt (units): it sets AHeight
// to the height the text needs.
using TExerciseMeasureItem
    = std::function<void(TObject* Sender, const TRectF& Rt, const QString& Content, float& AHeight)>;
// A host draws a text of an exercise into Rt on ACanvas and sets AHeight to the
// height it used.
using TExerciseDrawItem = std::function<void(
    TObject* Sender, TDibCanvas& ACanvas, const TRectF& Rt, const QString& Content, float& AHeight)>;
// An item of an image map or worksheet was tapped or tracked: its rectangle and
// its text.
using TTrackerTrackingEvent = std::function<void(TObject* Sender, const TRect& ARect, const QString& ID)>;

class TExerciseModel : public TObject {
public:
    // The region's size becomes the viewing region; the canvas is high quality.
    explicit TExerciseModel(const TRectF& ARegion);
    // Clears the fields (each OnDeleteControl fires), then frees what it owns.
    ~TExerciseModel() override;

    // --- request picture -----------------------------------------------------

    // Shown above the content, scrolling with it; BitmapScale pixels per unit.
    const TBitmap* RequestBitmap() const { return FRequestBitmap.get(); }
    float RequestBitmapScale() const { return FRequestBitmapScale; }
    // Takes the picture (null allowed; a scale that is not positive counts 1),
    // then RequestChanged.
    void SetRequestBitmap(std::unique_ptr<TBitmap> Value, float ABitmapScale = 1);
    // 0 without a request picture; else its height in units + 16.
    int32_t RequestHeight() const;

    // --- region, origin and canvas --------------------------------------------

    // (0, 0, width, height) of the viewing region.
    const TRectF& Region() const { return FRegion; }
    float Width() const { return FRegion.Width(); }
    float Height() const { return FRegion.Height(); }
    TPointF Origin() const { return FOrigin; }
    // Nothing when both rounded coordinates are the current ones; else stores
    // the value, then DoRefreshEvent and DoOriginChanged. Kinds clamp it.
    virtual void SetOrigin(TPointF Value);
    TDibCanvas& DibCanvas() { return *FDibCanvas; }
    const TDibCanvas& DibCanvas() const { return *FDibCanvas; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // --- look -----------------------------------------------------------------

    // A change of the font runs FontChanged.
    TFont& Font() { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value) { FTextColor = Value; }
    // Text through bitmap fonts instead of the system text layout.
    bool UseDibFont() const { return FUseDibFont; }
    void SetUseDibFont(bool Value);
    const TBrush& Fill() const { return FFill; }
    void SetFill(const TBrush& Value);
    const TStrokeBrush& Stroke() const { return FStroke; }
    void SetStroke(const TStrokeBrush& Value);
    bool Editable() const { return FEditable; }

    // The next redraw covers only ValidateRect and keeps the rest.
    bool Validating() const { return FValidating; }
    void SetValidating(bool Value) { FValidating = Value; }
    const TRectF& ValidateRect() const { return FValidateRect; }
    // Turning it on runs UpdateControl.
    bool EnableUpdate() const { return FUpdated; }
    void SetEnableUpdate(bool Value);

    // --- state ------------------------------------------------------------------

    TExerciseState Status() const { return FState; }
    bool Doing() const { return FState == TExerciseState::esDoing; }
    int32_t MaxHint() const { return FMaxHint; }
    int32_t HintCount() const { return FHintCount; }
    int32_t ExerciseHeight() const { return GetExerciseHeight(); }
    int32_t ExerciseWidth() const { return GetExerciseWidth(); }

    // The answer fields inside the content, owned.
    TExerciseEditList& Children() { return *FChildren; }

    // --- events -----------------------------------------------------------------

    TNotifyEvent OnChanged;
    TNotifyEvent OnRefreshEvent;
    TExerciseScrollbarUpdate OnScrollbarUpdate;
    TNotifyEvent OnOriginChanged;
    TNotifyEvent OnStopSwiping;

    // --- operations the kinds replace -----------------------------------------

    // Sets the canvas to the region's size in pixels.
    virtual void PrepareContext();
    virtual void UpdateData() { }
    virtual void UpdateScrollbar() { }
    // Draws the whole content into ACanvas (not necessarily the model's own).
    virtual void DrawControl(TDibCanvas& ACanvas) { }
    // A new size: laid out again at once while visible, remembered while hidden.
    virtual void Resize(const TRectF& ARegion);
    // Shrinks the canvas to 256 x 256 pixels (while hidden).
    virtual void ClearCaches();
    virtual int32_t GetExerciseHeight() const { return 0; }
    virtual int32_t GetExerciseWidth() const { return 0; }
    // Lays the content out again for the current region and data.
    virtual void UpdateControl() { }
    virtual void Hint() { }
    virtual void ReDo() { }
    virtual float Done() { return 0; }
    virtual void Answer() { }
    virtual bool CanHint() const;
    virtual bool CanDone() const;
    // UpdateControl, then UpdateScrollbar.
    virtual void Refresh();
    // A new list the caller owns; none in the base.
    virtual TSentenceListPtr GetSentences();

    // --- drawing helpers (on the canvas given, not necessarily the model's) ----

    // Writes the text at (x, y) in the style and colour; answers its width.
    static float TextOut(
        TDibCanvas& ACanvas, float x, float y, const QString& AText, TFontStyles AStyle, TAlphaColor AColor);
    // Draws the text in Rt with the alignment (and wrapping); ASpecial draws it
    // as "~" markup. Answers the height used.
    static float DrawText(TDibCanvas& ACanvas, const TRectF& Rt, const QString& AText, TFontStyles AStyle,
        TAlphaColor AColor, TTextAlign AAlign, bool ASpecial, bool AWordWrap);
    // The height the text needs in Rt, wrapped; nothing is drawn.
    static float MeasureText(
        TDibCanvas& ACanvas, const TRectF& Rt, const QString& AText, TFontStyles AStyle, bool ASpecial);
    // Frame AIndex of bm in (x, y, its width, its height) units, opacity 0..100.
    static void DrawDexBitmap(
        TDibCanvas& ACanvas, float x, float y, const TDEXImage* bm, int32_t AIndex, int32_t AOpacity);
    // The colours of "~N" and "~M" markup.
    static void SetSpecialTextColor(TDibCanvas& ACanvas, TColor NColor, TColor MColor);
    // The region filled with Fill (unless its kind is None), on a host's canvas.
    void DoFillBackground(TCanvas& ACanvas, float AOpacity) const;
    // The region outlined with Stroke (unless its kind is None).
    void DoDrawFrame(TCanvas& ACanvas, float AOpacity) const;
    // The request picture at the top of the content, scrolled with it.
    void DrawRequest(TDibCanvas& ACanvas) const;

protected:
    virtual void DoOriginChanged();
    // The canvas takes the font and the bitmap-font switch.
    virtual void FontChanged();
    virtual void DoRefreshEvent();
    virtual void DoStopSwiping();
    virtual void FillChanged() { DoRefreshEvent(); }
    virtual void StrokeChanged() { DoRefreshEvent(); }
    virtual void VisibleChanged();
    // Fires OnChanged.
    virtual void Changed();
    virtual void RequestChanged() { }

    // Vertical scrolling of content GetExerciseHeight units high (the row
    // kinds): Y clamped to 0 .. content height - region height (nothing when
    // the content fits); a new value is stored, then DoRefreshEvent and
    // DoOriginChanged.
    void SetVerticalOrigin(float Y);
    // Only with OnScrollbarUpdate: the origin goes to 0 (without events) and
    // the handler gets the vertical range, position 0 and whether the content
    // is taller than the region.
    void ReportVerticalRange();

    std::unique_ptr<TBitmap> FRequestBitmap;
    float FRequestBitmapScale = 1;
    bool FVisible = true;
    std::unique_ptr<TExerciseEditList> FChildren;
    TRectF FRegion;
    bool FSizeChanged = false;
    TPointF FOrigin;
    std::unique_ptr<TDibCanvas> FDibCanvas;
    TFont FFont;
    TColor FTextColor = 0;
    bool FUseDibFont = false;
    bool FEditable = true;
    TBrush FFill { TBrushKind::None, 0xFFFFFFFFu };
    TStrokeBrush FStroke;
    bool FValidating = false;
    TRectF FValidateRect;
    bool FUpdated = true;
    int32_t FMaxHint = 2;
    int32_t FHintCount = 0;
    TExerciseState FState = TExerciseState::esDoing;
};

} // namespace mirelo
