#include "script/formula_functions.h"

namespace mirelo {

const TFormulaFunctionTable& BuiltinFormulaFunctions()
{
    static const TFormulaFunctionTable table = [] {
        TFormulaFunctionTable t;
        RegisterNumberFunctions(t);
        RegisterTextFunctions(t);
        return t;
    }();
    return table;
}

} // namespace mirelo
