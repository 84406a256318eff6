#pragma once

// TVXObjDialog (kind 35): a dialogue, a list of the scene's sound entries
// played one after another through the scene's sound queue, with a pause of
// Interval frames between the end of one item and the start of the next. Each
// item runs a script when it starts (OnPlay) and when it has finished
// (OnFinish); the scripts run for the dialogue and may act on any object.
//
// The base Active flag is the running flag: switching the object on runs the
// whole list, PlayFrames runs a part of it (Play), switching it off stops its
// sounds. A run ends by passing its last item, which fires OnEnd. The scene's
// sound manager reports an item's end through SoundEnded, whatever the id.
//
// Property text: "Interval:" then one "Record:" line per item, the sound
// number, TAB, the OnPlay script, TAB, the OnFinish script (CR LF written as
// ESC). No bytes follow the base record. A dialogue always loads idle.
//
// All counting is in action passes (frames). An item whose sound number names
// no sound entry finishes at once, as an item without sound does; one whose
// sound did not start (no audio output) finishes in the second frame.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

struct TDialogItem {
    int16_t SoundID = 0; // scene sound entry; negative: none
    int32_t Tag = 0;     // free for scripts; neither stored nor copied
    QString OnPlay;      // script sources, lines joined with CR LF
    QString OnFinish;
    std::unique_ptr<TMacroList> macroPlay;
    std::unique_ptr<TMacroList> macroFinish;

    // The "Record:" value: SoundID TAB OnPlay TAB OnFinish, CR LF as ESC.
    QString ToString() const;
};

class TVXObjDialog : public TVXObjBase, public IVXDialogKind {
public:
    // Items one dialogue keeps (further "Record:" lines are dropped).
    static constexpr size_t kMaxItems = 10000;

    TVXObjDialog();
    // Switches the dialogue off (its sounds stop), then frees the items.
    ~TVXObjDialog() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    // The base record; the dialogue is then idle whatever the text said.
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void BeforePlay() override;
    void Action(TVXDibContext& context) override;
    void SetActive(bool value) override;
    void SoundEnded(int32_t soundId) override;
    bool MouseMove(float, float) override { return false; }
    bool MouseDown(float, float) override { return false; }
    bool MouseUp(float, float, TMouseGestureInfo&) override { return false; }

    // IVXDialogKind.
    QString GetItemText(int32_t index) const override;
    int32_t GetItemData(int32_t index) const override;
    // A run over items from..to (0-based); to is kept within the list.
    void Play(int32_t from, int32_t to) override;
    void SoundRemoved(int32_t index) override;

    void SetItemText(int32_t index, const QString& name);
    void SetItemData(int32_t index, int32_t id);
    // Appends an item from its "Record:" value.
    void AddItem(const QString& value);

    int32_t ActionCount() const { return int32_t(FActions.size()); }
    const std::vector<std::unique_ptr<TDialogItem>>& List() const { return FActions; }
    int32_t CurrentItem() const { return FCurrentItem; }
    bool IsSpeaking() const { return Speaking; }
    int32_t Countdown() const { return CountTime; }
    int32_t RangeFrom() const { return FFrom; }
    int32_t RangeTo() const { return FTo; }

    int16_t FInterval = 10;
    bool FPausing = false;
    int32_t FSelIndex = -1;

private:
    TDialogItem* Item(int32_t index) const;
    TDialogItem* Selected() const { return Item(FSelIndex); }
    void Prepare(TDialogItem& item);
    // Moves on from the current item: starts the next ones while they finish
    // at once (interval 0), or ends the run.
    void NextSteps();
    // Starts item i; true when it finished at once and the next one is due now.
    bool StartItem(int32_t i);
    // The current item finished; true when the next one is due now.
    bool FinishItem(TDialogItem& item);
    static void WriteItemLines(const TVXObjDialog& obj, QString& text);

    std::vector<std::unique_ptr<TDialogItem>> FActions;
    int32_t FCurrentItem = -1;
    bool Speaking = false;
    int32_t CountTime = 0;
    int32_t FFrom = 0;
    int32_t FTo = 0;
    // Frames until a queued sound must have started.
    int32_t FStartCheck = 0;
};

} // namespace mirelo
