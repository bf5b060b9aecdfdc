#pragma once

#include "domain/document/text_document_content.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// Builds the successive contents of a note being edited and checks each the way
// TextDocumentContent's constructor does, looking only at the blocks that are not copies
// of the ones in the content it built last: a keystroke in a long note checks one block,
// not the note. Whatever the columns hold, what `next` gives (or refuses) is what the
// constructor would give (or refuse). One thread at a time.
class IncrementalTextDocumentContent {
public:
    // The checked content; FormatError "Document content is invalid or unsupported." as
    // the constructor throws it.
    TextDocumentContent next(QList<TextDocumentColumn> columns);

private:
    // The blocks of one column that changed: [first, end) of the old list became
    // [first, newEnd) of the new one.
    struct ChangedRange {
        qsizetype column;
        qsizetype first;
        qsizetype oldEnd;
        qsizetype newEnd;
    };

    TextDocumentContent _restart(QList<TextDocumentColumn> columns);
    std::optional<QList<ChangedRange>> _changedRanges(const QList<TextDocumentColumn> &columns) const;
    bool _depthsHold(const QList<TextDocumentBlock> &blocks, const ChangedRange &range) const;
    void _claim(const QString &id);
    void _release(const QString &id);
    void _claim(const TextDocumentBlock &block);
    void _release(const TextDocumentBlock &block);

    std::optional<TextDocumentContent> _last;
    // How many times each id of the last content occurs, and how many ids occur more
    // than once: none, once a content is accepted.
    QHash<QString, int> _idCounts;
    qsizetype _repeatedIds = 0;
};

} // namespace orvel
