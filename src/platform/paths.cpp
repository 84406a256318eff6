#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <mutex>

namespace mirelo::platform {

namespace {

std::mutex gPathsLock;
QString gExecutableFolderOverride;
QStringList gContentRoots;

QString FoldPath(const QString& path)
{
    QString cleaned = QDir::cleanPath(path);
    return cleaned;
}

// The entry of folder whose name equals component, exactly or else ignoring case.
std::optional<QString> MatchComponent(const QString& folder, const QString& component)
{
    QString exact = folder.endsWith(kPathDelim) ? folder + component : folder + kPathDelim + component;
    if (QFileInfo::exists(exact))
        return component;
    QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

// Canonical form of the longest existing prefix of path, with the rest appended.
QString CanonicalPrefix(const QString& path)
{
    QString existing = path;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        int cut = existing.lastIndexOf(kPathDelim);
        if (cut <= 0) {
            existing = QStringLiteral("/");
            break;
        }
        rest = existing.mid(cut) + rest;
        existing = existing.left(cut);
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing;
    return FoldPath(canonical + rest);
}

} // namespace

QString ExecutableFolder()
{
    {
        std::lock_guard lock(gPathsLock);
        if (!gExecutableFolderOverride.isEmpty())
            return gExecutableFolderOverride;
    }
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return IncludeTrailingPathDelimiter(folder);
}

void SetExecutableFolderForTesting(const QString& folder)
{
    std::lock_guard lock(gPathsLock);
    gExecutableFolderOverride = folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(folder);
}

QStringList ContentRoots()
{
    std::lock_guard lock(gPathsLock);
    return gContentRoots;
}

void SetContentRoots(const QStringList& roots)
{
    std::lock_guard lock(gPathsLock);
    gContentRoots = roots;
}

bool IsPathInside(const QString& path, const QString& folder)
{
    QString f = FoldPath(folder);
    if (f.isEmpty())
        return false;
    if (path == f)
        return true;
    if (f == QStringLiteral("/"))
        return path.startsWith(kPathDelim);
    return path.startsWith(f + kPathDelim);
}

std::optional<QString> ResolveContentPath(const QString& name, const QString& base, const QStringList& roots)
{
    if (name.isEmpty())
        return std::nullopt;
    QString n = name;
    n.replace(u'\\', kPathDelim);
    QString full;
    if (n.startsWith(kPathDelim)) {
        full = n;
    } else {
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            return std::nullopt;
        full = IncludeTrailingPathDelimiter(base) + n;
    }
    full = FoldPath(full);

    QStringList allowed = roots.isEmpty() ? QStringList { base } : roots;
    QString root;
    for (const QString& r : allowed) {
        if (r.isEmpty() || !QDir::isAbsolutePath(r))
            continue;
        QString folded = FoldPath(QString(r).replace(u'\\', kPathDelim));
        if (IsPathInside(full, folded) && folded.size() > root.size())
            root = folded;
    }
    if (root.isEmpty())
        return std::nullopt;

    // Match the components below the root, exactly first, then ignoring case.
    QString resolved = root;
    const QStringList parts = full.mid(root.size()).split(kPathDelim, Qt::SkipEmptyParts);
    bool exists = QFileInfo::exists(root);
    for (const QString& part : parts) {
        if (exists) {
            if (auto match = MatchComponent(resolved, part)) {
                resolved = CombinePath(resolved, *match);
                continue;
            }
            exists = false;
        }
        resolved = CombinePath(resolved, part);
    }

    // Symbolic links inside the tree must not lead out of it.
    QString canonicalRoot = CanonicalPrefix(root);
    if (!IsPathInside(CanonicalPrefix(resolved), canonicalRoot))
        return std::nullopt;
    return resolved;
}

QString ExpandFileName(const QString& name)
{
    if (name.isEmpty())
        return QDir::currentPath();
    return FoldPath(QDir::current().absoluteFilePath(name));
}

QString ExtractFileName(const QString& path)
{
    int cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString ExtractFilePath(const QString& path)
{
    int cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.left(cut + 1);
}

QString ExtractFileExt(const QString& path)
{
    QString name = ExtractFileName(path);
    int dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    QString name = ExtractFileName(path);
    int dot = name.lastIndexOf(u'.');
    QString folder = path.left(path.size() - name.size());
    return folder + (dot < 0 ? name : name.left(dot)) + ext;
}

QString CombinePath(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    if (a.endsWith(kPathDelim))
        return a + b;
    return a + kPathDelim + b;
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    if (path.isEmpty() || path.endsWith(kPathDelim))
        return path;
    return path + kPathDelim;
}

} // namespace mirelo::platform
