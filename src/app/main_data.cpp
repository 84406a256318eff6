/*
 * Builds the course's data module and answers questions about the course's folders. The
 * constructor makes one path alias for each folder: the application and data aliases both name the
 * Data folder, and five volume aliases name the folders beside it. It also binds the instructions
 * table to the application alias and then makes the data folder if it is missing. Every later
 * query goes through these aliases: opening the resource package, listing the folders scenes may
 * reach, and checking whether a volume is installed. A volume is rejected when its folder carries
 * the mark of an unfinished unpack or when any of its files is missing.
 */
#include "app/main_data.h"

#include "app/app_folders.h"
#include "app/app_log.h"
#include "graphics/resource_file.h"
#include "odf/odf_comps.h"
#include "platform/paths.h"
#include "platform/zip_archive.h"

#include <QDir>
#include <QFileInfo>

namespace mirelo {

namespace {

// The alias is created with owner as its component owner, so it lives and dies with the data
// module rather than with the caller.
TPathAlias* MakeAlias(TComponent* owner, const QString& course, const QString& sub)
{
    auto* alias = new TPathAlias(owner);
    alias->SetPath(course);
    alias->SetSubPath(sub);
    return alias;
}

} // namespace

TMainDataObj::TMainDataObj(const QString& courseFolder, TComponent* owner)
    : TComponent(owner)
    , FCourseFolder(platform::IncludeTrailingPathDelimiter(courseFolder))
{
    SetName(QStringLiteral("MainDataObj"));
    // The folders in whatever letter case the course folder holds them, as
    // the install found them.
    const QString data = CourseSubfolder(FCourseFolder, QStringLiteral("Data"));
    // Two separate aliases for the same folder, so either can be handed out on its own.
    FAppAlias = MakeAlias(this, FCourseFolder, data);
    FDataAlias = MakeAlias(this, FCourseFolder, data);
    // Volume n fills slot n - 1, so volume 3 goes into FVolumes[2], pointed at the English3 folder
    // in the case the course folder holds it.
    for (int32_t n = 1; n <= VolumeCount; ++n)
        FVolumes[size_t(n - 1)] =
            MakeAlias(this, FCourseFolder, CourseSubfolder(FCourseFolder, QStringLiteral("English%1").arg(n)));
    FInfo = new TODFObj(this);
    FInfo->SetAlias(FAppAlias);
    FInfo->SetFilename(QStringLiteral("Instructions.oda"));
    // Runs last because EnsureDataFolder reads FDataAlias.
    EnsureDataFolder();
}

TMainDataObj::~TMainDataObj() = default;

TPathAlias* TMainDataObj::PathEnglish(int32_t n)
{
    // An n of 0 or 6 gives null instead of reading outside the array.
    return n >= 1 && n <= VolumeCount ? FVolumes[size_t(n - 1)] : nullptr;
}

const TPathAlias* TMainDataObj::PathEnglish(int32_t n) const
{
    return n >= 1 && n <= VolumeCount ? FVolumes[size_t(n - 1)] : nullptr;
}

QStringList TMainDataObj::ContentFolders() const
{
    // The data folder comes first, then volumes 1 to 5 in order: six folders in all.
    QStringList folders { FDataAlias->Folder() };
    for (const TPathAlias* alias : FVolumes)
        folders << alias->Folder();
    return folders;
}

void TMainDataObj::EnsureDataFolder()
{
    const QString folder = FDataAlias->Folder();
    if (QFileInfo(folder).isDir())
        return;
    // QDir::mkdir makes one level only, so a missing course folder makes this fail.
    if (!QDir().mkdir(folder))
        qCWarning(lcApp) << "data folder: cannot create" << folder;
}

// Built with GetFullPath, while OpenResourceFile finds the package through CourseFile.
QString TMainDataObj::GUIFilename() const { return FAppAlias->GetFullPath(QStringLiteral("GUI.rsf")); }

std::unique_ptr<TKRVResourceFile> TMainDataObj::OpenResourceFile() const
{
    // The program's own file, not one a scene names: a link the learner made
    // to it (the file moved to another disk) is followed.
    const QString file = CourseFile(FAppAlias->Folder(), QStringLiteral("GUI.rsf"));
    if (!QFileInfo(file).isFile())
        return nullptr;
    auto package = std::make_unique<TKRVResourceFile>(file);
    // A file that exists but is not a valid package gives null, the same as a missing file.
    if (!package->IsValid())
        return nullptr;
    return package;
}

// n is not range-checked: 7 gives "English7.gmf".
QString TMainDataObj::VolumeSceneName(int32_t n) { return QStringLiteral("English%1.gmf").arg(n); }

QStringList TMainDataObj::VolumeFiles(int32_t n)
{
    return { QStringLiteral("User.gmf"), VolumeSceneName(n), QStringLiteral("globals.gmf"),
        QStringLiteral("music.mp3") };
}

bool TMainDataObj::IsEnglishAvailable(int32_t n) const
{
    const TPathAlias* alias = PathEnglish(n);
    if (!alias)
        return false;
    // An unpack cut short may have put these files in place and not others.
    if (platform::ZipExtractionUnfinished(alias->Folder()))
        return false;
    // The check stops at the first file that does not resolve or is not a regular file.
    for (const QString& name : VolumeFiles(n)) {
        const std::optional<QString> file = alias->ResolveContentFile(name);
        if (!file || !QFileInfo(*file).isFile())
            return false;
    }
    return true;
}

} // namespace mirelo
