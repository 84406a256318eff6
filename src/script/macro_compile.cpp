// Compiling script texts into lines, their text form and stored record.

#include "script/macro_list.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "script/formula_scanner.h"
#include "script/macro_commands.h"
#include "script/script_log.h"

#include <QStringList>

#include <atomic>

namespace mirelo {

namespace {

// Every code point up to and including the space (32) counts, so tabs, line breaks and blanks are
// all trimmed alike.
bool IsCtl(QChar c) { return c.unicode() <= 32; }

// Gives an empty string when every character is a control character, since b then meets e.
QString TrimCtl(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsCtl(s[b]))
        ++b;
    while (e > b && IsCtl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Drops every plain blank, inside double quotes too; tabs and other control characters are kept.
QString RemoveAllBlanks(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c != u' ')
            r.append(c);
    return r;
}

// The first comma outside double quotes and parentheses, -1 when none.
qsizetype TopLevelComma(const QString& s)
{
    // Example: in `f(a,b),"x,y"` the commas inside the parentheses and the quotes are passed over,
    // and 6 is returned.
    bool quoted = false;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0)
            return i;
    }
    return -1;
}

} // namespace

TMacroItem::TMacroItem() = default;
TMacroItem::~TMacroItem() = default;

void TMacroItem::CopyFrom(const TMacroItem& s)
{
    FOriginName = s.FOriginName;
    FLastReturnType = s.FLastReturnType;
    FSecondReturnType = s.FSecondReturnType;
    FParent = s.FParent;
    FProc = s.FProc;
    Command = s.Command;
    Name = s.Name;
    Parameter1 = s.Parameter1;
    Parameter2 = s.Parameter2;
    Obj0 = s.Obj0;
    objStyle0 = s.objStyle0;
    Fnc0 = s.Fnc0;
    SPara1 = s.SPara1;
    SPara2 = s.SPara2;
    IPara1 = s.IPara1;
    IPara2 = s.IPara2;
    objPara1 = s.objPara1;
    objPara2 = s.objPara2;
    // The formulas are unique pointers and cannot be shared, so the copy holds none until it is
    // analysed.
    Formula1.reset();
    Formula2.reset();
    Fieldname = s.Fieldname;
    Comment = s.Comment;
    LineIndex = s.LineIndex;
}

QString CollapseBlanks(const QString& text)
{
    // Example: `  a   "x  y"  b` becomes `a "x  y" b`: the ends are trimmed, blanks outside the
    // quotes collapse to one, and those inside stay.
    const QString t = TrimCtl(text);
    QString r;
    r.reserve(t.size());
    bool quoted = false;
    for (QChar c : t) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u' ' && !quoted && !r.isEmpty() && r.back() == u' ')
            continue;
        r.append(c);
    }
    return r;
}

// Only the totals are compared, not their order: ")(" passes, and an unclosed quote hides every
// parenthesis after it.
bool IsBalanced(const QString& text)
{
    bool quoted = false;
    int64_t depth = 0;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
    }
    return depth == 0;
}

std::unique_ptr<TMacroItem> ParseMacroLine(const QString& line, bool checkParens)
{
    // After collapsing, every later search can expect single blanks between words, as the " to "
    // of a For line needs.
    const QString text = CollapseBlanks(line);
    auto item = std::make_unique<TMacroItem>();
    // A whole-line comment keeps Command 0 and holds its text in Name, which is where
    // DecodeMacroLine takes it back from.
    if (text.size() >= 2 && text.startsWith(QLatin1String("//"))) {
        item->Name = text;
        item->FOriginName = text;
        return item;
    }
    // The check sees the whole text, comment included, before the comment is split off.
    if (checkParens && !IsBalanced(text))
        return nullptr;

    QString statement = text;
    const qsizetype slash = text.indexOf(QLatin1String("//"));
    if (slash >= 0) {
        // The blank before "//" goes into Comment, not the statement: "Stop // end" gives
        // statement "Stop" and Comment " // end".
        qsizetype end = slash;
        while (end > 0 && text[end - 1] == u' ')
            --end;
        statement = text.left(end);
        item->Comment = text.mid(end);
    }

    // An assignment is found before any command word, so "$x := $x + 1" becomes cmdSet with Name
    // "$x" and Parameter1 "$x + 1".
    const qsizetype assign = statement.indexOf(QLatin1String(":="));
    if (assign >= 0) {
        item->Command = uint16_t(cmdSet);
        item->Name = TrimCtl(statement.left(assign));
        item->FOriginName = item->Name;
        item->Parameter1 = TrimCtl(statement.mid(assign + 2));
        return item;
    }

    const qsizetype blank = statement.indexOf(u' ');
    const QString word = blank < 0 ? statement : statement.left(blank);
    const QString rest = blank < 0 ? QString() : statement.mid(blank + 1);
    // The code must be positive and fit 16 bits; 0 stays for comment and empty lines, so an
    // unknown word fails the line.
    const int32_t code = word.isEmpty() ? 0 : GetCommandCode(word);
    if (code <= 0 || code > 0xFFFF)
        return nullptr;
    item->Command = uint16_t(code);

    switch (MacroCommand(item->Command).Form) {
    case TLineForm::Text:
        item->Parameter1 = rest;
        break;
    case TLineForm::Bare:
        break; // no target, no parameters
    // Example: rest "$i = 1 to 10" gives Name "$i", Parameter1 "1" and Parameter2 "10"; " to "
    // needs a blank on each side.
    case TLineForm::For: {
        const qsizetype eq = rest.indexOf(u'=');
        if (eq < 0)
            return nullptr;
        const QString var = TrimCtl(rest.left(eq));
        if (!var.startsWith(u'$'))
            return nullptr;
        const QString range = rest.mid(eq + 1);
        const qsizetype to = range.indexOf(QLatin1String(" to "));
        if (to < 0)
            return nullptr;
        item->Name = var;
        item->FOriginName = var;
        item->Parameter1 = TrimCtl(range.left(to));
        item->Parameter2 = TrimCtl(range.mid(to + 4));
        break;
    }
    case TLineForm::Name:
        item->Name = TrimCtl(rest);
        item->FOriginName = item->Name;
        break;
    case TLineForm::Values:
        item->Parameter1 = RemoveAllBlanks(rest);
        break;
    // Example: rest "count number" gives Name "$count" and Parameter1 "Number"; the type word
    // matches in any case, and any other word fails the line.
    case TLineForm::Declare: {
        const qsizetype b = rest.indexOf(u' ');
        if (b < 0)
            return nullptr;
        QString name = rest.left(b);
        if (!name.startsWith(u'$'))
            name.prepend(u'$');
        const QString type = TrimCtl(rest.mid(b + 1)).toUpper();
        if (type == QLatin1String("NUMBER"))
            item->Parameter1 = QStringLiteral("Number");
        else if (type == QLatin1String("STRING"))
            item->Parameter1 = QStringLiteral("String");
        else if (type == QLatin1String("OBJECT"))
            item->Parameter1 = QStringLiteral("Object");
        else
            return nullptr;
        item->Name = name;
        item->FOriginName = name;
        break;
    }
    case TLineForm::Call: {
        const qsizetype b = rest.indexOf(u' ');
        // A name of control characters alone is no name (the text form drops them).
        item->Name = TrimCtl(b < 0 ? rest : rest.left(b));
        if (item->Name.isEmpty())
            return nullptr;
        item->FOriginName = item->Name;
        if (b >= 0)
            item->Parameter1 = TrimCtl(rest.mid(b + 1));
        break;
    }
    case TLineForm::Log:
        item->Parameter1 = CollapseBlanks(rest);
        break;
    case TLineForm::Target:
    case TLineForm::Assign: { // "Set" written as a word reads like any command
        const qsizetype b = rest.indexOf(u' ');
        if (b < 0) {
            // With no blank, the whole rest is the target and both parameters stay empty.
            item->Name = rest;
        } else {
            item->Name = rest.left(b);
            // A target written NULL, in any case, is stored empty; DecodeMacroLine writes an empty
            // target back as "NULL".
            if (item->Name.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                item->Name.clear();
            const QString params = TrimCtl(rest.mid(b + 1));
            if (!IsBalanced(params))
                return nullptr;
            // Example: rest "Box 10, f(1,2)" gives Name "Box", Parameter1 "10" and Parameter2
            // "f(1,2)".
            const qsizetype comma = TopLevelComma(params);
            if (comma < 0) {
                item->Parameter1 = params;
            } else {
                item->Parameter1 = TrimCtl(params.left(comma));
                // A comma that is the last character leaves no second parameter and fails the
                // line.
                if (params.size() - comma < 2)
                    return nullptr;
                item->Parameter2 = TrimCtl(params.mid(comma + 1));
            }
        }
        item->FOriginName = item->Name;
        break;
    }
    }
    return item;
}

std::unique_ptr<TMacroItemList> CompileMacroText(const QString& text, bool checkParens, int32_t* errorLine)
{
    if (errorLine)
        *errorLine = 0;
    if (text.isEmpty())
        return nullptr;
    // "\r\n", a lone "\r" and "\n" all become "\n" before the split.
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    // A line break that ends the text ends its last line; it opens no empty
    // line after it, so a ";" at the end of that line has nothing to join.
    if (lines.size() > 1 && unified.endsWith(u'\n'))
        lines.removeLast();
    std::unique_ptr<TMacroItemList> list;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString statement = TrimCtl(lines[i]);
        // A trailing ";" joins the next line with no blank between: "Move Box 1,;" then "2" gives
        // "Move Box 1,2". A ";" on the last line stays.
        while (statement.endsWith(u';') && i + 1 < lines.size()) {
            statement.chop(1);
            ++i;
            statement += TrimCtl(lines[i]);
        }
        if (statement.isEmpty())
            continue;
        std::unique_ptr<TMacroItem> item = ParseMacroLine(statement, checkParens);
        if (!item) {
            // i now points at the last physical line the statement took, so a joined statement
            // reports its last line, counted from 1.
            if (errorLine)
                *errorLine = int32_t(i + 1);
            return nullptr;
        }
        // The first parameter of a Case line keeps its blanks; every other parameter goes through
        // RemoveBlanks.
        if (!item->Parameter1.isEmpty() && item->Command != cmdCase)
            item->Parameter1 = RemoveBlanks(item->Parameter1);
        if (!item->Parameter2.isEmpty())
            item->Parameter2 = RemoveBlanks(item->Parameter2);
        // The list is made with the first statement, so a text of blank lines alone returns null.
        if (!list)
            list = std::make_unique<TMacroItemList>();
        list->Add(std::move(item));
    }
    return list;
}

// Example: "a+b,c<=2" becomes "a + b, c <= 2"; text inside double quotes is copied as it stands.
QString FormatParamText(const QString& text)
{
    QString r;
    r.reserve(text.size() + text.size() / 2);
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            quoted = !quoted;
            r.append(c);
            continue;
        }
        if (quoted) {
            r.append(c);
            continue;
        }
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        const QChar prev = i > 0 ? text[i - 1] : QChar();
        switch (c.unicode()) {
        case u',':
            r.append(QLatin1String(", "));
            break;
        case u'#': case u'%': case u'&': case u'*': case u'+': case u'/': case u'|': case u'~': case u'-':
            // An operator at the very start, as in "-1", is written without blanks.
            if (i == 0) {
                r.append(c);
            } else {
                r.append(u' ');
                r.append(c);
                r.append(u' ');
            }
            break;
        case u':': case u'<': case u'>':
            r.append(u' ');
            r.append(c);
            // Keeps ":=", "<=" and ">=" together: the "=" that follows then adds only the blank
            // after it.
            if (next != u'=')
                r.append(u' ');
            break;
        case u'=':
            if (prev == u':' || prev == u'<' || prev == u'>') {
                r.append(QLatin1String("= "));
            } else {
                r.append(QLatin1String(" = "));
            }
            break;
        default:
            r.append(c);
        }
    }
    return r;
}

QString DecodeMacroLine(const TMacroItem& item, int32_t& indentStep)
{
    const uint16_t code = item.Command;
    const TMacroCommand& command = MacroCommand(code);
    // A negative step indents this line itself less, a positive one the lines after it (see
    // Decode).
    indentStep = command.Indent;

    QString r;
    // Command 0 is a comment or empty line whose whole text is in Name.
    if (code == 0) {
        r = item.Name;
    } else if (command.Form == TLineForm::Assign) {
        // An empty Parameter2 leaves a trailing blank here, which the trim below removes.
        r = item.FOriginName + QLatin1String(" := ") + FormatParamText(item.Parameter1) + u' ' +
            FormatParamText(item.Parameter2);
    } else {
        r = CommandName(code);
        switch (command.Form) {
        case TLineForm::Text:
        case TLineForm::Values:
        case TLineForm::Log:
            r += u' ' + FormatParamText(item.Parameter1);
            break;
        case TLineForm::For:
            r += u' ' + item.FOriginName + QLatin1String(" = ") + FormatParamText(item.Parameter1) +
                 QLatin1String(" to ") + FormatParamText(item.Parameter2);
            break;
        case TLineForm::Name:
            r += u' ' + item.FOriginName;
            break;
        case TLineForm::Declare:
        case TLineForm::Call:
            r += u' ' + item.FOriginName + u' ' + FormatParamText(item.Parameter1);
            break;
        case TLineForm::Bare:
            break;
        case TLineForm::Target:
        case TLineForm::Assign:
            r += u' ' + (item.FOriginName.isEmpty() ? QStringLiteral("NULL") : item.FOriginName);
            if (!item.Parameter2.isEmpty())
                r += u' ' + FormatParamText(item.Parameter1) + QLatin1String(", ") + FormatParamText(item.Parameter2);
            else
                r += u' ' + FormatParamText(item.Parameter1);
            break;
        }
    }
    // Also removes the trailing blank that a Bare line or an empty parameter leaves.
    r = TrimCtl(r);
    // A statement ending in "/" and a comment written right after it would
    // read back as a comment starting one character early.
    if (r.endsWith(u'/') && item.Comment.startsWith(u'/'))
        r += u' ';
    // Comment keeps the blank that stood before "//", so the source spacing comes back.
    return r + item.Comment;
}

void TMacroItemList::Changed(bool lines)
{
    // Versions are never shared between lists, so that a version also tells
    // which list it came from.
    static std::atomic<uint64_t> next{1};
    // One counter serves all lists and starts at 1, so a version is never 0; relaxed order is
    // enough, as only distinct values are needed.
    FVersion = next.fetch_add(1, std::memory_order_relaxed);
    // A change of lines moves both numbers; a new analysis moves only Version.
    if (lines)
        FLinesVersion = FVersion;
}

void TMacroItemList::Add(std::unique_ptr<TMacroItem> item)
{
    // A null item is ignored and leaves the versions as they are.
    if (item) {
        FItems.push_back(std::move(item));
        Changed(true);
    }
}

TMacroItem* TMacroItemList::AddMacro(uint16_t command, const QString& name, const QString& para1,
                                     const QString& para2)
{
    auto item = std::make_unique<TMacroItem>();
    item->Command = command;
    item->Name = name;
    item->FOriginName = name;
    item->Parameter1 = para1;
    item->Parameter2 = para2;
    // The list owns the item; the pointer stays valid until the line is removed or the list's
    // lines are replaced.
    TMacroItem* raw = item.get();
    FItems.push_back(std::move(item));
    Changed(true);
    return raw;
}

void TMacroItemList::Remove(int32_t index)
{
    if (index >= 0 && index < Count()) {
        // Erasing frees the item, and every later line moves down one index.
        FItems.erase(FItems.begin() + index);
        Changed(true);
    }
}

void TMacroItemList::Assign(const TMacroItemList* source)
{
    FItems.clear();
    // The versions move even without a source, since the lines were dropped; the copies below go
    // straight into FItems, so they move only once.
    Changed(true);
    if (!source)
        return;
    for (const auto& s : source->FItems) {
        auto item = std::make_unique<TMacroItem>();
        item->CopyFrom(*s);
        FItems.push_back(std::move(item));
    }
}

std::unique_ptr<TMacroList> TMacroItemList::Clone() const
{
    // The copy gets versions of its own and lines without formulas, to be analysed before it runs.
    auto copy = std::make_unique<TMacroItemList>();
    copy->Assign(this);
    return copy;
}

QString TMacroItemList::Decode(int32_t startLineIndex) const
{
    QString r;
    int32_t indent = 0;
    for (size_t i = 0; i < FItems.size(); ++i) {
        // Decode is const but writes LineIndex through the owning pointers, numbering the lines
        // from startLineIndex up.
        TMacroItem& item = *FItems[i];
        int32_t step = 0;
        const QString line = DecodeMacroLine(item, step);
        // A Case or CaseElse that does not follow its Select directly is written 2 further out,
        // and those 2 are not given back.
        if ((item.Command == cmdCase || item.Command == cmdCaseElse) &&
            !(i > 0 && FItems[i - 1]->Command == cmdSelect))
            indent -= 2;
        // Example: at indent 4 a line with step -2 is written at 2; a line with step 2 at indent 2
        // is written at 2 and the next at 4.
        if (step < 0)
            indent += step;
        // Lines are joined by "\r\n", with none after the last.
        if (i > 0)
            r += QLatin1String("\r\n");
        if (indent > 0)
            r += QString(indent, u' ');
        r += line;
        if (step > 0)
            indent += step;
        // An Else adds 2 after it is written, so the lines of its branch are indented further.
        if (item.Command == cmdElse)
            indent += 2;
        item.LineIndex = startLineIndex + int32_t(i);
    }
    return r;
}

void WriteMacroRecord(TStream& stream, const TMacroList& list, uint8_t eventCode)
{
    const QString text = EscapeUnicodeChars(list.Decode());
    // The limit leaves room for the terminating zero: 65534 + 1 = 65535, the largest length 16
    // bits hold.
    if (text.size() > 65534) {
        qCWarning(lcScript).noquote() << QStringLiteral("script record refused: text of %1 characters is longer than "
                                                        "a record holds (65534)")
                                             .arg(text.size());
        throw EWriteError(QStringLiteral("script record: text of %1 characters is longer than a record holds")
                              .arg(text.size()));
    }
    QByteArray bytes = StrToAnsiLowBytes(text);
    // An empty list still writes the zero, so its length is 1; a length of 0 comes only from a
    // record written elsewhere.
    bytes.append('\0');
    stream.WriteU8(eventCode);
    stream.WriteU16(uint16_t(bytes.size()));
    stream.WriteBytes(bytes);
}

std::unique_ptr<TMacroList> ReadMacroRecord(TStream& stream)
{
    // The offset of the length field, used in the messages.
    const int64_t at = stream.Position();
    if (stream.Size() - at < 2) {
        qCWarning(lcScript).noquote() << QStringLiteral("script record refused: length cut short at offset %1").arg(at);
        throw EReadError(QStringLiteral("script record: length cut short"));
    }
    const uint16_t length = stream.ReadU16();
    // A length of 0 has consumed its two bytes and gives no list.
    if (length == 0)
        return nullptr;
    if (stream.Size() - stream.Position() < length) {
        qCWarning(lcScript).noquote()
            << QStringLiteral("script record refused: text of %1 bytes runs past the end at offset %2")
                   .arg(length)
                   .arg(at);
        throw EReadError(QStringLiteral("script record: text cut short"));
    }
    const QByteArray bytes = stream.ReadBytes(length);
    const QString text = UnescapeUnicodeChars(AnsiPCharToStr(bytes.constData(), size_t(bytes.size())));
    // Stored text is compiled without the parentheses check.
    std::unique_ptr<TMacroList> list = CompileMacroText(text, false);
    // A text that fails to compile is kept whole as a plain list; a text of control characters
    // alone gives null.
    if (!list && !TrimCtl(text).isEmpty())
        list = std::make_unique<TMacroList>(text);
    return list;
}

} // namespace mirelo
