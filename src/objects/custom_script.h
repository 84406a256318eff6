#pragma once

// Running a kind's custom script (OnProcess, OnObjCenter, ...) with the
// variables its prototype names, as the macro list's custom execution does: a
// fresh variable list for the one run, freed afterwards.

#include <QString>

#include <initializer_list>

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

} // namespace mirelo
