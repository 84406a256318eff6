#include "app/course_volumes.h"

#include "app/app_log.h"
#include "app/main_data.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>

namespace mirelo {

TVolumeFiles GetVolumeFiles(const TMainDataObj& data, int32_t n)
{
    const TPathAlias* alias = data.PathEnglish(n);
    if (!alias)
        return {};
    return { alias->Folder(), data.AppAlias().GetFullPath(QStringLiteral("English%1.zip").arg(n)) };
}

void DeleteVolumeFiles(const TMainDataObj& data, int32_t n)
{
    const TVolumeFiles files = GetVolumeFiles(data, n);
    if (!files.Valid())
        return;
    const QStringList own { TMainDataObj::VolumeSceneName(n).toLower(), QStringLiteral("globals.gmf"),
        QStringLiteral("music.mp3") };
    // Names are matched without regard to case, as the course's own names are.
    for (const QString& name : platform::ListFolder(files.Folder)) {
        const QString lower = name.toLower();
        if (!own.contains(lower) && !lower.endsWith(QStringLiteral(".ver")))
            continue;
        const QString path = QDir(files.Folder).filePath(name);
        if (!QFile::remove(path))
            qCWarning(lcApp) << "volume" << n << ": cannot delete" << path;
    }
}

TVolumeArchiveJob::TVolumeArchiveJob()
{
    FJob.OnFinished = [this] {
        FResult = FWorkResult;
        if (OnDone)
            OnDone();
    };
}

TVolumeArchiveJob::~TVolumeArchiveJob() = default;

bool TVolumeArchiveJob::Start(TKind kind, const QString& archive, const QString& folder)
{
    if (FJob.Running())
        return false;
    FKind = kind;
    FWorkResult = {};
    return FJob.Start([this, kind, archive, folder](platform::TWorkerContext& context) {
        if (kind == TKind::Extract)
            FWorkResult = platform::ExtractZip(archive, folder, {}, context.Cancel().Flag());
        else
            FWorkResult = platform::VerifyZip(archive, folder);
    });
}

} // namespace mirelo
