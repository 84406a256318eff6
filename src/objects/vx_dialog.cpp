/*
 * Plays a list of sound items in turn, driven by frames. SetActive or Play sets the range and the
 * cursor, and Action counts frames and calls NextSteps, which moves FCurrentItem forward through
 * StartItem. StartItem runs the item's OnPlay script and queues its sound. FinishItem runs
 * OnFinish and loads the Interval countdown; it is reached through SoundEnded, through the start
 * check in Action, or at once for an item with no sound. Items are stored as Record lines, and
 * Prepare compiles their scripts before play or when they are copied into a running scene.
 */
#include "objects/vx_dialog.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "objects/kind_scripts.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

namespace {

// In the stored form a script's CR LF breaks are kept as ESC, so a script of several lines fits in
// one Record line, which is ended by CR.
const QChar kEsc(27);
const QString kCrLf = QStringLiteral("\r\n");

QString ToStored(QString script)
{
    return script.replace(kCrLf, QString(kEsc));
}

QString FromStored(QString script)
{
    return script.replace(kEsc, kCrLf);
}

} // namespace

QString TDialogItem::ToString() const
{
    return QString::number(SoundID) + u'\t' + ToStored(OnPlay) + u'\t' + ToStored(OnFinish);
}

TVXObjDialog::TVXObjDialog()
{
    FStyle = kind::Dialog;
    FID = -1;
    FActive = false;
}

TVXObjDialog::~TVXObjDialog()
{
    SetActive(false);
}

TVXKindInfo TVXObjDialog::KindInfo()
{
    return VXKinds::KindOf<TVXObjDialog>(kind::Dialog, QStringLiteral("TVXObjDialog"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjDialog::PropertyTable() const
{
    using K = TVXObjDialog;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FInterval>(pcInterval, u"Interval")
            .OnSet<[](K& obj, const TVXSetArgs& a) { obj.FInterval = int16_t(std::max(0, int32_t(int16_t(Round(a.Number))))); }>(),
        Prop(0, u"Record").OnRead<[](K& obj, const QString& value) { obj.AddItem(value); }>()
            .OnWriteLines<&K::WriteItemLines>(),
        Prop<&K::FSelIndex>(pcItemIndex).NoCopy(),
        Prop(pcCount).Get<&K::ActionCount>(),
        Prop(pcText)
            .OnSet<[](K& obj, const TVXSetArgs& a) { obj.SetItemText(obj.FSelIndex, a.Text); }>()
            .OnGet<[](K& obj, TVXGetArgs& out) {
                out.Text = obj.GetItemText(obj.FSelIndex);
                return TValueKind::Text;
            }>(),
        Prop(pcItemData)
            .OnSet<[](K& obj, const TVXSetArgs& a) { obj.SetItemData(obj.FSelIndex, Round(a.Number)); }>()
            .OnGet<[](K& obj, TVXGetArgs& out) {
                out.Number = obj.GetItemData(obj.FSelIndex);
                return TValueKind::Number;
            }>(),
        Prop(pcItemTag)
            .OnSet<[](K& obj, const TVXSetArgs& a) {
                // Works on the item at FSelIndex; with no such item, reads give 0 and writes do
                // nothing.
                if (TDialogItem* item = obj.Selected())
                    item->Tag = Round(a.Number);
            }>()
            .OnGet<[](K& obj, TVXGetArgs& out) {
                const TDialogItem* item = obj.Selected();
                out.Number = item ? item->Tag : 0;
                return TValueKind::Number;
            }>(),
        Prop<&K::FPausing>(pcPausing).NoCopy(),
    }, {pcInterval, pcItemIndex, pcCount, pcText, pcItemData, pcItemTag, pcPausing});
    return table;
}

void TVXObjDialog::WriteItemLines(const TVXObjDialog& obj, QString& text)
{
    for (const auto& item : obj.FActions)
        text += QStringLiteral("Record:") + item->ToString() + QChar(13);
}

void TVXObjDialog::AddItem(const QString& value)
{
    // Records past kMaxItems are dropped without a message.
    if (FActions.size() >= kMaxItems)
        return;
    const QStringList lines = value.split(u'\t');
    auto item = std::make_unique<TDialogItem>();
    bool ok = false;
    // A missing or non-numeric sound number reads as 0.
    int32_t id = lines.value(0).toInt(&ok);
    if (!ok)
        id = 0;
    // Sound numbers of a scene being imported follow the sounds it already held.
    if (id >= 0 && FParent)
        id += FParent->FOffsetSoundID;
    // Kept within the 16-bit field; for example, 40000 becomes 32767.
    item->SoundID = int16_t(std::clamp<int32_t>(id, INT16_MIN, INT16_MAX));
    if (lines.size() > 1)
        item->OnPlay = FromStored(lines[1]);
    if (lines.size() > 2)
        item->OnFinish = FromStored(lines[2]);
    FActions.push_back(std::move(item));
}

void TVXObjDialog::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Dialog;
    FID = -1;
    FActive = false;
    FCurrentItem = -1;
    Speaking = false;
    CountTime = 0;
    FFrom = 0;
    FTo = 0;
    FPausing = false;
    FSelIndex = 0;
    const auto* other = dynamic_cast<const TVXObjDialog*>(&source);
    if (!other)
        return;
    for (const auto& item : other->FActions) {
        // Tag and compiled scripts are not copied. The scripts are compiled here only when the
        // scene is not designing; otherwise BeforePlay compiles them.
        auto copy = std::make_unique<TDialogItem>();
        copy->SoundID = item->SoundID;
        copy->OnPlay = item->OnPlay;
        copy->OnFinish = item->OnFinish;
        if (FParent && !FParent->Designing)
            Prepare(*copy);
        FActions.push_back(std::move(copy));
    }
}

void TVXObjDialog::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FStyle = kind::Dialog;
    FActive = false;
}

void TVXObjDialog::Prepare(TDialogItem& item)
{
    // Assigning replaces any lists compiled before.
    item.macroPlay = CompileKindScript(FParent, this, item.OnPlay);
    item.macroFinish = CompileKindScript(FParent, this, item.OnFinish);
}

void TVXObjDialog::BeforePlay()
{
    TVXObjBase::BeforePlay();
    for (auto& item : FActions)
        Prepare(*item);
}

TDialogItem* TVXObjDialog::Item(int32_t index) const
{
    return index >= 0 && index < ActionCount() ? FActions[size_t(index)].get() : nullptr;
}

// ---- Items by index ----

QString TVXObjDialog::GetItemText(int32_t index) const
{
    const TDialogItem* item = Item(index);
    // Empty when there is no item, no scene, or no entry for that sound number.
    const TSoundEntry* entry = item && FParent ? FParent->GetSoundEntry(item->SoundID) : nullptr;
    return entry ? entry->SoundName : QString();
}

int32_t TVXObjDialog::GetItemData(int32_t index) const
{
    const TDialogItem* item = Item(index);
    return item ? item->SoundID : -1;
}

void TVXObjDialog::SetItemText(int32_t index, const QString& name)
{
    if (TDialogItem* item = Item(index))
        item->SoundID = int16_t(FParent ? std::clamp<int32_t>(FParent->GetSoundName(name), -1, INT16_MAX) : -1);
}

void TVXObjDialog::SetItemData(int32_t index, int32_t id)
{
    TDialogItem* item = Item(index);
    if (!item)
        return;
    // Only -1 or the number of an existing entry that fits 16 bits is taken; any other number
    // leaves the item as it was.
    if (id == -1 || (FParent && FParent->GetSoundEntry(id) && id <= INT16_MAX))
        item->SoundID = int16_t(id);
}

void TVXObjDialog::SoundRemoved(int32_t index)
{
    for (auto& item : FActions) {
        // Numbers above the removed entry move down by one; removing entry 2 turns 5 into 4.
        if (item->SoundID > index)
            --item->SoundID;
    }
}

// ---- Running ----

void TVXObjDialog::SetActive(bool value)
{
    // Setting the same state again does nothing, so a running dialogue is not restarted.
    if (value == FActive)
        return;
    FActive = value;
    // With CountTime 1, the next Action pass calls NextSteps, which starts item 0 from
    // FCurrentItem -1.
    CountTime = 1;
    Speaking = false;
    FCurrentItem = -1;
    FFrom = 0;
    FTo = ActionCount() - 1;
    FPausing = false;
    if (FActions.empty())
        FActive = false;
    if (!FActive && FParent)
        FParent->StopSound(this);
}

void TVXObjDialog::Play(int32_t from, int32_t to)
{
    if (FActions.empty())
        return;
    // If to ends before from, or from lies past the list, the first step ends the run and fires
    // OnEnd.
    from = std::max(from, 0);
    FTo = std::min(to, ActionCount() - 1);
    FFrom = from;
    FActive = true;
    CountTime = 1;
    Speaking = false;
    FPausing = false;
    // One before from, because NextSteps increments before starting an item.
    FCurrentItem = from - 1;
}

void TVXObjDialog::Action(TVXDibContext& context)
{
    (void)context;
    if (!FActive || !FEnabled)
        return;
    // A queued sound that never started (no audio output, bytes the output
    // cannot read) would keep the item speaking for ever: once the queue has
    // been played, such an item finishes as one without sound does.
    if (Speaking && FStartCheck > 0 && --FStartCheck == 0 && !FSounding) {
        if (TDialogItem* item = Item(FCurrentItem); item && FinishItem(*item))
            NextSteps();
        return;
    }
    if (Speaking || FPausing)
        return;
    // After an item finishes, CountTime holds FInterval, so the next item starts that many passes
    // later.
    if (--CountTime <= 0)
        NextSteps();
}

void TVXObjDialog::NextSteps()
{
    // A chain of items that finish at once runs through in one call; a run
    // that scripts keep restarting waits for the next frame after as many
    // steps as the list has items (and one for the end).
    int32_t budget = ActionCount() + 1;
    while (budget-- > 0) {
        if (FCurrentItem >= FTo) {
            FActive = false;
            FCurrentItem = -1;
            DoOnEnd();
            return;
        }
        ++FCurrentItem;
        if (!StartItem(FCurrentItem))
            return;
    }
    CountTime = 1;
}

bool TVXObjDialog::StartItem(int32_t i)
{
    // The item is selected first, so its OnPlay script reaches it through the Text, ItemData and
    // ItemTag properties.
    FSelIndex = i;
    if (TDialogItem* item = Item(i))
        RunKindScript(item->macroPlay.get(), this);
    // The script may have changed the run; the item is looked up again.
    TDialogItem* item = Item(i);
    if (!item)
        return false;
    // When QueueSoundItem answers false, the item finishes now.
    if (item->SoundID >= 0 && FParent && FParent->QueueSoundItem(item->SoundID, this, i)) {
        Speaking = true;
        // Checked in the second frame from now, after the queue was played.
        FStartCheck = 2;
        return false;
    }
    // No sound, or one the scene does not have: the item finishes now.
    return FinishItem(*item);
}

bool TVXObjDialog::FinishItem(TDialogItem& item)
{
    RunKindScript(item.macroFinish.get(), this);
    Speaking = false;
    CountTime = FInterval;
    // OnFinish may stop the run, so FActive is read after it runs; a nonzero interval leaves the
    // next item to the countdown.
    return FInterval == 0 && FActive;
}

void TVXObjDialog::SoundEnded(int32_t soundId)
{
    (void)soundId;
    // The id is not checked: any reported end finishes the current item, and nothing happens when
    // the dialogue is idle or no item is current.
    TDialogItem* item = Item(FCurrentItem);
    if (!item || !FActive)
        return;
    if (FinishItem(*item))
        NextSteps();
}

} // namespace mirelo
