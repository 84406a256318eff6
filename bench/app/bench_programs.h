#pragma once

// Shared by the benchmarks that start the program and the bare Qt window as
// processes of their own: starting a program with its output in a file and
// a few variables of its environment changed, waiting for it (its peak
// resident size comes with its exit), the times it printed ("first frame
// <ns>", "frame <n> <ns>" of --frame-times, the monotonic clock), a scene's
// pictures written as PNG files for the bare window to show, and looks at
// the windows the sides saved (and compares them).

#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/files.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mirelo::bench {

inline long long MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double MinimumOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// A started program: its process and the monotonic time it was started at.
struct TStarted {
    pid_t Pid = -1;
    long long StartNs = 0;
};

// How a program ended.
struct TEnded {
    bool Ok = false; // it exited with status 0
    double Milliseconds = 0; // from its start to its end
    double PeakKiB = 0; // its peak resident size
};

// Starts args[0] with args, its output into the file output (stdout only
// when errors is empty, else stderr into errors), and the environment with
// each "NAME=value" of env set (a bare "NAME" removes it).
inline TStarted Start(const std::vector<std::string>& args, const std::string& output,
    const std::vector<std::string>& env = {}, const std::string& errors = {})
{
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('='));
        const bool changed = std::any_of(env.begin(), env.end(),
            [&](const std::string& set) { return set.substr(0, set.find('=')) == name; });
        if (!changed)
            vars.push_back(var);
    }
    for (const std::string& set : env)
        if (set.find('=') != std::string::npos)
            vars.push_back(set);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& v : vars)
        envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TStarted started;
    started.StartNs = MonotonicNanoseconds();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        started.Pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for a started program to end; one still running after timeoutSeconds
// (a program waiting for a click that never comes) is killed and fails.
inline TEnded Wait(const TStarted& started, int timeoutSeconds = 120)
{
    TEnded ended;
    if (started.Pid <= 0)
        return ended;
    const long long deadline = started.StartNs + timeoutSeconds * 1000000000LL;
    int status = 0;
    rusage usage {};
    bool killed = false;
    for (;;) {
        const pid_t done = wait4(started.Pid, &status, WNOHANG, &usage);
        if (done == started.Pid || (done < 0 && errno != EINTR))
            break;
        if (!killed && MonotonicNanoseconds() > deadline) {
            std::printf("%d ran longer than %d s and was killed\n", int(started.Pid), timeoutSeconds);
            kill(started.Pid, SIGKILL);
            killed = true;
        }
        usleep(2000);
    }
    ended.Milliseconds = double(MonotonicNanoseconds() - started.StartNs) / 1e6;
    ended.PeakKiB = double(usage.ru_maxrss);
    ended.Ok = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ended;
}

inline TEnded Run(const std::vector<std::string>& args, const std::string& output,
    const std::vector<std::string>& env = {}, const std::string& errors = {})
{
    return Wait(Start(args, output, env, errors));
}

// The time a program printed last on a line of format (with one %lld for
// the nanoseconds, as "first frame %lld"), 0 when none.
inline long long PrintedNs(const std::string& output, const char* format)
{
    long long ns = 0;
    if (FILE* in = std::fopen(output.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, in))
            std::sscanf(line, format, &ns);
        std::fclose(in);
    }
    return ns;
}

// The time of the first frame a program reports ("first frame <ns>").
inline long long FirstFrameNs(const std::string& output) { return PrintedNs(output, "first frame %lld"); }

// The paints --frame-times printed: the player's frame count and the time.
struct TPaint {
    long long Frame = -1;
    long long Ns = 0;
};

inline std::vector<TPaint> Paints(const std::string& output)
{
    std::vector<TPaint> paints;
    if (FILE* in = std::fopen(output.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, in)) {
            TPaint p;
            if (std::sscanf(line, "frame %lld %lld", &p.Frame, &p.Ns) == 2)
                paints.push_back(p);
        }
        std::fclose(in);
    }
    return paints;
}

// The pictures of a scene file as PNG files in folder (named prefix-<i>.png),
// the largest first; empty when the scene cannot be read or a picture not
// written. pixels (when given) receives their decoded size in pixels.
inline std::vector<std::string> WriteScenePictures(const QString& scenePath, const platform::TTempFolder& folder,
    const QString& prefix, int64_t* pixels = nullptr)
{
    TVXScene scene;
    if (scenePath.isEmpty() || !scene.LoadFromFile(scenePath))
        return {};
    std::vector<std::pair<int64_t, std::string>> pictures;
    int64_t total = 0;
    for (int32_t i = 0; i < scene.DibCount(); ++i) {
        TDibObject* dib = scene.GetDib(i);
        if (!dib || !dib->Image())
            continue;
        QByteArray png;
        const QString path = folder.FilePath(QStringLiteral("%1-%2.png").arg(prefix).arg(i));
        if (!dib->Image()->Encode(png, "PNG") || !platform::SaveFileAtomic(path, png))
            return {};
        const int64_t size = int64_t(dib->Width()) * dib->Height();
        total += size;
        pictures.emplace_back(size, path.toStdString());
    }
    std::stable_sort(pictures.begin(), pictures.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& p : pictures)
        paths.push_back(p.second);
    if (pixels)
        *pixels = total;
    return paths;
}

// The share of a saved window's pixels, sampled every 4th in both
// directions, that have colour ($AARRGGBB, alpha ignored).
inline double ColourShare(const QImage& image, uint32_t colour)
{
    int hits = 0, all = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++all)
            hits += (image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u);
    return all ? double(hits) / all : 0;
}

// A saved window shows something: it can be read and is not one colour.
inline bool ShowsPictures(const QString& shot)
{
    const QImage image(shot);
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Two saved windows hold the same pixels (the same size, every pixel's
// colour as shown over black); says how many differ when they do not.
inline bool SamePixels(const QString& a, const QString& b)
{
    const QImage first = QImage(a).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = QImage(b).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (first.isNull() || first.size() != second.size()) {
        std::printf("%s and %s are not pictures of one size\n", qPrintable(a), qPrintable(b));
        return false;
    }
    long long differ = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            differ += (p[x] & 0xFFFFFFu) != (q[x] & 0xFFFFFFu);
    }
    if (differ != 0)
        std::printf("%lld pixels of %s differ from %s\n", differ, qPrintable(b), qPrintable(a));
    return differ == 0;
}

} // namespace mirelo::bench
