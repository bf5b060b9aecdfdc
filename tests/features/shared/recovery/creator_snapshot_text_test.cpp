/*
 * Checks the functions that turn snapshot blocks into display text, without creating widgets: list
 * numbers, column widths, styled pieces and their HTML, the metadata line and the title. Text is
 * first cut into pieces of uniform style and pieces are then written as HTML, so two of the tests
 * cover the two halves of one path. Most expected values are whole strings or containers, so an
 * extra label, piece or number fails just like a missing one.
 */
#include "features/shared/recovery/creator_snapshot_text.h"

#include "features/shared/recovery/creator_snapshot_samples.h"
#include "qstring_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::SnapshotBlockSpec;
using testing::snapshotBlock;
using testing::snapshotColumn;

TEST(CreatorSnapshotText, NumbersEachDepthAndRestartsAfterAnyOtherBlockAtThatDepth)
{
    // The expected hashes map a block's index to its number and leave out blocks without one. In
    // the nested case the inner items count 1 and 2, then the outer item becomes 2 and clears the
    // inner count, so the last block is 1 again.
    const auto numbered = [](int depth) { return SnapshotBlockSpec{u"n"_s, depth, DocumentListStyle::numbered}; };
    const struct {
        const char *name;
        QList<SnapshotBlockSpec> blocks;
        QHash<int, int> ordinals;
    } cases[] = {
        {"a bullet between restarts", {numbered(0), numbered(0), {u"b"_s, 0, DocumentListStyle::bullet}, numbered(0)},
         {{0, 1}, {1, 2}, {3, 1}}},
        {"nested lists restart under a shallower block",
         {numbered(0), numbered(1), numbered(1), numbered(0), numbered(1)}, {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 1}}},
        {"a numbered to-do is no number and restarts its depth",
         {numbered(0), {u"t"_s, 0, DocumentListStyle::numbered, DocumentRevisionBlockType::todo}, numbered(0)},
         {{0, 1}, {2, 1}}},
        {"a deeper plain block keeps the outer count", {numbered(0), {u"p"_s, 2}, numbered(0)}, {{0, 1}, {2, 2}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(snapshotListOrdinals(snapshotColumn(c.blocks)), c.ordinals) << c.name;
}

TEST(CreatorSnapshotText, ColumnFlexIsTheClampedWeightInHundredths)
{
    // 0.05 is raised to 0.1 and 20 lowered to 10 before scaling. 0.125 gives 12.5, which rounds up
    // to 13, while 33.3 becomes 33.
    for (const auto &[weight, flex] : std::initializer_list<std::pair<double, int>>{
             {0.05, 10}, {20, 1000}, {1, 100}, {2, 200}, {0.333, 33}, {0.125, 13}})
        EXPECT_EQ(snapshotColumnFlex(weight), flex) << weight;
}

TEST(CreatorSnapshotText, PiecesCutAtEveryRunBoundaryWithWhatIsInForceAtTheirStart)
{
    const DocumentInlineStyle red(0xffff0000LL, std::nullopt, std::nullopt, std::nullopt);
    // Bold covers 0 to 6 and red 3 to 9, ends exclusive, so the cuts fall at 3, 6 and 9 and the
    // four pieces carry bold, both, red and nothing.
    const DocumentTextFormat format(0, {{0, 6, int(DocumentTextMark::bold)}},
                                    DocumentTextStyle(DocumentBlockStyle(), {{3, 9, red}}));
    EXPECT_EQ(snapshotTextPieces(u"abcdefghij"_s, format),
              (QList<SnapshotTextPiece>{{u"abc"_s, 1, {}}, {u"def"_s, 1, red}, {u"ghi"_s, 0, red}, {u"j"_s, 0, {}}}));
    // Empty text still yields one piece, holding a zero width space, rather than an empty list.
    EXPECT_EQ(snapshotTextPieces(QString(), DocumentTextFormat()),
              (QList<SnapshotTextPiece>{{QString(QChar(0x200B)), 0, {}}}));
}

TEST(CreatorSnapshotText, LinksAreUnderlinedOnceInTheirOwnOrThePrimaryColourAndNeverAnchors)
{
    // The bytes 0x12, 0x34 and 0x56 are the 18, 52 and 86 expected in the rgba text.
    const QColor primary(0x12, 0x34, 0x56);
    const DocumentInlineStyle link(std::nullopt, std::nullopt, std::nullopt, u"https://a.example"_s);
    const DocumentInlineStyle greenLink(0xff00ff00LL, std::nullopt, 18.0, u"https://a.example"_s);
    const QString plain = snapshotPiecesHtml({{u"x<y"_s, 0, link}}, primary);
    EXPECT_EQ(plain, u"<span style=\"text-decoration:underline;color:rgba(18,52,86,1)\">x&lt;y</span>"_s);
    // The mark and the link both call for an underline, yet it is written once, and the link's own
    // green wins over the primary colour.
    EXPECT_EQ(snapshotPiecesHtml({{u"z"_s, int(DocumentTextMark::underline) | int(DocumentTextMark::strikeThrough),
                                   greenLink}},
                                 primary),
              u"<span style=\"text-decoration:underline line-through;color:rgba(0,255,0,1);font-size:18px\">z</span>"_s);
    EXPECT_FALSE(plain.contains(u"<a"_s));
}

TEST(CreatorSnapshotText, MetadataNamesEachLabelThatAppliesInItsOrder)
{
    // Rebuilds the sample block to add a planned date, line height and alignment. The date is set
    // on every call, so it appears in both results below although neither spec mentions it.
    const auto meta = [](SnapshotBlockSpec spec, std::optional<double> lineHeight = std::nullopt,
                         DocumentAlignment alignment = DocumentAlignment::start) {
        const DocumentRevisionBlock base = snapshotBlock(spec, 0);
        const DocumentTextStyle style(DocumentBlockStyle(spec.quote, spec.list, alignment, lineHeight, 0, 0));
        return snapshotBlockMetadata(DocumentRevisionBlock(base.key(), std::nullopt, base.depth(), base.text(),
                                                           base.type(), base.completed(), base.createdAt(),
                                                           base.priority(), Instant::utc(2024, 3, 5, 12),
                                                           DocumentTextFormat(spec.heading, {}, style)));
    };
    EXPECT_EQ(meta({u"x"_s, 30, DocumentListStyle::numbered, DocumentRevisionBlockType::todo, 2, 4, true}, 1.5,
                   DocumentAlignment::justify),
              u"Başlık 2 · Girinti 30 · Yapılacak · tamamlanmadı · Öncelik 4 · Planlanan tarih: 5 Mar 2024 · Alıntı · "
              u"Sıralı liste · Hizalama: iki yana · Satır aralığı 1.5"_s);
    // Depth 0 and heading 0 add no label, and a whole line height still shows one decimal.
    EXPECT_EQ(meta({u"x"_s, 0, DocumentListStyle::bullet}, 2.0, DocumentAlignment::center),
              u"Planlanan tarih: 5 Mar 2024 · Madde işaretli liste · Hizalama: ortala · Satır aralığı 2.0"_s);
    EXPECT_EQ(snapshotBlockMetadata(snapshotBlock({u"x"_s, 0, DocumentListStyle::none,
                                                   DocumentRevisionBlockType::paragraph, 2},
                                                  0)),
              u"Başlık 2"_s);
    EXPECT_EQ(snapshotBlockMetadata(snapshotBlock({u"x"_s}, 0)), QString());
}

TEST(CreatorSnapshotText, AnUnnamedDocumentIsCalledAdsizBelge)
{
    EXPECT_EQ(snapshotTitleText(u"   "_s), u"Adsız belge"_s);
    // Only a blank title is replaced; one with text keeps its outer spaces.
    EXPECT_EQ(snapshotTitleText(u" Plan "_s), u" Plan "_s);
}

} // namespace
} // namespace orvel
