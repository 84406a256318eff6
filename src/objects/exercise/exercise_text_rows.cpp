/*
 * Maps each CR LF to the escape character (27) and back, so that an exercise text fits on one
 * property line.
 */
#include "objects/exercise/exercise_text_rows.h"

namespace mirelo {

QString ExerciseTextToLine(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QString(QChar(27)));
    return line;
}

QString ExerciseTextFromLine(const QString& line)
{
    QString text = line;
    text.replace(QChar(27), QStringLiteral("\r\n"));
    return text;
}

} // namespace mirelo
