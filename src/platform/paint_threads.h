#pragma once

// Where the program's painting runs. Qt's raster painting hands parts of a
// large fill (a turned or scaled picture, a big blend) to a pool of helper
// threads and waits for them. For the frames this program draws (hundreds of
// pictures of a few thousand pixels each, 640 x 400 to 1280 x 800) the
// hand-offs cost more than they save when the helpers wake on other cores:
// a frame of 300 turned, semi-transparent pictures takes about five times as
// long as with the helpers on the painting thread's own core (measurements in
// README.md, "Painting threads"). So the user-interface thread keeps to the
// core it runs on, and the helpers, which Qt starts from it later, inherit
// that core: a hand-off is then a switch on one core.
//
// KeepPaintingOnOneCore does that once per process, before the first
// painting; the control host calls it when the first window is made. Threads
// started before it (the sound device's) keep every core. Setting
// MIRELO_PAINT_THREADS=pooled in the environment leaves the threads free (for
// measuring the difference).

namespace mirelo::platform {

// True when the calling thread now keeps to one core (false when the system
// refused, or the environment asked for pooled painting).
bool KeepPaintingOnOneCore();

} // namespace mirelo::platform
