// The desktop's services: font families, running programs, text metrics and
// opening an address or a document.

#include "platform/font.h"
#include "platform/platform_extensions.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace mirelo::platform {
namespace {

bool Contains(const QStringList& list, const QString& name) { return list.contains(name, Qt::CaseSensitive); }

TEST(PlatformExtensions, FontListsNameTheInstalledFamiliesAndTheFixedPitchOnesApart)
{
    TPlatformExtensionsLinux ext;
    QStringList all;
    ext.GetSystemFonts(all);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(Contains(all, QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(Contains(all, QStringLiteral("DejaVu Sans Mono")));
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_NE(all[i - 1].compare(all[i], Qt::CaseInsensitive), 0) << "repeated: " << all[i].toStdString();

    QStringList fixed;
    ext.GetFixFonts(fixed);
    EXPECT_TRUE(Contains(fixed, QStringLiteral("DejaVu Sans Mono")));
    EXPECT_FALSE(Contains(fixed, QStringLiteral("DejaVu Sans")));
    for (const QString& name : fixed)
        EXPECT_TRUE(Contains(all, name)) << name.toStdString();

    // The lists are appended to; a name equal to the list's last entry (in
    // any letter case) is not added again.
    QStringList seeded { QStringLiteral("mine"), all.first().toUpper() };
    ext.GetSystemFonts(seeded);
    ASSERT_EQ(seeded.size(), all.size() + 1);
    EXPECT_EQ(seeded[0], QStringLiteral("mine"));
    EXPECT_EQ(seeded[1], all.first().toUpper());
    EXPECT_EQ(seeded.mid(2), all.mid(1));
}

// A process table of our own: folders named by process number holding the
// link to the program ("exe") and the kernel's name of the process ("comm").
class FakeProcessTable {
public:
    FakeProcessTable()
    {
        Process(QStringLiteral("1"), QStringLiteral("/usr/lib/systemd/systemd"), "systemd\n");
        Process(QStringLiteral("42"), QStringLiteral("/opt/app/tool (deleted)"), "tool\n");
        // A kernel thread: no program file.
        Process(QStringLiteral("7"), QString(), "kworker/0:1-events\n");
        Process(QStringLiteral("300"), QStringLiteral("/bin/") + QString(300, u'n'), "nnn\n");
        // Gone while the table is read: an empty folder.
        QDir().mkpath(Root.File(QStringLiteral("99")));
        // Not processes.
        QDir().mkpath(Root.File(QStringLiteral("self")));
        QDir().mkpath(Root.File(QStringLiteral("sys")));
        Root.Write(QStringLiteral("12"), "a file");
    }
    QString Path() const { return Root.Path(); }

private:
    void Process(const QString& id, const QString& exe, const QByteArray& comm)
    {
        QDir().mkpath(Root.File(id));
        if (!exe.isEmpty())
            EXPECT_TRUE(QFile::link(exe, Root.File(id + QStringLiteral("/exe"))));
        Root.Write(id + QStringLiteral("/comm"), comm);
    }
    test::TempFolder Root;
};

TEST(PlatformExtensions, RunningProgramsAreTheFileNamesOfTheProcessTableInOrder)
{
    FakeProcessTable table;
    TPlatformExtensionsLinux::TSettings settings;
    settings.ProcRoot = table.Path();
    TPlatformExtensionsLinux ext(settings);
    QStringList list { QStringLiteral("kept") };
    ext.GetRunningAplications(list);
    EXPECT_EQ(list, (QStringList { QStringLiteral("kept"), QStringLiteral("systemd"),
                        QStringLiteral("kworker/0:1-events"), QStringLiteral("tool"), QString(260, u'n') }));

    // No process table: the list stays as it was.
    settings.ProcRoot = table.Path() + QStringLiteral("none");
    QStringList untouched { QStringLiteral("kept") };
    TPlatformExtensionsLinux(settings).GetRunningAplications(untouched);
    EXPECT_EQ(untouched, QStringList { QStringLiteral("kept") });

    // The system's table holds this test program.
    QStringList running;
    PlatformExtensions().GetRunningAplications(running);
    EXPECT_TRUE(running.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

TEST(PlatformExtensions, TextMetricsMeasureOneLineFromTheTopLeftCorner)
{
    TPlatformExtensionsLinux ext;
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    font.SetSize(20);

    // An empty text writes nothing.
    TTextMetrics untouched;
    untouched.TextRect = { 1, 2, 3, 4 };
    untouched.Ascent = untouched.Descent = untouched.CapHeight = untouched.XHeight = -5;
    TTextMetrics empty = untouched;
    ext.GetTextMetrics(QString(), font, empty);
    EXPECT_EQ(empty.TextRect, untouched.TextRect);
    EXPECT_EQ(empty.Ascent, -5);
    EXPECT_EQ(empty.XHeight, -5);

    TTextMetrics line;
    ext.GetTextMetrics(QStringLiteral("Hello world"), font, line);
    EXPECT_EQ(line.TextRect.Left, 0);
    EXPECT_EQ(line.TextRect.Top, 0);
    EXPECT_GT(line.TextRect.Width(), 80);
    EXPECT_LT(line.TextRect.Width(), 200);
    // The line spans the face's ascent and descent (DejaVu Sans: 0.93 and
    // 0.24 of the em).
    EXPECT_NEAR(line.Ascent, 18.6f, 1);
    EXPECT_NEAR(line.Descent, 4.7f, 1);
    EXPECT_GE(line.TextRect.Height(), line.Ascent + line.Descent - 0.5f);
    EXPECT_FLOAT_EQ(line.CapHeight, 20 - line.Descent);
    EXPECT_FLOAT_EQ(line.XHeight, 0.7f * line.CapHeight);

    // One line however long (no wrapping at the 1000-pixel box).
    TTextMetrics longer;
    ext.GetTextMetrics(QString(12, u' ') + QStringLiteral("Hello world Hello world Hello world Hello world"), font,
        longer);
    EXPECT_GT(longer.TextRect.Width(), 4 * line.TextRect.Width());
    EXPECT_FLOAT_EQ(longer.TextRect.Height(), line.TextRect.Height());
}

TEST(PlatformExtensions, ShellOpenTakesOnlyWebAddressesAndPlainFiles)
{
    test::TempFolder folder;
    folder.Write(QStringLiteral("lesson.pdf"), "%PDF");
    folder.Write(QStringLiteral("run.sh"), "#!/bin/sh\n");
    ASSERT_TRUE(QFile::setPermissions(folder.File(QStringLiteral("run.sh")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QDir().mkpath(folder.File(QStringLiteral("sub")));

    struct TCase {
        QString Target;
        QString Argument; // empty: refused
    };
    const TCase cases[] = {
        { QStringLiteral("https://example.com/English03/a.zip"), QStringLiteral("https://example.com/English03/a.zip") },
        { QStringLiteral("HTTP://Example.com/x?a=1&b=2"), QStringLiteral("http://example.com/x?a=1&b=2") },
        // Characters a shell would act on stay inside the one argument.
        { QStringLiteral("https://example.com/$(id);x&y='z'"), QStringLiteral("https://example.com/$(id);x&y='z'") },
        // Blanks and characters no address may hold are refused, not mended.
        { QStringLiteral("https://example.com/a b"), QString() },
        { QStringLiteral("https://example.com/`id`"), QString() },
        { folder.File(QStringLiteral("lesson.pdf")), folder.File(QStringLiteral("lesson.pdf")) },
        { QString() , QString() },
        { QStringLiteral("ftp://example.com/a"), QString() },
        { QStringLiteral("file://") + folder.File(QStringLiteral("lesson.pdf")), QString() },
        { QStringLiteral("javascript:alert(1)"), QString() },
        { QStringLiteral("mailto:someone@example.com"), QString() },
        { QStringLiteral("http:///no-host"), QString() },
        { QStringLiteral("https://exa mple.com/"), QString() },
        { QStringLiteral("--help"), QString() },
        { folder.File(QStringLiteral("run.sh")), QString() }, // executable
        { folder.File(QStringLiteral("sub")), QString() }, // a folder
        { folder.File(QStringLiteral("missing.pdf")), QString() },
        { QStringLiteral("/dev/null"), QString() }, // not a regular file
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPlatformExtensionsLinux::ShellOpenArgument(c.Target), c.Argument) << c.Target.toStdString();

    // A relative path is handed over as the absolute one.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.Path()));
    EXPECT_EQ(TPlatformExtensionsLinux::ShellOpenArgument(QStringLiteral("lesson.pdf")),
        folder.File(QStringLiteral("lesson.pdf")));
    QDir::setCurrent(old);
}

TEST(PlatformExtensions, ShellOpenRefusesNamesWithControlCharactersAndDesktopLaunchers)
{
    test::TempFolder folder;
    const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Lesson\nExec=sh -c 'touch pwned'\n";
    const QString names[] = {
        QStringLiteral("two\nlines.pdf"),
        QStringLiteral("carriage\rreturn.pdf"),
        QStringLiteral("tab\tbed.pdf"),
        QStringLiteral("bell\u0007.pdf"),
        QStringLiteral("delete\u007F.pdf"),
        QStringLiteral("c1\u0085.pdf"), // the next-line control
        QStringLiteral("line\u2028separator.pdf"),
    };
    for (const QString& name : names) {
        folder.Write(name, "%PDF");
        ASSERT_TRUE(QFileInfo(folder.File(name)).isFile());
        EXPECT_EQ(TPlatformExtensionsLinux::ShellOpenArgument(folder.File(name)), QString()) << name.toStdString();
    }
    // A folder on the way with a line break in its name.
    ASSERT_TRUE(QDir().mkpath(folder.File(QStringLiteral("unit\n3"))));
    folder.Write(QStringLiteral("unit\n3/lesson.pdf"), "%PDF");
    EXPECT_EQ(TPlatformExtensionsLinux::ShellOpenArgument(folder.File(QStringLiteral("unit\n3/lesson.pdf"))), QString());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.File(QStringLiteral("unit\n3"))));
    EXPECT_EQ(TPlatformExtensionsLinux::ShellOpenArgument(QStringLiteral("lesson.pdf")), QString()) << "nor by a relative name";
    QDir::setCurrent(old);

    // Launchers, none of them executable: by name in any case, through a
    // link with another name, and by content where the name says nothing.
    folder.Write(QStringLiteral("lesson.desktop"), launcher);
    folder.Write(QStringLiteral("Lesson.DESKTOP"), launcher);
    folder.Write(QStringLiteral("old.kdelnk"), launcher);
    folder.Write(QStringLiteral("lesson"), launcher);
    ASSERT_TRUE(QFile::link(folder.File(QStringLiteral("lesson.desktop")), folder.File(QStringLiteral("link.pdf"))));
    for (const char* name : { "lesson.desktop", "Lesson.DESKTOP", "old.kdelnk", "lesson", "link.pdf" }) {
        const QString path = folder.File(QString::fromLatin1(name));
        ASSERT_FALSE(QFileInfo(path).isExecutable()) << name;
        EXPECT_EQ(TPlatformExtensionsLinux::ShellOpenArgument(path), QString()) << name;
    }
    // A document that merely mentions the word keeps opening.
    folder.Write(QStringLiteral("desktop.pdf"), "%PDF");
    EXPECT_EQ(TPlatformExtensionsLinux::ShellOpenArgument(folder.File(QStringLiteral("desktop.pdf"))),
        folder.File(QStringLiteral("desktop.pdf")));
}

TEST(PlatformExtensions, ShellOpenStartsTheOpenerWithOneArgumentAndNoShell)
{
    test::TempFolder folder;
    // An opener that records its arguments, one a line, then renames its
    // record into place so that the test never reads half of it.
    const QString record = folder.File(QStringLiteral("record"));
    folder.Write(QStringLiteral("opener"),
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n").arg(record).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(folder.File(QStringLiteral("opener")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    TPlatformExtensionsLinux::TSettings settings;
    settings.Opener = folder.File(QStringLiteral("opener"));
    TPlatformExtensionsLinux ext(settings);

    auto opened = [&](const QString& target) -> QByteArray {
        QFile::remove(record);
        if (!ext.ShellOpen(target))
            return "refused";
        if (!test::PumpEventsUntil([&] { return QFileInfo::exists(record); }, 10000))
            return "not started";
        return folder.Read(QStringLiteral("record"));
    };
    EXPECT_EQ(opened(QStringLiteral("https://example.com/a;touch+pwned&$(touch+pwned)")),
        QByteArray("1\nhttps://example.com/a;touch+pwned&$(touch+pwned)\n"));
    folder.Write(QStringLiteral("notes one.txt"), "notes");
    EXPECT_EQ(opened(folder.File(QStringLiteral("notes one.txt"))),
        QByteArray("1\n") + folder.File(QStringLiteral("notes one.txt")).toUtf8() + '\n');
    EXPECT_EQ(opened(QStringLiteral("file:///etc/passwd")), QByteArray("refused"));
    EXPECT_EQ(opened(folder.File(QStringLiteral("opener"))), QByteArray("refused"));
    folder.Write(QStringLiteral("notes.desktop"), "[Desktop Entry]\nType=Application\nExec=touch pwned\n");
    EXPECT_EQ(opened(folder.File(QStringLiteral("notes.desktop"))), QByteArray("refused"));
    folder.Write(QStringLiteral("notes\ntwo.txt"), "notes");
    EXPECT_EQ(opened(folder.File(QStringLiteral("notes\ntwo.txt"))), QByteArray("refused"));
    EXPECT_FALSE(QFileInfo::exists(record));

    // A missing opener: not started.
    settings.Opener = folder.File(QStringLiteral("no-opener"));
    EXPECT_FALSE(TPlatformExtensionsLinux(settings).ShellOpen(QStringLiteral("https://example.com/")));
}

} // namespace
} // namespace mirelo::platform
