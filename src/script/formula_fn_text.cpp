/*
 * Registers the formula functions that cut, build, search, measure, change case, trim and format
 * texts, and one that compares typed answers to expressions. Each Fn handler reads its arguments
 * through TFormulaCall::Evaluate or EvaluateAll, writes its result into the output value and
 * returns the kind of that result. Results that could grow past kMaxFormulaText are measured
 * before they are built, and RefuseOversizedText logs the refusal. ShuffleText,
 * CompareExpressions, FormatFixedNumber and FormatTruncatedNumber carry their own algorithms, and
 * RegisterTextFunctions binds each handler to its formula name.
 */
#include "script/formula_fn_text.h"

#include "base/viet_codes.h"
#include "engine/vx_types.h"
#include "platform/arith.h"
#include "platform/clock.h"
#include "platform/locale_services.h"
#include "script/formula_functions.h"
#include "script/script_log.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirelo {

namespace {

// A count or position argument must carry a plain number: a number or a date.
bool IsNumberKind(uint8_t kind)
{
    return kind == vk::kNumber || kind == vk::kDate;
}

// Logs a result that would pass the text cap.
void RefuseOversizedText(const char* function, int64_t size)
{
    LogScriptRefusal(QStringLiteral("%1: text of more than %2 units refused").arg(QLatin1String(function)).arg(kMaxFormulaText),
                     QString(), 0, size);
}

// NaN is tested first because it compares false against zero, so only the infinities reach the
// sign test.
QString SpecialNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// Every occurrence of `from` in `text` replaced by `to`, left to right, never
// rescanning a replacement. False when the result would pass the text cap.
bool ReplaceAll(const QString& text, const QString& from, const QString& to, Qt::CaseSensitivity cs, QString& result)
{
    result.clear();
    // An empty pattern would match at every position and never advance, so the text is given back
    // unchanged.
    if (from.isEmpty()) {
        result = text;
        return true;
    }
    qsizetype pos = 0;
    while (true) {
        const qsizetype hit = text.indexOf(from, pos, cs);
        const qsizetype end = hit < 0 ? text.size() : hit;
        // The size is checked before each append, so the cap stops the work before an oversized
        // text exists; e.g. "aXbX" with "X" to "yy" grows 1+2 = 3, then 3+1+2 = 6, then adds
        // nothing, giving "ayybyy".
        const int64_t grown = int64_t(result.size()) + (end - pos) + (hit < 0 ? 0 : to.size());
        if (grown > kMaxFormulaText) {
            RefuseOversizedText("REPLACE", grown);
            result.clear();
            return false;
        }
        result.append(QStringView(text).mid(pos, end - pos));
        if (hit < 0)
            return true;
        result.append(to);
        pos = hit + from.size();
    }
}

// ---- cutting and building texts -------------------------------------------

// The first two arguments, read in order while both are texts; false when
// there are fewer than two or one of them is not a text.
bool TwoTexts(TFormulaCall& call, TFormulaValue& first, TFormulaValue& second)
{
    // The && chain stops at the first failure, so the second argument is not evaluated when the
    // first is not a text.
    return ArgsAtLeast(call, 2) && call.Evaluate(0, first) == vk::kText && call.Evaluate(1, second) == vk::kText;
}

// LEFT(text, n) keeps the first n units, with n rounded: zero or less empties the text and a count
// at or past the length keeps it whole, e.g. LEFT("abc", 5) gives "abc". When the count is not a
// number, the whole text already evaluated into the output stays as the result.
uint8_t FnLeft(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 2))
        return vk::kText;
    // the text is evaluated into the output and cut there
    if (call.Evaluate(0, out) != vk::kText) {
        out.Clear();
        return vk::kText;
    }
    TFormulaValue count;
    if (!IsNumberKind(call.Evaluate(1, count)))
        return vk::kText;
    const int32_t n = Round(count.FNumber);
    if (n <= 0)
        out.FText.clear();
    else if (n < out.FText.size())
        out.FText.truncate(n);
    // Any number the evaluated argument left in the output is cleared, so only the text remains.
    out.FNumber = 0;
    return vk::kText;
}

// RIGHT(text, n) starts from the whole text and keeps the last n units only when 1 <= n <= length;
// a non-number count, n of zero or less, or n past the length all give the whole text, e.g.
// RIGHT("abc", 0) gives "abc".
uint8_t FnRight(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 2))
        return vk::kText;
    TFormulaValue text;
    call.Evaluate(0, text);
    TFormulaValue count;
    const uint8_t kind = call.Evaluate(1, count);
    out.FText = text.FText;
    if (IsNumberKind(kind)) {
        const int32_t n = Round(count.FNumber);
        if (n > 0 && n <= text.FText.size())
            out.FText = text.FText.right(n);
    }
    return vk::kText;
}

// Reads the text, start and count of SUBSTR and STRDELETE; start is at least 1.
void ReadTextStartCount(TFormulaCall& call, QString& text, int64_t& start, int64_t& count)
{
    TFormulaValue v;
    call.Evaluate(0, v);
    text = v.FText;
    v.Clear();
    call.Evaluate(1, v);
    // A start below 1 is raised to 1, so SUBSTR("abc", 0, 2) reads from the first unit and gives
    // "ab". The count is not bounded here; callers treat zero or less as nothing to take.
    start = std::max<int64_t>(Round(v.FNumber), 1);
    v.Clear();
    call.Evaluate(2, v);
    count = Round(v.FNumber);
}

// The 1-based span is cut to what remains after start, e.g. SUBSTR("hello", 4, 10) takes min(10,
// 5-4+1) = 2 units, "lo". A start past the end or a count of zero or less writes no text but still
// reports kText.
uint8_t FnSubStr(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 3))
        return vk::kNone;
    QString text;
    int64_t start = 1;
    int64_t count = 0;
    ReadTextStartCount(call, text, start, count);
    if (count > 0 && start <= text.size())
        out.FText = text.mid(start - 1, std::min<int64_t>(count, text.size() - start + 1));
    return vk::kText;
}

// Removes the same span SUBSTR would take, e.g. STRDELETE("hello", 2, 3) drops "ell" and gives
// "ho"; a span out of range leaves the text whole.
uint8_t FnStrDelete(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 3))
        return vk::kNone;
    QString text;
    int64_t start = 1;
    int64_t count = 0;
    ReadTextStartCount(call, text, start, count);
    if (count > 0 && start <= text.size())
        text.remove(start - 1, std::min<int64_t>(count, text.size() - start + 1));
    out.FText = text;
    return vk::kText;
}

uint8_t FnSpace(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue v;
    if (!IsNumberKind(call.EvaluateAll(v)))
        return vk::kText;
    const int32_t n = Round(v.FNumber);
    // The cap is checked before the text is built, so a huge count logs a refusal and gives no
    // text; a count of zero or less also gives no text.
    if (n > kMaxFormulaText) {
        RefuseOversizedText("SPACE", n);
        return vk::kText;
    }
    if (n > 0)
        out.FText = QString(n, QLatin1Char(' '));
    return vk::kText;
}

uint8_t FnReplicate(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 2))
        return vk::kNone;
    TFormulaValue text;
    call.Evaluate(0, text);
    TFormulaValue count;
    if (!IsNumberKind(call.Evaluate(1, count)))
        return vk::kNone;
    const int32_t n = Round(count.FNumber);
    if (n <= 0 || text.FText.isEmpty())
        return vk::kText;
    // The product is taken in 64 bits so a long text times a large count cannot overflow before
    // the cap check; e.g. 3 units repeated 4 times need 12. A non-number count or an oversized
    // result gives kNone, while an empty text or a count of zero or less gives kText.
    const int64_t size = int64_t(text.FText.size()) * n;
    if (size > kMaxFormulaText) {
        RefuseOversizedText("REPLICATE", size);
        return vk::kNone;
    }
    out.FText = text.FText.repeated(n);
    return vk::kText;
}

uint8_t FnLeadStr(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 2))
        return vk::kText;
    TFormulaValue value;
    if (!IsNumberKind(call.Evaluate(0, value)))
        return vk::kText;
    TFormulaValue width;
    if (!IsNumberKind(call.Evaluate(1, width)))
        return vk::kText;
    const int32_t w = Round(width.FNumber);
    if (w > kMaxFormulaText) {
        RefuseOversizedText("LEADSTR", w);
        return vk::kText;
    }
    // The value is rounded to a whole number and its digits are padded with zeros on the left up
    // to the width, e.g. LEADSTR(42, 5) gives "00042"; a width at or below the digit count leaves
    // the digits as they are.
    QString digits = QString::number(Round64(value.FNumber));
    if (digits.size() < w)
        digits.prepend(QString(w - digits.size(), QLatin1Char('0')));
    out.FText = digits;
    return vk::kText;
}

uint8_t FnReplace(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsAtLeast(call, 3))
        return vk::kNone;
    TFormulaValue text;
    call.Evaluate(0, text);
    TFormulaValue from;
    call.Evaluate(1, from);
    TFormulaValue to;
    call.Evaluate(2, to);
    bool ignoreCase = false;
    // A fourth argument with a non-zero number makes the match ignore case, so REPLACE("aAa", "a",
    // "b", 1) gives "bbb".
    if (call.Count() >= 4) {
        TFormulaValue flag;
        call.Evaluate(3, flag);
        ignoreCase = flag.FNumber != 0;
    }
    // When ReplaceAll refuses an oversized result the output text is empty and the kind is kNone.
    if (!ReplaceAll(text.FText, from.FText, to.FText, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive, out.FText))
        return vk::kNone;
    return vk::kText;
}

// SETCHARINSTRING(text, position, char) replaces one unit at a 1-based position; a position
// outside 1..length returns the text unchanged.
uint8_t FnSetCharInString(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 3))
        return vk::kText;
    TFormulaValue text;
    if (call.Evaluate(0, text) != vk::kText || text.FText.isEmpty())
        return vk::kText;
    TFormulaValue position;
    if (!IsNumberKind(call.Evaluate(1, position))) {
        out.FText = position.FText;
        return vk::kText;
    }
    TFormulaValue character;
    const uint8_t kind = call.Evaluate(2, character);
    out.FText = text.FText;
    const int32_t p = Round(position.FNumber);
    if (p < 1 || p > out.FText.size())
        return vk::kText;
    // A numeric character is a code whose low 16 bits are used, and zero or below gives a space; a
    // text gives its first unit, and an empty text gives a space. Any other kind leaves the copied
    // text unchanged.
    if (IsNumberKind(kind)) {
        out.FText[p - 1] = character.FNumber > 0 ? QChar(char16_t(Round64(character.FNumber) & 0xFFFF)) : QLatin1Char(' ');
    } else if (kind == vk::kText) {
        out.FText[p - 1] = character.FText.isEmpty() ? QLatin1Char(' ') : character.FText.at(0);
    }
    return vk::kText;
}

uint8_t FnChr(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue v;
    if (!IsNumberKind(call.EvaluateAll(v)))
        return vk::kText;
    // Only the low 16 bits of the rounded code are kept, so CHR(65601) gives the same unit as
    // CHR(65); a code of zero gives the empty text.
    const int64_t code = Round64(v.FNumber);
    if (code != 0)
        out.FText = QString(QChar(char16_t(code & 0xFFFF)));
    return vk::kText;
}

uint8_t FnStrings(TFormulaCall& call, TFormulaValue& out)
{
    if (!ArgsExactly(call, 2))
        return vk::kText;
    TFormulaValue text;
    if (call.Evaluate(0, text) != vk::kText)
        return vk::kText;
    TFormulaValue position;
    if (!IsNumberKind(call.Evaluate(1, position)))
        return vk::kText;
    // The range test uses the unrounded number, and the place >= 1 check catches a fraction such
    // as 0.3 that passes p > 0 but rounds to 0.
    const double p = position.FNumber;
    if (p > 0 && p <= double(text.FText.size())) {
        const int32_t place = Round(p);
        if (place >= 1)
            out.FText = QString(text.FText.at(place - 1));
    }
    return vk::kText;
}

uint8_t FnShuffleStr(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue v;
    // A non-text argument writes no text.
    if (call.EvaluateAll(v) == vk::kText)
        out.FText = ShuffleText(v.FText, call.Random());
    return vk::kText;
}

uint8_t FnPlatformName(TFormulaCall&, TFormulaValue& out)
{
    // The name is fixed and does not depend on the host.
    out.FText = QStringLiteral("WINDOWS");
    return vk::kText;
}

// ---- searching and measuring ------------------------------------------------

uint8_t FnLen(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue v;
    // The length counts UTF-16 units, so a character outside the basic plane counts as 2.
    if (call.EvaluateAll(v) == vk::kText)
        out.FNumber = double(v.FText.size());
    return vk::kNumber;
}

// AT (last = false) and RAT (last = true).
uint8_t FindPart(TFormulaCall& call, TFormulaValue& out, bool last)
{
    if (!ArgsExactly(call, 2))
        return vk::kNone;
    TFormulaValue text;
    call.Evaluate(0, text);
    TFormulaValue part;
    call.Evaluate(1, part);
    if (!part.FText.isEmpty()) {
        // Positions are 1-based and a miss gives 0, since indexOf and lastIndexOf return -1; e.g.
        // AT("banana", "an") gives 2 and RAT gives 4. An empty part writes no number.
        const qsizetype at = last ? text.FText.lastIndexOf(part.FText) : text.FText.indexOf(part.FText);
        out.FNumber = double(at + 1);
    }
    return vk::kNumber;
}

uint8_t FnAt(TFormulaCall& call, TFormulaValue& out)
{
    return FindPart(call, out, false);
}

uint8_t FnRat(TFormulaCall& call, TFormulaValue& out)
{
    return FindPart(call, out, true);
}

uint8_t FnOrd(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue v;
    // The result is the UTF-16 code of the first unit; an empty or non-text argument writes no
    // number.
    if (call.EvaluateAll(v) == vk::kText && !v.FText.isEmpty())
        out.FNumber = v.FText.at(0).unicode();
    return vk::kNumber;
}

// ---- case, trimming and number texts ----------------------------------------

// The one-text functions that map a text to a text; a non-text gives the
// empty text.
template<QString (*Map)(const QString&)>
uint8_t MapText(TFormulaCall& call, TFormulaValue& out)
{
    // the argument is evaluated into the output and mapped there
    if (call.EvaluateAll(out) == vk::kText)
        out.FText = Map(out.FText);
    else
        out.Clear();
    return vk::kText;
}

QString VietUpperCopy(const QString& s)
{
    // Adapts VietStrUpper to the QString(const QString&) form that MapText takes by handing it a
    // copy.
    QString copy = s;
    return VietStrUpper(copy);
}

QString VietLowerCopy(const QString& s)
{
    QString copy = s;
    return VietStrLower(copy);
}

uint8_t FnStr(TFormulaCall& call, TFormulaValue& out)
{
    if (call.Count() == 0)
        return vk::kText;
    // With one or two arguments the fraction is dropped without rounding, so STR(-3.7) gives "-3";
    // with three or more, the third argument gives the count of decimals, e.g. STR(2.5, 8, 2)
    // gives "2.50".
    if (call.Count() < 3) {
        TFormulaValue v;
        call.EvaluateAll(v);
        out.FText = FormatTruncatedNumber(v.FNumber);
        return vk::kText;
    }
    TFormulaValue value;
    call.Evaluate(0, value);
    TFormulaValue width;
    call.Evaluate(1, width);
    TFormulaValue decimals;
    call.Evaluate(2, decimals);
    out.FText = FormatFixedNumber(value.FNumber, Round(decimals.FNumber));
    return vk::kText;
}

uint8_t FnVal(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue v;
    // A non-text argument writes no number.
    if (call.EvaluateAll(v) == vk::kText)
        out.FNumber = PropStrToFloat(v.FText);
    return vk::kNumber;
}

// Lines split at CR, LF or CRLF are searched for the first whose part before "=", trimmed, equals
// the key ignoring case; the part after it is trimmed and parsed. E.g. in "a=1\r\nB = 2" the key
// "b" gives 2, and no match writes no number.
uint8_t FnValueOf(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue lines, key;
    if (!TwoTexts(call, lines, key))
        return vk::kNumber;
    const QString& text = lines.FText;
    qsizetype begin = 0;
    // The loop also runs when begin equals the size, so an empty last line is still examined; it
    // breaks after the line that reaches the end.
    while (begin <= text.size()) {
        qsizetype end = begin;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QStringView line = QStringView(text).mid(begin, end - begin);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && TrimControls(line.left(eq).toString()).compare(key.FText, Qt::CaseInsensitive) == 0) {
            out.FNumber = PropStrToFloat(TrimControls(line.mid(eq + 1).toString()));
            return vk::kNumber;
        }
        if (end >= text.size())
            break;
        // CRLF is stepped over as one break, so it does not produce an empty line between.
        begin = end + (text.at(end) == QLatin1Char('\r') && end + 1 < text.size() && text.at(end + 1) == QLatin1Char('\n') ? 2 : 1);
    }
    return vk::kNumber;
}

uint8_t FnIsSameExpress(TFormulaCall& call, TFormulaValue& out)
{
    TFormulaValue answer, accepted;
    if (!TwoTexts(call, answer, accepted))
        return vk::kNumber;
    // Gives 1 when the answer is accepted and 0 otherwise; fewer than two texts writes no number.
    out.FNumber = CompareExpressions(answer.FText, accepted.FText) ? 1 : 0;
    return vk::kNumber;
}

// ---- CompareExpressions helpers ---------------------------------------------

// Splits at the first "=" after the first character; the right part keeps it.
void SplitAtEquals(const QString& text, QString& left, QString& right)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // An "=" at position 0, or none at all, leaves the whole text on the left.
    if (eq <= 0) {
        left = text;
        right.clear();
        return;
    }
    left = text.left(eq);
    right = text.mid(eq);
}

// "+" or "*" when that is the only one of + - * : in the text, otherwise 0.
char16_t SumOrProductOperator(const QString& left)
{
    char16_t found = 0;
    for (char16_t op : {u'+', u'-', u'*', u':'}) {
        if (!left.contains(QChar(op)))
            continue;
        if (found != 0)
            return 0;
        found = op;
    }
    // A lone "-" or ":" gives 0 as well, e.g. "a-b" gives 0 and "a+b+c" gives '+'.
    return found == u'+' || found == u'*' ? found : 0;
}

QStringList SortedTerms(QString left, char16_t op)
{
    // Brackets are dropped before splitting, so "(b+a)+c" and "c+a+b" both give the terms a, b, c;
    // the sort ignores case and keeps equal terms in their order.
    left.remove(QLatin1Char('('));
    left.remove(QLatin1Char(')'));
    QStringList terms = left.split(QChar(op));
    std::stable_sort(terms.begin(), terms.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return terms;
}

} // namespace

// ---- the operations with an algorithm of their own -----------------------------

QString ShuffleText(const QString& text, platform::TRandom& random)
{
    // Only the first kMaxShuffleText units are shuffled; fewer than 2 units give the empty text.
    const QString given = text.left(kMaxShuffleText);
    const int32_t length = int32_t(given.size());
    if (length < 2)
        return {};
    // other is the first place holding a unit that differs from the first one, used by the
    // last-resort swap.
    qsizetype other = 1;
    while (other < length && given.at(other) == given.at(0))
        ++other;
    if (other == length)
        return {}; // one repeated character: no other order exists

    // The draws end with certainty for a fair source; the bounds only guard
    // against a source that never answers a later place.
    constexpr int kMaxRounds = 1000;
    constexpr int kMaxDraws = 1000;
    QString work = given;
    for (int round = 0; round < kMaxRounds; ++round) {
        int32_t i = 0;
        // Draws repeat until a place from 1 to length-1 comes up, so each round begins by
        // exchanging place 0 with another place.
        for (int draw = 0; draw < kMaxDraws && (i < 1 || i >= length); ++draw)
            i = random.Random(length);
        if (i < 1 || i >= length)
            break;
        std::swap(work[0], work[i]);
        // About length/2 random exchanges follow; equal or out-of-range draws are skipped.
        for (int32_t n = 0; n < length / 2; ++n) {
            const int32_t j = random.Random(length);
            const int32_t k = random.Random(length);
            if (j != k && j >= 0 && k >= 0 && j < length && k < length)
                std::swap(work[j], work[k]);
        }
        // A round counts only when the result differs from the given text, so "aab" shuffled back
        // to "aab" tries again.
        if (work != given)
            return work;
    }
    // The last resort swaps place 0 with a differing unit, which always changes the order; e.g.
    // "aab" has other = 2 and becomes "baa".
    work = given;
    std::swap(work[0], work[other]);
    return work;
}

// Spaces and the marks ^ ~ [ ] are removed from both texts, and the accepted text is read as a ";"
// list of forms. The first form also matches when both left sides use only + or only *, the parts
// from "=" on are equal, and the sorted terms agree, so "b+a=3" matches "a+b=3". Otherwise the
// cleaned answer must equal one entry exactly, case included.
bool CompareExpressions(const QString& answer, const QString& accepted)
{
    const auto clean = [](QString s) {
        s.removeIf([](QChar ch) {
            return ch == QLatin1Char(' ') || ch == QLatin1Char('^') || ch == QLatin1Char('~') || ch == QLatin1Char('[')
                || ch == QLatin1Char(']');
        });
        return s;
    };
    const QString given = clean(answer);
    const QString list = clean(accepted);
    if (given.isEmpty() || list.isEmpty())
        return false;
    // split yields at least one entry and the list is not empty here, so front() has an entry to
    // read.
    const QStringList entries = list.split(QLatin1Char(';'));

    QString givenLeft, givenRight, firstLeft, firstRight;
    SplitAtEquals(given, givenLeft, givenRight);
    SplitAtEquals(entries.front(), firstLeft, firstRight);
    const char16_t op = SumOrProductOperator(givenLeft);
    if (op != 0 && op == SumOrProductOperator(firstLeft) && givenRight == firstRight
        && SortedTerms(givenLeft, op) == SortedTerms(firstLeft, op))
        return true;
    return entries.contains(given, Qt::CaseSensitive);
}

QString FormatFixedNumber(double value, int32_t decimals)
{
    if (!std::isfinite(value))
        return SpecialNumberText(value);
    // Decimals are held to 0..18, and the digits of the whole part decide between fixed and E
    // form.
    const int32_t digits = EnsureRange<int32_t>(decimals, 0, 18);
    const qsizetype intDigits = QString::number(std::fabs(std::trunc(value)), 'f', 0).size();
    // E form keeps up to 15 significant digits, drops trailing mantissa zeros and leading exponent
    // zeros; e.g. 123456789 with 1 decimal has 9 > 8 digits, so precision 8 gives "1.2345679E+08",
    // written "1.2345679E8".
    if (intDigits > digits + 7) {
        const int32_t precision = std::min<int32_t>(digits + 7, 15);
        const QString e = QString::number(value, 'E', precision - 1);
        const qsizetype at = e.indexOf(QLatin1Char('E'));
        QString mantissa = e.left(at);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        return mantissa + QLatin1Char('E') + QString::number(e.mid(at + 1).toInt());
    }
    QString text = QString::number(value, 'f', digits);
    // A result of only a minus sign with zeros, such as "-0.00" from -0.001 with 2 decimals, loses
    // its sign.
    if (text.startsWith(QLatin1Char('-'))
        && std::all_of(text.begin() + 1, text.end(), [](QChar ch) { return ch == QLatin1Char('0') || ch == QLatin1Char('.'); }))
        text.remove(0, 1);
    return text;
}

QString FormatTruncatedNumber(double value)
{
    if (!std::isfinite(value))
        return SpecialNumberText(value);
    const double t = std::trunc(value);
    // Below 9e18 in size the truncated value fits int64_t and prints as an integer; larger values
    // go through fixed notation with no decimals, which avoids an overflowing cast.
    if (std::fabs(t) < 9.0e18)
        return QString::number(int64_t(t));
    return QString::number(t, 'f', 0);
}

void RegisterTextFunctions(TFormulaFunctionTable& table)
{
    // Cutting and building texts.
    table.Add("LEFT", &FnLeft);
    table.Add("RIGHT", &FnRight);
    table.Add("SUBSTR", &FnSubStr);
    table.Add("STRDELETE", &FnStrDelete);
    table.Add("SPACE", &FnSpace);
    table.Add("REPLICATE", &FnReplicate);
    table.Add("LEADSTR", &FnLeadStr);
    table.Add("REPLACE", &FnReplace);
    table.Add("SETCHARINSTRING", &FnSetCharInString);
    table.Add("CHR", &FnChr);
    table.Add("STRINGS", &FnStrings);
    table.Add("SHUFFLESTR", &FnShuffleStr);
    table.Add("PLATFORMNAME", &FnPlatformName);
    // Searching and measuring.
    table.Add("LEN", &FnLen);
    table.Add("AT", &FnAt);
    table.Add("RAT", &FnRat);
    table.Add("ORD", &FnOrd);
    // Case, trimming and number texts.
    table.Add("UPPER", &MapText<platform::LocaleUpper>);
    table.Add("LOWER", &MapText<platform::LocaleLower>);
    table.Add("VUPPER", &MapText<VietUpperCopy>);
    table.Add("VLOWER", &MapText<VietLowerCopy>);
    table.Add("LTRIM", &MapText<TrimLeftControls>);
    table.Add("RTRIM", &MapText<TrimRightControls>);
    table.Add("TRIM", &MapText<TrimControls>);
    table.Add("STR", &FnStr);
    table.Add("VAL", &FnVal);
    table.Add("VALUEOF", &FnValueOf);
    // Typed arithmetic answers.
    table.Add("ISSAMEEXPRESS", &FnIsSameExpress);
}

} // namespace mirelo
