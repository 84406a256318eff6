#pragma once

// Course volume archives: where a volume's folder and archive are, deleting a
// volume's own files, and unpacking or checking an archive on a worker thread.
//
// An archive is "English<n>.zip" in the application folder; it unpacks into
// the volume's folder. Unpacking treats the archive as hostile
// (platform/zip_archive.h): nothing lands outside the folder, and either every
// file is put in place or none is (an unpack cut short while its files were
// moved leaves its mark, and the volume counts as not installed until it is
// unpacked again). Checking compares every file entry with the folder (size
// and CRC-32; folder entries are skipped).

#include "app/app_folders.h"
#include "platform/worker_job.h"
#include "platform/zip_archive.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace mirelo {

class TMainDataObj;

struct TVolumeFiles {
    QString Folder; // the volume's folder (no trailing '/')
    QString Archive; // the archive's full path
    bool Valid() const { return !Folder.isEmpty(); }
};

// Both empty for an n outside 1..VolumeCount.
TVolumeFiles GetVolumeFiles(const TMainDataObj& data, int32_t n);

// Deletes, directly in the volume's folder, its own scene file
// ("English<n>.gmf"), "globals.gmf", "music.mp3" and every "*.ver" file (any
// letter case); "User.gmf" and everything else stay. Failures are logged.
void DeleteVolumeFiles(const TMainDataObj& data, int32_t n);

// The message for a fault of the install's kinds that keeps volume n from
// opening: what could not be done, and its next press once it is mended.
QString VolumeFaultMessage(int32_t n, const TCourseInstallResult& fault);

// How a volume's archive job ended.
enum class TVolumeOutcome {
    Ready, // unpacked; checked: every file there (or no archive to check with)
    NoArchive, // unpacking: no archive, and none shipped; the folder is there
    Mismatch, // checking: files missing or changed, or an unpack cut short
    Failed, // unpacking: not ready (Message says why)
    Cancelled,
};

// One archive job at a time on a worker thread; OnDone reports on the
// user-interface thread.
//
// Unpacking a volume that is not ready: a link on the way to its folder or
// its archive that leads nowhere is told and nothing is made where it leads.
// Under the install's lock (app_folders.h), the private folders of an unpack
// cut short are removed; an archive the course folder lost is copied again
// from the shipped course, and one that cannot be unpacked as damaged is put
// back from it when the shipped one differs (the damaged one kept beside as
// "<name>.old"; a link at its name is never replaced); then it is unpacked.
// What keeps the volume from opening is told with the install's causes
// (a folder that cannot be written, a full disk …).
class TVolumeArchiveJob {
public:
    enum class TKind { Extract, Verify };

    TVolumeArchiveJob();
    // Cancels a running job and waits for it.
    ~TVolumeArchiveJob();

    // Starts unpacking volume n's archive into its folder or checking its
    // folder against it; source: the shipped course, when there is one. False
    // while a job runs, or for an n outside 1..VolumeCount.
    bool Start(TKind kind, int32_t n, const TMainDataObj& data, const std::optional<QString>& source);
    // Starts unpacking archive into folder (made when missing) as it is, or
    // checking folder against it (a downloaded archive). False while a job
    // runs.
    bool Start(TKind kind, const QString& archive, const QString& folder);
    bool Running() const { return FJob.Running(); }
    void Cancel() { FJob.Cancel(); }

    TKind Kind() const { return FKind; }
    // Valid in OnDone and after it.
    TVolumeOutcome Outcome() const { return FEnd.Outcome; }
    // Failed: the message the learner is shown.
    const QString& Message() const { return FEnd.Message; }
    // The last extraction or check.
    const platform::TZipResult& Result() const { return FEnd.Result; }
    std::function<void()> OnDone;
    // The install's copy of one file, for an archive put back (the plain copy
    // when empty); set before Start.
    TCourseFileCopy Copy;

    struct TEnd {
        TVolumeOutcome Outcome = TVolumeOutcome::Ready;
        QString Message;
        platform::TZipResult Result;
    };

private:
    TKind FKind = TKind::Extract;
    TEnd FEnd;
    TEnd FWorkEnd; // the worker's, handed over when it ends
    platform::TWorkerJob FJob;
};

} // namespace mirelo
