/*
 * Turns the command line into a TProgramOptions: either options to run with, or Run false with a
 * Text to print and an exit status. The parser is built with every option, Qt's own ones hidden.
 * After a successful parse, help and version answer first. The remaining checks then run in order,
 * and each refusal returns at once. Checks that join two options come after both have been read.
 */
#include "app/program_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace mirelo {

namespace {

// Every refusal goes through here: not run, status 2, and the message followed by a pointer to
// --help.
TProgramOptions Refuse(const QString& message)
{
    TProgramOptions options;
    options.Run = false;
    options.ExitStatus = 2;
    options.Text = QStringLiteral("mirelo: %1\nTry 'mirelo --help' for the options.\n").arg(message);
    return options;
}

} // namespace

TProgramOptions ReadProgramOptions(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Mirelo: the English course for young learners, in its main window."));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help."));
    const QCommandLineOption versionOption({ QStringLiteral("v"), QStringLiteral("version") },
                                           QStringLiteral("Show the version."));
    const QCommandLineOption frames(QStringLiteral("frames"),
                                    QStringLiteral("Quit after the menu (or the --scene) played N frames (N from 1); "
                                                   "when the course does not start, N frames after its message box "
                                                   "showed (status 3)."),
                                    QStringLiteral("N"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("With --frames: save the window as PNG before quitting."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Keep the course in DIR (default: mirelo in the user's data folder)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption course(QStringLiteral("course"),
                                    QStringLiteral("On a first start, install the course of DIR."), QStringLiteral("DIR"));
    const QCommandLineOption contentUrl(QStringLiteral("content-url"),
                                        QStringLiteral("Download volume archives from URL (http or https)."),
                                        QStringLiteral("URL"));
    const QCommandLineOption windowed(QStringLiteral("windowed"),
                                      QStringLiteral("Show a window instead of the whole screen."));
    const QCommandLineOption scene(QStringLiteral("scene"),
                                   QStringLiteral("Play the scene FILE in a window of its own instead of the course."),
                                   QStringLiteral("FILE"));
    // The help text lists options in the order they are added here, not the order they are
    // declared.
    parser.addOption(help);
    parser.addOption(scene);
    parser.addOption(data);
    parser.addOption(course);
    parser.addOption(contentUrl);
    parser.addOption(windowed);
    parser.addOption(versionOption);
    const QCommandLineOption firstFrame(QStringLiteral("first-frame"),
                                        QStringLiteral("Quit once the first frame is painted, printing when."));
    parser.addOption(frames);
    parser.addOption(firstFrame);
    const QCommandLineOption frameTimes(QStringLiteral("frame-times"),
                                        QStringLiteral("Print when the window paints (\"frame N NS\": N the player's "
                                                       "frame count, NS the monotonic clock in nanoseconds) and when "
                                                       "the start-up's wait ends (\"wait NS\")."));
    parser.addOption(frameTimes);
    parser.addOption(screenshot);
    // Qt's own options: QApplication takes them later.
    for (const char* qt : { "platform", "display", "geometry", "style", "stylesheet", "qwindowgeometry",
                            "qwindowtitle", "platformtheme", "plugin" }) {
        // Each takes a value and stays out of the help; it is registered only so that the parser
        // accepts it instead of failing on an unknown option.
        QCommandLineOption passed(QString::fromLatin1(qt), QString(), QStringLiteral("value"));
        passed.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(passed);
    }
    // Qt's options are written with one dash (-platform xcb). In this mode a one-dash word is read
    // as a long option, so -frames 5 works too, and -hv is read as an option named hv rather than
    // as -h -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    // A parse error such as an unknown option or a missing value is refused with the parser's own
    // text, before help or version are looked at.
    if (!parser.parse(arguments))
        return Refuse(parser.errorText());
    TProgramOptions options;
    if (parser.isSet(help)) {
        options.Run = false;
        // The usage line names the program (without an application object Qt
        // knows no name for it).
        const QString text = parser.helpText();
        const qsizetype firstLine = text.indexOf(u'\n');
        // helpText begins with a usage line. Everything from its first newline on is kept behind
        // the fixed line; a text with no newline leaves the fixed line alone.
        options.Text = QStringLiteral("Usage: mirelo [options]") + (firstLine >= 0 ? text.mid(firstLine) : QString());
        return options;
    }
    if (parser.isSet(versionOption)) {
        options.Run = false;
        options.Text = QStringLiteral("mirelo %1\n").arg(version);
        return options;
    }
    // No positional arguments are taken; the first one is named in the refusal.
    if (!parser.positionalArguments().isEmpty())
        return Refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(frames)) {
        bool ok = false;
        // A value that is not a whole number is refused, and so is 0 or a negative one: "abc"
        // fails the conversion and "0" fails n < 1.
        const qlonglong n = parser.value(frames).toLongLong(&ok);
        if (!ok || n < 1)
            return Refuse(QStringLiteral("--frames needs a whole number from 1, not '%1'").arg(parser.value(frames)));
        options.Frames = n;
    }
    options.Scene = parser.value(scene);
    // value() is empty both when --scene is missing and when it is given empty; isSet tells the
    // two apart, and only the second is refused.
    if (parser.isSet(scene) && options.Scene.isEmpty())
        return Refuse(QStringLiteral("--scene needs a file name"));
    options.Data = parser.value(data);
    options.Course = parser.value(course);
    options.Windowed = parser.isSet(windowed);
    if (parser.isSet(contentUrl)) {
        options.ContentUrlSet = true;
        options.ContentUrl = parser.value(contentUrl);
        const QString scheme = options.ContentUrl.section(u':', 0, 0).toLower();
        if (!options.ContentUrl.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return Refuse(QStringLiteral("--content-url needs an http or https address, not '%1'").arg(options.ContentUrl));
    }
    options.FirstFrame = parser.isSet(firstFrame);
    options.FrameTimes = parser.isSet(frameTimes);
    // Checked only after both are read, so their order on the command line does not matter.
    if (options.FirstFrame && options.Frames > 0)
        return Refuse(QStringLiteral("--first-frame and --frames do not go together"));
    if (parser.isSet(screenshot)) {
        options.Screenshot = parser.value(screenshot);
        if (options.Screenshot.isEmpty())
            return Refuse(QStringLiteral("--screenshot needs a file name"));
        // Accepted with either --frames or --first-frame; with neither it is refused.
        if (options.Frames == 0 && !options.FirstFrame)
            return Refuse(QStringLiteral("--screenshot needs --frames: the window is saved when the frames are done"));
    }
    return options;
}

} // namespace mirelo
