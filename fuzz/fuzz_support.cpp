#include "fuzz_support.h"

#include <QGuiApplication>

// LeakSanitizer (libFuzzer's leak check): what third-party libraries keep for
// the life of the process on purpose is not a leak of ours. fontconfig and
// FreeType hold their configuration, font lists and caches until exit; so do
// the GLib type system and Qt's font database they are reached through.
// libvorbis (through libsndfile) loses its stream-info block on some malformed
// Vorbis headers: a few kilobytes per refused file, inside the library, which
// our decoder cannot free (fuzz/corpus/sound_decode/vorbis-header-leak).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:QFontconfigDatabase\n"
           "leak:libvorbis.so\n";
}

namespace mirelo::fuzz {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "mirelo-fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
}

QString Utf16FromBytes(const uint8_t* data, size_t size)
{
    QString s(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        s[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    return s;
}

QByteArray BytesFromUtf16(const QString& text)
{
    QByteArray b;
    b.reserve(text.size() * 2);
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace mirelo::fuzz
