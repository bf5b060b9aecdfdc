/*
 * Shows the amounts of one entry type by category in a card that folds, and offers a dialog that
 * asks for a new category name. setContent turns its input into model rows, then _showState picks
 * the body part that fits. The delegate paints straight from the model's rows and tells the list
 * where the edit button lies; a click there passes the row's name to the rename callback. The
 * model also measures one column width for all rows, so the amounts line up. No category is
 * changed here: the dialog only hands its result to a callback.
 */
#include "features/budget/budget_category_section.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "core/utils/text.h"
#include "domain/models/money.h"
#include "features/budget/budget_look.h"
#include "features/budget/budget_month.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "features/shared/document/text_styles.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {

// Holds the rows, which are replaced as a whole, together with the column width measured from
// them. The delegate reads rows() directly, while data() serves only the row key and the name.
class BudgetCategoryRowModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<BudgetCategoryRowData> rows)
    {
        // Equal rows cause no reset, so the view is left undisturbed, and the cached width still
        // holds because it depends only on the rows and the font.
        if (rows == _rows)
            return;
        beginResetModel();
        _rows = std::move(rows);
        // The width belongs to the old rows, so it has to go before endResetModel tells the view,
        // which may then ask for it again.
        _amountWidth.reset();
        endResetModel();
    }
    const std::vector<BudgetCategoryRowData> &rows() const { return _rows; }

    // The width of the month's and the year's column in every row: the widest figure or
    // label of the section, so no total loses a digit, and at least the usual width.
    int amountWidth(const QFont &base) const
    {
        // paint asks for this width for each row it draws; without the cache, every painted row
        // would measure the figures of all rows again.
        if (_amountWidth && _amountWidth->first == base)
            return _amountWidth->second;
        const QFontMetrics figures(budgetCategoryFigureFont(base));
        const QFontMetrics labels(smallBodyFont(base));
        // Starts from the minimum and the two labels, then grows with the figures. If the widest
        // text is 96 pixels, both columns stay at 110; if it is 134, both become 134.
        int width = std::max({kAmountWidth, labels.horizontalAdvance(u"Bu ay"_s), labels.horizontalAdvance(u"Bu yıl"_s)});
        for (const BudgetCategoryRowData &row : _rows)
            width = std::max({width, figures.horizontalAdvance(formatBudgetMinorUnits(row.monthMinor)),
                              figures.horizontalAdvance(formatBudgetMinorUnits(row.yearMinor))});
        _amountWidth.emplace(base, width);
        return width;
    }

    // The list is flat, so a valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(_rows.size()))
            return {};
        const BudgetCategoryRowData &row = _rows[std::size_t(index.row())];
        if (role == keyRole)
            return u"budget-category-row-"_s + row.name;
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return row.name;
        return {};
    }

private:
    static constexpr int kAmountWidth = 110;

    std::vector<BudgetCategoryRowData> _rows;
    // Mutable because the const amountWidth fills it on demand. Empty means not measured since the
    // rows last changed; the font is kept to notice when another one is asked for.
    mutable std::optional<std::pair<QFont, int>> _amountWidth;
};

namespace {

constexpr int kSectionRowHeight = 56;
constexpr int kSectionInset = 16;
constexpr int kSectionIconSize = 20;
constexpr int kSectionButtonSize = 34;

// Paints one row and defines its edit button. Both take the button's place from _slot, so the
// drawn icon and the area that reacts to clicks cannot drift apart.
class BudgetCategoryRowDelegate : public FittedListDelegate {
public:
    BudgetCategoryRowDelegate(BudgetCategoryRowModel *model, BudgetEntryType type) : _model(model), _type(type) {}

    int rowHeight() const override { return kSectionRowHeight; }

    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &index) const override
    {
        // A row that cannot be renamed reports no rectangle and so offers no button. The index
        // must belong to the current rows, since the vector access is unchecked.
        if (!_model->rows()[std::size_t(index.row())].renamable)
            return {};
        return {_slot(row)};
    }

    QString buttonToolTip(int, const QModelIndex &) const override { return u"Kategoriyi düzenle"_s; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const BudgetCategoryRowData &data = _model->rows()[std::size_t(index.row())];
        const ThemeColors &colors = OrvelTheme::of(option.palette).colors();
        const QColor accent = OrvelTheme::of(option.palette)
                                  .asText(_type == BudgetEntryType::income ? OrvelTheme::primary()
                                                                           : budgetErrorColor(option.palette));
        const QRect row = option.rect;
        painter->save();
        // The last row gets no line, so lines appear only between rows.
        if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(row.left() + kSectionInset, row.bottom(), row.right() - kSectionInset, row.bottom());
        }
        // The + 1 makes up for QRect::center rounding down. In a row from 0 to 55 the centre is
        // 27, so the icon covers 18 to 37 with 18 pixels free above and below.
        const QRect icon(row.left() + kSectionInset, row.center().y() - kSectionIconSize / 2 + 1, kSectionIconSize, kSectionIconSize);
        painter->drawPixmap(icon, orvelIconPixmap(OrvelIcon::label, OrvelTheme::primary(), kSectionIconSize));
        // The slot is kept free even when no icon is drawn in it, so the amount columns stay
        // aligned across all rows.
        const QRect slot = _slot(row);
        if (data.renamable)
            painter->drawPixmap(slot.adjusted(7, 7, -7, -7),
                                orvelIconPixmap(OrvelIcon::edit, option.palette.color(QPalette::ButtonText), kSectionIconSize));
        // The columns are placed from the right edge leftwards and the name gets what remains. In
        // a row 600 wide with 110 pixel columns, the slot starts at 550, the year at 432 and the
        // month at 314, and the name runs from 48 for 258 pixels. The std::max keeps the name's
        // width from going negative in a narrow row.
        const int amountWidth = _model->amountWidth(option.font);
        const QRect year(slot.left() - 8 - amountWidth, row.top(), amountWidth, row.height());
        const QRect month(year.left() - 8 - amountWidth, row.top(), amountWidth, row.height());
        _amount(*painter, month, u"Bu ay"_s, data.monthMinor, accent, option.font, colors);
        _amount(*painter, year, u"Bu yıl"_s, data.yearMinor, accent, option.font, colors);
        const QRect name(icon.right() + 13, row.top(), std::max(0, month.left() - icon.right() - 21), row.height());
        painter->setFont(option.font);
        painter->setPen(colors.text);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(data.name, Qt::ElideRight, name.width()));
        painter->restore();
    }

private:
    static QRect _slot(const QRect &row)
    {
        return QRect(row.right() - kSectionInset - kSectionButtonSize + 1, row.center().y() - kSectionButtonSize / 2 + 1, kSectionButtonSize,
                     kSectionButtonSize);
    }

    static void _amount(QPainter &painter, const QRect &block, const QString &label, qint64 amount, const QColor &accent,
                        const QFont &base, const ThemeColors &colors)
    {
        // Splits the block around its middle: with a height of 56 the label ends at 26 and the
        // amount starts at 29, so each gets 27 pixels. Aligning them to the bottom and the top
        // brings the two lines together.
        const int middle = block.center().y() + 1;
        painter.setFont(smallBodyFont(base));
        painter.setPen(colors.mutedText);
        painter.drawText(QRect(block.left(), block.top(), block.width(), middle - block.top() - 1),
                         Qt::AlignRight | Qt::AlignBottom, label);
        painter.setFont(budgetCategoryFigureFont(base));
        painter.setPen(accent);
        painter.drawText(QRect(block.left(), middle + 1, block.width(), block.bottom() - middle),
                         Qt::AlignRight | Qt::AlignTop, formatBudgetMinorUnits(amount));
    }

    BudgetCategoryRowModel *_model;
    BudgetEntryType _type;
};

// The header's labels lie on top of its button; letting mouse events through makes the whole
// header one click target. Returning the same pointer allows use inside the constructor's
// initializer list.
template <typename Label> Label *passPointerThrough(Label *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

BudgetCategorySection::BudgetCategorySection(BudgetEntryType type, std::function<void(const QString &)> rename,
                                             std::function<void(bool)> toggled, QWidget *parent)
    : DashboardCard(parent), _type(type), _toggled(std::move(toggled)), _header(new QPushButton),
      _subtitle(passPointerThrough(new QLabel)), _arrow(passPointerThrough(new OrvelIconLabel(OrvelIcon::expandMore, ThemeInk::text, 20))), _body(new QWidget),
      _progress(new QWidget), _error(new QLabel), _empty(new QLabel), _model(new BudgetCategoryRowModel(this))
{
    const bool income = type == BudgetEntryType::income;
    const QString key = income ? u"budget-category-income"_s : u"budget-category-expense"_s;
    setObjectName(key);
    _header->setObjectName(key + u"-header"_s);
    _header->setFlat(true);
    _header->setStyleSheet(u"QPushButton { border: none; text-align: left; }"_s);
    _header->setMinimumHeight(60);
    auto *title = passPointerThrough(new QLabel(income ? u"Kategori gelirleri"_s : u"Kategori giderleri"_s));
    title->setFont(smallTitleFont(title->font()));
    _subtitle->setObjectName(key + u"-subtitle"_s);
    _subtitle->setFont(smallBodyFont(_subtitle->font()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(_subtitle);
    auto *headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(_arrow);
    // Only a click reports to the callback, and only after the new state is set. Other calls of
    // setExpanded stay silent, including the one that ends this constructor.
    connect(_header, &QPushButton::clicked, this, [this] {
        setExpanded(!_expanded);
        if (_toggled)
            _toggled(_expanded);
    });

    (new QVBoxLayout(_progress))->addWidget(new BusyCircle(24, 2), 0, Qt::AlignCenter);
    _error->setObjectName(key + u"-error"_s);
    _error->setText(income ? u"Kategori gelirleri yüklenemedi."_s : u"Kategori giderleri yüklenemedi."_s);
    setBudgetTextColor(_error, budgetErrorColor(palette()));
    _empty->setObjectName(key + u"-empty"_s);
    _empty->setText(income ? u"Bu yıl kategori geliri yok."_s : u"Bu yıl kategori gideri yok."_s);
    // Button 0 is the single rectangle that buttonRects returns. The name is looked up at the time
    // of the click, so it comes from the rows the model holds then. `rename` must hold a function,
    // as calling an empty std::function throws.
    _rows = new FittedListView(new BudgetCategoryRowDelegate(_model, type), [this, rename](int row, int button, QPoint) {
        if (button == 0)
            rename(_model->rows()[std::size_t(row)].name);
    });
    _rows->setModel(_model);
    _rows->setObjectName(key + u"-rows"_s);
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 6);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(budgetDivider());
    // All four parts sit in the same column, and hidden widgets take no room in a layout, so the
    // visible one fills the body.
    for (QWidget *part : {_progress, static_cast<QWidget *>(_error), static_cast<QWidget *>(_empty),
                          static_cast<QWidget *>(_rows)}) {
        bodyColumn->addWidget(part);
    }
    _error->setContentsMargins(16, 12, 16, 12);
    _empty->setContentsMargins(16, 12, 16, 12);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_body);
    setExpanded(true);
}

void BudgetCategorySection::setContent(const Content &content)
{
    _content = content;
    _subtitle->setText(formatBudgetMonth(content.selected) + u" · aylık ve yıllık"_s);
    // Rows are emptied during a load or after a failure, so shownRows never returns outdated ones.
    // The model must be filled before _showState, which reads it to choose between the list and
    // the empty text.
    _model->setRows(content.loading || content.failed ? std::vector<BudgetCategoryRowData>{}
                                                      : budgetCategoryRows(content.names, content.totals));
    _showState();
}

const std::vector<BudgetCategoryRowData> &BudgetCategorySection::shownRows() const { return _model->rows(); }

int BudgetCategorySection::amountWidth() const { return _model->amountWidth(_rows->font()); }

// Used both to measure the amounts and to paint them; with two different fonts the measured width
// could be too small for the digits.
QFont budgetCategoryFigureFont(const QFont &base)
{
    QFont figure = smallTitleFont(base);
    figure.setWeight(QFont::Bold);
    return figure;
}

void BudgetCategorySection::setExpanded(bool expanded)
{
    _expanded = expanded;
    _arrow->setIcon(expanded ? OrvelIcon::expandLess : OrvelIcon::expandMore, ThemeInk::text);
    _body->setVisible(expanded);
}

// Exactly one part is visible after this: loading wins over a failure, and a failure wins over the
// rows. If both flags are set, only the circle shows.
void BudgetCategorySection::_showState()
{
    _progress->setVisible(_content.loading);
    _error->setVisible(!_content.loading && _content.failed);
    const bool rows = !_content.loading && !_content.failed && !_model->rows().empty();
    _rows->setVisible(rows);
    _empty->setVisible(!_content.loading && !_content.failed && !rows);
}

void showBudgetCategoryRenameDialog(QWidget *context, const QString &current,
                                    std::function<void(std::optional<QString>)> onResult)
{
    // `current` is captured by value, so the builder does not depend on the caller's string.
    const auto build = [current](QWidget *root, DialogPop<QString> pop) -> QDialog * {
        auto *dialog = new AlertDialog(root, u"Kategoriyi yeniden adlandır"_s, u"Vazgeç"_s, u"Kaydet"_s);
        dialog->setObjectName(u"budget-category-rename"_s);
        auto *text = new QLabel(u"Bu ad, kategoriye bağlı tüm bütçe kayıtları ve aboneliklerde güncellenir."_s);
        text->setWordWrap(true);
        auto *caption = new QLabel(u"Kategori adı"_s);
        caption->setFont(smallBodyFont(caption->font()));
        auto *field = new QLineEdit(current);
        field->setObjectName(u"budget-category-rename-field"_s);
        field->addAction(orvelIcon(OrvelIcon::label, field->palette().color(QPalette::PlaceholderText)),
                         QLineEdit::LeadingPosition);
        field->selectAll();
        dialog->content()->addWidget(text);
        dialog->content()->addWidget(caption);
        dialog->content()->addWidget(field);
        dialog->cancelButton()->setObjectName(u"budget-category-rename-cancel"_s);
        dialog->confirmButton()->setObjectName(u"budget-category-rename-save"_s);
        // A name that is empty after trimming is ignored and no result is given, while "  Market "
        // is handed on as "Market". An unchanged name is passed on as well, so the receiver has to
        // cope with it.
        const auto submit = [field, pop] {
            const QString name = trimEcma(field->text());
            if (!name.isEmpty())
                pop(name);
        };
        QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, submit);
        QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
        QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
        // The zero timer delays the focus until control is back in the event loop, after the
        // dialog has been built. With the field as context, the call is dropped if the field is
        // destroyed first.
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
        return dialog;
    };
    showOrvelDialog<QString>(context, build, std::move(onResult));
}

} // namespace orvel
