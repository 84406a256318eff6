#pragma once

// Services of the desktop the shell may ask for: the installed font families,
// the running programs, the metrics of a line of text, and opening an address
// or a document with the desktop's own program for it.
//
// TPlatformExtensions declares them; TPlatformExtensionsLinux answers them from
// Qt's font database, the process table under /proc and the desktop's opener
// (xdg-open). One instance serves the program (PlatformExtensions()).
//
// User-interface thread only (the font database is the GUI thread's).

#include "platform/types.h"

#include <QString>
#include <QStringList>

namespace mirelo {
class TFont;
}

namespace mirelo::platform {

// What GetTextMetrics measures of one line of text, in pixels.
struct TTextMetrics {
    // The rectangle the line covers, with its top-left corner at (0, 0).
    TRectF TextRect;
    // Baseline to the top of the line, and down to its bottom.
    float Ascent = 0;
    float Descent = 0;
    // Estimates from the font's em and descent: the em less the descent, and
    // 0.7 of that.
    float CapHeight = 0;
    float XHeight = 0;
};

class TPlatformExtensions {
public:
    virtual ~TPlatformExtensions() = default;

    // Appends the family names of the installed fonts, leaving out a name
    // equal (in the locale, ignoring case) to the list's last entry.
    virtual void GetSystemFonts(QStringList& fontList) = 0;
    // The same for the fixed-pitch families only.
    virtual void GetFixFonts(QStringList& fontList) = 0;
    // Appends the executable's file name (no folder, at most 260 characters)
    // of every running process; leaves the list as it was when the processes
    // cannot be listed.
    virtual void GetRunningAplications(QStringList& list) = 0;
    // Measures text as one line (no wrapping, within 1000 x 1000) in font,
    // whose Size is the text's pixel size. An empty text writes nothing into
    // metrics.
    virtual void GetTextMetrics(const QString& text, const TFont& font, TTextMetrics& metrics) = 0;
    // Opens an http or https address, or an existing file that is not
    // executable and not a desktop launcher (which some openers run), with
    // the desktop's program for it. Anything else is refused (false, with a
    // log line), and so is any name holding a line break, a tab or another
    // control character; true when the opener was started.
    virtual bool ShellOpen(const QString& target) = 0;
};

class TPlatformExtensionsLinux final : public TPlatformExtensions {
public:
    struct TSettings {
        // The process table.
        QString ProcRoot = QStringLiteral("/proc");
        // The program that opens addresses and documents; it gets the address
        // or the file's absolute path as its one argument, never through a
        // shell.
        QString Opener = QStringLiteral("xdg-open");
    };

    TPlatformExtensionsLinux() = default;
    explicit TPlatformExtensionsLinux(TSettings settings)
        : FSettings(std::move(settings))
    {
    }

    void GetSystemFonts(QStringList& fontList) override;
    void GetFixFonts(QStringList& fontList) override;
    void GetRunningAplications(QStringList& list) override;
    void GetTextMetrics(const QString& text, const TFont& font, TTextMetrics& metrics) override;
    bool ShellOpen(const QString& target) override;

    // What ShellOpen hands the opener for target: the address in its encoded
    // form or the file's absolute path; empty when target is refused.
    static QString ShellOpenArgument(const QString& target);

private:
    TSettings FSettings;
};

// The program's instance, made on first use.
TPlatformExtensions& PlatformExtensions();

} // namespace mirelo::platform
