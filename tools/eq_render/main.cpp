// eq_render [options] (--equation TEXTFORM | --equation-file FILE | --markup
// TEXT | --markup-file FILE) out.png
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
    QString out, err;
    const int code = mirelo::tools::RunEqRender(args, out, err);
    if (!out.isEmpty())
        std::fputs(qPrintable(out), stdout);
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    return code;
}
