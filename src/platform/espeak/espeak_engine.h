#pragma once

// The espeak-ng speech engine behind speech.h. Only this folder includes
// espeak-ng's header.

#include "platform/speech.h"

#include <memory>

namespace mirelo::platform {

// Nothing, with one log line, when espeak-ng or its data cannot start.
std::shared_ptr<TSpeechEngine> MakeEspeakEngine();

} // namespace mirelo::platform
