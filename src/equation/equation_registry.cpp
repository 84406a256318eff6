// The element families by type code: every reader of the stored forms builds
// its elements here. A family joins by adding its case; the older codes 13, 20
// and 42 build the classes of 39, 47 and 10 (which write their own code back)
// once those families are part of the layer. Codes without a case are unknown
// to every reader, which stops there.

#include "equation/eq_operators.h"
#include "equation/eq_radicals.h"
#include "equation/eq_scripts.h"
#include "equation/eq_text_run.h"
#include "equation/equation_forms.h"

namespace mirelo {

std::unique_ptr<TEquationItem> CreateEquationItem(int32_t code)
{
    switch (code) {
    case eqSimpleExpression:
        return std::make_unique<TEQSimpleExpression>();
    case eqFraction:
        return std::make_unique<TEQFraction>();
    case eqSimpleSuperscript:
        return std::make_unique<TEQSimpleSuperscript>();
    case eqSimpleSubscript:
        return std::make_unique<TEQSimpleSubscript>();
    case eqFractionEx:
        return std::make_unique<TEQFractionEx>();
    case eqSimpleAngle:
        return std::make_unique<TEQSimpleAngle>();
    case eqSimpleValue:
        return std::make_unique<TEQSimpleValue>();
    case eqSquareRoot:
        return std::make_unique<TEQSquareRoot>();
    case eqSimpleRect:
        return std::make_unique<TEQSimpleRect>();
    case eqTripleExpression:
        return std::make_unique<TEQTripleExpression>();
    case eqIntegral:
        return std::make_unique<TEQIntegral>();
    case eqMultiIntegral:
        return std::make_unique<TEQMultiIntegral>();
    case eqRightIntegral:
        return std::make_unique<TEQRightIntegral>();
    case eqMinMax:
        return std::make_unique<TEQMinMax>();
    default:
        return nullptr;
    }
}

} // namespace mirelo
