#pragma once

// doc_dump [--text | --layout [--width N]] FILE
//
// Prints a stored formatted document (a block of the stored form, as a file):
// the header's fields, the character formats in their text form, a line per
// paragraph format, the text as runs of one format byte (paragraph ends,
// object marks and the terminator as bracketed tags), the objects and the
// links. --text prints the text alone. --layout lays the document out at a
// width of N document pixels (default 600) and prints the line table: each
// line's start, length, place and metrics, flags and text. A block the reader
// refuses is reported (with the reader's log line) and the answer is 1.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mirelo {
class TEditorInfo;
class TEditorProcessor;
}

namespace mirelo::tools {

// The dump of a document already loaded; Block gives the header's fields.
QString DumpDocument(const QByteArray& Block, TEditorInfo& Doc, bool TextOnly);

// The widths --layout takes, in document pixels.
inline constexpr int kMinLayoutWidth = 24;
inline constexpr int kMaxLayoutWidth = 20000;

// Lays the loaded document out at Width and prints its line table.
QString DumpLayout(TEditorProcessor& Doc, int Width);

// Runs the program with its arguments (without the program name); the
// output goes to Out, messages to Err. Answers the exit code.
int RunDocDump(const QStringList& Args, QString& Out, QString& Err);

} // namespace mirelo::tools
