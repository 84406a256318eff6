/*
 * Parses the decimal numbers of the exercise texts, splits texts into lines and compares them
 * case-blind on a to z only; StrToIntDef relies on TryStrToInt leaving its output untouched when
 * it fails.
 */
#include "exercise/exercise_text.h"

#include <algorithm>

namespace mirelo {

int32_t StrToIntDef(const QString& text, int32_t def)
{
    // Starts at def, and TryStrToInt writes only on success, so any failure answers def.
    int32_t value = def;
    TryStrToInt(text, value);
    return value;
}

bool TryStrToInt(const QString& text, int32_t& result)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only the space character counts as a leading blank; a leading tab makes the text fail.
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // An empty text, only blanks, or a lone sign gives false.
    if (i >= n)
        return false;
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // The bound is one past INT32_MAX so that "-2147483648" survives the loop; "2147483648" is
        // refused by the range check below.
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    result = int32_t(value);
    return true;
}

QStringList TextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF is one break: "a", CR, LF, LF, "b" gives "a", "", "b".
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

int32_t CompareTextAscii(const QString& a, const QString& b)
{
    const auto fold = [](char16_t c) -> int32_t { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int32_t d = fold(a.at(i).unicode()) - fold(b.at(i).unicode());
        if (d != 0)
            return d;
    }
    // When the texts agree up to the shorter length, the shorter one sorts first.
    return int32_t(a.size() - b.size() > 0 ? 1 : (a.size() == b.size() ? 0 : -1));
}

} // namespace mirelo
