// mirelo_sample_scene <folder>: writes the sample scene ("sample.gmf") and its
// pages into a folder.

#include "objects/object_kinds.h"
#include "sample_scene/sample_scene.h"
#include "script/macro_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mirelo_sample_scene <folder>\n");
        return 2;
    }
    mirelo::RegisterObjectKinds();
    if (!QDir().mkpath(args[1])
        || mirelo::sample::WriteSampleScenes(args[1], &mirelo::DefaultMacroRunner()).isEmpty()) {
        std::fprintf(stderr, "mirelo_sample_scene: could not write into %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
