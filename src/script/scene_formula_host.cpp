/*
 * Answers formula lookups for one scene by reading the TVXScene directly and the per-scene script
 * state it was built with. Names and the current object come from the scene; the global,
 * application and result lists come from the state. User-function calls push a result slot onto
 * the state's stack, run the procedure one level deeper, read that slot back and drop it. Unknown
 * system codes give 0 or empty text rather than failing.
 */
#include "script/scene_formula_host.h"

#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_procedures.h"

namespace mirelo {

TSceneFormulaHost::TSceneFormulaHost(TVXScene& scene, TSceneScriptState& state)
    : FScene(scene)
    , FState(state)
{
}

TVXObjBase* TSceneFormulaHost::GetObjectName(const QString& name) const
{
    return FScene.GetObjectName(name);
}

TVXObjBase* TSceneFormulaHost::CurrentObj() const
{
    return FScene.CurrentObj.Get();
}

TVariableList* TSceneFormulaHost::GlobalVarList()
{
    return &FState.GlobalVarList;
}

TVariableList* TSceneFormulaHost::AppVarList()
{
    return FState.AppVarList;
}

double TSceneFormulaHost::SystemNumber(uint16_t code) const
{
    const TVXScene& s = FScene;
    // Flags come back as 1 or 0; any code not listed here gives 0.
    switch (code) {
    case pcSysValue1: return s.GlobalValue1;
    case pcSysValue2: return s.GlobalValue2;
    case pcSysValue3: return s.GlobalValue3;
    case pcSysEventValue1: return s.FEventValue1;
    case pcSysEventValue2: return s.FEventValue2;
    case pcSysPositionX: return s.PositionX;
    case pcSysPositionY: return s.PositionY;
    case pcSysCurrentX: return s.GraphX;
    case pcSysCurrentY: return s.GraphY;
    case pcSysThisIsSubScene: return s.ThisIsSubScene ? 1 : 0;
    case pcSysViewWidth: return s.ViewWidth();
    case pcSysViewHeight: return s.ViewHeight();
    case pcSysEnableSizeX: return s.EnableSizeX ? 1 : 0;
    case pcSysEnableSizeY: return s.EnableSizeY ? 1 : 0;
    case pcSysBoundLeft: return s.VisibleBounds().Left;
    case pcSysBoundTop: return s.VisibleBounds().Top;
    case pcSysBoundRight: return s.VisibleBounds().Right;
    case pcSysBoundBottom: return s.VisibleBounds().Bottom;
    case pcSysIsPhone: return s.IsPhone ? 1 : 0;
    case pcSysSceneWidth: return s.Width();
    case pcSysSceneHeight: return s.Height();
    default: return 0;
    }
}

QString TSceneFormulaHost::SystemText(uint16_t code) const
{
    switch (code) {
    case pcSysEventString: return FScene.FEventString;
    case pcSysDataPath: return FScene.DataPath;
    case pcSysCharPath: return FScene.CharacterPath;
    case pcSysScenePath: return FScene.ScenePath;
    default: return {};
    }
}

// Number and text are copied whatever kind the table reports, so the kind returned is what tells
// the caller which to use.
uint8_t TSceneFormulaHost::GetODFFieldInfo(TVXObjBase* obj, const QString& field, TFormulaValue& out)
{
    auto* table = dynamic_cast<IVXTableKind*>(obj);
    if (!table)
        return 0;
    double number = 0;
    QString text;
    uint8_t kind = table->GetField(field, number, text);
    out.FNumber = number;
    out.FText = text;
    return kind;
}

TProcedureInfo* TSceneFormulaHost::GetFunc(const QString& name)
{
    return FScene.ProcList().GetFunc(name);
}

uint8_t TSceneFormulaHost::RunUserFunction(TProcedureInfo* proc, const TToken& call, TFormulaContext& context,
                                           TFormulaValue& out)
{
    out.Clear();
    if (!proc)
        return 0;
    // The slot's place is taken before the push: with two calls already open, index is 2 and this
    // call owns results[2].
    auto& results = FState.UserFunctionResultList;
    const size_t index = results.size();
    TUserFunctionResultInfo slot;
    slot.ufReturnType = proc->piReturnType;
    results.push_back(std::move(slot));

    // The depth is raised on a copy, so the caller's context keeps its own depth after the call
    // returns.
    TFormulaContext inner = context;
    ++inner.FDepth;
    int32_t result = DoProcedure(proc, FScene, context.FRunningObject, &call, inner);

    // The slot is read and removed by its place: a body that left results of
    // its own, or a scene emptied meanwhile, cannot make the call take another
    // slot or pop an empty stack.
    uint8_t kind = 0;
    if (index < results.size()) {
        const TUserFunctionResultInfo& mine = results[index];
        // A negative result still removes the slot, but out stays cleared and the kind stays 0.
        if (result >= 0) {
            out.FNumber = mine.ufValue;
            out.FText = mine.ufStValue;
            out.FObject = mine.ufObjValue;
            kind = mine.ufReturnType;
        }
        // This drops this slot and any slots above it: if the body left the stack at 4 with index
        // 2, it returns to 2.
        results.resize(index);
    }
    return kind;
}

void TSceneFormulaHost::ScriptLog(const QString& line)
{
    MacroLog(&FScene, line, 0);
}

TVXObjectManager* TSceneFormulaHost::ObjectManager()
{
    return &FState.ObjectManager();
}

// With distinct data and scene folders both are returned, data first; a scene folder equal to the
// data folder, or empty, gives only the data folder.
QStringList TSceneFormulaHost::ScriptFileRoots() const
{
    QStringList roots;
    if (FScene.DataPath.isEmpty())
        return roots;
    roots << FScene.DataPath;
    if (!FScene.ScenePath.isEmpty() && FScene.ScenePath != FScene.DataPath)
        roots << FScene.ScenePath;
    return roots;
}

} // namespace mirelo
