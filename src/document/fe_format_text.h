#pragma once

// Reading the format text and the string form (see fe_buffer.h for the tags).
// The reader is bounded by its source: it stores text only up to the
// terminator's tag ("<e"), so a text never outgrows what the tags describe;
// after the terminator only "<o" and "<h" tags count. Inside a tag's argument
// "</>" and "<\>" stand for "<" and ">" (the writer escapes the object and
// link records that way, so a ">" in a link target cannot end its tag).
// Malformed tags read leniently: a number that does not parse is 0, a pair
// with one number has 0 as its second, a tag without its ">" runs to the end,
// and "<" before any other character is dropped.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mirelo {

struct TFormatTextContent {
    std::vector<char16_t> Text; // the characters before the terminator
    std::vector<uint8_t> Formats; // one byte per character
    uint8_t TerminatorFormat = 0;
    uint8_t TerminatorLayout = 0;
    bool HasTerminator = false;
    // The arguments of "<o" and "<h" tags: at most kMaxTextObjects and
    // kMaxTextLinks; the tags after those are counted in DroppedRecords.
    QStringList Objects;
    QStringList Links;
    int64_t DroppedRecords = 0;
    // The text passed TEditorBuffer::kMaxTextLength: nothing more was read.
    bool TooLong = false;
};

// The records a format text may carry: no document holds more objects than
// the stored section does, nor more links than its 16-bit count.
inline constexpr int32_t kMaxTextObjects = 1024;
inline constexpr int32_t kMaxTextLinks = 0xFFFF;

TFormatTextContent ParseFormatText(const QString& Source);
// "<" as "</>" and ">" as "<\>".
QString EscapeTagArgument(const QString& text);

} // namespace mirelo
