#pragma once

// TEditorPages: the pages that page mode cuts from the laid-out lines, each
// starting at a line (AtLine) and a text index (Index).

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TEditorInfo;

class TPageItem {
public:
    TPageItem(uint32_t FrLine, int32_t AIndex)
        : AtLine(FrLine)
        , Index(AIndex)
    {
    }
    // The page's first line; 32 bits wide, so that a document of more than
    // 65,535 lines pages to its end.
    uint32_t AtLine = 0;
    int32_t Index = 0;
};

class TEditorPages {
public:
    explicit TEditorPages(TEditorInfo* AInfo)
        : EditorInfo(AInfo)
    {
    }

    int32_t Count() const { return int32_t(FList.size()); }
    // Null outside the list.
    TPageItem* Pages(int32_t Index) const
    {
        return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
    }
    TPageItem* operator[](int32_t Index) const { return Pages(Index); }
    void Add(std::unique_ptr<TPageItem> Page) { FList.push_back(std::move(Page)); }
    void Delete(int32_t Index)
    {
        if (Index >= 0 && Index < Count())
            FList.erase(FList.begin() + Index);
    }
    void Clear() { FList.clear(); }

    TEditorInfo* EditorInfo;

private:
    std::vector<std::unique_ptr<TPageItem>> FList;
};

} // namespace mirelo
