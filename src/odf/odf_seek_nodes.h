#pragma once

// Inside the table database: the keys the binary searches of a table met at
// the top of their search tree, kept between searches (odf_seek.cpp). Every
// search over positions 1..n probes the same positions first (n / 2, then n / 4
// or 3n / 4, ...), so the keys there are read once and then compared in memory;
// only the deeper probes read records. The keys are kept while the order, the
// table's bytes and the index's entries stay as they were.
//
// Deep probes land on records spread over the whole table, one page read
// each. Once the searches under one stamp have probed more records than one
// pass over the index and the table costs (about a 256th of the positions),
// that pass reads every key into memory (AllKeys, at most kMaxAllKeysBytes):
// the searches after it compare in memory only, in large pages where the
// system has them. The pass also keeps the probe tree of the search
// (odf_probe_tree.h, at most 1 MiB, within the same bound): the first levels
// of every search compare numbers in one small array, and only the last few
// probes read keys from the records.

#include "odf/odf_file.h"
#include "odf/odf_index_keys.h"
#include "odf/odf_probe_tree.h"
#include "platform/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

    // Every position's key: the record number of each position (empty when
    // positions are record numbers) and the records the file holds whole, as
    // they lie in it.
    static constexpr uint32_t kPassProbes = 2048;
    static constexpr size_t kMaxAllKeysBytes = size_t(64) << 20;
    struct TAllKeys {
        platform::TLargeBuffer Memory; // the probe tree's numbers, the record numbers, the records
        const uint32_t* Records = nullptr; // of each position; null when positions are record numbers
        uint32_t Positions = 0;           // in Records
        const char* Table = nullptr;
        uint32_t Whole = 0; // records in Table
        size_t RecordSize = 0;
        size_t At = 0;    // the key field's offset in a record
        size_t Width = 0; // and its bytes there
        bool Char = false; // a one-character field: its byte, none for a zero byte
        odfkeys::TProbeTree Tree; // over the positions of the pass, once built

        // The bytes of record (1-based) as the pass read them, null for none.
        const char* RecordBytes(uint32_t record) const
        {
            return record == 0 || record > Whole ? nullptr : Table + size_t(record - 1) * RecordSize;
        }
        // Where the key of position lies, null for none.
        const char* KeyBytes(uint32_t position) const
        {
            const uint32_t record = !Records ? position
                : position - 1 < Positions  ? Records[position - 1]
                                            : 0;
            if (record == 0 || record > Whole || Width == 0)
                return nullptr;
            return Table + size_t(record - 1) * RecordSize + At;
        }
        // Asks the processor to fetch the key of position ahead of its use:
        // a search's probes are far apart in the table, and waiting for each
        // in turn costs more than the comparisons.
        void Prefetch(int64_t position) const
        {
            if (position >= 1 && position <= int64_t(UINT32_MAX))
                if (const char* bytes = KeyBytes(uint32_t(position)))
                    __builtin_prefetch(bytes);
        }
        // The key field's bytes at position as the pass read them (the key
        // ends at the first zero byte), none for no record.
        std::string_view RawKey(uint32_t position) const
        {
            const char* bytes = KeyBytes(position);
            return bytes ? std::string_view(bytes, Char ? 1 : Width) : std::string_view();
        }
        // Prefetches the keys of positions lo..hi, a few: the record numbers
        // first, then the keys (one wait for the numbers, then the keys in
        // parallel).
        void PrefetchRange(int64_t lo, int64_t hi) const
        {
            PrefetchRecords(lo, hi);
            for (int64_t p = lo; p <= hi; ++p)
                Prefetch(p);
        }
        // Prefetches where the keys of positions lo..hi lie.
        void PrefetchRecords(int64_t lo, int64_t hi) const
        {
            if (Records)
                for (int64_t p = std::max<int64_t>(lo, 1); p <= hi && p <= Positions; p += 16)
                    __builtin_prefetch(Records + (p - 1));
        }
        // Prefetches the probes of the levels levels below the probe at p of
        // a search over lo..hi.
        void PrefetchBelow(int64_t lo, int64_t p, int64_t hi, int levels) const
        {
            if (levels == 0)
                return;
            if (lo <= p - 1) {
                const int64_t left = (lo + p - 1) / 2;
                Prefetch(left);
                PrefetchBelow(lo, left, p - 1, levels - 1);
            }
            if (p + 1 <= hi) {
                const int64_t right = (p + 1 + hi) / 2;
                Prefetch(right);
                PrefetchBelow(p + 1, right, hi, levels - 1);
            }
        }
        // The key as ProbeKey8 reads it (none for a record the file does not
        // hold whole).
        std::string_view Key(uint32_t position) const
        {
            const char* bytes = KeyBytes(position);
            if (!bytes)
                return {};
            if (Char)
                return std::string_view(bytes, bytes[0] ? 1 : 0);
            return odfkeys::BoundedBytes(bytes, Width);
        }
    };

    TStamp Stamp;
    uint64_t Probed = 0;         // records the searches read under Stamp
    bool AllKeysTried = false;   // the pass ran under Stamp (AllKeys holds its keys when it could)
    std::unique_ptr<TAllKeys> AllKeys;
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
        Probed = 0;
        AllKeysTried = false;
        AllKeys.reset();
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
