// mirelo_sample_scene <out.gmf>: writes the sample scene to a scene file, and
// the sample's pages (and the files they read) beside it.

#include "objects/object_kinds.h"
#include "sample_scene/sample_pages.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mirelo_sample_scene <out.gmf>\n");
        return 2;
    }
    mirelo::RegisterObjectKinds();
    if (!mirelo::sample::WriteSampleScenes(args[1], nullptr)) {
        std::fprintf(stderr, "mirelo_sample_scene: could not write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
