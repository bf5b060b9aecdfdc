/*
 * Builds the Turkish sentence that names a character the PDF cannot draw. One search over the
 * columns supplies both the cluster as seen and its position, and the two helpers turn zero-based
 * indexes into ordinals and text into code points.
 */
#include "features/shared/document/dialogs/unsupported_pdf_character_text.h"

#include "domain/document/export/creator_document_character_place.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString ordinal(qsizetype zeroBased) { return QString::number(zeroBased + 1) + u". "_s; }

QString codePoints(const QString &text)
{
    QStringList codes;
    // Going through UCS-4 turns a surrogate pair into one entry, so 😀 reads U+1F600; a cluster of
    // several code points lists them with spaces between.
    for (const char32_t codePoint : text.toUcs4())
        codes << u"U+"_s + QString::number(quint32(codePoint), 16).toUpper();
    return codes.join(u' ');
}

} // namespace

QString unsupportedPdfCharacterText(char32_t codePoint, const QList<CreatorDocumentExportColumn> &columns,
                                    bool nameColumn)
{
    const std::optional<CreatorDocumentCharacterPlace> place = findCreatorDocumentCharacter(columns, codePoint);
    // When the search finds no place, the bare code point stands in for the cluster and the
    // sentence ends after its codes.
    const QString character = place ? place->cluster : QString::fromUcs4(&codePoint, 1);
    QString text = u"İlk desteklenmeyen karakter: "_s + character + u" ("_s + codePoints(character) + u')';
    if (!place)
        return text + u'.';
    QStringList where;
    if (nameColumn)
        where << ordinal(place->column) + u"sütun"_s;
    if (place->cell)
        where << ordinal(place->block) + u"satırdaki tablonun "_s + ordinal(place->cell->row) + u"satır, "_s +
                     ordinal(place->cell->column) + u"sütun hücresi"_s;
    else
        where << ordinal(place->block) + u"satır"_s;
    where << ordinal(place->character) + u"karakter"_s;
    return text + u", "_s + where.join(u", "_s) + u'.';
}

} // namespace orvel
