#pragma once

// THttpTransfer: one download at a time on a worker thread of its own: a body
// into memory, a file put in place only when complete, a length query or a
// connectivity probe. Progress and the end reach the user-interface thread as
// posted messages (TWorkerJob).
//
// Files. A download to a file writes a partial file in the target's folder and
// renames it over the target only once it is complete and checked (length as
// announced, checksum when one is given), after pushing it to the disk; the
// target is never left half written. Without a partial-file name the partial
// file is a private temporary one, removed whenever the download does not
// complete. With one (a resumable download) it stays after a failure, so that a
// later download of the same file resumes from it:
// - bytes are appended only from a 206 answer whose Content-Range starts where
//   asked and agrees with the known length; any other range restarts the file;
// - a server that ignores Range (200 with the whole body) restarts the file
//   from its start instead of appending;
// - a server that says the range cannot be served (416) restarts the file from
//   its first byte, once per download, unless what is held is the whole file;
// - re-fetched overlap bytes (OverlapBytes before the end of what is held)
//   must equal what is held, else the remote file changed: the partial file is
//   discarded and the download starts over;
// - a partial file longer than the remote file, or than MaxBytes, is
//   discarded.
// Without overlap bytes or a checksum, a remote file that changed but kept its
// length cannot be told from the one the partial file came from.
// Cancelling, or destroying the transfer while it runs, removes the partial
// file in every case. A download puts in place, or removes, only the partial
// file it opened: when another hand removed or replaced the file at that name
// meanwhile (another program on a file system without locks), the download
// fails (Protocol, to be made again) and leaves the name to it.
//
// Threads: everything here is called on the user-interface thread, and the
// handlers run there. The worker owns the transport, the partial file and the
// body while it runs; the owner reads Result and takes the body after OnDone.
// Received and Length may be read at any time (atomics the worker updates).

#include "platform/http.h"
#include "platform/worker_job.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo::platform {

// Caps: one body held in memory, and all bodies held by transfers at once
// (until the owner takes them); one file.
inline constexpr int64_t kMaxHttpMemoryBody = int64_t(64) << 20;
inline constexpr int64_t kMaxHttpMemoryTotal = int64_t(256) << 20;
inline constexpr int64_t kMaxHttpFile = int64_t(4) << 30;

struct THttpFileOptions {
    // The partial file for a resumable download, in the target's folder (say
    // the target with ".download" for its extension); empty: a private
    // temporary file.
    QString PartialPath;
    // The largest file accepted (at most kMaxHttpFile).
    int64_t MaxBytes = kMaxHttpFile;
    // Ask the length with HEAD first (a server that does not answer HEAD
    // leaves it unknown). Chunked downloads always ask.
    bool AskLengthFirst = false;
    // A download whose length is unknown or 0 fails (Protocol).
    bool RequireLength = false;
    // Ranges of ChunkBytes + 1 bytes at most per request (the last one open);
    // 0: one request for everything.
    int64_t ChunkBytes = 0;
    // Each request after the first starts this many bytes before the end of
    // what is held; those bytes must come back unchanged.
    int64_t OverlapBytes = 0;
    // Requests that fail on the way (dropped connection, time-out) are made
    // again, resuming, up to this many times in all.
    int32_t Retries = 0;
    // The SHA-256 the complete file must have (32 bytes), or empty.
    QByteArray Sha256;
};

struct THttpTransferResult {
    THttpError Error = THttpError::None;
    // The status of the last answer (0 when none came).
    int32_t Status = 0;
    // The length the server announced (the whole file for ranges), -1 unknown.
    int64_t Length = -1;
    // Bytes held at the end: the body's size, or the file's.
    int64_t Received = 0;
    // GET requests made (HEAD not counted).
    int32_t Requests = 0;
    // File: the system's error number of the step that failed (ENOSPC: the
    // disk is full), 0 when none was given.
    int SystemError = 0;
    QString Message;
    bool Ok() const { return Error == THttpError::None; }
};

class THttpTransfer {
public:
    explicit THttpTransfer(THttpSettings settings = DefaultHttpSettings());
    // Cancels a running transfer and waits for its worker (removing its
    // partial file); no handler runs afterwards.
    ~THttpTransfer();
    THttpTransfer(const THttpTransfer&) = delete;
    THttpTransfer& operator=(const THttpTransfer&) = delete;

    // Each starts one transfer. False, with Result's error set and no OnDone,
    // when a transfer runs already (Busy), the address is no http or https
    // one (BadUrl), or too many workers run in the process (Busy).
    bool GetToMemory(const QString& url, int64_t maxBytes = kMaxHttpMemoryBody);
    bool GetToFile(const QString& url, const QString& targetPath, const THttpFileOptions& options = {});
    // A HEAD request; Result().Length is the length (-1 when not given).
    bool QueryLength(const QString& url);
    // A TCP connection to the settings' probe host over family; Result().Ok().
    bool Probe(TIpFamily family = TIpFamily::Any);

    // Stops the running transfer promptly; OnDone follows with Cancelled.
    void Cancel();
    bool Running() const { return FJob.Running(); }

    // Live figures: bytes held so far and the announced length (-1 unknown).
    int64_t Received() const { return FReceived.load(); }
    int64_t Length() const { return FLength.load(); }

    // Valid in OnDone and after it, until the next start.
    const THttpTransferResult& Result() const { return FResult; }
    // The body of a memory download (once; empty afterwards).
    QByteArray TakeBody();

    // (received, length) while the transfer runs, in order; reports are
    // merged when they come faster than the user-interface thread takes them.
    // A file download that has to start over reports from 0 again.
    std::function<void(int64_t received, int64_t length)> OnProgress;
    // Once per started transfer, after its worker has ended. The handler may
    // destroy the transfer or start another.
    std::function<void()> OnDone;

private:
    bool Begin(const QString* url);
    bool Launch(std::function<void(TWorkerContext&, THttpTransport&)> work);
    void ReleaseBody();

    THttpSettings FSettings;
    THttpTransferResult FResult;
    QByteArray FBody;
    int64_t FBodyReserved = 0; // bytes of the memory total that FBody holds
    // The worker's side, handed over when it has ended.
    THttpTransferResult FWorkResult;
    QByteArray FWorkBody;
    int64_t FWorkReserved = 0;
    std::atomic<int64_t> FReceived { 0 };
    std::atomic<int64_t> FLength { -1 };
    // Last, so that it is destroyed first: its destructor cancels and joins the
    // worker while everything the worker touches still exists.
    TWorkerJob FJob;
};

// Bytes of memory bodies that transfers hold now (tests).
int64_t HttpMemoryHeld();

} // namespace mirelo::platform
