// mirelo_sample_course <folder>: writes the sample course into a course folder.

#include "objects/object_kinds.h"
#include "sample_course/sample_course.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
