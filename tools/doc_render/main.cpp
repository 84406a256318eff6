// doc_render [options] FILE OUT.png
// Draws a stored formatted document into a PNG file: laid out whole, or as
// the document viewer shows it (see doc_render.h and --help).

#include "doc_render/doc_render.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // No display is needed unless the viewer is to show in a window.
    bool window = false;
    for (int i = 1; i < argc; ++i)
        window = window || QString::fromLocal8Bit(argv[i]) == QStringLiteral("--window");
    if (!window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
