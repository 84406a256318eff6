/*
 * Builds the built-in function table once, on first call, from the number, text, file, scene and
 * media registrations, and returns that same static table to every caller.
 */
#include "script/formula_functions.h"

#include "script/formula_fn_files.h"
#include "script/formula_fn_media.h"
#include "script/formula_fn_scene.h"

namespace mirelo {

const TFormulaFunctionTable& BuiltinFormulaFunctions()
{
    static const TFormulaFunctionTable table = [] {
        TFormulaFunctionTable t;
        RegisterNumberFunctions(t);
        RegisterTextFunctions(t);
        RegisterFileFunctions(t);
        RegisterSceneFunctions(t);
        RegisterMediaFunctions(t);
        return t;
    }();
    return table;
}

} // namespace mirelo
