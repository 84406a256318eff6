#pragma once

// TVXObjDownloader (kind 58): fetches one HTTP resource for a lesson when a
// script switches it on, either into a file beside the scene or into memory,
// where the body becomes a data buffer of the scene's script handle table
// (its handle is Data). It draws nothing, does nothing per frame and ignores
// the pointer.
//
// The transfer runs on a worker thread (platform/http_transfer.h): only http
// and https addresses, bounded redirects, time-outs, answers of 400 and above
// as failures, bodies in memory within the transfer's cap. Its progress and
// its end reach the object on the user-interface thread as posted messages;
// the object then runs the custom event "OnProgress($Pos, $Max, $Cancel)"
// (stored under event code 101) with the bytes received and the length the
// answer announced (-1 when it gives none), whole byte counts; a script that
// sets $Cancel to anything but 0 cancels the transfer, and $Cancel reads 1
// in the reports that still follow. Progress reports that come faster than
// the user-interface thread takes them are merged; the first comes with the
// answer's head, at 0 bytes. Once the transfer is over, OnEnd runs (whether
// or not end events are enabled) with Success telling how it went. Each
// script runs under the scene's monitor.
//
// A file target is the file name taken against the scene folder (backslashes
// read as '/'), resolved by the content file-name resolver; it must stay
// inside the content folders (the data folder when none are set), else it is
// refused with a log line and OnEnd comes at once. The body goes to a private
// temporary file in the target's folder that replaces the target only once it
// is complete, so the target is either the old file or the whole new one;
// a failed or cancelled download leaves no temporary file behind.
//
// One transfer at a time: switching the object on while a transfer runs (it
// was switched off meanwhile) cancels that transfer without events and starts
// the new one. Destroying the object cancels its transfer; no event reaches
// an object that is gone.
//
// The kind adds the property-text lines "URL:", "ToFile:" and "Filename:" and
// nothing to the object record. A clone copies the base object only.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

namespace platform {
class THttpTransfer;
} // namespace platform

class TVXObjDownloader : public TVXObjBase {
public:
    // The custom event's index, name and prototype.
    static constexpr int32_t OnProgressIndex = 1;

    TVXObjDownloader();
    // Cancels a running transfer and waits for its worker.
    ~TVXObjDownloader() override;
    // The descriptor of kind 58 for the kind table.
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    // Off without a scene or while the scene is designed; on (with a URL)
    // starts a transfer; off leaves a running transfer alone.
    void SetActive(bool value) override;
    void Draw(TVXDibContext& context) override { (void)context; }
    bool MouseMove(float, float) override { return false; }
    bool MouseDown(float, float) override { return false; }
    bool MouseUp(float, float, TMouseGestureInfo&) override { return false; }

    uint16_t GetCustomMacroCount() const override { return 1; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;
    void ClearMacros() override;

    // Frees the data buffer of the last memory download, if any.
    void ReleaseData();
    // 1 when a TCP connection to the probe host of the HTTP settings opens
    // within their time-out (nothing is sent); blocks the calling thread.
    bool CheckOnline() const;
    bool Transferring() const;
    int32_t DataID() const { return FDataID; }
    bool Succeeded() const { return FSuccess; }

    QString FURL;
    bool FToFile = false;
    // Relative to the scene folder.
    QString FFilename;

private:
    void StartTransfer();
    // The target of a file download, resolved; empty (after a log line) when
    // it is refused or its folder cannot take the file.
    QString TargetPath() const;
    void TransferProgress(int64_t received, int64_t length);
    void TransferDone();
    // Runs OnEnd, enabled or not.
    void FireEnd();

    bool FSuccess = false;
    int32_t FDataID = 0;
    // The running (or last) transfer goes into memory, not to a file.
    bool FMemoryTarget = false;
    // A progress script asked to cancel the running transfer ($Cancel).
    bool FCancelAsked = false;
    std::unique_ptr<TMacroList> macroOnProgress;
    // Runs of OnProgress in progress, and lists replaced meanwhile.
    int32_t FProgressRuns = 0;
    std::vector<std::unique_ptr<TMacroList>> FRetiredMacros;
    // The running (or last) transfer; a new start replaces it.
    std::unique_ptr<platform::THttpTransfer> FTransfer;
    // Counts starts, so that a handler can tell whether a script it ran has
    // started another transfer meanwhile.
    uint64_t FRun = 0;
};

} // namespace mirelo
