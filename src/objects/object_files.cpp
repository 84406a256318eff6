#include "objects/object_files.h"

#include "engine/vx_scene.h"
#include "platform/paths.h"

namespace mirelo {

QStringList ObjectContentFolders(const TVXScene* scene)
{
    QStringList roots = platform::ContentRoots();
    if (!roots.isEmpty() || !scene)
        return roots;
    for (const QString& folder : {scene->DataPath, scene->ScenePath}) {
        if (!folder.isEmpty() && !roots.contains(folder))
            roots << folder;
    }
    return roots;
}

std::optional<QString> ResolveObjectFile(const TVXScene* scene, const QString& folder, const QString& name)
{
    const QStringList roots = ObjectContentFolders(scene);
    if (roots.isEmpty() || name.isEmpty())
        return std::nullopt;
    const QString base = !scene->ScenePath.isEmpty() ? scene->ScenePath : roots.front();
    QString dir = folder;
    dir.replace(u'\\', platform::kPathDelim);
    return platform::ResolveContentPath(dir.isEmpty() ? name : platform::CombinePath(dir, name), base, roots);
}

} // namespace mirelo
