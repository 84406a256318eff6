/*
 * Answers platform queries through Qt's application objects, and falls back to neutral values when
 * no GUI application exists.
 */
#include "platform/system_info.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QScreen>

#ifndef MIRELO_VERSION_MAJOR
// Used only when the build defines no version.
#define MIRELO_VERSION_MAJOR 65535
#define MIRELO_VERSION_MINOR 65535
#endif

namespace mirelo::platform {

bool ApplicationExists() { return QCoreApplication::instance() != nullptr; }

float ScreenPixelRatio()
{
    // A plain QCoreApplication, or none at all, answers 1 without asking for screens.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0f;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? float(screen->devicePixelRatio()) : 1.0f;
}

bool HasTouchScreen()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Any touch screen among the input devices is enough.
    for (const QInputDevice* device : QInputDevice::devices()) {
        if (device->type() == QInputDevice::DeviceType::TouchScreen)
            return true;
    }
    return false;
}

int AppVersionMajor() { return MIRELO_VERSION_MAJOR; }

int AppVersionMinor() { return MIRELO_VERSION_MINOR; }

} // namespace mirelo::platform
