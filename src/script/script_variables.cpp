/*
 * Keeps script variables in lists, charges their bytes to an optional script memory budget, and
 * finds them by name without regard to letter case. Add forces a charge for a new item's fixed
 * overhead, name and text. SetText then takes or returns only the change in text size, and the
 * destructor returns whatever the item still holds. Each change to a list's items draws a fresh
 * generation from one shared counter, so a cached lookup stays valid until any of its three lists'
 * generations differs.
 */
#include "script/script_variables.h"

#include "script/script_memory.h"

#include <algorithm>
#include <atomic>

namespace mirelo {

namespace {

// What one variable holds besides its text.
constexpr int64_t kVariableOverhead = int64_t(sizeof(TVariableItem)) + 32;

int64_t TextBytes(const QString& text) { return int64_t(text.size()) * int64_t(sizeof(QChar)); }

} // namespace

TVariableItem::~TVariableItem()
{
    if (FMemory)
        FMemory->Give(FCharged);
}

bool TVariableItem::SetText(const QString& text)
{
    if (FMemory) {
        // The change is counted in UTF-16 units of two bytes each. Going from "ab" (4 bytes) to
        // "abcd" (8 bytes) gives grow = 4 to take, and going back gives -4 to return.
        const int64_t grow = TextBytes(text) - TextBytes(StValue);
        if (grow > 0 && !FMemory->Take(grow, "a variable's text"))
            return false;
        if (grow < 0)
            FMemory->Give(-grow);
        // FCharged follows growth and shrinkage alike, so the destructor returns exactly what this
        // item holds.
        FCharged += grow;
    }
    StValue = text;
    return true;
}

TVariableItem* TVariableList::Add(std::unique_ptr<TVariableItem> item)
{
    if (!item)
        return nullptr;
    if (FMemory && !item->FMemory) {
        // Taken whatever is left: a variable is always made; the next text or
        // declaration that does not fit is refused.
        item->FMemory = FMemory;
        item->FCharged = kVariableOverhead + TextBytes(item->Name) + TextBytes(item->StValue);
        // Force charges even beyond the budget, unlike Take, which may refuse.
        FMemory->Force(item->FCharged);
    }
    FList.push_back(std::move(item));
    Touch();
    return FList.back().get();
}

TVariableItem* TVariableList::AddVar(const QString& name, uint8_t type, double value, const QString& st,
                                     TVXObjBase* obj)
{
    auto item = std::make_unique<TVariableItem>();
    item->Name = name;
    item->VarType = type;
    item->Value = value;
    item->StValue = st;
    item->ObjValue = TVXObjRef(obj);
    return Add(std::move(item));
}

namespace {

bool IsAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// True when the two names are equal once upper-cased. Names in plain ASCII,
// nearly all of them, are compared in place; others are upper-cased whole,
// since a letter may grow when upper-cased.
bool SameUpperCased(QStringView a, QStringView b)
{
    auto slow = [&] { return a.toString().toUpper() == b.toString().toUpper(); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = a[i].unicode();
        const char16_t cb = b[i].unicode();
        // A non-ASCII character in either name sends the whole comparison to full upper-casing.
        if ((ca | cb) >= 0x80)
            return slow();
        if (AsciiUpper(ca) != AsciiUpper(cb))
            return IsAscii(a.mid(i)) && IsAscii(b.mid(i)) ? false : slow();
    }
    if (a.size() == b.size())
        return true;
    // Names of different length can still match after full upper-casing when a remainder is
    // non-ASCII.
    return IsAscii(a.mid(n)) && IsAscii(b.mid(n)) ? false : slow();
}

} // namespace

namespace {

std::atomic<uint64_t> NextGeneration {1};

} // namespace

TVariableList::TVariableList()
{
    FList.reserve(10);
    Touch();
}

void TVariableList::Touch()
{
    // The counter starts at 1, so a list's generation is never 0, the value GenerationOf uses for
    // a null list.
    FGeneration = NextGeneration.fetch_add(1, std::memory_order_relaxed);
}

void TVariableList::FreeAll()
{
    FList.clear();
    Touch();
}

TVariableItem* TVariableList::GetVar(const QString& name) const
{
    // A name without its "$" is compared with the names' text after theirs.
    const bool dollar = name.startsWith(u'$');
    for (const auto& item : FList) {
        const QStringView itemName(item->Name);
        // For a name without "$", such as "x", the item "$X" matches.
        if (dollar ? SameUpperCased(itemName, name)
                   : itemName.startsWith(u'$') && SameUpperCased(itemName.mid(1), name))
            return item.get();
    }
    return nullptr;
}

TVariableItem* TVariableList::GetItem(int index) const
{
    if (index < 0 || index >= int(FList.size()))
        return nullptr;
    return FList[size_t(index)].get();
}

TVariableItem* FindVariable(const TVariableList* local, const TVariableList* global, const TVariableList* app,
                            const QString& name)
{
    // The first list holding the name wins, so a local variable hides a global or application one
    // of the same name.
    for (const TVariableList* list : {local, global, app}) {
        if (!list)
            continue;
        if (TVariableItem* item = list->GetVar(name))
            return item;
    }
    return nullptr;
}

} // namespace mirelo

namespace mirelo {

TVariableItem* FindVariableFresh(const TVariableList* local, const TVariableList* global, const TVariableList* app,
                                 const QString& name, TVariableLookupCache& cache)
{
    // A miss is cached too, as a null Item, until a list changes.
    cache.Item = FindVariable(local, global, app, name);
    cache.Generations[0] = detail::GenerationOf(local);
    cache.Generations[1] = detail::GenerationOf(global);
    cache.Generations[2] = detail::GenerationOf(app);
    cache.Valid = true;
    return cache.Item;
}

} // namespace mirelo
