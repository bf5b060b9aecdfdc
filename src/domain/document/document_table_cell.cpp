/*
 * Checks a table cell when it is built and reports a bad id and a misfitting format with the same
 * error; copyWith goes through that constructor too, so a changed cell is checked like a new one.
 */
#include "domain/document/document_table_cell.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

#include <QHashFunctions>

namespace orvel {

bool isDocumentTableIdentity(const QString &id)
{
    if (id.isEmpty() || id.size() > 256)
        return false;
    for (const QChar unit : id) {
        const char16_t c = unit.unicode();
        if (c <= 0x1f || c == 0x7f || isEcmaWhitespace(c))
            return false;
    }
    return true;
}

FormatError documentTableDataError()
{
    return FormatError(QStringLiteral("Tablo verisi geçersiz veya desteklenmiyor."));
}

DocumentTableCell::DocumentTableCell(QString id, QString text, DocumentTextFormat format)
    : _id(std::move(id)), _text(std::move(text)), _format(std::move(format))
{
    if (!isDocumentTableIdentity(_id))
        throw documentTableDataError();
    // The format's own FormatError is replaced, so its message does not reach the caller.
    try {
        _format.validateForText(_text);
    } catch (const FormatError &) {
        throw documentTableDataError();
    }
}

DocumentTableCell DocumentTableCell::copyWith(const DocumentTableCellChanges &changes) const
{
    const QString text = changed(changes.text, _text);
    if (changes.format)
        return DocumentTableCell(_id, text, *changes.format);
    // Added text can inherit marks: with bold over [0, 3) of "abc", changing the text to "abcd"
    // makes the new letter bold too.
    return DocumentTableCell(_id, text, _format.rebaseText(_text, text));
}

size_t qHash(const DocumentTableCell &cell, size_t seed)
{
    return qHashMulti(seed, cell.id(), cell.text(), cell.format());
}

} // namespace orvel
