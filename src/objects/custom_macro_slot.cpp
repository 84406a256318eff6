#include "objects/custom_macro_slot.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"

namespace mirelo {

TCustomMacroSlot::TCustomMacroSlot() = default;
TCustomMacroSlot::~TCustomMacroSlot() = default;

void TCustomMacroSlot::Set(std::unique_ptr<TMacroList> list)
{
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
    if (--FRunning == 0)
        FRetired.clear();
    scene->LeaveRun();
}

} // namespace mirelo
