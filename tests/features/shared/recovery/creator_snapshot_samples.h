/*
 * Builds document snapshots in memory for the recovery tests. A SnapshotBlockSpec names only what
 * differs from a plain paragraph; snapshotBlock turns it into a revision block, snapshotColumn
 * numbers a list of them, and plainSnapshot and richSnapshot wrap columns into whole snapshots.
 * Times are fixed, so they do not vary between runs. Tests refer to the rich sample's block
 * positions, ids and counts, so a change to it has to be followed there.
 */
#pragma once

#include "domain/document/document_revision_snapshot.h"
#include "domain/document/document_table.h"

#include <QString>

namespace orvel::testing {

// Blocks and snapshots for the recovery dialogs' tests, built as the editor stores them.
struct SnapshotBlockSpec {
    // Callers fill the fields by position, as in {u"Blok"_s, 30} for text and depth, so the order
    // must stay and new fields belong at the end.
    QString text;
    int depth = 0;
    DocumentListStyle list = DocumentListStyle::none;
    DocumentRevisionBlockType type = DocumentRevisionBlockType::paragraph;
    int heading = 0;
    int priority = 1;
    bool quote = false;
    bool completed = false;
    QList<DocumentTextRun> marks{};
    QList<DocumentStyleRun> styles{};
    std::optional<DocumentTable> table{};
};

// The serial becomes the tail of the key, as in draft:c1:7. Alignment, line height and planned
// date cannot be set through the spec, so a test that needs them has to build the block itself.
inline DocumentRevisionBlock snapshotBlock(const SnapshotBlockSpec &spec, int serial)
{
    const DocumentTextStyle style(DocumentBlockStyle(spec.quote, spec.list, DocumentAlignment::start, std::nullopt, 0, 0),
                                  spec.styles);
    return DocumentRevisionBlock(QStringLiteral("draft:c1:") + QString::number(serial), std::nullopt, spec.depth,
                                 spec.text, spec.type, spec.completed, Instant::utc(2024, 3, 2, 9), spec.priority,
                                 std::nullopt, DocumentTextFormat(spec.heading, spec.marks, style), spec.table);
}

// The size is read before the block is appended, so with a firstSerial of 100 four blocks get 100
// to 103. Columns of one snapshot need ranges that do not overlap, or their keys repeat.
inline DocumentRevisionColumn snapshotColumn(const QList<SnapshotBlockSpec> &specs, double weight = 1.0,
                                             int firstSerial = 0)
{
    QList<DocumentRevisionBlock> blocks;
    for (const SnapshotBlockSpec &spec : specs)
        blocks << snapshotBlock(spec, firstSerial + int(blocks.size()));
    return DocumentRevisionColumn(blocks, weight);
}

// Makes one plain block per text, in order, in a single column; an empty list gives a column
// without blocks.
inline DocumentRevisionSnapshot plainSnapshot(const QString &title, const QStringList &texts)
{
    QList<SnapshotBlockSpec> specs;
    for (const QString &text : texts)
        specs << SnapshotBlockSpec{text};
    return DocumentRevisionSnapshot({snapshotColumn(specs)}, title);
}

// A two-column plan with a heading, marks, a link, lists, a to-do, a quote and a table.
inline DocumentRevisionSnapshot richSnapshot()
{
    // These ids end up in the preview's object names, so t1, a1 and b2 are what the tests search
    // for.
    const DocumentTable table(
        QStringLiteral("t1"), {QStringLiteral("k1"), QStringLiteral("k2")},
        {DocumentTableRow(QStringLiteral("r1"), {DocumentTableCell(QStringLiteral("a1"), QStringLiteral("Sahne")),
                                                 DocumentTableCell(QStringLiteral("a2"), QStringLiteral("Süre"))}),
         DocumentTableRow(QStringLiteral("r2"), {DocumentTableCell(QStringLiteral("b1"), QStringLiteral("Giriş")),
                                                 DocumentTableCell(QStringLiteral("b2"), QStringLiteral("45 sn"))})},
        true);
    const DocumentInlineStyle link(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("https://orvel.app"));
    const DocumentInlineStyle red(0xffd32f2fLL, 0x40ffeb3bLL, std::nullopt, std::nullopt);
    // Run ends are exclusive: in the second block 0 to 5 is Kalın, 9 to 16 is kırmızı and 28 to 36
    // is bağlantı, which ends the text. Editing the sentence means counting them again.
    return DocumentRevisionSnapshot(
        {snapshotColumn({{QStringLiteral("Video planı"), 0, DocumentListStyle::none, DocumentRevisionBlockType::paragraph, 1},
                         {QStringLiteral("Kalın ve kırmızı bir cümle, bağlantı"), 0, DocumentListStyle::none,
                          DocumentRevisionBlockType::paragraph, 0, 1, false, false,
                          {{0, 5, int(DocumentTextMark::bold)}, {9, 16, int(DocumentTextMark::italic)}},
                          {{9, 16, red}, {28, 36, link}}},
                         {QStringLiteral("Birinci adım"), 0, DocumentListStyle::numbered},
                         {QStringLiteral("İkinci adım"), 0, DocumentListStyle::numbered},
                         {QStringLiteral("Alt adım"), 1, DocumentListStyle::numbered},
                         {QStringLiteral("Işıkları kontrol et"), 0, DocumentListStyle::none,
                          DocumentRevisionBlockType::todo, 0, 3, false, true},
                         {QStringLiteral("İyi bir video sabır ister."), 0, DocumentListStyle::none,
                          DocumentRevisionBlockType::paragraph, 0, 1, true}}),
         snapshotColumn({{QStringLiteral("Çekim listesi"), 0, DocumentListStyle::none, DocumentRevisionBlockType::paragraph, 2},
                         {QStringLiteral("Mikrofon"), 0, DocumentListStyle::bullet},
                         {QStringLiteral("Tripod"), 0, DocumentListStyle::bullet},
                         {QString(), 0, DocumentListStyle::none, DocumentRevisionBlockType::paragraph, 0, 1, false,
                          false, {}, {}, table}},
                        2.0, 100)},
        QStringLiteral("Video planı"));
}

} // namespace orvel::testing
