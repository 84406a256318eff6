#pragma once

// The install's copies (app_folders.h): each file written to a temporary
// copy beside its place, pushed to the disk and then given its name without
// replacing what took that name meanwhile, a damaged file of the program's
// own kept beside it; and the removal of the copies of an install that was
// stopped. For the install's own sources.

#include <QString>

namespace mirelo {

struct TInstallHooks;

namespace install {

// errno when it is set, else fallback.
int ErrnoOr(int fallback);

// How a finished copy takes its place.
enum class TPut {
    New, // a free name, never over anything
    OverEmpty, // over an empty file, only while it is still empty
    OverOwn, // over a file of the program's own that differs from the shipped one, kept beside it
};

// How a copy of one file ended: 0, or the system's error number (EEXIST:
// its place was taken meanwhile, and is left alone; ECANCELED: asked to
// stop), and whether it was the shipped file that could not be read.
struct TCopyEnd {
    int Error = 0;
    bool Unreadable = false;
};

// Copies from to dest through a temporary copy beside it, put as put says;
// the unfinished copy goes when it fails or is stopped.
TCopyEnd CopyInto(const QString& from, const QString& dest, const TInstallHooks& hooks, TPut put);

// Removes from folder the temporary copies of an install that was stopped.
void RemoveLeftovers(const QString& folder);

} // namespace install

} // namespace mirelo
