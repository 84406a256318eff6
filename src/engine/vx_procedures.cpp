#include "engine/vx_procedures.h"

#include "engine/script_runner.h"

namespace mirelo {

TProcedureInfo::~TProcedureInfo() = default;

} // namespace mirelo
