// Font packages, containers and the font manager.

#include "graphics/dib_font_manager.h"

#include "base/general_types.h"
#include "graphics/graphics_log.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace mirelo {

namespace {

// Each container starts with a 4-byte tag and a 16-bit count (6 bytes), and each container entry
// is a 64-bit package position plus a 32-bit size (12 bytes). Each package entry is a 16-bit size,
// a bold byte, an italic byte, 4 skipped bytes, then a 32-bit offset and a 32-bit length (16
// bytes).
constexpr uint32_t kContainerHeaderSize = 6;
constexpr uint32_t kContainerEntrySize = 12;
constexpr uint32_t kPackageEntrySize = 16;

// Clamped at zero so that a position past the end reads as nothing left, never as a negative count
// that would pass the size checks below.
int64_t Remaining(TStream& f) { return std::max<int64_t>(0, f.Size() - f.Position()); }

// Reads bytes up to the first zero or to size, whichever comes first, turning each byte into the
// character with the same code point.
QString Latin1Field(const char* bytes, size_t size)
{
    QString s;
    for (size_t i = 0; i < size && bytes[i] != 0; ++i)
        s.append(QChar(char16_t(uint8_t(bytes[i]))));
    return s;
}

// Fonts that were still held when their manager went away. They stay alive to
// the end of the process, so that no holder is left with a freed font.
std::vector<std::unique_ptr<TDFManFontItem>>& Orphans()
{
    // Allocated with new and never deleted, so the fonts moved here are not destroyed during
    // static destruction either.
    static auto* orphans = new std::vector<std::unique_ptr<TDFManFontItem>>();
    return *orphans;
}

// The manager behind DibFontManager() and ResetDibFontManager(); created on first use.
std::unique_ptr<TDibFontManager>& GlobalManager()
{
    static std::unique_ptr<TDibFontManager> manager;
    return manager;
}

// Every "*.dfp" file of a folder (the extension in any case), full names in
// name order, so that registration does not depend on how the file system
// lists them.
QStringList PackageFiles(const QString& folder)
{
    QStringList names = platform::ListFolder(folder, { QStringLiteral("*.dfp") });
    // Case-insensitive order first; names equal but for case fall back to the case-sensitive
    // compare, so the order is total: "A.dfp" sorts before "a.dfp".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

// Package directory

bool ReadDibFontPackageDirectory(TStream& f, TDibFontPackageDirectory& dir)
{
    // Reset first, so a false return leaves an empty directory rather than stale entries.
    dir = {};
    if (Remaining(f) < kDibFontPackageHeaderSize)
        return false;
    const QByteArray head = f.ReadBytes(kDibFontPackageHeaderSize);
    TByteReader r(head);
    const uint16_t headerSize = r.U16();
    char tag[4];
    r.Read(tag, 4);
    char names[256];
    r.Read(names, sizeof names);
    r.Skip(2);
    const uint16_t count = r.U16();
    // The reader's error flag covers a short header; the stored header size and the tag must also
    // match before anything is kept.
    if (r.Err() || headerSize != kDibFontPackageHeaderSize || std::memcmp(tag, "KPFD", 4) != 0)
        return false;
    dir.Names = Latin1Field(names, sizeof names);
    // The count is cut to the whole entries the stream still holds: a count of 10 with 50 bytes
    // left gives 3 entries, and the shortfall is logged rather than refused.
    const uint16_t fit = uint16_t(std::min<int64_t>(count, Remaining(f) / kPackageEntrySize));
    if (fit < count)
        LogGraphicsRefusal(QStringLiteral("font package: entries pass the end of the data"), StreamFileName(f),
            f.Position(), count);
    const QByteArray table = f.ReadBytes(int64_t(fit) * kPackageEntrySize);
    TByteReader e(table);
    dir.Entries.reserve(fit);
    for (uint16_t i = 0; i < fit; ++i) {
        TDibFontPackageEntry entry;
        entry.Size = e.U16();
        entry.Bold = e.U8() != 0;
        entry.Italic = e.U8() != 0;
        e.Skip(4);
        entry.Position = e.U32();
        entry.Length = e.U32();
        dir.Entries.push_back(entry);
    }
    return true;
}

// TDFManFontItem

std::unique_ptr<TDFManFontItem> TDFManFontItem::Create(const QString& AFullFilename)
{
    auto item = std::make_unique<TDFManFontItem>();
    item->FontObj = std::make_unique<TDibFont>();
    // The stream overload below loads from the stream's current position; this one loads the whole
    // file. On a failed load the half-built item is dropped and null is returned.
    if (!item->FontObj->LoadFromFile(AFullFilename))
        return nullptr;
    item->FontFile = AFullFilename;
    return item;
}

std::unique_ptr<TDFManFontItem> TDFManFontItem::Create(
    TStream& f, const QString& APackageFile, uint32_t APos, uint32_t ASize)
{
    auto item = std::make_unique<TDFManFontItem>();
    item->FontObj = std::make_unique<TDibFont>();
    if (!item->FontObj->LoadFromStream(f))
        return nullptr;
    item->FontFile = APackageFile;
    // Position and Size are recorded so that Reload can later read the font again from the same
    // package offset.
    item->Position = APos;
    item->Size = ASize;
    return item;
}

void TDFManFontItem::Clear() { FontObj->ClearCaches(); }

bool TDFManFontItem::Reload(TStream& f)
{
    // A position past the end of the stream is refused before seeking.
    if (int64_t(Position) > f.Size())
        return false;
    f.SetPosition(Position);
    return FontObj->ReloadFromStream(f);
}

void TDFManFontItem::ReloadCache(const QString& APath) { FontObj->LoadCaches(APath); }

void TDFManFontItem::SaveCache(const QString& APath) { FontObj->SaveCaches(APath); }

// TDibFontPackageFileItem

TDibFontPackageFileItem::TDibFontPackageFileItem(const QString& AFontnames)
    : Fontnames(AFontnames.trimmed() + QLatin1Char(';'))
{
}

void TDibFontPackageFileItem::BuildSizeList()
{
    // Orders by size ascending, then regular before bold, then upright before italic; the stable
    // sort keeps registration order among identical attributes. FindFont depends on this order.
    std::stable_sort(Items.begin(), Items.end(), [](const TDibFontAttributes* a, const TDibFontAttributes* b) {
        if (a->FontSize != b->FontSize)
            return a->FontSize < b->FontSize;
        if (a->FontBold != b->FontBold)
            return !a->FontBold;
        return !a->FontItalic && b->FontItalic;
    });
    // FSizes ends up with each size once, ascending, which upper_bound in FindFont requires; Sizes
    // is the same list as text, each size formatted by IntToStrZero at width 4 and followed by a
    // comma.
    Sizes.clear();
    FSizes.clear();
    for (const TDibFontAttributes* item : Items) {
        if (!FSizes.empty() && FSizes.back() == item->FontSize)
            continue;
        FSizes.push_back(item->FontSize);
        Sizes += IntToStrZero(item->FontSize, 4) + QLatin1Char(',');
    }
}

bool TDibFontPackageFileItem::Matchname(const QString& AName) const
{
    // The name and its ";" anywhere in the names text, letter case aside: a
    // name that ends a listed name matches too ("Sans" finds "Peer Sans;").
    return Fontnames.toLower().contains(AName.toLower() + QLatin1Char(';'));
}

TDibFontAttributes* TDibFontPackageFileItem::FindFont(int32_t ASize, bool ABold, bool AItalic) const
{
    if (FSizes.empty())
        return nullptr;
    // The largest size not above ASize; the smallest when all are above.
    auto above = std::upper_bound(FSizes.begin(), FSizes.end(), ASize);
    // With sizes {10, 12, 16}: asking for 14 gives 12, 8 gives 10 and 20 gives 16.
    const int32_t size = above == FSizes.begin() ? FSizes.front() : *(above - 1);
    TDibFontAttributes* first = nullptr;
    for (TDibFontAttributes* item : Items) {
        if (item->FontSize != size)
            continue;
        // An exact style match wins. Otherwise the first item of that size is returned, which
        // after BuildSizeList's sort is the most regular style the package has at that size.
        if (item->FontBold == ABold && item->FontItalic == AItalic)
            return item;
        if (!first)
            first = item;
    }
    return first;
}

void TDibFontPackageFileItem::SetFontListTo(QStringList& AList) const
{
    // Splitting leaves an empty piece after the trailing ";", which the emptiness test drops.
    for (const QString& name : Fontnames.split(QLatin1Char(';'))) {
        const QString n = name.trimmed();
        if (!n.isEmpty())
            AList.push_back(n);
    }
}

void TDibFontPackageFileItem::SetFontSizeListTo(QStringList& AList) const
{
    for (int32_t size : FSizes)
        AList.push_back(QString::number(size));
}

// TDibFontManager

TDibFontManager::TDibFontManager() = default;

TDibFontManager::~TDibFontManager()
{
    // Fonts still in FObjList have holders whose pointers must stay valid, so they are moved to
    // Orphans with a warning instead of being destroyed with the manager.
    ClearRegistry();
    for (auto& item : FObjList) {
        qCWarning(lcGraphics) << "font still held when its manager closed:" << item->FontFile << item->Position;
        Orphans().push_back(std::move(item));
    }
}

void TDibFontManager::ClearRegistry()
{
    // Loaded fonts are all held (a font is freed when its last holder lets it
    // go), so they stay, unlinked from the registry.
    FPackageList.clear();
    // FFontList owns the attributes that the packages point to, so both lists are cleared
    // together. Any cached FontObj links vanish with the attributes, while FObjList keeps the
    // loaded fonts.
    FFontList.clear();
}

void TDibFontManager::RegisterPackageAt(TStream& f, int64_t position, const QString& AFontFile, bool checkLength)
{
    if (position < 0 || position > f.Size())
        return;
    // Only a standalone package file is checked for room for a whole header; container callers
    // pass false and rely on ReadDibFontPackageDirectory's own length check.
    if (checkLength && f.Size() < kDibFontPackageHeaderSize)
        return;
    f.SetPosition(position);
    TDibFontPackageDirectory dir;
    if (!ReadDibFontPackageDirectory(f, dir)) {
        LogGraphicsRefusal(QStringLiteral("font package: not a package header"), StreamFileName(f), position);
        return;
    }
    auto package = std::make_unique<TDibFontPackageFileItem>(dir.Names);
    for (const TDibFontPackageEntry& entry : dir.Entries) {
        // Entry offsets are relative to the package start. Within a container, package 30 plus
        // offset 100 gives 130. Results beyond 32 bits are skipped because FilePosition holds only
        // 32 bits.
        const uint64_t filePosition = uint64_t(position) + entry.Position;
        if (filePosition > std::numeric_limits<uint32_t>::max())
            continue;
        auto attrs = std::make_unique<TDibFontAttributes>();
        attrs->FontFile = AFontFile;
        attrs->FontSize = entry.Size;
        attrs->FontBold = entry.Bold;
        attrs->FontItalic = entry.Italic;
        attrs->FilePosition = uint32_t(filePosition);
        attrs->FileSize = entry.Length;
        package->AddItem(attrs.get());
        FFontList.push_back(std::move(attrs));
    }
    package->BuildSizeList();
    FPackageList.push_back(std::move(package));
}

void TDibFontManager::RegisterFontPackage(const QString& AFilename)
{
    // AFilename is relative to FontPath and is stored that way in the attributes, and LoadItem
    // prefixes FontPath again when it loads.
    const QString full = FontPath + AFilename;
    if (!QFileInfo(full).isFile())
        return;
    try {
        TFileStream f(full, fmOpenRead | fmShareDenyNone);
        RegisterPackageAt(f, 0, AFilename, true);
    } catch (const EStreamError& e) {
        LogGraphicsRefusal(QStringLiteral("font package: %1").arg(e.Message()), full, 0);
    }
}

void TDibFontManager::AutoRegisterPackages(const QString& APath)
{
    TDibFont::DetectGpuCanvas();
    FontPath = APath;
    // With an empty path, the call returns before ClearRegistry, so earlier registrations remain
    // even though FontPath is now empty.
    if (FontPath.isEmpty())
        return;
    ClearRegistry();
    FontPath.replace(QLatin1Char('\\'), platform::kPathDelim);
    FontPath = platform::IncludeTrailingPathDelimiter(FontPath);
    for (const QString& name : PackageFiles(FontPath))
        RegisterFontPackage(name);
}

void TDibFontManager::RegisterFromContainer(const QString& AFilename)
{
    if (!QFileInfo(AFilename).isFile())
        return;
    TDibFont::DetectGpuCanvas();
    try {
        TFileStream f(AFilename, fmOpenRead | fmShareDenyNone);
        if (Remaining(f) < kContainerHeaderSize)
            return;
        const QByteArray head = f.ReadBytes(kContainerHeaderSize);
        TByteReader h(head);
        // The 32-bit tag is read only to move the reader past it.
        h.U32(); // the tag is not tested
        const uint16_t count = h.U16();
        // As with package directories, the count is cut to the entries the file really holds, and
        // the rest is logged.
        const uint16_t fit = uint16_t(std::min<int64_t>(count, Remaining(f) / kContainerEntrySize));
        const QByteArray table = f.ReadBytes(int64_t(fit) * kContainerEntrySize);
        TByteReader r(table);
        std::vector<TDibFontPackageFileInfo> entries(fit);
        for (TDibFontPackageFileInfo& e : entries) {
            e.Position = r.I64();
            e.Size = r.U32();
        }
        if (fit < count)
            LogGraphicsRefusal(QStringLiteral("font container: entries pass the end of the file"), AFilename,
                kContainerHeaderSize, count);
        // Each package position is bounds-checked in RegisterPackageAt, which also rejects the
        // negative values a signed 64-bit field can carry.
        for (const TDibFontPackageFileInfo& e : entries)
            RegisterPackageAt(f, e.Position, AFilename, false);
    } catch (const EStreamError& e) {
        LogGraphicsRefusal(QStringLiteral("font container: %1").arg(e.Message()), AFilename, 0);
    }
}

bool TDibFontManager::CreateContainer(const QString& AFilename, const QStringList& AFileList)
{
    if (AFileList.size() > std::numeric_limits<uint16_t>::max())
        return false;
    const uint16_t count = uint16_t(AFileList.size());
    QByteArray head;
    TByteWriter w(head);
    w.Bytes("CPFD", 4);
    w.U16(count);
    // Packages follow the header and the table directly. Two files of 100 and 200 bytes give a
    // table ending at 6 + 12 × 2 = 30, then positions 30 and 130.
    uint64_t position = kContainerHeaderSize + uint64_t(kContainerEntrySize) * count;
    // Every listed file is opened and sized before anything is written, so an unreadable one fails
    // the call without touching AFilename. The streams stay open until the writer has copied them.
    std::vector<std::unique_ptr<TFileStream>> files;
    try {
        for (const QString& name : AFileList) {
            auto file = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone);
            if (uint64_t(file->Size()) > std::numeric_limits<uint32_t>::max())
                return false;
            w.U64(position);
            w.U32(uint32_t(file->Size()));
            position += uint64_t(file->Size());
            files.push_back(std::move(file));
        }
    } catch (const EStreamError&) {
        return false; // a listed package cannot be opened
    }
    // The container replaces the file only once all of it was written.
    return platform::SaveFileAtomicWith(AFilename, [&](const QString& tempPath) {
        try {
            TFileStream out(tempPath, fmCreate);
            out.WriteBytes(head);
            for (auto& file : files) {
                file->SetPosition(0);
                int64_t left = file->Size();
                while (left > 0) {
                    // Copies in chunks of at most 1 MiB, so a large package is never held in
                    // memory whole.
                    const QByteArray chunk = file->ReadBytes(std::min<int64_t>(left, int64_t(1) << 20));
                    out.WriteBytes(chunk);
                    left -= chunk.size();
                }
            }
            return true;
        } catch (const EStreamError&) {
            return false;
        }
    });
}

bool TDibFontManager::CreateContainerFromPath(const QString& APath, const QString& AFilename)
{
    if (APath.isEmpty())
        return false;
    QString folder = APath;
    folder.replace(QLatin1Char('\\'), platform::kPathDelim);
    folder = platform::IncludeTrailingPathDelimiter(folder);
    QStringList files;
    // Uses the same sorted listing as AutoRegisterPackages, so the container lists packages in the
    // order a folder scan would register them.
    for (const QString& name : PackageFiles(folder))
        files.push_back(folder + name);
    return CreateContainer(AFilename, files);
}

TDibFontPackageFileItem* TDibFontManager::FindPackage(const QString& AName) const
{
    // The first package in registration order whose names match wins.
    for (const auto& package : FPackageList)
        if (package->Matchname(AName))
            return package.get();
    return nullptr;
}

TDFManFontItem* TDibFontManager::FindItem(const TDibFont* AFont) const
{
    if (!AFont)
        return nullptr;
    for (const auto& item : FObjList)
        if (item->FontObj.get() == AFont)
            return item.get();
    return nullptr;
}

TDFManFontItem* TDibFontManager::LoadItem(const TDibFontAttributes& attrs)
{
    const QString full = FontPath + attrs.FontFile;
    std::unique_ptr<TDFManFontItem> item;
    try {
        // A nonzero FilePosition means a font inside a package at that offset; zero means FontFile
        // is a font file of its own, loaded whole.
        if (attrs.FilePosition != 0) {
            TFileStream f(full, fmOpenRead | fmShareDenyNone);
            // An offset at or past the end means the package has shrunk since it was registered,
            // and the font is refused.
            if (int64_t(attrs.FilePosition) >= f.Size())
                return nullptr;
            f.SetPosition(attrs.FilePosition);
            item = TDFManFontItem::Create(f, full, attrs.FilePosition, attrs.FileSize);
        } else if (!attrs.FontFile.isEmpty() && QFileInfo(full).isFile()) {
            item = TDFManFontItem::Create(full);
        }
    } catch (const Exception& e) {
        // A package gone since it was registered, or a font refused by the
        // reader: the caller draws with the system font.
        LogGraphicsRefusal(QStringLiteral("font not loaded: %1").arg(e.Message()), full, attrs.FilePosition);
        return nullptr;
    }
    if (!item)
        return nullptr;
    FObjList.push_back(std::move(item));
    return FObjList.back().get();
}

TDibFont* TDibFontManager::CreateFont(const QString& AName, int32_t ASize, bool ABold, bool AItalic)
{
    TDibFontAttributes* attrs = nullptr;
    if (TDibFontPackageFileItem* package = FindPackage(AName))
        attrs = package->FindFont(ASize, ABold, AItalic);
    if (!attrs) {
        // Fonts not found by name, or found without a usable size, fall back to the package that
        // matches "Arial", if one is registered.
        if (TDibFontPackageFileItem* package = FindPackage(QStringLiteral("Arial")))
            attrs = package->FindFont(ASize, ABold, AItalic);
    }
    if (!attrs)
        return nullptr;

    TDFManFontItem* item = attrs->FontObj;
    if (item) {
        ++item->UsedCount;
    } else {
        const QString full = FontPath + attrs->FontFile;
        // The attributes carry no cached link, for example after the registry was rebuilt. A font
        // already loaded from the same file and offset (path compared without case) is shared
        // instead of being loaded twice.
        for (const auto& loaded : FObjList) {
            if (loaded->Position == attrs->FilePosition && loaded->FontFile.compare(full, Qt::CaseInsensitive) == 0) {
                item = loaded.get();
                ++item->UsedCount;
                break;
            }
        }
        if (!item)
            item = LoadItem(*attrs);
        if (!item)
            return nullptr;
        // Caches the link so later requests for these attributes skip the search; DeleteFont
        // clears it when the font is freed.
        attrs->FontObj = item;
    }
    TDibFont* font = item->FontObj.get();
    // Every holder gets the same TDibFont, so its FontInfo shows the latest CreateFont call's
    // request. The name is cut to 255 characters.
    font->FontInfo.dfiName = AName.left(255);
    font->FontInfo.dfiSize = ASize;
    font->FontInfo.dfiBold = ABold;
    font->FontInfo.dfiItalic = AItalic;
    font->FontInfo.dfiInfoIsValid = true;
    return font;
}

void TDibFontManager::DeleteFont(TDibFont* AFont)
{
    TDFManFontItem* item = FindItem(AFont);
    // A font this manager did not hand out, or null, is ignored.
    if (!item)
        return;
    // While other holders remain, the font is only cleaned, not freed.
    if (--item->UsedCount > 0) {
        AFont->Clean();
        return;
    }
    // Every attribute link to the item is cleared before erasing it, so CreateFont never follows a
    // pointer to a freed item.
    for (const auto& attrs : FFontList)
        if (attrs->FontObj == item)
            attrs->FontObj = nullptr;
    auto it = std::find_if(FObjList.begin(), FObjList.end(), [item](const auto& p) { return p.get() == item; });
    FObjList.erase(it);
}

void TDibFontManager::GetFontList(QStringList& List) const
{
    for (const auto& package : FPackageList)
        package->SetFontListTo(List);
}

void TDibFontManager::GetSizeListOfFont(const QString& AFontname, QStringList& List) const
{
    for (const auto& package : FPackageList)
        if (package->Matchname(AFontname))
            package->SetFontSizeListTo(List);
}

void TDibFontManager::ClearCaches()
{
    for (const auto& item : FObjList)
        item->Clear();
}

void TDibFontManager::SaveCaches(const QString& APath)
{
    for (const auto& item : FObjList)
        item->SaveCache(APath);
}

void TDibFontManager::ReloadCaches(const QString& APath)
{
    for (const auto& item : FObjList)
        item->ReloadCache(APath);
}

// The process-wide manager

TDibFontManager* DibFontManager()
{
    std::unique_ptr<TDibFontManager>& manager = GlobalManager();
    // Created lazily on first call; later calls return the same manager until ResetDibFontManager
    // replaces it.
    if (!manager)
        manager = std::make_unique<TDibFontManager>();
    return manager.get();
}

void ResetDibFontManager()
{
    std::unique_ptr<TDibFontManager>& manager = GlobalManager();
    auto fresh = std::make_unique<TDibFontManager>();
    if (manager) {
        // The fresh manager takes over the loaded fonts, so pointers held elsewhere stay valid.
        // The old manager then goes away with an empty FObjList and logs no warnings. Registered
        // packages and FontPath do not carry over.
        fresh->FObjList = std::move(manager->FObjList);
        manager->FObjList.clear();
    }
    manager = std::move(fresh);
}

// Packages without the registry

std::unique_ptr<TDibFont> LoadDibFontFromPackage(TStream& f, int32_t ASize, bool ABold, bool AItalic)
{
    // Entry offsets are relative to where the package begins, which is the stream's position on
    // entry.
    const int64_t base = f.Position();
    TDibFontPackageDirectory dir;
    if (ASize < 0 || !ReadDibFontPackageDirectory(f, dir))
        return nullptr;
    for (const TDibFontPackageEntry& entry : dir.Entries) {
        // Size 0 accepts any size, and the first entry with the asked style, in directory order,
        // is loaded.
        if (entry.Bold != ABold || entry.Italic != AItalic || (ASize != 0 && entry.Size != ASize))
            continue;
        const int64_t position = base + int64_t(entry.Position);
        // A failure on the first matching entry ends the search with null; later matching entries
        // are not tried.
        if (position >= f.Size())
            return nullptr;
        f.SetPosition(position);
        auto font = std::make_unique<TDibFont>();
        if (!font->LoadFromStream(f))
            return nullptr;
        return font;
    }
    return nullptr;
}

std::unique_ptr<TDibFont> LoadDibFontFromPackage(const QString& APackageFile, int32_t ASize, bool ABold, bool AItalic)
{
    if (!QFileInfo(APackageFile).isFile())
        return nullptr;
    try {
        TFileStream f(APackageFile, fmOpenRead | fmShareDenyNone);
        return LoadDibFontFromPackage(f, ASize, ABold, AItalic);
    } catch (const EStreamError& e) {
        LogGraphicsRefusal(QStringLiteral("font package: %1").arg(e.Message()), APackageFile, 0);
        return nullptr;
    }
}

std::unique_ptr<TDibFont> LoadDibFontFromPackage(const QString& APackageFile, const QString& ASpec)
{
    // A "B" anywhere selects bold, an "I" anywhere selects italic, and all digits join into the
    // size: "12BI" and "1B2I" both give bold italic size 12. A spec without digits gives size 0,
    // meaning any size.
    const QString styleText = ASpec.trimmed().toUpper();
    const bool bold = styleText.contains(QLatin1Char('B'));
    const bool italic = styleText.contains(QLatin1Char('I'));
    int64_t size = 0;
    for (QChar c : styleText) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            size = std::min<int64_t>(size * 10 + (c.unicode() - u'0'), std::numeric_limits<int32_t>::max());
    }
    return LoadDibFontFromPackage(APackageFile, int32_t(size), bold, italic);
}

} // namespace mirelo
