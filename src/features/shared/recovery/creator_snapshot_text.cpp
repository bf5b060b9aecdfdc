/*
 * Turns stored document snapshots into the strings, rich text and numbers that the recovery views
 * draw. Formatted text takes two steps: snapshotTextPieces cuts it where the formatting changes,
 * then snapshotPiecesHtml wraps the styled pieces in spans. The other functions derive list
 * numbers, column widths, block labels, dates and titles, and nothing here keeps state between
 * calls.
 */
#include "features/shared/recovery/creator_snapshot_text.h"

#include "features/shared/texts/decimal_text.h"
#include "features/shared/texts/planner_date_text.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Reads the value as alpha, red, green, blue from the top byte down. The narrowing drops
// everything above the low 32 bits; 0x80FF0000 becomes red 255 with alpha 128.
QColor argbColor(qint64 argb)
{
    const auto value = quint32(argb);
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff), int(value >> 24));
}

QString cssColor(const QColor &color)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

QString timeOfDay(const Instant &local)
{
    return u"%1:%2"_s.arg(local.hour(), 2, 10, QChar(u'0')).arg(local.minute(), 2, 10, QChar(u'0'));
}

} // namespace

QList<SnapshotTextPiece> snapshotTextPieces(const QString &text, const DocumentTextFormat &format)
{
    if (text.isEmpty())
        return {SnapshotTextPiece{QString(QChar(0x200B)), 0, {}}};
    // With 10 characters, bold on 2 to 6 and a colour on 4 to 8, the cuts are 0, 2, 4, 6, 8 and
    // 10, which gives five pieces. Sorting and removing duplicates makes each pair of neighbouring
    // cuts the two ends of one piece.
    QList<int> cuts{0, int(text.size())};
    for (const DocumentTextRun &run : format.runs())
        cuts << run.start << run.end;
    for (const DocumentStyleRun &run : format.style().runs())
        cuts << run.start << run.end;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QList<SnapshotTextPiece> pieces;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        // A run bound outside the text is clamped to its ends, and a stretch that becomes empty is
        // skipped. Marks and style are sampled at a alone, since no run starts or ends before b.
        const int a = std::clamp(cuts[i], 0, int(text.size()));
        const int b = std::clamp(cuts[i + 1], 0, int(text.size()));
        if (b > a)
            pieces.push_back({text.mid(a, b - a), format.marksAt(a), format.style().styleAt(a)});
    }
    return pieces;
}

QString snapshotPiecesHtml(const QList<SnapshotTextPiece> &pieces, const QColor &linkColor, bool bold)
{
    QString html;
    for (const SnapshotTextPiece &piece : pieces) {
        QStringList css;
        if (bold || piece.marks & int(DocumentTextMark::bold))
            css << u"font-weight:700"_s;
        if (piece.marks & int(DocumentTextMark::italic))
            css << u"font-style:italic"_s;
        // Both decorations have to share one text-decoration value, because a second declaration
        // would replace the first.
        QStringList decorations;
        if (piece.marks & int(DocumentTextMark::underline) || piece.style.link())
            decorations << u"underline"_s;
        if (piece.marks & int(DocumentTextMark::strikeThrough))
            decorations << u"line-through"_s;
        if (!decorations.isEmpty())
            css << u"text-decoration:"_s + decorations.join(u' ');
        if (piece.style.color())
            css << u"color:"_s + cssColor(argbColor(*piece.style.color()));
        else if (piece.style.link())
            css << u"color:"_s + cssColor(linkColor);
        if (piece.style.highlight())
            css << u"background-color:"_s + cssColor(argbColor(*piece.style.highlight()));
        if (piece.style.fontSize())
            css << u"font-size:%1px"_s.arg(*piece.style.fontSize());
        // Escaping comes first, so the inserted line break tags survive while markup typed in the
        // document shows as plain text.
        const QString escaped = piece.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
        // The two-argument arg fills both places in one pass, so a %1 inside the document text
        // stays as typed.
        html += css.isEmpty() ? escaped : u"<span style=\"%1\">%2</span>"_s.arg(css.join(u';'), escaped);
    }
    return html;
}

QHash<int, int> snapshotListOrdinals(const DocumentRevisionColumn &column)
{
    std::map<int, int> counters;
    QHash<int, int> ordinals;
    const QList<DocumentRevisionBlock> &blocks = column.blocks();
    for (int index = 0; index < blocks.size(); ++index) {
        const DocumentRevisionBlock &block = blocks[index];
        // Leaving a deeper level forgets its count. Numbered paragraphs at depths 0, 1, 1, 0, 1
        // get the numbers 1, 1, 2, 2, 1.
        counters.erase(counters.upper_bound(block.depth()), counters.end());
        if (block.type() == DocumentRevisionBlockType::paragraph &&
            block.format().style().block().list() == DocumentListStyle::numbered)
            ordinals.insert(index, ++counters[block.depth()]);
        else
            counters.erase(block.depth());
    }
    return ordinals;
}

int snapshotColumnFlex(double weight)
{
    return std::clamp(int(std::round(std::clamp(weight, 0.1, 10.0) * 100)), 1, 1000);
}

QString snapshotBlockMetadata(const DocumentRevisionBlock &block)
{
    const DocumentBlockStyle &style = block.format().style().block();
    QStringList labels;
    if (block.format().headingLevel() > 0)
        labels << u"Başlık "_s + QString::number(block.format().headingLevel());
    if (block.depth() > 0)
        labels << u"Girinti "_s + QString::number(block.depth());
    if (block.type() == DocumentRevisionBlockType::todo)
        labels << (block.completed() ? u"Yapılacak · tamamlandı"_s : u"Yapılacak · tamamlanmadı"_s);
    // Priorities of 1 and below get no label, just as start alignment gets none further down.
    if (block.priority() > 1)
        labels << u"Öncelik "_s + QString::number(block.priority());
    if (block.plannedDate())
        labels << u"Planlanan tarih: "_s + snapshotMediumDate(block.plannedDate()->date());
    if (style.quote())
        labels << u"Alıntı"_s;
    if (style.list() == DocumentListStyle::bullet)
        labels << u"Madde işaretli liste"_s;
    else if (style.list() == DocumentListStyle::numbered)
        labels << u"Sıralı liste"_s;
    switch (style.alignment()) {
    case DocumentAlignment::center: labels << u"Hizalama: ortala"_s; break;
    case DocumentAlignment::end: labels << u"Hizalama: sağa"_s; break;
    case DocumentAlignment::justify: labels << u"Hizalama: iki yana"_s; break;
    case DocumentAlignment::start: break;
    }
    if (style.lineHeight())
        labels << u"Satır aralığı "_s + decimalText(*style.lineHeight());
    return labels.join(u" · "_s);
}

QString snapshotMediumDate(const QDate &day)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(day, u"d MMM yyyy"_s);
}

QString snapshotDateTime(const Instant &instant)
{
    // Converted before splitting, so the day and the time come from the same local clock; near
    // midnight the day can differ from the UTC one.
    const Instant local = instant.toLocal();
    return snapshotMediumDate(local.date()) + u" · "_s + timeOfDay(local);
}

QString snapshotCompactDateTime(const Instant &instant)
{
    const Instant local = instant.toLocal();
    return formatDate(local.date()) + u" · "_s + timeOfDay(local);
}

QString snapshotTitleText(const QString &title)
{
    // Trimming only decides whether there is a title; one with outer spaces is returned with them.
    return title.trimmed().isEmpty() ? u"Adsız belge"_s : title;
}

} // namespace orvel
