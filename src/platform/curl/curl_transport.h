#pragma once

// The libcurl transport behind http.h. Only this folder includes curl's headers.

#include "platform/http.h"

#include <memory>

namespace mirelo::platform {

// Nothing, with one log line, when libcurl cannot start.
std::unique_ptr<THttpTransport> MakeCurlTransport(const THttpSettings& settings);

} // namespace mirelo::platform
