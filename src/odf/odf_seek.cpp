// TODFFile: searching the active order (binary searches for a text, a text
// prefix, a number or a date) and the relation that makes another table
// follow this one.
//
// Every search probes positions with the table's own moves; the related
// table, if any, follows once, from the record the search ends on.

#include "odf/odf_file.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "odf/odf_index.h"
#include "odf/odf_index_keys.h"
#include "odf/odf_seek_nodes.h"
#include "platform/arith.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/parallel_read.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace mirelo {

using odfkeys::BoundedBytes;
using odfkeys::CompareBytes;
using odfkeys::CompareBytesI;

namespace {

// The 8-bit key of the current record: a text field's bytes before its first
// zero byte, or a character field's byte (none for a zero byte). The view
// lies in the record buffer and lasts until the next move.
std::string_view Key8(const TStructItem* field)
{
    const char* bytes = reinterpret_cast<const char*>(field->fs());
    if (!bytes)
        return {};
    if (field->FieldType() == odfChar)
        return std::string_view(bytes, bytes[0] ? 1 : 0);
    return BoundedBytes(bytes, field->FieldSize());
}

// Calls seek with the text as the key form of the index field: Windows-1252
// bytes (at most 255) for a text field, UTF-16 up to its first zero character
// for a wide text field; other field kinds answer none.
template<typename Result, typename Seeker>
Result WithTextKey(int32_t fieldType, const QString& text, Result none, Seeker seek)
{
    if (fieldType == odfString) {
        char bytes[256];
        StrToAnsiArray(text, bytes, 255);
        return seek(static_cast<const char*>(bytes));
    }
    if (fieldType == odfWideString) {
        const qsizetype zero = text.indexOf(QChar(0));
        const QString wide = zero >= 0 ? text.left(zero) : text;
        return seek(reinterpret_cast<const char16_t*>(wide.utf16()));
    }
    return none;
}

QString Latin1(std::string_view bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }

// The comparison of the current record's 8-bit key with sought through the
// table's OnStrComp event.
auto EventCompare(TODFFile* file, const TStructItem* field, QString sought)
{
    return [file, field, sought = std::move(sought)] {
        int32_t result = 0;
        file->OnStrComp(file, Latin1(Key8(field)), sought, result);
        return result;
    };
}

// The key without the characters ISeekNear skips. The two typographic quotes
// of that set lie above 255 and never occur in an 8-bit key.
std::string WithoutPunctuation(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        switch (c) {
        case ' ':
        case '-':
        case '\'':
        case ',':
        case '.':
        case ';':
        case ':':
        case '(':
        case '/':
        case '\\':
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

int32_t Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// A record date against another: by the day count when both are calendar
// dates, otherwise by their stored parts, a blank date below every other.
int32_t CompareDates(const TODFDate& a, const TODFDate& b)
{
    const uint64_t x = odfkeys::DateForm(a.Year, a.Month, a.Day);
    const uint64_t y = odfkeys::DateForm(b.Year, b.Month, b.Day);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// Relations

TODFFile::TFollowLater::TFollowLater(TODFFile& table)
    : FTable(table)
{
    ++FTable.FFollowDefer;
}

TODFFile::TFollowLater::~TFollowLater()
{
    if (--FTable.FFollowDefer == 0 && FTable.FFollowPending) {
        FTable.FFollowPending = false;
        if (FTable.CurrentRecord != 0)
            FTable.FollowRelation();
    }
}

void TODFFile::FollowRelation()
{
    if (!odfRelation.pArea || !odfRelation.pRelate)
        return;
    if (FFollowDefer > 0) {
        FFollowPending = true;
        return;
    }
    odfRelation.pArea->SeekRelated(odfRelation.pRelate);
}

bool TODFFile::SetRelation(TODFFile* ODF, const QString& AName)
{
    if (!ODF || AName.isEmpty()) {
        odfRelation.pArea = nullptr;
        odfRelation.pRelate = nullptr;
        return true;
    }
    if (odfState != 0)
        return false;
    TStructItem* own = GetStructOfName(AName);
    TStructItem* other = ODF->GetStructOfName(AName);
    if (!own || !other || own->FieldType() != other->FieldType())
        return false;
    odfRelation.pArea = ODF;
    odfRelation.pRelate = own;
    ODF->odfRelation.pField = other;
    return true;
}

void TODFFile::SeekRelated(const TStructItem* AItem)
{
    const TStructItem* key = odfRelation.pField;
    if (odfState != 0 || !key || !AItem || FFollowing)
        return; // FFollowing: a cycle of relations has come back here
    FFollowing = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done { FFollowing };
    TFollowLater follow(*this);

    std::function<int32_t()> compare;
    switch (key->FieldType()) {
    case odfChar:
    case odfByte:
    case odfWord:
    case odfSmallInt:
    case odfLongInt:
        compare = [key, AItem] { return Sign(int64_t(key->GetDataValue()) - int64_t(AItem->GetDataValue())); };
        break;
    case odfReal:
    case odfDouble:
        // Values at most 500 apart count as equal.
        compare = [key, AItem] {
            return Sign(Round64((key->GetDataValue() - AItem->GetDataValue()) / 1000));
        };
        break;
    case odfDate:
        compare = [key, AItem] { return CompareDates(key->fd(), AItem->fd()); };
        break;
    case odfString: {
        // The order of this table's index: ignoring case unless it is an
        // ordinal one; by code without an index.
        TSearchOrder order;
        const bool fold = SearchOrder(order) && !order.CaseSensitive;
        compare = [key, AItem, fold] {
            const std::string_view a = Key8(key);
            const std::string_view b = Key8(AItem);
            return fold ? CompareBytesI(a, b) : CompareBytes(a, b);
        };
        break;
    }
    default:
        break; // logical, memo and UTF-16 fields never match
    }
    uint32_t last = 0;
    if (!compare || BinarySearch(compare, last) == 0)
        MoveTo(Reccount(), true, true);
}

// The searches

uint32_t TODFFile::BinarySearch(const std::function<int32_t()>& compare, uint32_t& last)
{
    int64_t lo = 1;
    int64_t hi = Reccount();
    int32_t c = -1;
    uint32_t p = 0;
    last = 0;
    while (lo <= hi && c != 0) {
        p = uint32_t((lo + hi) / 2);
        MoveTo(p, true, true);
        last = p;
        c = compare();
        if (c < 0)
            lo = int64_t(p) + 1;
        else
            hi = int64_t(p) - 1;
    }
    return c == 0 ? p : 0;
}

uint32_t TODFFile::ExactSeek(const std::function<int32_t()>& compare)
{
    TFollowLater follow(*this);
    uint32_t last = 0;
    const uint32_t hit = BinarySearch(compare, last);
    if (hit == 0) {
        MoveTo(Reccount(), true, true);
        return 0;
    }
    // The first of a run of equal keys.
    uint32_t first = hit;
    while (first > 1) {
        MoveTo(first - 1, true, true);
        if (compare() != 0)
            break;
        --first;
    }
    MoveTo(first, true, true);
    return first;
}

bool TODFFile::KeptSearchOrder(TSearchOrder& order)
{
    if (!FSeekNodes)
        FSeekNodes = std::make_unique<TSeekNodes>();
    TSeekNodes& nodes = *FSeekNodes;
    // An archive's stored order stays what it is while the table is open.
    const uint64_t serial = odfIndexer ? odfIndexer->Serial() : (FArchived ? UINT64_MAX : 0);
    if (serial == 0 || nodes.OrderSerial != serial || nodes.OrderIndex != odfIndexer.get()) {
        if (!SearchOrder(order))
            return false;
        nodes.Order = order;
        nodes.OrderSerial = serial;
        nodes.OrderIndex = odfIndexer.get();
    }
    order = nodes.Order;
    return true;
}

std::string_view TODFFile::ProbeKey8(const TStructItem* field, uint32_t position)
{
    if (FArchived) {
        // A packed record has no fixed place: the table moves there.
        MoveTo(position, true, true);
        return Key8(field);
    }
    // The record as ReadCurrent reads it (blank when it is no record of the
    // file, or cut short), without moving the table there.
    std::vector<uint8_t>& record = FSeekNodes->Record;
    record.resize(odfHeader.hdfRecSize);
    const uint32_t number = MapPosition(position);
    bool read = false;
    if (number != 0) {
        try {
            odfHandle->SetPosition(RecordOffset(number));
            odfHandle->ReadBuffer(record.data(), int64_t(record.size()));
            read = true;
        } catch (const EStreamError&) {
        }
    }
    const uint32_t at = field->FieldInfo().fiField.ofPosition;
    if (!read || at >= record.size())
        return {};
    const char* bytes = reinterpret_cast<const char*>(record.data() + at);
    const size_t size = std::min<size_t>(field->FieldSize(), record.size() - at);
    if (field->FieldType() == odfChar)
        return std::string_view(bytes, bytes[0] ? 1 : 0);
    return BoundedBytes(bytes, size);
}

bool TODFFile::ReadAllKeys8(const TStructItem* field, uint32_t count)
{
    TSeekNodes& nodes = *FSeekNodes;
    nodes.AllKeysTried = true;
    const size_t recSize = odfHeader.hdfRecSize;
    const size_t at = field->FieldInfo().fiField.ofPosition;
    // The records the file holds whole, as far as this process knows its
    // length; a key past them reads as none, as a probe reads it.
    const int64_t known = odfHandle->Size();
    const uint32_t whole = recSize == 0 || known <= FDataOffset
        ? 0
        : uint32_t(std::min<int64_t>(odfHeader.hdfRecNum, (known - FDataOffset) / int64_t(recSize)));
    // The probe tree's numbers, the record numbers and the records, in one
    // piece of memory.
    const size_t treeBytes = odfkeys::TProbeTree::BytesFor(count);
    const size_t recordsBytes = odfIndexer ? (size_t(count) * 4 + 63) / 64 * 64 : 0;
    const size_t tableBytes = size_t(whole) * recSize;
    const size_t bytes = treeBytes + recordsBytes + tableBytes;
    if (bytes > TSeekNodes::kMaxAllKeysBytes)
        return false;
    auto keys = std::make_unique<TSeekNodes::TAllKeys>();
    keys->Memory = platform::TLargeBuffer::Allocate(bytes);
    if (keys->Memory.Empty())
        return false;
    keys->Whole = whole;
    keys->RecordSize = recSize;
    keys->At = at;
    keys->Width = at < recSize ? std::min<size_t>(field->FieldSize(), recSize - at) : 0;
    keys->Char = field->FieldType() == odfChar;
    char* table = keys->Memory.Data() + treeBytes + recordsBytes;
    keys->Table = table;
    if (odfIndexer) {
        uint32_t* records = reinterpret_cast<uint32_t*>(keys->Memory.Data() + treeBytes);
        odfIndexer->RecordsAt(1, count, records);
        keys->Records = records;
        keys->Positions = count;
    }
    // From the file itself, in one go (split among a few threads when it is
    // large): every write of this process is there before the write returns.
    if (tableBytes > 0 && !platform::PReadAllSplit(odfHandle->Handle(), table, int64_t(tableBytes), RecordOffset(1)))
        return false; // shorter than it was: the searches go on probing
    nodes.AllKeys = std::move(keys);
    return true;
}

uint32_t TODFFile::KeptExactSeek(
    const TStructItem* field, std::string_view sought, int32_t (*compare)(std::string_view, std::string_view))
{
    TFollowLater follow(*this);
    // A changed current record reaches the file before any key is read, as
    // the first probe's move would write it.
    WriteBack();
    const uint32_t count = Reccount();
    TSeekNodes& nodes = *FSeekNodes; // made by KeptSearchOrder
    // With a filter in use the positions run through it, and an order that
    // cannot tell its changes keeps nothing either.
    const bool keep = !(odfFilter && FUseFilter) && (!odfIndexer || odfIndexer->Serial() != 0);
    const bool fold = compare == CompareBytesI;
    if (keep) {
        nodes.Check({ odfIndexer.get(), odfIndexer ? odfIndexer->Serial() : 0,
            odfIndexer ? odfIndexer->Changes() : 0, odfHandle->Changes(), count, odfHeader.hdfRecNum, field });
        if (!FArchived && !nodes.AllKeysTried && nodes.Probed > count / TSeekNodes::kPassProbes
            && ReadAllKeys8(field, count)) {
            // The probe tree in the room the pass left for it, in the order
            // of this search.
            TSeekNodes::TAllKeys& all = *nodes.AllKeys;
            try {
                all.Tree.Build(reinterpret_cast<uint64_t*>(all.Memory.Data()), count,
                    [&all](uint32_t position) { return all.RawKey(position); }, fold);
            } catch (const std::bad_alloc&) {
                // no tree: the searches compare the keys
            }
        }
    }
    const TSeekNodes::TAllKeys* all = keep ? nodes.AllKeys.get() : nullptr;
    const auto keyAt = [&](uint32_t position) {
        if (all)
            return all->Key(position);
        ++nodes.Probed;
        return ProbeKey8(field, position);
    };
    // The probe tree answers for its nodes when it was built for this order.
    const odfkeys::TProbeTree* tree
        = all && all->Tree.Built() && all->Tree.Count() == count && all->Tree.Folds() == fold ? &all->Tree : nullptr;
    const odfkeys::TProbeTree::TSought soughtNumber = tree ? tree->Sought(sought) : odfkeys::TProbeTree::TSought {};
    const size_t treeNodes = tree ? tree->Nodes() : 0;

    // The binary search of BinarySearch, node by node of its tree; the table
    // moves only to the position found (or to the last one).
    int64_t lo = 1;
    int64_t hi = count;
    int32_t c = -1;
    uint32_t p = 0;
    uint32_t below = 0; // the last position whose key compared below
    size_t node = 1;
    bool located = false; // where the keys of the last positions lie was asked for
    bool fetched = false; // and those keys
    while (lo <= hi && c != 0) {
        p = uint32_t((lo + hi) / 2);
        if (node <= treeNodes) {
            tree->Prefetch(node);
            // Where the keys of the last probes lie, a few levels ahead, and
            // those keys from the tree's last levels.
            if (!located && hi - lo < 256) {
                all->PrefetchRecords(lo, hi);
                located = true;
            }
            if (!fetched && hi - lo < 64) {
                all->PrefetchRange(lo, hi);
                fetched = true;
            }
            c = tree->Compare(node, soughtNumber);
            if (c == odfkeys::TProbeTree::kKeys)
                c = compare(keyAt(p), sought);
        } else {
            // The next levels' probes, whichever way this one goes, once they
            // lie below the kept ones (or the probe tree's): when only a few
            // positions are left, all of them at once.
            if (all && !fetched && hi - lo < 32) {
                all->PrefetchRange(lo, hi);
                fetched = true;
            } else if (all && !fetched && node >= (TSeekNodes::kNodes >> 3)) {
                all->PrefetchBelow(lo, int64_t(p), hi, 3);
            }
            if (!tree && keep && nodes.Has(node)) {
                c = compare(nodes.Key(node), sought);
            } else {
                const std::string_view key = keyAt(p);
                if (!tree && keep)
                    nodes.Keep(node, key);
                c = compare(key, sought);
            }
        }
        if (c < 0) {
            lo = int64_t(p) + 1;
            below = p;
            node = 2 * node + 1;
        } else {
            hi = int64_t(p) - 1;
            node = 2 * node;
        }
    }
    if (c != 0) {
        MoveTo(count, true, true);
        return 0;
    }
    // The first of a run of equal keys (a position the search saw below the
    // sought key ends the run at once).
    uint32_t first = p;
    while (first > 1 && first - 1 != below && compare(keyAt(first - 1), sought) == 0)
        --first;
    // The record found is among those the pass read, unchanged since (the
    // stamp said so above, and nothing was written since).
    struct TReadFrom {
        const TSeekNodes*& Nodes;
        ~TReadFrom() { Nodes = nullptr; }
    } readFrom { FReadFromNodes };
    FReadFromNodes = all ? &nodes : nullptr;
    MoveTo(first, true, true);
    return first;
}

uint32_t TODFFile::ValueSeek(const std::function<int32_t()>& compare)
{
    TFollowLater follow(*this);
    uint32_t last = 0;
    const uint32_t hit = BinarySearch(compare, last);
    if (hit == 0)
        MoveTo(Reccount(), true, true);
    return hit;
}

int64_t TODFFile::PrefixSeek(const std::function<int32_t()>& search, const std::function<int32_t()>& walk)
{
    TFollowLater follow(*this);
    uint32_t last = 0;
    const uint32_t hit = BinarySearch(search, last);
    if (hit == 0)
        return last;
    // Back to the first position of the matching run; the table stays on the
    // position before it (or on position 1).
    uint32_t first = hit;
    while (first > 1) {
        MoveTo(first - 1, true, true);
        if (walk() != 0)
            return first;
        --first;
    }
    return 1;
}

uint32_t TODFFile::Seek(const char* ASt)
{
    TSearchOrder order;
    if (odfState != 0 || !ASt || !*ASt || !KeptSearchOrder(order) || !order.Field
        || (order.Field->FieldType() != odfString && order.Field->FieldType() != odfChar))
        return 0;
    const std::string_view sought(ASt);
    const TStructItem* field = order.Field;
    // An outside comparison sees every probe.
    if (OnStrComp)
        return ExactSeek(EventCompare(this, field, Latin1(sought)));
    return KeptExactSeek(field, sought, order.CaseSensitive ? CompareBytes : CompareBytesI);
}

uint32_t TODFFile::ISeek(const char* ASt)
{
    TSearchOrder order;
    if (odfState != 0 || !ASt || !*ASt || !KeptSearchOrder(order) || !order.Field
        || order.Field->FieldType() != odfString)
        return 0;
    const std::string_view sought(ASt);
    const TStructItem* field = order.Field;
    if (OnStrComp)
        return ExactSeek(EventCompare(this, field, Latin1(sought)));
    return KeptExactSeek(field, sought, CompareBytesI);
}

uint32_t TODFFile::Seek(const char16_t* ASt)
{
    TSearchOrder order;
    if (odfState != 0 || !ASt || !*ASt || !SearchOrder(order) || !order.Field
        || order.Field->FieldType() != odfWideString)
        return 0;
    const QString sought = QString::fromUtf16(ASt);
    const TStructItem* field = order.Field;
    if (order.Advanced) {
        const QString soughtKey = VietSortKey(sought);
        if (order.CaseSensitive)
            return ExactSeek([field, &soughtKey] { return VietKeyComp(field->fu(), soughtKey); });
        return ExactSeek([field, &soughtKey] { return VietKeyIComp(field->fu(), soughtKey); });
    }
    if (order.CaseSensitive)
        return ExactSeek([field, &sought] { return odfkeys::CompareUnits(field->fu(), sought); });
    return ExactSeek([field, &sought] { return odfkeys::CompareUnitsI(field->fu(), sought); });
}

uint32_t TODFFile::Seek(const QString& ASt)
{
    return WithTextKey(FIndexFieldType, ASt, uint32_t(0), [this](const auto* key) { return Seek(key); });
}

uint32_t TODFFile::Seek(double AValue)
{
    TSearchOrder order;
    if (odfState != 0 || !SearchOrder(order) || !order.Field)
        return 0;
    const TStructItem* field = order.Field;
    switch (field->FieldType()) {
    case odfByte:
    case odfWord:
    case odfSmallInt:
    case odfLongInt: {
        const int64_t sought = Round64(AValue);
        return ValueSeek([field, sought] {
            const int64_t value = int64_t(field->GetDataValue()); // a 32-bit value at most
            return value < sought ? -1 : (value > sought ? 1 : 0);
        });
    }
    case odfReal:
    case odfDouble:
        return ValueSeek([field, AValue] { return Sign(Round64(field->GetDataValue() - AValue)); });
    default:
        return 0;
    }
}

uint32_t TODFFile::SeekDate(TDateTime AValue)
{
    TSearchOrder order;
    if (odfState != 0 || !SearchOrder(order) || !order.Field || order.Field->FieldType() != odfDate)
        return 0;
    const TStructItem* field = order.Field;
    TODFDate sought;
    sought.FromDate(AValue);
    return ValueSeek([field, AValue, sought] {
        const TODFDate date = field->fd();
        if (date.IsValidDate())
            return Sign(Round64(date.ToDate() - AValue));
        // A blank date, or one that is no calendar date, never matches; it
        // lies where the index build put it.
        return CompareDates(date, sought) < 0 ? -1 : 1;
    });
}

int64_t TODFFile::SeekNear(const char* ASt)
{
    TSearchOrder order;
    if (odfState != 0 || !ASt || !*ASt || !SearchOrder(order) || !order.Field
        || order.Field->FieldType() != odfString)
        return -1;
    const std::string_view sought(ASt);
    const TStructItem* field = order.Field;
    std::function<int32_t()> compare;
    if (OnStrNearComp) {
        const QString soughtText = Latin1(sought);
        compare = [this, field, soughtText, len = int32_t(sought.size())] {
            int32_t result = 0;
            OnStrNearComp(this, Latin1(Key8(field)), soughtText, len, result);
            return result;
        };
    } else {
        compare = [field, sought] { return CompareBytesI(Key8(field).substr(0, sought.size()), sought); };
    }
    return PrefixSeek(compare, compare);
}

int64_t TODFFile::SeekNear(const char16_t* ASt)
{
    TSearchOrder order;
    if (odfState != 0 || !ASt || !*ASt)
        return -1;
    if (!SearchOrder(order))
        return 0;
    if (!order.Field || order.Field->FieldType() != odfWideString)
        return -1;
    const QString sought = QString::fromUtf16(ASt);
    const TStructItem* field = order.Field;
    std::function<int32_t()> compare;
    if (order.Advanced) {
        const QString soughtKey = VietSortKey(sought);
        compare = [field, soughtKey] {
            const QString key = VietSortKey(field->fu());
            return odfkeys::CompareUnitsI(QStringView(key).left(soughtKey.size()), soughtKey);
        };
    } else {
        compare = [field, sought] {
            const QString key = field->fu();
            return odfkeys::CompareUnitsI(QStringView(key).left(sought.size()), sought);
        };
    }
    return PrefixSeek(compare, compare);
}

int64_t TODFFile::SeekNear(const QString& ASt)
{
    return WithTextKey(FIndexFieldType, ASt, int64_t(0), [this](const auto* key) { return SeekNear(key); });
}

int64_t TODFFile::ISeekNear(const char* ASt)
{
    TSearchOrder order;
    if (odfState != 0 || !ASt || !*ASt || !SearchOrder(order) || !order.Field
        || order.Field->FieldType() != odfString)
        return -1;
    const std::string_view sought(ASt);
    const TStructItem* field = order.Field;
    // The sought text against the key: the search moves up while it is greater.
    const std::function<int32_t()> builtIn = [field, sought] {
        const std::string key = WithoutPunctuation(Key8(field));
        return CompareBytesI(sought, std::string_view(key).substr(0, sought.size()));
    };
    std::function<int32_t()> search;
    if (OnStrNearComp) {
        const QString soughtText = Latin1(sought);
        search = [this, field, soughtText, len = int32_t(sought.size())] {
            int32_t result = 0;
            OnStrNearComp(this, soughtText, Latin1(Key8(field)), len, result);
            return -result;
        };
    } else {
        search = [&builtIn] { return -builtIn(); };
    }
    return PrefixSeek(search, builtIn);
}

} // namespace mirelo
