#include "domain/document/export/creator_document_file_name.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qsizetype kFileNameMaxCodePoints = 80;
constexpr qsizetype kFileNameMaxUtf8Bytes = 200;

// Characters no file name may hold on Windows or POSIX, and controls and line separators that
// would break the name where it is shown.
bool isForbiddenInFileName(QChar unit)
{
    const char16_t code = unit.unicode();
    return code <= 0x1F || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029
        || QStringView(u"<>:\"/\\|?*").contains(unit);
}

qsizetype utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// Every forbidden character, and every unpaired surrogate (UTF-8 cannot hold one), as "-".
QString replaceForbiddenCharacters(const QString &title)
{
    QString name;
    name.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar unit = title[i];
        if (unit.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            name += unit;
            name += title[++i];
        } else if (unit.isSurrogate() || isForbiddenInFileName(unit)) {
            name += u'-';
        } else {
            name += unit;
        }
    }
    return name;
}

// At most 80 code points and 200 UTF-8 bytes, never cutting a pair.
QString shortened(const QString &name)
{
    qsizetype end = 0;
    qsizetype codePoints = 0;
    qsizetype bytes = 0;
    while (end < name.size() && codePoints < kFileNameMaxCodePoints) {
        const bool pair = name[end].isHighSurrogate();
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(name[end], name[end + 1]) : name[end].unicode();
        bytes += utf8Length(codePoint);
        if (bytes > kFileNameMaxUtf8Bytes)
            break;
        end += pair ? 2 : 1;
        ++codePoints;
    }
    return name.left(end);
}

QString creatorDocumentFileName(const QString &title, const QString &extension)
{
    static const QRegularExpression trailingDotsAndBlanks(u"[. ]+$"_s);
    static const QRegularExpression dotRuns(u"\\.{2,}"_s);
    static const QRegularExpression trailingDots(u"\\.+$"_s);
    // A blank before the dot still names the device on Windows ("CON .txt").
    static const QRegularExpression deviceName(u"^(con|prn|aux|nul|com[1-9]|lpt[1-9]) *(?:\\.|$)"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    QString name = replaceForbiddenCharacters(title).trimmed();
    name.remove(trailingDotsAndBlanks);
    // No ".." is left to read as the folder above, and a shortened name ending in a dot would
    // put two before the extension.
    name.replace(dotRuns, u"-"_s);
    name = shortened(name);
    name.remove(trailingDots);
    if (name.isEmpty() || deviceName.match(name).hasMatch())
        name = u"Orvel-belge"_s;
    return name + u'.' + extension;
}

} // namespace

QString creatorDocumentExportFileName(const QString &title, CreatorDocumentExportFormat format)
{
    return creatorDocumentFileName(title, format == CreatorDocumentExportFormat::markdown ? u"md"_s : u"txt"_s);
}

QString creatorDocumentPdfFileName(const QString &title) { return creatorDocumentFileName(title, u"pdf"_s); }

} // namespace orvel
