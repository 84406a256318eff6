/*
 * Reads, writes, parses and prints procedure records, each a Sub or Function with typed parameters
 * and a macro body, and keeps them in an ordered list that is searched by name without regard to
 * ASCII case. On a stream, Write puts a record in this order: a byte 254, a length-prefixed name,
 * a 16-bit parameter count, each parameter's length-prefixed name and type byte, a return-type
 * byte, and the length-prefixed body. Read does not read the 254 byte itself; it starts at the
 * name. Type 2 means Number and 3 means String, and a return type of 0 marks a Sub. A declaration
 * typed as text goes through MakeProcedure, which checks the name and the parameters before
 * anything joins the list.
 */
#include "engine/vx_procedures.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "engine/engine_log.h"
#include "engine/script_runner.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace mirelo {

namespace {

// Each read below checks this count first, so a record cut short throws EReadError instead of
// reading past the stream's end.
int64_t Remaining(TStream& f)
{
    return f.Size() - f.Position();
}

// A 16-bit length followed by that many bytes, which are converted from the ANSI form and then
// unescaped; a length of 0 gives an empty text without reading anything more.
QString ReadRecordString(TStream& f, const char* what)
{
    // The refusal log carries this offset, so it points at the start of the faulty field rather
    // than at wherever reading stopped.
    const int64_t at = f.Position();
    if (Remaining(f) < 2) {
        LogEngineRefusal(QStringLiteral("procedure record: %1 length cut short").arg(QLatin1String(what)), QString(),
                         at);
        throw EReadError(QStringLiteral("procedure record cut short"));
    }
    const uint16_t n = f.ReadU16();
    if (n == 0)
        return {};
    if (Remaining(f) < n) {
        LogEngineRefusal(QStringLiteral("procedure record: %1 runs past the end").arg(QLatin1String(what)), QString(),
                         at, n);
        throw EReadError(QStringLiteral("procedure record cut short"));
    }
    const QByteArray bytes = f.ReadBytes(n);
    return UnescapeUnicodeChars(AnsiPCharToStr(bytes.constData(), size_t(bytes.size())));
}

void WriteRecordString(TStream& f, const QString& text)
{
    const QString escaped = EscapeUnicodeChars(text);
    // The written length counts a trailing zero byte, so the escaped text may hold at most 0xFFFE
    // characters; e.g. "Ab" goes out as length 3 followed by 'A', 'b' and 0.
    if (escaped.size() + 1 > 0xFFFF)
        throw EWriteError(
            QStringLiteral("procedure record: a text of %1 characters is longer than a record holds").arg(escaped.size()));
    f.WriteU16(uint16_t(escaped.size() + 1));
    QByteArray bytes = StrToAnsiLowBytes(escaped);
    bytes.append('\0');
    f.WriteBytes(bytes);
}

// Only 2 prints as Number; 3, 0 and any other value print as String.
QString TypeWord(uint8_t type)
{
    return type == 2 ? QStringLiteral("Number") : QStringLiteral("String");
}

// 2 Number, 3 String, 0 for any other word.
uint8_t TypeOfWord(const QString& word)
{
    if (word.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0)
        return 2;
    if (word.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0)
        return 3;
    return 0;
}

// One parameter piece: a name, a blank and a type word.
bool AddParam(std::vector<TProcedureParam>& params, const QString& piece)
{
    // Splits at the first blank, so "count Number" gives the name "$count" with type 2; with no
    // blank, or with an unknown type word, the list is left unchanged and false is returned.
    const qsizetype blank = piece.indexOf(u' ');
    if (blank < 0)
        return false;
    TProcedureParam param;
    param.Name = piece.left(blank);
    if (!param.Name.startsWith(u'$'))
        param.Name.prepend(u'$');
    param.Type = TypeOfWord(piece.mid(blank + 1).trimmed());
    if (param.Type == 0)
        return false;
    params.push_back(std::move(param));
    return true;
}

// Logs at most 200 characters of the declaration and returns nullptr, so a caller can return its
// result directly.
std::unique_ptr<TProcedureInfo> Refuse(const QString& declare, const char* why)
{
    qCWarning(lcEngine).noquote() << QStringLiteral("procedure declaration refused (%1): %2")
                                         .arg(QLatin1String(why), declare.left(200));
    return nullptr;
}

} // namespace

TProcedureInfo::~TProcedureInfo() = default;

void TProcedureInfo::Read(TStream& f, TScriptRunner* runner)
{
    // Every field goes into a local first, and the members change only once the body has been
    // read, so a throw leaves this object as it was.
    QString name = ReadRecordString(f, "name");
    const int64_t at = f.Position();
    if (Remaining(f) < 2)
        throw EReadError(QStringLiteral("procedure record cut short"));
    const uint16_t count = f.ReadU16();
    // Every parameter takes at least three bytes (empty name and its type).
    if (int64_t(count) * 3 > Remaining(f)) {
        LogEngineRefusal(QStringLiteral("procedure record: more parameters than bytes"), QString(), at, count);
        throw EReadError(QStringLiteral("procedure record cut short"));
    }
    std::vector<TProcedureParam> params;
    params.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        TProcedureParam param;
        param.Name = ReadRecordString(f, "parameter name");
        if (Remaining(f) < 1)
            throw EReadError(QStringLiteral("procedure record cut short"));
        param.Type = f.ReadU8();
        params.push_back(std::move(param));
    }
    if (Remaining(f) < 1)
        throw EReadError(QStringLiteral("procedure record cut short"));
    const uint8_t returnType = f.ReadU8();
    const QString body = ReadRecordString(f, "body");

    // Replaces the name, parameters and return type whether or not the body parses; the earlier
    // checks only guard the reading.
    piName = std::move(name);
    piParams = std::move(params);
    piReturnType = returnType;
    // A body of blanks alone keeps no macro. With a runner the body is parsed by it; without one,
    // the raw text is kept in a TMacroList.
    if (body.trimmed().isEmpty())
        piMacro.reset();
    else if (runner)
        piMacro = runner->ParseMacroText(body, false);
    else
        piMacro = std::make_unique<TMacroList>(body);
}

void TProcedureInfo::Write(TStream& f) const
{
    // Everything is checked before the first byte goes out, so a refused
    // record leaves nothing half written.
    TMemoryStream record;
    record.WriteU8(254);
    WriteRecordString(record, piName);
    if (piParams.size() > 0xFFFF)
        throw EWriteError(QStringLiteral("procedure record: %1 parameters").arg(piParams.size()));
    record.WriteU16(uint16_t(piParams.size()));
    for (const TProcedureParam& param : piParams) {
        WriteRecordString(record, param.Name);
        record.WriteU8(param.Type);
    }
    record.WriteU8(piReturnType);
    // With no macro, BodyText gives a single blank, so the body field is never empty; Read trims
    // that blank away and again keeps no macro.
    WriteRecordString(record, BodyText());
    f.WriteBytes(record.Bytes());
}

QString TProcedureInfo::Declaration() const
{
    // E.g. a function Sum with one Number parameter $a that returns Number prints as "Function Sum
    // ($a Number) : Number"; a Sub with no parameters prints as "Sub Name" with no parentheses.
    QString text = piReturnType != 0 ? QStringLiteral("Function ") : QStringLiteral("Sub ");
    text += piName;
    if (!piParams.empty()) {
        text += QStringLiteral(" (");
        for (size_t i = 0; i < piParams.size(); ++i) {
            if (i > 0)
                text += QStringLiteral(", ");
            text += piParams[i].Name + QLatin1Char(' ') + TypeWord(piParams[i].Type);
        }
        text += QLatin1Char(')');
    }
    if (piReturnType != 0)
        text += QStringLiteral(" : ") + TypeWord(piReturnType);
    return text;
}

QString TProcedureInfo::BodyText() const
{
    return piMacro ? piMacro->Decode() : QStringLiteral(" ");
}

QString TProcedureInfo::Decode() const
{
    QString body = BodyText();
    // Each line of the body after the first is indented by two blanks, to match the two blanks put
    // before the first line.
    body.replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    return Declaration() + QStringLiteral("\r\n  ") + body + QStringLiteral("\r\n")
        + (piReturnType != 0 ? QStringLiteral("EndFunction") : QStringLiteral("EndSub"));
}

std::unique_ptr<TProcedureInfo> TProcedureInfo::Clone() const
{
    auto copy = std::make_unique<TProcedureInfo>();
    copy->piName = piName;
    copy->piParams = piParams;
    copy->piReturnType = piReturnType;
    // The macro is copied through its own Clone, so the copy owns a separate macro and editing one
    // does not touch the other.
    if (piMacro)
        copy->piMacro = piMacro->Clone();
    return copy;
}

// E.g. "Function Add (a Number, b Number) : Number" gives return type 2, the name "Add" and the
// parameter text "a Number, b Number", which is then cut at each comma.
std::unique_ptr<TProcedureInfo> TProcedureList::MakeProcedure(const QString& declare) const
{
    const QString text = declare.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return Refuse(declare, "no name");
    const QString word = text.left(blank);
    QString rest = text.mid(blank + 1).trimmed();
    uint8_t returnType = 0;
    if (word.compare(QLatin1String("function"), Qt::CaseInsensitive) == 0) {
        // The first colon in the rest is taken. In a Sub, a colon stays in the name, and
        // IsValidProcName then refuses it.
        const qsizetype colon = rest.indexOf(u':');
        if (colon < 0)
            return Refuse(declare, "a function without its return type");
        returnType = TypeOfWord(rest.mid(colon + 1).trimmed());
        if (returnType == 0)
            return Refuse(declare, "a return type other than Number or String");
        rest = rest.left(colon).trimmed();
    } else if (word.compare(QLatin1String("sub"), Qt::CaseInsensitive) != 0) {
        return Refuse(declare, "neither Sub nor Function");
    }

    QString name = rest;
    QString paramText;
    const qsizetype paren = rest.indexOf(u'(');
    if (paren >= 0) {
        if (!rest.endsWith(u')'))
            return Refuse(declare, "parameters not closed by the last character");
        name = rest.left(paren).trimmed();
        // Takes the text between the first '(' and the final ')'; "Name()" gives an empty text and
        // no parameters.
        paramText = rest.mid(paren + 1, rest.size() - paren - 2);
    }
    if (!IsValidProcName(name))
        return Refuse(declare, "a name that is empty or holds a character names cannot hold");
    // Duplicate names are refused, compared with ASCII case folded, so "SUM" clashes with an
    // existing "Sum".
    if (GetProc(name))
        return Refuse(declare, "a procedure of that name exists");

    auto proc = std::make_unique<TProcedureInfo>();
    proc->piName = name;
    proc->piReturnType = returnType;
    for (qsizetype comma = paramText.indexOf(u','); comma >= 0; comma = paramText.indexOf(u',')) {
        if (!AddParam(proc->piParams, paramText.left(comma)))
            return Refuse(declare, "a parameter without a blank and the type Number or String");
        paramText = paramText.mid(comma + 1).trimmed();
    }
    // The piece after the last comma, or the whole text when there is no comma.
    paramText = paramText.trimmed();
    if (!paramText.isEmpty() && !AddParam(proc->piParams, paramText))
        return Refuse(declare, "a parameter without a blank and the type Number or String");
    return proc;
}

TProcedureInfo* TProcedureList::AddProcedure(const QString& declare)
{
    std::unique_ptr<TProcedureInfo> proc = MakeProcedure(declare);
    return proc ? Add(std::move(proc)) : nullptr;
}

TProcedureInfo* TProcedureList::InsertProcedure(const QString& declare, int32_t atIndex)
{
    // atIndex may equal Count(), which appends. Outside that range nothing is parsed and nullptr
    // comes back.
    if (atIndex < 0 || atIndex > Count()) {
        qCWarning(lcEngine).noquote() << QStringLiteral("procedure not inserted at %1 of %2: %3")
                                             .arg(atIndex)
                                             .arg(Count())
                                             .arg(declare.left(200));
        return nullptr;
    }
    std::unique_ptr<TProcedureInfo> proc = MakeProcedure(declare);
    return proc ? Insert(atIndex, std::move(proc)) : nullptr;
}

TProcedureInfo* TProcedureList::GetItem(int32_t index) const
{
    return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

TProcedureInfo* TProcedureList::GetProc(const QString& name) const
{
    // A linear scan that returns the first match in list order.
    for (const auto& proc : FList) {
        if (SameAsciiText(proc->piName, name))
            return proc.get();
    }
    return nullptr;
}

TProcedureInfo* TProcedureList::GetFunc(const QString& name) const
{
    for (const auto& proc : FList) {
        // Like GetProc, but it passes over Subs, so a Sub with the name gives nullptr.
        if (proc->piReturnType != 0 && SameAsciiText(proc->piName, name))
            return proc.get();
    }
    return nullptr;
}

int32_t TProcedureList::IndexOf(const TProcedureInfo* proc) const
{
    for (size_t i = 0; i < FList.size(); ++i) {
        if (FList[i].get() == proc)
            return int32_t(i);
    }
    return -1;
}

TProcedureInfo* TProcedureList::Add(std::unique_ptr<TProcedureInfo> proc)
{
    if (!proc)
        return nullptr;
    FList.push_back(std::move(proc));
    return FList.back().get();
}

TProcedureInfo* TProcedureList::Insert(int32_t index, std::unique_ptr<TProcedureInfo> proc)
{
    if (!proc || index < 0 || index > Count())
        return nullptr;
    auto it = FList.insert(FList.begin() + index, std::move(proc));
    return it->get();
}

void TProcedureList::DeleteProc(int32_t index)
{
    if (index >= 0 && index < Count())
        FList.erase(FList.begin() + index);
}

void TProcedureList::Write(TStream& f) const
{
    for (const auto& proc : FList)
        proc->Write(f);
}

bool IsValidProcName(const QString& name)
{
    // Only these characters and the empty name are refused, so blanks and non-ASCII letters pass;
    // '$' is in the list, so a procedure name cannot take the parameters' mark.
    static const QString kForbidden = QStringLiteral("!#$&*+,-./:;<>?@[]^_{}");
    if (name.isEmpty())
        return false;
    for (QChar ch : name) {
        if (kForbidden.contains(ch))
            return false;
    }
    return true;
}

bool SameAsciiText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Only a–z fold to upper case, so "Sum" equals "SUM", while other letters such as é and É
        // must match exactly.
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace mirelo
