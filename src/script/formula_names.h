#pragma once

// What formulas need of a scene: objects by name, the current object, the
// variable lists, the scene's own values, table fields and user functions.
// The program implements it over TVXScene; tests use a small fake.

#include "script/formula_functions.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace mirelo {

class TProcedureInfo;
class TToken;
class TVariableList;
class TVXObjBase;
class TVXObjectManager;
class TVXScene;

class TFormulaScene {
public:
    virtual ~TFormulaScene() = default;

    // The scene object of that name, or null.
    virtual TVXObjBase* GetObjectName(const QString& name) const = 0;
    // The scene's current object, or null.
    virtual TVXObjBase* CurrentObj() const = 0;
    // Scene-global and application variables (null when there are none).
    virtual TVariableList* GlobalVarList() = 0;
    virtual TVariableList* AppVarList() = 0;

    // A number the scene holds, by property code: 78-80 GlobalValue1-3,
    // 81/89 the event values, 159/160 the scroll position (as stored; the
    // formula takes its absolute value), 166/167 the pen position, 182 sub
    // scene, 186/187 view size, 188/189 enabled sizing, 386-389 visible
    // bounds, 392 phone, 412/413 scene size. 0 for anything else.
    virtual double SystemNumber(uint16_t code) const = 0;
    // A text the scene holds: 148 the event string, 156 the data path, 162
    // the character path, 163 the scene path. Empty for anything else.
    virtual QString SystemText(uint16_t code) const = 0;
    // Reads the table field of a table object; returns the kind.
    virtual uint8_t GetODFFieldInfo(TVXObjBase* obj, const QString& field, TFormulaValue& out) = 0;

    // The procedure with a return type of that name (ASCII case ignored), or null.
    virtual TProcedureInfo* GetFunc(const QString& name) = 0;
    // Runs a user function: pushes a result slot typed by the procedure's
    // return type, binds the parameters from the argument tokens of `call`,
    // runs the body with context.FDepth + 1 and hands back the slot's value.
    // Returns the kind.
    virtual uint8_t RunUserFunction(TProcedureInfo* proc, const TToken& call, TFormulaContext& context,
                                    TFormulaValue& out) = 0;

    // One line for the scene's script log.
    virtual void ScriptLog(const QString& line) = 0;

    // The scene's script handle table (files, searches, arrays, data), or null.
    virtual TVXObjectManager* ObjectManager() { return nullptr; }
    // The folders scripts may read and write files in: the scene's data
    // folder first (where files are created, written and deleted), then the
    // volume folders. None: scripts reach no files.
    virtual QStringList ScriptFileRoots() const { return {}; }
    // The scene itself, for the functions that work on its objects, view,
    // cursors and host; null when formulas run without one.
    virtual TVXScene* VXScene() const { return nullptr; }
};

// True for the property codes a name reads from the scene whatever its
// object part (system values).
bool IsFormulaSystemValue(uint16_t code);

} // namespace mirelo
