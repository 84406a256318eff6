#pragma once

// The whole layout of an equation as text lines (every base point, box,
// region and bounds rectangle), and a comparison that allows for rounding.

#include "equation/equation.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace mirelo::test {

inline QString LayoutNum(float v) { return QString::number(double(v), 'g', 9); }

inline QString LayoutRect(const TRectF& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(LayoutNum(r.Left), LayoutNum(r.Top), LayoutNum(r.Right), LayoutNum(r.Bottom));
}

inline void SnapshotRow(const TEquation& row, QStringList& out, bool optional = false);

inline void SnapshotItem(const TEquationItem& item, QStringList& out)
{
    out << QStringLiteral("item %1 at %2 %3 rect %4")
               .arg(item.ItemStyle())
               .arg(LayoutNum(item.BasePoint().X), LayoutNum(item.BasePoint().Y), LayoutRect(item.Rect()));
    // An empty row after the first of an element other than a fraction (a
    // script, a limit, an index) is not shown: its region is whatever a
    // layout where it stands last left, which only depends on how often that
    // happened; what depends on it shows in the element's box.
    const bool fraction = item.ItemStyle() == eqFraction || item.ItemStyle() == eqFractionEx;
    for (int32_t i = 0; i < item.Count(); ++i)
        SnapshotRow(*item.GetItem(i), out, i > 0 && !fraction && item.GetItem(i)->Count() == 0);
}

// Lines of rows that are not shown start with "~".
inline void SnapshotRow(const TEquation& row, QStringList& out, bool optional)
{
    out << QStringLiteral("%5row at %1 %2 region %3 bounds %4")
               .arg(LayoutNum(row.BasePoint().X), LayoutNum(row.BasePoint().Y), LayoutRect(row.Region()),
                   LayoutRect(row.BoundsRect()), optional ? QStringLiteral("~") : QString());
    for (int32_t i = 0; i < row.Count(); ++i)
        SnapshotItem(*row.GetItem(i), out);
}

// Every base point, box, region and bounds rectangle of the tree, one line each.
inline QStringList Snapshot(const TEquation& e)
{
    QStringList out;
    SnapshotRow(e, out);
    return out;
}

// Lines equal but for numbers, which may differ by rounding (a row moved as a
// whole adds its offset once where a new layout adds it element by element).
inline ::testing::AssertionResult SameLayout(const QStringList& expected, const QStringList& actual)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "line counts " << expected.size() << " and " << actual.size();
    static const QRegularExpression number(QStringLiteral("-?[0-9][0-9.e+-]*|-?inf|nan"));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (actual[i].startsWith(u'~'))
            continue;
        QString a = expected[i], b = actual[i];
        QStringList na, nb;
        for (auto m = number.globalMatch(a); m.hasNext();)
            na << m.next().captured();
        for (auto m = number.globalMatch(b); m.hasNext();)
            nb << m.next().captured();
        a.replace(number, QStringLiteral("#"));
        b.replace(number, QStringLiteral("#"));
        bool close = a == b && na.size() == nb.size();
        for (qsizetype k = 0; close && k < na.size(); ++k) {
            const double x = na[k].toDouble(), y = nb[k].toDouble();
            close = x == y || std::fabs(x - y) <= 2e-3 * std::max(1.0, std::fabs(x));
        }
        if (!close)
            return ::testing::AssertionFailure() << "line " << i << ":\n  " << expected[i].toStdString() << "\n  "
                                                 << actual[i].toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace mirelo::test
