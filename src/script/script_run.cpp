/*
 * Keeps one current script run per thread in a thread-local chain, counts lines and time against
 * each run's budget, and caps its log lines. Each new run becomes current and puts the outer one
 * back when it goes, so runs must end in the reverse order of their making.
 */
#include "script/script_run.h"

#include "engine/vx_scene.h"
#include "platform/clock.h"
#include "script/script_log.h"

namespace mirelo {

namespace {

thread_local TScriptRun* tRun = nullptr;

// Log lines go to the frame loop through the scene's request queue, so a background run never
// calls OnLog itself; OnLog is checked again when the request runs.
void Deliver(TVXScene& scene, const QString& text)
{
    if (!scene.OnLog)
        return;
    scene.ToHost([&scene, text] {
        if (scene.OnLog)
            scene.OnLog(&scene, text);
    }, QStringLiteral("a log line"));
}

} // namespace

void TScriptBudget::Refill()
{
    StepsLeft = StepBudget;
    // A TimeBudget of 0 or less leaves Deadline at 0, which TimeSpent reads as no time limit.
    Deadline = TimeBudget > 0 ? platform::CoarseMonotonicMilliseconds() + TimeBudget : 0;
    Reported = false;
}

TScriptRun::TScriptRun(TVXScene& scene, TScriptBudget& budget)
    : FScene(scene)
    , FBudget(budget)
    , FOuter(tRun)
{
    tRun = this;
}

TScriptRun::~TScriptRun()
{
    tRun = FOuter;
}

TScriptRun* TScriptRun::Current()
{
    return tRun;
}

TScriptRun* TScriptRun::Of(const TVXScene* scene)
{
    return tRun && &tRun->FScene == scene ? tRun : nullptr;
}

bool TScriptRun::TimeSpent() const
{
    return FBudget.Deadline > 0 && platform::CoarseMonotonicMilliseconds() > FBudget.Deadline;
}

bool TScriptRun::PassLines(int64_t n, int32_t lastLine)
{
    if (FStopped)
        return false;
    CurrentLine = lastLine;
    // With 20 steps left and n = 3, (19 >> 4) and (16 >> 4) are both 1, so no multiple of 16 was
    // crossed and the clock is not read; with n = 4 the count reaches 16, the quotients differ,
    // and the time is checked, as TakeStep would.
    const int64_t before = FBudget.StepsLeft;
    FBudget.StepsLeft -= n;
    // The clock is read as often as the line walk would read it.
    if (FBudget.StepsLeft >= 0 && ((before - 1) >> 4) == ((FBudget.StepsLeft - 1) >> 4))
        return true;
    if (FBudget.StepsLeft < 0 || TimeSpent())
        return BudgetSpent();
    return true;
}

bool TScriptRun::BudgetSpent()
{
    FStopped = true;
    if (!FBudget.Reported) {
        FBudget.Reported = true;
        const QString why = FBudget.StepsLeft < 0
            ? QStringLiteral("more than %1 lines run in one go").arg(FBudget.StepBudget)
            : QStringLiteral("scripts ran longer than %1 ms in one go").arg(FBudget.TimeBudget);
        const QString text = QStringLiteral("Script stopped at line %1: %2").arg(CurrentLine).arg(why);
        qCWarning(lcScript).noquote() << text;
        Log(text);
    }
    // Spent stays spent until the next refill: later runs stop at once.
    FBudget.StepsLeft = std::min<int64_t>(FBudget.StepsLeft, -1);
    return false;
}

void TScriptRun::Stop(const QString& why)
{
    if (FStopped)
        return;
    FStopped = true;
    if (why.isEmpty())
        return;
    qCWarning(lcScript).noquote() << why;
    Log(why);
}

bool TScriptRun::Log(const QString& text)
{
    ++FLogLines;
    // The first kMaxRunLogLines lines are delivered, line kMaxRunLogLines + 1 is replaced by one
    // notice, and every later line is dropped.
    if (FLogLines > kMaxRunLogLines + 1)
        return false;
    if (FLogLines == kMaxRunLogLines + 1) {
        Deliver(FScene, QStringLiteral("%1: more than %2 log lines in one run; the rest of this run's are left out")
                            .arg(CurrentLine)
                            .arg(kMaxRunLogLines));
        return false;
    }
    Deliver(FScene, text);
    return true;
}

void TScriptRun::MemoryRefused(const QString& text)
{
    if (FMemoryLogged)
        return;
    FMemoryLogged = true;
    qCWarning(lcScript).noquote() << text;
    Log(text);
}

bool ScriptRunLog(TVXScene* scene, const QString& text)
{
    if (!scene)
        return false;
    if (TScriptRun* run = TScriptRun::Of(scene))
        return run->Log(text);
    Deliver(*scene, text);
    return true;
}

} // namespace mirelo
