/*
 * Turns a formula text into a tree of tokens. ParseFormula strips blanks outside quotes and hands
 * the text to a TFormulaScanner, which walks it one character at a time and gathers a term in
 * FTerm until an additive, comparison or logical operator, a quote, a parenthesis or a comma ends
 * it. Each ended term becomes a token in the formula that is open (FCurrent); a term holding
 * multiplicative operators becomes one token whose child formula holds its pieces. Parentheses
 * open child formulas and push them on FStack. A call with arguments pushes one more level per
 * argument and notes its argument list in FCalls, so that the matching close pops both levels.
 */
#include "script/formula_scanner.h"

#include "script/script_log.h"

#include <array>
#include <cstdlib>
#include <string>

namespace mirelo {

// Maps single characters only; the two-character "<=" and ">=" come from the scanner's
// ReadOperator. The multiplicative characters are here too because EndTerm codes the pieces of a
// term with this.
uint8_t OperatorCode(QChar ch)
{
    switch (ch.unicode()) {
    case u'+': return fop::kAdd;
    case u'-': return fop::kSubtract;
    case u'*': return fop::kMultiply;
    case u'/': return fop::kDivide;
    case u'%': return fop::kMod;
    case u':': return fop::kDiv;
    case u'^': return fop::kPower;
    case u'&': return fop::kAnd;
    case u'|': return fop::kOr;
    case u'!': return fop::kNot;
    case u'~': return fop::kXor;
    case u'>': return fop::kGreater;
    case u'<': return fop::kLess;
    case u'=': return fop::kEqual;
    case u'#': return fop::kNotEqual;
    default: return fop::kNone;
    }
}

TToken::TToken(double value, uint8_t type, const QString& st, TVXObjBase* obj, uint8_t op,
               std::unique_ptr<TFormula> child)
    : ttkValue(value)
    , ttkString(st)
    , ttkObject(obj)
    , ttkType(type)
    , ttkOperator(op)
    , ttkChildExpr(std::move(child))
{
}

// Defined out of line, where TFormula is a complete type, since the unique_ptr<TFormula> member
// must delete the child formula.
TToken::~TToken() = default;

// A null token is not stored and gives null. The pointer returned stays valid while the formula
// lives, because growing the vector moves only the unique_ptrs, not the tokens; the scanner keeps
// such pointers while it goes on adding.
TToken* TFormula::Add(std::unique_ptr<TToken> token)
{
    if (!token)
        return nullptr;
    FList.push_back(std::move(token));
    return FList.back().get();
}

TToken* TFormula::GetItems(int index) const
{
    if (index < 0 || index >= int(FList.size()))
        return nullptr;
    return FList[size_t(index)].get();
}

QString RemoveBlanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // The quote characters themselves are kept, for the scanner's QuoteMark: a + "b c" becomes
    // a+"b c".
    bool inQuotes = false;
    for (QChar ch : text) {
        if (ch == u'"')
            inQuotes = !inQuotes;
        else if (ch == u' ' && !inQuotes)
            continue;
        result.append(ch);
    }
    return result;
}

namespace {

bool IsMultiplicative(QChar ch)
{
    return ch == u'*' || ch == u'/' || ch == u':' || ch == u'%' || ch == u'^';
}

// Only ASCII digits, '-' and '.' count, in any order; an empty piece (as the one after the '*' in
// "a*") passes too and ReadNumericTerm reads it as 0.
bool IsNumericTerm(const QString& t)
{
    for (QChar ch : t) {
        if (!(ch.isDigit() && ch.unicode() < 128) && ch != u'-' && ch != u'.')
            return false;
    }
    return true;
}

// An optional sign, digits, an optional point and digits; reading stops at the
// first character that does not fit and keeps what was read ("1.2.3" is 1.2;
// "", "-" and "." are 0).
double ReadNumericTerm(const QString& t)
{
    std::string s;
    int i = 0;
    int n = int(t.size());
    if (i < n && t[i] == u'-')
        s.push_back(t[i++].toLatin1());
    bool digits = false;
    while (i < n && t[i].isDigit()) {
        s.push_back(t[i++].toLatin1());
        digits = true;
    }
    if (i < n && t[i] == u'.') {
        s.push_back('.');
        ++i;
        while (i < n && t[i].isDigit()) {
            s.push_back(t[i++].toLatin1());
            digits = true;
        }
    }
    if (!digits)
        return 0;
    return std::strtod(s.c_str(), nullptr);
}

// A numeric piece becomes a number token; anything else becomes a name token that keeps the
// piece's text.
std::unique_ptr<TToken> MakeTermToken(const QString& piece, uint8_t op)
{
    if (IsNumericTerm(piece))
        return std::make_unique<TToken>(ReadNumericTerm(piece), tk::kNumber, QString(), nullptr, op, nullptr);
    return std::make_unique<TToken>(0, tk::kName, piece, nullptr, op, nullptr);
}

class TFormulaScanner {
public:
    // FSrc refers to the caller's string, which must outlive the scanner. FStack[0] holds the
    // root, so popping back to level 0 restores it.
    TFormulaScanner(const QString& src, const QString& where)
        : FSrc(src)
        , FN(int(src.size()))
        , FWhere(where)
    {
        FRoot = std::make_unique<TFormula>();
        FCurrent = FRoot.get();
        FStack[0] = FCurrent;
    }

    std::unique_ptr<TFormula> Run()
    {
        // The loop runs one step past the text: At(FN) gives character 0, which falls into the
        // operator cases and ends the last term. CloseParenthesis and ReadOperator may move FPos
        // ahead to consume an operator; FStopped ends the scan at an over-deep parenthesis.
        for (FPos = 0; FPos <= FN && !FStopped; ++FPos) {
            QChar ch = At(FPos);
            // Inside quotes every character but the closing quote is text. The past-the-end 0 is
            // not appended, so the text of an unclosed quote never becomes a token.
            if (FInQuotes && ch != u'"') {
                if (FPos < FN)
                    Append(ch);
                continue;
            }
            switch (ch.unicode()) {
            case 0:
            case u'#':
            case u'&':
            case u'+':
            case u'-':
            case u'<':
            case u'=':
            case u'>':
            case u'|':
            case u'~':
                // A '-' that starts a term is its sign, not the subtract operator: in a=-2 the
                // term a ends at '=', and the '-' then joins the next term, which reads as -2.
                if (FTerm.isEmpty() && ch == u'-')
                    Append(ch);
                else
                    EndTerm();
                break;
            case u'"': QuoteMark(); break;
            case u'(': OpenParenthesis(); break;
            case u')': CloseParenthesis(); break;
            case u',': ArgumentSeparator(); break;
            // Characters not handled above, the multiplicative operators among them, stay inside
            // the term; EndTerm splits the term at them.
            default: Append(ch); break;
            }
        }
        // The cut is logged once per formula, at the position of the first cut.
        if (FTermCut)
            LogScriptRefusal(QStringLiteral("formula: term or text literal over %1 characters cut").arg(kMaxFormulaTerm),
                             FWhere, FTermCutAt);
        return std::move(FRoot);
    }

private:
    QChar At(int i) const { return i >= 0 && i < FN ? FSrc[i] : QChar(0); }

    void Append(QChar ch)
    {
        if (FTerm.size() < kMaxFormulaTerm) {
            FTerm.append(ch);
        } else if (!FTermCut) {
            FTermCut = true;
            FTermCutAt = FPos;
        }
    }

    void Push()
    {
        // OpenParenthesis checks the depth before pushing, so FIndex stays within FStack's
        // kMaxFormulaNesting + 1 slots.
        ++FIndex;
        FStack[size_t(FIndex)] = FCurrent;
    }

    void Pop()
    {
        --FIndex;
        FCurrent = FStack[size_t(FIndex)];
    }

    uint8_t ReadOperator(int i)
    {
        QChar ch = At(i);
        // "<=" and ">=" take two characters: FPos is moved onto the '=' so that the main loop's
        // ++FPos steps past it. Any other character gives OperatorCode's answer, kNone for one
        // that is no operator.
        if ((ch == u'<' || ch == u'>') && FPos < FN && At(i + 1) == u'=') {
            ++FPos;
            return ch == u'<' ? fop::kLessEqual : fop::kGreaterEqual;
        }
        return OperatorCode(ch);
    }

    void EndTerm()
    {
        if (FTerm.isEmpty())
            return;
        QString t = FTerm;
        FTerm.clear();
        std::unique_ptr<TToken> token;
        bool multiplicative = false;
        for (QChar ch : t)
            multiplicative = multiplicative || IsMultiplicative(ch);
        // Example: in a*2+b, at '+' the term a*2 becomes a number token with operator kAdd whose
        // child holds a (kMultiply) and 2 (kNone). Each piece carries the multiplicative sign that
        // follows it, the last piece none.
        if (multiplicative) {
            token = std::make_unique<TToken>(0, tk::kNumber, QString(), nullptr, ReadOperator(FPos),
                                             std::make_unique<TFormula>());
            int start = 0;
            for (int i = 0; i <= int(t.size()); ++i) {
                if (i < int(t.size()) && !IsMultiplicative(t[i]))
                    continue;
                uint8_t op = i < int(t.size()) ? OperatorCode(t[i]) : fop::kNone;
                token->ttkChildExpr->Add(MakeTermToken(t.mid(start, i - start), op));
                start = i + 1;
            }
        } else {
            token = MakeTermToken(t, ReadOperator(FPos));
        }
        FToken = FCurrent->Add(std::move(token));
    }

    void QuoteMark()
    {
        if (FInQuotes) {
            QString text = FTerm;
            FTerm.clear();
            // The operator after a text is read from the character after the closing quote.
            uint8_t op = ReadOperator(FPos + 1);
            FToken = FCurrent->Add(std::make_unique<TToken>(0, tk::kText, text, nullptr, op, nullptr));
        }
        FInQuotes = !FInQuotes;
    }

    bool CallHasArguments() const
    {
        // Scans to the matching ')' and reports whether any character stands at the call's own
        // depth: f() gives false, f(a,b) true. Characters inside nested parentheses do not count.
        int depth = 1;
        for (int i = FPos + 1; i < FN; ++i) {
            QChar ch = FSrc[i];
            if (ch == u'(') {
                ++depth;
            } else if (ch == u')') {
                if (--depth == 0)
                    break;
                continue;
            }
            if (depth == 1 && ch.unicode() > 32)
                return true;
        }
        return false;
    }

    void OpenParenthesis()
    {
        // A pending term before '(' is a function name: max(a,b) is a call, (a+b) a plain group.
        bool isCall = !FTerm.isEmpty();
        bool hasArgs = isCall && CallHasArguments();
        int levels = hasArgs ? 2 : 1;
        // Example: with FIndex at 49 a group still fits (50), but a call with arguments (51) does
        // not. Scanning stops there and the pending name is dropped.
        if (FIndex + levels > kMaxFormulaNesting || (hasArgs && FCallTop >= kMaxFormulaNesting)) {
            LogScriptRefusal(QStringLiteral("formula: nesting deeper than %1 levels, rest of the text left out")
                                 .arg(kMaxFormulaNesting),
                             FWhere, FPos);
            FStopped = true;
            FTerm.clear();
            return;
        }
        // The group or call token itself; its operator stays kNone until CloseParenthesis reads
        // the one after ')'.
        auto owned = std::make_unique<TToken>(0, tk::kNumber, QString(), nullptr, fop::kNone, nullptr);
        TToken* token = FCurrent->Add(std::move(owned));
        FToken = token;
        if (isCall) {
            uint16_t code = GetFunctionCode(FTerm);
            // A user-function call with arguments is told apart by its own code. Either kind keeps
            // its name in ttkFieldname, the only place the name is kept once FTerm is cleared.
            if (code == kUserFunctionCode && hasArgs)
                code = kUserFunctionArgsCode;
            token->ttkType = uint8_t(code);
            if (code == kUserFunctionCode || code == kUserFunctionArgsCode)
                token->ttkFieldname = FTerm;
            FTerm.clear();
        }
        token->ttkChildExpr = std::make_unique<TFormula>();
        FCurrent = token->ttkChildExpr.get();
        Push();
        // A call with arguments gets one more level: its child formula holds one argument token
        // per argument, each with a child formula of its own. The argument list goes on FCalls so
        // that the close knows to pop twice.
        if (hasArgs) {
            TToken* arg = FCurrent->Add(
                std::make_unique<TToken>(0, tk::kNumber, QString(), nullptr, fop::kNone, std::make_unique<TFormula>()));
            FCalls[size_t(FCallTop++)] = FCurrent;
            FCurrent = arg->ttkChildExpr.get();
            Push();
        }
    }

    void ArgumentSeparator()
    {
        EndTerm();
        // At level 0 there is no argument list to return to.
        if (FIndex == 0) {
            LogScriptRefusal(QStringLiteral("formula: comma outside parentheses dropped"), FWhere, FPos);
            return;
        }
        // Pops from the finished argument back to the argument list and opens the next argument
        // there.
        Pop();
        TToken* arg = FCurrent->Add(
            std::make_unique<TToken>(0, tk::kNumber, QString(), nullptr, fop::kNone, std::make_unique<TFormula>()));
        FCurrent = arg->ttkChildExpr.get();
        Push();
    }

    void CloseParenthesis()
    {
        EndTerm();
        if (FIndex == 0) {
            LogScriptRefusal(QStringLiteral("formula: closing parenthesis without its opening one dropped"), FWhere,
                             FPos);
            return;
        }
        // For a call with arguments the first pop lands on its argument list (the top of FCalls),
        // so a second pop returns to the formula holding the call token. The FIndex > 0 check
        // keeps that second pop from going below the root.
        Pop();
        if (FCallTop > 0 && FCalls[size_t(FCallTop - 1)] == FCurrent && FIndex > 0) {
            Pop();
            --FCallTop;
        }
        // The last token of that formula is the group or call just closed; it gets the operator
        // that follows ')'.
        FToken = FCurrent->GetItems(FCurrent->Count() - 1);
        if (!FToken)
            return;
        // At the text's end there is no operator. Moving FPos to FN ends the loop without the
        // past-the-end step, and no term is left for that step to end.
        if (FPos == FN - 1) {
            FToken->ttkOperator = fop::kNone;
            ++FPos;
            return;
        }
        QChar next = At(FPos + 1);
        // Before another ')' or ',' the token keeps kNone; the enclosing close or the separator
        // handles that character.
        if (next == u')' || next == u',')
            return;
        // Otherwise the next character is consumed as the operator: in (a)>=2, ReadOperator also
        // moves FPos onto the '=' and the token gets kGreaterEqual.
        ++FPos;
        FToken->ttkOperator = ReadOperator(FPos);
    }

    const QString& FSrc;
    int FN;
    QString FWhere;
    int FPos = 0;
    QString FTerm;
    bool FInQuotes = false;
    bool FStopped = false;
    bool FTermCut = false;
    int FTermCutAt = 0;
    TToken* FToken = nullptr;
    std::unique_ptr<TFormula> FRoot;
    TFormula* FCurrent = nullptr;
    // Open formulas by level; FStack[FIndex] is FCurrent after each Push.
    std::array<TFormula*, kMaxFormulaNesting + 1> FStack{};
    int FIndex = 0;
    // Argument lists of the calls still open, innermost last.
    std::array<TFormula*, kMaxFormulaNesting + 1> FCalls{};
    int FCallTop = 0;
};

} // namespace

std::unique_ptr<TFormula> ParseFormula(const QString& text, const QString& where)
{
    // Too long a text is refused whole: the result is an empty formula, not a truncated one.
    if (text.size() > kMaxFormulaSource) {
        LogScriptRefusal(QStringLiteral("formula: text over %1 characters refused").arg(kMaxFormulaSource), where, 0,
                         text.size());
        return std::make_unique<TFormula>();
    }
    // Blanks go before scanning, so "a b" reads as the one name ab. src lives until the scanner is
    // done with it.
    QString src = RemoveBlanks(text);
    TFormulaScanner scanner(src, where);
    return scanner.Run();
}

} // namespace mirelo
