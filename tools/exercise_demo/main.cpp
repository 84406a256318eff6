// exercise_demo [--png FILE [--page 1-5] [--state start|picked|done|answered]]
// Every exercise kind in a window, page by page, or drawn into a PNG file
// without a display (see exercise_demo.h and --help).

#include "exercise_demo/exercise_demo.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // a PNG (or the help text) needs no display: draw offscreen unless told otherwise
    bool png = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        png = png || a == QStringLiteral("--png") || a == QStringLiteral("--help") || a == QStringLiteral("-h");
    }
    if (png && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString err;
    const int code = mirelo::tools::RunExerciseDemo(args, err);
    if (!err.isEmpty())
        std::fprintf(code == 0 ? stdout : stderr, "%s\n", qPrintable(err));
    return code;
}
