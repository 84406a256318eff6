/*
 * Gives the folders a scene's objects may reach and resolves object file names inside them.
 */
#include "objects/object_files.h"

#include "engine/vx_scene.h"
#include "platform/paths.h"

namespace mirelo {

QStringList ObjectContentFolders(const TVXScene* scene)
{
    QStringList roots = platform::ContentRoots();
    // The platform's content roots are used whole when there are any; otherwise the scene's data
    // and scene folders are used, each once and only when not empty.
    if (!roots.isEmpty() || !scene)
        return roots;
    for (const QString& folder : {scene->DataPath, scene->ScenePath}) {
        if (!folder.isEmpty() && !roots.contains(folder))
            roots << folder;
    }
    return roots;
}

std::optional<QString> ResolveObjectFile(const TVXScene* scene, const QString& base, const QString& name)
{
    const QStringList roots = ObjectContentFolders(scene);
    if (roots.isEmpty() || base.isEmpty() || name.isEmpty())
        return std::nullopt;
    return platform::ResolveContentPath(name, base, roots);
}

} // namespace mirelo
