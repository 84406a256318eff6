#pragma once

// Property-text rows and helpers the text-driven exercise kinds share: the
// exercise text kept in the kind's FOrgText and stored on one "Text" line
// with every CR LF as the escape character (27).

#include "engine/vx_properties.h"

#include <QString>

namespace mirelo {

// The text as one property-text value, and back.
QString ExerciseTextToLine(const QString& text);
QString ExerciseTextFromLine(const QString& line);

namespace exercise_text_detail {

template<typename K> void WriteOrgText(const K& obj, QString& text)
{
    text += QStringLiteral("Text:");
    text += ExerciseTextToLine(obj.FOrgText);
    text += QChar(13);
}

template<typename K> void ReadOrgText(K& obj, const QString& value)
{
    obj.FOrgText = ExerciseTextFromLine(value);
}

template<typename K> void SetOrgTextCode(K& obj, const TVXSetArgs& a)
{
    obj.SetDataText(a.Text);
}

} // namespace exercise_text_detail

// The "Text" line: written from FOrgText, read into FOrgText only (the kind
// hands it to its model once the record is read).
template<typename K> TVXProperty OrgTextLine()
{
    const TVXProperty row = Prop(uint16_t(0), u"Text");
    return row.template OnWriteLines<&exercise_text_detail::WriteOrgText<K>>()
        .template OnRead<&exercise_text_detail::ReadOrgText<K>>();
}

// DataText (267): reads FOrgText, writes through the kind's SetDataText.
template<typename K> TVXProperty OrgTextCode(uint16_t code)
{
    return Prop<&K::FOrgText>(code).template OnSet<&exercise_text_detail::SetOrgTextCode<K>>().NoCopy();
}

} // namespace mirelo
