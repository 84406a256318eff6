/*
 * Stores each item as an owned heap object in a vector, so Delete and Sort move pointers while
 * ExchangeItems swaps contents. Every string comparison goes through CompareStrings with the
 * current CaseSensitive, which ties IndexOf, Find and Sort to one ordering. Find is only
 * meaningful on a list sorted under that same setting. Out-of-range indexes are ignored by the
 * accessors, whereas ExchangeItems throws.
 */
#include "base/data_string_list.h"

#include "platform/exceptions.h"
#include "platform/locale_services.h"

#include <utility>

namespace mirelo {

void TDataStringList::Clear() { List.clear(); }

void TDataStringList::Add(const QString& s) { AddData(s, 0); }

void TDataStringList::AddData(const QString& st, int32_t data)
{
    auto item = std::make_unique<TDataStringItem>();
    item->valueString = st;
    item->valueData = data;
    List.push_back(std::move(item));
}

void TDataStringList::Delete(int32_t Index)
{
    if (ValidIndex(Index))
        List.erase(List.begin() + Index);
}

QString TDataStringList::GetItems(int32_t Index) const
{
    return ValidIndex(Index) ? List[size_t(Index)]->valueString : QString();
}

void TDataStringList::SetItems(int32_t Index, const QString& Value)
{
    if (ValidIndex(Index))
        List[size_t(Index)]->valueString = Value;
}

int32_t TDataStringList::GetData(int32_t Index) const { return ValidIndex(Index) ? List[size_t(Index)]->valueData : 0; }

void TDataStringList::SetData(int32_t Index, int32_t Value)
{
    if (ValidIndex(Index))
        List[size_t(Index)]->valueData = Value;
}

void TDataStringList::ExchangeItems(int32_t Index1, int32_t Index2)
{
    // Both indexes are checked before anything is touched, so a bad second index leaves the first
    // item unchanged.
    for (int32_t index : { Index1, Index2 }) {
        if (!ValidIndex(index))
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
    TDataStringItem& a = *List[size_t(Index1)];
    TDataStringItem& b = *List[size_t(Index2)];
    std::swap(a.valueString, b.valueString);
    std::swap(a.valueData, b.valueData);
}

int TDataStringList::CompareStrings(const QString& a, const QString& b) const
{
    return platform::CompareStrings(a, b, FCaseSensitive);
}

int32_t TDataStringList::IndexOf(const QString& st) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        if (CompareStrings(List[size_t(i)]->valueString, st) == 0)
            return i;
    }
    return -1;
}

bool TDataStringList::Find(const QString& S, int32_t& Index) const
{
    bool found = false;
    int32_t lo = 0;
    int32_t hi = Count() - 1;
    while (hi >= lo) {
        int32_t mid = lo + (hi - lo) / 2;
        int c = CompareStrings(List[size_t(mid)]->valueString, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    Index = lo;
    return found;
}

void TDataStringList::Sort()
{
    if (Count() > 1)
        QuickSort(0, Count() - 1);
}

// The pivot is addressed by index and follows its content when it is exchanged.
// The scans are also held inside L..R: with a consistent comparison the pivot
// stops them first, so the bounds only matter if the collation misbehaves.
void TDataStringList::QuickSort(int32_t L, int32_t R)
{
    auto less = [this](int32_t i, int32_t j) { return CompareStrings(List[size_t(i)]->valueString, List[size_t(j)]->valueString); };
    int32_t I;
    do {
        I = L;
        int32_t J = R;
        int32_t P = L + (R - L) / 2;
        do {
            while (I < R && less(I, P) < 0)
                ++I;
            while (J > L && less(J, P) > 0)
                --J;
            if (I <= J) {
                if (I != J)
                    std::swap(List[size_t(I)], List[size_t(J)]);
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        // Only the left part is sorted by recursion; the right part is taken by the outer loop
        // with L = I, which saves one call per partition.
        if (L < J)
            QuickSort(L, J);
        L = I;
    } while (I < R);
}

void TDataStringList::Assign(const TObject* Source)
{
    // Without this check, Clear would empty the source before it is copied.
    if (Source == this)
        return;
    // Clearing comes before the type check, so a null or foreign Source leaves an empty list.
    Clear();
    const auto* other = dynamic_cast<const TDataStringList*>(Source);
    if (!other)
        return;
    FCaseSensitive = other->FCaseSensitive;
    List.reserve(other->List.size());
    for (const auto& item : other->List)
        AddData(item->valueString, item->valueData);
}

QString TDataStringList::GetText() const
{
    QString text;
    for (const auto& item : List) {
        if (text.isEmpty()) {
            text = item->valueString;
        } else {
            text += QLatin1String("\r\n");
            text += item->valueString;
        }
    }
    return text;
}

void TDataStringList::SetText(const QString& Value)
{
    Clear();
    const qsizetype n = Value.size();
    qsizetype p = 0;
    while (p < n) {
        qsizetype start = p;
        while (p < n && Value[p] != u'\r' && Value[p] != u'\n')
            ++p;
        Add(Value.mid(start, p - start));
        // At most one CR and then one LF are consumed per line, so a CR LF LF b gives a, an empty
        // item and b, and an empty value gives no items.
        if (p < n && Value[p] == u'\r')
            ++p;
        if (p < n && Value[p] == u'\n')
            ++p;
    }
}

} // namespace mirelo
