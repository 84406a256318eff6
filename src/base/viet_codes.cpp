/*
 * Builds compile-time tables of Vietnamese case pairs, sort keys and letter-and-digit
 * compositions, plus sorted copies of the first two for binary search, and implements the header's
 * case mapping, sort keys, comparisons and escapes on top of them. A sort key is either built as a
 * QString through AppendKey or streamed unit by unit through TKeyCursor, so the comparisons
 * allocate nothing; both paths expand a unit through FindVietCode. Static assertions prove at
 * compile time that the sorted copies have unique keys, which the binary searches rely on. Pointer
 * and QString texts are both reduced to a view that ends before any zero unit, so the two
 * overloads of each operation agree.
 */
#include "base/viet_codes.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <limits>

namespace mirelo {

namespace {

// Lower and upper case letters, searched from the first pair on.
constexpr std::array<TCasePair, VietCaseCount> kCaseTable{{
    {u'a', u'A'}, {u'á', u'Á'}, {u'à', u'À'}, {u'ả', u'Ả'}, {u'ã', u'Ã'}, {u'ạ', u'Ạ'}, {u'b', u'B'}, {u'c', u'C'},
    {u'd', u'D'}, {u'đ', u'Đ'}, {u'e', u'E'}, {u'é', u'É'}, {u'è', u'È'}, {u'ẻ', u'Ẻ'}, {u'ẹ', u'Ẹ'}, {u'ê', u'Ê'},
    {u'ế', u'Ế'}, {u'ề', u'Ề'}, {u'ể', u'Ể'}, {u'ễ', u'Ễ'}, {u'ệ', u'Ệ'}, {u'f', u'F'}, {u'g', u'G'}, {u'h', u'H'},
    {u'i', u'I'}, {u'í', u'Í'}, {u'ì', u'Ì'}, {u'ỉ', u'Ỉ'}, {u'ĩ', u'Ĩ'}, {u'ị', u'Ị'}, {u'j', u'J'}, {u'k', u'K'},
    {u'l', u'L'}, {u'm', u'M'}, {u'n', u'N'}, {u'o', u'O'}, {u'ó', u'Ó'}, {u'ò', u'Ò'}, {u'ỏ', u'Ỏ'}, {u'õ', u'Õ'},
    {u'ọ', u'Ọ'}, {u'ô', u'Ô'}, {u'ố', u'Ố'}, {u'ồ', u'Ồ'}, {u'ổ', u'Ổ'}, {u'ỗ', u'Ỗ'}, {u'ộ', u'Ộ'}, {u'ơ', u'Ơ'},
    {u'ớ', u'Ớ'}, {u'ờ', u'Ờ'}, {u'ở', u'Ở'}, {u'ỡ', u'Ỡ'}, {u'ợ', u'Ợ'}, {u'p', u'P'}, {u'q', u'Q'}, {u'r', u'R'},
    {u's', u'S'}, {u't', u'T'}, {u'u', u'U'}, {u'ú', u'Ú'}, {u'ù', u'Ù'}, {u'ủ', u'Ủ'}, {u'ũ', u'Ũ'}, {u'ụ', u'Ụ'},
    {u'ư', u'Ư'}, {u'ứ', u'Ứ'}, {u'ừ', u'Ừ'}, {u'ử', u'Ử'}, {u'ữ', u'Ữ'}, {u'ự', u'Ự'}, {u'v', u'V'}, {u'w', u'W'},
    {u'x', u'X'}, {u'y', u'Y'}, {u'ý', u'Ý'}, {u'ỳ', u'Ỳ'}, {u'ỷ', u'Ỷ'}, {u'ỹ', u'Ỹ'}, {u'ỵ', u'Ỵ'}, {u'z', u'Z'},
    {u'â', u'Â'}, {u'ấ', u'Ấ'}, {u'ầ', u'Ầ'}, {u'ẩ', u'Ẩ'}, {u'ẫ', u'Ẫ'}, {u'ậ', u'Ậ'}, {u'ă', u'Ă'}, {u'ắ', u'Ắ'},
    {u'ằ', u'Ằ'}, {u'ẳ', u'Ẳ'}, {u'ẵ', u'Ẵ'}, {u'ặ', u'Ặ'}, {u'ä', u'Ä'}, {u'ë', u'Ë'}, {u'ï', u'Ï'}, {u'ö', u'Ö'},
    {u'ü', u'Ü'}, {u'ÿ', u'Ÿ'}, {u'å', u'Å'}, {u'î', u'Î'}, {u'û', u'Û'}, {u'ç', u'Ç'}, {u'ñ', u'Ñ'}, {u'œ', u'Œ'},
    {u'æ', u'Æ'}, {u'ẽ', u'Ẽ'},
}};

// Letters with diacritics and their sort keys: the lower-case forms in the
// order of the composition table, then the upper-case forms.
constexpr std::array<TVietCodeItem, VietCodeCount> kVietCodeTable{{
    {u'á', u"a{10"}, {u'à', u"a{20"}, {u'ả', u"a{30"}, {u'ã', u"a{40"}, {u'ạ', u"a{50"}, {u'â', u"a{60"},
    {u'ấ', u"a{61"}, {u'ầ', u"a{62"}, {u'ẩ', u"a{63"}, {u'ẫ', u"a{64"}, {u'ậ', u"a{65"}, {u'ă', u"a{80"},
    {u'ắ', u"a{81"}, {u'ằ', u"a{82"}, {u'ẳ', u"a{83"}, {u'ẵ', u"a{84"}, {u'ặ', u"a{85"}, {u'é', u"e{10"},
    {u'è', u"e{20"}, {u'ẻ', u"e{30"}, {u'ẽ', u"e{40"}, {u'ẹ', u"e{50"}, {u'ê', u"e{60"}, {u'ế', u"e{61"},
    {u'ề', u"e{62"}, {u'ể', u"e{63"}, {u'ễ', u"e{64"}, {u'ệ', u"e{65"}, {u'í', u"i{10"}, {u'ì', u"i{20"},
    {u'ỉ', u"i{30"}, {u'ĩ', u"i{40"}, {u'ị', u"i{50"}, {u'ó', u"o{10"}, {u'ò', u"o{20"}, {u'ỏ', u"o{30"},
    {u'õ', u"o{40"}, {u'ọ', u"o{50"}, {u'ô', u"o{60"}, {u'ố', u"o{61"}, {u'ồ', u"o{62"}, {u'ổ', u"o{63"},
    {u'ỗ', u"o{64"}, {u'ộ', u"o{65"}, {u'ơ', u"o{70"}, {u'ớ', u"o{71"}, {u'ờ', u"o{72"}, {u'ở', u"o{73"},
    {u'ỡ', u"o{74"}, {u'ợ', u"o{75"}, {u'ú', u"u{10"}, {u'ù', u"u{20"}, {u'ủ', u"u{30"}, {u'ũ', u"u{40"},
    {u'ụ', u"u{50"}, {u'ư', u"u{70"}, {u'ứ', u"u{71"}, {u'ừ', u"u{72"}, {u'ử', u"u{73"}, {u'ữ', u"u{74"},
    {u'ự', u"u{75"}, {u'ý', u"y{10"}, {u'ỳ', u"y{20"}, {u'ỷ', u"y{30"}, {u'ỹ', u"y{40"}, {u'ỵ', u"y{50"},
    {u'đ', u"d{"}, {u'Á', u"A{10"}, {u'À', u"A{20"}, {u'Ả', u"A{30"}, {u'Ã', u"A{40"}, {u'Ạ', u"A{50"},
    {u'Â', u"A{60"}, {u'Ấ', u"A{61"}, {u'Ầ', u"A{62"}, {u'Ẩ', u"A{63"}, {u'Ẫ', u"A{64"}, {u'Ậ', u"A{65"},
    {u'Ă', u"A{80"}, {u'Ắ', u"A{81"}, {u'Ằ', u"A{82"}, {u'Ẳ', u"A{83"}, {u'Ẵ', u"A{84"}, {u'Ặ', u"A{85"},
    {u'É', u"E{10"}, {u'È', u"E{20"}, {u'Ẻ', u"E{30"}, {u'Ẽ', u"E{40"}, {u'Ẹ', u"E{50"}, {u'Ê', u"E{60"},
    {u'Ế', u"E{61"}, {u'Ề', u"E{62"}, {u'Ể', u"E{63"}, {u'Ễ', u"E{64"}, {u'Ệ', u"E{65"}, {u'Í', u"I{10"},
    {u'Ì', u"I{20"}, {u'Ỉ', u"I{30"}, {u'Ĩ', u"I{40"}, {u'Ị', u"I{50"}, {u'Ó', u"O{10"}, {u'Ò', u"O{20"},
    {u'Ỏ', u"O{30"}, {u'Õ', u"O{40"}, {u'Ọ', u"O{50"}, {u'Ô', u"O{60"}, {u'Ố', u"O{61"}, {u'Ồ', u"O{62"},
    {u'Ổ', u"O{63"}, {u'Ỗ', u"O{64"}, {u'Ộ', u"O{65"}, {u'Ơ', u"O{70"}, {u'Ớ', u"O{71"}, {u'Ờ', u"O{72"},
    {u'Ở', u"O{73"}, {u'Ỡ', u"O{74"}, {u'Ợ', u"O{75"}, {u'Ú', u"U{10"}, {u'Ù', u"U{20"}, {u'Ủ', u"U{30"},
    {u'Ũ', u"U{40"}, {u'Ụ', u"U{50"}, {u'Ư', u"U{70"}, {u'Ứ', u"U{71"}, {u'Ừ', u"U{72"}, {u'Ử', u"U{73"},
    {u'Ữ', u"U{74"}, {u'Ự', u"U{75"}, {u'Ý', u"Y{10"}, {u'Ỳ', u"Y{20"}, {u'Ỷ', u"Y{30"}, {u'Ỹ', u"Y{40"},
    {u'Ỵ', u"Y{50"}, {u'Đ', u"D{"},
}};

// Letter-and-digit keys. Vietnamese first (1 acute, 2 grave, 3 hook above,
// 4 tilde, 5 dot below, 6 circumflex, 7 horn, 8 breve, 9 stroke; a tone digit
// also follows a letter that has its circumflex, horn or breve), lower case and
// then upper case; then diaeresis, ring, circumflex, cedilla, tilde and ligatures
// of other Latin alphabets. A lookup takes the first entry whose key matches.
constexpr std::array<TComplexItem, ComplexCount> kComplexTable{{
    {u"a1", u'á'}, {u"a2", u'à'}, {u"a3", u'ả'}, {u"a4", u'ã'}, {u"a5", u'ạ'}, {u"a6", u'â'},
    {u"â1", u'ấ'}, {u"â2", u'ầ'}, {u"â3", u'ẩ'}, {u"â4", u'ẫ'}, {u"â5", u'ậ'}, {u"a8", u'ă'},
    {u"ă1", u'ắ'}, {u"ă2", u'ằ'}, {u"ă3", u'ẳ'}, {u"ă4", u'ẵ'}, {u"ă5", u'ặ'}, {u"e1", u'é'},
    {u"e2", u'è'}, {u"e3", u'ẻ'}, {u"e4", u'ẽ'}, {u"e5", u'ẹ'}, {u"e6", u'ê'}, {u"ê1", u'ế'},
    {u"ê2", u'ề'}, {u"ê3", u'ể'}, {u"ê4", u'ễ'}, {u"ê5", u'ệ'}, {u"i1", u'í'}, {u"i2", u'ì'},
    {u"i3", u'ỉ'}, {u"i4", u'ĩ'}, {u"i5", u'ị'}, {u"o1", u'ó'}, {u"o2", u'ò'}, {u"o3", u'ỏ'},
    {u"o4", u'õ'}, {u"o5", u'ọ'}, {u"o6", u'ô'}, {u"ô1", u'ố'}, {u"ô2", u'ồ'}, {u"ô3", u'ổ'},
    {u"ô4", u'ỗ'}, {u"ô5", u'ộ'}, {u"o7", u'ơ'}, {u"ơ1", u'ớ'}, {u"ơ2", u'ờ'}, {u"ơ3", u'ở'},
    {u"ơ4", u'ỡ'}, {u"ơ5", u'ợ'}, {u"u1", u'ú'}, {u"u2", u'ù'}, {u"u3", u'ủ'}, {u"u4", u'ũ'},
    {u"u5", u'ụ'}, {u"u7", u'ư'}, {u"ư1", u'ứ'}, {u"ư2", u'ừ'}, {u"ư3", u'ử'}, {u"ư4", u'ữ'},
    {u"ư5", u'ự'}, {u"y1", u'ý'}, {u"y2", u'ỳ'}, {u"y3", u'ỷ'}, {u"y4", u'ỹ'}, {u"y5", u'ỵ'},
    {u"d9", u'đ'}, {u"A1", u'Á'}, {u"A2", u'À'}, {u"A3", u'Ả'}, {u"A4", u'Ã'}, {u"A5", u'Ạ'},
    {u"A6", u'Â'}, {u"Â1", u'Ấ'}, {u"Â2", u'Ầ'}, {u"Â3", u'Ẩ'}, {u"Â4", u'Ẫ'}, {u"Â5", u'Ậ'},
    {u"A8", u'Ă'}, {u"Ă1", u'Ắ'}, {u"Ă2", u'Ằ'}, {u"Ă3", u'Ẳ'}, {u"Ă4", u'Ẵ'}, {u"Ă5", u'Ặ'},
    {u"E1", u'É'}, {u"E2", u'È'}, {u"E3", u'Ẻ'}, {u"E4", u'Ẽ'}, {u"E5", u'Ẹ'}, {u"E6", u'Ê'},
    {u"Ê1", u'Ế'}, {u"Ê2", u'Ề'}, {u"Ê3", u'Ể'}, {u"Ê4", u'Ễ'}, {u"Ê5", u'Ệ'}, {u"I1", u'Í'},
    {u"I2", u'Ì'}, {u"I3", u'Ỉ'}, {u"I4", u'Ĩ'}, {u"I5", u'Ị'}, {u"O1", u'Ó'}, {u"O2", u'Ò'},
    {u"O3", u'Ỏ'}, {u"O4", u'Õ'}, {u"O5", u'Ọ'}, {u"O6", u'Ô'}, {u"Ô1", u'Ố'}, {u"Ô2", u'Ồ'},
    {u"Ô3", u'Ổ'}, {u"Ô4", u'Ỗ'}, {u"Ô5", u'Ộ'}, {u"O7", u'Ơ'}, {u"Ơ1", u'Ớ'}, {u"Ơ2", u'Ờ'},
    {u"Ơ3", u'Ở'}, {u"Ơ4", u'Ỡ'}, {u"Ơ5", u'Ợ'}, {u"U1", u'Ú'}, {u"U2", u'Ù'}, {u"U3", u'Ủ'},
    {u"U4", u'Ũ'}, {u"U5", u'Ụ'}, {u"U7", u'Ư'}, {u"Ư1", u'Ứ'}, {u"Ư2", u'Ừ'}, {u"Ư3", u'Ử'},
    {u"Ư4", u'Ữ'}, {u"Ư5", u'Ự'}, {u"Y1", u'Ý'}, {u"Y2", u'Ỳ'}, {u"Y3", u'Ỷ'}, {u"Y4", u'Ỹ'},
    {u"Y5", u'Ỵ'}, {u"D9", u'Đ'}, {u"a9", u'ä'}, {u"e9", u'ë'}, {u"i9", u'ï'}, {u"o9", u'ö'},
    {u"u9", u'ü'}, {u"y9", u'ÿ'}, {u"A9", u'Ä'}, {u"E9", u'Ë'}, {u"I9", u'Ï'}, {u"O9", u'Ö'},
    {u"U9", u'Ü'}, {u"Y9", u'Ÿ'}, {u"A7", u'Å'}, {u"a7", u'å'}, {u"i6", u'î'}, {u"I6", u'Î'},
    {u"u6", u'û'}, {u"U6", u'Û'}, {u"c7", u'ç'}, {u"C7", u'Ç'}, {u"N4", u'Ñ'}, {u"n4", u'ñ'},
    {u"O8", u'Œ'}, {u"o8", u'œ'}, {u"E8", u'Æ'}, {u"e8", u'æ'},
}};

// Lookup copies of the case and sort-key tables ordered by one member. Every
// member occurs once (checked below), so a binary search finds the same entry as
// a search from the first one on.
template<typename T, size_t N, typename Key>
constexpr std::array<T, N> SortedBy(std::array<T, N> items, Key key)
{
    // The array is taken by value and sorted as a copy, so the declared tables keep their own
    // order, which is the order VietCaseTable, VietCodeTable and ComplexTable hand out.
    std::sort(items.begin(), items.end(), [key](const T& a, const T& b) { return key(a) < key(b); });
    return items;
}

// A strict less-than between every pair of neighbours proves both the order and the uniqueness at
// once: a duplicated key gives a neighbouring pair where neither is less. With N of 0 or 1 the
// loop does not run and the answer is true.
template<typename T, size_t N, typename Key>
constexpr bool StrictlyAscending(const std::array<T, N>& items, Key key)
{
    for (size_t i = 1; i < N; ++i) {
        if (!(key(items[i - 1]) < key(items[i])))
            return false;
    }
    return true;
}

// lower_bound yields the first item whose key is not below code, and the equality test turns a
// miss into nullptr. Because keys are unique, that item is the only match; e.g. looking up 'Á' in
// kCaseByUpper finds the pair {'á', 'Á'}.
template<typename T, size_t N, typename Key>
const T* FindSorted(const std::array<T, N>& items, char16_t code, Key key)
{
    const auto it = std::lower_bound(items.begin(), items.end(), code,
                                     [key](const T& item, char16_t c) { return key(item) < c; });
    return it != items.end() && key(*it) == code ? &*it : nullptr;
}

constexpr auto LowerOf = [](const TCasePair& p) { return p.Lower; };
constexpr auto UpperOf = [](const TCasePair& p) { return p.Upper; };
constexpr auto CodeOf = [](const TVietCodeItem& item) { return item.Code; };

// Built during compilation. kCaseByLower serves IsLowercase and Uppercase, kCaseByUpper serves
// IsUppercase and Lowercase, and kVietCodeByCode serves every sort-key lookup.
constexpr auto kCaseByLower = SortedBy(kCaseTable, LowerOf);
constexpr auto kCaseByUpper = SortedBy(kCaseTable, UpperOf);
constexpr auto kVietCodeByCode = SortedBy(kVietCodeTable, CodeOf);
// If an edit gives a letter a second pair or a second key, compilation stops here rather than
// letting a lookup pick one of the duplicates.
static_assert(StrictlyAscending(kCaseByLower, LowerOf), "a lower-case letter occurs twice");
static_assert(StrictlyAscending(kCaseByUpper, UpperOf), "an upper-case letter occurs twice");
static_assert(StrictlyAscending(kVietCodeByCode, CodeOf), "a letter has two sort keys");

// The first letter with a sort key of its own is U+00C0; anything below is its
// own key.
constexpr char16_t kFirstKeyedCode = kVietCodeByCode.front().Code;

// The early exit saves the binary search for ASCII and other low units, which hold no key because
// the smallest keyed code is kFirstKeyedCode.
const TVietCodeItem* FindVietCode(char16_t ch)
{
    if (ch < kFirstKeyedCode)
        return nullptr;
    return FindSorted(kVietCodeByCode, ch, CodeOf);
}

// A linear scan over the declared table, so of two entries with the same key the earlier wins.
// Keys compare by their whole content: a text of one unit, or of three or more, matches no entry.
const TComplexItem* FindComplex(std::u16string_view key)
{
    for (const TComplexItem& item : kComplexTable) {
        if (item.ciSet == key)
            return &item;
    }
    return nullptr;
}

// The text before the first zero unit.
std::u16string_view UpToZero(std::u16string_view text)
{
    // npos means the text holds no zero unit and is kept whole; e.g. u"ab\0c" gives "ab".
    const size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

std::u16string_view TextOf(const char16_t* text)
{
    // A null pointer becomes an empty view; otherwise the string_view constructor measures up to
    // the terminating zero.
    return text ? std::u16string_view(text) : std::u16string_view();
}

std::u16string_view TextOf(const QString& text)
{
    // The view points into the QString's own buffer, so the result is valid only while that string
    // lives unchanged.
    const QStringView view(text);
    return UpToZero(std::u16string_view(view.utf16(), size_t(view.size())));
}

// A keyed letter contributes its whole key, e.g. 'ấ' appends the four units "a{61"; any other
// unit, zero included, appends itself.
void AppendKey(QString& out, char16_t ch)
{
    if (const TVietCodeItem* item = FindVietCode(ch))
        out.append(QStringView(item->ABCStr.data(), qsizetype(item->ABCStr.size())));
    else
        out.append(QChar(ch));
}

QString SortKeyOf(std::u16string_view text)
{
    QString key;
    // Room for the text plus eight units; each keyed letter adds up to three units, so a text with
    // many of them makes the string grow as it goes.
    key.reserve(qsizetype(text.size()) + 8);
    for (char16_t ch : text)
        AppendKey(key, ch);
    return key;
}

// Hands out the units of a text's sort key one by one without building it;
// 0 after the end. The text holds no zero unit.
class TKeyCursor {
public:
    explicit TKeyCursor(std::u16string_view text) : FText(text) {}

    // Refills FPiece from the next text unit whenever the current piece is used up, then hands out
    // one unit of it. Over "ấb" the calls return 'a', '{', '6', '1', 'b', and then 0 on every
    // further call.
    char16_t Next()
    {
        while (FPiecePos >= FPiece.size()) {
            if (FTextPos >= FText.size())
                return 0;
            const char16_t ch = FText[FTextPos++];
            if (const TVietCodeItem* item = FindVietCode(ch)) {
                FPiece = item->ABCStr;
            } else {
                // A unit without a key is kept in a member so that FPiece can point at it after
                // Next returns; a local would no longer exist by the next call.
                FSingle = ch;
                FPiece = std::u16string_view(&FSingle, 1);
            }
            FPiecePos = 0;
        }
        return FPiece[FPiecePos++];
    }

    // A copy would keep FPiece pointing into the original's FSingle, so copying is not allowed.
    TKeyCursor(const TKeyCursor&) = delete;
    TKeyCursor& operator=(const TKeyCursor&) = delete;

private:
    // The source text and the index of its next unit to expand.
    std::u16string_view FText;
    size_t FTextPos = 0;
    // The key of the unit being handed out and the index of its next unit; both start empty, so
    // the first Next fetches a unit.
    std::u16string_view FPiece;
    size_t FPiecePos = 0;
    char16_t FSingle = 0;
};

// Hands out the units of a ready key; 0 after the end.
class TPlainCursor {
public:
    explicit TPlainCursor(std::u16string_view text) : FText(text) {}
    // Answers 0 at the end like TKeyCursor, so CompareUnits treats both alike; the key it walks
    // has been cut at its first zero, so a 0 marks only the end.
    char16_t Next() { return FPos < FText.size() ? FText[FPos++] : char16_t(0); }

private:
    std::u16string_view FText;
    size_t FPos = 0;
};

constexpr char16_t FoldAsciiUpper(char16_t ch)
{
    // Only a-z are folded; accented letters and the '{' of a key stay as they are.
    return ch >= u'a' && ch <= u'z' ? char16_t(ch - (u'a' - u'A')) : ch;
}

// The difference of the first differing units (after folding when asked); the
// end of a text counts as unit 0, so a prefix comes first.
template<typename A, typename B>
int32_t CompareUnits(A& a, B& b, bool fold)
{
    // Both cursors advance in step. Since each answers 0 only after its end, equal zeros mean both
    // texts ended. E.g. "ab" against "abc": the third step sets 0 against 'c' and the result is 0
    // - 99 = -99, so the prefix comes first.
    for (;;) {
        char16_t ca = a.Next();
        char16_t cb = b.Next();
        if (fold) {
            ca = FoldAsciiUpper(ca);
            cb = FoldAsciiUpper(cb);
        }
        if (ca != cb)
            return int32_t(ca) - int32_t(cb);
        if (ca == 0)
            return 0;
    }
}

// Compares sort keys without building them: "á" against "b" streams "a{10" against "b", giving 'a'
// - 'b' = -1; "á" against "a" gives '{' - 0 = 123, so the marked letter follows the plain one.
int32_t CompareTexts(std::u16string_view a, std::u16string_view b, bool fold)
{
    TKeyCursor ka(a);
    TKeyCursor kb(b);
    return CompareUnits(ka, kb, fold);
}

int32_t CompareTextsI(std::u16string_view a, std::u16string_view b)
{
    // Folding first makes "apple" sort before "Banana" (-1) instead of after it by code ('a' 97
    // minus 'B' 66 = 31). Only texts equal after folding, such as "a" and "A", fall back to the
    // case-sensitive result, here 97 - 65 = 32.
    const int32_t folded = CompareTexts(a, b, true);
    return folded != 0 ? folded : CompareTexts(a, b, false);
}

// Only the text is expanded; the ready key is read as it stands. With fold there is no tie-break,
// so "a" against the key "A" answers 0.
int32_t CompareWithKey(std::u16string_view text, std::u16string_view key, bool fold)
{
    TKeyCursor k(text);
    TPlainCursor r(UpToZero(key));
    return CompareUnits(k, r, fold);
}

// The key is not cut at a zero here; CompareWithKey does that.
std::u16string_view KeyOf(const QString& key)
{
    const QStringView view(key);
    return std::u16string_view(view.utf16(), size_t(view.size()));
}

template<typename Map>
char16_t* MapInPlace(char16_t* text, Map map)
{
    // Each unit goes through QChar and is written back, stopping at the terminating zero; a null
    // pointer comes back as it was.
    if (text) {
        for (char16_t* p = text; *p != 0; ++p)
            *p = map(QChar(*p)).unicode();
    }
    return text;
}

template<typename Map>
QString& MapInPlace(QString& text, Map map)
{
    // The length comes from TextOf, so units from the first zero on are left unmapped, as in the
    // pointer form. data() detaches a shared QString, so only this string changes.
    const qsizetype length = qsizetype(TextOf(text).size());
    if (length > 0) {
        QChar* data = text.data();
        for (qsizetype i = 0; i < length; ++i)
            data[i] = map(data[i]);
    }
    return text;
}

} // namespace

// These spans cover the tables in their declared order, not the sorted lookup copies.
std::span<const TCasePair, VietCaseCount> VietCaseTable() { return kCaseTable; }
std::span<const TVietCodeItem, VietCodeCount> VietCodeTable() { return kVietCodeTable; }
std::span<const TComplexItem, ComplexCount> ComplexTable() { return kComplexTable; }

// TCaseList

bool TCaseList::IsLowercase(QChar ch) const { return FindSorted(kCaseByLower, ch.unicode(), LowerOf) != nullptr; }

bool TCaseList::IsUppercase(QChar ch) const { return FindSorted(kCaseByUpper, ch.unicode(), UpperOf) != nullptr; }

QChar TCaseList::Lowercase(QChar ch) const
{
    // Looked up by the upper member, so a character that is no pair's Upper, any lower-case letter
    // included, comes back unchanged; e.g. 'Ệ' gives 'ệ', 'q' gives 'q'.
    const TCasePair* pair = FindSorted(kCaseByUpper, ch.unicode(), UpperOf);
    return pair ? QChar(pair->Lower) : ch;
}

QChar TCaseList::Uppercase(QChar ch) const
{
    // Looked up by the lower member; e.g. 'ÿ' gives 'Ÿ', a unit above 255, and '5' comes back as
    // '5'.
    const TCasePair* pair = FindSorted(kCaseByLower, ch.unicode(), LowerOf);
    return pair ? QChar(pair->Upper) : ch;
}

// TCharSetList

bool TCharSetList::IsHotKey(QChar ch) const { return ch.unicode() <= 255 && FHotKeys.contains(ch); }

uint16_t TCharSetList::ProcessChar(QChar PreChar, QChar CurChar, const QString& PreWord, QString& Buf) const
{
    // Style 0 composes the two keystrokes: 'ô' then '3' finds "ô3", so Buf becomes "ổ". Style 1
    // looks up PreWord as a whole, which finds something only when it holds exactly a letter and a
    // digit before any zero.
    const TComplexItem* item = nullptr;
    switch (FStyle) {
    case 0: {
        const char16_t pair[2] = {PreChar.unicode(), CurChar.unicode()};
        item = FindComplex(std::u16string_view(pair, 2));
        break;
    }
    case 1:
        item = FindComplex(TextOf(PreWord));
        break;
    default:
        // Any other style returns here, before Buf is touched.
        return FStyle;
    }
    // A miss empties Buf, so an empty Buf after style 0 or 1 means no composition.
    Buf = item ? QString(QChar(item->ciCode)) : QString();
    return FStyle;
}

TCaseList& CaseList()
{
    // A function-local static is built on the first call, with initialisation guarded by the
    // language; every caller shares the one object, including TCharSetList's public settings.
    static TCaseList list;
    return list;
}

TCharSetList& CharSetList()
{
    static TCharSetList list;
    return list;
}

// Case mapping

QChar VietUpperChar(QChar ch) { return CaseList().Uppercase(ch); }
QChar VietLowerChar(QChar ch) { return CaseList().Lowercase(ch); }

// Case changes go through CaseList() and its table, not QChar's own mapping, so letters outside
// the table keep their case.
char16_t* VietStrUpper(char16_t* text) { return MapInPlace(text, VietUpperChar); }
char16_t* VietStrLower(char16_t* text) { return MapInPlace(text, VietLowerChar); }
QString& VietStrUpper(QString& text) { return MapInPlace(text, VietUpperChar); }
QString& VietStrLower(QString& text) { return MapInPlace(text, VietLowerChar); }

// Sort keys

QString VietCharKey(QChar ch)
{
    QString key;
    // A zero character gives a one-unit key holding that zero, whereas VietSortKey stops before
    // it.
    AppendKey(key, ch.unicode());
    return key;
}

// Both forms stop at the first zero unit.
QString VietSortKey(const char16_t* text) { return SortKeyOf(TextOf(text)); }
QString VietSortKey(const QString& text) { return SortKeyOf(TextOf(text)); }

QString VietSortKeyStr(const QString& s)
{
    const QStringView view(s);
    // No cut at zero here, so a zero unit and everything after it go into the key as themselves.
    return SortKeyOf(std::u16string_view(view.utf16(), size_t(view.size())));
}

// The result is the difference of the first differing units, not just -1, 0 or 1; e.g. 31 for "a"
// against "B".
int32_t VietStrComp(const char16_t* a, const char16_t* b) { return CompareTexts(TextOf(a), TextOf(b), false); }
int32_t VietStrComp(const QString& a, const QString& b) { return CompareTexts(TextOf(a), TextOf(b), false); }
int32_t VietStrIComp(const char16_t* a, const char16_t* b) { return CompareTextsI(TextOf(a), TextOf(b)); }
int32_t VietStrIComp(const QString& a, const QString& b) { return CompareTextsI(TextOf(a), TextOf(b)); }

// TextOf cuts the text at its first zero and CompareWithKey cuts the key the same way.
int32_t VietKeyComp(const char16_t* text, const QString& key) { return CompareWithKey(TextOf(text), KeyOf(key), false); }
int32_t VietKeyComp(const QString& text, const QString& key) { return CompareWithKey(TextOf(text), KeyOf(key), false); }
int32_t VietKeyIComp(const char16_t* text, const QString& key) { return CompareWithKey(TextOf(text), KeyOf(key), true); }
int32_t VietKeyIComp(const QString& text, const QString& key) { return CompareWithKey(TextOf(text), KeyOf(key), true); }

// Escapes

QString EscapeUnicodeChars(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t unit = ch.unicode();
        // Units up to 255 are copied as they are, which keeps the result readable as 8-bit text.
        if (unit <= 255) {
            out.append(ch);
        } else {
            // A unit above 255 becomes its decimal value, e.g. 'ệ' (U+1EC7) gives "&#7879#"; a
            // surrogate pair is written as two separate escapes.
            out.append(u"&#");
            out.append(QString::number(unit));
            out.append(u'#');
        }
    }
    return out;
}

QString UnescapeUnicodeChars(const QString& s)
{
    QString out;
    out.reserve(s.size());
    const qsizetype length = s.size();
    qsizetype i = 0;
    while (i < length) {
        // Only a "&" directly followed by "#" starts an escape; a lone "&", or one at the very
        // end, is copied.
        if (s[i] == u'&' && i + 1 < length && s[i + 1] == u'#') {
            i += 2;
            int64_t value = 0;
            bool tooLarge = false;
            // Once the value exceeds 2147483647, further digits are still consumed but no longer
            // added, so the int64 cannot overflow and the whole digit run is skipped.
            while (i < length && s[i] >= u'0' && s[i] <= u'9') {
                if (!tooLarge) {
                    value = value * 10 + (s[i].unicode() - u'0');
                    tooLarge = value > std::numeric_limits<int32_t>::max();
                }
                ++i;
            }
            // The closing "#" is optional: "&#65x" reads as 'A' followed by 'x'.
            if (i < length && s[i] == u'#')
                ++i;
            // Only the low 16 bits are kept: 65601 (0x10041) gives 0x0041, 'A'. An escape with no
            // digits or an oversized number gives 0 and adds nothing, so it vanishes from the
            // output.
            const char16_t code = tooLarge ? char16_t(0) : char16_t(value & 0xFFFF);
            if (code != 0)
                out.append(QChar(code));
        } else {
            out.append(s[i]);
            ++i;
        }
    }
    return out;
}

} // namespace mirelo
