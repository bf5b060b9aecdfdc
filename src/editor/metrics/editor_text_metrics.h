#pragma once

#include <QString>

namespace orvel {

class EditorDocumentController;

// Words, characters (extended grapheme clusters) and characters other than white space.
struct EditorTextMetrics {
    int words = 0;
    int characters = 0;
    int charactersWithoutWhitespace = 0;

    static EditorTextMetrics fromText(const QString &text);

    EditorTextMetrics operator+(const EditorTextMetrics &other) const
    {
        return {words + other.words, characters + other.characters,
                charactersWithoutWhitespace + other.charactersWithoutWhitespace};
    }
    bool operator==(const EditorTextMetrics &other) const = default;
    QString toString() const;
};

size_t qHash(const EditorTextMetrics &metrics, size_t seed = 0);

// The column's text (every row separator one white space) plus the text of every cell of
// every table, hidden sections and unsaved text included.
EditorTextMetrics editorDocumentMetrics(const EditorDocumentController &controller);

} // namespace orvel
