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
// VolumeNotReady for a volume pressed on the menu.
QString InstallIncomplete(); // the course's data is not all installed
QString VolumeNotReady(int32_t n); // volume n could not be made ready to open
QString InstallFileNotPlaced(const QString& file, const QString& folder); // file could not be put into folder
QString InstallNoSpace(const QString& what, int64_t missingBytes); // the disk is full (missingBytes still to copy)
QString InstallNoFileSlots(const QString& what); // the disk can hold no more files
QString InstallQuotaUsedUp(const QString& what); // the user's disk quota is used up
QString InstallCannotWrite(const QString& what, const QString& folder); // a read-only disk, no permission
QString InstallFolderInPlace(const QString& what, const QString& file); // a folder stands where a file belongs
QString InstallFileInPlace(const QString& what, const QString& folder); // a file stands where a folder belongs
QString InstallFailed(const QString& what, const QString& error); // any other failure (error: the system's words)
// A file of the shipped course cannot be read (error: the system's words;
// permission: for want of the right to read it, else the install is damaged).
QString InstallSourceUnreadable(const QString& what, const QString& file, const QString& error, bool permission);
// The link the course needs leads to leadsTo, which is not there (a disk not
// connected); the learner's link is never to be removed, nor the program
// installed again.
QString InstallLinkLeadsNowhere(const QString& link, const QString& leadsTo);
// Captions of the download form.
QString DownloadingCaption(); // "downloading, please wait"
QString DownloadOfferCaption(); // "the unit must be downloaded before use"
QString SizePrefix(); // "Dung lượng: "
QString NoInternetCaption();
QString CancelCaption();
QString RetryCaption();
QString DownloadCaption();

} // namespace mirelo::strings
