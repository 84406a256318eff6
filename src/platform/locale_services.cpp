#include "platform/locale_services.h"

#include <QCollator>

#include <memory>
#include <mutex>

namespace mirelo::platform {

namespace {

struct LocaleState {
    QLocale Locale = QLocale::system();
    std::unique_ptr<QCollator> Sensitive;
    std::unique_ptr<QCollator> Insensitive;
};

std::recursive_mutex gLocaleLock;

LocaleState& State()
{
    static LocaleState state;
    return state;
}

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
    State().Sensitive.reset();
    State().Insensitive.reset();
}

int CompareStrings(const QString& a, const QString& b, bool caseSensitive)
{
    std::lock_guard lock(gLocaleLock);
    int r = Collator(caseSensitive).compare(a, b);
    if (r == 0 && caseSensitive && a != b)
        r = QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : 1; // keep distinct texts apart
    return r;
}

QString LocaleUpper(const QString& s) { return CurrentLocale().toUpper(s); }

QString LocaleLower(const QString& s) { return CurrentLocale().toLower(s); }

QChar DecimalSeparator()
{
    QString sep = CurrentLocale().decimalPoint();
    return sep.isEmpty() ? QChar(u'.') : sep.front();
}

} // namespace mirelo::platform
