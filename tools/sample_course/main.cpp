// mirelo_sample_course <folder>: writes the sample course into a course folder.

#include "objects/object_kinds.h"
#include "sample_course/sample_course.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    // The keyboards' captions are drawn with the system's fonts; no display
    // is needed: draw offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mirelo_sample_course <folder>\n");
        return 2;
    }
    mirelo::RegisterObjectKinds();
    if (!mirelo::course::WriteSampleCourse(args[1])) {
        std::fprintf(stderr, "mirelo_sample_course: could not write the course into %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
