#pragma once

// Running a kind's custom script (OnProcess, OnObjCenter, ...) with the
// variables its prototype names, as the macro list's custom execution does: a
// fresh variable list for the one run, freed afterwards.

#include <QString>

#include <initializer_list>
#include <vector>

namespace mirelo {

class TMacroList;
class TVXObjBase;

struct TCustomScriptVar {
    QString Name;       // with its "$"
    double Number = 0;  // a number variable, unless Object is given
    TVXObjBase* Object = nullptr;
};

// Runs list (nothing for none, a list without a scene or a scene being
// designed) for obj with the given variables.
void RunCustomScript(TMacroList* list, TVXObjBase* obj, std::initializer_list<TCustomScriptVar> vars);

// A number or text variable handed to a script whose value the caller reads
// back after the run (a script may change it).
struct TCustomScriptValue {
    QString Name; // with its "$"
    bool IsText = false;
    double Number = 0;
    QString Text;
};

// RunCustomScript with number and text variables; afterwards each entry holds
// the variable's value as the script left it. Nothing runs (and the values
// stay) under the same conditions as RunCustomScript.
void RunCustomScriptInOut(TMacroList* list, TVXObjBase* obj, std::vector<TCustomScriptValue>& vars);

} // namespace mirelo
