#pragma once

// Procedures and functions of scenes as scripts use them: declarations, the
// Do and DoThread calls, user functions in formulas, storing into variables.
// The scene keeps its procedures in a TProcedureList (engine/vx_procedures.h).

#include "engine/vx_procedures.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

struct TFormulaContext;
class TSceneScriptState;
class TToken;
class TVariableList;
struct TVariableLookupCache;
class TVXObjBase;
class TVXScene;

// The declaration with the canvas markup of names and type words.
QString FormatDeclaration(const TProcedureInfo& proc);
// For each procedure of procs: one of that name takes its name, parameters and
// a copy of its body (keeping its own return type); any other is appended.
void ReplaceProcedures(TProcedureList& list, const TProcedureList& procs);

// Stores into the variable name (local, then scene globals, then application
// variables). A missing variable is made in the local list only on a Set line,
// typed by lastReturnType (3 String, 6 Object, else Number).
// A compiled line passes its lookup cache.
void SetVariable(TSceneScriptState& state, TVariableList* local, const QString& name, bool setLine,
                 uint8_t lastReturnType, double number, const QString& text, TVXObjBase* object,
                 TVariableLookupCache* cache = nullptr);

// Runs a procedure: parameters bound from the argument token (a "Proc" call or
// a user function's call token; none = no arguments) evaluated in the caller's
// context, then the body with fresh local variables. -1 without procedure,
// else 0.
int32_t DoProcedure(TProcedureInfo* proc, TVXScene& scene, TVXObjBase* obj, const TToken* args,
                    TFormulaContext& caller);
// The Do command: a result slot pushed around DoProcedure.
void CallProcedure(TProcedureInfo* proc, TVXScene& scene, TVXObjBase* obj, const TToken* args,
                   TFormulaContext& caller);
// The DoThread command: parameters bound now, the body run as background work
// of the scene (see TSceneThreads). False when it could not be started.
bool DoProcedureThread(TProcedureInfo* proc, TVXScene& scene, TVXObjBase* obj, const TToken* args,
                       TFormulaContext& caller);

} // namespace mirelo
