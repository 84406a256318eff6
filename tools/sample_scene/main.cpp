// mirelo_sample_scene <out.gmf>: writes the sample scene to a scene file.

#include "objects/object_kinds.h"
#include "sample_scene/sample_scene.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The argument list holds the program name first, so two entries means one output path. A
    // wrong count exits with 2 and a failed save with 1.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mirelo_sample_scene <out.gmf>\n");
        return 2;
    }
    // The object kinds are registered before any scene object is made.
    mirelo::RegisterObjectKinds();
    mirelo::TVXScene scene;
    mirelo::BuildSampleScene(scene);
    if (!scene.SaveToFile(args[1])) {
        std::fprintf(stderr, "mirelo_sample_scene: could not write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
