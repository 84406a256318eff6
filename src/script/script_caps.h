#pragma once

// The limits that keep content scripts responsive and within memory. Each one
// that is reached writes a log line and takes the failure path of the
// operation that reached it.

#include <cstdint>

namespace mirelo {

// Nested runs of lists: procedures, user functions, CallOn* and Execute.
inline constexpr int32_t kMaxScriptCallDepth = 64;
// Nested If, While and Repeat levels inside one run (the stacks grow up to this).
inline constexpr int32_t kMaxControlDepth = 256;
// Lines run in one frame by the scripts of a scene, unless the host raises it;
// a run that uses the budget up is stopped with a log line.
inline constexpr int64_t kDefaultStepBudget = 50'000'000;
// The longest text a script builds or reads (characters).
inline constexpr int64_t kMaxScriptText = 16 * 1024 * 1024;
// The most elements of one script array, and bytes of one read or data buffer.
inline constexpr int64_t kMaxScriptArray = 16 * 1024 * 1024;
inline constexpr int64_t kMaxScriptRead = 64 * 1024 * 1024;
// Open handles of one scene's handle table.
inline constexpr int32_t kMaxScriptHandles = 4096;
// Background runs (DoThread) alive at once in one scene.
inline constexpr int32_t kMaxSceneThreads = 16;
// Pictures one scene's scripts hold at once (SCALEDIB and the like), and the
// pixel bytes they may take together.
inline constexpr int32_t kMaxScriptPictures = 1024;
inline constexpr int64_t kMaxScriptPictureBytes = int64_t(256) * 1024 * 1024;

} // namespace mirelo
