/*
 * Offers a column count through a button's menu, with a dialog for counts typed by hand. The menu
 * is filled anew each time it opens, and both ways of choosing end in _propose, which hands the
 * choice to the owner's callback. The picker never changes its own count on a choice: the owner
 * has to call setCount, or the label keeps the old number. The dialog checks the typed text itself
 * and closes with a result only when the count is accepted.
 */
#include "features/shared/document/columns/creator_column_count_picker.h"

#include "core/errors/errors.h"
#include "domain/models/creator/templates/creator_column_rules.h"
#include "features/shared/document/text_styles.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kMenuCounts = 6;
constexpr int kDividerHeight = 16;
constexpr int kDialogContentWidth = 360;
constexpr int kNoteGap = 12;
// What the dialog leaves free of its window's height for its title and actions.
constexpr int kWindowMargin = 160;

QString columnsLabel(int count) { return QString::number(count) + u" sütun"_s; }

// A blank band of the menu's divider height with the line through its middle.
QWidgetAction *menuDivider(QMenu *menu)
{
    // The menu owns the action, so clearing the menu before the next fill also deletes it,
    // together with the band it takes over below.
    auto *action = new QWidgetAction(menu);
    auto *band = new QWidget;
    band->setFixedHeight(kDividerHeight);
    auto *line = new QFrame(band);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    auto *layout = new QVBoxLayout(band);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line, 0, Qt::AlignVCenter);
    action->setDefaultWidget(band);
    // Disabled, so the divider cannot be triggered and be read as a choice with no count.
    action->setEnabled(false);
    return action;
}

class ColumnCountDialog : public QDialog {
public:
    ColumnCountDialog(QWidget *root, int initialCount, DialogPop<int> pop)
        : QDialog(root), _pop(std::move(pop)), _field(new QLineEdit), _error(new QLabel)
    {
        setObjectName(u"creator-column-count-dialog"_s);
        const QString title = u"Sütun sayısını belirle"_s;
        setWindowTitle(title);
        auto *heading = new QLabel(title);
        QFont large = heading->font();
        large.setPixelSize(20);
        heading->setFont(large);

        auto *caption = new QLabel(u"Sütun sayısı"_s);
        caption->setBuddy(_field);
        _field->setObjectName(u"creator-column-count-input"_s);
        _field->setAccessibleName(u"Sütun sayısı"_s);
        _field->setInputMethodHints(Qt::ImhDigitsOnly);
        // The pattern keeps out signs and letters but lets empty text through, so Enter in an
        // empty field still reaches _apply and shows the message there.
        _field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), _field));
        _field->setText(QString::number(initialCount));
        _field->selectAll();
        connect(_field, &QLineEdit::returnPressed, this, [this] { _apply(); });
        prepareDialogErrorLine(*_error, u"creator-column-count-error"_s, palette());

        auto *note = new QLabel(u"Dolu sütunlar azaltma sırasında silinmez veya birleştirilmez."_s);
        note->setObjectName(u"creator-column-count-note"_s);
        note->setWordWrap(true);
        note->setFont(smallBodyFont(note->font()));

        auto *content = new QWidget;
        content->setFixedWidth(kDialogContentWidth);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(caption);
        column->addWidget(_field);
        column->addWidget(_error);
        // The layout's own spacing of 6 counts towards the gap, so 6 more are added to reach 12.
        column->addSpacing(kNoteGap - column->spacing());
        column->addWidget(note);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        scroll->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        scroll->setMinimumWidth(kDialogContentWidth);
        _scroll = scroll;
        _content = content;
        _root = root;

        auto *cancel = new QPushButton(u"Vazgeç"_s);
        cancel->setObjectName(u"creator-column-count-cancel"_s);
        styleTextDialogAction(*cancel);
        auto *apply = new QPushButton(u"Uygula"_s);
        apply->setObjectName(u"creator-column-count-apply"_s);
        styleFilledDialogAction(*apply, false);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(apply, &QPushButton::clicked, this, [this] { _apply(); });

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 16);
        outer->setSpacing(16);
        outer->addWidget(heading);
        outer->addWidget(scroll, 1);
        outer->addLayout(dialogActionRow({cancel, apply}));
        // Needs the scroll area, content and root pointers, so it comes after they are set.
        _fitContent();
        _field->setFocus();
    }

private:
    void _apply()
    {
        bool parsed = false;
        // Parsed as 64 bits, so a number too large for an int still reaches the limit check. Empty
        // text and numbers beyond 64 bits fail to parse and get the same message as 0.
        const qint64 count = _field->text().trimmed().toLongLong(&parsed);
        if (!parsed || count <= 0)
            return _showError(u"Pozitif bir tam sayı girin."_s);
        try {
            // Refuses by throwing ArgumentError. It has to run before the cast to int below, which
            // relies on the count being within the limit.
            validateCreatorColumnCount(count);
        } catch (const ArgumentError &) {
            return _showError(u"Bu sayı düzenin 1 MiB sınırını aşıyor."_s);
        }
        _pop(int(count));
    }
    void _showError(const QString &message)
    {
        _error->setText(message);
        _error->show();
        // The shown error line makes the content taller, so the height is worked out again.
        _fitContent();
    }
    // The content scrolls only when the window is too low to show all of it.
    void _fitContent()
    {
        // With a window 600 high, 440 remain: content of 200 gets 200, content of 500 gets 440 and
        // scrolls. A window of 100 would give -60, which is raised to 0, because std::clamp needs
        // an upper bound not below the lower one. Without a root the content gets its full height.
        const int available = _root ? _root->height() - kWindowMargin : _content->sizeHint().height();
        _scroll->setMinimumHeight(std::clamp(_content->sizeHint().height(), 0, std::max(available, 0)));
        adjustSize();
    }

    DialogPop<int> _pop;
    QLineEdit *_field;
    QLabel *_error;
    QScrollArea *_scroll = nullptr;
    QWidget *_content = nullptr;
    QWidget *_root = nullptr;
};

} // namespace

CreatorColumnCountPicker::CreatorColumnCountPicker(int count, std::function<void(int)> onChanged, QWidget *parent)
    : QToolButton(parent), _count(count), _onChanged(std::move(onChanged)), _menu(new QMenu(this))
{
    setObjectName(u"creator-column-count"_s);
    setToolTip(u"Sütun sayısı"_s);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMenu(_menu);
    // The label carries its own "▾".
    setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    connect(_menu, &QMenu::aboutToShow, this, [this] { _fillMenu(); });
    // Each selectable action carries its count, or the custom marker, as data, so one handler
    // serves them all.
    connect(_menu, &QMenu::triggered, this, [this](QAction *action) { choose(action->data().toInt()); });
    setCount(count);
}

void CreatorColumnCountPicker::setCount(int count)
{
    _count = count;
    setText(QString::number(count) + u" sütun ▾"_s);
}

void CreatorColumnCountPicker::_fillMenu()
{
    _menu->clear();
    for (int value = 1; value <= kMenuCounts; ++value)
        _menu->addAction(columnsLabel(value))->setData(value);
    // A current count above 6 gets its own entry: with 8 columns the menu lists 1 to 6, then 8.
    if (_count > kMenuCounts)
        _menu->addAction(columnsLabel(_count))->setData(_count);
    _menu->addAction(menuDivider(_menu));
    _menu->addAction(u"Sayı belirle…"_s)->setData(kCustomCount);
}

void CreatorColumnCountPicker::choose(int value)
{
    if (!isEnabled())
        return;
    // The count at the moment of choosing is noted, so that _propose can tell whether the owner
    // changed it before the answer came.
    const int noted = _count;
    if (value != kCustomCount)
        return _propose(noted, value);
    // The answer comes later through the callback, when the picker may already be deleted, hence
    // the guarded pointer. A dialog closed without a result proposes nothing.
    showCreatorColumnCountDialog(this, noted, [picker = QPointer(this), noted](std::optional<int> result) {
        if (picker && result)
            picker->_propose(noted, *result);
    });
}

// Calls the owner only for a real change: choosing 3 while 3 is set does nothing. A choice from
// the menu passes through the same tests as one from the dialog.
void CreatorColumnCountPicker::_propose(int noted, int choice)
{
    // The owner may have changed the count or disabled the picker while the dialog was open.
    if (isVisible() && isEnabled() && _count == noted && choice > 0 && choice != noted && _onChanged)
        _onChanged(choice);
}

// The answer arrives through `onResult`, not through the returned dialog pointer. The initial
// count is captured by value, so the builder does not depend on the caller's variable.
QDialog *showCreatorColumnCountDialog(QWidget *context, int initialCount, std::function<void(std::optional<int>)> onResult)
{
    return showOrvelDialog<int>(
        context, [initialCount](QWidget *root, DialogPop<int> pop) {
            return new ColumnCountDialog(root, initialCount, std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
