// The program's command line: what runs, what is printed and with which exit
// status, read before any of the user interface starts.

#include "app/program_options.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// Checks ReadProgramOptions against a table of argument lists, each listed after the program's
// name, with the expected Run flag, exit status, frame count, screenshot file and a piece of the
// printed text. Rows ending with status 2 must also point the user to "mirelo --help". A last read
// of one argument list checks the fields the table leaves out: Data, Course, Windowed, the content
// address, Scene and FrameTimes.
TEST(ProgramOptions, ValuesAreCheckedAndBadOnesEndWithStatusTwo)
{
    struct TCase {
        QStringList Args;
        bool Run;
        int Status;
        int64_t Frames;
        const char* Shot;
        const char* Text; // a part of the printed text
    };
    // The rows pin the rules: --frames takes only a whole number of 1 or more (so "0" and "-3"
    // fail like "abc"), --screenshot needs --frames or --first-frame, --first-frame refuses
    // --frames, and --help, -h and --version give Run false with status 0.
    const TCase cases[] = {
        { {}, true, 0, 0, "", "" },
        { { "--frames", "30" }, true, 0, 30, "", "" },
        { { "--frames=5", "--screenshot", "a.png" }, true, 0, 5, "a.png", "" },
        { { "-platform", "offscreen", "--frames", "1" }, true, 0, 1, "", "" }, // Qt's own, for QApplication
        { { "--frames", "abc" }, false, 2, 0, "", "--frames needs a whole number" },
        { { "--frames", "0" }, false, 2, 0, "", "--frames needs a whole number" },
        { { "--frames", "-3" }, false, 2, 0, "", "--frames needs a whole number" },
        { { "--frames" }, false, 2, 0, "", "Missing value" },
        { { "--screenshot", "a.png" }, false, 2, 0, "", "--screenshot needs --frames" },
        { { "--first-frame", "--frames", "2" }, false, 2, 0, "", "do not go together" },
        { { "--first-frame", "--screenshot", "a.png" }, true, 0, 0, "a.png", "" },
        { { "--bogus" }, false, 2, 0, "", "Unknown option 'bogus'" },
        { { "scene.gmf" }, false, 2, 0, "", "unexpected argument" },
        { { "--scene", "a.gmf", "--first-frame", "--screenshot", "b.png" }, true, 0, 0, "b.png", "" },
        { { "--scene=" }, false, 2, 0, "", "--scene needs a file name" },
        { { "--help" }, false, 0, 0, "", "Usage: mirelo [options]" },
        { { "-h" }, false, 0, 0, "", "--screenshot <FILE>" },
        { { "--version" }, false, 0, 0, "", "mirelo 9.8.7" },
        { { "--data", "/tmp/c", "--course", "/opt/c", "--windowed" }, true, 0, 0, "", "" },
        { { "--content-url", "https://host/KRVApps/Mirelo/" }, true, 0, 0, "", "" },
        { { "--content-url", "file:///etc/" }, false, 2, 0, "", "--content-url needs an http or https address" },
        { { "-h" }, false, 0, 0, "", "--content-url <URL>" },
    };
    for (const TCase& c : cases) {
        // Each failing expectation then names the row's arguments, since all rows share the same
        // checks.
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        // The first list entry takes argv[0]'s place, so the table rows hold only the options
        // themselves; "9.8.7" is what the --version row expects to see printed.
        const TProgramOptions o = ReadProgramOptions(QStringList { QStringLiteral("mirelo") } + c.Args,
                                                     QStringLiteral("9.8.7"));
        EXPECT_EQ(o.Run, c.Run);
        EXPECT_EQ(o.ExitStatus, c.Status);
        EXPECT_EQ(o.Frames, c.Frames);
        EXPECT_EQ(o.Screenshot, QString::fromLatin1(c.Shot));
        // The whole printed text is shown on failure, since a row names only part of it.
        EXPECT_TRUE(o.Text.contains(QString::fromLatin1(c.Text))) << o.Text.toStdString();
        if (c.Status == 2)
            EXPECT_TRUE(o.Text.contains(QStringLiteral("mirelo --help")));
    }
    // No version is given here, since none of these options prints it.
    const TProgramOptions o = ReadProgramOptions({ QStringLiteral("mirelo"), QStringLiteral("--data"),
        QStringLiteral("d"), QStringLiteral("--course"), QStringLiteral("c"), QStringLiteral("--windowed"),
        QStringLiteral("--content-url"), QStringLiteral("http://h/") }, QString());
    EXPECT_EQ(o.Data, QStringLiteral("d"));
    EXPECT_EQ(o.Course, QStringLiteral("c"));
    EXPECT_TRUE(o.Windowed);
    EXPECT_TRUE(o.ContentUrlSet);
    EXPECT_EQ(o.ContentUrl, QStringLiteral("http://h/"));
    // Without --scene, Scene stays empty; the next read sets it to the file name given.
    EXPECT_TRUE(o.Scene.isEmpty());
    EXPECT_EQ(ReadProgramOptions({ QStringLiteral("mirelo"), QStringLiteral("--scene"), QStringLiteral("x.gmf") }, QString())
                  .Scene,
              QStringLiteral("x.gmf"));
    // FrameTimes stays false unless --frame-times is given.
    EXPECT_FALSE(o.FrameTimes);
    EXPECT_TRUE(ReadProgramOptions({ QStringLiteral("mirelo"), QStringLiteral("--scene"), QStringLiteral("x.gmf"),
                                     QStringLiteral("--frame-times") }, QString())
                    .FrameTimes);
}

} // namespace
} // namespace mirelo
