#pragma once

// TMainDataObj: the application's data module. It names the folders of the
// course and the files the shell needs in them:
//
//   <course>/Data/             the menu scene "Main.gmf", "GUI.rsf", the
//                              volume archives "English1.zip" … "English5.zip"
//                              and the data the scenes write (AppAlias and
//                              DataAlias both name it)
//   <course>/English1/ … /English5/   the five course volumes, beside Data
//
// The course folder is the writable folder the program keeps the course in
// (app_folders.h chooses it); the program's own install folder is never
// written. A folder the course folder holds under another letter case
// ("data", "english1") is that folder: the module finds its folders by the
// install's rule (CourseSubfolder), so both use the same ones. A volume
// counts as installed when its folder holds "User.gmf", its own scene file
// ("English3.gmf" for volume 3), "globals.gmf" and "music.mp3" and was
// unpacked whole (an unpack cut short leaves its mark); names are matched
// without regard to letter case, since the course was made on Windows.
//
// User-interface thread only.

#include "base/path_alias.h"
#include "platform/component.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace mirelo {

class TKRVResourceFile;
class TODFObj;

class TMainDataObj : public TComponent {
public:
    static constexpr int32_t VolumeCount = 5;

    // Points the aliases at the folders of courseFolder (in the letter case
    // the folder holds them) and makes its data folder when it is missing
    // (one level; a failure is only logged: later file operations in it fail
    // on their own).
    explicit TMainDataObj(const QString& courseFolder, TComponent* owner = nullptr);
    ~TMainDataObj() override;

    // The course folder, with a trailing '/'.
    const QString& CourseFolder() const { return FCourseFolder; }

    // The application folder: the menu scene, "GUI.rsf", the volume archives.
    TPathAlias& AppAlias() { return *FAppAlias; }
    const TPathAlias& AppAlias() const { return *FAppAlias; }
    // The data folder (the same folder): handed to the sound start-up and the
    // player, and measured by the free-space check.
    TPathAlias& DataAlias() { return *FDataAlias; }
    const TPathAlias& DataAlias() const { return *FDataAlias; }
    // The folder alias of volume n (1 to VolumeCount); null for another n.
    TPathAlias* PathEnglish(int32_t n);
    const TPathAlias* PathEnglish(int32_t n) const;
    // The instructions table ("Instructions.oda" in the application folder),
    // inactive; nothing in the shell opens it.
    TODFObj& odfInfo() { return *FInfo; }

    // The data folder and the five volume folders: the folders scenes may
    // reach.
    QStringList ContentFolders() const;

    // Creates the data folder when it does not exist (one level).
    void EnsureDataFolder();

    // The device is a phone (set once by the main window's first start step).
    bool PhoneDevice() const { return FIsPhone; }
    void SetPhoneDevice(bool value) { FIsPhone = value; }

    // The full path of "GUI.rsf" in the application folder.
    QString GUIFilename() const;
    // The resource package, or null when it is missing or not valid.
    std::unique_ptr<TKRVResourceFile> OpenResourceFile() const;

    // The volume's own scene file name ("English3.gmf").
    static QString VolumeSceneName(int32_t n);
    // The four files an installed volume holds, in the order they are looked
    // for.
    static QStringList VolumeFiles(int32_t n);
    // True when the folder of volume n holds all four volume files and no
    // mark of an unpack that did not finish (platform/zip_archive.h); false
    // for an n outside 1..VolumeCount.
    bool IsEnglishAvailable(int32_t n) const;

private:
    QString FCourseFolder;
    TPathAlias* FAppAlias = nullptr; // owned as components
    TPathAlias* FDataAlias = nullptr;
    std::array<TPathAlias*, VolumeCount> FVolumes {};
    TODFObj* FInfo = nullptr;
    bool FIsPhone = false;
};

} // namespace mirelo
