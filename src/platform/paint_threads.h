#pragma once

// Where the program's painting runs. Qt's raster painting hands parts of a
// large fill (a turned picture with antialiased edges, a big blend) to the
// helper threads of Qt's global thread pool and waits for them. For the
// frames this program draws (hundreds of pictures of a few thousand pixels
// each, 640 x 400 to 1280 x 800) the hand-offs cost more than they save when
// the helpers wake on other cores: a frame of 300 turned, semi-transparent
// pictures with antialiased edges takes about five times as long as with the
// helpers on the painting thread's own core (measurements in docs/painting-threads.md,
// "Painting threads"). So the user-interface thread keeps to the core it runs
// on, the helpers, which Qt starts from it later, inherit that core, and the
// pool runs one helper: a hand-off is then one switch on one core.
//
// KeepPaintingOnOneCore does that once per process, before the first
// painting; the control host calls it when the first window is made. Threads
// started before it (the sound device's) keep every core. The program's own
// worker threads (downloads, archives, speech, scripts' background runs, the
// lease thread of the table locks) do not paint: each calls UseEveryCore
// when it starts, which gives it back every core the process had.
//
// MIRELO_PAINT_THREADS in the environment chooses another way, for measuring
// the difference: "one-core" keeps to one core with the pool as Qt sets it
// up, "one-helper" leaves the cores alone and limits the pool to one helper,
// "pooled" does neither.

namespace mirelo::platform {

enum class TPaintThreads {
    OneCoreOneHelper, // one core, and one helper in Qt's pool (the default)
    OneCore,          // one core, Qt's pool as Qt sets it up
    OneHelper,        // every core, one helper in Qt's pool
    Pooled,           // every core, Qt's pool as Qt sets it up
};

// The way chosen for this process (MIRELO_PAINT_THREADS).
TPaintThreads PaintThreadsMode();

// True when painting is now held to one core or one helper (false when the
// system refused, or the environment asked for pooled painting).
bool KeepPaintingOnOneCore();

// Gives the calling thread every core the process could use before
// KeepPaintingOnOneCore narrowed the painting thread (nothing when it did
// not). For threads that do not paint, called as they start.
void UseEveryCore();
// How many cores that is (0 while KeepPaintingOnOneCore has narrowed nothing).
int EveryCoreCount();

} // namespace mirelo::platform
