// exercise_demo [--png FILE [--state start|picked|done|answered]]
// An arranging and a multiple-choice exercise in a window, or drawn into a PNG
// file without a display (see exercise_demo.h and --help).

#include "exercise_demo/exercise_demo.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // a PNG needs no display: draw offscreen unless told otherwise
    bool png = false;
    for (int i = 1; i < argc; ++i)
        png = png || QString::fromLocal8Bit(argv[i]) == QStringLiteral("--png");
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
