/*
 * Holds custom script lists in numbered slots and runs them for an object. A slot counts nested
 * runs in FRunning. A list replaced while a run is under way moves to FRetired instead of being
 * freed. Retired lists are freed only when the outermost run ends, so a script that replaces or
 * clears its own list keeps running on it.
 */
#include "objects/custom_macro_slot.h"

#include "engine/script_runner.h"
#include "objects/custom_script.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"

namespace mirelo {

TCustomMacroSlot::TCustomMacroSlot() = default;
TCustomMacroSlot::~TCustomMacroSlot() = default;

void TCustomMacroSlot::Set(std::unique_ptr<TMacroList> list)
{
    // With no run under way, the move assignment below frees the old list at once.
    if (FRunning > 0 && FList)
        FRetired.push_back(std::move(FList));
    FList = std::move(list);
}

void TCustomMacroSlot::Run(TVXObjBase& obj, int32_t style)
{
    TVXScene* scene = obj.Parent();
    if (!FList || !scene || scene->Designing)
        return;
    TScriptRunner* runner = scene->ScriptRunner();
    if (!runner)
        return;
    // Objects a script removes are freed only after the outermost run.
    scene->EnterRun();
    ++FRunning;
    runner->Execute(*FList, &obj, style);
    // Freed only after the runner has returned and the count is back to zero.
    if (--FRunning == 0)
        FRetired.clear();
    scene->LeaveRun();
}

void TCustomMacroSlot::RunInOut(TVXObjBase& obj, std::vector<TCustomScriptValue>& vars)
{
    // Unlike Run, this checks no scene itself; RunCustomScriptInOut skips a list without a scene
    // or with a scene being designed.
    if (!FList)
        return;
    ++FRunning;
    RunCustomScriptInOut(FList.get(), &obj, vars);
    if (--FRunning == 0)
        FRetired.clear();
}

TCustomMacroSlots::TCustomMacroSlots(
    std::span<const char16_t* const> names, std::span<const char16_t* const> prototypes)
    : FNames(names)
    , FPrototypes(prototypes)
    , FSlots(std::make_unique<TCustomMacroSlot[]>(names.size()))
{
}

TCustomMacroSlots::~TCustomMacroSlots() = default;

TCustomMacroSlot* TCustomMacroSlots::Slot(int32_t index) const
{
    // Indices start at 1, so index 1 is FSlots[0], and 0 or Count+1 gives null.
    return index >= 1 && index <= Count() ? &FSlots[size_t(index - 1)] : nullptr;
}

TMacroList* TCustomMacroSlots::Get(int32_t index) const
{
    const TCustomMacroSlot* slot = Slot(index);
    return slot ? slot->Get() : nullptr;
}

QString TCustomMacroSlots::Name(int32_t index) const
{
    return Slot(index) ? QString::fromUtf16(FNames[size_t(index - 1)]) : QString();
}

QString TCustomMacroSlots::Prototype(int32_t index) const
{
    // The prototypes table may be shorter than the names, and an index past its end gives an empty
    // text.
    return Slot(index) && size_t(index) <= FPrototypes.size() ? QString::fromUtf16(FPrototypes[size_t(index - 1)])
                                                             : QString();
}

bool TCustomMacroSlots::Set(int32_t index, std::unique_ptr<TMacroList> list)
{
    TCustomMacroSlot* slot = Slot(index);
    if (!slot)
        return false;
    slot->Set(std::move(list));
    return true;
}

void TCustomMacroSlots::Clear()
{
    // Goes through each slot's Set, so a list whose script is running is retired, not freed.
    for (uint16_t i = 1; i <= Count(); ++i)
        Slot(i)->Set(nullptr);
}

} // namespace mirelo
