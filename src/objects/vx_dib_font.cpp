/*
 * Holds one bitmap font for the text objects of its scene, loaded from a font file or package, or
 * borrowed from the font manager when UseSystem is on. The font is loaded only while the object is
 * active: SetActive, SetInfo and the setters call ReloadFont, which releases the old font through
 * ReleaseFont and then loads anew through LoadFontFile or the manager. Each release of a held font
 * and each successful load counts FGeneration up, so a reload raises it twice. An owned font's
 * atlases are counted against the scene's picture total through FShare, and a font that does not
 * fit there is dropped.
 */
#include "objects/vx_dib_font.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"
#include "objects/objects_log.h"
#include "platform/bitmap.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <exception>

namespace mirelo {

namespace {

// An empty optional counts as no file.
bool IsFile(const std::optional<QString>& path)
{
    return path && QFileInfo(*path).isFile();
}

} // namespace

// The object starts inactive, so nothing is loaded until SetActive(true) or the end of reading.
TVXObjDibFont::TVXObjDibFont()
{
    FStyle = kind::DibFont;
    FID = -1;
    FDibStyle = 0;
    FActive = false;
}

TVXObjDibFont::~TVXObjDibFont()
{
    // The font is released before the scene is told, so text objects that ask again find none
    // here.
    ReleaseFont();
    // Text objects that borrowed the font take another one.
    TellScene();
}

// ---- Settings ----

const TVXPropertyTable& TVXObjDibFont::PropertyTable() const
{
    using K = TVXObjDibFont;
    // Lines read are stored without loading anything; the activation at the
    // end of reading loads the font. A clone takes the file, colours and
    // kerning; the font manager's settings it leaves empty (CopyFrom).
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FFileName>(pcFilename, u"Filename").Set<&K::SetFontFilename>(),
        Prop<&K::FFontColor>(pcFontColor, u"FontColor").Color(),
        Prop<&K::FOutline>(pcOutline, u"Outline"),
        Prop<&K::FOutColor>(pcOutlineColor, u"OColor").Color(),
        Prop<&K::FShadow>(pcShadow, u"Shadow"),
        Prop<&K::FShadColor>(pcShadowColor, u"SColor").Color(),
        Prop<&K::FKerning>(pcKerning, u"Kerning").Set<&K::SetKerning>().Unlisted(),
        Prop<&K::FUseSystem>(pcUseSystem, u"UseSystem").Set<&K::SetUseSystem>().NoCopy(),
        Prop<&K::FFontname>(pcFontName, u"FontName").Set<&K::SetFontname>().NoCopy(),
        Prop<&K::FFontSize>(pcSize, u"Size").Default(10).Set<&K::SetFontSize>().NoCopy(),
        Prop<&K::FFontBold>(pcBold, u"Bold").Set<&K::SetFontBold>().NoCopy(),
        Prop<&K::FFontItalic>(pcItalic, u"Italic").Set<&K::SetFontItalic>().NoCopy(),
        Prop<&K::FPath>(pcPath).Set<&K::SetFontPath>(),
    }, {
        pcPath, pcFilename, pcFontColor, pcOutlineColor, pcShadowColor, pcShadow, pcOutline, pcUseSystem, pcFontName,
        pcBold, pcItalic, pcSize,
    });
    return table;
}

void TVXObjDibFont::ReadFromStream(TStream& stream, uint32_t version)
{
    // The base reading may set FActive; it is forced off so that SetActive(true) always sees a
    // change and loads the font from the settings just read.
    TVXObjBase::ReadFromStream(stream, version);
    FStyle = kind::DibFont;
    FActive = false;
    SetActive(true);
}

void TVXObjDibFont::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // The source's font is not shared: the copy holds none until it is activated.
    ReleaseFont();
    FActive = false;
    FFromFile = true;
    FUseSystem = false;
    // The manager's settings are left empty, matching the NoCopy marks in the property table.
    FFontname.clear();
    FFontSize = 0;
    FFontBold = false;
    FFontItalic = false;
}

// ---- Activity and the font ----

void TVXObjDibFont::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    // Activation loads and deactivation only releases, since ReloadFont returns after releasing
    // when inactive.
    ReloadFont();
}

void TVXObjDibFont::SetInfo(const QString& value)
{
    if (value == FTextID)
        return;
    FTextID = value;
    // The text picks the package entry, so a new one needs a fresh load.
    ReloadFont();
}

void TVXObjDibFont::Update()
{
    if (FFont)
        FFont->Kerning = FKerning;
}

void TVXObjDibFont::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // Tries the load again when no font is held; an inactive object still ends with none.
    if (!FFont)
        ReloadFont();
}

TVXKindFont TVXObjDibFont::KindFont() const
{
    TVXKindFont font;
    font.Font = FFont;
    font.UseDibFont = true;
    font.Name = FFontname;
    // The size is narrowed to 16 bits.
    font.Size = int16_t(FFontSize);
    font.Bold = FFontBold;
    font.Italic = FFontItalic;
    font.Color = FFontColor;
    font.Outline = FOutline;
    font.OutColor = FOutColor;
    font.Shadow = FShadow;
    font.ShadColor = FShadColor;
    return font;
}

void TVXObjDibFont::ReleaseFont()
{
    if (FFont) {
        // An owned font is freed here; a shared one goes back to the manager, which may be gone by
        // then.
        if (FFromFile)
            FOwnFont.reset();
        else if (DibFontManager())
            DibFontManager()->DeleteFont(FFont);
        // Counted only when a font was actually dropped, so releasing with no font leaves the
        // generation alone.
        ++FGeneration;
    }
    FFont = nullptr;
    FOwnFont.reset();
    // With no font, the flag returns to its file default, so FontIsShared stays false.
    FFromFile = true;
    FShare.Release();
}

void TVXObjDibFont::ReloadFont()
{
    ReleaseFont();
    if (!FActive)
        return;
    if (FUseSystem) {
        // Without a font manager, UseSystem yields no font.
        FFont = DibFontManager() ? DibFontManager()->CreateFont(FFontname, FFontSize, FFontBold, FFontItalic) : nullptr;
        FFromFile = false;
    } else {
        LoadFontFile();
    }
    if (FFont)
        ++FGeneration;
}

QString TVXObjDibFont::FindFontFile() const
{
    QString name = FFileName;
    // Backslashes become the platform delimiter, so "fonts\big.dfu" is tried as "big.dfu" in the
    // scene folder, then in the data folder, then as "fonts/big.dfu" against the scene folder.
    name.replace(u'\\', platform::kPathDelim);
    if (name.isEmpty() || !FParent)
        return {};
    const QString part = platform::ExtractFileName(name);
    // "." and ".." as the file-name part name folders, not files, so the folder lookup is skipped
    // for them.
    if (!part.isEmpty() && part != u"." && part != u"..") {
        for (const QString& folder : {FParent->ScenePath, FParent->DataPath}) {
            if (folder.isEmpty())
                continue;
            const std::optional<QString> path = platform::ResolveInFolder(part, folder);
            if (IsFile(path))
                return *path;
        }
    }
    // The name as given, against the scene's folder, within the content folders.
    const QString base = !FParent->ScenePath.isEmpty() ? FParent->ScenePath : FParent->DataPath;
    if (base.isEmpty())
        return {};
    QStringList roots = platform::ContentRoots();
    // With no content roots configured, the scene and data folders themselves bound the lookup.
    if (roots.isEmpty()) {
        for (const QString& folder : {FParent->ScenePath, FParent->DataPath})
            if (!folder.isEmpty())
                roots << folder;
    }
    const std::optional<QString> path = platform::ResolveContentPath(name, base, roots);
    return IsFile(path) ? *path : QString();
}

void TVXObjDibFont::LoadFontFile()
{
    const QString file = FindFontFile();
    if (file.isEmpty())
        return;
    std::unique_ptr<TDibFont> font;
    try {
        // The extension is compared upper-cased, so ".dfp" and ".DFP" both take the package path.
        if (platform::ExtractFileExt(file).toUpper() == u".DFP") {
            font = LoadDibFontFromPackage(file, FTextID);
        } else {
            font = std::make_unique<TDibFont>();
            if (!font->LoadFromFile(file))
                font.reset();
        }
    } catch (const std::exception& e) {
        // A font the reader refuses (an old version, no memory) leaves the
        // object without a font, as a missing file does.
        qCWarning(lcObjects).noquote() << "bitmap font refused:" << file << e.what();
        font.reset();
    }
    if (!font)
        return;
    // Its atlases count against the scene's total of object pictures.
    for (const TBitmap* atlas : {font->FontBitmap(), font->OutlineBitmap(), font->ShadowBitmap()}) {
        // The first atlas that does not fit releases what the earlier ones took, and the
        // unique_ptr frees the font on return.
        if (atlas && !FShare.Take(FParent, atlas->Width(), atlas->Height(), "bitmap font atlas")) {
            FShare.Release();
            return;
        }
    }
    // Kerning set before the font was loaded is copied in here.
    font->Kerning = FKerning;
    FOwnFont = std::move(font);
    FFont = FOwnFont.get();
    FFromFile = true;
}

void TVXObjDibFont::TellScene()
{
    if (FParent)
        FParent->DibFontChanged();
}

// ---- Setters ----

void TVXObjDibFont::SetFontFilename(const QString& name)
{
    // A name differing only in letter case keeps the loaded font.
    if (name.compare(FFileName, Qt::CaseInsensitive) == 0)
        return;
    // The off and on pair reloads the font and leaves the object active, whatever its activity was
    // before.
    SetActive(false);
    FFileName = name;
    SetActive(true);
    TellScene();
}

void TVXObjDibFont::SetFontPath(const QString& path)
{
    SetActive(false);
    FPath = path;
    // Example: "fonts" is stored as "fonts/", while "" and "fonts\" stay as they are.
    if (!FPath.isEmpty() && !FPath.endsWith(u'/') && !FPath.endsWith(u'\\'))
        FPath += platform::kPathDelim;
    SetActive(true);
    TellScene();
}

void TVXObjDibFont::SetKerning(int32_t value)
{
    // Only the low 16 bits are kept: 70000 becomes 4464, and -1 stays -1.
    FKerning = int16_t(uint16_t(uint32_t(value)));
    if (FFont)
        FFont->Kerning = FKerning;
}

void TVXObjDibFont::SetUseSystem(bool value)
{
    if (value == FUseSystem)
        return;
    FUseSystem = value;
    ReloadFont();
}

void TVXObjDibFont::SetFontname(const QString& value)
{
    if (value == FFontname)
        return;
    FFontname = value;
    // The manager's settings matter only for a shared font, so a file font is not reloaded.
    if (FUseSystem)
        ReloadFont();
}

void TVXObjDibFont::SetFontSize(int32_t value)
{
    if (value == FFontSize)
        return;
    FFontSize = value;
    if (FUseSystem)
        ReloadFont();
}

void TVXObjDibFont::SetFontBold(bool value)
{
    if (value == FFontBold)
        return;
    FFontBold = value;
    if (FUseSystem)
        ReloadFont();
}

void TVXObjDibFont::SetFontItalic(bool value)
{
    if (value == FFontItalic)
        return;
    FFontItalic = value;
    if (FUseSystem)
        ReloadFont();
}

TVXKindInfo TVXObjDibFont::KindInfo()
{
    // The object has no scene picture of its own.
    return VXKinds::KindOf<TVXObjDibFont>(kind::DibFont, QStringLiteral("TVXObjDibFont"), {.NoScenePicture = true});
}

} // namespace mirelo
