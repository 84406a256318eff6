#pragma once

// doc_dump [--text] FILE
//
// Prints a stored formatted document (a block of the stored form, as a file):
// the header's fields, the character formats in their text form, a line per
// paragraph format, the text as runs of one format byte (paragraph ends,
// object marks and the terminator as bracketed tags), the objects and the
// links. --text prints the text alone. A block the reader refuses is reported
// (with the reader's log line) and the answer is 1.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mirelo {
class TEditorInfo;
}

namespace mirelo::tools {

// The dump of a document already loaded; Block gives the header's fields.
QString DumpDocument(const QByteArray& Block, TEditorInfo& Doc, bool TextOnly);

// Runs the program with its arguments (without the program name); the
// output goes to Out, messages to Err. Answers the exit code.
int RunDocDump(const QStringList& Args, QString& Out, QString& Err);

} // namespace mirelo::tools
