#pragma once

// TDataStringList: a list of strings in which every item also carries a signed
// 32-bit integer. Items keep insertion order until Sort or ExchangeItems moves
// them; nothing keeps the list sorted on its own. Strings compare through the
// locale's collation, with or without regard to letter case (CaseSensitive).
//
// The list owns its items and never hands an item object out: callers see only
// strings and integers, addressed by 0-based index.

#include "platform/component.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

// One entry: a text and a number, empty and 0 when created.
class TDataStringItem : public TObject {
public:
    QString valueString;
    int32_t valueData = 0;
};

class TDataStringList : public TObject {
public:
    // An empty, case-insensitive list.
    TDataStringList() = default;
    ~TDataStringList() override = default;

    int32_t Count() const { return int32_t(List.size()); }
    int32_t GetCount() const { return Count(); }

    void Clear();
    // Appends an item with the string and data 0.
    void Add(const QString& s);
    void AddData(const QString& st, int32_t data);
    // Removes the item; an index outside 0..Count-1 does nothing.
    void Delete(int32_t Index);

    // The string of an item; empty outside the range, where the setter does nothing.
    QString GetItems(int32_t Index) const;
    void SetItems(int32_t Index, const QString& Value);
    // The integer of an item; 0 outside the range, where the setter does nothing.
    int32_t GetData(int32_t Index) const;
    void SetData(int32_t Index, int32_t Value);

    // Swaps the strings and the integers of two items. Raises EListError
    // "List index out of bounds (n)" for an index outside the range.
    void ExchangeItems(int32_t Index1, int32_t Index2);

    // Index of the first item whose string compares equal, else -1 (linear).
    int32_t IndexOf(const QString& st) const;
    bool Contains(const QString& S) const { return IndexOf(S) != -1; }
    // Binary search of a list sorted by the same comparison. True when an equal
    // item exists; Index is then the first equal item, otherwise the place where
    // S would go to keep the order (Count when it sorts after every item).
    bool Find(const QString& S, int32_t& Index) const;
    // Sorts the items by their strings (quicksort; not stable).
    void Sort();

    // Empties the list; when Source is a TDataStringList, copies its
    // CaseSensitive and, in order, its strings and integers. Assigning a list
    // to itself leaves it unchanged.
    void Assign(const TObject* Source);

    // All strings, joined by CR LF, with no line break after the last one.
    // Empty items before the first non-empty one leave no trace.
    QString GetText() const;
    QString Text() const { return GetText(); }
    // Replaces the items by the lines of the value (a line ends at CR, LF or
    // CR LF; a final line break adds no empty line), each with data 0.
    void SetText(const QString& Value);

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

private:
    bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < Count(); }
    int CompareStrings(const QString& a, const QString& b) const;
    void QuickSort(int32_t L, int32_t R);

    std::vector<std::unique_ptr<TDataStringItem>> List;
    bool FCaseSensitive = false;
};

} // namespace mirelo
