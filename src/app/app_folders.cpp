#include "app/app_folders.h"

#include "app/app_log.h"
#include "platform/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirelo {

QString ChooseCourseFolder(const QString& option)
{
    if (!option.isEmpty())
        return QDir::cleanPath(QFileInfo(option).absoluteFilePath());
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/mirelo"));
}

bool CourseInstalled(const QString& courseFolder)
{
    const std::optional<QString> menu = platform::ResolveInFolder(
        QStringLiteral("Data/Main.gmf"), platform::IncludeTrailingPathDelimiter(courseFolder));
    return menu && QFileInfo(*menu).isFile();
}

std::optional<QString> FindCourseSource(const QString& option)
{
    if (!option.isEmpty())
        return QDir::cleanPath(QFileInfo(option).absoluteFilePath());
    const QString install = platform::ExecutableFolder();
    for (const QString& candidate :
        { install + QStringLiteral("../share/mirelo/course"), install + QStringLiteral("course") }) {
        const QString folder = QDir::cleanPath(candidate);
        if (CourseInstalled(folder))
            return folder;
    }
    return std::nullopt;
}

bool InstallCourse(const QString& source, const QString& target)
{
    const QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString to = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    if (!QDir().mkpath(to)) {
        qCWarning(lcApp) << "course: cannot create" << to;
        return false;
    }
    bool ok = true;
    // Not following links: a link in the source is not copied, nor what it
    // leads to.
    QDirIterator it(from, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        const QString dest = QDir::cleanPath(to + u'/' + relative);
        if (relative.startsWith(QStringLiteral("..")) || !platform::IsPathInside(dest, to))
            continue;
        if (QFileInfo::exists(dest))
            continue;
        const QString folder = QFileInfo(dest).absolutePath();
        if (!QDir().mkpath(folder)) {
            qCWarning(lcApp) << "course: cannot create" << folder;
            ok = false;
            continue;
        }
        const QString part = dest + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(file, part) || !QFile::rename(part, dest)) {
            QFile::remove(part);
            qCWarning(lcApp) << "course: cannot copy" << file << "to" << dest;
            ok = false;
        }
    }
    return ok;
}

} // namespace mirelo
