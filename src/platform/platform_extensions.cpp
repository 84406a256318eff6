#include "platform/platform_extensions.h"

#include "platform/font.h"
#include "platform/locale_services.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace mirelo::platform {

namespace {

// The longest file name a process entry keeps.
constexpr qsizetype kMaxProcessName = 260;

// Appends name unless the list ends with it already (the font database may
// name a family once per writing system or foundry).
void AppendFamily(QStringList& list, const QString& name)
{
    if (!list.isEmpty() && CompareStrings(list.last(), name, false) == 0)
        return;
    list.append(name);
}

bool FontDatabaseAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The target of a link, as the system stores it; empty when it cannot be read.
QString ReadLink(const QString& path)
{
    QByteArray buffer(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(n);
    return QFile::decodeName(buffer);
}

// The file name of a process's executable: its program file's name, or for a
// process without one that may be read (a kernel thread, another user's
// process), the name the kernel keeps for it.
QString ProcessName(const QString& processFolder)
{
    QString exe = ReadLink(processFolder + QStringLiteral("/exe"));
    // A program file replaced or removed since it started.
    const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    QString name = QFileInfo(exe).fileName();
    if (name.isEmpty()) {
        QFile comm(processFolder + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(comm.read(kMaxProcessName + 1)).trimmed();
    }
    return name.left(kMaxProcessName);
}

// The metrics of font's face as the text layout draws it: on a 96-dpi
// device, the size in pixels, the family mapped as the layout maps it.
QFontMetricsF LineMetrics(const TFont& font)
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    QFont face(MetricCompatibleFamily(font.Family()));
    face.setPointSizeF(std::max(0.01f, font.Size()) * 72.0 / 96.0);
    face.setBold(font.Style() & fsBold);
    face.setItalic(font.Style() & fsItalic);
    return QFontMetricsF(face, &device);
}

// Line breaks, tabs and the other control characters (and the Unicode line
// and paragraph separators), which no name the program hands an opener holds.
bool HoldsControlCharacter(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        const QChar::Category k = c.category();
        return k == QChar::Other_Control || k == QChar::Separator_Line || k == QChar::Separator_Paragraph;
    });
}

// A desktop launcher: a file the desktop runs the program of when it is
// "opened". Known by its name (of the link given or of the file it leads to)
// or, as the desktop itself knows it, by its content type.
bool IsLauncher(const QFileInfo& file)
{
    const auto launcherName = [](const QString& name) {
        return name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)
            || name.endsWith(QLatin1String(".kdelnk"), Qt::CaseInsensitive);
    };
    if (launcherName(file.fileName()) || launcherName(QFileInfo(file.canonicalFilePath()).fileName()))
        return true;
    return QMimeDatabase().mimeTypeForFile(file).inherits(QStringLiteral("application/x-desktop"));
}

bool AllDigits(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

void TPlatformExtensionsLinux::GetSystemFonts(QStringList& fontList)
{
    if (!FontDatabaseAvailable())
        return;
    for (const QString& family : QFontDatabase::families())
        AppendFamily(fontList, family);
}

void TPlatformExtensionsLinux::GetFixFonts(QStringList& fontList)
{
    if (!FontDatabaseAvailable())
        return;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family))
            AppendFamily(fontList, family);
}

void TPlatformExtensionsLinux::GetRunningAplications(QStringList& list)
{
    const QDir proc(FSettings.ProcRoot);
    if (!proc.exists())
        return;
    QStringList ids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](const QString& id) { return !AllDigits(id); }), ids.end());
    // In the order the processes were numbered.
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& id : ids) {
        const QString name = ProcessName(proc.filePath(id));
        // A process that ended while the table was read leaves nothing.
        if (!name.isEmpty())
            list.append(name);
    }
}

void TPlatformExtensionsLinux::GetTextMetrics(const QString& text, const TFont& font, TTextMetrics& metrics)
{
    if (text.isEmpty())
        return;
    TTextLayout layout;
    layout.BeginUpdate();
    layout.SetText(text);
    layout.SetFont(font.Family(), font.Size(), font.Style());
    layout.SetWordWrap(false);
    layout.SetMaxSize({ 1000, 1000 });
    layout.SetHorizontalAlign(TTextAlign::Leading);
    layout.SetVerticalAlign(TTextAlign::Leading);
    layout.EndUpdate();
    const TRectF r = layout.TextRect();
    metrics.TextRect = { 0, 0, r.Width(), r.Height() };
    const QFontMetricsF line = LineMetrics(font);
    metrics.Ascent = float(line.ascent());
    metrics.Descent = float(line.descent());
    // The em is the font's pixel size.
    metrics.CapHeight = font.Size() - metrics.Descent;
    metrics.XHeight = 0.7f * metrics.CapHeight;
}

QString TPlatformExtensionsLinux::ShellOpenArgument(const QString& target)
{
    if (target.isEmpty() || HoldsControlCharacter(target))
        return {};
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https")) {
        if (url.host().isEmpty())
            return {};
        // Encoded, so that no blank or control character reaches the opener.
        return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    }
    // Nothing else with a scheme: a file is named by its path.
    if (!url.scheme().isEmpty())
        return {};
    const QFileInfo file(target);
    if (!file.isFile() || file.isExecutable() || IsLauncher(file))
        return {};
    // Absolute, so that the argument can never read as an option; the folder
    // it lies in holds no control character either.
    const QString path = file.absoluteFilePath();
    return HoldsControlCharacter(path) ? QString() : path;
}

bool TPlatformExtensionsLinux::ShellOpen(const QString& target)
{
    const QString argument = ShellOpenArgument(target);
    if (argument.isEmpty()) {
        qCWarning(lcPlatform) << "shell open refused:" << target.left(200);
        return false;
    }
    if (!QProcess::startDetached(FSettings.Opener, { argument })) {
        qCWarning(lcPlatform) << "shell open: cannot start" << FSettings.Opener;
        return false;
    }
    return true;
}

TPlatformExtensions& PlatformExtensions()
{
    static const std::unique_ptr<TPlatformExtensions> instance = std::make_unique<TPlatformExtensionsLinux>();
    return *instance;
}

} // namespace mirelo::platform
