// The format text of a document's text and format bytes, and the string form
// (the format text with the objects and links as "<o...>" and "<h...>" tags).

#include "document/document_log.h"
#include "document/fe_buffer.h"
#include "document/fe_format_text.h"
#include "document/fe_info.h"
#include "document/fe_links.h"
#include "document/fe_obj_list.h"

namespace mirelo {

// The object cap of a format text must equal the number of objects the buffer's stored section
// holds, so a text read back never carries more objects than the document can store.
static_assert(kMaxTextObjects == int32_t(TEditorBuffer::kMaxStoredObjects));

namespace {

// Writes a one-number tag, e.g. letter 'f' and 3 give "<f3>".
void AppendTag(QString& s, QChar letter, int a)
{
    s += u'<';
    s += letter;
    s += QString::number(a);
    s += u'>';
}

// Writes a two-number tag, e.g. letter 'p' with 2 and 5 gives "<p2:5>".
void AppendPairTag(QString& s, QChar letter, int a, int b)
{
    s += u'<';
    s += letter;
    s += QString::number(a);
    s += u':';
    s += QString::number(b);
    s += u'>';
}

// A tag's number: its low 8 bits; a text that is no number reads as 0.
uint8_t TagNumber(QStringView text)
{
    // Only the low byte is kept: "300" reads as 44 (300 & 0xFF) and "-1" as 255.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? uint8_t(v & 0xFF) : 0;
}

void TagPair(QStringView arg, uint8_t& first, uint8_t& second)
{
    // "4:7" gives 4 and 7; "4" gives 4 and 0; ":7" gives 0 (an empty text is no number) and 7.
    const qsizetype colon = arg.indexOf(u':');
    first = TagNumber(colon >= 0 ? arg.left(colon) : arg);
    second = colon >= 0 ? TagNumber(arg.mid(colon + 1)) : 0;
}

bool IsTagLetter(QChar c)
{
    // Only these six letters open a tag; after any other character the parser drops the "<" and
    // reads the character as text.
    switch (c.unicode()) {
    case u'f':
    case u'p':
    case u'e':
    case u'j':
    case u'o':
    case u'h':
        return true;
    default:
        return false;
    }
}

} // namespace

// FormatText escapes each object and link record with this, and the argument loop of
// ParseFormatText turns "</>" and "<\>" back into "<" and ">".
QString EscapeTagArgument(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'<')
            out += QStringLiteral("</>");
        else if (c == u'>')
            out += QStringLiteral("<\\>");
        else
            out += c;
    }
    return out;
}

TFormatTextContent ParseFormatText(const QString& Source)
{
    TFormatTextContent r;
    const qsizetype n = Source.size();
    const QChar* src = Source.constData();
    uint8_t b = 0;
    bool ended = false;
    // Text and Formats are pushed together, so they always have the same length; reaching the
    // length cap sets TooLong, which also ends the main loop.
    auto store = [&](char16_t c, uint8_t format) {
        if (ended)
            return; // nothing is stored after the terminator
        if (r.Text.size() >= size_t(TEditorBuffer::kMaxTextLength)) {
            r.TooLong = true;
            return;
        }
        r.Text.push_back(c);
        r.Formats.push_back(format);
    };
    qsizetype p = 0;
    while (p < n && !r.TooLong) {
        const QChar c = src[p];
        if (c != u'<') {
            store(c.unicode(), b);
            ++p;
            continue;
        }
        if (p + 1 >= n) {
            ++p; // a "<" at the very end is dropped
            continue;
        }
        const QChar d = src[p + 1];
        // An escape in the text itself stores "<" or ">" with the current format b and skips three
        // characters.
        if (d == u'/' || d == u'\\') {
            store(d == u'/' ? u'<' : u'>', b);
            p += 3;
            continue;
        }
        if (!IsTagLetter(d)) {
            ++p; // the "<" is dropped; the letter is plain text
            continue;
        }
        // The argument runs to the next ">"; inside it "</>" and "<\>" stand
        // for "<" and ">". A tag without its ">" runs to the end.
        QString arg;
        // The argument starts after the tag letter.
        qsizetype k = p + 2;
        while (k < n && src[k] != u'>') {
            if (src[k] == u'<' && k + 2 < n && src[k + 2] == u'>' && (src[k + 1] == u'/' || src[k + 1] == u'\\')) {
                arg += src[k + 1] == u'/' ? u'<' : u'>';
                k += 3;
                continue;
            }
            arg += src[k];
            ++k;
        }
        // This steps past the closing ">", or past the end when there is none.
        p = k + 1;
        uint8_t first = 0;
        uint8_t second = 0;
        switch (d.unicode()) {
        // "<f" stores nothing; it sets the format byte of the characters that follow.
        case u'f':
            b = TagNumber(arg);
            break;
        // A paragraph tag stores a CR and an LF, each with its own format: "<p2:5>" gives CR with
        // 2 and LF with 5.
        case u'p':
            TagPair(arg, first, second);
            store(13, first);
            store(10, second);
            break;
        // Only the first "<e" counts. Once ended is set, store drops all text, so later characters
        // and "<p"/"<j" tags are lost, while "<o" and "<h" are still collected.
        case u'e':
            TagPair(arg, first, second);
            if (!ended) {
                r.TerminatorFormat = first;
                r.TerminatorLayout = second;
                r.HasTerminator = true;
                ended = true;
            }
            break;
        case u'j':
            store(1, TagNumber(arg));
            break;
        // Records past the caps are not kept; they are only counted for the warning in
        // MakeFormatTextRecords.
        case u'o':
            if (r.Objects.size() < kMaxTextObjects)
                r.Objects.push_back(arg);
            else
                ++r.DroppedRecords;
            break;
        case u'h':
            if (r.Links.size() < kMaxTextLinks)
                r.Links.push_back(arg);
            else
                ++r.DroppedRecords;
            break;
        default:
            break;
        }
    }
    return r;
}

// Walks the NUL-terminated text and writes the terminator's two format bytes (at the NUL and after
// it) as "<e". An empty text whose two terminator bytes are 0 gives an empty string.
QString TEditorBuffer::BuildFormatText() const
{
    const char16_t* text = FText.data();
    const uint8_t* formats = FFormat.data();
    if (FTextLength == 0 && formats[0] == 0 && formats[1] == 0)
        return {};
    QString s;
    s.reserve(FTextLength + FTextLength / 4 + 16);
    uint8_t current = formats[0];
    AppendTag(s, u'f', current);
    for (int32_t i = 0; i <= FTextLength; ++i) {
        const char16_t c = text[i];
        if (c == 0) {
            AppendPairTag(s, u'e', formats[i], formats[i + 1]);
            break;
        }
        if (c == 1) {
            AppendTag(s, u'j', formats[i]);
            continue;
        }
        // A CR followed by an LF becomes one "<p" tag carrying both format bytes, and the LF is
        // skipped; the parser turns it back into the same pair.
        if (c == 13 && text[i + 1] == 10) {
            AppendPairTag(s, u'p', formats[i], formats[i + 1]);
            ++i;
            continue;
        }
        // Plain characters, a CR without its LF and an LF without its CR
        // included: each stands for itself with its own format byte.
        if (formats[i] != current) {
            current = formats[i];
            AppendTag(s, u'f', current);
        }
        if (c == u'<')
            s += QStringLiteral("</>");
        else if (c == u'>')
            s += QStringLiteral("<\\>");
        else
            s += QChar(c);
    }
    return s;
}

QString TEditorBuffer::FormatText() const
{
    // Object and link records follow the "<e" tag, where the parser still collects "<o" and "<h"
    // tags.
    QString s = BuildFormatText();
    if (!FEditorInfo)
        return s;
    const TEditorObjects& objects = *FEditorInfo->eiObjects;
    for (int32_t i = 0; i < objects.Count(); ++i)
        s += QStringLiteral("<o") + EscapeTagArgument(objects.GetObject(i)->GetTextData()) + u'>';
    const THyperLinks& links = *FEditorInfo->eiLinks;
    for (int32_t i = 0; i < links.Count(); ++i)
        s += QStringLiteral("<h") + EscapeTagArgument(links.Items(i)->GetTextData()) + u'>';
    return s;
}

void TEditorBuffer::MakeFormatTextRecords(const TFormatTextContent& Content,
    std::vector<std::unique_ptr<TObjectItem>>& Objects, std::vector<std::unique_ptr<TLinkItem>>& Links) const
{
    // Records that ObjectFromText cannot build are left out; every link record is turned into an
    // item.
    if (Content.DroppedRecords > 0)
        qCWarning(lcDocument).noquote()
            << QStringLiteral("document: %1 object and link records past the caps left out").arg(Content.DroppedRecords);
    const bool showContent = FEditorInfo->eiObjects->ShowContent();
    for (const QString& o : Content.Objects)
        if (std::unique_ptr<TObjectItem> obj = TEditorObjects::ObjectFromText(FEditorInfo, o, showContent))
            Objects.push_back(std::move(obj));
    for (const QString& h : Content.Links)
        Links.push_back(TLinkItem::CreateFromText(h));
}

void TEditorBuffer::SetFormatText(const QString& Value)
{
    // The buffer is cleared first, so a text that is too long leaves it empty.
    Clear();
    TFormatTextContent content = ParseFormatText(Value);
    if (content.TooLong)
        return;
    TakeFormatText(content);
    if (!FEditorInfo)
        return;
    std::vector<std::unique_ptr<TObjectItem>> objects;
    std::vector<std::unique_ptr<TLinkItem>> links;
    MakeFormatTextRecords(content, objects, links);
    for (auto& obj : objects)
        FEditorInfo->eiObjects->Add(std::move(obj));
    for (auto& link : links)
        FEditorInfo->eiLinks->Add(std::move(link));
}

void TEditorBuffer::TakeFormatText(TFormatTextContent& Content)
{
    // The capacity is asked for length + 2: room for the terminating NUL and the second terminator
    // byte after it. The resize fills the rest with zeros.
    const int64_t length = int64_t(Content.Text.size());
    const size_t capacity = size_t(CapacityFor(length + 2));
    std::vector<char16_t> text = std::move(Content.Text);
    std::vector<uint8_t> formats = std::move(Content.Formats);
    text.resize(capacity, 0);
    formats.resize(capacity, 0);
    // Characters after a NUL inside the text are not part of it: the text
    // ends at its first NUL, and the terminator's bytes go there.
    int64_t end = length;
    for (int64_t i = 0; i < length; ++i)
        if (text[size_t(i)] == 0) {
            end = i;
            break;
        }
    std::fill(text.begin() + end, text.end(), char16_t(0));
    // For example, the text "ab\0c" (length 4) ends at 2; text from index 2 on is zeroed, and
    // formats[2] and formats[3] take the terminator's bytes.
    formats[size_t(end)] = Content.TerminatorFormat;
    formats[size_t(end) + 1] = Content.TerminatorLayout;
    AssignText(std::move(text), std::move(formats));
}

} // namespace mirelo
