#pragma once

// The limits that keep content scripts responsive and within memory. Each one
// that is reached writes a log line and takes the failure path of the
// operation that reached it.

#include <cstdint>

namespace mirelo {

// Nested runs of lists: procedures, user functions, CallOn* and Execute. A
// call refused here ends the whole run it was made in.
inline constexpr int32_t kMaxScriptCallDepth = 64;
// Nested If, While and Repeat levels inside one run (the stacks grow up to this).
inline constexpr int32_t kMaxControlDepth = 256;
// Lines run in one frame by the scripts of a scene on the user-interface
// thread, unless the host raises it, and the milliseconds they may take from
// the frame's start; a run that uses either up is stopped with a log line.
inline constexpr int64_t kDefaultStepBudget = 50'000'000;
inline constexpr int64_t kScriptFrameMilliseconds = 2'000;
// The same for one background run (DoThread), for all of its life.
inline constexpr int64_t kBackgroundStepBudget = 50'000'000;
inline constexpr int64_t kBackgroundMilliseconds = 60'000;
// Log lines one run writes; the rest are left out.
inline constexpr int32_t kMaxRunLogLines = 200;
// Bytes one scene's scripts hold in arrays, data buffers and the texts of
// their variables together, and bytes they may write to files while the scene
// is loaded.
inline constexpr int64_t kMaxScriptMemory = int64_t(256) * 1024 * 1024;
inline constexpr int64_t kMaxScriptFileWrites = int64_t(256) * 1024 * 1024;
// Variables one list holds (declarations in a loop add one each time).
inline constexpr int32_t kMaxScriptVariables = 100'000;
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
