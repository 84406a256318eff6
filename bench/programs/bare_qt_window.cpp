// The reference of the start-up and memory benchmarks: a bare Qt window, as a
// small Qt program would show a picture.
//
//   reference_bare_qt_window [--size WxH] [--hold-frames N] [--screenshot FILE] PICTURE...
//
// It loads the pictures (PNG files), opens a window of the program's size
// (--size: another, as the course's window of 1280 x 720)
// whose paint event draws them, prints the monotonic clock's time of its
// first painted frame ("first frame <ns>", as the program's --first-frame
// does) and quits;
// with --hold-frames N it repaints N more times at the program's pace of
// 30 ms first (for peak memory while showing). --screenshot saves the
// window's last frame.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class TPictureWindow : public QWidget {
public:
    std::vector<QImage> Pictures;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // the first picture fills the window; the others sit in a row on it
        int x = 0;
        for (size_t i = 0; i < Pictures.size(); ++i) {
            if (i == 0) {
                p.drawImage(rect(), Pictures[0]);
            } else {
                p.drawImage(QPoint(x, 0), Pictures[i]);
                x += Pictures[i].width();
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int holdFrames = 0;
    int width = 960, height = 600;
    QString shot;
    TPictureWindow window;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hold-frames") == 0 && i + 1 < argc) {
            holdFrames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
                std::fprintf(stderr, "bare window: --size needs WxH\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            shot = QString::fromLocal8Bit(argv[++i]);
        } else {
            QImage picture(QString::fromLocal8Bit(argv[i]));
            if (picture.isNull()) {
                std::fprintf(stderr, "bare window: cannot read %s\n", argv[i]);
                return 2;
            }
            window.Pictures.push_back(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
    window.resize(width, height);
    window.show();
    int painted = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        window.repaint();
        if (painted == 0) {
            std::printf("first frame %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch()).count()));
            std::fflush(stdout);
        }
        if (painted++ < holdFrames) {
            watch.setInterval(30);
            return;
        }
        watch.stop();
        if (!shot.isEmpty() && !window.grab().save(shot, "PNG"))
            app.exit(1);
        else
            app.quit();
    });
    watch.start();
    return app.exec();
}
