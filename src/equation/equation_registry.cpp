// The element families by type code: every reader of the stored forms builds
// its elements here. A family joins by adding its case; the older codes 13 and
// 20 build the mark classes of 39 and 47, and 42 the class of 10 once that
// family is part of the layer (each writes its own code back). Codes without a
// case are unknown to every reader, which stops there.

#include "equation/eq_marks.h"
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
    default:
        return nullptr;
    }
}

} // namespace mirelo
