// Evaluating table expressions: groups left to right, tokens, field reads and
// the built-in functions.

#include "odf/odf_file.h"
#include "odf/odf_formula.h"
#include "odf/odf_procs.h"
#include "odf/odf_types.h"
#include "platform/arith.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/locale_services.h"

#include <cmath>
#include <limits>
#include <vector>

namespace mirelo {

namespace {

constexpr double kPi = 3.141592653589793;

// Days from 1 January of year 1 to 30 December 1899, the date value 0.
constexpr int64_t kDateDelta = 693594;

bool IsNumberOrDate(uint8_t kind) { return kind == odfkNumber || kind == odfkDate; }

void AppendText(QString& st, const QString& s)
{
    if (int64_t(st.size()) + s.size() > ODFMaxTextLength)
        throw EConvertError(QStringLiteral("text longer than %1 characters").arg(ODFMaxTextLength));
    st += s;
}

int32_t CompareTexts(const QString& a, const QString& b)
{
    // Ordinal, by UTF-16 code unit, case-sensitive.
    return QString::compare(a, b, Qt::CaseSensitive);
}

// Applies the operator stored on the token before the right side.
void Combine(uint8_t op, uint8_t& kind, double& Value, QString& st, uint8_t k, double v, const QString& s)
{
    // A blank date field once computed with is a date value like any other.
    if (kind == odfkDate)
        st.clear();
    switch (op) {
    case 1:
        if (IsNumberOrDate(k))
            Value += v;
        else if (k == odfkText)
            AppendText(st, s);
        return;
    case 2:
        Value -= v;
        return;
    case 3:
        Value *= v;
        return;
    case 4:
        if (v != 0)
            Value /= v;
        return;
    case 5:
    case 6: {
        const int64_t a = Round64(Value);
        const int64_t b = Round64(v);
        if (b == 0)
            throw EZeroDivide(QStringLiteral("division by zero"));
        if (b == -1) // the one quotient that does not fit: a = INT64_MIN
            Value = op == 5 ? 0.0 : -double(a);
        else
            Value = double(op == 5 ? a % b : a / b);
        return;
    }
    case 8:
        Value = double(Round64(Value) & Round64(v));
        return;
    case 9:
        Value = double(Round64(Value) | Round64(v));
        return;
    case 10:
        Value = double(~Round64(v));
        return;
    case 11:
        Value = double(Round64(Value) ^ Round64(v));
        return;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: {
        kind = odfkLogical;
        int32_t order = 0;
        bool unordered = false;
        if (IsNumberOrDate(k)) {
            if (std::isnan(Value) || std::isnan(v))
                unordered = true;
            else
                order = Value < v ? -1 : (Value > v ? 1 : 0);
        } else if (k == odfkText) {
            order = CompareTexts(st, s);
        } else {
            return; // another kind on the right: the value stays
        }
        bool result = false;
        if (!unordered) {
            switch (op) {
            case 12: result = order > 0; break;
            case 13: result = order < 0; break;
            case 14: result = order == 0; break;
            case 15: result = order != 0; break;
            case 16: result = order >= 0; break;
            default: result = order <= 0; break;
            }
        } else {
            result = op == 15; // NaN equals nothing
        }
        Value = result ? 1.0 : 0.0;
        return;
    }
    default: // 0, and "^", which computes nothing
        return;
    }
}

struct TArgument {
    double Value = 0;
    QString Text;
    uint8_t Kind = odfkNone;
};

QString TextOf(const TArgument& a) { return a.Kind == odfkText ? a.Text : QString(); }

// Text results of the functions: value 0.
uint8_t TextResult(double& Value, QString& st, QString text)
{
    Value = 0;
    st = std::move(text);
    return odfkText;
}

uint8_t NumberResult(double& Value, QString& st, double number)
{
    Value = number;
    st.clear();
    return odfkNumber;
}

uint8_t NoValue(double& Value, QString& st)
{
    Value = 0;
    st.clear();
    return odfkNone;
}

// Without characters of code 32 or less at the start, the end or both.
QString TrimControl(const QString& s, bool start, bool end)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    if (start) {
        while (first < last && s[first].unicode() <= 32)
            ++first;
    }
    if (end) {
        while (last > first && s[last - 1].unicode() <= 32)
            --last;
    }
    return s.mid(first, last - first);
}

// The general number text of STR with three arguments: at least digits
// exponent digits, "," and "." replaced by the decimal separator.
QString GeneralNumberText(double n, int64_t digits)
{
    QString text = ODFFloatToStr(n, u'.');
    const qsizetype e = text.indexOf(u'E');
    if (e >= 0) {
        qsizetype start = e + 1;
        if (start < text.size() && text[start] == u'-')
            ++start;
        const qsizetype have = text.size() - start;
        const qsizetype want = qsizetype(EnsureRange<int64_t>(digits, 0, 4));
        if (have < want)
            text.insert(start, QString(want - have, u'0'));
    }
    const QChar separator = platform::DecimalSeparator();
    for (QChar& c : text) {
        if (c == u',' || c == u'.')
            c = separator;
    }
    return text;
}

// The text a VAL argument spells as a number; 0 when it spells none.
double DecimalValue(const QString& t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

uint8_t TODFFormulaEvaluator::Group(const TODFFormula& group, double& Value, QString& st)
{
    if (group.Count() == 0)
        return odfkNumber;
    uint8_t kind = Token(*group.Items(0), Value, st);
    for (int32_t i = 1; i < group.Count(); ++i) {
        double v = 0;
        QString s;
        const uint8_t k = Token(*group.Items(i), v, s);
        Combine(group.Items(i - 1)->ttkOperator, kind, Value, st, k, v, s);
    }
    return kind;
}

uint8_t TODFFormulaEvaluator::Token(const TODFToken& token, double& Value, QString& st)
{
    if (token.ttkChildExpr) {
        if (token.ttkType == ttkField || token.ttkType == ttkNumber)
            return Group(*token.ttkChildExpr, Value, st);
        if (token.ttkType >= ttkFirstFunction && token.ttkType <= ttkLastFunction)
            return Function(token, Value, st);
        Value = token.ttkValue;
        return odfkNumber;
    }
    switch (token.ttkType) {
    case ttkField:
        return Field(token, Value, st);
    case ttkText:
        st = token.ttkString;
        return odfkText;
    default:
        Value = token.ttkValue;
        return odfkNumber;
    }
}

uint8_t TODFFormulaEvaluator::Field(const TODFToken& token, double& Value, QString& st)
{
    TODFFile* table = token.ODF;
    // A table reached through a work area is read only while it still holds that area.
    if (token.ttkArea != 0 && ODFAreaTable().Area(token.ttkArea) != table)
        table = nullptr;
    const TStructItem* item = table && token.ttkValue >= 0 && token.ttkValue < table->FieldCount()
        ? table->Fields(int32_t(token.ttkValue))
        : nullptr;
    if (!item) {
        Value = 0;
        return odfkNumber;
    }
    switch (item->FieldType()) {
    case odfString:
    case odfChar:
    case odfWideString:
        // the field's own text form: one character per byte, the same code
        st = item->GetDataStr();
        return odfkText;
    case odfDate: {
        // A blank (or impossible) date reads as 0, below every real date, and
        // carries the blank mark, so that the date functions take it for the
        // blank date while a computed date 0 stays December 30, 1899.
        const TODFDate d = item->fd();
        TDateTime date = 0;
        if (platform::TryEncodeDate(d.Year, d.Month, d.Day, date)) {
            Value = date;
            st.clear();
        } else {
            Value = 0;
            st = ODFBlankDateText();
        }
        return odfkDate;
    }
    case odfMemo:
        Value = 0;
        return odfkNumber;
    default:
        Value = item->GetDataValue();
        return odfkNumber;
    }
}

uint8_t TODFFormulaEvaluator::Sum(const TODFToken& token, double& Value, QString& st)
{
    TODFFile* table = token.ODF;
    if (FSumDepth > 0)
        return NoValue(Value, st);
    if (!table)
        return NumberResult(Value, st, 0);
    // Moves back to the position the table had, also when the argument fails.
    struct TRestore {
        TODFFile* Table;
        uint32_t Position;
        int32_t& Depth;
        ~TRestore()
        {
            --Depth;
            if (Position != 0)
                Table->Go(Position);
        }
    } restore { table, table->RecNo(), FSumDepth };
    ++FSumDepth;
    double total = 0;
    const uint32_t count = table->Reccount();
    for (uint32_t position = 1; position <= count; ++position) {
        table->Go(position);
        double v = 0;
        QString s;
        Group(*token.ttkChildExpr, v, s);
        total += v;
    }
    return NumberResult(Value, st, total);
}

uint8_t TODFFormulaEvaluator::Function(const TODFToken& token, double& Value, QString& st)
{
    const uint8_t code = token.ttkType;
    const TODFFormula& child = *token.ttkChildExpr;
    TODFFile* table = token.ODF;

    // Functions of an argument list evaluate each argument on its own.
    auto arguments = [&] {
        std::vector<TArgument> list(size_t(child.Count()));
        for (int32_t i = 0; i < child.Count(); ++i)
            list[size_t(i)].Kind = Token(*child.Items(i), list[size_t(i)].Value, list[size_t(i)].Text);
        return list;
    };
    // The others evaluate everything between their parentheses as one.
    auto single = [&] {
        TArgument a;
        a.Kind = Group(child, a.Value, a.Text);
        return a;
    };

    switch (code) {
    case 8: // SUM
        return Sum(token, Value, st);
    case 9: // RECCOUNT
        return NumberResult(Value, st, table ? double(table->Reccount()) : 0.0);
    case 15: // PI
        return NumberResult(Value, st, kPi);
    case 42: // RECNO
        return NumberResult(Value, st, table ? double(table->RecNo()) : 0.0);
    case 47: // TODAY
        Value = platform::Date();
        st.clear();
        return odfkDate;
    case 23: // LEFT
    case 24: // RIGHT
    case 28: { // REPLICATE
        const std::vector<TArgument> a = arguments();
        if (a.size() != 2 || a[1].Kind != odfkNumber)
            return NoValue(Value, st);
        const QString t = TextOf(a[0]);
        const int32_t n = Round(a[1].Value);
        return TextResult(Value, st,
            code == 23 ? StrLeft(t, n) : (code == 24 ? StrRight(t, n) : StrReplicate(t, n)));
    }
    case 25: { // IIF
        const std::vector<TArgument> a = arguments();
        if (a.size() != 3)
            return NoValue(Value, st);
        const bool useFirst = a[0].Value != 0
            && (a[1].Kind == odfkNumber || a[1].Kind == odfkText || a[1].Kind == odfkDate);
        const TArgument& chosen = useFirst ? a[1] : a[2];
        Value = chosen.Value;
        st = chosen.Text;
        return chosen.Kind;
    }
    case 33: // AT
    case 34: { // RAT
        const std::vector<TArgument> a = arguments();
        if (a.size() != 2)
            return NoValue(Value, st);
        const QString t = TextOf(a[0]);
        const QString s = TextOf(a[1]);
        qsizetype at = -1;
        if (!s.isEmpty())
            at = code == 33 ? t.indexOf(s) : t.lastIndexOf(s);
        return NumberResult(Value, st, double(at + 1));
    }
    case 35: // SUBSTR
    case 36: { // REPLACE
        const std::vector<TArgument> a = arguments();
        if (a.size() != 3)
            return NoValue(Value, st);
        if (code == 35)
            return TextResult(Value, st, StrSubstr(TextOf(a[0]), Round(a[1].Value), Round(a[2].Value)));
        return TextResult(Value, st, StrOverwrite(TextOf(a[0]), a[1].Text, Round(a[2].Value)));
    }
    case 37: { // STR
        const std::vector<TArgument> a = arguments();
        if (a.size() == 1 || a.size() == 2)
            return TextResult(Value, st, QString::number(Trunc64(a[0].Value)));
        if (a.size() == 3)
            return TextResult(Value, st, GeneralNumberText(a[0].Value, Round64(a[2].Value)));
        return NoValue(Value, st);
    }
    default:
        break;
    }

    const TArgument a = single();
    const double n = a.Value;
    const bool isText = a.Kind == odfkText;
    const bool isNumber = a.Kind == odfkNumber;
    const bool isDate = a.Kind == odfkDate;
    // A blank date field (not a computed date 0): the date functions treat it
    // as the blank date, as the field's own text does.
    const bool isBlankDate = isDate && a.Text == ODFBlankDateText();
    switch (code) {
    case 6: // INT
        return NumberResult(Value, st, std::trunc(n));
    case 7: // ROUND
        return NumberResult(Value, st, double(Round64(n)));
    case 10: // SIN
        return NumberResult(Value, st, std::sin(n));
    case 11: // COS
        return NumberResult(Value, st, std::cos(n));
    case 12: // TAN
        return NumberResult(Value, st, std::cos(n) == 0 ? 0.0 : std::sin(n) / std::cos(n));
    case 13: // COTAN
        return NumberResult(Value, st, std::sin(n) == 0 ? 0.0 : std::cos(n) / std::sin(n));
    case 14: // ABS
        return NumberResult(Value, st, std::fabs(n));
    case 16: // ARCTAN
        return NumberResult(Value, st, std::atan(n));
    case 17: // ARCSIN
        return NumberResult(Value, st, std::atan(n / std::sqrt(1 - n * n)));
    case 18: // ARCCOS
        return NumberResult(Value, st, std::atan(std::sqrt(1 - n * n) / n));
    case 19: // SQR
        return NumberResult(Value, st, n * n);
    case 20: // SQRT
        return NumberResult(Value, st, std::sqrt(n));
    case 21: // LN
        return NumberResult(Value, st, std::log(n));
    case 22: // RADIAN
        return NumberResult(Value, st, n * kPi / 180);
    case 26: // LEN
        return NumberResult(Value, st, isText ? double(a.Text.size()) : 0.0);
    case 27: // SPACE
        return TextResult(Value, st, isNumber ? StrSpace(Round(n)) : QString());
    case 29: // UPPER
    case 45: // VUPPER
        if (!isText)
            return NoValue(Value, st);
        return TextResult(Value, st, platform::LocaleUpper(a.Text));
    case 30: // LOWER
    case 46: // VLOWER
        if (!isText)
            return NoValue(Value, st);
        return TextResult(Value, st, platform::LocaleLower(a.Text));
    case 31: // HEX
        if (!isNumber)
            return NoValue(Value, st);
        return TextResult(Value, st, ValueToHexStr(int32_t(uint32_t(uint64_t(Round64(n))))));
    case 32: // BIN
        if (!isNumber)
            return NoValue(Value, st);
        return TextResult(Value, st, ByteToBinStr(int32_t(Round64(n) & 0xFF)));
    case 38: // VAL
        if (!isText)
            return NoValue(Value, st);
        return NumberResult(Value, st, DecimalValue(a.Text));
    case 39: // LTRIM
    case 40: // RTRIM
    case 41: // TRIM
        return TextResult(Value, st, isText ? TrimControl(a.Text, code != 40, code != 39) : QString());
    case 43: // STRVCHANGE
    case 44: // STRACHANGE
        return TextResult(Value, st, isText ? a.Text : QString());
    case 48: // DATESTR
        if (!isDate)
            return TextResult(Value, st, QString());
        return TextResult(Value, st, PackedDateToStr(isBlankDate ? 0 : DateTimeToODFDate(n)));
    case 49: { // STRDATE
        if (!isText) {
            Value = 0;
            st.clear();
            return odfkDate;
        }
        try {
            Value = SlashDateToDateTime(QStringView(a.Text).left(20));
        } catch (const EConvertError&) {
            return NoValue(Value, st); // no calendar date
        }
        st.clear();
        return odfkDate;
    }
    case 50: // DAY
    case 51: // MONTH
    case 52: { // YEAR
        if (!isDate || isBlankDate)
            return NumberResult(Value, st, 0);
        int year = 0, month = 0, day = 0;
        platform::DecodeDate(n, year, month, day);
        return NumberResult(Value, st, code == 50 ? day : (code == 51 ? month : year));
    }
    case 53: { // DOW
        if (!isDate || isBlankDate || !std::isfinite(n) || std::fabs(n) > 1e7)
            return NumberResult(Value, st, 0);
        const int64_t days = kDateDelta + int64_t(std::trunc(n));
        return NumberResult(Value, st, double(((days % 7) + 7) % 7 + 1));
    }
    case 54: // DOWNAME
    case 55: // DOWVNAME
        return TextResult(Value, st, isNumber && n >= 1 && n <= 7 ? ODFDayName(Round(n), code == 55) : QString());
    case 56: // MONTHNAME
    case 57: // VMONTHNAME
        return TextResult(
            Value, st, isNumber && n >= 1 && n <= 12 ? ODFMonthName(Round(n), code == 57) : QString());
    default:
        return NoValue(Value, st);
    }
}

} // namespace mirelo
