#pragma once

// Font packages, font containers and the font manager.
//
// Font package (".dfp"), little-endian, packed:
//      0  u16 header size, always 266
//      2  tag "KPFD"
//      6  family names, 256 bytes of 8-bit characters up to the first zero,
//         separated by ';'
//    262  2 unused bytes
//    264  u16 number of fonts
//    266  16-byte entries: u16 size in points, u8 bold, u8 italic, 4 unused
//         bytes, u32 position of the font from the start of the package, u32
//         byte length of the font
//   then the fonts, each a complete ".dfu" file.
// Font container: u32 tag "CPFD" (not tested when reading), u16 number of
// packages, 12-byte entries {i64 position from the container start, u32 byte
// length}, then the packages in entry order.
//
// TDibFontManager keeps a registry of packages and hands out shared TDibFont
// objects by family, size and style, loading each font once and counting its
// holders. A font is freed only when its last holder releases it: rebuilding
// the registry or replacing the process-wide manager keeps fonts still in use.

#include "graphics/dib_font.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TStream;

inline constexpr uint16_t kDibFontPackageHeaderSize = 266;

struct TDibFontPackageEntry {
    uint16_t Size = 0;
    bool Bold = false;
    bool Italic = false;
    uint32_t Position = 0;
    uint32_t Length = 0;
};

// The directory of one package.
struct TDibFontPackageDirectory {
    QString Names; // the names field as stored (up to its zero)
    std::vector<TDibFontPackageEntry> Entries;
};

// Reads a package directory at the stream's position. False when fewer than 266
// bytes remain or the header is not (266, "KPFD"). Entries that do not fit in
// the stream are left out.
bool ReadDibFontPackageDirectory(TStream& f, TDibFontPackageDirectory& dir);

// One container entry.
struct TDibFontPackageFileInfo {
    int64_t Position = 0;
    uint32_t Size = 0;
};

// One loaded font and the number of its holders.
class TDFManFontItem {
public:
    // A whole ".dfu" file; null when it cannot be read. The font reader's
    // EDibFontError passes through.
    static std::unique_ptr<TDFManFontItem> Create(const QString& AFullFilename);
    // The font at the stream's position, inside the package file APackageFile.
    static std::unique_ptr<TDFManFontItem> Create(TStream& f, const QString& APackageFile, uint32_t APos, uint32_t ASize);

    // Empties the font's caches.
    void Clear();
    // Reads the font again at Position; false when it cannot be read.
    bool Reload(TStream& f);
    void ReloadCache(const QString& APath);
    void SaveCache(const QString& APath);

    // The full name of the file the font was read from.
    QString FontFile;
    std::unique_ptr<TDibFont> FontObj;
    // Position inside FontFile, 0 for a whole file.
    uint32_t Position = 0;
    // The package entry's byte length.
    uint32_t Size = 0;
    int32_t UsedCount = 1;
};

// One font of a registered package.
struct TDibFontAttributes {
    // Relative to the manager's FontPath (a package registered by name), or the
    // container's name as given.
    QString FontFile;
    int32_t FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    // The loaded font, null until first requested and again once freed.
    TDFManFontItem* FontObj = nullptr;
    // Position of the font inside FontFile; 0: FontFile is a ".dfu" file.
    uint32_t FilePosition = 0;
    uint32_t FileSize = 0;
};

// One registered package.
class TDibFontPackageFileItem {
public:
    // The names text, trimmed, with ';' appended.
    explicit TDibFontPackageFileItem(const QString& AFontnames);

    void AddItem(TDibFontAttributes* AItem) { Items.push_back(AItem); }
    // Sorts Items by size, then regular before bold, then upright before italic,
    // and lists the distinct sizes in Sizes ("0010,0012,").
    void BuildSizeList();
    // True when AName followed by ";" occurs anywhere in Fontnames, letter case
    // aside: a listed name, or the tail of one ("Sans" matches "Peer Sans;").
    bool Matchname(const QString& AName) const;
    // The item of the largest size not above ASize (the smallest size when
    // all are above) with the requested style, else the first of that size.
    // Null for a package without fonts.
    TDibFontAttributes* FindFont(int32_t ASize, bool ABold, bool AItalic) const;
    // The names, split at ';', trimmed, empty ones left out.
    void SetFontListTo(QStringList& AList) const;
    // The sizes as decimal text without leading zeros.
    void SetFontSizeListTo(QStringList& AList) const;

    QString Fontnames;
    QString Sizes;
    std::vector<TDibFontAttributes*> Items; // not owned

private:
    std::vector<int32_t> FSizes; // the distinct sizes, ascending
};

class TDibFontManager {
public:
    TDibFontManager();
    // Frees the registry and every font no longer held; fonts still held are
    // kept alive for their holders (see ResetDibFontManager).
    ~TDibFontManager();
    TDibFontManager(const TDibFontManager&) = delete;
    TDibFontManager& operator=(const TDibFontManager&) = delete;

    // Rebuilds the registry from every "*.dfp" file of a folder, in name order.
    // Nothing for an empty path.
    void AutoRegisterPackages(const QString& APath);
    // Registers one package file, named relative to FontPath.
    void RegisterFontPackage(const QString& AFilename);
    // Registers every package of a container file.
    void RegisterFromContainer(const QString& AFilename);
    // Writes a container of the listed package files; false (and no file) when
    // a listed file cannot be read or the container cannot be written.
    static bool CreateContainer(const QString& AFilename, const QStringList& AFileList);
    // A container of every "*.dfp" file of a folder, in name order.
    static bool CreateContainerFromPath(const QString& APath, const QString& AFilename);

    // A shared font, or null; each font returned counts one more holder. A font
    // that cannot be read gives null.
    TDibFont* CreateFont(const QString& AName, int32_t ASize, bool ABold, bool AItalic);
    // Releases one holder of a font CreateFont returned; null and other fonts
    // are ignored.
    void DeleteFont(TDibFont* AFont);
    void GetFontList(QStringList& List) const;
    void GetSizeListOfFont(const QString& AFontname, QStringList& List) const;
    void ClearCaches();
    void SaveCaches(const QString& APath);
    void ReloadCaches(const QString& APath);

    const std::vector<std::unique_ptr<TDibFontPackageFileItem>>& PackageList() const { return FPackageList; }
    const std::vector<std::unique_ptr<TDibFontAttributes>>& FontList() const { return FFontList; }
    const std::vector<std::unique_ptr<TDFManFontItem>>& ObjList() const { return FObjList; }
    // The loaded item of a font, or null.
    TDFManFontItem* FindItem(const TDibFont* AFont) const;

    // Folder put in front of every registered file name.
    QString FontPath;

private:
    friend void ResetDibFontManager();

    void ClearRegistry();
    void RegisterPackageAt(TStream& f, int64_t position, const QString& AFontFile, bool checkLength);
    TDibFontPackageFileItem* FindPackage(const QString& AName) const;
    TDFManFontItem* LoadItem(const TDibFontAttributes& attrs);

    std::vector<std::unique_ptr<TDibFontPackageFileItem>> FPackageList;
    std::vector<std::unique_ptr<TDibFontAttributes>> FFontList;
    std::vector<std::unique_ptr<TDFManFontItem>> FObjList;
};

// The process-wide manager, made on first use.
TDibFontManager* DibFontManager();
// Replaces the process-wide manager with an empty one. Fonts the old one
// handed out and that are still held move to the new one, so their holders can
// release them there.
void ResetDibFontManager();

// One font straight out of a package file, without the registry; the caller owns
// it. ASpec is trimmed and upper-cased: "B" anywhere means bold, "I"
// anywhere italic, and all its digits in order give the size (0: any size).
// Null when the file is missing, is not a package, no entry matches or the font
// cannot be read; the font reader's EDibFontError passes through.
std::unique_ptr<TDibFont> LoadDibFontFromPackage(const QString& APackageFile, const QString& ASpec);
std::unique_ptr<TDibFont> LoadDibFontFromPackage(const QString& APackageFile, int32_t ASize, bool ABold, bool AItalic);
// The same from a package at the stream's position.
std::unique_ptr<TDibFont> LoadDibFontFromPackage(TStream& f, int32_t ASize, bool ABold, bool AItalic);

} // namespace mirelo
