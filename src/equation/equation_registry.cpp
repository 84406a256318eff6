// The element families by type code: every reader of the stored forms builds
// its elements here. A family joins by adding its case; the older codes 13, 20
// and 42 build the classes of 39, 47 and 10, which write their own code back.
// Codes without a case are unknown to every reader, which stops there.

#include "equation/eq_arrows.h"
#include "equation/eq_fences.h"
#include "equation/eq_marks.h"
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
    case eqSimpleVectorEx:
    case eqSimpleVectorLegacy:
        return std::make_unique<TEQSimpleVectorEx>();
    case eqSimpleAngleEx:
        return std::make_unique<TEQSimpleAngleEx>();
    case eqSimpleArcEx:
    case eqSimpleArcLegacy:
        return std::make_unique<TEQSimpleArcEx>();
    case eqSimpleValueEx:
        return std::make_unique<TEQSimpleValueEx>();
    case eqSymbolChar:
    case eqSymbolCharLegacy: // written back as 10
        return std::make_unique<TEQSymbolChar>();
    case eqFence:
        return std::make_unique<TEQFence>();
    case eqAbsolute:
        return std::make_unique<TEQAbsolute>();
    case eqArrow:
        return std::make_unique<TEQArrow>();
    case eqArrowEx:
        return std::make_unique<TEQArrowEx>();
    case eqHorzBracket:
        return std::make_unique<TEQHorzBracket>();
    case eqSpecialArrow:
        return std::make_unique<TEQSpecialArrow>();
    case eqSign:
        return std::make_unique<TEQSign>();
    default:
        return nullptr;
    }
}

} // namespace mirelo
