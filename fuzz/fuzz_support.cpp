#include "fuzz_support.h"

#include <QGuiApplication>

namespace mirelo::fuzz {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "mirelo-fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
}

} // namespace mirelo::fuzz
