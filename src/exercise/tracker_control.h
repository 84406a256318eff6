#pragma once

// TTrackerControl: the control that shows an image map (TTrackerModel) in a
// window. From the exercise control it has panning, swiping, the thin scroll
// bar and the model's canvas; it adds a view scale that fits the picture into
// the control, pointer tracking with three events (an item tapped or pressed,
// the pointer over an item, an answer box answered), the answer box of edit
// mode (a TDibEdit), and the model's loaders.
//
// The on-screen keyboards of the main window are three of these: the picture
// is the keyboard, each item a key, and a press (MouseDownHottrack) delivers
// the key's text through OnHottrack.
//
// Pointer positions are divided by ViewScale before anything else, so the
// model and the inherited panning work in picture units; items are hit at the
// position plus the model's LocalOrigin. A press on an item that pans the
// picture more than kTapPan units along the scroll axis is no tap any more.
//
// User-interface thread only.

#include "exercise/exercise_control.h"
#include "exercise/tracker.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace mirelo {

class TDibEdit;
class TKRVResourceFile;
class TLargeImage;
class TODFObj;

class TTrackerControl : public TExerciseControl {
public:
    // Panning further than this (units, along the scroll axis) cancels a tap.
    static constexpr float kTapPan = 20;
    // Units one wheel notch scrolls.
    static constexpr int32_t kWheelStep = 12;

    // 400 x 300, vertical scrolling, the model over the local rectangle.
    explicit TTrackerControl(TComponent* AOwner = nullptr);
    ~TTrackerControl() override;

    TTrackerModel& Tracker() const { return static_cast<TTrackerModel&>(*FModel); }

    // --- the model's look and state -------------------------------------------------

    bool ShowHotRegion() const { return Tracker().ShowHotRegion(); }
    void SetShowHotRegion(bool AValue) { Tracker().SetShowHotRegion(AValue); }
    TColor HotColor() const { return Tracker().HotColor(); }
    void SetHotColor(TColor AValue) { Tracker().SetHotColor(AValue); }
    float HotLineWidth() const { return Tracker().HotLineWidth(); }
    void SetHotLineWidth(float AValue) { Tracker().SetHotLineWidth(AValue); }
    TTrackerRegionType HotType() const { return Tracker().HotType(); }
    void SetHotType(TTrackerRegionType AValue) { Tracker().SetHotType(AValue); }
    bool UseExtentText() const { return Tracker().UseExtentText(); }
    void SetUseExtentText(bool AValue) { Tracker().SetUseExtentText(AValue); }
    TLargeImage* Picture() const { return Tracker().Dib(); }
    uint32_t DataSize() const { return Tracker().DataSize(); }
    int32_t DataWidth() const { return Tracker().DataWidth(); }
    int32_t DataHeight() const { return Tracker().DataHeight(); }
    int32_t ItemCount() const { return Tracker().ItemCount(); }
    int32_t EditableCount() const { return Tracker().EditableCount(); }
    QString SelText() const { return Tracker().SelText(); }
    void SetSelText(const QString& AValue) { Tracker().SetSelText(AValue); }
    bool EditMode() const { return Tracker().EditMode(); }
    void SetEditMode(bool AValue) { Tracker().SetEditMode(AValue); }
    bool EnableTracking() const { return Tracker().EnableTracking; }
    void SetEnableTracking(bool AValue) { Tracker().EnableTracking = AValue; }
    TTrackerOrientation ScrollOrient() const { return Tracker().ScrollOrient(); }
    // Stores the value only.
    void SetScrollOrient(TTrackerOrientation AValue) { Tracker().SetScrollOrient(AValue); }

    // --- the control's own settings --------------------------------------------------

    // Fit the picture across the scroll axis into the control.
    bool AutoScale() const { return FAutoScale; }
    void SetAutoScale(bool AValue);
    // Let the fitted scale exceed 1.
    bool EnableStretch() const { return FEnableStretch; }
    void SetEnableStretch(bool AValue);
    // Control units per picture unit; changes only in the layout step.
    float ViewScale() const { return FViewScale; }
    // OnHottrack on the press instead of on the tap.
    bool MouseDownHottrack() const { return FMouseDownHottrack; }
    void SetMouseDownHottrack(bool AValue) { FMouseDownHottrack = AValue; }
    // The answer box while the model is in edit mode; null otherwise.
    TDibEdit* EditBox() const { return FEditBox; }

    // An item was tapped (or pressed, with MouseDownHottrack): its region and text.
    TTrackerTrackingEvent OnHottrack;
    // The pointer moved over an item (no button held).
    TTrackerTrackingEvent OnTracking;
    // An answer box was answered correctly: the item's text.
    TTrackerEditEvent OnEditDone;

    // --- loaders (the model's, then the scroll bar and the layout) --------------------

    bool SetDataBuffer(const QByteArray& Buf);
    bool LoadFromFile(const QString& AFile);
    bool LoadFromODFMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo);
    bool LoadFromODAMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo);
    // The bar is placed only when the entry loaded; the layout and a redraw follow always.
    bool LoadFromResource(TKRVResourceFile* ARes, int32_t ID);
    QByteArray GetDataBuffer(uint16_t Quality) const { return Tracker().GetDataBuffer(Quality); }
    void SaveToFile(const QString& AFile) const { Tracker().SaveToFile(AFile); }
    void Clear() { Tracker().Clear(); }
    TTrackerItem* AddItem(const TRect& ARegion, const QString& AText) { return Tracker().AddItem(ARegion, AText); }
    TTrackerItem* GetItem(int32_t Index) const { return Tracker().GetItem(Index); }
    void ScrollInView(TTrackerItem* pSel, const TRect& uRt) { Tracker().ScrollInView(pSel, uRt); }
    // Runs the layout step.
    void PerformResize() { SyncModel(); }

    // --- input ----------------------------------------------------------------------

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) override;

protected:
    std::unique_ptr<TExerciseModel> CreateModel() override;
    // The layout step: the view scale, then the model's visibility and region.
    void SyncModel() override;
    void HScrollChanged(int32_t APosition) override;
    void VScrollChanged(int32_t APosition) override;
    void OriginChanged() override;
    void Paint(TCanvas& canvas) override;

private:
    // The item under a point in picture units (the offset not yet added).
    TTrackerItem* ItemAt(float X, float Y) const;
    // The bar along the scroll axis.
    void PlaceBar();
    void CreateEditBox();
    void DestroyEditBox();
    void OpenEditBox(TTrackerItem* item);
    // The answer box's key handler: Enter checks the typed answer.
    void EditBoxKeyDown(uint16_t Key);

    TPointF FOrgBeforePanning;
    bool FAutoScale = false;
    bool FEnableStretch = false;
    float FViewScale = 1;
    bool FMouseDownHottrack = false;
    TDibEdit* FEditBox = nullptr; // a child, owned by the control
};

} // namespace mirelo
