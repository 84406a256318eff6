#pragma once

// Script variables: local to one run, global to a scene, or shared by the
// application's scenes. Object values are weak references, so a variable never
// reaches an object that has been freed.

#include "engine/vx_weak.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TScriptMemory;
class TVXObjBase;

struct TVariableItem {
    TVariableItem() = default;
    ~TVariableItem();
    TVariableItem(const TVariableItem&) = delete;
    TVariableItem& operator=(const TVariableItem&) = delete;

    // Stores the text; in a list with a memory budget its bytes count against
    // it, and a text that does not fit is refused (false, the old text kept).
    bool SetText(const QString& text);

    QString Name;        // with its "$"
    uint8_t VarType = 0; // 2 Number, 3 String, 6 Object, 0 untyped
    double Value = 0;
    QString StValue;
    TVXObjRef ObjValue; // not owned

private:
    friend class TVariableList;
    // The budget of the list holding it, and what it took from it.
    TScriptMemory* FMemory = nullptr;
    int64_t FCharged = 0;
};

class TVariableList {
public:
    TVariableList();
    TVariableList(const TVariableList&) = delete;
    TVariableList& operator=(const TVariableList&) = delete;

    // Items added from now on count against memory (the scene's script
    // memory; it must outlive the list).
    void SetMemory(TScriptMemory* memory) { FMemory = memory; }
    TScriptMemory* Memory() const { return FMemory; }
    // Appends the item (taken over); gives it, or null for a null item.
    TVariableItem* Add(std::unique_ptr<TVariableItem> item);
    // Appends a new item with these fields and gives it.
    TVariableItem* AddVar(const QString& name, uint8_t type, double value = 0, const QString& st = {},
                          TVXObjBase* obj = nullptr);
    // The first item of that name, letter case ignored; a "$" is put in front
    // of a name without one. Null when none has it.
    TVariableItem* GetVar(const QString& name) const;
    // The item at a 0-based index, or null outside the list.
    TVariableItem* GetItem(int index) const;
    int Count() const { return int(FList.size()); }
    void FreeAll();
    // A number that changes whenever the list gains or loses items, never the
    // same for two lists and never 0: while it holds, an item found in the
    // list stays there.
    uint64_t Generation() const { return FGeneration; }

private:
    void Touch();

    std::vector<std::unique_ptr<TVariableItem>> FList;
    uint64_t FGeneration = 0;
    TScriptMemory* FMemory = nullptr;
};

// Where one name was last found (or not found) among three lists; it holds
// for as long as the same three lists are used and none of them has gained or
// lost an item since. Generations are never shared between lists and never 0,
// so comparing them alone tells both. Each compiled name keeps its own.
struct TVariableLookupCache {
    uint64_t Generations[3] = {};
    TVariableItem* Item = nullptr;
    bool Valid = false;
};

// The variable from the local list, else from the scene-global list, else from
// the application list; null when none has it. Any list may be null.
TVariableItem* FindVariable(const TVariableList* local, const TVariableList* global, const TVariableList* app,
                            const QString& name);
// The search behind the cached FindVariable below: searches and fills the cache.
TVariableItem* FindVariableFresh(const TVariableList* local, const TVariableList* global, const TVariableList* app,
                                 const QString& name, TVariableLookupCache& cache);

namespace detail {
inline uint64_t GenerationOf(const TVariableList* list) { return list ? list->Generation() : 0; }
} // namespace detail

// FindVariable through a cache kept by the caller (a compiled name): the lists
// are searched again only when one of them changed or the lists are others.
inline TVariableItem* FindVariable(const TVariableList* local, const TVariableList* global, const TVariableList* app,
                                   const QString& name, TVariableLookupCache& cache)
{
    if (cache.Valid && cache.Generations[0] == detail::GenerationOf(local) &&
        cache.Generations[1] == detail::GenerationOf(global) && cache.Generations[2] == detail::GenerationOf(app))
        return cache.Item;
    return FindVariableFresh(local, global, app, name, cache);
}

} // namespace mirelo
