#pragma once

// The texts the shell shows. The messages keep the fixed numbers they have as
// string resources; the rest are the captions of the shell's own panels.

#include <QString>

#include <cstdint>

namespace mirelo::strings {

// String resources by number.
inline constexpr int32_t DataFileError = 64736; // a scene of the course cannot be opened
inline constexpr int32_t InstallError = 64737; // the installation is damaged
inline constexpr int32_t NoSpace = 64764; // too little free space for a download
inline constexpr int32_t DownloadError = 64765; // a download failed
inline constexpr int32_t ServerError = 64766; // the content server does not answer

// The text of a string resource; empty for an unknown number.
QString ResourceString(int32_t id);

// The sound library could not be started.
QString AudioError();

// The course install could not be completed; two lines each: why, and what
// to do. what opens the first line: InstallIncomplete() for the course as a
// whole, InstallFileNotPlaced for a file the program needs to start,
// VolumeNotReady for a volume pressed on the menu. again ends the second line
// with the step that follows once the cause is mended: empty for the start's
// (open the program again), PressVolumeAgain for a volume's (its next press
// makes it ready; the program need not start again).
QString InstallIncomplete(); // the course's data is not all installed
QString VolumeNotReady(int32_t n); // volume n could not be made ready to open
QString PressVolumeAgain(int32_t n); // "press volume n again"
QString InstallFileNotPlaced(const QString& file, const QString& folder); // file could not be put into folder
// the disk is full (missingBytes still to copy)
QString InstallNoSpace(const QString& what, int64_t missingBytes, const QString& again = {});
QString InstallNoFileSlots(const QString& what, const QString& again = {}); // the disk can hold no more files
QString InstallQuotaUsedUp(const QString& what, const QString& again = {}); // the user's disk quota is used up
// a read-only disk, no permission
QString InstallCannotWrite(const QString& what, const QString& folder, const QString& again = {});
// a folder stands where a file belongs
QString InstallFolderInPlace(const QString& what, const QString& file, const QString& again = {});
// something that is neither a file nor a folder (a named pipe, a socket, a
// device) stands where a file belongs
QString InstallOtherInPlace(const QString& what, const QString& file, const QString& again = {});
// a file stands where a folder belongs
QString InstallFileInPlace(const QString& what, const QString& folder, const QString& again = {});
// any other failure (error: the system's words)
QString InstallFailed(const QString& what, const QString& error, const QString& again = {});
// A file of the shipped course cannot be read (error: the system's words;
// permission: for want of the right to read it, else the install is damaged).
QString InstallSourceUnreadable(
    const QString& what, const QString& file, const QString& error, bool permission, const QString& again = {});
// The link the course needs leads to leadsTo, which is not there (a disk not
// connected); the learner's link is never to be removed, nor the program
// installed again. Without what, the program's data did not open.
QString InstallLinkLeadsNowhere(
    const QString& link, const QString& leadsTo, const QString& what = {}, const QString& again = {});
// Volume n, which was downloaded (no course ships it), cannot be opened from
// what the device holds of it: it must be downloaded again, which its next
// press does.
QString VolumeDownloadAgain(int32_t n);
// The archive downloaded for volume n is not that volume's, or is damaged: it
// was deleted, and the next press downloads it again.
QString VolumeDownloadRefused(int32_t n);
// Volume n's file cannot be read (error: the system's words; permission: for
// want of the right to read it, else the disk failed); its next press tries
// again.
QString VolumeFileUnreadable(int32_t n, const QString& file, const QString& error, bool permission);
// Volume n's file holds more than the program opens.
QString VolumeFileTooLarge(int32_t n, const QString& file);
// Volume n's file did not open though it reads whole now (too little memory,
// or a read error that passed); its next press tries again.
QString VolumeFileNotOpened(int32_t n, const QString& file);
// Captions of the download form.
QString DownloadingCaption(); // "downloading, please wait"
QString ConnectingCaption(); // "connecting, please wait"
QString DownloadOfferCaption(); // "the unit must be downloaded before use"
QString SizePrefix(); // "Dung lượng: "
QString NoInternetCaption();
QString CancelCaption();
QString RetryCaption();
QString DownloadCaption();
// Volume n is being got by another copy of the program on the same course
// folder (another window of it): the download form waits for it.
QString OtherCopyCaption(int32_t n);
// Another copy of the program is installing the course or unpacking a volume:
// the window waits for it before it unpacks or checks one.
QString OtherCopyUnpackingCaption();
// The archive downloaded for volume n holds a file (name) the disk of the
// volume's folder cannot hold: it was deleted, and the next press downloads
// it again.
QString VolumeDownloadNotHeld(int32_t n, const QString& name);
// Volume n's archive cannot be unpacked: libzip is missing on this machine.
QString VolumeNoZipLibrary(int32_t n);
// Volume n does not download because its checksum setting (key, in the
// settings file) is no SHA-256: digits are the hexadecimal digits it holds,
// others its other characters (each once). Told in the download form; the
// settings are read when the program starts.
QString ChecksumSettingWrong(int32_t n, const QString& key, int32_t digits, const QString& others);
// The server says volume n's archive is larger than a download takes
// (maxBytes).
QString ArchiveTooLarge(int32_t n, int64_t maxBytes);

} // namespace mirelo::strings
