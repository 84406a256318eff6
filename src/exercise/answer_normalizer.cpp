/*
 * Compares typed answers tolerantly. SameAnswer composes each text to NFC, strips punctuation and
 * extra blanks with NormalizeAnswerText, and lower-cases A to Z. It then spells out contractions
 * by calling ExpandContractions until nothing changes, trims, and compares the two results. Each
 * ExpandContractions call makes one replacement, chosen by the fixed row order of the constant
 * contraction table, which ContractionTable exposes read-only.
 */
#include "exercise/answer_normalizer.h"

#include <array>

namespace mirelo {

namespace {

// Row order decides which key wins. The specific «he's» row comes before the generic «'s» row, so
// «he's» becomes «he is», while «john's» matches only «'s» and becomes «john is». «can't» and
// «cannot» both map to «can not», so all three spellings compare equal.
constexpr std::array<TContraction, 36> kContractions { {
    { u"i'm", u"i am" },
    { u"you're", u"you are" },
    { u"we're", u"we are" },
    { u"he's", u"he is" },
    { u"she's", u"she is" },
    { u"it's", u"it is" },
    { u"they're", u"they are" },
    { u"i'll", u"i will" },
    { u"he'll", u"he will" },
    { u"she'll", u"she will" },
    { u"it'll", u"it will" },
    { u"we'll", u"we will" },
    { u"you'll", u"you will" },
    { u"they'll", u"they will" },
    { u"i've", u"i have" },
    { u"we've", u"we have" },
    { u"you've", u"you have" },
    { u"they've", u"they have" },
    { u"haven't", u"have not" },
    { u"hasn't", u"has not" },
    { u"hadn't", u"had not" },
    { u"what's", u"what is" },
    { u"where's", u"where is" },
    { u"that's", u"that is" },
    { u"amn't", u"am not" },
    { u"isn't", u"is not" },
    { u"aren't", u"are not" },
    { u"doesn't", u"does not" },
    { u"didn't", u"did not" },
    { u"shouldn't", u"should not" },
    { u"wouldn't", u"would not" },
    { u"'s", u" is" },
    { u"'m", u" am" },
    { u"can't", u"can not" },
    { u"cannot", u"can not" },
    { u"couldn't", u"could not" },
} };

bool IsDropped(char16_t c)
{
    switch (c) {
    case u'!':
    case u'"':
    case u'(':
    case u')':
    case u',':
    case u'.':
    case u':':
    case u';':
    case u'?':
    case u'[':
    case u']':
    case u'\u201C':
    case u'\u201D':
        return true;
    default:
        return false;
    }
}

} // namespace

std::span<const TContraction> ContractionTable() { return kContractions; }

QString LowerCaseAscii(const QString& AText)
{
    QString out = AText;
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

QString NormalizeAnswerText(const QString& AText)
{
    const QString t = TrimControls(AText);
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c == u' ') {
            // A blank is kept only when the next character is not a blank, so a run keeps just its
            // last blank: «a   b» gives «a b».
            if (i + 1 >= t.size() || t.at(i + 1).unicode() != u' ')
                out.append(QChar(u' '));
        } else if (IsDropped(c)) {
            continue;
        } else if (c == u'\u2018' || c == u'\u2019') {
            out.append(QChar(u'\''));
        } else {
            out.append(QChar(c));
        }
    }
    // Trimmed again because dropping marks can leave a blank at an end: «x .» becomes «x » and
    // then «x».
    return TrimControls(out);
}

QString ExpandContractions(const QString& AText)
{
    // Searching the lower-cased copy ignores the case of A to Z. LowerCaseAscii maps one character
    // to one, so a position found in it is the same position in AText.
    const QString lower = LowerCaseAscii(AText);
    // Every key holds an apostrophe but "cannot": most texts have neither.
    if (!lower.contains(QChar(u'\'')) && !lower.contains(QStringLiteral("cannot")))
        return AText;
    // Returns after the first row that occurs anywhere, even when a later row's key stands earlier
    // in the text. «It's what's» becomes «It is what's», and the next call handles «what's».
    for (const TContraction& row : kContractions) {
        const QString key = QString::fromUtf16(row.Key);
        const qsizetype p = lower.indexOf(key);
        if (p < 0)
            continue;
        const char16_t first = AText.at(p).unicode();
        const bool capital = first >= u'A' && first <= u'Z';
        QString expansion = QString::fromUtf16(row.Expansion);
        if (capital && expansion.at(0).unicode() >= u'a' && expansion.at(0).unicode() <= u'z')
            expansion[0] = QChar(expansion.at(0).unicode() - (u'a' - u'A'));
        QString out = AText;
        out.replace(p, key.size(), expansion);
        return out;
    }
    return AText;
}

QString ExpandAllContractions(const QString& AText)
{
    // Each step takes out one key (every key but "cannot" holds an apostrophe,
    // no expansion holds one, and "cannot" cannot be made again), so the
    // steps end: there are no more of them than characters.
    QString text = AText;
    for (qsizetype steps = 0; steps <= AText.size(); ++steps) {
        QString next = ExpandContractions(text);
        if (next == text)
            break;
        text = std::move(next);
    }
    return text;
}

bool SameAnswer(const QString& A, const QString& B)
{
    // Only raw emptiness is refused. Texts that clean to nothing, such as «.» and « ! », still
    // compare equal.
    if (A.isEmpty() || B.isEmpty())
        return false;
    const auto clean = [](const QString& s) {
        // Typed Vietnamese may arrive with combining marks; the authored answer
        // is usually precomposed. Compare the composed forms.
        const QString composed = s.normalized(QString::NormalizationForm_C);
        // Normalizing first turns curly quotes into apostrophes the keys can match. Lower-casing
        // first means no expansion gets a capital. The last trim removes the blank an expansion
        // can leave at the start: «'s» becomes « is» and then «is».
        return TrimControls(ExpandAllContractions(LowerCaseAscii(NormalizeAnswerText(composed))));
    };
    return clean(A) == clean(B);
}

} // namespace mirelo
