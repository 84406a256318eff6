/*
 * Counts the bytes a scene's scripts hold against one budget; a refusal goes through the thread's
 * current run, which logs it once per run, or to the script category when no run is current.
 */
#include "script/script_memory.h"

#include "script/script_log.h"
#include "script/script_run.h"

namespace mirelo {

bool TScriptMemory::Take(int64_t bytes, const char* what)
{
    // Zero or negative requests take nothing and always succeed.
    if (bytes <= 0)
        return true;
    if (!Fits(bytes)) {
        Refused(bytes, what);
        return false;
    }
    FUsed.fetch_add(bytes, std::memory_order_relaxed);
    return true;
}

void TScriptMemory::Refused(int64_t bytes, const char* what) const
{
    const QString text = QStringLiteral("%1 of %2 bytes refused: the scene's scripts hold %3 of their %4 bytes")
                             .arg(QLatin1String(what))
                             .arg(bytes)
                             .arg(Used())
                             .arg(FLimit);
    if (TScriptRun* run = TScriptRun::Current())
        run->MemoryRefused(text);
    else
        qCWarning(lcScript).noquote() << text;
}

} // namespace mirelo
