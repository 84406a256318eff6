#include "engine/vx_procedures.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "engine/engine_log.h"
#include "engine/script_runner.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace mirelo {

namespace {

int64_t Remaining(TStream& f)
{
    return f.Size() - f.Position();
}

QString ReadRecordString(TStream& f, const char* what)
{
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
    if (escaped.size() + 1 > 0xFFFF)
        throw EWriteError(
            QStringLiteral("procedure record: a text of %1 characters is longer than a record holds").arg(escaped.size()));
    f.WriteU16(uint16_t(escaped.size() + 1));
    QByteArray bytes = StrToAnsiLowBytes(escaped);
    bytes.append('\0');
    f.WriteBytes(bytes);
}

QString TypeWord(uint8_t type)
{
    return type == 2 ? QStringLiteral("Number") : QStringLiteral("String");
}

} // namespace

TProcedureInfo::~TProcedureInfo() = default;

void TProcedureInfo::Read(TStream& f, TScriptRunner* runner)
{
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

    piName = std::move(name);
    piParams = std::move(params);
    piReturnType = returnType;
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
    WriteRecordString(record, BodyText());
    f.WriteBytes(record.Bytes());
}

QString TProcedureInfo::Declaration() const
{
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
    if (piMacro)
        copy->piMacro = piMacro->Clone();
    return copy;
}

TProcedureInfo* TProcedureList::GetItem(int32_t index) const
{
    return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

TProcedureInfo* TProcedureList::GetProc(const QString& name) const
{
    for (const auto& proc : FList) {
        if (SameAsciiText(proc->piName, name))
            return proc.get();
    }
    return nullptr;
}

TProcedureInfo* TProcedureList::GetFunc(const QString& name) const
{
    for (const auto& proc : FList) {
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

bool SameAsciiText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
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
