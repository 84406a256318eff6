#pragma once

// Table expressions: short texts such as NAME='Tom' or (PRICE>100)&(QTY>0)
// evaluated against the current record of a table. ParseODFFormula turns the
// text into a tree of tokens bound to a table; TODFFormula::GetValue evaluates
// it into a value of one of the kinds below.
//
// The language evaluates strictly left to right with no precedence: the
// operator joining a token to the value so far is stored on the token before
// it, so A>1&B>2 means ((A > 1) & B) > 2. Stored scripts rely on the scanner's
// quirks, which are kept: an operator character with no term before it is
// dropped ("-5" is 5); a "*" or "/" that ends a term after an earlier token
// moves the new token into a group that replaces the earlier token's value
// (1+2*3 is 6, 2*3+1 is 7); a term holding "^" becomes a group whose "^"
// operator computes nothing; single quotes do not protect spaces.
//
// Nothing raises out of an expression: GetValue answers kind 0 (value 0,
// empty text) for an expression the parser refused (a ")" or "," with no
// open group or argument list, a term such as ".x", groups nested deeper
// than ODFFormulaMaxDepth, a term or text longer than ODFFormulaMaxTerm) and
// for an evaluation that failed ("%" or ":" by 0, a text grown past
// ODFMaxTextLength). Each refused expression logs one line (lcOdf).
//
// A search (Find, Replace) parses once, keeps the formula while it runs and
// calls GetValue on each record it visits; a comparison gives kind 5 with
// value 1 or 0, kind 0 says the expression has no value on this record (a
// refused expression has none on any record).

#include "platform/types.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TODFFile;
class TODFFormula;

// Kinds of an evaluation result.
inline constexpr uint8_t odfkNone = 0;    // no value: a function could not be applied, or a failure
inline constexpr uint8_t odfkNumber = 2;
inline constexpr uint8_t odfkText = 3;
inline constexpr uint8_t odfkDate = 4;    // days since 30 December 1899, fraction = time of day
// A date result read from a blank (or impossible) date field has the value 0
// and this text; the date functions and Replace take it for the blank date. A
// computed date (0 included) has an empty text.
inline QString ODFBlankDateText() { return QStringLiteral("\uFFFFblank"); }
inline constexpr uint8_t odfkLogical = 5; // 1 true, 0 false

// Token types: 0 an unknown function's call, 1 a field reference, 2 a number
// (or a group or argument holder when it has a child), 3 a text literal, 6 to
// 57 the built-in functions (ODFFunctionCode).
inline constexpr uint8_t ttkUnknownFunction = 0;
inline constexpr uint8_t ttkField = 1;
inline constexpr uint8_t ttkNumber = 2;
inline constexpr uint8_t ttkText = 3;
inline constexpr uint8_t ttkFirstFunction = 6;
inline constexpr uint8_t ttkLastFunction = 57;

// Groups (parentheses, argument lists and the "*"/"/" groups) nest at most this deep.
inline constexpr int32_t ODFFormulaMaxDepth = 50;
// Characters of a term (number, field reference, function name) or a text
// literal; the longest 8-bit field text.
inline constexpr int32_t ODFFormulaMaxTerm = 255;

// One term of an expression.
class TODFToken {
public:
    TODFToken(TODFFile* AODF, double Value, uint8_t AType, QString st, uint8_t AOperator,
        std::unique_ptr<TODFFormula> ANext);
    ~TODFToken();
    TODFToken(const TODFToken&) = delete;
    TODFToken& operator=(const TODFToken&) = delete;

    // Evaluates the token alone (its child group included); kind 0 on a failure.
    uint8_t GetValue(double& Value, QString& st);

    TODFFile* ODF = nullptr;   // the table the token reads; not owned
    int32_t ttkArea = 0;       // the work-area slot ODF was found in, 0 for the formula's own table
    double ttkValue = 0;       // a number's value; a field reference's field index (-1 for none)
    QString ttkString;         // a text literal's text
    uint8_t ttkType = ttkNumber;
    uint8_t ttkOperator = 0;   // the code of the operator after the token (ODFOperatorCode), 0 for none
    std::unique_ptr<TODFFormula> ttkChildExpr;
};

// A group of tokens in text order; the root of a parsed expression.
class TODFFormula {
public:
    explicit TODFFormula(TODFFile* ATable = nullptr);
    ~TODFFormula();
    TODFFormula(const TODFFormula&) = delete;
    TODFFormula& operator=(const TODFFormula&) = delete;

    // The token at a 0-based index; null outside 0..Count() - 1.
    TODFToken* Items(int32_t index) const;
    int32_t Count() const { return int32_t(FList.size()); }
    void Add(std::unique_ptr<TODFToken> token);
    // Removes the last token and hands it over; null when there is none.
    std::unique_ptr<TODFToken> TakeLast();
    void Clear();
    // The table the expression was parsed for (not owned).
    TODFFile* Table() const { return FTable; }
    // True when the parser refused the text: GetValue then answers kind 0.
    bool Refused() const { return FRefused; }
    // Why the parser refused the text; empty when it did not.
    const QString& RefusalReason() const { return FRefusal; }

    // Evaluates the expression against the current records of the tables it
    // refers to: the number goes to Value, the text to st, the kind is
    // answered. Without tokens kind 2 and Value and st unchanged. Kind 0 with
    // Value 0 and an empty st when the expression was refused or the
    // evaluation failed (the first failure of a formula logs one line).
    uint8_t GetValue(double& Value, QString& st);

private:
    friend class TODFFormulaEvaluator;
    friend std::unique_ptr<TODFFormula> ParseODFFormula(TODFFile* AFile, const QString& AText);

    std::vector<std::unique_ptr<TODFToken>> FList;
    TODFFile* FTable = nullptr;
    bool FRefused = false;
    bool FFailureLogged = false;
    QString FRefusal;
};

// Parses AText into a new formula bound to AFile (which may be null: field
// references then resolve only through work areas). Never null; check Refused().
std::unique_ptr<TODFFormula> ParseODFFormula(TODFFile* AFile, const QString& AText);

// Scanner helpers.

// The text without its spaces outside double-quoted parts (a double quote
// switches between outside and inside; single quotes do not protect spaces).
QString ODFStripSpaces(QStringView AText);
// The single-character operator code: + 1, - 2, * 3, / 4, % 5, : 6, ^ 7, & 8,
// | 9, ! 10, @ 11, > 12, < 13, = 14, # 15; 0 for any other character. (">="
// is 16 and "<=" 17, recognised by the scanner.)
uint8_t ODFOperatorCode(QChar c);
// The code 6 to 57 of a built-in function name (ignoring case); 0 when unknown.
uint8_t ODFFunctionCode(QStringView name);
// The name of a function code; empty outside 6..57.
QString ODFFunctionName(uint8_t code);
// True when every character is a digit, "-" or ".".
bool ODFIsNumber(QStringView text);

// The table and 0-based field index a name such as A2.PRICE, STOCK.PRICE or
// PRICE denotes. The part before the first "." picks a work-area slot: by
// number (its digits read as a decimal number, other characters counting as
// "0"; 1 to 40), else by a table whose ODFName equals it ignoring case. When
// a slot holding a table is found, Table becomes that table. The answer is
// the index of the field after the "." (all of Name without one) in Table,
// -1 when there is none. When the part before the "." is empty or its number
// exceeds the 32-bit range, Readable (when given) is set false and -1 is
// answered; otherwise Readable is set true.
int32_t ResolveFieldReference(QStringView Name, TODFFile*& Table, bool* Readable = nullptr);

// The day and month names of the functions: number 1 (Sunday, January) on;
// empty outside 1..7 and 1..12.
QString ODFDayName(int32_t day, bool vietnamese);
QString ODFMonthName(int32_t month, bool vietnamese);

// The evaluator behind the GetValue operations. Its operations raise
// (EZeroDivide, EConvertError) on a failed evaluation; GetValue contains them.
class TODFFormulaEvaluator {
public:
    uint8_t Group(const TODFFormula& group, double& Value, QString& st);
    uint8_t Token(const TODFToken& token, double& Value, QString& st);

private:
    uint8_t Field(const TODFToken& token, double& Value, QString& st);
    uint8_t Function(const TODFToken& token, double& Value, QString& st);
    uint8_t Sum(const TODFToken& token, double& Value, QString& st);

    int32_t FSumDepth = 0; // a SUM inside a SUM's argument gives kind 0
};

} // namespace mirelo
