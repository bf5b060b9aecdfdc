/*
 * Builds a card that shows idea tiles from one model, with an optional header naming the linked
 * devices. The constructor sets up the parts that stay, and setContent may then be called
 * repeatedly: it replaces the tiles in the model and builds the header row anew. Without a header
 * the device names are ignored.
 */
#include "features/creator/ideas/creator_idea_group_card.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QLabel *deviceChip(const QString &name, bool compact)
{
    auto *chip = new QLabel(name);
    chip->setObjectName(u"creator-idea-group-device"_s);
    chip->setFont(compact ? smallLabelFont(chip->font()) : smallBodyFont(chip->font()));
    chip->setStyleSheet(u"QLabel { border: 1px solid palette(mid); border-radius: 8px; padding: 2px 8px; }"_s);
    // The cap keeps one long name from taking over the row.
    chip->setMaximumWidth(240);
    return chip;
}

} // namespace

// The key is also the stem of the child object names, with "-tiles" and "-header" added. The
// compact flag is kept because setContent needs it for each new header.
CreatorIdeaGroupCard::CreatorIdeaGroupCard(const QString &key, CreatorIdeaTileActions actions, bool inset, bool compact,
                                           bool withHeader, QWidget *parent)
    : DashboardCard(parent), _model(new CreatorIdeaTileModel(this)), _compact(compact)
{
    setObjectName(key);
    _list = createCreatorIdeaTileList(_model, std::move(actions), inset, compact);
    _list->setObjectName(key + u"-tiles"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, withHeader ? 10 : 4, 0, 4);
    column->setSpacing(4);
    if (withHeader) {
        _header = new QWidget;
        _header->setObjectName(key + u"-header"_s);
        column->addWidget(_header);
    }
    column->addWidget(_list);
}

void CreatorIdeaGroupCard::setContent(const QStringList &deviceNames, std::vector<CreatorIdeaTile> tiles)
{
    _model->setTiles(std::move(tiles));
    if (!_header)
        return;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, so they are deleted next. Only direct children are listed, since each deletes
    // its own descendants and a recursive list would free those twice.
    delete _header->layout();
    qDeleteAll(_header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    auto *row = new QHBoxLayout(_header);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addWidget(new OrvelIconLabel(OrvelIcon::inventory, ThemeInk::accentText, 18), 0, Qt::AlignTop);
    if (deviceNames.isEmpty()) {
        auto *label = new QLabel(u"Envantere bağlanmamış fikirler"_s);
        label->setObjectName(u"creator-idea-group-unlinked"_s);
        label->setFont(smallTitleFont(label->font()));
        row->addWidget(label, 1);
        return;
    }
    if (_compact) {
        // One line that scrolls sideways instead of wrapping.
        auto *line = new QWidget;
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        for (const QString &name : deviceNames)
            lineRow->addWidget(deviceChip(name, true));
        lineRow->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(line);
        // The height comes from the finished line, so the chips must be added before this; 4
        // pixels are spare.
        scroll->setFixedHeight(line->sizeHint().height() + 4);
        row->addWidget(scroll, 1);
        return;
    }
    auto *chips = new QWidget;
    auto *flow = new ChipFlowLayout(chips);
    // With more room the chips go into a flow layout instead of a scrolling line.
    for (const QString &name : deviceNames)
        flow->addWidget(deviceChip(name, false));
    row->addWidget(chips, 1);
}

} // namespace orvel
