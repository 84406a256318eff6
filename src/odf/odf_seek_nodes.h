#pragma once

// Inside the table database: the keys the binary searches of a table met at
// the top of their search tree, kept between searches (odf_seek.cpp). Every
// search over positions 1..n probes the same positions first (n / 2, then n / 4
// or 3n / 4, ...), so the keys there are read once and then compared in memory;
// only the deeper probes read records. The keys are kept while the order, the
// table's bytes and the index's entries stay as they were.

#include "odf/odf_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo {

struct TODFFile::TSeekNodes {
    // Levels of the search tree kept (8,191 keys at most), and the bytes the
    // kept keys may take in all.
    static constexpr int kLevels = 13;
    static constexpr size_t kNodes = size_t(1) << kLevels; // node 1 is the root, node k's children 2k and 2k + 1
    static constexpr size_t kMaxKeyBytes = size_t(1) << 20;

    // What the keys were read under.
    struct TStamp {
        const void* Index = nullptr; // the active index, with its serial number
        uint64_t IndexSerial = 0;
        uint64_t IndexChanges = 0;
        uint64_t TableChanges = 0;
        uint32_t Count = 0;   // Reccount
        uint32_t Records = 0; // the header's record count
        const TStructItem* Field = nullptr;
        bool operator==(const TStamp&) const = default;
    };

    struct TNode {
        uint32_t Offset = 0;
        uint16_t Length = 0;
        bool Kept = false;
    };

    TStamp Stamp;
    std::vector<TNode> Nodes = std::vector<TNode>(kNodes);
    std::string Keys; // the kept keys' bytes, one after another
    // A probed record, read without moving the table there.
    std::vector<uint8_t> Record;

    // The order the searches run over, as SearchOrder gave it for the index
    // of serial OrderSerial (0: not known yet).
    TSearchOrder Order;
    uint64_t OrderSerial = 0;
    const void* OrderIndex = nullptr;

    // Forgets every key unless they were read under stamp.
    void Check(const TStamp& stamp)
    {
        if (stamp == Stamp)
            return;
        Stamp = stamp;
        std::fill(Nodes.begin(), Nodes.end(), TNode {});
        Keys.clear();
    }
    bool Has(size_t node) const { return node < kNodes && Nodes[node].Kept; }
    std::string_view Key(size_t node) const
    {
        return std::string_view(Keys).substr(Nodes[node].Offset, Nodes[node].Length);
    }
    void Keep(size_t node, std::string_view key)
    {
        if (node >= kNodes || key.size() > UINT16_MAX || Keys.size() + key.size() > kMaxKeyBytes)
            return;
        Nodes[node] = { uint32_t(Keys.size()), uint16_t(key.size()), true };
        Keys.append(key);
    }
};

} // namespace mirelo
