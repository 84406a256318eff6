#pragma once

// Picture worksheets in scenes.
//
// TVXObjCustomComplex is the scene object every worksheet-like exercise is
// built on (the picture worksheet here, gap filling, the picture matcher and
// the questioner): it hosts a TExerComplexModel or a kind of it
// (exercise/exer_complex.h), hands it object-local pointer input, opens a
// scene text field (kind 31) over the answer gap the learner taps and takes
// it away again, shows the drag picture of embedded arranging exercises as a
// plain picture object that slides sideways along its row, turns taps on
// tracking regions into the user script "OnHotrack" ($DataID, $DataText),
// and moves the worksheet data in and out (files, memory blocks, script data
// handles).
//
// TVXObjComplex (kind 47) is the picture worksheet itself.
//
// The worksheet data is never part of the object record: it arrives through
// code 115 (a script data handle), SetDataBuffer, LoadFromFile or the
// exercise holder. The colours, dots, check mode, highlight and connector
// colours and AutoShuffle travel in the property text after the exercise
// object's lines:
//   "NormalColor:", "AnswerColor:", "WrongColor:", "DrawDots:", "DotColor:"
//   (every worksheet kind), then for kinds 47, 54 and 55 "CheckMode:",
//   "HighColor:", "ConnectColor:", "AutoShuffle:".
//
// The text field over a gap belongs to the scene (inserted just above the
// worksheet, holding the focus); the worksheet keeps a weak reference to it
// and gives the gap the typed text when it goes. Enter in it moves the input
// to the next answer field of the worksheet, wrapping once to the first.
//
// User-interface thread only.

#include "engine/vx_factory.h"
#include "engine/vx_properties.h"
#include "engine/vx_weak.h"
#include "exercise/exer_complex.h"
#include "objects/exercise/vx_exercise.h"
#include "platform/component.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TDibObject;
class TExerciseCommonEdit;
class TMacroList;
class TVariableList;
class TVXObjTextfield;

// Tap on a tracking region: its rectangle and its text.
using TVXComplexHottrackEvent = std::function<void(TVXObjBase* Sender, const TRect& ARect, const QString& ID)>;

class TVXObjCustomComplex : public TVXObjExercise {
public:
    // The wheel step, units.
    static constexpr int32_t WheelStep = 12;
    // The drag picture stops this many units before the right edge.
    static constexpr float DragRightMargin = 100;

    ~TVXObjCustomComplex() override;

    // ---- Overridden operations ----
    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    // The scene's shared check, option and connector pictures go to the model.
    void BeforePlay() override;
    // The dragger and the text field leave the scene with the worksheet.
    void BeforeFree() override;
    void VScroll(int32_t dy) override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    // 12 units down for a turn toward the learner (delta below 1), else up.
    bool MouseWheel(int32_t delta, float x, float y) override;
    std::unique_ptr<TExerciseModel> CreateModel() override;
    void OriginChanged() override;
    void ClickAt(float x, float y) override;
    // These close the input over the current gap first, so that what was
    // typed there counts.
    void ReDo() override;
    float Done() override;
    void Answer() override;

    // ---- Operations the kinds replace, in their fixed order ----
    virtual bool ModelMouseDown(float x, float y);
    virtual bool ModelMouseMove(float x, float y);
    virtual bool ModelMouseUp(float x, float y);
    // The path is taken as given: the caller resolves content names.
    virtual bool SaveToFile(const QString& file);
    virtual bool LoadFromFile(const QString& file);
    virtual void ClearAll();
    // The model's data at quality 100 (empty when there is none).
    virtual QByteArray GetDataBuffer();
    // A sized block; false when it does not read (the worksheet then stays).
    virtual bool SetDataBuffer(const uint8_t* buf, size_t size);
    bool SetDataBuffer(const QByteArray& data)
    {
        return SetDataBuffer(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    }

    // ---- Properties ----
    TExerComplexModel* ComplexModel() const;
    uint8_t CheckMode() const { return FCheckMode; }
    // 1: option boxes, 2: three-state boxes, anything else: two-state boxes;
    // each with highlighting. The current mode again changes nothing.
    void SetCheckMode(int32_t value);
    uint32_t NormalColor() const;
    uint32_t AnswerColor() const;
    uint32_t WrongColor() const;
    void SetNormalColor(uint32_t value);
    void SetAnswerColor(uint32_t value);
    void SetWrongColor(uint32_t value);
    bool DrawDots() const;
    void SetDrawDots(bool value);
    // The worksheet's dot colour (gap filling has one of its own besides).
    uint32_t DotColor() const;
    void SetDotColor(uint32_t value);
    uint32_t HighlightColor() const;
    void SetHighlightColor(uint32_t value);
    uint32_t ConnectLineColor() const;
    void SetConnectLineColor(uint32_t value);
    bool AutoShuffle() const;
    void SetAutoShuffle(bool value);
    bool EnableTracking() const;
    void SetEnableTracking(bool value);
    QString SelText() const;
    void SetSelText(const QString& value);
    int32_t ItemCount() const;
    float Position() const;
    void SetPosition(double value);

    // Code 115 read: a new script data handle holding a fresh copy of the
    // data (0 when there is no data or no handle table).
    int32_t DataToHandle();
    // Code 115 written: the data of a script data handle, when it is one.
    void DataFromHandle(double handle);

    // The text field over the current gap, or none.
    TVXObjTextfield* EditField() const;
    // The picture object of an arranger drag, or none.
    TVXObjBase* Dragger() const { return FDragger.Get(); }

    // Heard after the OnHotrack script on every tap of a tracking region.
    TVXComplexHottrackEvent FOnHottrack;

protected:
    TVXObjCustomComplex();
    // Kinds end their constructors with it: the model is made (InitExercise)
    // and its worksheet events wired.
    void InitComplex();
    // Wires the worksheet events of the current model to this object.
    virtual void WireModel();
    // A kind's own script list runs (an OnQuestion, an OnButtonClicked) with
    // these local variables (none: plain event variables); a list replaced
    // while it runs lives until the run ends.
    void RunCustomList(TMacroList* list, TVariableList* locals);
    // Replaces one of the kind's lists safely.
    void ReplaceCustomList(std::unique_ptr<TMacroList>& slot, std::unique_ptr<TMacroList> list);
    // Copies the settings kinds 47, 54 and 55 share from another worksheet,
    // with the model's updates off.
    void CopyWorksheetSettings(const TVXObjCustomComplex& source);
    // The rows kinds 47, 54 and 55 share (codes 115, 202, 211, 242, 283, 286,
    // 287 and the lines "CheckMode:", "HighColor:", "ConnectColor:",
    // "AutoShuffle:") over the worksheet's, none of them listed: each kind
    // lists its own order.
    const TVXPropertyTable& WorksheetDataTable() const;
    // The scene's shared mark pictures (handed to it by the player), or the
    // drawn ones every scene shares when it has none (exercise_marks.h);
    // none without a scene.
    enum class TScenePicture : uint8_t { Check, QA, Connect, Wrong };
    static TDEXImage* ScenePicture(TVXScene* scene, TScenePicture which);

    uint8_t FCheckMode = 0;

private:
    // The scene's check, option and connector pictures to the model.
    void GiveScenePictures();
    void HotTracked(const TRect& rect, const QString& id);
    void CreateDragger(float dx, float dy, std::unique_ptr<TBitmap> bitmap, float bitmapScale);
    void DraggerMoved();
    void HideDragger();
    void CreateFieldControl(TExerciseCommonEdit* field);
    void DeleteFieldControl(TExerciseCommonEdit* field);
    // Enter in the text field over item index tag; clears the key when the
    // input moved on.
    void EnterPressed(int32_t tag, QChar& key);
    void DropHelpers();

    std::unique_ptr<TDibObject> FDragBm;
    TVXObjRef FDragger;
    TVXObjRef FEditField;
    // What a gap holds as its control while a text field is over it: the text
    // field itself belongs to the scene and may go at any time.
    TObject FFieldControlMark;
    std::vector<std::unique_ptr<TMacroList>> FRetiredLists;
    int32_t FRunningLists = 0;
};

// The picture worksheet (kind 47).
class TVXObjComplex : public TVXObjCustomComplex {
public:
    TVXObjComplex();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    // Without a scene, or while designing: the "Complex Exercise" placeholder.
    void RefreshContent() override;
};

namespace complex_props {

// A row over a getter and setter of the object (not a field): the property
// text is written from the getter and read through the setter, scripts go
// through both.
template<auto Getter, auto Setter>
TVXProperty ModelProp(uint16_t code, std::u16string_view key = {})
{
    TVXProperty p = Prop(code, key).template Set<Setter>().template Get<Getter>();
    if (!key.empty()) {
        p = p.template ReadBy<Setter>();
        p.WriteText = [](const TVXProperty& row, const TVXObjBase& obj, QString& text) {
            using K = typename props_detail::TMemberFn<decltype(Getter)>::Class;
            props_detail::ToText(row, text, (static_cast<const K&>(obj).*Getter)());
        };
    }
    return p;
}

} // namespace complex_props

} // namespace mirelo
