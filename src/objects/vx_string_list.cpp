/*
 * Keeps the script list as two parallel containers, FList for the texts and FDataList for the
 * data, plus a running character total FChars. Fits checks FChars against the caps before any item
 * is added. InsertItem, DeleteItem, SetSelectedText and Clear keep all three in step, while
 * SetDataText and ParseExpression rebuild the list from scratch. Construction, copying and loading
 * reset the kind and the id, and a copy also empties the list, so a clone starts with no items.
 */
#include "objects/vx_string_list.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "objects/objects_log.h"


namespace mirelo {

TVXStringList::TVXStringList()
{
    FStyle = kind::StringList;
    FID = -1;
    FActive = false;
}

TVXKindInfo TVXStringList::KindInfo()
{
    return VXKinds::KindOf<TVXStringList>(kind::StringList, QStringLiteral("TVXStringList"));
}

const TVXPropertyTable& TVXStringList::PropertyTable() const
{
    using K = TVXStringList;
    // The selection index is not copied to clones, and Expression can only be written: writing it
    // refills the list with tokens.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FSelIndex>(pcItemIndex).NoCopy(),
        Prop(pcText).Get<&K::SelectedText>().Set<&K::SetSelectedText>(),
        Prop(pcDataText).Get<&K::DataText>().Set<&K::SetDataText>(),
        Prop(pcExpression).Set<&K::ParseExpression>(),
        Prop<&K::FSepChar>(pcSepChar, u"SepChar"),
        Prop(pcCount).Get<&K::Count>(),
    });
    return table;
}

void TVXStringList::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::StringList;
    FID = -1;
    FActive = false;
    Clear();
}

void TVXStringList::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FID = -1;
    FStyle = kind::StringList;
}

bool TVXStringList::Fits(qsizetype chars)
{
    // Both caps are checked together: the item count must stay under kMaxItems, and FChars plus
    // the new length must not pass 64 MiB of characters (67108864).
    if (Count() < kMaxItems && FChars + chars <= kMaxChars)
        return true;
    // Clear does not reset FFullLogged, so the warning is written once per object.
    if (!FFullLogged) {
        FFullLogged = true;
        qCWarning(lcObjects).noquote() << "string list" << FName << "full: items beyond" << Count() << "items or"
                                       << kMaxChars << "characters are refused";
    }
    return false;
}

void TVXStringList::Clear()
{
    FList.clear();
    FDataList.clear();
    FChars = 0;
    FSelIndex = -1;
}

void TVXStringList::AddItem(const QString& text, int32_t datum)
{
    InsertItem(text, datum, Count());
}

int32_t TVXStringList::InsertItem(const QString& text, int32_t datum, int32_t index)
{
    // index may equal Count, which appends. When the range check fails, Fits is never reached, so
    // a bad index logs nothing.
    if (index < 0 || index > Count() || !Fits(text.size()))
        return -1;
    FList.insert(index, text);
    // The datum goes in at the same index as the text, so FList and FDataList stay aligned.
    FDataList.insert(FDataList.begin() + index, datum);
    FChars += text.size();
    FSelIndex = index;
    return index;
}

void TVXStringList::DeleteItem(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    FChars -= FList[index].size();
    FList.removeAt(index);
    FDataList.erase(FDataList.begin() + index);
    // Any deletion clears the selection, even when another item was removed.
    FSelIndex = -1;
}

QString TVXStringList::GetItemText(int32_t index) const
{
    return index >= 0 && index < Count() ? FList[index] : QString();
}

int32_t TVXStringList::GetItemData(int32_t index) const
{
    return index >= 0 && index < Count() ? FDataList[size_t(index)] : 0;
}

void TVXStringList::SetSelectedText(const QString& text)
{
    if (FSelIndex < 0 || FSelIndex >= Count())
        return;
    // grow is negative when the new text is shorter; shrinking is never refused.
    const qsizetype grow = text.size() - FList[FSelIndex].size();
    if (grow > 0 && FChars + grow > kMaxChars) {
        // Called only for its one-time warning; its answer is ignored.
        Fits(kMaxChars);
        return;
    }
    FChars += grow;
    FList[FSelIndex] = text;
}

QString TVXStringList::DataText() const
{
    QString text;
    // The last item also gets CR LF. SetDataText drops that final break, so feeding this text back
    // gives the same items.
    for (const QString& item : FList)
        text += item + QStringLiteral("\r\n");
    return text;
}

void TVXStringList::SetDataText(const QString& text)
{
    // The separator becomes CR LF before the breaks are normalised. Example with SepChar ";":
    // "a;b;" becomes "a\r\nb\r\n", then "a\rb\r", splits into a, b and an empty text, and the
    // trailing empty text is removed.
    QString lines = text;
    if (!FSepChar.isEmpty())
        lines.replace(FSepChar, QStringLiteral("\r\n"));
    // Cut by hand: a regular expression matches nothing in text that is not
    // valid UTF-16 (a lone surrogate), which would keep the breaks in one item.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    // A lone LF or a lone CR also ends an item.
    lines.replace(u'\n', u'\r');
    QStringList items = lines.split(u'\r');
    // A final line break ends the last item; it starts no empty one.
    if (!items.isEmpty() && items.back().isEmpty())
        items.removeLast();
    // The selection index survives the rebuild unchanged, even past the new Count; SelectedText
    // then gives an empty text through GetItemText's range check.
    const int32_t selected = FSelIndex;
    Clear();
    for (const QString& item : items) {
        // Filling stops at the first item that does not fit; the items before it stay.
        if (!Fits(item.size()))
            break;
        FList.append(item);
        FDataList.push_back(0);
        FChars += item.size();
    }
    FSelIndex = selected;
}

void TVXStringList::ParseExpression(const QString& text)
{
    Clear();
    QString number;
    QString word;
    bool inBrackets = false;
    // Data 3 needs a slash at position 1 or later: "3/4" gives 3, while "/4" gives 2.
    const auto flushNumber = [&] {
        if (!number.isEmpty())
            AddItem(number, number.indexOf(u'/', 1) > 0 ? 3 : 2);
        number.clear();
    };
    const auto flushWord = [&] {
        if (!word.isEmpty())
            AddItem(word, 4);
        word.clear();
    };
    // Trace for "(a+1/2)": "(" 0, "a" 4 (flushed by "+"), "+" 1, "1/2" 3 (flushed by ")"), ")" 0.
    for (const QChar c : text) {
        if (inBrackets) {
            if (c == u']') {
                flushWord();
                inBrackets = false;
            } else {
                // Inside brackets every character is kept, spaces included. The brackets
                // themselves are never stored, and an unclosed bracket is flushed as a word at the
                // end.
                word += c;
            }
        } else if (c == u' ') {
            // A space flushes nothing, so "12 34" becomes the single number "1234".
            continue;
        } else if (c == u'(' || c == u')' || c == u'=') {
            flushNumber();
            flushWord();
            AddItem(QString(c), 0);
        } else if (c == u'+' || c == u'-' || c == u'*' || c == u':' || c == u'^' || c == u'~') {
            flushNumber();
            flushWord();
            AddItem(QString(c), c == u'^' ? 5 : (c == u'~' ? 6 : 1));
        } else if (c == u'[') {
            inBrackets = true;
        } else if (c.isDigit() || c == u'/' || c == u',' || c == u'.') {
            number += c;
            // A digit ends a pending word: "x2" gives "x" and then "2".
            flushWord();
        } else {
            // Any other character ends a pending number: "2x" gives "2" and then "x".
            flushNumber();
            word += c;
        }
    }
    flushNumber();
    flushWord();
}

} // namespace mirelo
