// doc_render [--width N] [--scale S] FILE OUT.png
// Draws a stored formatted document laid out at a width into a PNG file (see
// doc_render.h and --help).

#include "doc_render/doc_render.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // No display is needed: draw offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString out;
    QString err;
    const int code = mirelo::tools::RunDocRender(args, out, err);
    if (!out.isEmpty())
        std::printf("%s\n", qPrintable(out));
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    return code;
}
