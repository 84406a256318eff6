#include "odf/odf_probe_tree.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "keys are read 8 bytes at a time");

#include <algorithm>
#include <cstring>

namespace mirelo::odfkeys {

namespace {

constexpr int kMaxLevels = 17;
constexpr uint32_t kBelowLast = 32; // positions left below the last level, about

// Up to 8 bytes as they lie in memory (the first in the lowest byte), the rest zero.
uint64_t Load(const char* bytes, size_t count)
{
    uint64_t word = 0;
    if (count >= 8) {
        std::memcpy(&word, bytes, 8);
        return word;
    }
    for (size_t i = 0; i < count; ++i)
        word |= uint64_t(uint8_t(bytes[i])) << (8 * i);
    return word;
}

} // namespace

uint64_t TProbeTree::SortWord(uint64_t word) const
{
    if (!FFold)
        return word;
    // "a".."z" to upper case in each byte: the bytes below 128 that are at
    // least "a" and not above "z" lose 0x20.
    const uint64_t low7 = word & 0x7f7f7f7f7f7f7f7f;
    const uint64_t fromA = low7 + 0x1f1f1f1f1f1f1f1f; // 0x80 - 'a'
    const uint64_t pastZ = low7 + 0x0505050505050505; // 0x80 - ('z' + 1)
    const uint64_t lower = fromA & ~pastZ & ~word & 0x8080808080808080;
    return word ^ (lower >> 2);
}

uint32_t TProbeTree::NodesFor(uint32_t count)
{
    int levels = 1;
    while (levels < kMaxLevels && (count >> levels) > kBelowLast)
        ++levels;
    return (uint32_t(1) << levels) - 1;
}

void TProbeTree::SetPositions(
    uint64_t* nodes, size_t node, int64_t lo, int64_t hi, std::vector<uint32_t>& order) const
{
    if (node > FLast || lo > hi)
        return;
    const int64_t p = (lo + hi) / 2;
    SetPositions(nodes, 2 * node, lo, p - 1, order);
    nodes[node] = uint64_t(p);
    order.push_back(uint32_t(node));
    SetPositions(nodes, 2 * node + 1, p + 1, hi, order);
}

void TProbeTree::SetPrefix(std::string_view first, std::string_view last)
{
    const size_t n = std::min(first.size(), last.size());
    for (size_t i = 0; i < n && first[i] != 0 && SortByte(first[i]) == SortByte(last[i]); ++i)
        FPrefix.push_back(SortByte(first[i]));
    FPrefixWords.clear();
    for (size_t j = 0; j < FPrefix.size(); j += 8)
        FPrefixWords.push_back(Load(FPrefix.data() + j, std::min<size_t>(FPrefix.size() - j, 8)));
}

uint64_t TProbeTree::Number(std::string_view key) const
{
    const size_t at = FPrefix.size();
    const char* bytes = key.data();
    const size_t size = key.size();
    // The prefix, 8 bytes at a time (it has no zero byte: a key that ends
    // within it differs).
    for (size_t j = 0; j < at; j += 8) {
        const size_t part = std::min<size_t>(at - j, 8);
        if (j + part > size || SortWord(Load(bytes + j, part)) != FPrefixWords[j / 8])
            return kNoNumber;
    }
    // The next 8 bytes, the first in the highest byte, none from the key's
    // first zero byte on.
    uint64_t word = SortWord(Load(bytes + at, size > at ? std::min<size_t>(size - at, 8) : 0));
    const uint64_t zeros = (word - 0x0101010101010101) & ~word & 0x8080808080808080; // the lowest one is exact
    if (zeros != 0)
        word &= ((zeros & (~zeros + 1)) >> 7) - 1;
    const uint64_t high = __builtin_bswap64(word);
    return (high & ~uint64_t(0xff)) | ((high & 0xff) != 0 ? 1 : 0);
}

TProbeTree::TSought TProbeTree::Sought(std::string_view sought) const
{
    // Where the text leaves the prefix, every key that has it compares alike.
    for (size_t j = 0; j < FPrefix.size(); ++j) {
        if (j >= sought.size())
            return { 0, 1 }; // the text is shorter: the keys lie above
        const uint8_t s = uint8_t(SortByte(sought[j]));
        const uint8_t p = uint8_t(FPrefix[j]);
        if (s != p)
            return { 0, p < s ? -1 : 1 };
    }
    return { Number(sought), 0 };
}

} // namespace mirelo::odfkeys
