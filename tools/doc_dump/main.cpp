// doc_dump [--text] FILE
// Prints a stored formatted document (see doc_dump.h and --help).

#include "doc_dump/doc_dump.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // Fonts are measured while a document loads: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString out;
    QString err;
    const int code = mirelo::tools::RunDocDump(args, out, err);
    if (!out.isEmpty())
        std::printf("%s\n", qPrintable(out));
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    return code;
}
