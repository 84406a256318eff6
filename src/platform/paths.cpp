#include "platform/paths.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Symbolic links are followed the way the system follows them when a name is
// opened, component by component, whether or not their targets exist yet: a
// dangling link that points out of the allowed folders would otherwise let a
// write create a file out there.

// Links followed for one name before it counts as a loop (the system's own
// limit is 40).
constexpr int kMaxLinkHops = 40;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

enum class TEntry { None, Link, Other };

TEntry EntryKind(const QString& path)
{
    struct stat st;
    if (::lstat(Native(path).constData(), &st) != 0)
        return TEntry::None;
    return S_ISLNK(st.st_mode) ? TEntry::Link : TEntry::Other;
}

std::optional<QString> LinkTarget(const QString& path)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(Native(path).constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0 || n >= buffer.size())
        return std::nullopt;
    buffer.truncate(n);
    return QFile::decodeName(buffer);
}

QString ParentOf(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(kPathDelim);
    return cut <= 0 ? QStringLiteral("/") : path.left(cut);
}

// A walk along a path as the system takes it: Real is where the components
// taken so far really lead (no links left in it), Exists whether that is there.
struct TPhysicalWalk {
    QString Real = QStringLiteral("/");
    bool Exists = true;
    int Hops = 0;

    // Takes one more component; every link met on the way is replaced by its
    // target (relative targets against the link's folder, ".." against the real
    // folder). False when links loop or nest too deeply.
    bool Step(const QString& component)
    {
        QStringList pending { component }; // a stack: the next component last
        while (!pending.isEmpty()) {
            const QString part = pending.takeLast();
            if (part.isEmpty() || part == QStringLiteral("."))
                continue;
            if (part == QStringLiteral("..")) {
                Real = ParentOf(Real);
                continue;
            }
            const QString next = CombinePath(Real, part);
            const TEntry kind = Exists ? EntryKind(next) : TEntry::None;
            if (kind != TEntry::Link) {
                Exists = kind == TEntry::Other;
                Real = next;
                continue;
            }
            if (++Hops > kMaxLinkHops)
                return false;
            const std::optional<QString> target = LinkTarget(next);
            if (!target)
                return false;
            if (target->startsWith(kPathDelim))
                Real = QStringLiteral("/");
            const QStringList parts = target->split(kPathDelim, Qt::SkipEmptyParts);
            for (qsizetype i = parts.size() - 1; i >= 0; --i)
                pending.append(parts[i]);
        }
        return true;
    }

    bool Walk(const QString& path)
    {
        for (const QString& part : path.split(kPathDelim, Qt::SkipEmptyParts)) {
            if (!Step(part))
                return false;
        }
        return true;
    }
};

// Where an absolute path really leads, or nothing when its links loop.
std::optional<QString> PhysicalPath(const QString& path)
{
    TPhysicalWalk walk;
    if (!walk.Walk(path))
        return std::nullopt;
    return walk.Real;
}

} // namespace

std::optional<QString> MatchFolderEntry(const QString& folder, const QString& component)
{
    if (EntryKind(CombinePath(folder, component)) != TEntry::None)
        return component;
    DIR* dir = ::opendir(Native(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList matches;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QStringLiteral(".") && name != QStringLiteral("..") && name.compare(component, Qt::CaseInsensitive) == 0)
            matches.append(name);
    }
    ::closedir(dir);
    if (matches.isEmpty())
        return std::nullopt;
    std::sort(matches.begin(), matches.end()); // the same pick on every run
    return matches.first();
}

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
    if (name.contains(QChar(0))) {
        // The system would see only the part before the zero.
        qCWarning(lcPlatform).noquote() << "content name refused:" << QString(name).replace(QChar(0), u'?') << "(holds a zero character)";
        return std::nullopt;
    }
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

    auto refuse = [&](const QString& why) {
        qCWarning(lcPlatform).noquote() << "content name refused:" << name << why;
        return std::nullopt;
    };

    // The allowed folders as written (the name must lie lexically inside one),
    // and where they really are.
    QString root;
    QStringList realRoots;
    for (const QString& r : roots.isEmpty() ? QStringList { base } : roots) {
        if (r.isEmpty() || !QDir::isAbsolutePath(r))
            continue;
        const QString folded = FoldPath(QString(r).replace(u'\\', kPathDelim));
        if (IsPathInside(full, folded) && folded.size() > root.size())
            root = folded;
        if (auto real = PhysicalPath(folded))
            realRoots.append(*real);
    }
    if (root.isEmpty())
        return refuse(QStringLiteral("(outside the allowed folders)"));
    auto insideRoots = [&](const QString& real) {
        return std::any_of(realRoots.begin(), realRoots.end(), [&](const QString& r) { return IsPathInside(real, r); });
    };

    // Match the components below the root, exactly first, then ignoring case,
    // in the folder each step really leads to; no step may lead out of the
    // allowed folders, through a link or a link's link.
    TPhysicalWalk walk;
    if (!walk.Walk(root))
        return refuse(QStringLiteral("(symbolic links loop)"));
    QString resolved = root;
    const QStringList parts = full.mid(root.size()).split(kPathDelim, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString component = part;
        if (walk.Exists) {
            if (auto match = MatchFolderEntry(walk.Real, part))
                component = *match;
        }
        resolved = CombinePath(resolved, component);
        if (!walk.Step(component))
            return refuse(QStringLiteral("(symbolic links loop)"));
        if (!insideRoots(walk.Real))
            return refuse(QStringLiteral("(a symbolic link leads to %1)").arg(walk.Real));
    }
    if (!insideRoots(walk.Real))
        return refuse(QStringLiteral("(leads to %1)").arg(walk.Real));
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
