#pragma once

// Symbol outlines: mathematical symbols that are no letters of a font
// (integral signs, radicals, fences, arrows, braces, marks, bullets) are filled
// vector outlines kept in a symbol table, one record per symbol. TSymbolObject
// loads one symbol by its number, scales it to a point size and fills it on a
// canvas.
//
// Where the outlines come from is a TSymbolSource. The program's source is the
// table "Symbols.oda" in the executable's folder, opened anew for every
// symbol (nothing is cached); tests and tools set an in-memory source with
// SetSymbolSource. A missing table, one that does not open, or a symbol
// number outside 1..record count gives the built-in dot.
//
// Units: outlines, heights and baselines are stored in design units; a symbol
// object holds them in canvas units, s = Round(pointSize × 96 / 72) / 200 per
// design unit (0.08 at 12 points).

#include "platform/path_data.h"
#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo {

class TCanvas;

// One record of a symbol table, in design units.
struct TSymbolRecord {
    QString Data; // the outline as path text (platform/path_data.h)
    double Height = 0;
    double Baseline = 0; // from the symbol's top down to its baseline
};

// The built-in dot, in design units: a move, eight cubics and a close (26
// path entries; ten as an editable path, where a cubic is one entry), height
// 245, baseline 201.
extern const char* const kBuiltInSymbolData;
inline constexpr double kBuiltInSymbolHeight = 245;
inline constexpr double kBuiltInSymbolBaseline = 201;

class TSymbolSource {
public:
    virtual ~TSymbolSource() = default;
    // The number of symbols; -1 when the table is missing or does not open.
    virtual int32_t SymbolCount() const = 0;
    // Symbol Index (1-based); nothing when the table is missing, does not
    // open or has no record Index.
    virtual std::optional<TSymbolRecord> Symbol(int32_t Index) const = 0;
};

// Reads a symbol table through the table component: record N holds symbol N
// in the memo "Data" (8-bit text) and the numeric fields "Height" and
// "Baseline". Every call opens and closes the table.
class TTableSymbolSource final : public TSymbolSource {
public:
    explicit TTableSymbolSource(QString FileName);
    const QString& FileName() const { return FFileName; }
    int32_t SymbolCount() const override;
    std::optional<TSymbolRecord> Symbol(int32_t Index) const override;

private:
    QString FFileName;
};

// Symbols held in memory: symbol N is the N-th record added.
class TMemorySymbolSource final : public TSymbolSource {
public:
    TMemorySymbolSource() = default;
    explicit TMemorySymbolSource(std::vector<TSymbolRecord> Records)
        : FRecords(std::move(Records))
    {
    }
    // Adds the next symbol and answers its number.
    int32_t Add(TSymbolRecord Record);
    int32_t SymbolCount() const override { return int32_t(FRecords.size()); }
    std::optional<TSymbolRecord> Symbol(int32_t Index) const override;

private:
    std::vector<TSymbolRecord> FRecords;
};

// The executable's folder joined with "Symbols.oda".
QString SymbolsFilePath();
// The source every symbol object reads unless it is given one: the table at
// SymbolsFilePath (looked up anew at every call) until SetSymbolSource
// replaces it.
const TSymbolSource& SymbolSource();
// Replaces the process's source; null goes back to the table at
// SymbolsFilePath. For tests and tools; runs on the UI thread only.
void SetSymbolSource(std::unique_ptr<TSymbolSource> Source);

// Sets a source for the life of a scope, then goes back to the table.
class TScopedSymbolSource {
public:
    explicit TScopedSymbolSource(std::unique_ptr<TSymbolSource> Source) { SetSymbolSource(std::move(Source)); }
    ~TScopedSymbolSource() { SetSymbolSource(nullptr); }
    TScopedSymbolSource(const TScopedSymbolSource&) = delete;
    TScopedSymbolSource& operator=(const TScopedSymbolSource&) = delete;
};

class TSymbolObject {
public:
    // Loads symbol Index at pointSize from the process's source (SymbolSource()).
    TSymbolObject(int32_t Index, float pointSize);
    TSymbolObject(int32_t Index, float pointSize, const TSymbolSource& Source);

    // The outline in canvas units.
    const TPathData& Path() const { return FPath; }
    float Width() const { return FBoundRect.Width(); }
    float Height() const { return FHeight; }
    float Baseline() const { return FBaseline; }
    const TRectF& BoundRect() const { return FBoundRect; }
    float Size() const { return FSize; }

    // Moves the outline so that its bounds start at x = 0 / y = 0 / both.
    // The vertical ones set Height to the height of the bounds; Baseline stays.
    void AlignHorizonToZero();
    void AlignVerticalToZero();
    void AlignOriginToZero();

    // Fills the outline in AColor at Opacity (0..1), moved by Pt in the
    // canvas's current coordinates; the canvas's matrix and fill are restored.
    void Draw(TCanvas& Canvas, TPointF Pt, TAlphaColor AColor, float Opacity) const;

    // Design units to canvas units at a point size: Round(pointSize × 96 / 72) / 200.
    static float ScaleForSize(float pointSize);
    // The unscaled path text of symbol Index, or the built-in dot's.
    static QString GetSymbolData(int32_t Index);
    static QString GetSymbolData(int32_t Index, const TSymbolSource& Source);
    // The number of symbols; 1 when the table is missing or does not open.
    static int32_t GetSymbolCount();
    static int32_t GetSymbolCount(const TSymbolSource& Source);
    // The entries as a zero-filled block of 12 × n + 2 bytes: a 16-bit count
    // n, then per entry its kind in the first byte (move 0, line 1, curve 2,
    // close 3), three zero bytes, X and Y as single-precision floats; all
    // little-endian. Empty (and one log line) for more than 65535 entries.
    static QByteArray GetPathDataBuffer(const TPathData& APath);

private:
    void Load(int32_t Index, float pointSize, const TSymbolSource& Source);

    TPathData FPath;
    float FSize = 0;
    float FHeight = 0;
    float FBaseline = 0;
    TRectF FBoundRect;
};

// A new symbol object from the process's source; the caller owns it.
std::unique_ptr<TSymbolObject> CreateSymbolObject(int32_t Index, float pointSize);
// A copy of the scaled outline of symbol Index from the process's source.
std::unique_ptr<TPathData> CreateSymbolPath(int32_t Index, float pointSize);

} // namespace mirelo
