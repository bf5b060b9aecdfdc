/*
 * Builds the card of one creator device: a header with its name, idea count and buttons, over a
 * body that lists its active ideas and has a field for adding another. The card changes no data
 * itself; each click or entered title goes out through _actions with the idea or text concerned.
 * The constructor builds everything and ends in _setExpanded, which also serves the expand button
 * and keeps body, icon and tooltip in step. Callbacks other than expandedChanged are called
 * without a check, so the caller has to set them.
 */
#include "features/creator/inventory/creator_device_card.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/creation/creator_inline_idea_field.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "features/shared/document/text_styles.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kIdeaRowHeight = 52;
constexpr int kIdeaButton = 34;
constexpr int kIdeaIndent = 40;

// Holds the ideas given at construction and has no way to replace them, so changed ideas need a
// new model. It serves both the delegate and the click handler, which read ideas by row through
// idea() without a range check there.
class DeviceIdeaModel : public QAbstractListModel {
public:
    DeviceIdeaModel(std::vector<CreatorContentIdea> ideas, QObject *parent)
        : QAbstractListModel(parent), _ideas(std::move(ideas))
    {
    }
    const CreatorContentIdea &idea(int row) const { return _ideas[std::size_t(row)]; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_ideas.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const CreatorContentIdea &shown = idea(index.row());
        // The key of a row, such as "creator-device-idea-12"; an idea without an id gets 0.
        if (role == Qt::UserRole + 1)
            return u"creator-device-idea-"_s + QString::number(shown.id().value_or(0));
        if (role == Qt::DisplayRole)
            return shown.title() + u" · "_s + shown.productionLabel();
        return {};
    }

private:
    std::vector<CreatorContentIdea> _ideas;
};

// Button 0 toggles the critical flag, button 1 finishes the idea.
class DeviceIdeaDelegate : public FittedListDelegate {
public:
    explicit DeviceIdeaDelegate(DeviceIdeaModel *model) : _model(model) {}

    int rowHeight() const override { return kIdeaRowHeight; }
    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        // Order in the vector is the button number. The two buttons touch: button 0 starts at
        // right - 78 and button 1 at right - 44.
        const int top = row.center().y() - kIdeaButton / 2;
        return {QRect(row.right() - 10 - 2 * kIdeaButton, top, kIdeaButton, kIdeaButton),
                QRect(row.right() - 10 - kIdeaButton, top, kIdeaButton, kIdeaButton)};
    }
    QString buttonToolTip(int button, const QModelIndex &index) const override
    {
        // The finish text is fixed, while that of button 0 depends on the idea's current flag and
        // so has to read the model.
        if (button == 1)
            return u"İçerik fikrini tamamla"_s;
        return _model->idea(index.row()).isCritical() ? u"Kritik işaretini kaldır"_s : u"Kritik olarak işaretle"_s;
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CreatorContentIdea &idea = _model->idea(index.row());
        const OrvelTheme &theme = OrvelTheme::of(option.palette);
        const QRect row = option.rect;
        const std::vector<QRect> buttons = buttonRects(row, index);
        painter->save();
        // Text runs from the indent to 8 pixels before the first button. In a row from 0 to 399
        // that button starts at 321, so the width is 321 - 8 - 40 = 273. A row too narrow for any
        // text gives 0.
        const int width = std::max(0, buttons.front().left() - 8 - row.left() - kIdeaIndent);
        const QFont title = smallTitleFont(option.font);
        painter->setFont(title);
        painter->setPen(theme.colors().text);
        painter->drawText(QRect(row.left() + kIdeaIndent, row.top() + 6, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(title).elidedText(idea.title(), Qt::ElideRight, width));
        painter->setFont(smallBodyFont(option.font));
        painter->setPen(theme.colors().mutedText);
        painter->drawText(QRect(row.left() + kIdeaIndent, row.top() + 27, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                          idea.productionLabel());
        // 8 pixels off each side of the 34 pixel button leave 18, the icon size asked for.
        painter->drawPixmap(buttons[0].adjusted(8, 8, -8, -8),
                            orvelIconPixmap(OrvelIcon::warning, idea.isCritical() ? theme.error() : theme.colors().mutedText, 18));
        painter->drawPixmap(buttons[1].adjusted(8, 8, -8, -8),
                            orvelIconPixmap(OrvelIcon::taskAlt, option.palette.color(QPalette::ButtonText), 18));
        painter->restore();
    }

private:
    DeviceIdeaModel *_model;
};

QString subtitleFor(std::size_t count)
{
    return count == 0 ? u"Henüz aktif içerik fikri yok"_s : QString::number(count) + u" aktif içerik fikri"_s;
}

} // namespace

CreatorDeviceCard::CreatorDeviceCard(const CreatorDevice &device, std::vector<CreatorContentIdea> activeIdeas, bool dense,
                                     bool expanded, Actions actions, QWidget *parent)
    : DashboardCard(parent), _actions(std::move(actions)), _expanded(expanded)
{
    // Every named child of the card derives its object name from this key, so "creator-device-7"
    // has "creator-device-7-expand". A device without an id uses 0.
    const QString key = u"creator-device-"_s + QString::number(device.id().value_or(0));
    setObjectName(key);
    auto *icon = new OrvelIconLabel(OrvelIcon::inventory, ThemeInk::accentText, 22);
    auto *name = new QLabel(device.name());
    name->setObjectName(key + u"-name"_s);
    name->setFont(smallTitleFont(name->font()));
    name->setMinimumWidth(40);
    // The count has to be read here, before activeIdeas is moved into the model further down.
    auto *subtitle = new QLabel(subtitleFor(activeIdeas.size()));
    subtitle->setObjectName(key + u"-subtitle"_s);
    subtitle->setFont(smallBodyFont(subtitle->font()));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(subtitle);

    // Starts without a tooltip; _setExpanded gives it the right icon and text at the end of the
    // constructor.
    _expand = new OrvelIconButton(OrvelIcon::expandMore, {});
    _expand->setObjectName(key + u"-expand"_s);
    connect(_expand, &QToolButton::clicked, this, [this] { _setExpanded(!_expanded); });
    auto *link = new OrvelIconButton(OrvelIcon::share, u"Mevcut fikri bağla"_s);
    link->setObjectName(key + u"-link"_s);
    connect(link, &QToolButton::clicked, this, [this] { _actions.link(); });
    QWidget *add = nullptr;
    // A dense card shows a bare icon with a tooltip, a wide one a button with a label. Both run
    // detailedAdd and get the same object name below, so code that looks the button up by name
    // need not know the layout.
    if (dense) {
        add = new OrvelIconButton(OrvelIcon::lightBulb, u"Detaylı içerik fikri ekle"_s);
        connect(static_cast<OrvelIconButton *>(add), &QToolButton::clicked, this, [this] { _actions.detailedAdd(); });
    } else {
        auto *button = new QPushButton(orvelIcon(OrvelIcon::lightBulb, palette().color(QPalette::ButtonText)), u"Detaylı ekle"_s);
        connect(button, &QPushButton::clicked, this, [this] { _actions.detailedAdd(); });
        add = button;
    }
    add->setObjectName(key + u"-detailed-add"_s);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    // The expand button comes last in a dense card and first of the three in a wide one.
    if (dense) {
        header->addWidget(link);
        header->addWidget(add);
        header->addWidget(_expand);
    } else {
        header->addWidget(_expand);
        header->addWidget(link);
        header->addWidget(add);
    }

    _body = new QWidget;
    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    // Being a child of _body, the model is destroyed together with it. The move empties
    // activeIdeas, so nothing after this line may read it.
    auto *model = new DeviceIdeaModel(std::move(activeIdeas), _body);
    auto *list = new FittedListView(new DeviceIdeaDelegate(model), [this, model](int row, int button, QPoint) {
        if (row < 0 || row >= model->rowCount())
            return;
        // A copy, so the idea passed on stays valid even if the action leads to the model being
        // replaced or destroyed.
        const CreatorContentIdea idea = model->idea(row);
        // -1 stands for the row itself, 0 and 1 for the buttons in the order of buttonRects.
        if (button == -1)
            _actions.open(idea);
        else if (button == 0)
            _actions.toggleCritical(idea);
        else if (button == 1)
            _actions.finish(idea);
    });
    list->setModel(model);
    list->setObjectName(key + u"-ideas"_s);
    body->addWidget(list);
    auto *field = new CreatorInlineIdeaField(key + u"-quick-add"_s, u"Bu kayda fikir ekle · Enter'a bas"_s,
                                             [this](const QString &title) { _actions.quickAdd(title); });
    auto *fieldRow = new QHBoxLayout;
    // The same indent as the idea texts above, so the field lines up with them.
    fieldRow->setContentsMargins(kIdeaIndent, 0, 0, 0);
    fieldRow->addWidget(field);
    body->addLayout(fieldRow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 10, 10);
    column->setSpacing(8);
    column->addLayout(header);
    // This gives _body its parent and must come before _setExpanded: a widget without a parent
    // would open as a window of its own when made visible.
    column->addWidget(_body);
    // _expanded already holds this value from the initializer list, so the call sets up the body
    // and the button without reporting a change.
    _setExpanded(expanded);
}

QAbstractItemView *CreatorDeviceCard::ideaList() const
{
    // Null while the card is collapsed, even though the list still exists, so callers have to test
    // the result.
    return _expanded ? _body->findChild<QAbstractItemView *>() : nullptr;
}

void CreatorDeviceCard::_setExpanded(bool expanded)
{
    // Compared before _expanded is overwritten; afterwards the difference would be lost.
    const bool changed = expanded != _expanded;
    _expanded = expanded;
    _body->setVisible(expanded);
    _expand->setIconKind(expanded ? OrvelIcon::expandLess : OrvelIcon::expandMore);
    _expand->setToolTip(expanded ? u"Kayıt fikirlerini daralt"_s : u"Kayıt fikirlerini genişlet"_s);
    // The callback comes last, when body, icon and tooltip already show the new state, and it runs
    // only for a real change.
    if (changed && _actions.expandedChanged)
        _actions.expandedChanged(expanded);
}

} // namespace orvel
