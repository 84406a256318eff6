// mirelo_show_page: one page of the sample in a window.
//
//   mirelo_show_page [PAGE] [--type TEXT] [--frames N --screenshot FILE]
//
// PAGE is a page's file name ("text.gmf", the default; see sample_pages.cpp);
// the files its objects read are written beside it.
// --type shows the on-screen keyboard and types TEXT on it, key by key.
// --frames N with --screenshot FILE saves what the screen shows of the window
// once the page has played N frames (and the typing is done), then quits.

#include "objects/object_kinds.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/qt/qt_access.h"
#include "sample_scene/page_viewer.h"
#include "sample_scene/sample_pages.h"
#include "script/macro_runner.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

int Usage(const char* problem)
{
    std::fprintf(stderr, "mirelo_show_page: %s\nusage: mirelo_show_page [PAGE] [--type TEXT] "
                         "[--frames N --screenshot FILE]\n", problem);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString page = QStringLiteral("text.gmf");
    QString type;
    QString screenshot;
    qint64 frames = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QStringLiteral("--type") || a == QStringLiteral("--screenshot") || a == QStringLiteral("--frames"))
            && i + 1 < args.size()) {
            const QString value = args[++i];
            if (a == QStringLiteral("--type"))
                type = value;
            else if (a == QStringLiteral("--screenshot"))
                screenshot = value;
            else if (bool ok = false; (frames = value.toLongLong(&ok)) < 1 || !ok)
                return Usage("--frames needs a whole number from 1");
        } else if (!a.startsWith(u'-')) {
            page = a;
        } else {
            return Usage("unknown option");
        }
    }
    if (screenshot.isEmpty() != (frames == 0))
        return Usage("--frames and --screenshot go together");

    mirelo::RegisterObjectKinds();
    const mirelo::sample::TSamplePage* chosen = nullptr;
    for (const auto& p : mirelo::sample::SamplePages())
        if (p.FileName.compare(page, Qt::CaseInsensitive) == 0)
            chosen = &p;
    if (!chosen)
        return Usage("no such page");
    mirelo::platform::TTempFolder folder(QStringLiteral("mirelo-page"));
    const QString file = folder.FilePath(chosen->FileName);
    int32_t width = 0, height = 0;
    {
        mirelo::TVXScene scene;
        scene.SetScriptRunner(&mirelo::DefaultMacroRunner());
        chosen->Build(scene);
        width = scene.ViewWidth();
        height = scene.ViewHeight();
        bool written = folder.Valid() && scene.SaveToFile(file);
        if (written && chosen->Files) {
            for (const auto& [name, bytes] : chosen->Files())
                written = written && mirelo::platform::SaveFileAtomic(folder.FilePath(name), bytes);
        }
        if (!written) {
            std::fprintf(stderr, "mirelo_show_page: could not write the page\n");
            return 1;
        }
    }
    mirelo::sample::TPageViewer viewer(width, height);
    viewer.Player().SetDataPath(folder.Path());
    if (!viewer.Play(file)) {
        std::fprintf(stderr, "mirelo_show_page: the page does not play\n");
        return 1;
    }
    viewer.Host().OnWindowGone = [] { QApplication::quit(); };
    viewer.Host().Show();

    int status = 0;
    bool typed = type.isEmpty();
    // What was typed shows once the page has drawn a frame or two since.
    qint64 shownAfter = 0;
    if (!type.isEmpty()) {
        QTimer::singleShot(100, [&] {
            viewer.ShowKeyboard();
            // Typed once the keyboard has slid in.
            QTimer::singleShot(400, [&] {
                if (!viewer.Type(type)) {
                    std::fprintf(stderr, "mirelo_show_page: the keyboard could not type the text\n");
                    status = 1;
                }
                typed = true;
                shownAfter = viewer.Player().FrameCount() + 2;
            });
        });
    }
    QTimer watch;
    if (frames > 0) {
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!typed || viewer.Player().FrameCount() < std::max(frames, shownAfter))
                return;
            watch.stop();
            viewer.Host().InvalidateAll();
            viewer.Host().PaintNow();
            QWidget& widget = mirelo::qt::Widget(viewer.Host());
            widget.repaint();
            QScreen* screen = widget.screen();
            const QPixmap shot = screen ? screen->grabWindow(widget.winId()) : QPixmap();
            if (shot.isNull() || !shot.save(screenshot, "PNG")) {
                std::fprintf(stderr, "mirelo_show_page: could not save %s\n", qPrintable(screenshot));
                status = 1;
            }
            QApplication::quit();
        });
        watch.start();
    }
    const int result = QApplication::exec();
    return status ? status : result;
}
