#pragma once

// TPathAlias: a named folder (by default the executable's folder, optionally with
// a sub-folder) that turns short file names into full paths.

#include "platform/component.h"

#include <QString>

#include <optional>

namespace mirelo {

class TPathAlias : public TComponent {
public:
    explicit TPathAlias(TComponent* owner = nullptr);

    // The executable's folder with a trailing '/'.
    static QString GetDefaultPath();

    const QString& Path() const { return FPath; }
    // Backslashes become '/', and a non-empty value gets a trailing '/'.
    void SetPath(const QString& value);

    const QString& SubPath() const { return FSubPath; }
    void SetSubPath(const QString& value) { FSubPath = value; }

    // Path and SubPath joined with one '/' between them and none at the end; Path
    // itself when SubPath is empty.
    QString Folder() const;

    // The folder text (Path + SubPath, normalised) followed by Filename as given;
    // without any folder, Filename taken against the current directory.
    QString GetFullPath(const QString& Filename) const;

    // For names that come from course content: Filename resolved inside Folder()
    // (backslashes, letter case), or nothing when it would leave the folder.
    std::optional<QString> ResolveContentFile(const QString& Filename) const;

private:
    QString FPath;
    QString FSubPath;
};

} // namespace mirelo
