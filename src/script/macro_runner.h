#pragma once

// The macro interpreter as the rest of the program reaches it.

#include "engine/script_runner.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TVariableList;
class TVXObjBase;
class TVXScene;

// The script runner scenes use: compiles, binds and runs macro lists.
class TMacroRunner final : public TScriptRunner {
public:
    std::unique_ptr<TMacroList> ParseMacroText(const QString& text, bool checkParens) override;
    void AnalyzeMacroList(TVXScene* scene, TVXObjBase* obj, TMacroList& list) override;
    void Execute(TMacroList& list, TVXObjBase* obj, int32_t style) override;
};

// The runner every scene of the program uses (one, stateless).
TMacroRunner& DefaultMacroRunner();

// Runs lines first..last (0-based, inclusive) of a list compiled by the runner
// with these local variables; 1 when the run passed its last line, 0 when it
// was stopped (Break, a cap, the step budget).
int32_t RunMacroRange(TMacroList& list, TVXObjBase* obj, TVariableList& locals, int32_t first, int32_t last);
// The whole list with the caller's variables as local variables.
void ExecuteCustom(TMacroList& list, TVXObjBase* obj, TVariableList& locals);
// Compiles and runs a text once (the Execute command).
void ExecuteMacroText(TVXScene& scene, TVXObjBase* obj, const QString& text);
// A line for the scene's log (OnLog), with the current line number.
void MacroLog(TVXScene* scene, const QString& text, double number);

// While loops whose lines allow it run compiled to flat steps instead of line
// by line, with the same effects (see macro_loop.h). On unless turned off;
// tests and benchmarks turn it off to compare the two.
void SetLoopPlansEnabled(bool enabled);

} // namespace mirelo
