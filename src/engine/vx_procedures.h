#pragma once

// Procedures and functions of a scene as the scene keeps and stores them.
// The script language parses declarations and runs the bodies; the scene
// reads, writes, copies and merges them.
//
// Procedure record (little-endian; the scene reads the code byte 254 before
// calling Read): a string is u16 N = length + 1 and N bytes (the text with
// characters above 255 as "&#n#", one low byte per character, then a zero
// byte), N = 0 for the empty text.
//   u8 254, string name, u16 parameter count, per parameter: string name and
//   u8 type; u8 return type; string body text (a single blank without body).

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TMacroList;
class TScriptRunner;
class TStream;

struct TProcedureParam {
    QString Name;
    // 2 Number, 3 String.
    uint8_t Type = 2;
};

class TProcedureInfo {
public:
    TProcedureInfo() = default;
    TProcedureInfo(const TProcedureInfo&) = delete;
    TProcedureInfo& operator=(const TProcedureInfo&) = delete;
    ~TProcedureInfo();

    // Reads the record after its code byte; the body is compiled through the
    // runner (kept as text without one). Raises EReadError when cut short.
    void Read(TStream& f, TScriptRunner* runner);
    // Writes the record with its code byte. Raises EWriteError, and refuses
    // (EWriteError) a string whose stored length would not fit 16 bits.
    void Write(TStream& f) const;
    // "Function Name (a Number, b String) : Number" / "Sub Name".
    QString Declaration() const;
    // Declaration, CR LF, the body indented by two blanks, CR LF, EndSub/EndFunction.
    QString Decode() const;
    // The body's text, or a single blank without body.
    QString BodyText() const;
    std::unique_ptr<TProcedureInfo> Clone() const;

    QString piName;
    std::vector<TProcedureParam> piParams;
    // 0 Sub, 2 Number, 3 String.
    uint8_t piReturnType = 0;
    std::unique_ptr<TMacroList> piMacro;
};

class TProcedureList {
public:
    // A procedure from its declaration, not added: "Sub Name", "Sub
    // Name(a Number, b String)", "Function Name(...) : Number" (words in any
    // case; parameters take a "$" in front when they lack one). None, with a
    // log line, when the text does not read as one or the list has a
    // procedure of that name (ignoring ASCII case). The body is empty.
    std::unique_ptr<TProcedureInfo> MakeProcedure(const QString& declare) const;
    // MakeProcedure, then appended or inserted at atIndex (0..Count); none
    // when refused.
    TProcedureInfo* AddProcedure(const QString& declare);
    TProcedureInfo* InsertProcedure(const QString& declare, int32_t atIndex);

    int32_t Count() const { return int32_t(FList.size()); }
    TProcedureInfo* GetItem(int32_t index) const;
    // The first procedure of that name, ignoring ASCII case.
    TProcedureInfo* GetProc(const QString& name) const;
    // The same among procedures with a return type.
    TProcedureInfo* GetFunc(const QString& name) const;
    int32_t IndexOf(const TProcedureInfo* proc) const;
    TProcedureInfo* Add(std::unique_ptr<TProcedureInfo> proc);
    // Inserts at index 0..Count; none (and the procedure freed) outside.
    TProcedureInfo* Insert(int32_t index, std::unique_ptr<TProcedureInfo> proc);
    void DeleteProc(int32_t index);
    void FreeAll() { FList.clear(); }
    // Every record in list order.
    void Write(TStream& f) const;
    const std::vector<std::unique_ptr<TProcedureInfo>>& Items() const { return FList; }

private:
    std::vector<std::unique_ptr<TProcedureInfo>> FList;
};

// Equal texts when ASCII letters are compared without regard to case.
bool SameAsciiText(const QString& a, const QString& b);
// Not empty and none of ! # $ & * + , - . / : ; < > ? @ [ ] ^ _ { }.
bool IsValidProcName(const QString& name);

} // namespace mirelo
