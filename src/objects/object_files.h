#pragma once

// File names that scene objects take from their property text or from
// scripts, kept inside the content folders: the program's content roots
// (the data folder and the volume folders) when the application set them,
// else the scene's data and scene folders.

#include <QString>
#include <QStringList>

#include <optional>

namespace mirelo {

class TVXScene;

// The folders a scene's objects may reach; empty without a scene or folders.
QStringList ObjectContentFolders(const TVXScene* scene);

// A content name (backslashes and any letter case allowed) resolved against
// base, an absolute folder (the scene or the data folder), and kept inside
// the content folders; nothing when refused (one log line), when base is
// empty or when the scene gives no folders.
std::optional<QString> ResolveObjectFile(const TVXScene* scene, const QString& base, const QString& name);

} // namespace mirelo
