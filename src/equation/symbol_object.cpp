/*
 * Loads symbol outlines from a symbol source, scales them to a point size and fills them on a
 * canvas. The default source reads the table at SymbolsFilePath and, under a mutex, keeps the
 * records it has read until the file's stamp changes; SetSymbolSource can put another source in
 * its place. TSymbolObject::Load asks the source for a record, falls back to the built-in dot,
 * copies the parsed outline from a per-thread cache and scales outline, height and baseline by
 * ScaleForSize. Paths can also be written out as a fixed-layout byte block.
 */
#include "equation/symbol_object.h"

#include "equation/equation_log.h"
#include "odf/odf_comps.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace mirelo {

// Parsed whenever a source has no record for the number asked.
const char* const kBuiltInSymbolData =
    "M81.73828125,144.7265625 C81.73828125,154.622406005859 78.2552032470703,163.05339050293 71.2890625,170.01953125 "
    "C64.3229141235352,176.98567199707 55.9244766235352,180.46875 46.09375,180.46875 C36.1979141235352,180.46875 "
    "27.7669258117676,176.98567199707 20.80078125,170.01953125 C13.8346347808838,163.05339050293 10.3515625,154.622406005859 "
    "10.3515625,144.7265625 C10.3515625,134.895843505859 13.8346347808838,126.497398376465 20.80078125,119.53125 "
    "C27.7669258117676,112.56510925293 36.1979141235352,109.08203125 46.09375,109.08203125 C55.9244766235352,109.08203125 "
    "64.3229141235352,112.56510925293 71.2890625,119.53125 C78.2552032470703,126.497398376465 81.73828125,134.895843505859 "
    "81.73828125,144.7265625 Z ";

// Sources

namespace {

// Outlines read from their path text, by that text: layouts load the same few
// symbols again and again (a font size change frees an element's glyph), and
// reading the text is most of a load. Symbols are loaded on the user-interface
// thread; the cache is per thread all the same, and starts over when full.
const TPathData& ParsedOutline(const QString& data)
{
    // References into the map survive rehashing, so the reference answered stays good until a
    // later call clears the full map; Load copies it at once.
    constexpr size_t kMaxOutlines = 512;
    thread_local std::unordered_map<QString, TPathData> outlines;
    auto known = outlines.find(data);
    if (known != outlines.end())
        return known->second;
    if (outlines.size() >= kMaxOutlines)
        outlines.clear();
    TPathData path;
    // The parse result is not checked: text that breaks off is cached with the entries read before
    // the break.
    path.SetData(data);
    return outlines.emplace(data, std::move(path)).first->second;
}

double FieldNumber(TODFFile& table, const char16_t* name)
{
    const TStructItem* item = table.GetStructOfName(QStringView(name));
    // A missing field or a non-finite value reads as 0.
    const double v = item ? item->GetDataValue() : 0.0;
    return std::isfinite(v) ? v : 0.0;
}

// The symbol table made active, or null when the file is missing or does not open.
std::unique_ptr<TODFObj> OpenTable(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return nullptr;
    auto table = std::make_unique<TODFObj>();
    table->SetFilename(fileName);
    table->SetActive(true);
    // A table that did not open shows as inactive or without a file object.
    if (!table->Active() || !table->ODF())
        return nullptr;
    return table;
}

// A design-unit length of the table in canvas units; 0 for a value that is no
// finite single after scaling.
float ToCanvasUnits(double value, float scale)
{
    // At 12 points a height of 245 design units gives 245 × 0.08 = 19.6.
    const double v = value * double(scale);
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max()) ? float(v) : 0.0f;
}

} // namespace

TTableSymbolSource::TTableSymbolSource(QString FileName)
    : FFileName(std::move(FileName))
{
}

int32_t TTableSymbolSource::SymbolCount() const
{
    auto table = OpenTable(FFileName);
    if (!table)
        return -1;
    // The count is capped at INT32_MAX so that it cannot turn negative and read as the failure
    // value -1.
    return int32_t(std::min<uint32_t>(table->ODF()->Reccount(), uint32_t(INT32_MAX)));
}

std::optional<TSymbolRecord> TTableSymbolSource::Symbol(int32_t Index) const
{
    auto table = OpenTable(FFileName);
    if (!table)
        return std::nullopt;
    TODFFile& odf = *table->ODF();
    if (Index < 1 || uint32_t(Index) > odf.Reccount())
        return std::nullopt;
    TSymbolRecord r;
    // The memo is fetched by record number; the numeric fields are read from the current record,
    // hence the Go before them.
    r.Data = GetMemoAnsiText(table.get(), Index, QStringLiteral("Data"));
    odf.Go(uint32_t(Index));
    r.Height = FieldNumber(odf, u"Height");
    r.Baseline = FieldNumber(odf, u"Baseline");
    return r;
}

int32_t TMemorySymbolSource::Add(TSymbolRecord Record)
{
    FRecords.push_back(std::move(Record));
    // The new size is the new record's 1-based number.
    return int32_t(FRecords.size());
}

std::optional<TSymbolRecord> TMemorySymbolSource::Symbol(int32_t Index) const
{
    if (Index < 1 || size_t(Index) > FRecords.size())
        return std::nullopt;
    return FRecords[size_t(Index) - 1];
}

namespace {

// The table at SymbolsFilePath, looked up at each call (the executable's
// folder may be set late, by tests among others). Opening the table is far
// dearer than the layout that asks for a symbol, so the records read stay
// known while the file is the same one: same path, existence, size and times.
class TDefaultSymbolSource final : public TSymbolSource {
public:
    int32_t SymbolCount() const override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const QString path = Refresh();
        // A failed count (-1) is kept as well, so a missing table is not opened again until its
        // stamp changes.
        if (!FCount)
            FCount = TTableSymbolSource(path).SymbolCount();
        return *FCount;
    }

    std::optional<TSymbolRecord> Symbol(int32_t Index) const override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const QString path = Refresh();
        auto known = FRecords.find(Index);
        if (known != FRecords.end())
            return known->second;
        // At 1024 records the whole map starts over; misses are kept too, as empty entries, so
        // asking again for an absent number does not reopen the table.
        if (FRecords.size() >= kMaxRecords)
            FRecords.clear();
        std::optional<TSymbolRecord> record = TTableSymbolSource(path).Symbol(Index);
        FRecords.emplace(Index, record);
        return record;
    }

private:
    static constexpr size_t kMaxRecords = 1024;

    struct TStamp {
        QString Path;
        bool Exists = false;
        qint64 Size = -1;
        qint64 Modified = 0;
        qint64 Changed = 0;
        friend bool operator==(const TStamp&, const TStamp&) = default;
    };

    // The table's path; what was known of it is forgotten when the file changed.
    QString Refresh() const
    {
        const QString path = SymbolsFilePath();
        const QFileInfo info(path);
        // A missing file has size -1 and zero times, so its appearing, or any change of path, size
        // or times, clears what was known.
        TStamp stamp { path, info.exists(), info.exists() ? info.size() : -1,
            info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0,
            info.exists() ? info.metadataChangeTime().toMSecsSinceEpoch() : 0 };
        if (!(stamp == FStamp)) {
            FStamp = std::move(stamp);
            FRecords.clear();
            FCount.reset();
        }
        return path;
    }

    mutable std::mutex FMutex;
    mutable TStamp FStamp;
    mutable std::unordered_map<int32_t, std::optional<TSymbolRecord>> FRecords;
    mutable std::optional<int32_t> FCount;
};

std::unique_ptr<TSymbolSource>& ReplacedSource()
{
    static std::unique_ptr<TSymbolSource> source;
    return source;
}

} // namespace

QString SymbolsFilePath() { return platform::CombinePath(platform::ExecutableFolder(), QStringLiteral("Symbols.oda")); }

const TSymbolSource& SymbolSource()
{
    // The default source is built once; a replaced source wins while one is set.
    static const TDefaultSymbolSource table;
    const auto& replaced = ReplacedSource();
    return replaced ? *replaced : static_cast<const TSymbolSource&>(table);
}

void SetSymbolSource(std::unique_ptr<TSymbolSource> Source) { ReplacedSource() = std::move(Source); }

// TSymbolObject

TSymbolObject::TSymbolObject(int32_t Index, float pointSize)
{
    Load(Index, pointSize, SymbolSource());
}

TSymbolObject::TSymbolObject(int32_t Index, float pointSize, const TSymbolSource& Source)
{
    Load(Index, pointSize, Source);
}

// At 12 points 12 × 96 / 72 = 16 and 16 / 200 = 0.08; at 10 points 13.33 rounds to 13, giving
// 0.065.
float TSymbolObject::ScaleForSize(float pointSize) { return float(Round(double(pointSize) * 96 / 72)) / 200.0f; }

void TSymbolObject::Load(int32_t Index, float pointSize, const TSymbolSource& Source)
{
    const float s = ScaleForSize(pointSize);
    std::optional<TSymbolRecord> record = Source.Symbol(Index);
    if (!record) {
        // Without a record, the built-in dot brings its own height and baseline along with its
        // outline.
        record = TSymbolRecord { QString::fromLatin1(kBuiltInSymbolData), kBuiltInSymbolHeight, kBuiltInSymbolBaseline };
    }
    // The cached outline stays unscaled; this copy is scaled in place and its bounds are taken
    // only afterwards.
    FPath = ParsedOutline(record->Data);
    FHeight = ToCanvasUnits(record->Height, s);
    FBaseline = ToCanvasUnits(record->Baseline, s);
    FPath.Scale(s, s);
    FBoundRect = FPath.GetBounds();
    FSize = pointSize;
}

QString TSymbolObject::GetSymbolData(int32_t Index) { return GetSymbolData(Index, SymbolSource()); }

QString TSymbolObject::GetSymbolData(int32_t Index, const TSymbolSource& Source)
{
    const std::optional<TSymbolRecord> record = Source.Symbol(Index);
    return record ? record->Data : QString::fromLatin1(kBuiltInSymbolData);
}

int32_t TSymbolObject::GetSymbolCount() { return GetSymbolCount(SymbolSource()); }

int32_t TSymbolObject::GetSymbolCount(const TSymbolSource& Source)
{
    const int32_t n = Source.SymbolCount();
    // A negative count, the source's failure value, counts the built-in dot as the one symbol; a
    // source with no records answers 0.
    return n < 0 ? 1 : n;
}

void TSymbolObject::AlignHorizonToZero()
{
    const float dx = -FBoundRect.Left;
    FPath.Translate(dx, 0);
    FBoundRect.Offset(dx, 0);
}

void TSymbolObject::AlignVerticalToZero()
{
    const float dy = -FBoundRect.Top;
    FPath.Translate(0, dy);
    FBoundRect.Offset(0, dy);
    FHeight = FBoundRect.Height();
}

void TSymbolObject::AlignOriginToZero()
{
    const float dx = -FBoundRect.Left;
    const float dy = -FBoundRect.Top;
    FPath.Translate(dx, dy);
    FBoundRect.Offset(dx, dy);
    FHeight = FBoundRect.Height();
}

void TSymbolObject::Draw(TCanvas& Canvas, TPointF Pt, TAlphaColor AColor, float Opacity) const
{
    const TMatrix saved = Canvas.Matrix();
    const TBrush savedFill = Canvas.Fill();
    // Pt is applied on top of the current matrix rather than replacing it.
    Canvas.MultiplyMatrix(TMatrix::CreateTranslation(Pt.X, Pt.Y));
    Canvas.Fill().Kind = TBrushKind::Solid;
    Canvas.Fill().Color = AColor;
    Canvas.FillPath(FPath, Opacity);
    Canvas.SetMatrix(saved);
    Canvas.Fill() = savedFill;
}

QByteArray TSymbolObject::GetPathDataBuffer(const TPathData& APath)
{
    const int32_t n = APath.Count();
    // The count is written in 16 bits, so larger paths are refused.
    if (n > 0xFFFF) {
        LogEquationRefusal(QStringLiteral("path buffer: too many points"), QString(), 0, n);
        return {};
    }
    QByteArray buf;
    // Each entry takes 12 bytes (kind, three padding zeros, two floats) after the 2-byte count.
    buf.reserve(qsizetype(12) * n + 2);
    TByteWriter w(buf);
    w.U16(uint16_t(n));
    for (const TPathPoint& e : APath.Entries()) {
        w.U8(uint8_t(e.Kind));
        w.Zeros(3);
        w.F32(e.Point.X);
        w.F32(e.Point.Y);
    }
    return buf;
}

std::unique_ptr<TSymbolObject> CreateSymbolObject(int32_t Index, float pointSize)
{
    return std::make_unique<TSymbolObject>(Index, pointSize);
}

std::unique_ptr<TPathData> CreateSymbolPath(int32_t Index, float pointSize)
{
    // A temporary symbol is loaded and only a copy of its scaled path is kept.
    const TSymbolObject symbol(Index, pointSize);
    return std::make_unique<TPathData>(symbol.Path());
}

} // namespace mirelo
