/*
 * Holds the locale, an atomic flag for whether ASCII case mapping is plain, and two lazily built
 * collators in one static state under a recursive mutex. SetLocaleForTesting replaces all three,
 * dropping the collators so they are rebuilt for the new locale on first use. Case mapping tries a
 * pure-ASCII path and otherwise asks the locale.
 */
#include "platform/locale_services.h"

#include <QCollator>

#include <atomic>
#include <memory>
#include <mutex>

namespace mirelo::platform {

namespace {

// Languages whose case mapping changes ASCII letters (the dotted and dotless i).
bool MapsAsciiCase(const QLocale& locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

struct LocaleState {
    QLocale Locale = QLocale::system();
    // Atomic because MapAsciiCase reads it without taking gLocaleLock.
    std::atomic<bool> AsciiCaseIsPlain { !MapsAsciiCase(Locale) };
    std::unique_ptr<QCollator> Sensitive;
    std::unique_ptr<QCollator> Insensitive;
};

std::recursive_mutex gLocaleLock;

LocaleState& State()
{
    static LocaleState state;
    return state;
}

// The caller must hold gLocaleLock; each sensitivity's collator is made on its first use.
QCollator& Collator(bool caseSensitive)
{
    LocaleState& s = State();
    auto& slot = caseSensitive ? s.Sensitive : s.Insensitive;
    if (!slot) {
        slot = std::make_unique<QCollator>(s.Locale);
        slot->setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        slot->setNumericMode(false);
        slot->setIgnorePunctuation(false);
    }
    return *slot;
}

} // namespace

QLocale CurrentLocale()
{
    std::lock_guard lock(gLocaleLock);
    return State().Locale;
}

void SetLocaleForTesting(const QLocale& locale)
{
    std::lock_guard lock(gLocaleLock);
    State().Locale = locale;
    State().AsciiCaseIsPlain = !MapsAsciiCase(locale);
    State().Sensitive.reset();
    State().Insensitive.reset();
}

int CompareStrings(const QString& a, const QString& b, bool caseSensitive)
{
    std::lock_guard lock(gLocaleLock);
    int r = Collator(caseSensitive).compare(a, b);
    // Ties between different strings are broken by code units, so a case-sensitive result is zero
    // only for equal strings.
    if (r == 0 && caseSensitive && a != b)
        r = QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : 1; // keep distinct texts apart
    return r;
}

namespace {

// ASCII text maps its letters alone in every locale but the Turkic ones; the
// locale's own mapping (a copy of the locale and a call into ICU) is kept
// for the rest.
template<char16_t From, char16_t To>
bool MapAsciiCase(const QString& s, QString& out)
{
    if (!State().AsciiCaseIsPlain)
        return false;
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    bool changes = false;
    for (qsizetype i = 0; i < n; ++i) {
        // Any non-ASCII unit hands the whole string to the locale's mapping.
        if (p[i] >= 0x80)
            return false;
        changes = changes || (p[i] >= From && p[i] <= From + 25);
    }
    // Nothing to change: the result is s itself, with no new buffer.
    if (!changes) {
        out = s;
        return true;
    }
    out = QString(n, Qt::Uninitialized);
    char16_t* q = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i)
        q[i] = p[i] >= From && p[i] <= From + 25 ? char16_t(p[i] - From + To) : p[i];
    return true;
}

} // namespace

QString LocaleUpper(const QString& s)
{
    QString out;
    return MapAsciiCase<u'a', u'A'>(s, out) ? out : CurrentLocale().toUpper(s);
}

QString LocaleLower(const QString& s)
{
    QString out;
    return MapAsciiCase<u'A', u'a'>(s, out) ? out : CurrentLocale().toLower(s);
}

QChar DecimalSeparator()
{
    QString sep = CurrentLocale().decimalPoint();
    // An empty separator falls back to '.'; of a longer one, only the first unit is returned.
    return sep.isEmpty() ? QChar(u'.') : sep.front();
}

} // namespace mirelo::platform
