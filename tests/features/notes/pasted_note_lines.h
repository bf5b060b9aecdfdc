#pragma once

#include <QString>
#include <QStringList>

namespace orvel::testing {

// Text as a user pastes it into a note: `lines` numbered lines of 99 characters (10,102 of them
// are about 1 MB). With a block per line, a note of that many is past the 1 MiB that the sync
// payload of a note may take.
inline QString pastedNoteLines(int lines)
{
    const QString filler = QStringLiteral(" Uzun bir not satırı, yapıştırılan metnin bir parçası.").repeated(2).left(94);
    QStringList text;
    text.reserve(lines);
    for (int i = 0; i < lines; ++i)
        text << QString::number(i).rightJustified(5, u'0') + filler;
    return text.join(u'\n');
}

} // namespace orvel::testing
