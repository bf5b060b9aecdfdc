/*
 * Draws collaborations as fixed-height rows with an icon, a title, smaller lines below and a menu
 * button, and routes clicks on them. The model holds the prepared rows; the delegate reads them
 * straight from it by row number, while data() serves the key, lines, title and accessible text by
 * role. The factory at the end joins model, delegate and callbacks and gives the model to the
 * view.
 */
#include "features/creator/collaborations/creator_collaboration_list.h"

#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kRowHeight = 64;
constexpr int kIconSize = 24;
constexpr int kButtonSize = 34;
// Three lines take 51 of the 64 pixels of a row; a fourth would need 68 and spill over.
constexpr int kLineHeight = 17;

class CreatorCollaborationDelegate : public FittedListDelegate {
public:
    explicit CreatorCollaborationDelegate(CreatorCollaborationModel *model) : _model(model) {}

    int rowHeight() const override { return kRowHeight; }

    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        // QRect::right() is the last pixel inside, hence the + 1. For a row 400 wide and 64 high
        // at the origin, the button starts at x 366, y 15 and leaves 15 pixels above and below.
        return {QRect(row.right() - kButtonSize + 1, row.center().y() - kButtonSize / 2 + 1, kButtonSize, kButtonSize)};
    }

    QString buttonToolTip(int, const QModelIndex &) const override { return u"İş birliği işlemleri"_s; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CreatorCollaborationRow &entry = _model->row(index.row());
        const ThemeColors &colors = OrvelTheme::of(option.palette).colors();
        const QRect row = option.rect;
        painter->save();
        const QRect icon(row.left(), row.center().y() - kIconSize / 2, kIconSize, kIconSize);
        painter->drawPixmap(icon, orvelIconPixmap(OrvelIcon::handshake, OrvelTheme::primary(), kIconSize));
        const QRect menu = buttonRects(row, index).front();
        // Trimming 7 pixels per side of the 34 pixel button leaves the 20 pixels the icon is
        // rendered at.
        painter->drawPixmap(menu.adjusted(7, 7, -7, -7),
                            orvelIconPixmap(OrvelIcon::more, option.palette.color(QPalette::ButtonText), 20));
        const int left = icon.right() + 16;
        const int width = menu.left() - 8 - left;
        const int lines = int(entry.lines.size()) + 1;
        // Centres the text block as a whole. In a 64 pixel row at the origin, three lines start at
        // 31 - 25 = 6 and a lone title at 23.
        int top = row.center().y() - lines * kLineHeight / 2;
        const QFontMetrics metrics(option.font);
        painter->setFont(option.font);
        painter->setPen(colors.text);
        painter->drawText(QRect(left, top, width, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(entry.collaboration.title(), Qt::ElideRight, width));
        const QFont small = smallBodyFont(option.font);
        painter->setFont(small);
        painter->setPen(colors.mutedText);
        for (const QString &line : entry.lines) {
            top += kLineHeight;
            painter->drawText(QRect(left, top, width, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(small).elidedText(line, Qt::ElideRight, width));
        }
        painter->restore();
    }

private:
    CreatorCollaborationModel *_model;
};

} // namespace

void CreatorCollaborationModel::setRows(std::vector<CreatorCollaborationRow> rows)
{
    // The reset brackets the swap, so views drop indexes into the old rows.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int CreatorCollaborationModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant CreatorCollaborationModel::data(const QModelIndex &index, int role) const
{
    // Stale or foreign indexes give an empty value here, whereas row() does no range check.
    if (!index.isValid() || index.row() >= int(_rows.size()))
        return {};
    const CreatorCollaborationRow &entry = _rows[std::size_t(index.row())];
    if (role == keyRole)
        return u"creator-collaboration-"_s + QString::number(entry.collaboration.id().value_or(0));
    if (role == linesRole)
        return entry.lines;
    if (role == Qt::DisplayRole)
        return entry.collaboration.title();
    if (role == Qt::AccessibleTextRole)
        return (QStringList{entry.collaboration.title()} + entry.lines).join(u", "_s);
    return {};
}

FittedListView *createCreatorCollaborationList(CreatorCollaborationModel *model,
                                               std::function<void(const CreatorCollaboration &)> open,
                                               std::function<void(const CreatorCollaboration &, QPoint)> menu)
{
    auto *list = new FittedListView(
        new CreatorCollaborationDelegate(model), [model, open, menu](int row, int button, QPoint globalPosition) {
            // Copied on purpose: a callback that calls setRows would leave a reference into the
            // old rows dangling.
            const CreatorCollaboration collaboration = model->row(row).collaboration;
            if (button == 0)
                menu(collaboration, globalPosition);
            else
                open(collaboration);
        });
    list->setModel(model);
    // The list now owns the model and deletes it with itself, so the model must be on the heap and
    // not be deleted elsewhere while the list lives.
    model->setParent(list);
    return list;
}

} // namespace orvel
