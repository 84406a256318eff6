#include "script/formula_functions.h"

#include "script/formula_fn_files.h"

namespace mirelo {

const TFormulaFunctionTable& BuiltinFormulaFunctions()
{
    static const TFormulaFunctionTable table = [] {
        TFormulaFunctionTable t;
        RegisterNumberFunctions(t);
        RegisterTextFunctions(t);
        RegisterFileFunctions(t);
        return t;
    }();
    return table;
}

} // namespace mirelo
