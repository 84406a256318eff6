/*
 * Keeps a path as a list of points, each tagged MoveTo, LineTo, CurveTo or Close. A cubic takes
 * three CurveTo entries (first control, second control, end), and a Close entry carries the
 * figure's start. Each building, editing or transforming method calls Changed, which drops the
 * QPainterPath that QtPath builds from the list on demand. Data writes the list as text with
 * absolute M, L, C and Z commands. SetData clears the path and runs TPathTextReader, which also
 * takes relative, shorthand and arc commands and turns each into those four kinds of entry.
 */
#include "platform/path_data.h"

#include "platform/exceptions.h"
#include "platform/log.h"
#include "platform/qt/qt_access.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mirelo {

namespace {

constexpr double kPi = 3.141592653589793;

using K = TPathPointKind;

// Rounds to a finite single: below the midpoint between the largest single
// and 2^128 (so the largest single, written with 15 digits, reads back).
bool IsFiniteSingle(double v) { return std::isfinite(v) && std::fabs(v) < 0x1.ffffffp127; }

} // namespace

TPathData::TPathData() = default;

// The cached Qt path stays behind; the copy builds its own the first time QtPath is called.
TPathData::TPathData(const TPathData& other)
    : FPoints(other.FPoints)
    , FStart(other.FStart)
{
}

TPathData& TPathData::operator=(const TPathData& other)
{
    // Self-assignment changes nothing; otherwise the cached Qt path, built for the old points, is
    // dropped.
    if (this != &other) {
        FPoints = other.FPoints;
        FStart = other.FStart;
        Changed();
    }
    return *this;
}

TPathData::TPathData(TPathData&& other) noexcept = default;
TPathData& TPathData::operator=(TPathData&& other) noexcept = default;
TPathData::~TPathData() = default;

void TPathData::Changed() { FImpl.reset(); }

// Building

void TPathData::MoveTo(TPointF p)
{
    FPoints.push_back({ K::MoveTo, p });
    FStart = p;
    Changed();
}

void TPathData::LineTo(TPointF p)
{
    FPoints.push_back({ K::LineTo, p });
    Changed();
}

void TPathData::QuadCurveTo(TPointF control, TPointF end)
{
    // Raises the quadratic to a cubic: each control lies two thirds of the way from an end towards
    // the quadratic control. From (0,0) with control (3,3) to (6,0), this gives (2,2) and (4,2).
    // On an empty path the curve starts at the origin.
    const TPointF from = LastPoint();
    const TPointF c1 { from.X + 2.0f / 3.0f * (control.X - from.X), from.Y + 2.0f / 3.0f * (control.Y - from.Y) };
    const TPointF c2 { end.X + 2.0f / 3.0f * (control.X - end.X), end.Y + 2.0f / 3.0f * (control.Y - end.Y) };
    CurveTo(c1, c2, end);
}

void TPathData::CurveTo(TPointF c1, TPointF c2, TPointF end)
{
    // A cubic is stored as three consecutive entries, which QtPath and Data read back as one
    // triple.
    FPoints.push_back({ K::CurveTo, c1 });
    FPoints.push_back({ K::CurveTo, c2 });
    FPoints.push_back({ K::CurveTo, end });
    Changed();
}

void TPathData::ClosePath()
{
    // Does nothing on an empty path. The Close entry carries the figure's start, so LastPoint
    // after it answers that start.
    if (FPoints.empty())
        return;
    FPoints.push_back({ K::Close, FStart });
    Changed();
}

void TPathData::AddRectangle(const TRectF& r)
{
    MoveTo({ r.Left, r.Top });
    LineTo({ r.Right, r.Top });
    LineTo({ r.Right, r.Bottom });
    LineTo({ r.Left, r.Bottom });
    ClosePath();
}

void TPathData::AddEllipse(const TRectF& r)
{
    const float cx = (r.Left + r.Right) / 2;
    const float cy = (r.Top + r.Bottom) / 2;
    const float rx = r.Width() / 2;
    const float ry = r.Height() / 2;
    // Handle length of a quarter circle of radius 1.
    const float k = float(4.0 / 3.0 * (std::sqrt(2.0) - 1.0));
    // Starts at the right end of the horizontal axis and runs through the bottom, left and top
    // points, one quarter cubic each. The handle length is about 0.5523 times the radius.
    MoveTo({ cx + rx, cy });
    CurveTo({ cx + rx, cy + k * ry }, { cx + k * rx, cy + ry }, { cx, cy + ry });
    CurveTo({ cx - k * rx, cy + ry }, { cx - rx, cy + k * ry }, { cx - rx, cy });
    CurveTo({ cx - rx, cy - k * ry }, { cx - k * rx, cy - ry }, { cx, cy - ry });
    CurveTo({ cx + k * rx, cy - ry }, { cx + rx, cy - k * ry }, { cx + rx, cy });
    ClosePath();
}

void TPathData::AddArc(TPointF centre, TPointF radius, float startAngle, float sweepAngle)
{
    if (!std::isfinite(centre.X) || !std::isfinite(centre.Y) || !std::isfinite(radius.X) || !std::isfinite(radius.Y)
        || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return;
    // Angles are in degrees. The sweep is clamped to one full turn either way, so a sweep of 720
    // draws 360.
    const double sweep = std::clamp(double(sweepAngle), -360.0, 360.0);
    // One cubic per started 90 degrees. A sweep of 100 gives n = 2, a step of 50 degrees and k =
    // 4/3·tan(12.5°) ≈ 0.2956. A sweep of 0 still gives one cubic, with all its points at the
    // start.
    const int n = std::max(1, int(std::ceil(std::fabs(sweep) / 90.0)));
    const double step = sweep / n * kPi / 180;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = double(startAngle) * kPi / 180;
    auto at = [&](double angle) {
        return TPointF { float(centre.X + radius.X * std::cos(angle)), float(centre.Y + radius.Y * std::sin(angle)) };
    };
    // After nothing, or after a Close, the arc begins a new figure; otherwise a line joins the
    // current end to the arc's start.
    if (FPoints.empty() || FPoints.back().Kind == K::Close)
        MoveTo(at(a));
    else
        LineTo(at(a));
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        // Each control lies k along the unit-circle tangent (−sin, cos) at its end, scaled by the
        // radii just like the points.
        const TPointF c1 { float(centre.X + radius.X * (std::cos(a) - k * std::sin(a))),
            float(centre.Y + radius.Y * (std::sin(a) + k * std::cos(a))) };
        const TPointF c2 { float(centre.X + radius.X * (std::cos(b) + k * std::sin(b))),
            float(centre.Y + radius.Y * (std::sin(b) - k * std::cos(b))) };
        CurveTo(c1, c2, at(b));
        a = b;
    }
}

void TPathData::Clear()
{
    FPoints.clear();
    FStart = {};
    Changed();
}

// Entries

const TPathPoint& TPathData::Points(int32_t index) const
{
    // Any index out of range, including every index on an empty path, throws EListError naming the
    // index.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FPoints[size_t(index)];
}

void TPathData::SetPoint(int32_t index, TPointF p)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FPoints[size_t(index)].Point = p;
    Changed();
}

TPointF TPathData::LastPoint() const { return FPoints.empty() ? TPointF {} : FPoints.back().Point; }

// Geometry

TRectF TPathData::GetBounds() const
{
    if (FPoints.empty())
        return {};
    // Starts from the first point, not the origin, so a path away from (0,0) gets tight bounds.
    // Control points count too, so a curve's box can be larger than the curve drawn. An empty path
    // gives a default-made rectangle.
    TRectF r { FPoints[0].Point.X, FPoints[0].Point.Y, FPoints[0].Point.X, FPoints[0].Point.Y };
    for (const TPathPoint& e : FPoints) {
        r.Left = std::min(r.Left, e.Point.X);
        r.Top = std::min(r.Top, e.Point.Y);
        r.Right = std::max(r.Right, e.Point.X);
        r.Bottom = std::max(r.Bottom, e.Point.Y);
    }
    return r;
}

void TPathData::Translate(float dx, float dy)
{
    for (TPathPoint& e : FPoints) {
        e.Point.X += dx;
        e.Point.Y += dy;
    }
    // The start moves with the points, so a later ClosePath closes to where the figure now begins.
    FStart.X += dx;
    FStart.Y += dy;
    Changed();
}

void TPathData::Scale(float sx, float sy)
{
    for (TPathPoint& e : FPoints) {
        e.Point.X *= sx;
        e.Point.Y *= sy;
    }
    FStart.X *= sx;
    FStart.Y *= sy;
    Changed();
}

void TPathData::ApplyMatrix(const TMatrix& m)
{
    // Map uses the matrix's affine part; mapping a cubic's control points under it maps the whole
    // curve.
    for (TPathPoint& e : FPoints)
        e.Point = m.Map(e.Point);
    FStart = m.Map(FStart);
    Changed();
}

void TPathData::FitToRect(const TRectF& r)
{
    const TRectF b = GetBounds();
    // Does nothing for an empty path, or for one with no width or height, which would divide by
    // zero.
    if (FPoints.empty() || b.Width() <= 0 || b.Height() <= 0)
        return;
    // Bounds (10,10)–(30,20) fitted to (0,0)–(100,100) give sx = 100/20 = 5 and sy = 100/10 = 10.
    // The path is moved to the origin, scaled, then moved to the rectangle's corner.
    const float sx = r.Width() / b.Width();
    const float sy = r.Height() / b.Height();
    Translate(-b.Left, -b.Top);
    Scale(sx, sy);
    Translate(r.Left, r.Top);
}

// The Qt path

const TPathData::TImpl& TPathData::QtPath() const
{
    // Built once and kept until Changed drops it. The reference answered stays valid only until
    // the path next changes, is assigned or is destroyed.
    if (FImpl)
        return *FImpl;
    FImpl = std::make_unique<TImpl>();
    QPainterPath& path = FImpl->Path;
    const size_t n = FPoints.size();
    for (size_t i = 0; i < n; ++i) {
        const TPathPoint& e = FPoints[i];
        switch (e.Kind) {
        case K::MoveTo:
            path.moveTo(e.Point.X, e.Point.Y);
            break;
        case K::LineTo:
            path.lineTo(e.Point.X, e.Point.Y);
            break;
        case K::CurveTo:
            // A complete triple becomes one cubic, and the loop skips its other two entries.
            if (i + 2 < n && FPoints[i + 1].Kind == K::CurveTo && FPoints[i + 2].Kind == K::CurveTo) {
                path.cubicTo(e.Point.ToQt(), FPoints[i + 1].Point.ToQt(), FPoints[i + 2].Point.ToQt());
                i += 2;
            } else {
                path.lineTo(e.Point.X, e.Point.Y); // a cubic cut short: its points as lines
            }
            break;
        case K::Close:
            path.closeSubpath();
            break;
        }
    }
    return *FImpl;
}

// Path text: writing

QString TPathData::FormatNumber(double value)
{
    // Zero, negative zero, infinities and NaN are all written as 0.
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    char buf[64];
    // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const bool negative = s[0] == '-';
    const size_t first = negative ? 1 : 0;
    const size_t e = s.find('e');
    std::string digits;
    // Collects the digits alone, without sign or decimal point, and then the power of ten.
    for (size_t i = first; i < e; ++i)
        if (s[i] != '.')
            digits += s[i];
    int exponent = std::stoi(s.substr(e + 1));
    // Trailing zeros go, but at least one digit stays: 1234.5 leaves 12345 with exponent 3.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    // Powers below −5, or from 15 up, are written as mantissa and exponent, with a capital E and
    // no plus sign: 1e15 gives 1E15, and 1.5e-7 gives 1.5E-7.
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // Small numbers are padded after the point: 0.00001 (exponent −5) gives 0.00001, and 0.1f
        // gives 0.100000001490116.
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        const size_t intDigits = size_t(exponent) + 1;
        // Whole numbers are padded with zeros: 100 (digits 1, exponent 2) gives 100. Otherwise the
        // point goes after exponent + 1 digits, so 1234.5 stays 1234.5.
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString TPathData::Data() const
{
    QString out;
    auto point = [&](TPointF p) {
        out += FormatNumber(double(p.X));
        out += QLatin1Char(',');
        out += FormatNumber(double(p.Y));
        out += QLatin1Char(' ');
    };
    const size_t n = FPoints.size();
    for (size_t i = 0; i < n; ++i) {
        const TPathPoint& e = FPoints[i];
        switch (e.Kind) {
        case K::MoveTo:
            out += QLatin1Char('M');
            point(e.Point);
            break;
        case K::LineTo:
            out += QLatin1Char('L');
            point(e.Point);
            break;
        case K::CurveTo:
            if (i + 2 < n && FPoints[i + 1].Kind == K::CurveTo && FPoints[i + 2].Kind == K::CurveTo) {
                out += QLatin1Char('C');
                point(e.Point);
                point(FPoints[i + 1].Point);
                point(FPoints[i + 2].Point);
                i += 2;
            } else {
                out += QLatin1Char('L'); // a cubic cut short: its points as lines
                point(e.Point);
            }
            break;
        case K::Close:
            out += QStringLiteral("Z ");
            break;
        }
    }
    return out;
}

// Path text: reading

namespace {

// Reads path text into a TPathData one command at a time. It tracks the pen, the figure's start
// and the last control point, which relative and shorthand commands need, and it stops at the
// first error.
class TPathTextReader {
public:
    TPathTextReader(const QString& text, TPathData& path)
        : FText(text)
        , FPath(path)
    {
    }

    bool Read()
    {
        QChar command;
        while (true) {
            SkipSeparators();
            if (FPos >= FText.size())
                return true;
            const QChar c = FText[FPos];
            // A letter that is not a command, or a number where a command should be, is refused.
            if (!IsCommand(c))
                return Fail(c.isLetter() ? "unknown command" : "number without a command");
            command = c;
            ++FPos;
            if (command == u'Z' || command == u'z') {
                FPath.ClosePath();
                // FLast becomes Z so that an S or T right after it does not reflect a control from
                // the closed figure.
                FCurrent = FStart; // the pen is back at the figure's start
                FLast = 'Z';
                continue;
            }
            // One or more argument groups; pairs after M are lines.
            if (!ReadGroup(command))
                return false;
            // Further pairs after a move are lines, relative after m: "m 1 1 2 2" moves to (1,1)
            // and then draws a line to (3,3).
            if (command == u'M')
                command = u'L';
            else if (command == u'm')
                command = u'l';
            // A command repeats for as long as the next token starts like a number.
            while (NumberFollows())
                if (!ReadGroup(command))
                    return false;
        }
    }

private:
    static bool IsCommand(QChar c)
    {
        switch (c.unicode()) {
        case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'C': case 'c':
        case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a': case 'Z': case 'z':
            return true;
        default:
            return false;
        }
    }

    static bool IsSeparator(QChar c) { return c == u' ' || c == u',' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

    void SkipSeparators()
    {
        while (FPos < FText.size() && IsSeparator(FText[FPos]))
            ++FPos;
    }

    bool NumberFollows()
    {
        SkipSeparators();
        if (FPos >= FText.size())
            return false;
        const char16_t c = FText[FPos].unicode();
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }

    // sign? digits* ("." digits*)? (("e"|"E") sign? digits+)?, with at least
    // one digit before the exponent; finite in single precision.
    bool Number(double& v)
    {
        SkipSeparators();
        const qsizetype start = FPos;
        std::string token;
        auto at = [&](qsizetype i) -> char16_t { return i < FText.size() ? FText[i].unicode() : 0; };
        qsizetype i = FPos;
        // A plus sign is dropped, because std::from_chars does not accept one.
        if (at(i) == '+' || at(i) == '-') {
            if (at(i) == '-')
                token += '-';
            ++i;
        }
        int digits = 0;
        // The digit scans stop at the first other character, so "1-2" reads as 1 then −2, and
        // "1.5.5" reads as 1.5 then .5, without separators.
        while (at(i) >= '0' && at(i) <= '9') {
            token += char(at(i++));
            ++digits;
        }
        if (at(i) == '.') {
            token += '.';
            ++i;
            while (at(i) >= '0' && at(i) <= '9') {
                token += char(at(i++));
                ++digits;
            }
        }
        // A sign or point with no digit is refused, and the offset is set back to where the number
        // began.
        if (digits == 0) {
            FPos = start;
            return Fail("malformed number");
        }
        // An exponent is taken only when digits follow it; otherwise the e is left unread.
        if (at(i) == 'e' || at(i) == 'E') {
            qsizetype j = i + 1;
            std::string exp = "e";
            if (at(j) == '+' || at(j) == '-')
                exp += char(at(j++));
            int expDigits = 0;
            while (at(j) >= '0' && at(j) <= '9') {
                exp += char(at(j++));
                ++expDigits;
            }
            if (expDigits > 0) {
                token += exp;
                i = j;
            }
        }
        const auto res = std::from_chars(token.data(), token.data() + token.size(), v);
        // A value from_chars cannot represent, or one past what a single can hold, is refused at
        // the number's start.
        if (res.ec != std::errc() || !IsFiniteSingle(v)) {
            FPos = start;
            return Fail("number out of range");
        }
        FPos = i;
        return true;
    }

    bool Pair(TPointF& p, bool relative)
    {
        double x = 0, y = 0;
        if (!Number(x) || !Number(y))
            return false;
        return Point(x, y, relative, p);
    }

    bool Point(double x, double y, bool relative, TPointF& p)
    {
        // Relative values add the pen. The sum is checked again, since two values that each fit a
        // single can add past its range, such as 3e38 plus 3e38.
        if (relative) {
            x += double(FCurrent.X);
            y += double(FCurrent.Y);
        }
        if (!IsFiniteSingle(x) || !IsFiniteSingle(y))
            return Fail("number out of range");
        p = { float(x), float(y) };
        return true;
    }

    bool ReadGroup(QChar command)
    {
        const bool rel = command.isLower();
        const char c = char(command.toUpper().unicode());
        TPointF p, c1, c2;
        switch (c) {
        case 'M':
            if (!Pair(p, rel))
                return false;
            FPath.MoveTo(p);
            FStart = p;
            break;
        case 'L':
            if (!Pair(p, rel))
                return false;
            FPath.LineTo(p);
            break;
        case 'H': {
            double x = 0;
            if (!Number(x) || !Point(x, rel ? 0.0 : double(FCurrent.Y), rel, p))
                return false;
            if (!rel)
                p.Y = FCurrent.Y;
            FPath.LineTo(p);
            break;
        }
        case 'V': {
            double y = 0;
            if (!Number(y) || !Point(rel ? 0.0 : double(FCurrent.X), y, rel, p))
                return false;
            if (!rel)
                p.X = FCurrent.X;
            FPath.LineTo(p);
            break;
        }
        case 'C':
            if (!Pair(c1, rel) || !Pair(c2, rel) || !Pair(p, rel))
                return false;
            FPath.CurveTo(c1, c2, p);
            // FControl keeps the second control, in absolute terms, for a following S.
            FControl = c2;
            break;
        case 'S':
            // After C or S, the first control mirrors the last one through the pen: after C 0,0
            // 10,0 10,10 it is (10,20). Otherwise it is the pen itself.
            c1 = (FLast == 'C' || FLast == 'S') ? Reflect(FControl) : FCurrent;
            if (!Pair(c2, rel) || !Pair(p, rel))
                return false;
            FPath.CurveTo(c1, c2, p);
            FControl = c2;
            break;
        case 'Q':
            if (!Pair(c1, rel) || !Pair(p, rel))
                return false;
            FPath.QuadCurveTo(c1, p);
            FControl = c1;
            break;
        case 'T':
            c1 = (FLast == 'Q' || FLast == 'T') ? Reflect(FControl) : FCurrent;
            if (!Pair(p, rel))
                return false;
            FPath.QuadCurveTo(c1, p);
            FControl = c1;
            break;
        case 'A': {
            double rx = 0, ry = 0, rotation = 0;
            bool large = false, sweep = false;
            // Reads the radii, the x-axis rotation in degrees, the large-arc flag, the sweep flag,
            // and then the end point.
            if (!Number(rx) || !Number(ry) || !Number(rotation) || !Flag(large) || !Flag(sweep) || !Pair(p, rel))
                return false;
            if (!Arc(rx, ry, rotation, large, sweep, p))
                return false;
            break;
        }
        default:
            return Fail("unknown command");
        }
        FLast = c;
        FCurrent = p;
        return true;
    }

    // An arc flag: one character, 0 or 1.
    bool Flag(bool& flag)
    {
        SkipSeparators();
        // A flag needs no separator after it: "1110 10" reads the flags 1 and 1, then the point
        // (10,10).
        if (FPos < FText.size() && (FText[FPos] == u'0' || FText[FPos] == u'1')) {
            flag = FText[FPos++] == u'1';
            return true;
        }
        return Fail("malformed arc flag");
    }

    // An elliptic arc from the pen to p (radii, x-axis rotation in degrees and
    // the two flags as SVG has them), as cubics of at most 90 degrees each;
    // radii too small to reach p grow until they do. No radius gives a line,
    // an arc to the pen itself nothing.
    bool Arc(double rx, double ry, double rotation, bool large, bool sweep, TPointF p)
    {
        // Converts the end points to a centre and angles, then cuts the sweep into cubics. From
        // (0,0) to (10,0) with radii 5, no rotation and flags 0 and 1: x1p = −5, y1p = 0, lambda =
        // 1, and the centre is (5,0). Then theta = π, and delta = −π is turned to π by the sweep
        // flag, giving two quarter cubics with k ≈ 0.5523.
        const double x1 = FCurrent.X, y1 = FCurrent.Y, x2 = p.X, y2 = p.Y;
        if (x1 == x2 && y1 == y2)
            return true;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        if (rx == 0 || ry == 0) {
            FPath.LineTo(p);
            return true;
        }
        const double phi = rotation * kPi / 180;
        const double cs = std::cos(phi), sn = std::sin(phi);
        const double dx2 = (x1 - x2) / 2, dy2 = (y1 - y2) / 2;
        const double x1p = cs * dx2 + sn * dy2;
        const double y1p = -sn * dx2 + cs * dy2;
        const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
        // A lambda above 1 means the ellipse cannot reach both ends. Both radii then grow by
        // sqrt(lambda), which brings the numerator below to about zero and puts the centre on the
        // chord's midpoint.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
        const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
        // The max keeps a rounding error below zero from taking the root of a negative number.
        double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
        if (large == sweep)
            coef = -coef;
        const double cxp = coef * rx * y1p / ry;
        const double cyp = -coef * ry * x1p / rx;
        const double cx = cs * cxp - sn * cyp + (x1 + x2) / 2;
        const double cy = sn * cxp + cs * cyp + (y1 + y2) / 2;
        const double theta = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
        double delta = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx) - theta;
        // delta is made negative without the sweep flag and positive with it, by adding or
        // removing a full turn.
        if (!sweep && delta > 0)
            delta -= 2 * kPi;
        else if (sweep && delta < 0)
            delta += 2 * kPi;
        if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy))
            return Fail("number out of range");
        // One cubic per 90 degrees, at most four. The 1e-9 keeps an exact half turn at 2 cubics
        // rather than 3 after rounding.
        const int n = std::clamp(int(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)), 1, 4);
        const double step = delta / n;
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        auto at = [&](double t, double& x, double& y) {
            x = cx + rx * cs * std::cos(t) - ry * sn * std::sin(t);
            y = cy + rx * sn * std::cos(t) + ry * cs * std::sin(t);
        };
        auto tangent = [&](double t, double& x, double& y) {
            x = -rx * cs * std::sin(t) - ry * sn * std::cos(t);
            y = -rx * sn * std::sin(t) + ry * cs * std::cos(t);
        };
        std::vector<TPointF> points;
        for (int i = 0; i < n; ++i) {
            const double a = theta + step * i, b = a + step;
            double ax, ay, bx, by, tax, tay, tbx, tby;
            at(a, ax, ay);
            at(b, bx, by);
            tangent(a, tax, tay);
            tangent(b, tbx, tby);
            // The last end is set to the given point exactly, so the next command starts where the
            // text said.
            if (i == n - 1) {
                bx = x2;
                by = y2;
            }
            // Each control lies k along the tangent from its end; the tangent is the derivative of
            // the point on the ellipse.
            const double xs[] = { ax + k * tax, bx - k * tbx, bx };
            const double ys[] = { ay + k * tay, by - k * tby, by };
            for (int j = 0; j < 3; ++j) {
                if (!IsFiniteSingle(xs[j]) || !IsFiniteSingle(ys[j]))
                    return Fail("number out of range");
                points.push_back({ float(xs[j]), float(ys[j]) });
            }
        }
        // Curves are added only after every point has been checked, so a refused arc adds none of
        // them.
        for (size_t i = 0; i < points.size(); i += 3)
            FPath.CurveTo(points[i], points[i + 1], points[i + 2]);
        return true;
    }

    TPointF Reflect(TPointF control) const
    {
        return { 2 * FCurrent.X - control.X, 2 * FCurrent.Y - control.Y };
    }

    bool Fail(const char* what)
    {
        // Logs the offset where reading stopped and the text's length, then answers false so that
        // callers can return it directly.
        qCWarning(lcPlatform).noquote() << QStringLiteral("refused: path text: %1 (memory, offset %2, count %3)")
                                               .arg(QLatin1String(what))
                                               .arg(FPos)
                                               .arg(FText.size());
        return false;
    }

    // Held as a reference; the reader lives only inside SetData, and the text outlives it there.
    const QString& FText;
    TPathData& FPath;
    qsizetype FPos = 0;
    TPointF FCurrent; // the pen
    TPointF FStart; // start of the open figure
    TPointF FControl; // last control point, for S and T
    char FLast = 0; // the last command read, as a capital
};

} // namespace

bool TPathData::SetData(const QString& text)
{
    // Clears first. On a refusal the answer is false, and the path keeps the entries read before
    // the error.
    Clear();
    TPathTextReader reader(text, *this);
    return reader.Read();
}

} // namespace mirelo
