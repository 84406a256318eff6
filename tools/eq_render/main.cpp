// eq_render [options] (--equation TEXTFORM | --markup TEXT) out.png
// Draws an equation given in its text form, or a "~" markup text, into a PNG
// file on a white background (see eq_render.h and --help).

#include "eq_render/eq_render.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // no display is needed: draw offscreen unless told otherwise
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString err;
    const int code = mirelo::tools::RunEqRender(args, err);
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    return code;
}
