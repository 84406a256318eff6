#pragma once

// Inside the table database: the keys an exact seek's binary search probes
// first, as fixed-size numbers in one small array, for searches that run from
// memory (odf_seek.cpp).
//
// Each key becomes a 64-bit number that sorts as the key does: the key's sort
// form (folded when the order ignores case) loses the prefix that the first
// and the last key share, and its next 7 bytes, padded with zero bytes, become
// the number's high bytes; its low byte says whether the key goes on beyond
// them. Key bytes are never zero, so two numbers that differ order their keys
// as the keys' bytes do, and two equal numbers with a low byte of 0 are two
// equal keys; otherwise the keys themselves decide (as they do for a key that
// lacks the prefix, in a table whose keys are out of order).
//
// Every search over positions 1..n probes the same positions first (n / 2,
// then n / 4 or 3n / 4, ...). The array holds the numbers of the probes of
// the first levels of that search tree (node 1 the root, node k's children
// 2k and 2k + 1), enough levels to leave about 32 positions below the last,
// at most 17 levels (1 MiB). A search compares the same probes in the same
// order as one that reads every key, so it ends where that one ends, whatever
// the order of the keys; it only reads the keys of its last few probes.

#include "odf/odf_index_keys.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo::odfkeys {

class TProbeTree {
public:
    // The nodes of a tree over count positions (node 0 is not used).
    static uint32_t NodesFor(uint32_t count);
    // The bytes of its array.
    static size_t BytesFor(uint32_t count) { return (size_t(NodesFor(count)) + 1) * sizeof(uint64_t); }

    // Fills nodes (BytesFor(count) bytes, kept by the caller while the tree is
    // used) with the numbers of the keys keyAt(position) that the search over
    // positions 1..count probes first, folding "a".."z" when fold. keyAt
    // only says where a key lies: the keys are read afterwards, each asked
    // for some probes ahead, as they lie spread over memory. The build takes
    // 20 bytes a node besides for a moment (at most 2.6 MiB), and raises
    // std::bad_alloc, leaving no tree, when they cannot be had.
    template<typename KeyAt>
    void Build(uint64_t* nodes, uint32_t count, KeyAt keyAt, bool fold);

    bool Built() const { return FNodes != nullptr; }
    bool Folds() const { return FFold; }
    uint32_t Count() const { return FCount; }
    uint32_t Nodes() const { return FLast; }

    // A sought text as the nodes compare it.
    struct TSought {
        uint64_t Number = 0;
        int32_t Fixed = 0; // not 0: every key with the prefix compares so to the text
    };
    TSought Sought(std::string_view sought) const;

    // The comparison of node's key with the sought text (negative, 0 or
    // positive, as the keys' comparison signs it), or kKeys when the keys
    // themselves must decide.
    static constexpr int32_t kKeys = INT32_MIN;
    int32_t Compare(size_t node, const TSought& sought) const
    {
        const uint64_t key = FNodes[node];
        if (key == kNoNumber)
            return kKeys;
        if (sought.Fixed != 0)
            return sought.Fixed;
        if (key != sought.Number)
            return key < sought.Number ? -1 : 1;
        return (key & 0xff) == 0 ? 0 : kKeys;
    }

    // Asks the processor for the nodes four levels below node (16 nodes in
    // a row, two cache lines), so that a search seldom waits for a node.
    void Prefetch(size_t node) const
    {
        if (16 * node <= FLast) {
            __builtin_prefetch(FNodes + 16 * node);
            __builtin_prefetch(FNodes + 16 * node + 8);
        }
    }

    // The number of a key: its bytes up to the first zero byte (or its end);
    // kNoNumber for a key without the prefix.
    static constexpr uint64_t kNoNumber = UINT64_MAX; // no key's: their low byte is 0 or 1
    uint64_t Number(std::string_view key) const;

private:
    char SortByte(char c) const { return FFold ? char(FoldByte(uint8_t(c))) : c; }
    // SortByte on each byte of a word.
    uint64_t SortWord(uint64_t word) const;
    void SetPrefix(std::string_view first, std::string_view last);
    // The position each node of the search over lo..hi probes, from node on,
    // the nodes listed in order of their positions.
    void SetPositions(uint64_t* nodes, size_t node, int64_t lo, int64_t hi, std::vector<uint32_t>& order) const;

    uint64_t* FNodes = nullptr;
    uint32_t FLast = 0; // the last node
    uint32_t FCount = 0;
    bool FFold = false;
    std::string FPrefix; // the sort form's bytes the first and the last key start with
    std::vector<uint64_t> FPrefixWords; // the same, 8 bytes to a word as they lie in memory, the last filled with zero
};

template<typename KeyAt>
void TProbeTree::Build(uint64_t* nodes, uint32_t count, KeyAt keyAt, bool fold)
{
    FNodes = nullptr; // not built until the numbers are all there
    FLast = NodesFor(count);
    FCount = count;
    FFold = fold;
    FPrefix.clear();
    if (count > 0)
        SetPrefix(keyAt(1), keyAt(count));
    // Each node's position, in the order of the positions; where its key
    // lies; then the keys' numbers.
    for (size_t node = 0; node <= FLast; ++node)
        nodes[node] = kNoNumber;
    std::vector<uint32_t> order;
    order.reserve(std::min<size_t>(FLast, count));
    SetPositions(nodes, 1, 1, count, order);
    std::vector<std::string_view> keys(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        keys[i] = keyAt(uint32_t(nodes[order[i]]));
    constexpr size_t kAhead = 32;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + kAhead < keys.size())
            __builtin_prefetch(keys[i + kAhead].data());
        nodes[order[i]] = Number(keys[i]);
    }
    FNodes = nodes;
}

} // namespace mirelo::odfkeys
