#pragma once

// Compiled macro lists: one TMacroItem per statement of a script text, the
// text form they decode to, and the stored record of a list.
//
// A text is cut into statements (a line ending with ";" joins the next line),
// each statement compiles to one line (a command code, its target and the
// source texts of its two parameters); the interpreter (macro_runner.h) binds
// the lines to a scene once and runs them.

#include "engine/script_runner.h"
#include "engine/vx_weak.h"
#include "script/formula_functions.h"
#include "script/macro_commands.h"
#include "script/script_variables.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TFormula;
class TFormulaScene;
class TProcedureInfo;
class TStream;
class TVariableList;
class TVXObjBase;
class TScriptRun;
class TVXScene;

// How the target object of a line is found.
namespace mos {
constexpr uint8_t kNamed = 0;    // bound at analysis
constexpr uint8_t kThis = 1;     // the object that started the run
constexpr uint8_t kCurrent = 2;  // the scene's current object
constexpr uint8_t kVariable = 3; // the object a variable holds
} // namespace mos

// Fnc0 of a line whose target is a variable itself, and of a table field.
constexpr int16_t kTargetVariable = -1;
constexpr int16_t kTargetTableField = 149;

// One compiled line.
class TMacroItem {
public:
    TMacroItem();
    ~TMacroItem();
    TMacroItem(const TMacroItem&) = delete;
    TMacroItem& operator=(const TMacroItem&) = delete;

    // Copies every field except the formulas (the copy is analysed again).
    void CopyFrom(const TMacroItem& source);

    // The texts the parameters gave at their last evaluation; empty when a
    // parameter gave no text (its SPara keeps an older text then).
    QString Text1() const { return FLastReturnType == vk::kText ? SPara1 : QString(); }
    QString Text2() const { return FSecondReturnType == vk::kText ? SPara2 : QString(); }

    QString FOriginName;
    uint8_t FLastReturnType = 0;
    // The kind of the second parameter at its last evaluation.
    uint8_t FSecondReturnType = 0;
    TVXScene* FParent = nullptr;
    TProcedureInfo* FProc = nullptr;
    uint16_t Command = 0;
    QString Name;
    QString Parameter1;
    QString Parameter2;
    TVXObjRef Obj0;
    uint8_t objStyle0 = 0;
    int16_t Fnc0 = 0;
    QString SPara1, SPara2;
    double IPara1 = 0, IPara2 = 0;
    TVXObjRef objPara1, objPara2;
    std::unique_ptr<TFormula> Formula1;
    std::unique_ptr<TFormula> Formula2;
    QString Fieldname;
    QString Comment;
    int32_t LineIndex = -1;
    // Set at analysis for a Log line while the scene is not debugging: the
    // line keeps its command (so it decodes unchanged) but does nothing.
    bool FInert = false;
    // Where the variable of a Set or Random target was last found.
    TVariableLookupCache FVarCache;
    // A While line: its loop compiled to flat steps on its first run (none
    // when the loop holds lines the steps do not run; see macro_loop.h), and
    // the version of the list it was compiled from (0: not tried yet).
    std::shared_ptr<const struct TLoopProgram> FLoop;
    uint64_t FLoopVersion = 0;
};

// A list compiled by the macro runner. A list whose text failed to compile is
// kept as a plain TMacroList holding its text (see ParseMacroText).
class TMacroItemList final : public TMacroList {
public:
    TMacroItemList() { Changed(true); }

    QString Decode() const override { return Decode(0); }
    // The text form; numbers the lines from startLineIndex.
    QString Decode(int32_t startLineIndex) const;
    std::unique_ptr<TMacroList> Clone() const override;

    int32_t Count() const { return int32_t(FItems.size()); }
    // The line at a 0-based index, or null outside the list.
    TMacroItem* GetItem(int32_t index) const
    {
        return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
    }
    void Add(std::unique_ptr<TMacroItem> item);
    // Appends a line with that command and parameter texts (no target, not analysed).
    TMacroItem* AddMacro(uint16_t command, const QString& name, const QString& para1, const QString& para2);
    // Frees the line at a valid index; any other index is ignored.
    void Remove(int32_t index);
    // Replaces every line with copies of the source's lines (none without a source).
    void Assign(const TMacroItemList* source);

    // The formula scene the lines were bound to at analysis.
    TFormulaScene* Formulas() const { return FFormulas; }
    void SetFormulas(TFormulaScene* formulas) { FFormulas = formulas; }

    // A number that changes whenever lines are added, removed or replaced,
    // or the list is analysed again; never 0 and never the same for two
    // lists. What is compiled from the lines (loops) is made again when it
    // changes.
    uint64_t Version() const { return FVersion; }
    // The same, changing only when lines are added, removed or replaced: a
    // compiled loop that is running holds on to its lines while this holds
    // (analysing a list again keeps its lines and what they say).
    uint64_t LinesVersion() const { return FLinesVersion; }
    // The list was analysed again, or (lines) its lines changed.
    void Changed(bool lines = false);

private:
    std::vector<std::unique_ptr<TMacroItem>> FItems;
    TFormulaScene* FFormulas = nullptr;
    uint64_t FVersion = 0;
    uint64_t FLinesVersion = 0;
};

// Compiling. ParseMacroLine gives none when the line does not compile.
std::unique_ptr<TMacroItem> ParseMacroLine(const QString& line, bool checkParens);
// None when the text is empty or has no statement; errorLine (when given)
// receives the 1-based line of the first statement that fails, else 0. A text
// with a failing statement gives none here; the runner keeps such texts (see
// TMacroRunner::ParseMacroText).
std::unique_ptr<TMacroItemList> CompileMacroText(const QString& text, bool checkParens, int32_t* errorLine = nullptr);

// The text form of one line and its indent step.
QString DecodeMacroLine(const TMacroItem& item, int32_t& indentStep);
// Spaces the operators of a parameter text outside double quotes.
QString FormatParamText(const QString& text);
// Trims, then turns runs of blanks outside double quotes into one blank.
QString CollapseBlanks(const QString& text);
// The count of "(" equals the count of ")" outside double quotes.
bool IsBalanced(const QString& text);

// The stored record of a list: event code, a 16-bit length N (the text in
// bytes with its terminating zero), the text one byte per character with
// characters above 255 written as "&#code#". A text whose N would not fit 16
// bits is refused with EWriteError before anything is written.
void WriteMacroRecord(TStream& stream, const TMacroList& list, uint8_t eventCode);
// Reads the length and text of one record (the event code is read by the
// caller); none for N = 0. The text is compiled; a text that does not compile
// is kept as a plain list. Throws EReadError when the record is cut short.
std::unique_ptr<TMacroList> ReadMacroRecord(TStream& stream);

class TSceneScriptState;

// One run of lines: what the command executor sees beside the line.
struct TRunState {
    TMacroItemList& List;
    TVXObjBase* Obj;        // the object that started the run (THIS)
    TVariableList& Locals;  // the run's local variables
    TVXScene& Scene;
    TSceneScriptState& State;
    TFormulaScene* Formulas; // the scene as formulas see it
    // What the run's formulas are evaluated in (set up when the run starts).
    TFormulaContext Context{};
    // The formulas see the scene's own variable lists (not a stand-in's).
    bool OwnLists = false;
    // The run this list runs in (its line, depth and budget).
    TScriptRun* Ctx = nullptr;
};

// Binds one line to the scene for the running object (names of objects,
// variables and properties resolved, parameter formulas compiled).
void AnalyzeMacroItem(TMacroItem& item, TVXScene* scene, TFormulaScene* formulas, TVXObjBase* obj);
// Resolves the target object and evaluates both parameters of a line.
void EvaluateParams(TMacroItem& item, TRunState& run);
// The integer key of the line's target (Select).
int32_t GetTargetInteger(TMacroItem& item, TRunState& run);
// Rounds to the nearest integer, halves to the even neighbour, within 32 bits.
int32_t RoundScript(double value);

} // namespace mirelo
