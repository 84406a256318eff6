/*
 * Runs programs on a virtual X server in one of two ways. RunUnderXvfb starts xvfb-run with the
 * caller's command appended, waits up to the timeout and kills it if it overruns, then reports how
 * it ended and what it wrote to stderr. TXvfbServer spawns Xvfb directly, learns its display
 * number through a pipe, and stops and reaps it in the destructor.
 */
#include "xvfb/xvfb_run.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mirelo::test {

namespace {

QString XvfbRun() { return QStandardPaths::findExecutable(QStringLiteral("xvfb-run")); }

} // namespace

bool XvfbRunAvailable() { return !XvfbRun().isEmpty(); }

TXvfbRun RunUnderXvfb(const QStringList& command, const QString& configHome, int timeoutMs, int screenWidth,
    int screenHeight)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping an inherited QT_QPA_PLATFORM lets Qt use the X server instead of, say, offscreen.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    program.setProcessEnvironment(env);
    const QString screen = QStringLiteral("-screen 0 %1x%2x24").arg(screenWidth).arg(screenHeight);
    // "-a" makes xvfb-run pick a free server number; "-s" passes the screen size to the server.
    program.start(XvfbRun(), QStringList { QStringLiteral("-a"), QStringLiteral("-s"), screen } + command);
    TXvfbRun run;
    // A start failure leaves the defaults: Ended false, Crashed false, ExitCode -1.
    if (!program.waitForStarted(10000))
        return run;
    run.Ended = program.waitForFinished(timeoutMs);
    if (!run.Ended) {
        // A killed program then counts as Crashed, since its exit status is not normal.
        program.kill();
        program.waitForFinished(5000);
    }
    run.Crashed = program.exitStatus() != QProcess::NormalExit;
    run.ExitCode = program.exitCode();
    run.Errors = program.readAllStandardError().toStdString();
    return run;
}

TXvfbServer::TXvfbServer(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    int ready[2];
    if (xvfb.isEmpty() || pipe(ready) != 0)
        return;
    // Xvfb picks a free display and writes its number to fd 3 once it
    // accepts clients.
    const std::string program = xvfb.toStdString();
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args { program, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp" };
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 once Xvfb exits without writing.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        return;
    }
    // Kept even when no number arrives, so the destructor still stops the server.
    FPid = pid;
    std::string number;
    pollfd wait { ready[0], POLLIN, 0 };
    // Reads a byte at a time until newline, end of file or 10 s of silence; "99\n" gives ":99".
    while (poll(&wait, 1, 10000) > 0) {
        char c = 0;
        const ssize_t n = read(ready[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        number.push_back(c);
    }
    close(ready[0]);
    if (!number.empty())
        FDisplay = ":" + number;
}

TXvfbServer::~TXvfbServer()
{
    if (FPid <= 0)
        return;
    // Reaping after SIGTERM, with waitpid retried on EINTR, leaves no zombie behind.
    kill(FPid, SIGTERM);
    int status = 0;
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace mirelo::test
