#pragma once

// Course volume archives: where a volume's folder and archive are, deleting a
// volume's own files, and unpacking or checking an archive on a worker thread.
//
// An archive is "English<n>.zip" in the application folder; it unpacks into
// the volume's folder. Unpacking treats the archive as hostile
// (platform/zip_archive.h): nothing lands outside the folder, and either every
// file is put in place or none is. Checking compares every file entry with the
// folder (size and CRC-32; folder entries are skipped).

#include "platform/worker_job.h"
#include "platform/zip_archive.h"

#include <QString>

#include <cstdint>
#include <functional>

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

// One archive job at a time on a worker thread; OnDone reports on the
// user-interface thread.
class TVolumeArchiveJob {
public:
    enum class TKind { Extract, Verify };

    TVolumeArchiveJob();
    // Cancels a running job and waits for it.
    ~TVolumeArchiveJob();

    // Starts unpacking archive into folder (made when missing) or checking
    // folder against it. False while a job runs.
    bool Start(TKind kind, const QString& archive, const QString& folder);
    bool Running() const { return FJob.Running(); }
    void Cancel() { FJob.Cancel(); }

    TKind Kind() const { return FKind; }
    // Valid in OnDone and after it.
    const platform::TZipResult& Result() const { return FResult; }
    std::function<void()> OnDone;

private:
    TKind FKind = TKind::Extract;
    platform::TZipResult FResult;
    platform::TZipResult FWorkResult; // the worker's, handed over when it ends
    platform::TWorkerJob FJob;
};

} // namespace mirelo
