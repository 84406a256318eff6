#include "script/scene_formula_host.h"

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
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
    switch (code) {
    case 78: return s.GlobalValue1;
    case 79: return s.GlobalValue2;
    case 80: return s.GlobalValue3;
    case 81: return s.FEventValue1;
    case 89: return s.FEventValue2;
    case 159: return s.PositionX;
    case 160: return s.PositionY;
    case 166: return s.GraphX;
    case 167: return s.GraphY;
    case 182: return s.ThisIsSubScene ? 1 : 0;
    case 186: return s.ViewWidth();
    case 187: return s.ViewHeight();
    case 188: return s.EnableSizeX ? 1 : 0;
    case 189: return s.EnableSizeY ? 1 : 0;
    case 386: return s.VisibleBounds().Left;
    case 387: return s.VisibleBounds().Top;
    case 388: return s.VisibleBounds().Right;
    case 389: return s.VisibleBounds().Bottom;
    case 392: return s.IsPhone ? 1 : 0;
    case 412: return s.Width();
    case 413: return s.Height();
    default: return 0;
    }
}

QString TSceneFormulaHost::SystemText(uint16_t code) const
{
    switch (code) {
    case 148: return FScene.FEventString;
    case 156: return FScene.DataPath;
    case 162: return FScene.CharacterPath;
    case 163: return FScene.ScenePath;
    default: return {};
    }
}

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
    auto& results = FState.UserFunctionResultList;
    const size_t index = results.size();
    TUserFunctionResultInfo slot;
    slot.ufReturnType = proc->piReturnType;
    results.push_back(std::move(slot));

    TFormulaContext inner = context;
    ++inner.FDepth;
    int32_t result = DoProcedure(proc, FScene, context.FRunningObject, &call, inner);

    // The slot is read and removed by its place: a body that left results of
    // its own, or a scene emptied meanwhile, cannot make the call take another
    // slot or pop an empty stack.
    uint8_t kind = 0;
    if (index < results.size()) {
        const TUserFunctionResultInfo& mine = results[index];
        if (result >= 0) {
            out.FNumber = mine.ufValue;
            out.FText = mine.ufStValue;
            out.FObject = mine.ufObjValue;
            kind = mine.ufReturnType;
        }
        results.resize(index);
    }
    return kind;
}

void TSceneFormulaHost::ScriptLog(const QString& line)
{
    if (FScene.OnLog)
        FScene.OnLog(&FScene, line);
}

} // namespace mirelo
