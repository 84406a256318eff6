/*
 * Binds a tracker exercise model (a picture with hit regions and text items) to a scene object,
 * covering script properties, data loading and saving, scrolling and pointer input. Data can
 * arrive from the scene record, a buffer, a file, a memo field or a picture. Most buffer paths end
 * in DataLoaded, which resizes the object across the scroll axis, takes the sentence list and
 * refreshes. FDataInRecord, FDataPosition and FDataPositionInFile together decide whether hidden
 * pictures may be released and later read back from the scene file; BeforePlay must run first to
 * make the offset absolute. A tap counts only when MouseDown and MouseUp land on the same item.
 */
#include "objects/exercise/vx_tracker.h"

#include "document/wave_items.h"
#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "exercise/tracker.h"
#include "objects/drawn_controls.h"
#include "objects/exercise/exercise_props.h"
#include "objects/objects_log.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/sub_stream.h"
#include "script/handle_table.h"
#include "script/scene_script_state.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

using K = TVXObjTracker;
using M = TTrackerModel;

// The event style that gives a script $DataID and $DataText.
constexpr int32_t kDataStyle = 15;

// Only the horizontal orientation returns true; every other orientation is handled as vertical.
bool Horizontal(const TTrackerModel& model)
{
    return model.ScrollOrient() == TTrackerOrientation::dtoHorizontal;
}

// Writes only the origin coordinate along the scroll axis and keeps the other one, e.g. horizontal
// with origin (5,8) and Number 30 gives (30,8).
void PositionCode(K& obj, const TVXSetArgs& a)
{
    TTrackerModel& model = obj.Tracker();
    const TPointF origin = model.Origin();
    const float v = float(a.Number);
    model.SetOrigin(Horizontal(model) ? TPointF {v, origin.Y} : TPointF {origin.X, v});
}

// Reads back the same axis coordinate that PositionCode writes.
TValueKind PositionValue(K& obj, TVXGetArgs& out)
{
    const TTrackerModel& model = obj.Tracker();
    out.Number = Horizontal(model) ? model.Origin().X : model.Origin().Y;
    return TValueKind::Number;
}

// Code 115 read: a new data handle holding a copy of the data.
TValueKind DataValue(K& obj, TVXGetArgs& out)
{
    // A script gets handle 0 when the object has no parent scene.
    out.Number = 0;
    if (!obj.Parent())
        return TValueKind::Number;
    auto data = std::make_unique<TVXData>(obj.GetDataBuffer());
    out.Number = TSceneScriptState::Of(*obj.Parent()).ObjectManager().Add(std::move(data));
    return TValueKind::Number;
}

// Code 115 written: the data a handle holds; any other handle changes nothing.
void DataCode(K& obj, const TVXSetArgs& a)
{
    // Non-finite numbers are rejected before Round sees them.
    if (!obj.Parent() || !std::isfinite(a.Number))
        return;
    const TVXData* data = TSceneScriptState::Of(*obj.Parent()).ObjectManager().GetData(Round(a.Number));
    // A handle holding empty data is ignored, so it cannot clear the tracker.
    if (data && !data->Buffer().isEmpty())
        obj.SetDataBuffer(data->Buffer());
}

TValueKind CountValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.Tracker().ItemCount();
    return TValueKind::Number;
}

void SelDataCode(K& obj, const TVXSetArgs& a)
{
    obj.Tracker().SetSelText(a.Text);
    // The parent is asked to redraw at once so the new selection shows.
    if (obj.Parent())
        obj.Parent()->NeedDrawNow = true;
}

TValueKind SelDataValue(K& obj, TVXGetArgs& out)
{
    out.Text = obj.Tracker().SelText();
    return TValueKind::Text;
}

void EnableTrackingCode(K& obj, const TVXSetArgs& a)
{
    // Any non-zero number turns tracking on.
    obj.Tracker().EnableTracking = a.Number != 0;
}

TValueKind EnableTrackingValue(K& obj, TVXGetArgs& out)
{
    out.Number = obj.Tracker().EnableTracking ? 1 : 0;
    return TValueKind::Number;
}

void SoundPosCode(K& obj, const TVXSetArgs& a)
{
    // Negative positions clear the selection; see SetSoundPos.
    obj.SetSoundPos(Round(a.Number));
}

} // namespace

// The sentence list starts empty with its own deleter. New trackers show the hot region as a bar.
TVXObjTracker::TVXObjTracker()
    : FSents(nullptr, [](TSentenceList* list) { delete list; })
{
    FStyle = kind::Tracker;
    FID = -1;
    macroUserName = QStringLiteral("OnHotrack");
    InitExercise();
    Tracker().SetShowHotRegion(true);
    Tracker().SetHotType(TTrackerRegionType::hrBar);
}

TVXObjTracker::~TVXObjTracker()
{
    // The current sentence points into the list, so it is cleared before the list is freed; the
    // model goes last.
    FCurrSent = nullptr;
    FSents.reset();
    FModel.reset();
}

TVXKindInfo TVXObjTracker::KindInfo()
{
    return VXKinds::KindOf<TVXObjTracker>(kind::Tracker, QStringLiteral("TVXObjTracker"), {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjTracker::CreateModel()
{
    // The model covers the object's current size, with its corner at 0,0.
    return std::make_unique<TTrackerModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TTrackerModel& TVXObjTracker::Tracker() const
{
    // The cast relies on CreateModel producing a TTrackerModel.
    return static_cast<TTrackerModel&>(*FModel);
}

const TVXPropertyTable& TVXObjTracker::PropertyTable() const
{
    // Built once and chained to the exercise table; the last list gives the order of the
    // properties.
    static const TVXPropertyTable table(&TVXObjExercise::PropertyTable(),
        {
            ModelProp<&M::HotColor, &M::SetHotColor>(pcColor, u"Color").Color(),
            Prop<&K::FFrameRegion>(pcFrameRegion, u"FrameRegion")
                .Set<&K::SetUseFrameRegion>()
                .ReadBy<&K::SetUseFrameRegion>()
                .NoCopy(),
            Prop(pcPosition).OnSet<PositionCode>().OnGet<PositionValue>(),
            ModelProp<&M::ShowHotRegion, &M::SetShowHotRegion>(pcShowHighlight),
            Prop(pcData).OnSet<DataCode>().OnGet<DataValue>(),
            Prop(pcSelData).OnSet<SelDataCode>().OnGet<SelDataValue>(),
            Prop(pcSoundPos).OnSet<SoundPosCode>(),
            Prop(pcEnableTracking).OnSet<EnableTrackingCode>().OnGet<EnableTrackingValue>(),
            Prop(pcCount).OnGet<CountValue>().ReadOnly(),
        },
        {pcPosition, pcShowHighlight, pcColor, pcData, pcSelData, pcSoundPos, pcEnableTracking, pcFrameRegion,
            pcCount});
    return table;
}

void TVXObjTracker::SetUseFrameRegion(bool value)
{
    // Returning early keeps the hot type untouched when the value does not change.
    if (value == FFrameRegion)
        return;
    FFrameRegion = value;
    Tracker().SetHotType(value ? TTrackerRegionType::hrFrame : TTrackerRegionType::hrBar);
}

// ---- Data ----

void TVXObjTracker::DataLoaded()
{
    TTrackerModel& model = Tracker();
    PlaceTrackerScrollbar();
    // Cleared before the list is replaced because it points into the old list.
    FCurrSent = nullptr;
    FSents = model.GetSentences();
    // The picture fills the object across the scroll axis.
    if (model.Dib()) {
        if (Horizontal(model) && model.DataHeight() > 0)
            FHeight = model.DataHeight();
        else if (!Horizontal(model) && model.DataWidth() > 0)
            FWidth = model.DataWidth();
    }
    // While playing, a hidden tracker whose data came from the record drops its pictures at once;
    // ReloadImages can read them back later.
    if (FParent && !FParent->Designing && !FEnabled && FDataInRecord)
        model.ReleaseImages();
    SizeChanged();
    RefreshContent();
}

bool TVXObjTracker::SetDataBuffer(const QByteArray& data)
{
    // A buffer that fails to parse leaves flags and size unchanged and returns false.
    if (!Tracker().SetDataBuffer(data))
        return false;
    // Buffer data is not in the scene record, so its pictures cannot be read back later.
    FDataInRecord = false;
    DataLoaded();
    return true;
}

QByteArray TVXObjTracker::GetDataBuffer() const
{
    return Tracker().GetDataBuffer(100);
}

void TVXObjTracker::Clear()
{
    Tracker().Clear();
    FDataInRecord = false;
    FCurrSent = nullptr;
    FSents.reset();
}

void TVXObjTracker::SaveToFile(const QString& fileName) const
{
    Tracker().SaveToFile(fileName);
}

bool TVXObjTracker::LoadFromFile(const QString& fileName)
{
    // Unlike SetDataBuffer, this skips DataLoaded; the scrollbar is placed even when loading
    // fails.
    const bool loaded = Tracker().LoadFromFile(fileName);
    if (loaded)
        FDataInRecord = false;
    PlaceTrackerScrollbar();
    return loaded;
}

bool TVXObjTracker::LoadFromODFMemo(TODFObj* table, const QString& field, int32_t recNo)
{
    const bool loaded = Tracker().LoadFromODFMemo(table, field, recNo);
    if (loaded)
        FDataInRecord = false;
    PlaceTrackerScrollbar();
    return loaded;
}

void TVXObjTracker::SetImage(const TDibObject* picture)
{
    Tracker().SetImage(picture);
    // A null picture leaves FDataInRecord as it was.
    if (picture)
        FDataInRecord = false;
    PlaceTrackerScrollbar();
}

void TVXObjTracker::EnableItem(const QString& name, bool enabled)
{
    Tracker().EnableItem(name, enabled);
}

TTrackerItem* TVXObjTracker::GetItem(int32_t index) const
{
    return Tracker().GetItem(index);
}

void TVXObjTracker::SetSoundPos(int32_t position)
{
    TTrackerModel& model = Tracker();
    // A negative position clears the selection and current sentence, even when there is no
    // sentence list.
    if (position < 0) {
        model.SetSelText(QString());
        FCurrSent = nullptr;
        return;
    }
    if (!FSents)
        return;
    // The selection text changes only when the time falls in a different sentence, so repeated
    // calls within one sentence do nothing.
    TWaveSentence* sentence = FSents->ItemInTime(uint32_t(position));
    if (sentence && sentence != FCurrSent) {
        FCurrSent = sentence;
        model.SetSelText(sentence->Content);
    }
}

// ---- The record ----

void TVXObjTracker::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjExercise::ReadFromStream(stream, version);
    // The 32-bit size field must be present, or the record counts as truncated.
    if (stream.Size() - stream.Position() < 4)
        throw EReadError(QStringLiteral("Tracker record cut short"));
    FDataSize = stream.ReadU32();
    // For now this is an offset within the record stream; BeforePlay later adds the object's place
    // in the file.
    FDataPosition = stream.Position();
    FDataPositionInFile = false;
    FDataInRecord = false;
    if (FDataSize == 0)
        return;
    // Checked before reading, e.g. 10 bytes left and a size of 20 throws instead of reading past
    // the record.
    if (int64_t(FDataSize) > stream.Size() - stream.Position())
        throw EReadError(QStringLiteral("Tracker data runs past the record"));
    const QByteArray data = stream.ReadBytes(FDataSize);
    // If parsing fails, the bytes are consumed but FDataInRecord stays false.
    if (Tracker().SetDataBuffer(data)) {
        FDataInRecord = true;
        // Lets SetVisible release these pictures when hidden.
        AutoReleaseImage = true;
        DataLoaded();
    }
}

void TVXObjTracker::Write(TStream& stream) const
{
    TVXObjExercise::Write(stream);
    const QByteArray data = GetDataBuffer();
    // A 32-bit length prefix followed by the bytes; empty data writes just 0, matching
    // ReadFromStream's early return.
    stream.WriteU32(uint32_t(data.size()));
    if (!data.isEmpty())
        stream.WriteBytes(data);
}

void TVXObjTracker::BeforePlay()
{
    TVXObjExercise::BeforePlay();
    // Once only: the record's offset becomes a place in the scene file.
    if (FParent && FDataInRecord && !FDataPositionInFile) {
        FDataPosition += FParent->ObjectPositionInFile();
        FDataPositionInFile = true;
    }
}

void TVXObjTracker::CopyFrom(const TVXObjBase& source)
{
    TVXObjExercise::CopyFrom(source);
    // Kind and macro name are restored after the base copy. The record fields are reset because
    // copied data does not live at the source's record offset.
    FStyle = kind::Tracker;
    macroUserName = QStringLiteral("OnHotrack");
    FDataSize = 0;
    FDataPosition = 0;
    FDataPositionInFile = false;
    FDataInRecord = false;
    FCurrSent = nullptr;
    FSents.reset();
    // A source that is not a tracker only passes on the base fields.
    const auto* from = dynamic_cast<const TVXObjTracker*>(&source);
    if (from) {
        Tracker().SetShowHotRegion(from->Tracker().ShowHotRegion());
        Tracker().SetHotType(from->Tracker().HotType());
        FFrameRegion = from->FFrameRegion;
        const QByteArray data = from->GetDataBuffer();
        if (!data.isEmpty())
            SetDataBuffer(data);
    }
    AutoReleaseImage = true;
    SizeChanged();
}

void TVXObjTracker::ReloadImages()
{
    TTrackerModel& model = Tracker();
    // A reread needs record data whose offset BeforePlay has already made absolute.
    if (!FDataInRecord || !FDataPositionInFile || FDataSize == 0 || !FParent)
        return;
    TStream* file = FParent->FileHandle();
    if (!file)
        return;
    try {
        // Only the recorded window of the scene file is read.
        if (FDataPosition < 0 || FDataPosition + int64_t(FDataSize) > file->Size()) {
            qCWarning(lcObjects) << "tracker" << FName << ": its data lies outside the scene file";
            return;
        }
        TSubStream window(*file, FDataPosition, FDataSize);
        window.SetPosition(0);
        // The magic value at the start of the window confirms the bytes are still tracker data.
        if (window.ReadU32() != TTrackerModel::kMagic2) {
            qCWarning(lcObjects) << "tracker" << FName << ": the scene file no longer holds its data";
            return;
        }
        model.ReloadImagesFrom(window, 0);
    } catch (const Exception& e) {
        qCWarning(lcObjects) << "tracker" << FName << ": pictures not read again:" << e.Message();
    }
}

void TVXObjTracker::SetVisible(bool value)
{
    if (value == FEnabled)
        return;
    TVXObjExercise::SetVisible(value);
    const bool playing = FParent && !FParent->Designing;
    TTrackerModel& model = Tracker();
    // Only pictures that can be read again from the scene file are let go.
    if (playing && !value && AutoReleaseImage && FDataInRecord && FDataPositionInFile)
        model.ReleaseImages();
    if (value && playing) {
        SizeChanged();
        // When shown without a picture, it tries a reread before refreshing.
        if (!model.Dib())
            ReloadImages();
        model.Refresh();
    }
}

// ---- Scrolling ----

void TVXObjTracker::PlaceTrackerScrollbar()
{
    TVXObjScrollbar* bar = Scrollbar();
    // A missing bar, or a bar with its own picture, is left alone.
    if (!bar || bar->FDib)
        return;
    if (Horizontal(Tracker())) {
        // Keeps the bar's current thickness, taken from its width when FOrient is 1, else from its
        // height. Horizontal puts the bar along the bottom edge; vertical puts it along the right
        // edge.
        const int32_t thickness = bar->FOrient == 1 ? bar->Width() : bar->Height();
        bar->SetSize(FWidth, thickness);
        bar->SetPosition(Fx, Fy + float(FHeight));
        bar->SetOrientation(0);
    } else {
        const int32_t thickness = bar->FOrient == 1 ? bar->Width() : bar->Height();
        bar->SetSize(thickness, FHeight);
        bar->SetPosition(Fx + float(FWidth), Fy);
        bar->SetOrientation(1);
    }
}

void TVXObjTracker::OriginChanged()
{
    if (TVXObjScrollbar* bar = Scrollbar()) {
        const TTrackerModel& model = Tracker();
        // The scrollbar follows the rounded origin along the scroll axis.
        bar->SetScrollPosition(float(Round(Horizontal(model) ? model.Origin().X : model.Origin().Y)));
    }
}

void TVXObjTracker::VScroll(int32_t dy)
{
    // Both scroll directions feed the same ChangeOrigin because the model scrolls along one axis.
    Tracker().ChangeOrigin(dy);
}

void TVXObjTracker::HScroll(int32_t dx)
{
    Tracker().ChangeOrigin(dx);
}

bool TVXObjTracker::MouseWheel(int32_t delta, float x, float y)
{
    if (!PtInObject(x, y))
        return false;
    // A positive delta moves the origin back by 12, any other delta moves it forward by 12.
    Tracker().ChangeOrigin(delta > 0 ? -12 : 12);
    return true;
}

// ---- Pointer ----

bool TVXObjTracker::MouseDown(float x, float y)
{
    // The base result is returned when there is no picture or the point lies outside; otherwise
    // the press is claimed.
    const bool pressed = TVXObjExercise::MouseDown(x, y);
    TTrackerModel& model = Tracker();
    const TPointF p = AbsolutePoint(x, y);
    if (!model.Dib() || !InRect(BoundsRect(), p))
        return pressed;
    // Adding LocalOrigin turns object points into picture points, e.g. p (40,10) with origin
    // (100,0) looks up (140,10).
    const TPoint origin = model.LocalOrigin();
    // With tracking off or no items, the pressed item is null, which also clears the selection.
    TTrackerItem* item = model.EnableTracking && model.ItemCount() > 0
        ? model.FindItemAt(p.X + float(origin.X), p.Y + float(origin.Y))
        : nullptr;
    model.SetMouseDownItem(item);
    model.SetSelItem(item);
    if (FParent)
        FParent->CaptureMouseObj = this;
    return true;
}

bool TVXObjTracker::MouseMove(float x, float y)
{
    TVXObjExercise::MouseMove(x, y);
    TTrackerModel& model = Tracker();
    // Hovering is ignored while swiping or holding the button.
    if (FSwiping || FLeftDown || !model.EnableTracking)
        return false;
    const TPointF p = AbsolutePoint(x, y);
    // Leaving the bounds clears the highlight.
    if (!InRect(BoundsRect(), p)) {
        model.SetSelItem(nullptr);
        return false;
    }
    if (!model.Dib() || model.ItemCount() == 0)
        return false;
    const TPoint origin = model.LocalOrigin();
    TTrackerItem* item = model.FindItemAt(p.X + float(origin.X), p.Y + float(origin.Y));
    model.SetSelItem(item);
    // OnTrack fires on each move over an item.
    if (item && FParent && FParent->OnTrack)
        FParent->OnTrack(this, item->Region, item->Text());
    return item != nullptr;
}

bool TVXObjTracker::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    TTrackerModel& model = Tracker();
    if (!model.Dib())
        return false;
    const TPointF p = AbsolutePoint(x, y);
    // A release outside clears the selection, press state and capture without calling base
    // MouseUp.
    if (!InRect(BoundsRect(), p)) {
        model.SetSelItem(nullptr);
        FLeftDown = false;
        if (FParent && FParent->CaptureMouseObj.Get() == this)
            FParent->CaptureMouseObj.Reset();
        return false;
    }
    TTrackerItem* pressed = model.MouseDownItem();
    // Cleared before the hit test so the next press starts fresh.
    model.SetMouseDownItem(nullptr);
    if (model.EnableTracking && model.ItemCount() > 0 && pressed) {
        const TPoint origin = model.LocalOrigin();
        TTrackerItem* item = model.FindItemAt(p.X + float(origin.X), p.Y + float(origin.Y));
        // A tap is delivered only when the release hits the pressed item; base MouseUp runs either
        // way.
        const bool delivered = item == pressed && DeliverTap(item);
        TVXObjExercise::MouseUp(x, y, gesture);
        return delivered;
    }
    model.SetSelItem(nullptr);
    TVXObjExercise::MouseUp(x, y, gesture);
    return false;
}

bool TVXObjTracker::DeliverTap(TTrackerItem* item)
{
    // True only when the user macro ran; the hot-track callbacks fire regardless.
    bool result = false;
    const QString text = item->Text();
    const TRect region = item->Region;
    if (FParent && EventMacro(int32_t(TVXEventSlot::User))) {
        bool ok = false;
        // Numeric text becomes FEventValue1, e.g. "42" gives 42 and "abc" gives 0, while
        // FEventString always carries the text.
        const int32_t id = text.toInt(&ok);
        FParent->FEventString = text;
        FParent->FEventValue1 = ok ? id : 0;
        FParent->FEventValue2 = 0;
        DoOnUser(kDataStyle);
        result = true;
    }
    if (FOnHottrack)
        FOnHottrack(this, region, text);
    if (FParent && FParent->OnHottrack)
        FParent->OnHottrack(this, region, text);
    return result;
}

} // namespace mirelo
