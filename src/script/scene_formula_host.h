#pragma once

// The scene as formulas see it: TFormulaScene over a TVXScene and its script
// state (names, variable lists, the scene's own values, table fields of table
// objects, user functions and the script log).

#include "script/formula_names.h"

namespace mirelo {

class TSceneScriptState;
class TVXScene;

class TSceneFormulaHost final : public TFormulaScene {
public:
    TSceneFormulaHost(TVXScene& scene, TSceneScriptState& state);

    TVXObjBase* GetObjectName(const QString& name) const override;
    TVXObjBase* CurrentObj() const override;
    TVariableList* GlobalVarList() override;
    TVariableList* AppVarList() override;
    double SystemNumber(uint16_t code) const override;
    QString SystemText(uint16_t code) const override;
    // Kind 0 (no value) for an object that is no table object.
    uint8_t GetODFFieldInfo(TVXObjBase* obj, const QString& field, TFormulaValue& out) override;
    TProcedureInfo* GetFunc(const QString& name) override;
    // Calls nested deeper than kMaxScriptCallDepth give no value (kind 0) and
    // a log line.
    uint8_t RunUserFunction(TProcedureInfo* proc, const TToken& call, TFormulaContext& context,
                            TFormulaValue& out) override;
    // Through MacroLog (the scene's OnLog, with the current line).
    void ScriptLog(const QString& line) override;
    TVXObjectManager* ObjectManager() override;
    // The scene's data folder, then its scene folder when that differs; none
    // while the scene has no data folder.
    QStringList ScriptFileRoots() const override;
    TVXScene* VXScene() const override { return &FScene; }

private:
    TVXScene& FScene;
    TSceneScriptState& FState;
};

} // namespace mirelo
