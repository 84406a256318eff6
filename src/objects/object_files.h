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

// A content name resolved against folder (relative to the scene folder,
// else the data folder, when folder itself is relative) and kept inside the
// content folders; nothing when refused (one log line) or when the scene
// gives no folders.
std::optional<QString> ResolveObjectFile(const TVXScene* scene, const QString& folder, const QString& name);

} // namespace mirelo
