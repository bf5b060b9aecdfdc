#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvel {

// A Semantic Versioning 2.0.0 version. Equality and order follow precedence, so build metadata
// never tells two versions apart; the text form gives back what was parsed.
class SemanticVersion {
public:
    // Throws a format error for anything outside the grammar.
    static SemanticVersion parse(const QString &text);

    qint64 major() const { return _major; }
    qint64 minor() const { return _minor; }
    qint64 patch() const { return _patch; }
    const QStringList &preRelease() const { return _preRelease; }
    const QStringList &build() const { return _build; }

    // Negative, 0 or positive.
    int compareTo(const SemanticVersion &other) const;
    bool operator==(const SemanticVersion &other) const { return compareTo(other) == 0; }
    bool operator<(const SemanticVersion &other) const { return compareTo(other) < 0; }
    bool operator>(const SemanticVersion &other) const { return compareTo(other) > 0; }
    QString toString() const;

private:
    qint64 _major = 0;
    qint64 _minor = 0;
    qint64 _patch = 0;
    QStringList _preRelease;
    QStringList _build;
};

} // namespace orvel
