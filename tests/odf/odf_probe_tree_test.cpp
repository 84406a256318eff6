#include "odf/odf_index_keys.h"
#include "odf/odf_probe_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace mirelo {

using odfkeys::TProbeTree;

namespace {

using TCompare = int32_t (*)(std::string_view, std::string_view);

int32_t Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The tree over keys (position i + 1 holds keys[i]); each key is handed over
// as a record's field holds it: its bytes, a zero byte and leftovers.
struct TTree {
    std::vector<std::string> Fields;
    std::vector<uint64_t> Nodes;
    TProbeTree Tree;

    TTree(const std::vector<std::string>& keys, bool fold)
    {
        for (const std::string& key : keys)
            Fields.push_back(key + std::string(1, '\0') + "left over");
        Nodes.resize(TProbeTree::BytesFor(uint32_t(keys.size())) / sizeof(uint64_t));
        Tree.Build(
            Nodes.data(), uint32_t(keys.size()),
            [this](uint32_t position) { return std::string_view(Fields[position - 1]); }, fold);
    }
};

// Every node's answer for every sought text is that of comparing the key its
// probe reads, or leaves the keys to decide.
void ExpectNodesCompareAsKeys(const std::vector<std::string>& keys, const std::vector<std::string>& sought, bool fold)
{
    const TCompare compare = fold ? odfkeys::CompareBytesI : odfkeys::CompareBytes;
    const TTree t(keys, fold);
    ASSERT_TRUE(t.Tree.Built());
    EXPECT_EQ(t.Tree.Count(), keys.size());
    // The positions the search probes, node by node.
    std::vector<int64_t> positions(t.Tree.Nodes() + 1, 0);
    const auto place = [&](auto& self, size_t node, int64_t lo, int64_t hi) -> void {
        if (node > t.Tree.Nodes() || lo > hi)
            return;
        const int64_t p = (lo + hi) / 2;
        positions[node] = p;
        self(self, 2 * node, lo, p - 1);
        self(self, 2 * node + 1, p + 1, hi);
    };
    place(place, 1, 1, int64_t(keys.size()));
    size_t decided = 0;
    for (const std::string& text : sought) {
        const TProbeTree::TSought s = t.Tree.Sought(text);
        for (size_t node = 1; node <= t.Tree.Nodes(); ++node) {
            if (positions[node] == 0)
                continue;
            const std::string& key = keys[size_t(positions[node] - 1)];
            const int32_t c = t.Tree.Compare(node, s);
            if (c == TProbeTree::kKeys)
                continue;
            ++decided;
            ASSERT_EQ(Sign(c), Sign(compare(key, text))) << "key \"" << key << "\", sought \"" << text << "\"";
        }
    }
    EXPECT_GT(decided, 0u);
}

// Every key, the same in the other case, one byte more and one less, and a
// few texts around them.
std::vector<std::string> SoughtTexts(const std::vector<std::string>& keys)
{
    std::vector<std::string> sought { "a", "A", "zzzz", "\xff", "\x01", std::string(40, 'Q') };
    for (const std::string& key : keys) {
        if (key.empty())
            continue;
        std::string other = key;
        for (char& c : other)
            c = std::islower(uint8_t(c)) ? char(std::toupper(uint8_t(c))) : char(std::tolower(uint8_t(c)));
        sought.insert(sought.end(), { key, other, key + "a", key + "\xe0", key.substr(0, key.size() - 1) });
        std::string next = key;
        next.back() = char(uint8_t(next.back()) + 1);
        if (next.back() != 0)
            sought.push_back(next);
    }
    return sought;
}

std::vector<std::string> Sorted(std::vector<std::string> keys, TCompare compare)
{
    std::stable_sort(keys.begin(), keys.end(),
        [compare](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
    return keys;
}

} // namespace

// Numbers order keys as the keys' comparison does, in both orders, over keys
// that differ in case only, Vietnamese letters (bytes above 127, which
// folding leaves alone), equal keys, blank keys, keys that end where the
// number's 7 bytes after the common prefix end, one byte before or after, or
// share those bytes and differ later.
TEST(ProbeTree, NodesCompareAsTheirKeys)
{
    const std::vector<std::string> edge { "", "", "pupil-", "pupil-000000", "pupil-0000000", "PUPIL-0000000",
        "pupil-00000000", "pupil-0000001", "pupil-00000010", "pupil-0000001a", "pupil-0000001B", "pupil-0000001b",
        "pupil-0000001b", "Nguy\xea\x6e V\xe3n An", "NGUY\xca\x4e V\xc3N AN", "nguy\xea\x6e v\xe3n an", "\xc0n",
        "\xe0n", "\xe0N", "pupil-zzzzzzz" };
    for (const bool fold : { true, false }) {
        SCOPED_TRACE(fold ? "ignoring case" : "by code");
        const TCompare compare = fold ? odfkeys::CompareBytesI : odfkeys::CompareBytes;
        // Only the keys with the long common prefix, then all of them.
        std::vector<std::string> pupils;
        for (const std::string& key : edge)
            if (key.rfind("pupil-0", 0) == 0)
                pupils.push_back(key);
        ExpectNodesCompareAsKeys(Sorted(pupils, compare), SoughtTexts(edge), fold);
        ExpectNodesCompareAsKeys(Sorted(edge, compare), SoughtTexts(edge), fold);

        // Many keys: the tree's levels end above the last probes.
        std::vector<std::string> many;
        for (int i = 0; i < 3000; ++i)
            many.push_back("Learner " + std::to_string(1000000 + (i * 7919) % 2500) + (i % 7 == 0 ? " extra" : ""));
        many = Sorted(many, compare);
        const TTree t(many, fold);
        EXPECT_LT(t.Tree.Nodes(), many.size());
        ExpectNodesCompareAsKeys(many, SoughtTexts({ many.front(), many[1234], many.back(), "Learner 1002499" }), fold);
    }
}

// Keys out of order: a key without the first and last keys' prefix leaves its
// node to the keys; the others still answer as their keys do.
TEST(ProbeTree, KeysOutOfOrder)
{
    const std::vector<std::string> keys { "key 1", "key 3", "zebra", "key 2", "ant", "key 4", "key 5" };
    ExpectNodesCompareAsKeys(keys, SoughtTexts(keys), true);
    const TTree t(keys, true);
    EXPECT_EQ(t.Tree.Number("zebra"), TProbeTree::kNoNumber);
    EXPECT_NE(t.Tree.Number("KEY 9"), TProbeTree::kNoNumber);

    const TTree empty({}, true);
    EXPECT_TRUE(empty.Tree.Built());
    EXPECT_EQ(empty.Tree.Count(), 0u);
}

} // namespace mirelo
