#include "symbol_table/symbol_table.h"

#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "odf/odf_types.h"
#include "platform/files.h"

#include <QFile>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace mirelo::tools {

namespace {

// Design units: 200 to the em, y down. A line of text is about 235 high.

struct TPt {
    double X, Y;
};

// One entry of an outline as the fittings count them: a move, a line, a
// cubic (its two control points and its end) or the close.
struct TEntry {
    char Kind; // 'M', 'L', 'C', 'Z'
    TPt C1 {}, C2 {}, End {};
};

// An outline entry by entry. A fitting moves whole entries (a cubic with its
// control points), so an entry that joins a moved part to one that stays is
// always a line.
class TShape {
public:
    TShape& M(double x, double y) { return Add({ 'M', {}, {}, { x, y } }); }
    TShape& L(double x, double y) { return Add({ 'L', {}, {}, { x, y } }); }
    TShape& C(double x1, double y1, double x2, double y2, double x, double y)
    {
        return Add({ 'C', { x1, y1 }, { x2, y2 }, { x, y } });
    }
    // A circular arc about (cx, cy) of radius r from angle a0 to a1 (degrees,
    // 0 toward +x, growing toward +y), as one cubic; keep it within 90 degrees.
    TShape& Arc(double cx, double cy, double r, double a0, double a1)
    {
        const double rad = std::numbers::pi / 180;
        const double k = 4.0 / 3.0 * std::tan((a1 - a0) * rad / 4);
        const double s0 = std::sin(a0 * rad), c0 = std::cos(a0 * rad);
        const double s1 = std::sin(a1 * rad), c1 = std::cos(a1 * rad);
        return C(cx + r * (c0 - k * s0), cy + r * (s0 + k * c0), cx + r * (c1 + k * s1), cy + r * (s1 - k * c1),
                 cx + r * c1, cy + r * s1);
    }
    TShape& Z() { return Add({ 'Z' }); }
    TShape& Append(const TShape& more)
    {
        FEntries.insert(FEntries.end(), more.FEntries.begin(), more.FEntries.end());
        return *this;
    }

    const std::vector<TEntry>& Entries() const { return FEntries; }

    // Every point moved by f.
    TShape Mapped(const std::function<TPt(TPt)>& f) const
    {
        TShape out;
        for (TEntry e : FEntries) {
            if (e.Kind != 'Z') {
                e.End = f(e.End);
                if (e.Kind == 'C') {
                    e.C1 = f(e.C1);
                    e.C2 = f(e.C2);
                }
            }
            out.FEntries.push_back(e);
        }
        return out;
    }

    // The same closed figure started one entry later: entry k + 1 becomes
    // entry k and the first point the last. Entry 1 must be a line, which
    // the close then draws.
    TShape StartedAtNext() const
    {
        TShape out;
        const std::vector<TEntry>& e = FEntries;
        out.M(e[1].End.X, e[1].End.Y);
        for (size_t i = 2; i + 1 < e.size(); ++i)
            out.FEntries.push_back(e[i]);
        out.L(e[0].End.X, e[0].End.Y);
        return out.Z();
    }

    QString Text() const
    {
        QString t;
        for (const TEntry& e : FEntries) {
            switch (e.Kind) {
            case 'M':
            case 'L':
                t += QStringLiteral("%1%2,%3 ").arg(QChar::fromLatin1(e.Kind), N(e.End.X), N(e.End.Y));
                break;
            case 'C':
                t += QStringLiteral("C%1,%2 %3,%4 %5,%6 ")
                         .arg(N(e.C1.X), N(e.C1.Y), N(e.C2.X), N(e.C2.Y), N(e.End.X), N(e.End.Y));
                break;
            default:
                t += QStringLiteral("Z ");
            }
        }
        return t.trimmed();
    }

private:
    static QString N(double v) { return QString::number(std::abs(v) < 1e-9 ? 0.0 : v, 'g', 7); }
    TShape& Add(const TEntry& e)
    {
        FEntries.push_back(e);
        return *this;
    }

    std::vector<TEntry> FEntries;
};

struct TDrawn {
    TShape Outline;
    double Height;
    double Baseline;
};

// A closed polygon through the points (entry 0 the first), one entry each.
TShape Polygon(std::initializer_list<TPt> points)
{
    TShape o;
    bool first = true;
    for (const TPt& p : points) {
        if (first)
            o.M(p.X, p.Y);
        else
            o.L(p.X, p.Y);
        first = false;
    }
    return o.Z();
}

TShape MirroredX(const TShape& s, double width)
{
    return s.Mapped([width](TPt p) { return TPt { width - p.X, p.Y }; });
}

// The radical, 250 high: entry 0 is the top of the little tick (an index
// stands on its height), 1 the inner corner of the stem, 2 to 5 the bar (3
// and 4 its right end, 3 on the top edge), 6 and 7 the stem's end on the
// bottom edge; 8 and 9, the tick's outer side, stay.
TDrawn Radical()
{
    return { Polygon({ { 20, 128 }, { 50, 200 }, { 96, 0 }, { 130, 0 }, { 130, 12 }, { 105, 12 }, { 60, 250 },
                       { 50, 250 }, { 6, 158 }, { 0, 148 } }),
             250, 200 };
}

// The summation sign, 250 high (a line of text and a little more, so that
// limits keep close to it): entry 0 and 15 to 25 move with the top (16 on the
// top edge), 3 to 13 with the bottom (12 on the bottom edge); 1 and 2 (the
// point) and 14 (the notch) stay in the middle.
TDrawn Summation()
{
    return { Polygon({ { 48, 22 },                                                                 // 0
                       { 112, 121 }, { 112, 129 },                                                 // 1, 2: the point
                       { 42, 228 }, { 100, 228 }, { 166, 228 }, { 178, 196 }, { 190, 196 },        // 3-7
                       { 194, 250 }, { 140, 250 }, { 90, 250 }, { 40, 250 }, { 8, 250 }, { 0, 250 }, // 8-13
                       { 80, 125 },                                                                // 14: the notch
                       { 0, 0 }, { 50, 0 }, { 116, 0 }, { 184, 0 }, { 190, 58 }, { 178, 58 },       // 15-20
                       { 166, 22 }, { 134, 22 }, { 100, 22 }, { 76, 22 }, { 58, 22 } }),            // 21-25
             250, 200 };
}

// The product sign, 250 high, its top fixed: entries 6 to 17 (the right leg,
// 11 on the bottom edge) and 20 to 31 (the left leg) move with the bottom.
// The legs' moving points sit low, so that a sign squeezed to a low line
// keeps its legs under the bar.
TDrawn Product()
{
    return { Polygon({ { 24, 20 }, { 0, 20 }, { 0, 0 }, { 220, 0 }, { 220, 20 }, { 196, 20 },         // 0-5
                       { 196, 200 }, { 196, 212 }, { 196, 224 }, { 196, 236 }, { 210, 246 }, { 210, 250 }, // 6-11
                       { 154, 250 }, { 154, 246 }, { 168, 236 }, { 168, 224 }, { 168, 212 }, { 168, 200 }, // 12-17
                       { 168, 20 }, { 52, 20 },                                                            // 18, 19
                       { 52, 200 }, { 52, 212 }, { 52, 224 }, { 52, 236 }, { 66, 246 }, { 66, 250 },       // 20-25
                       { 10, 250 }, { 10, 246 }, { 24, 236 }, { 24, 224 }, { 24, 212 }, { 24, 200 } }),    // 26-31
             250, 200 };
}

// The integral sign, 240 high, point-symmetric about (55, 120): entries 1 to
// 12 (the upper hook, 3 its highest point) move with the top, 14 to 25 (the
// lower hook, 16 its lowest) with the bottom; 0 and 13 stay in the middle of
// the stem. The stem between them is straight, 16 wide and leaning as the
// hooks do, so that the fitting only makes it longer or shorter.
TDrawn Integral()
{
    TShape top;
    top.L(54, 64)                            // 1: the stem's left side
        .C(57, 38, 63, 14, 76, 4)            // 2
        .C(80, 1, 84, 0, 88, 0)              // 3: the top
        .C(100, 0, 108, 6, 108, 16)          // 4: the ball
        .C(108, 25, 101, 31, 94, 31)         // 5
        .C(87, 31, 82, 26, 82, 20)           // 6
        .L(81, 17)                           // 7: under the hook
        .C(78, 15, 75, 18, 74, 24)           // 8
        .L(73.5, 32)                         // 9: the stem's right side
        .L(72.25, 42)                        // 10
        .L(71, 52)                           // 11
        .L(70, 64);                          // 12
    // 0, the upper half, 13, then the upper half turned about the middle
    // (entry 1 + k turns into entry 14 + k).
    const TShape lower = top.Mapped([](TPt p) { return TPt { 110 - p.X, 240 - p.Y }; });
    TShape s;
    s.M(47, 120);
    s.Append(top);
    s.L(63, 120);
    s.Append(lower);
    return { s.Z(), 240, 190 };
}

// Intersection and union as characters stand on the baseline (200) and are
// 140 high; as operators the fittings stretch their legs.
//
// Intersection, its top fixed: entries 5, 6 and 12, 13 (the feet of the
// legs, 5 on the bottom edge) move with the bottom.
TDrawn Intersection()
{
    TShape o;
    const double r = 80, inner = 60, cx = 80, cy = 140;
    o.M(0, 140).Arc(cx, cy, r, 180, 225).Arc(cx, cy, r, 225, 270).Arc(cx, cy, r, 270, 315).Arc(cx, cy, r, 315, 360);
    o.L(160, 200).L(140, 200).L(140, 140);
    o.Arc(cx, cy, inner, 0, -45).Arc(cx, cy, inner, -45, -90).Arc(cx, cy, inner, -90, -135).Arc(cx, cy, inner, -135, -180);
    o.L(20, 200).L(0, 200).Z();
    return { o, 245, 201 };
}

// Union, its bottom fixed: entries 0, 1 and 7, 8 (the tops of the legs, 0 on
// the top edge) move with the top.
TDrawn Union()
{
    TShape o;
    const double r = 80, inner = 60, cx = 80, cy = 120;
    o.M(0, 60).L(20, 60).L(20, 120);
    o.Arc(cx, cy, inner, 180, 135).Arc(cx, cy, inner, 135, 90).Arc(cx, cy, inner, 90, 45).Arc(cx, cy, inner, 45, 0);
    o.L(140, 60).L(160, 60).L(160, 120);
    o.Arc(cx, cy, r, 0, 45).Arc(cx, cy, r, 45, 90).Arc(cx, cy, r, 90, 135).Arc(cx, cy, r, 135, 180);
    o.Z();
    return { o, 245, 201 };
}

// Parentheses and angle brackets are stretched as a whole.
TDrawn ParenLeft()
{
    TShape o;
    o.M(64, 0).C(20, 40, 4, 100, 4, 150).C(4, 200, 20, 260, 64, 300).L(70, 294);
    o.C(36, 250, 22, 200, 22, 150).C(22, 100, 36, 50, 70, 6).Z();
    return { o, 300, 240 };
}

TDrawn AngleLeft()
{
    return { Polygon({ { 50, 0 }, { 62, 6 }, { 18, 150 }, { 62, 294 }, { 50, 300 }, { 2, 150 } }), 300, 240 };
}

// "[", 240 high: entries 0, 1 and 6 to 8 move with the bottom (0 on the
// bottom edge).
TDrawn BracketLeft()
{
    return { Polygon({ { 0, 240 }, { 0, 224 }, { 0, 0 }, { 56, 0 }, { 56, 16 }, { 18, 16 }, { 18, 224 }, { 56, 224 },
                       { 56, 240 } }),
             240, 190 };
}

// "]": entries 2 to 5 move with the bottom (2 on the bottom edge).
TDrawn BracketRight()
{
    return { Polygon({ { 0, 0 }, { 56, 0 }, { 56, 240 }, { 0, 240 }, { 0, 224 }, { 38, 224 }, { 38, 16 }, { 0, 16 } }),
             240, 190 };
}

// The braces are 240 high with the point in the middle (y 120). Their arms
// are straight between the curled ends and the point, and the fittings
// lengthen (or shorten) exactly those straight parts: every moved group sits
// beyond y 44 from its end, every group that stays within 12 of the middle.
//
// "}": entries 0 to 3 (the inner notch) and 15 to 19 (the point) stay; 4 to
// 14 (the lower arm, 10 the lowest) move with the bottom, 20 to 28 (the upper
// arm, 24 the highest) with the top.
TShape BraceRightShape()
{
    TShape o;
    o.M(28, 108).L(37, 119).L(37, 121).L(28, 132);                   // 0-3: the notch
    o.L(28, 196).L(28, 198).L(28, 200).L(28, 202)                    // 4-7: the lower arm's inner side
        .C(28, 220, 18, 228, 0, 228)                                 // 8: its curl
        .L(0, 234).L(0, 240)                                         // 9, 10: its end
        .C(26, 240, 42, 228, 42, 202)                                // 11
        .L(42, 200).L(42, 198).L(42, 196);                           // 12-14: its outer side
    o.L(42, 132).C(42, 126, 54, 121, 64, 120).C(54, 119, 42, 114, 42, 108).L(42, 106).L(42, 104); // 15-19
    o.L(42, 44).L(42, 42).L(42, 40)                                  // 20-22: the upper arm's outer side
        .C(42, 12, 26, 0, 2, 0)                                      // 23
        .L(0, 0).L(0, 12)                                            // 24, 25: its end
        .C(18, 12, 28, 20, 28, 38)                                   // 26: its curl
        .L(28, 40).L(28, 44);                                        // 27, 28
    return o.Z();
}

// "{", the same figure turned over: entries 0 to 2 (the notch) and 14 to 17
// (the point) stay; 3 to 13 (the upper arm, 9 the highest) move with the top,
// 18 to 28 (the lower arm, 23 the lowest) with the bottom.
TShape BraceLeftShape()
{
    TShape o;
    o.M(36, 132).L(27, 120).L(36, 108);                              // 0-2: the notch
    o.L(36, 44).L(36, 42).L(36, 40)                                  // 3-5: the upper arm's inner side
        .C(36, 20, 46, 12, 64, 12)                                   // 6: its curl
        .L(64, 8).L(64, 4).L(64, 0)                                  // 7-9: its end
        .C(38, 0, 22, 12, 22, 38)                                    // 10
        .L(22, 40).L(22, 42).L(22, 44);                              // 11-13: its outer side
    o.L(22, 108).C(22, 114, 10, 119, 0, 120).C(10, 121, 22, 126, 22, 132).L(22, 134); // 14-17: the point
    o.L(22, 196).L(22, 198).L(22, 200).L(22, 202)                    // 18-21: the lower arm's outer side
        .C(22, 228, 38, 240, 62, 240)                                // 22
        .L(64, 240).L(64, 234).L(64, 228)                            // 23-25: its end
        .C(46, 228, 36, 220, 36, 202)                                // 26: its curl
        .L(36, 200).L(36, 196);                                      // 27, 28
    return o.Z();
}

TDrawn BraceLeft() { return { BraceLeftShape(), 240, 190 }; }
TDrawn BraceRight() { return { BraceRightShape(), 240, 190 }; }

// The horizontal brace under an expression: "}" turned a quarter so that its
// point looks down and started one entry later, so that entries 0 to 2 and 28
// (the notch) and 14 to 18 (the point) stay, 3 to 13 move with the left end
// (9 the leftmost point) and 19 to 27 with the right end (23 the rightmost).
TDrawn HorizontalBrace()
{
    const TShape turned = BraceRightShape().Mapped([](TPt p) { return TPt { 240 - p.Y, p.X }; });
    return { turned.StartedAtNext(), 64, 64 };
}

// Arrows, drawn on the middle of a text line so that they also serve as
// characters: 21 points right (entries 1 and 2 the tail's end), 22 left (the
// same), 23 both ways (entries 0 to 11 and 24 the right half, 5 its tip; 12
// to 23 the left half).
TDrawn ArrowRight()
{
    return { Polygon({ { 170, 122 }, { 0, 122 }, { 0, 138 }, { 170, 138 }, { 160, 164 }, { 240, 130 }, { 160, 96 } }),
             245, 201 };
}

TDrawn ArrowLeft()
{
    return { Polygon({ { 70, 122 }, { 240, 122 }, { 240, 138 }, { 70, 138 }, { 80, 164 }, { 0, 130 }, { 80, 96 } }),
             245, 201 };
}

TDrawn ArrowBoth()
{
    return { Polygon({ { 170, 122 }, { 160, 96 }, { 185, 105 }, { 205, 114 }, { 222, 122 }, { 240, 130 },   // 0-5
                       { 222, 138 }, { 205, 146 }, { 185, 155 }, { 160, 164 }, { 170, 138 }, { 120, 138 }, // 6-11
                       { 70, 138 }, { 80, 164 }, { 55, 155 }, { 35, 146 }, { 18, 138 }, { 0, 130 },        // 12-17
                       { 18, 122 }, { 35, 114 }, { 55, 105 }, { 80, 96 }, { 70, 122 }, { 120, 122 },        // 18-23
                       { 150, 122 } }),                                                                    // 24
             245, 201 };
}

TDrawn ArrowUp()
{
    return { Polygon({ { 52, 84 }, { 52, 240 }, { 68, 240 }, { 68, 84 }, { 100, 96 }, { 60, 20 }, { 20, 96 } }), 245,
             201 };
}

TDrawn ArrowDown()
{
    return { Polygon({ { 52, 176 }, { 52, 20 }, { 68, 20 }, { 68, 176 }, { 100, 164 }, { 60, 240 }, { 20, 164 } }),
             245, 201 };
}

// The bar over an expression: entries 1 and 2 its right end.
TDrawn Bar() { return { Polygon({ { 0, 0 }, { 200, 0 }, { 200, 10 }, { 0, 10 } }), 10, 10 }; }

// The angle mark: entry 1 the right end and 2 its inner corner, 5 the left
// end and 4 its inner corner.
TDrawn Angle()
{
    return { Polygon({ { 100, 0 }, { 200, 60 }, { 184, 60 }, { 100, 16 }, { 16, 60 }, { 0, 60 } }), 60, 60 };
}

TDrawn ArrowHead() { return { Polygon({ { 0, 0 }, { 70, 35 }, { 0, 70 }, { 14, 35 } }), 70, 70 }; }

const std::map<int32_t, std::function<TDrawn()>>& Drawn()
{
    static const std::map<int32_t, std::function<TDrawn()>> table = {
        { sym::ArrowRight, ArrowRight },
        { sym::ArrowLeft, ArrowLeft },
        { sym::ArrowBoth, ArrowBoth },
        { sym::ArrowUp, ArrowUp },
        { sym::ArrowDown, ArrowDown },
        { sym::Bar, Bar },
        { sym::Angle, Angle },
        { sym::ArrowHead, ArrowHead },
        { sym::BraceLeft, BraceLeft },
        { sym::BraceRight, BraceRight },
        { sym::HorizontalBrace, HorizontalBrace },
        { sym::Intersection, Intersection },
        { sym::Union, Union },
        { sym::Radical, Radical },
        { sym::Summation, Summation },
        { sym::Product, Product },
        { sym::Integral, Integral },
        { sym::ParenLeft, ParenLeft },
        { sym::ParenRight, [] { return TDrawn { MirroredX(ParenLeft().Outline, 74), 300, 240 }; } },
        { sym::BracketLeft, BracketLeft },
        { sym::BracketRight, BracketRight },
        { sym::AngleLeft, AngleLeft },
        { sym::AngleRight, [] { return TDrawn { MirroredX(AngleLeft().Outline, 64), 300, 240 }; } },
    };
    return table;
}

} // namespace

bool IsDrawnSymbol(int32_t number) { return Drawn().contains(number); }

TSymbolRecord SymbolTableRecord(int32_t number)
{
    const auto& table = Drawn();
    const auto it = table.find(number);
    if (it == table.end())
        return { QString::fromLatin1(kBuiltInSymbolData), kBuiltInSymbolHeight, kBuiltInSymbolBaseline };
    const TDrawn d = it->second();
    return { d.Outline.Text(), d.Height, d.Baseline };
}

std::vector<TSymbolRecord> SymbolTableRecords()
{
    std::vector<TSymbolRecord> records;
    for (int32_t n = 1; n <= kSymbolTableSize; ++n)
        records.push_back(SymbolTableRecord(n));
    return records;
}

bool WriteSymbolTable(const QString& path, QString& error)
{
    platform::TTempFolder work(QStringLiteral("mirelo-symbols"));
    if (!work.Valid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    try {
        auto fields = std::make_unique<TODFStructure>();
        fields->Add(odfMemo, QStringLiteral("Data"), 0, 0);
        fields->Add(odfDouble, QStringLiteral("Height"), 0, 2);
        fields->Add(odfDouble, QStringLiteral("Baseline"), 0, 2);
        fields->UpdatePosition();
        auto table = TODFFile::CreateNew(work.FilePath(QStringLiteral("symbols.odf")), std::move(fields));
        if (!table) {
            error = QStringLiteral("the table cannot be made");
            return false;
        }
        for (const TSymbolRecord& record : SymbolTableRecords()) {
            const QByteArray data = record.Data.toLatin1();
            if (!table->AppendBlank() || table->SaveToMemo(u"Data", data.constData(), uint32_t(data.size()), 1) < 0) {
                error = QStringLiteral("a record cannot be written");
                return false;
            }
            table->Setfe(u"Height", record.Height);
            table->Setfe(u"Baseline", record.Baseline);
        }
        QFile::remove(path);
        if (!table->CreateArchive(path)) {
            error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
    // A data file the program reads, whoever runs it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace mirelo::tools
