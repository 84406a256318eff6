// TDibFont: life cycle, colours and colour items, cache files, and atlases from
// picture files.

#include "graphics/dib_font.h"

#include "base/general_types.h"
#include "graphics/dib_font_kept.h"
#include "graphics/graphics_log.h"
#include "graphics/picture_budget.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <atomic>

namespace mirelo {

namespace {

bool gGpuCanvas = false;
bool gGpuCanvasDetected = false;

// A new cache-file base name, never from the font's own data: unique in this
// process, and with the process id not one another process asks for; the
// file is made exclusively before it is written (SaveCache), so a name that is
// taken all the same is never written over.
QString NewSpecName()
{
    static std::atomic<uint64_t> counter { 0 };
    return QStringLiteral("dibfont-%1-%2").arg(platform::ProcessId()).arg(++counter);
}

bool SafeSpecName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
                || u == u'_'))
            return false;
    }
    return true;
}

QString CacheFileName(const QString& folder, const QString& specName)
{
    if (folder.isEmpty() || !SafeSpecName(specName))
        return {};
    const QString file = platform::CombinePath(platform::ExpandFileName(folder), specName + QStringLiteral(".png"));
    return platform::IsPathInside(file, platform::ExpandFileName(folder)) ? file : QString();
}

// Every pixel that is not fully transparent takes the colour and keeps its alpha.
void TintInPlace(TBitmap& bm, TColor color)
{
    TintAlphaImage(bm, bm, ColorToAlphaColor(color));
}

QString SlashName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

// The whole of a picture file of at most one picture's bytes.
std::optional<QByteArray> ReadPictureFile(const QString& name)
{
    const int64_t size = platform::FileSize(name);
    if (size < 0)
        return std::nullopt;
    if (size > kMaxPictureBytes) {
        LogGraphicsRefusal(QStringLiteral("picture file too large"), name, 0, size);
        return std::nullopt;
    }
    return platform::ReadFileBounded(name, size);
}

// A picture file as an atlas: opaque black whose alpha is the picture's red
// channel; null when the file does not decode or passes the budget.
std::unique_ptr<TBitmap> LoadMaskBitmap(const QString& AName, TPictureBudget& budget)
{
    const QString name = SlashName(AName);
    const auto bytes = ReadPictureFile(name);
    if (!bytes)
        return nullptr;
    auto bm = std::make_unique<TBitmap>();
    const auto data = std::span(reinterpret_cast<const uint8_t*>(bytes->constData()), size_t(bytes->size()));
    if (!DecodePictureWithin(*bm, data, TPicturePlace { name, 0 }, &budget))
        return nullptr;
    // In place, so that a large picture is held once: each pixel becomes
    // opaque black at the alpha of its straight (un-premultiplied) red.
    for (int32_t y = 0; y < bm->Height(); ++y) {
        uint32_t* row = bm->ScanLine(y);
        for (int32_t x = 0; x < bm->Width(); ++x) {
            const uint32_t a = row[x] >> 24;
            const uint32_t r = (row[x] >> 16) & 0xFF;
            uint32_t red = r;
            if (a == 0)
                red = 0;
            else if (a != 255)
                red = std::min<uint32_t>(255, (r * ((0xFFu << 16) / a) + 0x8000) >> 16);
            row[x] = red << 24;
        }
    }
    return bm;
}

void Count(TPictureBudget& budget, const TBitmap* bm)
{
    if (bm && !bm->IsEmpty())
        budget.Take(bm->Width(), bm->Height());
}

} // namespace

// Header

QString TDibFontFileHeader::Name() const
{
    size_t n = 0;
    while (n < dfName.size() && dfName[n] != 0)
        ++n;
    return QString::fromUtf16(dfName.data(), qsizetype(n));
}

void TDibFontFileHeader::SetName(const QString& name)
{
    dfName.fill(0);
    const qsizetype n = std::min<qsizetype>(name.size(), qsizetype(dfName.size()) - 1);
    for (qsizetype i = 0; i < n; ++i)
        dfName[size_t(i)] = name[i].unicode();
}

// Tinting

void TintAlphaImage(const TBitmap& source, TBitmap& target, TAlphaColor color)
{
    const int32_t w = std::min(source.Width(), target.Width());
    const int32_t h = std::min(source.Height(), target.Height());
    const uint32_t r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    // The premultiplied pixel of each alpha, computed once.
    std::array<uint32_t, 256> pixel {};
    for (uint32_t a = 1; a < 256; ++a)
        pixel[a] = PremultiplyColor(MakeAlphaColor(r, g, b, a));
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* s = source.ScanLine(y);
        uint32_t* d = target.ScanLine(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = s[x] >> 24;
            if (a != 0)
                d[x] = pixel[a];
        }
    }
}

// TDibFontColorItem

TDibFontColorItem::TDibFontColorItem(TColor AColor, std::unique_ptr<TBitmap> ABitmap)
    : FColor(AColor)
    , FBitmap(std::move(ABitmap))
{
}

TDibFontColorItem::~TDibFontColorItem()
{
    if (!FCacheFile.isEmpty())
        platform::RemoveFile(FCacheFile);
}

void TDibFontColorItem::Clear() { FBitmap.reset(); }

void TDibFontColorItem::RebuildFrom(const TBitmap* AFontImg)
{
    FBitmap.reset();
    if (!AFontImg || AFontImg->IsEmpty())
        return;
    auto bm = std::make_unique<TBitmap>(AFontImg->Width(), AFontImg->Height());
    if (bm->IsEmpty())
        return;
    TintAlphaImage(*AFontImg, *bm, ColorToAlphaColor(FColor));
    FBitmap = std::move(bm);
}

void TDibFontColorItem::SaveCache(const QString& APath)
{
    if (!FBitmap)
        return;
    const QString file = CacheFileName(APath, SpecName);
    if (file.isEmpty())
        return;
    // The name is this item's once it has made the file; a file already there
    // (another program's, another process's) is left alone and the atlas kept.
    const bool made = file != FCacheFile;
    if (made && !platform::CreateFileExclusive(file))
        return;
    QByteArray png;
    if (!FBitmap->Encode(png, "PNG") || !platform::SaveFileAtomic(file, png)) {
        if (made)
            platform::RemoveFile(file);
        return;
    }
    // The atlas goes only once its file is safely written.
    if (!FCacheFile.isEmpty() && FCacheFile != file)
        platform::RemoveFile(FCacheFile);
    FCacheFile = file;
    FBitmap.reset();
}

void TDibFontColorItem::LoadCache(const QString& APath)
{
    if (FBitmap)
        return;
    const QString file = CacheFileName(APath, SpecName);
    // Only a file this item wrote is read and deleted.
    if (file.isEmpty() || file != FCacheFile || !platform::FileExists(file))
        return;
    // Our own file, but read as any picture: within one picture's limits.
    if (const auto bytes = ReadPictureFile(file)) {
        auto bm = std::make_unique<TBitmap>();
        const auto data = std::span(reinterpret_cast<const uint8_t*>(bytes->constData()), size_t(bytes->size()));
        if (DecodePictureWithin(*bm, data, TPicturePlace { file, 0 }))
            FBitmap = std::move(bm);
    }
    platform::RemoveFile(file);
    FCacheFile.clear();
}

// TDibFont

TDibFont::TDibFont() = default;

TDibFont::~TDibFont() = default;

void TDibFont::DetectGpuCanvas()
{
    gGpuCanvas = GlobalUseGPUCanvas;
    gGpuCanvasDetected = true;
}

bool TDibFont::GpuCanvas()
{
    if (!gGpuCanvasDetected)
        DetectGpuCanvas();
    return gGpuCanvas;
}

void TDibFont::ClearImages()
{
    ForgetDrawnTexts();
    FFontImg = nullptr;
    FOImg.reset();
    FSImg.reset();
    FColorItems.clear();
}

QString TDibFont::GetFontSpec() const
{
    QString name = FHeader.Name().left(128);
    name.remove(QLatin1Char(' '));
    return name + QLatin1Char('-') + QString::number(FHeader.dfHeight);
}

TBitmap* TDibFont::AddColorItem(TColor AColor, std::unique_ptr<TBitmap> ABitmap)
{
    if (GpuCanvas()) {
        // One item: the white atlas, coloured while drawing.
        if (FColorItems.empty()) {
            FColorItems.push_back(std::make_unique<TDibFontColorItem>(AColor, std::move(ABitmap)));
            FColorItems.back()->SpecName = NewSpecName();
        }
        return FColorItems.front()->Bitmap();
    }
    if (int32_t(FColorItems.size()) > kMaxColorItems - 1) {
        ForgetDrawnTexts();
        FColorItems.erase(FColorItems.begin());
    }
    FColorItems.push_back(std::make_unique<TDibFontColorItem>(AColor, std::move(ABitmap)));
    FColorItems.back()->SpecName = NewSpecName();
    return FColorItems.back()->Bitmap();
}

TBitmap* TDibFont::FindColorImage(TColor AColor) const
{
    for (const auto& item : FColorItems)
        if (item->IsColor(AColor))
            return item->Bitmap();
    return nullptr;
}

TBitmap* TDibFont::CreateColorImage(TColor AColor)
{
    if (FColorItems.empty())
        return nullptr;
    const TBitmap* first = FColorItems.front()->Bitmap();
    if (!first || first->IsEmpty())
        return nullptr;
    // The copies keep within the font's budget: the oldest copies (never the
    // first item, which the copies are made from) make room.
    while (FColorItems.size() > 1 && !HeldPictures().Take(first->Width(), first->Height())) {
        ForgetDrawnTexts();
        FColorItems.erase(FColorItems.begin() + 1);
    }
    if (!HeldPictures().Take(first->Width(), first->Height())) {
        LogGraphicsRefusal(QStringLiteral("font: colour copy of %1 x %2 passes the font's budget")
                               .arg(first->Width())
                               .arg(first->Height()),
            QString(), 0);
        return nullptr;
    }
    auto bm = std::make_unique<TBitmap>(first->Width(), first->Height());
    if (bm->IsEmpty())
        return nullptr;
    TintAlphaImage(*first, *bm, ColorToAlphaColor(AColor));
    return AddColorItem(AColor, std::move(bm));
}

void TDibFont::SetFontColor(TColor Value)
{
    if (Value == FColor) {
        FFirstTime = false;
        return;
    }
    FColor = Value;
    if (SpecialFontWithAlpha || GpuCanvas())
        return;
    if (FFirstTime) {
        ForgetDrawnTexts();
        if (FFontImg)
            TintInPlace(*FFontImg, Value);
        if (!FColorItems.empty())
            FColorItems.front()->SetColor(FColor);
        FFirstTime = false;
        return;
    }
    TBitmap* image = FindColorImage(Value);
    if (!image)
        image = CreateColorImage(Value);
    // No room for a copy in the new colour: the first atlas stays in use.
    if (!image && !FColorItems.empty())
        image = FColorItems.front()->Bitmap();
    FFontImg = image;
}

void TDibFont::SetOutlineColor(TColor Value)
{
    if (Value == FOutlineColor)
        return;
    ForgetDrawnTexts();
    FOutlineColor = Value;
    if (FOImg && !GpuCanvas())
        TintInPlace(*FOImg, Value);
}

void TDibFont::SetShadowColor(TColor Value)
{
    if (Value == FShadowColor)
        return;
    ForgetDrawnTexts();
    FShadowColor = Value;
    if (FSImg && !GpuCanvas())
        TintInPlace(*FSImg, Value);
}

void TDibFont::SetColor(TColor AColor, TColor AOutColor)
{
    SetFontColor(AColor);
    SetOutlineColor(AOutColor);
}

void TDibFont::ChangeColor(TColor AColor)
{
    if (AColor == FColor)
        return;
    ForgetDrawnTexts();
    FColor = AColor;
    // A colour atlas keeps its colours, and the white atlas of the GPU canvas
    // is coloured while drawing.
    if (FFontImg && !SpecialFontWithAlpha && !GpuCanvas())
        TintInPlace(*FFontImg, AColor);
}

void TDibFont::Clean()
{
    if (FColorItems.empty())
        return;
    ForgetDrawnTexts();
    FColorItems.erase(FColorItems.begin() + 1, FColorItems.end());
    FColor = FColorItems.front()->Color();
    FFontImg = FColorItems.front()->Bitmap();
}

void TDibFont::ClearCaches() { ClearImages(); }

void TDibFont::SaveCaches(const QString& APath)
{
    ForgetDrawnTexts();
    for (auto& item : FColorItems)
        item->SaveCache(APath);
    // An atlas whose item saved it is gone; one whose write failed stays.
    const bool kept = std::any_of(
        FColorItems.begin(), FColorItems.end(), [this](const auto& item) { return FFontImg && item->Bitmap() == FFontImg; });
    if (!kept)
        FFontImg = nullptr;
}

void TDibFont::LoadCaches(const QString& APath)
{
    ForgetDrawnTexts();
    for (auto& item : FColorItems)
        item->LoadCache(APath);
    if (!FColorItems.empty())
        FFontImg = FColorItems.front()->Bitmap();
}

void TDibFont::SetFontImage(std::unique_ptr<TBitmap> bm)
{
    ForgetDrawnTexts();
    FColorItems.clear();
    FFontImg = nullptr;
    FFontImg = AddColorItem(0, std::move(bm));
}

void TDibFont::SetOutlineBitmap(std::unique_ptr<TBitmap> bm)
{
    ForgetDrawnTexts();
    FOImg = std::move(bm);
}

void TDibFont::SetShadowBitmap(std::unique_ptr<TBitmap> bm)
{
    ForgetDrawnTexts();
    FSImg = std::move(bm);
}

void TDibFont::UpdateChannels()
{
    uint8_t channels = dfcGlyphAtlas;
    if (FOImg)
        channels |= dfcOutlineAtlas;
    if (FSImg)
        channels |= dfcShadowAtlas;
    FHeader.dfChannels = channels;
}

void TDibFont::LoadFontImage(const QString& AName)
{
    ForgetDrawnTexts();
    FColorItems.clear();
    FFontImg = nullptr;
    TPictureBudget budget = HeldPictures();
    if (auto bm = LoadMaskBitmap(AName, budget))
        FFontImg = AddColorItem(0, std::move(bm));
    SpecialFontWithAlpha = false;
    UpdateChannels();
}

TPictureBudget TDibFont::HeldPictures() const
{
    TPictureBudget budget;
    for (const auto& item : FColorItems)
        Count(budget, item->Bitmap());
    Count(budget, FOImg.get());
    Count(budget, FSImg.get());
    return budget;
}

void TDibFont::LoadOutlineImage(const QString& AName)
{
    ForgetDrawnTexts();
    FOImg.reset();
    TPictureBudget budget = HeldPictures();
    FOImg = LoadMaskBitmap(AName, budget);
    UpdateChannels();
}

void TDibFont::LoadShadowImage(const QString& AName)
{
    ForgetDrawnTexts();
    FSImg.reset();
    TPictureBudget budget = HeldPictures();
    FSImg = LoadMaskBitmap(AName, budget);
    UpdateChannels();
}

} // namespace mirelo
