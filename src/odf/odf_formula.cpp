/*
 * Turns the text of a table expression into a tree of TODFToken and TODFFormula groups, and holds
 * the small helpers the scanner and the functions use. ParseODFFormula strips spaces outside
 * double quotes and runs a TScanner. The scanner walks the text once: it gathers characters into a
 * pending term, and at each operator, quote, parenthesis, comma, "*" or "/" it turns that term
 * into a token in the group on top of its stack of open groups. A refusal is thrown as TRefusal;
 * ParseODFFormula catches it, empties the root and marks it refused. Both GetValue methods pass
 * evaluation to TODFFormulaEvaluator and turn any std::exception into kind 0.
 */
#include "odf/odf_formula.h"

#include "odf/odf_file.h"
#include "odf/odf_log.h"
#include "odf/odf_types.h"
#include "platform/exceptions.h"

#include <array>
#include <limits>

namespace mirelo {

namespace {

// The function names in code order, code 6 first.
constexpr std::array<const char16_t*, 52> kFunctionNames = {
    u"INT", u"ROUND", u"SUM", u"RECCOUNT", u"SIN", u"COS", u"TAN", u"COTAN", u"ABS", u"PI", u"ARCTAN",
    u"ARCSIN", u"ARCCOS", u"SQR", u"SQRT", u"LN", u"RADIAN", u"LEFT", u"RIGHT", u"IIF", u"LEN", u"SPACE",
    u"REPLICATE", u"UPPER", u"LOWER", u"HEX", u"BIN", u"AT", u"RAT", u"SUBSTR", u"REPLACE", u"STR", u"VAL",
    u"LTRIM", u"RTRIM", u"TRIM", u"RECNO", u"STRVCHANGE", u"STRACHANGE", u"VUPPER", u"VLOWER", u"TODAY",
    u"DATESTR", u"STRDATE", u"DAY", u"MONTH", u"YEAR", u"DOW", u"DOWNAME", u"DOWVNAME", u"MONTHNAME",
    u"VMONTHNAME",
};

// Index 0 is day 1, since ODFDayName reads the entry at day - 1; the Vietnamese table below keeps
// the same order.
constexpr std::array<const char16_t*, 7> kDayNames = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday",
};
constexpr std::array<const char16_t*, 7> kVietnameseDayNames = {
    u"Ch\u1EE7 nh\u1EADt", u"Th\u1EE9 Hai", u"Th\u1EE9 Ba", u"Th\u1EE9 T\u01B0", u"Th\u1EE9 N\u0103m",
    u"Th\u1EE9 S\u00E1u", u"Th\u1EE9 B\u1EA3y",
};
// Index 0 is month 1, read at month - 1 by ODFMonthName, in the same order as the Vietnamese table
// below.
constexpr std::array<const char16_t*, 12> kMonthNames = {
    u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
    u"October", u"November", u"December",
};
constexpr std::array<const char16_t*, 12> kVietnameseMonthNames = {
    u"Th\u00E1ng Gi\u00EAng", u"Th\u00E1ng Hai", u"Th\u00E1ng Ba", u"Th\u00E1ng T\u01B0",
    u"Th\u00E1ng N\u0103m", u"Th\u00E1ng S\u00E1u", u"Th\u00E1ng B\u1EA3y", u"Th\u00E1ng T\u00E1m",
    u"Th\u00E1ng Ch\u00EDn", u"Th\u00E1ng M\u01B0\u1EDDi", u"Th\u00E1ng M\u01B0\u1EDDi M\u1ED9t",
    u"Th\u00E1ng M\u01B0\u1EDDi Hai",
};

// A text the parser refuses, with the position it stopped at.
struct TRefusal {
    QString Reason;
    // FPos when refused, an index into the text after ODFStripSpaces, so it can differ from a
    // position in the caller's text.
    qsizetype Position;
};

// Keeps a stack of open groups with the root at the bottom, the groups of argument-list functions
// in FArgLists, the pending term in FTerm and the read position in FPos.
class TScanner {
public:
    TScanner(TODFFile* table, QString text, TODFFormula& root)
        : FTable(table)
        , FText(std::move(text))
        , FRoot(root)
    {
        // The root is never popped: NextArgument and CloseGroup refuse when only it is left, and
        // every other pop checks for more than one entry.
        FStack.push_back({ &root, false });
    }

    void Run();

private:
    struct TOpenGroup {
        TODFFormula* Group;
        bool Product; // made by a "*" or "/"; closed by the enclosing ")" or ","
    };

    // Past either end it answers a null QChar, which equals no operator character and has operator
    // code 0.
    QChar At(qsizetype i) const { return i >= 0 && i < FText.size() ? FText[i] : QChar(); }
    TODFFormula* Current() const { return FStack.back().Group; }
    // Unwinds out of Run to ParseODFFormula, which throws away the tree built so far.
    [[noreturn]] void Refuse(const char* reason) const { throw TRefusal { QString::fromLatin1(reason), FPos }; }
    void Push(TODFFormula* group, bool product)
    {
        FStack.push_back({ group, product });
        // The push comes before the check and the root is not counted, so the 51st group above the
        // root is refused.
        if (int32_t(FStack.size()) - 1 > ODFFormulaMaxDepth)
            Refuse("groups nested too deep");
    }
    void AppendToTerm(QChar c)
    {
        // Checked before appending, so a term can reach exactly ODFFormulaMaxTerm characters; the
        // next one refuses.
        if (FTerm.size() >= ODFFormulaMaxTerm)
            Refuse("term or text too long");
        FTerm.append(c);
    }
    // The operator after a term: the character at FPos, with ">=" and "<="
    // taking the "=" after them.
    uint8_t OperatorAt()
    {
        const QChar c = At(FPos);
        if ((c == u'>' || c == u'<') && At(FPos + 1) == u'=') {
            // Moving onto the "=" lets Run's loop step past it, so it is not read again as a
            // separate operator.
            ++FPos;
            return c == u'>' ? 16 : 17;
        }
        return ODFOperatorCode(c);
    }
    std::unique_ptr<TODFToken> TermToken(const QString& term, uint8_t op);
    // Ends the pending term; true when it made a token.
    bool EndTerm();
    void CloseProducts()
    {
        while (FStack.size() > 1 && FStack.back().Product)
            FStack.pop_back();
    }
    void OpenGroup();
    void NextArgument();
    void CloseGroup();
    void TextLiteral();
    void Product();

    TODFFile* FTable;
    QString FText;
    TODFFormula& FRoot;
    std::vector<TOpenGroup> FStack;
    std::vector<TODFFormula*> FArgLists;
    QString FTerm;
    qsizetype FPos = 0;
};

std::unique_ptr<TODFToken> TScanner::TermToken(const QString& term, uint8_t op)
{
    if (ODFIsNumber(term)) {
        bool ok = false;
        const double value = term.toDouble(&ok);
        return std::make_unique<TODFToken>(FTable, ok ? value : 0.0, ttkNumber, QString(), op, nullptr);
    }
    // ResolveFieldReference may replace table when the part before "." picks a work area.
    TODFFile* table = FTable;
    bool readable = true;
    const int32_t field = ResolveFieldReference(term, table, &readable);
    if (!readable)
        Refuse("field reference with an unreadable table part");
    auto token = std::make_unique<TODFToken>(table, field, ttkField, QString(), op, nullptr);
    // The slot is kept so Field can check at evaluation time that the area still holds this table.
    // It stays 0 when the reference resolves to the formula's own table.
    if (table != FTable) {
        for (int32_t slot = 1; slot <= ODFAreaCount; ++slot) {
            if (ODFAreaTable().Area(slot) == table) {
                token->ttkArea = slot;
                break;
            }
        }
    }
    return token;
}

bool TScanner::EndTerm()
{
    if (FTerm.isEmpty())
        return false;
    // FPos is on the character that ended the term; at the end of the text At gives a null QChar,
    // and so operator 0.
    const uint8_t op = OperatorAt();
    const QString term = std::exchange(FTerm, QString());
    if (!term.contains(u'^')) {
        Current()->Add(TermToken(term, op));
        return true;
    }
    // "^" splits the term into a group joined by code 7.
    auto group = std::make_unique<TODFFormula>(FTable);
    // SkipEmptyParts makes "A^^B" two tokens. Each part is resolved on its own as a number or a
    // field.
    for (const QString& part : term.split(u'^', Qt::SkipEmptyParts))
        group->Add(TermToken(part, 7));
    // The whole term's operator goes on the group's token. "2^3+" gives the group [2 (op 7), 3 (op
    // 0)] carried with op 1; since Combine ignores 7, the group evaluates to 2.
    if (group->Count() > 0)
        group->Items(group->Count() - 1)->ttkOperator = 0;
    Current()->Add(std::make_unique<TODFToken>(FTable, 0.0, ttkNumber, QString(), op, std::move(group)));
    return true;
}

// The codes are the positions in kFunctionNames plus 6; for example LEFT sits at index 17, so its
// code is 23. Only these functions get a separate argument holder for each comma.
bool IsArgumentListFunction(uint8_t code)
{
    switch (code) {
    case 23: // LEFT
    case 24: // RIGHT
    case 25: // IIF
    case 28: // REPLICATE
    case 33: // AT
    case 34: // RAT
    case 35: // SUBSTR
    case 36: // REPLACE
    case 37: // STR
        return true;
    default:
        return false;
    }
}

void TScanner::OpenGroup()
{
    // A "(" with no term before it is a plain parenthesis, typed ttkNumber. An unknown name
    // becomes code 0.
    uint8_t type = ttkNumber;
    if (!FTerm.isEmpty()) {
        type = ODFFunctionCode(FTerm);
        FTerm.clear();
    }
    auto child = std::make_unique<TODFFormula>(FTable);
    TODFFormula* group = child.get();
    // The group token's operator stays 0 until CloseGroup reads the character after the matching
    // ")".
    Current()->Add(std::make_unique<TODFToken>(FTable, 0.0, type, QString(), 0, std::move(child)));
    Push(group, false);
    if (IsArgumentListFunction(type)) {
        auto argument = std::make_unique<TODFFormula>(FTable);
        TODFFormula* first = argument.get();
        group->Add(std::make_unique<TODFToken>(FTable, 0.0, ttkNumber, QString(), 0, std::move(argument)));
        // Recorded so that "," and ")" can tell an argument holder apart from a parenthesis nested
        // inside an argument.
        FArgLists.push_back(group);
        // One "(" here pushes two entries: the function's group and its first argument holder.
        Push(first, false);
    }
}

// For LEFT(A,3): at ",", A ends in the first holder and the holder is popped. LEFT's group, which
// FArgLists holds, is then on top, so a second holder is added and pushed.
void TScanner::NextArgument()
{
    EndTerm();
    CloseProducts();
    if (FStack.size() < 2)
        Refuse("\",\" outside an argument list");
    FStack.pop_back();
    // A "," directly inside a plain parenthesis is refused, because after the pop the top is not
    // the recorded argument-list group.
    if (FArgLists.empty() || FArgLists.back() != Current())
        Refuse("\",\" outside an argument list");
    auto argument = std::make_unique<TODFFormula>(FTable);
    TODFFormula* group = argument.get();
    Current()->Add(std::make_unique<TODFToken>(FTable, 0.0, ttkNumber, QString(), 0, std::move(argument)));
    Push(group, false);
}

void TScanner::CloseGroup()
{
    EndTerm();
    CloseProducts();
    if (FStack.size() < 2)
        Refuse("\")\" without \"(\"");
    FStack.pop_back();
    // For an argument list, the holder was popped first; this also pops the function's group. The
    // size test keeps the root.
    if (!FArgLists.empty() && FArgLists.back() == Current() && FStack.size() > 1) {
        FStack.pop_back();
        FArgLists.pop_back();
    }
    // The token that owns the group just closed is the last one in the group now on top, and it
    // takes the operator after ")".
    TODFToken* last = Current()->Items(Current()->Count() - 1);
    const QChar next = At(FPos + 1);
    // When ")" ends the text or is followed by ")" or ",", the token keeps operator 0 and FPos
    // stays on the ")".
    if (FPos + 1 >= FText.size() || next == u')' || next == u',')
        return;
    // For "(A)+B", FPos moves onto "+", the group token takes code 1, and Run resumes at "B".
    ++FPos;
    const uint8_t op = OperatorAt();
    if (last)
        last->ttkOperator = op;
}

// Either quote character closes the text, whichever one opened it. An unclosed text runs to the
// end and takes operator 0. Its characters pass through AppendToTerm, so the length limit applies.
void TScanner::TextLiteral()
{
    qsizetype j = FPos + 1;
    while (j < FText.size() && FText[j] != u'"' && FText[j] != u'\'') {
        AppendToTerm(FText[j]);
        ++j;
    }
    // FPos is left on the closing quote, so Run then reads the operator character itself; EndTerm
    // finds an empty term there and adds nothing.
    const uint8_t op = ODFOperatorCode(At(j + 1)); // the closing quote's follower, read again afterwards
    Current()->Add(std::make_unique<TODFToken>(FTable, 0.0, ttkText, std::exchange(FTerm, QString()),
        j < FText.size() ? op : uint8_t(0), nullptr));
    FPos = j; // the loop goes on after the closing quote (or ends)
}

// For 1+2*3: at "*", 2 ends with op 3 and the root holds [1 (op 1), 2 (op 3)]. The 2 moves into a
// new group under token 1, and 3 joins that group, so token 1 evaluates to 6.
void TScanner::Product()
{
    if (!EndTerm())
        return;
    TODFFormula* group = Current();
    // With only one token there is nothing earlier to group under, so 2*3+1 stays flat and gives
    // 7.
    if (group->Count() < 2)
        return;
    auto moved = std::make_unique<TODFFormula>(FTable);
    TODFFormula* product = moved.get();
    moved->Add(group->TakeLast());
    // The earlier token now evaluates as this group instead of its own value.
    group->Items(group->Count() - 1)->ttkChildExpr = std::move(moved);
    // Marked as a product so the next ")" or "," closes it first through CloseProducts. At the end
    // of the text it simply stays open.
    Push(product, true);
}

void TScanner::Run()
{
    const qsizetype length = FText.size();
    // The extra pass at FPos == length ends the last term with operator 0.
    for (FPos = 0; FPos <= length; ++FPos) {
        if (FPos == length) {
            EndTerm();
            break;
        }
        const QChar c = FText[FPos];
        switch (c.unicode()) {
        case u'!':
        case u'#':
        case u'%':
        case u'&':
        case u'+':
        case u'-':
        case u':':
        case u'<':
        case u'=':
        case u'>':
        case u'@':
        case u'|':
            // These characters only end the term; EndTerm reads their code at FPos. With no term
            // pending they add nothing.
            EndTerm();
            break;
        case u'"':
        case u'\'':
            TextLiteral();
            break;
        case u'(':
            OpenGroup();
            break;
        case u')':
            CloseGroup();
            break;
        case u',':
            NextArgument();
            break;
        case u'*':
        case u'/':
            Product();
            break;
        default:
            // Anything else, including digits, letters, "." and "^", is part of the term.
            AppendToTerm(c);
            break;
        }
    }
}

} // namespace

// Tokens and groups

TODFToken::TODFToken(TODFFile* AODF, double Value, uint8_t AType, QString st, uint8_t AOperator,
    std::unique_ptr<TODFFormula> ANext)
    : ODF(AODF)
    , ttkValue(Value)
    , ttkString(std::move(st))
    , ttkType(AType)
    , ttkOperator(AOperator)
    , ttkChildExpr(std::move(ANext))
{
}

TODFToken::~TODFToken() = default;

uint8_t TODFToken::GetValue(double& Value, QString& st)
{
    // Each call uses a fresh evaluator, so the SUM nesting count starts at 0.
    TODFFormulaEvaluator evaluator;
    try {
        return evaluator.Token(*this, Value, st);
    } catch (const std::exception& e) {
        qCWarning(lcOdf, "table expression: a term could not be evaluated (%s)", e.what());
    }
    Value = 0;
    st.clear();
    return odfkNone;
}

TODFFormula::TODFFormula(TODFFile* ATable)
    : FTable(ATable)
{
}

TODFFormula::~TODFFormula() { Clear(); }

TODFToken* TODFFormula::Items(int32_t index) const
{
    return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

void TODFFormula::Add(std::unique_ptr<TODFToken> token)
{
    if (token)
        FList.push_back(std::move(token));
}

void TODFFormula::Clear()
{
    // Children first, from the last token back, so that deep trees free in order.
    while (!FList.empty())
        FList.pop_back();
}

std::unique_ptr<TODFToken> TODFFormula::TakeLast()
{
    if (FList.empty())
        return nullptr;
    std::unique_ptr<TODFToken> token = std::move(FList.back());
    FList.pop_back();
    return token;
}

uint8_t TODFFormula::GetValue(double& Value, QString& st)
{
    // A refused formula has no tokens, and this flag keeps it apart from an empty text, which
    // Group answers with kind 2.
    if (FRefused) {
        Value = 0;
        st.clear();
        return odfkNone;
    }
    TODFFormulaEvaluator evaluator;
    try {
        return evaluator.Group(*this, Value, st);
    } catch (const std::exception& e) {
        // Logged only once per formula, so a search that fails on many records writes one line.
        if (!FFailureLogged) {
            FFailureLogged = true;
            qCWarning(lcOdf, "table expression: evaluation failed (table \"%s\", record %u): %s",
                FTable ? qUtf8Printable(FTable->FileName()) : "", FTable ? FTable->RecNo() : 0u, e.what());
        }
    }
    Value = 0;
    st.clear();
    return odfkNone;
}

std::unique_ptr<TODFFormula> ParseODFFormula(TODFFile* AFile, const QString& AText)
{
    auto root = std::make_unique<TODFFormula>(AFile);
    TScanner scanner(AFile, ODFStripSpaces(AText), *root);
    try {
        scanner.Run();
    } catch (const TRefusal& refusal) {
        // Clear drops the partial tree so that no half-built group is ever evaluated.
        root->Clear();
        root->FRefused = true;
        root->FRefusal = refusal.Reason;
        qCWarning(lcOdf, "table expression refused: %s (table \"%s\", position %lld of %lld characters)",
            qUtf8Printable(refusal.Reason), AFile ? qUtf8Printable(AFile->FileName()) : "",
            static_cast<long long>(refusal.Position), static_cast<long long>(AText.size()));
    }
    return root;
}

// Scanner helpers

QString ODFStripSpaces(QStringView AText)
{
    // Only the character of code 32 is removed; tabs and other spacing are kept.
    QString out;
    out.reserve(AText.size());
    bool quoted = false;
    for (QChar c : AText) {
        // The quote is toggled before the test, so the quote characters themselves are kept.
        if (c == u'"')
            quoted = !quoted;
        if (c != u' ' || quoted)
            out.append(c);
    }
    return out;
}

uint8_t ODFOperatorCode(QChar c)
{
    switch (c.unicode()) {
    case u'+': return 1;
    case u'-': return 2;
    case u'*': return 3;
    case u'/': return 4;
    case u'%': return 5;
    case u':': return 6;
    case u'^': return 7;
    case u'&': return 8;
    case u'|': return 9;
    case u'!': return 10;
    case u'@': return 11;
    case u'>': return 12;
    case u'<': return 13;
    case u'=': return 14;
    case u'#': return 15;
    default: return 0;
    }
}

// A linear, case-insensitive scan: "sum" is at index 2, so its code is 8.
uint8_t ODFFunctionCode(QStringView name)
{
    for (size_t i = 0; i < kFunctionNames.size(); ++i) {
        if (name.compare(QStringView(kFunctionNames[i]), Qt::CaseInsensitive) == 0)
            return uint8_t(i + ttkFirstFunction);
    }
    return 0;
}

QString ODFFunctionName(uint8_t code)
{
    // The 52 names cover exactly the codes 6 to 57.
    if (code < ttkFirstFunction || code > ttkLastFunction)
        return {};
    return QString::fromUtf16(kFunctionNames[code - ttkFirstFunction]);
}

bool ODFIsNumber(QStringView text)
{
    // The empty text also counts as a number, but EndTerm never passes an empty term here.
    for (QChar c : text) {
        if (!(c >= u'0' && c <= u'9') && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

int32_t ResolveFieldReference(QStringView Name, TODFFile*& Table, bool* Readable)
{
    if (Readable)
        *Readable = true;
    const qsizetype dot = Name.indexOf(u'.');
    if (dot >= 0) {
        const QStringView part = Name.left(dot);
        int64_t number = 0;
        for (QChar c : part) {
            // Other characters count as 0, so "A2" reads as 2 and picks slot 2, while "STOCK"
            // reads as 0 and falls back to the name lookup below.
            number = number * 10 + (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0);
            // Stops before the int64 could overflow; the test after the loop then marks the part
            // unreadable.
            if (number > std::numeric_limits<int32_t>::max())
                break;
        }
        if (part.isEmpty() || number > std::numeric_limits<int32_t>::max()) {
            if (Readable)
                *Readable = false;
            return -1;
        }
        int32_t slot = number >= 1 && number <= ODFAreaCount ? int32_t(number) : 0;
        if (slot == 0) {
            for (int32_t s = 1; s <= ODFAreaCount; ++s) {
                const TODFFile* f = ODFAreaTable().Area(s);
                if (f && f->ODFName().compare(part, Qt::CaseInsensitive) == 0) {
                    slot = s;
                    break;
                }
            }
        }
        // A slot with no table leaves Table as it was passed, so the field name is looked up in
        // the caller's table.
        if (slot != 0) {
            if (TODFFile* f = ODFAreaTable().Area(slot))
                Table = f;
        }
    }
    // A null Table answers -1 as well, such as a null AFile with no work area found.
    if (!Table || !Table->Structure())
        return -1;
    const QStringView field = dot >= 0 ? Name.mid(dot + 1) : Name;
    const TStructItem* item = Table->GetStructOfName(field);
    return item ? Table->Structure()->IndexOf(item) : -1;
}

QString ODFDayName(int32_t day, bool vietnamese)
{
    if (day < 1 || day > 7)
        return {};
    // Day 1 is the first entry.
    return QString::fromUtf16((vietnamese ? kVietnameseDayNames : kDayNames)[size_t(day - 1)]);
}

QString ODFMonthName(int32_t month, bool vietnamese)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf16((vietnamese ? kVietnameseMonthNames : kMonthNames)[size_t(month - 1)]);
}

} // namespace mirelo
