#pragma once

// Why the install could not put a file in place (app_folders.h): the cause
// a failed write tells about the course folder. The messages that tell the
// causes are declared in app_folders.h. For the install's own sources.

#include <QString>

namespace mirelo {

enum class TInstallFault;

namespace install {

// What a failed write into the existing folder where says about the course
// folder (err: the system's error number).
TInstallFault FaultOf(int err, const QString& where);

} // namespace install

} // namespace mirelo
