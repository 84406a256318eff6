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
//
// Two programs on one course folder. Every change to a volume's files (an
// unpack, a repair, the deletions of a check that found files missing) is
// made under the install's lock (app_folders.h), which another program's
// unpack then waits for. A volume being downloaded also has a lock of its
// own (TryLockVolume), held by the program that gets it from the content
// service, from the start of its transfer to the end of its unpack: the
// partial file (".download") and the downloaded archive in the volume's
// folder are that program's alone, to write, resume or delete. The volume's
// lock is taken before the install's, never while waiting for it.

#include "app/app_folders.h"
#include "platform/file_handle.h"
#include "platform/worker_job.h"
#include "platform/zip_archive.h"

#include <QByteArray>
#include <QString>

#include <atomic>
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
// letter case); "User.gmf" and everything else stay. Under the install's
// lock, not waited for: while another program installs or unpacks, nothing is
// deleted (false), nor on a file system without such locks. Failures are
// logged. User-interface thread.
bool DeleteVolumeFiles(const TMainDataObj& data, int32_t n);

// Takes volume n's download lock (see above) without waiting: an advisory
// lock on the volume's folder, which must exist (PrepareVolumeFolder). Busy
// while another program (or another lock of this one) gets the volume;
// Failed when the folder cannot be opened or its file system has no such
// locks (a program then goes on as if it were the only one). The lock goes
// with lock, and with its process: a program that is killed holds up nobody,
// and what it left (a partial file, an archive) is the next holder's.
platform::TFolderLock::TTry TryLockVolume(const TMainDataObj& data, int32_t n, platform::TFolderLock& lock);

// The message for a fault of the install's kinds that keeps volume n from
// opening: what could not be done, and its next press once it is mended.
QString VolumeFaultMessage(int32_t n, const TCourseInstallResult& fault);

// The same for a write into volume n's folder that failed with the system's
// error err: a full disk tells what is missing of needBytes (what was still
// to be written) beside the free space.
QString VolumeWriteFaultMessage(int32_t n, const QString& folder, int err, int64_t needBytes);

// Makes a volume's folder ready to be written into, as a press does: a link
// on the way that leads nowhere is told and nothing is made where it leads;
// the folder is made (a file in its place is told); it must be writable.
// Ok, or the fault with its place.
TCourseInstallResult PrepareVolumeFolder(const QString& folder);

// What a look at a volume's start scene ("User.gmf") that did not open from
// its folder found.
struct TStartSceneCheck {
    // Damaged, as unpacking it again may mend: the start scene is missing,
    // empty, not a scene, or cut short (or otherwise refused by the scene
    // reader for what its bytes hold).
    bool Damaged = false;
    // Otherwise the message that tells why it did not open (a file that
    // cannot be read, a read error, a folder in its place, a scene larger than
    // the program opens, too little memory at the time); nothing is deleted or
    // unpacked, and the next press tries again.
    QString Message;
};

// Looks at volume n's start scene after it did not open: reads it through,
// checks its header and has the scene reader read it once more. User-interface
// thread.
TStartSceneCheck CheckStartScene(const TMainDataObj& data, int32_t n);

// After volume n opened from its folder: the archive a download left in its
// folder ("English<n>.zip": the program ended between the unpack's last file
// and the archive's deletion) is deleted when the volume is whole (its four
// files, no unpack cut short), under the install's lock. A lock another
// start or an unpack holds, or the volume's download lock held by a program
// getting it, is not waited for: the archive stays for a later press, as on
// a file system without such locks. A shipped volume's archive
// in the application folder stays: the volume is checked against it and
// mended from it. True when it was deleted. User-interface thread.
bool RemoveUnpackedDownload(const TMainDataObj& data, int32_t n);

// How a volume's archive job ended.
enum class TVolumeOutcome {
    Ready, // unpacked (again, for a repair or a check); checked: every file there (or no archive to check with)
    NoArchive, // unpacking: no archive, and none shipped; the folder is there
    Failed, // unpacking or repairing: not ready (Message says why)
    Cancelled,
};

// One archive job at a time on a worker thread; OnDone reports on the
// user-interface thread.
//
// Unpacking a volume that is not ready: a link on the way to its folder or
// its archive that leads nowhere is told and nothing is made where it leads.
// Under the install's lock (app_folders.h), the private folders of an unpack
// cut short are removed. An archive the course folder lost is copied again
// from the shipped course; one that cannot give its volume (it is not a zip
// archive, it is damaged, an extraction's check refuses it, the volume's
// disk cannot hold its names, or it lacks one of the volume's four files or
// holds an empty start scene) is put back from it when
// the shipped one differs (the one there kept beside as "<name>.old"; a link
// at its name is never replaced); then it is unpacked. A folder, a pipe or
// anything else that is no regular file at the archive's name stays, and is
// told. Before anything is written, the room for all the press writes (the
// copy and the files unpacked, in whole blocks, on the file systems they go
// to) is counted: what is missing of the whole is told, or that too many files
// would be made. What keeps the volume from opening is told with the
// install's causes (a folder that cannot be written, a full disk …). A
// volume that no course ships (a downloaded one) whose archive there cannot
// give it is told to be downloaded again, its archive kept beside.
//
// Repairing a volume whose start scene did not open from its folder: the
// same, but an archive that differs from the shipped one counts as one that
// cannot give its volume, and an archive there is unpacked again whether the
// volume counts as ready or not. A volume with no archive to unpack it from
// again, nor one shipped, is told to be downloaded again, and its own files
// are deleted (DeleteVolumeFiles) so that it counts as not there until then.
//
// Checking a volume's folder against its archive in the application folder:
// when a file of the archive is missing or differs there, or an unpack was
// cut short, the volume's own files are deleted (DeleteVolumeFiles) and it is
// unpacked again as above, within the same hold of the install's lock
// (Reunpacked, and the unpack's outcome); otherwise, or without an archive to
// compare with, Ready, and nothing is touched.
//
// Unpacking a downloaded archive (the download form's, in the volume's folder
// as "English<n>.zip"): under the install's lock, the private folders of an
// unpack cut short are removed first. Before anything is written the archive
// must be the one the settings name (its SHA-256, when given), pass the
// extraction's checks and give its volume (its four files, a start scene not
// empty), and the room for its files is counted. An archive that does not,
// or whose files the disk of the volume's folder cannot hold (a name too
// long or of characters it refuses), is deleted, and the volume told to be
// downloaded again; one unpacked is deleted; one whose unpack this machine
// stopped (a full disk, too many files, a quota, a folder that cannot be
// written) or that cannot be read here (its mode, too many open files, too
// little memory, a read error, no libzip) is kept for the next press, and
// the cause told. An archive that is not there (another program unpacked it
// meanwhile) beside a whole volume is Ready.
//
// Every kind runs under the install's lock, waiting for it while another
// program installs the course or unpacks a volume (OnWaiting tells when; a
// cancel ends the wait). Without such locks (a file system that has none)
// nothing of a volume is deleted and no private folder of an unpack removed.
// In every kind an archive that cannot be read here is not known to be
// damaged: nothing is put back over it, kept beside or deleted.
class TVolumeArchiveJob {
public:
    enum class TKind { Extract, Verify, Repair, Downloaded };

    TVolumeArchiveJob();
    // Cancels a running job and waits for it.
    ~TVolumeArchiveJob();

    // Starts unpacking volume n's archive into its folder, checking its
    // folder against it, repairing it, or unpacking the archive downloaded
    // into its folder; source: the shipped course, when there is one. False
    // while a job runs, or for an n outside 1..VolumeCount.
    bool Start(TKind kind, int32_t n, const TMainDataObj& data, const std::optional<QString>& source);
    bool Running() const { return FJob.Running(); }
    void Cancel() { FJob.Cancel(); }

    TKind Kind() const { return FKind; }
    // Valid in OnDone and after it.
    TVolumeOutcome Outcome() const { return FEnd.Outcome; }
    // Failed: the message the learner is shown.
    const QString& Message() const { return FEnd.Message; }
    // The last extraction or check.
    const platform::TZipResult& Result() const { return FEnd.Result; }
    // A check found the folder not as its archive, and unpacked it again.
    bool Reunpacked() const { return FEnd.Reunpacked; }
    std::function<void()> OnDone;
    // On the user-interface thread: true when the run waits for the
    // install's lock that another program holds, false once it has it (a
    // wait too short to be seen may tell nothing).
    std::function<void(bool waiting)> OnWaiting;
    // The install's copy of one file, for an archive put back (the plain copy
    // when empty); set before Start.
    TCourseFileCopy Copy;
    // The SHA-256 (32 bytes) a downloaded archive must have, or empty; set
    // before Start.
    QByteArray Sha256;

    struct TEnd {
        TVolumeOutcome Outcome = TVolumeOutcome::Ready;
        QString Message;
        platform::TZipResult Result;
        bool Reunpacked = false;
    };

private:
    TKind FKind = TKind::Extract;
    TEnd FEnd;
    TEnd FWorkEnd; // the worker's, handed over when it ends
    std::atomic<bool> FWaiting { false }; // the worker waits for another program's lock
    bool FWaitShown = false; // as OnWaiting last told it
    platform::TWorkerJob FJob;
};

} // namespace mirelo
