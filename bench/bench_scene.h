#pragma once

// Scenes of the frame benchmarks: an empty scene file of a given size saved
// once in a temporary folder (a scene is ready to play once it has been
// loaded, so each round loads it and adds its objects), and one frame of a
// playing scene as the player runs it: the context cleared, the action pass,
// the draw pass.

#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "platform/files.h"

#include <QString>

#include <cstdlib>
#include <memory>

namespace mirelo::bench {

class TEmptySceneFile {
public:
    TEmptySceneFile(const QString& folderPrefix, int width, int height)
        : FFolder(folderPrefix)
    {
        FFile = FFolder.FilePath(QStringLiteral("empty.gmf"));
        TVXScene empty;
        empty.SetDibAttr(width, height);
        empty.SetViewTo(width, height);
        if (!FFolder.Valid() || !empty.SaveToFile(FFile))
            std::abort();
    }

    // A new scene loaded from the file.
    std::unique_ptr<TVXScene> Load() const
    {
        auto scene = std::make_unique<TVXScene>();
        if (!scene->LoadFromFile(FFile))
            std::abort();
        return scene;
    }

private:
    platform::TTempFolder FFolder;
    QString FFile;
};

inline void SceneFrame(TVXScene& scene, TVXDibContext& ctx)
{
    ctx.BeginScene();
    ctx.Clear();
    scene.DoAction(&ctx);
    scene.DoDraw(&ctx);
    ctx.EndScene();
}

} // namespace mirelo::bench
