/*
 * Runs a command through xvfb-run with a prepared environment and reports whether it ended in
 * time, crashed, its exit code and its stderr.
 */
#include "xvfb_run.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace mirelo::test {

namespace {

QString XvfbRun() { return QStandardPaths::findExecutable(QStringLiteral("xvfb-run")); }

} // namespace

bool XvfbRunAvailable() { return !XvfbRun().isEmpty(); }

TXvfbRun RunUnderXvfb(const QStringList& command, const QString& configHome, int timeoutMs)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the platform variable lets Qt use the X server instead of an inherited platform
    // such as offscreen.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    program.setProcessEnvironment(env);
    program.start(XvfbRun(),
        QStringList { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24") } + command);
    TXvfbRun run;
    // A failed start returns the defaults: not ended, not crashed, exit code -1.
    if (!program.waitForStarted(10000))
        return run;
    run.Ended = program.waitForFinished(timeoutMs);
    if (!run.Ended) {
        // A timed-out program is killed and awaited so its status and stderr can still be read.
        program.kill();
        program.waitForFinished(5000);
    }
    run.Crashed = program.exitStatus() != QProcess::NormalExit;
    run.ExitCode = program.exitCode();
    run.Errors = program.readAllStandardError().toStdString();
    return run;
}

} // namespace mirelo::test
