/*
 * Holds a base folder and an optional sub-folder and joins them with file names; SetPath
 * normalises separators and the trailing delimiter, and each lookup normalises again before the
 * platform helpers expand or resolve the name.
 */
#include "base/path_alias.h"

#include "platform/paths.h"

namespace mirelo {

namespace {

QString NormaliseFolder(QString text)
{
    text.replace(u'\\', platform::kPathDelim);
    return platform::IncludeTrailingPathDelimiter(text);
}

} // namespace

TPathAlias::TPathAlias(TComponent* owner)
    : TComponent(owner)
{
    if (!IsDesigning())
        FPath = GetDefaultPath();
}

QString TPathAlias::GetDefaultPath() { return platform::IncludeTrailingPathDelimiter(platform::ExecutableFolder()); }

void TPathAlias::SetPath(const QString& value)
{
    if (value == FPath)
        return;
    FPath = NormaliseFolder(value);
}

QString TPathAlias::Folder() const
{
    if (FSubPath.isEmpty())
        return FPath;
    return platform::CombinePath(FPath, FSubPath);
}

QString TPathAlias::GetFullPath(const QString& Filename) const
{
    QString folder = FPath;
    // SubPath is appended with no separator; FPath from SetPath or GetDefaultPath already ends in
    // one unless it is empty.
    if (!FSubPath.isEmpty())
        folder += FSubPath;
    folder = NormaliseFolder(folder);
    if (!folder.isEmpty())
        return folder + Filename;
    return platform::ExpandFileName(Filename);
}

std::optional<QString> TPathAlias::ResolveContentFile(const QString& Filename) const
{
    QString folder = NormaliseFolder(Folder());
    if (folder.isEmpty())
        folder = platform::IncludeTrailingPathDelimiter(platform::ExpandFileName(QString()));
    return platform::ResolveInFolder(Filename, folder);
}

} // namespace mirelo
