/*
 * A bar with two buttons that mirrors one document controller and opens a dialog from each. A
 * single listener on the controller drives everything: it redraws the bar and then refills
 * whichever dialog has stored a refill callback. Column counts come from the shared metrics cache,
 * which a worker may fill first; selection counts are remembered here. The controller is held by
 * plain pointer, so the listener has to come off before the bar goes or turns to another
 * controller. Dialog and worker callbacks can outlive the bar and check a QPointer to it first.
 */
#include "features/shared/document/creator_editor_insights.h"

#include "editor/controller/editor_document_controller.h"
#include "features/shared/document/creator_editor_metrics_cache.h"
#include "features/shared/notifier_lifetime.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/widgets/scrolling_dialog_frame.h"
#include "features/shared/document/text_styles.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Data stored on each entry of the headings list: the level sets the delegate's indent and
// caption, and the row key is the value a click hands back.
constexpr int kHeadingLevelRole = Qt::UserRole + 1;
constexpr int kHeadingRowKeyRole = Qt::UserRole + 2;
constexpr int kHeadingKeyRole = Qt::UserRole + 3;

// Made without a parent; the layout of the bar takes it over when the button is added.
QToolButton *barButton(const QString &key)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setMinimumHeight(36);
    button->setFont(smallBodyFont(button->font()));
    button->setStyleSheet(u"QToolButton { padding: 4px 8px; }"_s);
    return button;
}

// A heading entry: its text in up to two lines, "Başlık N" below, indented by its level.
class HeadingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Levels 1, 2 and 3 start at 8, 24 and 40 px.
    static int indent(int level) { return (level - 1) * 16 + 8; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Room for two text lines and the caption whatever the text's length, so rows are equally
        // high. The 14 px cover the 5 px margins that paint() leaves above and below.
        return {option.rect.width(), option.fontMetrics.lineSpacing() * 3 + 14};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The style draws only the item's background and state; with the text left in, it would
        // show beneath the lines drawn by hand below.
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        const QRect area = option.rect.adjusted(indent(index.data(kHeadingLevelRole).toInt()), 5, -8, -5);
        const int line = option.fontMetrics.lineSpacing();
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled,
                                             QPalette::Text));
        // Two lines at most, the second cut with an ellipsis.
        const QString text = index.data(Qt::DisplayRole).toString();
        // The layout is never drawn. It only tells how many characters fit on the first line at
        // this width, so the break falls where Qt's own wrapping puts it.
        QTextLayout probe(text, option.font);
        probe.beginLayout();
        QTextLine first = probe.createLine();
        first.setLineWidth(area.width());
        probe.endLayout();
        const QString firstLine = text.left(first.textLength());
        // Empty when the first line took the whole text; the caption still goes on the third line.
        const QString rest = option.fontMetrics.elidedText(text.mid(first.textLength()), Qt::ElideRight, area.width());
        painter->drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft, firstLine);
        painter->drawText(QRect(area.left(), area.top() + line, area.width(), line), Qt::AlignLeft, rest);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(area.left(), area.top() + 2 * line, area.width(), line), Qt::AlignLeft,
                          u"Başlık "_s + QString::number(index.data(kHeadingLevelRole).toInt()));
        painter->restore();
    }
};

// A dialog of the bar: its title, a scrolling content and "Kapat".
QDialog *insightsDialog(QWidget *root, const QString &key, const QString &title, QWidget *content, int width)
{
    auto *dialog = new QDialog(root);
    dialog->setObjectName(key);
    content->setFixedWidth(width);
    auto *closeButton = new QPushButton(u"Kapat"_s);
    closeButton->setObjectName(key + u"-close"_s);
    styleTextDialogAction(*closeButton);
    // The button only rejects the dialog and pops no value, so closing the headings this way
    // chooses no row.
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    ScrollingDialogFrame(dialog, title, content, {closeButton}, {16, 24, 16, 24}).fit(root, width + 40);
    return dialog;
}

QString countLine(int value, const QString &unit) { return QString::number(value) + unit; }

} // namespace

CreatorEditorInsights::CreatorEditorInsights(EditorDocumentController &controller, QString label,
                                             std::function<void(int rowKey)> onGoToHeading,
                                             EditorSessionWorker countWorker, QWidget *parent)
    : QWidget(parent), _controller(&controller), _label(std::move(label)), _onGoToHeading(std::move(onGoToHeading)),
      _countWorker(std::move(countWorker))
{
    setObjectName(u"creator-editor-insights"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    _headings = barButton(u"creator-open-headings"_s);
    _headings->setText(u"Başlıklar"_s);
    _headings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _headings->setIconSize({18, 18});
    _headings->setIcon(orvelIcon(OrvelIcon::article, palette().color(QPalette::ButtonText)));
    connect(_headings, &QToolButton::clicked, this, [this] { _showHeadings(); });
    _counts = barButton(u"creator-open-counts"_s);
    _counts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _counts->setToolTip(u"Kelime ve karakter sayısı · "_s + _label);
    connect(_counts, &QToolButton::clicked, this, [this] { _showCounts(); });
    row->addWidget(_headings);
    row->addWidget(_counts, 1);
    // Both buttons must exist by now, since a refresh writes to them. The explicit refresh gives
    // the bar its first text without waiting for a change, and with a worker it may already start
    // a count.
    _listen();
    _refresh();
}

CreatorEditorInsights::~CreatorEditorInsights()
{
    // A disposed controller is not asked to remove the listener. The object itself must still
    // exist for this question, as the bar does not keep it alive.
    if (!_controller->isDisposed())
        _controller->removeListener(_listener);
}

void CreatorEditorInsights::setController(EditorDocumentController &controller)
{
    if (&controller == _controller)
        return;
    // The old controller must still be usable here. The removal comes before _listen(), which
    // overwrites the only copy of the listener's id.
    _controller->removeListener(_listener);
    _controller = &controller;
    _listen();
    _refresh();
}

void CreatorEditorInsights::_listen()
{
    // The lambda holds a bare `this`, which is why the destructor removes it. The two refill
    // callbacks are empty unless their dialog is open.
    _listener = _controller->addListener([this] {
        _refresh();
        if (_refreshCounts)
            _refreshCounts();
        if (_refreshHeadings)
            _refreshHeadings();
    });
}

EditorTextMetrics CreatorEditorInsights::columnCount() const
{
    // Counts at once on the calling thread if the cache is behind, even when the bar has a worker.
    // After a first count the cache recounts only the run of rows that changed.
    return CreatorEditorMetricsCache::instance().columnMetrics(*_controller);
}

std::optional<EditorTextMetrics> CreatorEditorInsights::selectionCount()
{
    const EditorTextSelection selection = _controller->value().selection;
    if (!selection.isValid() || selection.isCollapsed())
        return std::nullopt;
    const QString &text = _controller->value().text;
    // The selection's ends are held inside the text before cutting: with 10 characters, a
    // selection from 4 to 14 counts those from 4 to 10.
    const int start = std::clamp(selection.start(), 0, int(text.size()));
    const int end = std::clamp(selection.end(), 0, int(text.size()));
    const QString selected = text.mid(start, end - start);
    // Every controller notification comes through here, so the last result is kept for as long as
    // the selected text stays equal. The key is the text itself, so the result also holds after a
    // change of controller. The optional starts empty and differs from any string, so the metrics
    // are set before the first return.
    if (selected != _selectionText) {
        _selectionText = selected;
        _selectionMetrics = EditorTextMetrics::fromText(selected);
    }
    return _selectionMetrics;
}

std::optional<EditorTextMetrics> CreatorEditorInsights::_shownColumnCount()
{
    if (!_countWorker)
        return columnCount();
    // Once the cache holds rows for this controller, it brings them up to date itself and the
    // worker is not needed again.
    if (std::optional<EditorTextMetrics> known = CreatorEditorMetricsCache::instance().knownColumnMetrics(*_controller))
        return known;
    _countOnWorker();
    return std::nullopt;
}

void CreatorEditorInsights::_countOnWorker()
{
    // Marks this controller as being counted and reads the former mark in one step. Refreshes that
    // arrive during the count find their own controller and stop here, so typing does not pile up
    // jobs. Counting another controller replaces the mark.
    if (std::exchange(_counting, _controller) == _controller)
        return;
    // The rows are immutable: the worker counts the ones held now, and the cache counts the
    // rows an edit replaced meanwhile once they arrive.
    auto counted = std::make_shared<CreatorEditorMetricsCache::RowCounts>();
    EditorDocumentController *controller = _controller;
    // The first function touches only the captured row list and the shared result, never the bar
    // or the controller. The second picks the result up from the same shared object.
    _countWorker([rows = controller->rowList(), counted] { *counted = CreatorEditorMetricsCache::countRows(rows); },
                 [alive = QPointer(this), controller, lifetime = notifierLifetime(*controller), counted] {
                     // Dropped if the bar is gone or has since started counting another
                     // controller, whose mark must stay in place.
                     if (!alive || alive->_counting != controller)
                         return;
                     // Cleared before the lifetime check, so that an answer for a vanished
                     // controller does not leave the mark set and block a later count for a
                     // controller at the same address.
                     alive->_counting = nullptr;
                     // Until this check the pointer is only compared; it may be dereferenced only
                     // while the controller lives.
                     if (lifetime.expired())
                         return;
                     // The cache ignores this if it has counted the controller in the meantime.
                     // Otherwise it treats the counts as one revision behind and advances them to
                     // the current rows at the next query.
                     CreatorEditorMetricsCache::instance().adopt(*controller, std::move(*counted));
                     // The bar may show another controller whose count was already known and so
                     // never replaced the mark. The result is still worth keeping in the cache,
                     // but there is nothing to redraw.
                     if (alive->_controller == controller)
                         alive->_refresh();
                 });
}

void CreatorEditorInsights::_refresh()
{
    _headings->setEnabled(!_controller->compositionIsActive());
    const std::optional<EditorTextMetrics> selected = selectionCount();
    // A selection takes the place of the column's count, and returning here also means that no
    // column count is started for it.
    if (selected) {
        _counts->setText(u"Seçim · "_s + QString::number(selected->words) + u" kelime"_s);
        return;
    }
    const std::optional<EditorTextMetrics> column = _shownColumnCount();
    _counts->setText(_label + u" · "_s + (column ? QString::number(column->words) + u" kelime"_s : u"sayılıyor…"_s));
}

void CreatorEditorInsights::_showCounts()
{
    // The functions below may run after the bar is destroyed, so they hold a guarded pointer
    // instead of `this`.
    const QPointer<CreatorEditorInsights> alive(this);
    showOrvelDialog<bool>(
        this,
        [alive](QWidget *root, DialogPop<bool>) -> QDialog * {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto *blocks = new QLabel;
            blocks->setObjectName(u"creator-counts-text"_s);
            // Keeps characters of the caller's label from being read as markup.
            blocks->setTextFormat(Qt::PlainText);
            blocks->setWordWrap(true);
            column->addWidget(blocks);
            column->addWidget(recoveryDialogNote(
                u"creator-counts-note"_s,
                u"Yalnızca bu sütunun metni sayılır; diğer sütunlar dahil değildir. Tablo hücreleri toplam sayıya "
                u"dahildir; seçim sayımı yalnız seçili başlık/paragraf metnidir. İşaret kutuları ve biçim kodları "
                u"sayılmaz. Boşluklar dahil sayım satır sonlarını da içerir. Emoji ve birleşik harfler birer karakter "
                u"sayılır."_s));
            // Shared by the first fill and by the listener; it reads the counts anew each time, so
            // a selection made or dropped while the dialog is open adds or removes the second
            // block.
            const auto fill = [alive, blocks] {
                if (!alive)
                    return;
                // Four lines, each ending in a newline: the title, words, characters and
                // characters without whitespace. The extra newline before the selection's block
                // therefore shows as a blank line.
                const auto block = [](const QString &title, const EditorTextMetrics &metrics) {
                    return title + u"\n"_s + countLine(metrics.words, u" kelime"_s) + u"\n"_s +
                           countLine(metrics.characters, u" karakter (boşluklar dahil)"_s) + u"\n"_s +
                           countLine(metrics.charactersWithoutWhitespace, u" karakter (boşluksuz)"_s) + u"\n"_s;
                };
                QString text = block(alive->_label, alive->columnCount());
                if (const std::optional<EditorTextMetrics> selected = alive->selectionCount())
                    text += u"\n"_s + block(u"Seçili metin"_s, *selected);
                blocks->setText(text);
            };
            fill();
            alive->_refreshCounts = fill;
            return insightsDialog(root, u"creator-counts-dialog"_s, u"Metin sayımı"_s, content, 380);
        },
        [alive](std::optional<bool>) {
            // The callback holds a bare pointer to a label owned by the dialog's content. Kept
            // after closing, it would write to a deleted label at the next document change.
            if (alive)
                alive->_refreshCounts = {};
        });
}

void CreatorEditorInsights::_showHeadings()
{
    // Asked again here because the button's enabled state dates from the last refresh.
    if (_controller->compositionIsActive())
        return;
    const QPointer<CreatorEditorInsights> alive(this);
    // Row keys belong to the controller listed at opening, so it is remembered to be compared when
    // the choice comes back.
    EditorDocumentController *shown = _controller;
    showOrvelDialog<int>(
        this,
        [alive](QWidget *root, DialogPop<int> pop) -> QDialog * {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(16, 12, 16, 0);
            column->setSpacing(12);
            auto *label = new QLabel(alive->_label);
            column->addWidget(label);
            auto *list = new QListWidget;
            list->setObjectName(u"creator-headings-list"_s);
            // Parented to the list because a Qt view does not take ownership of its delegate.
            list->setItemDelegate(new HeadingDelegate(list));
            list->setFrameShape(QFrame::NoFrame);
            const QScreen *screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
            // At most 45% of the screen's height: 270 px on a screen 600 px high, while one of
            // 1080 px would give 486 and is held to 340.
            list->setFixedHeight(std::min(340, int(screen->geometry().height() * 0.45)));
            column->addWidget(list);
            auto *empty = recoveryDialogNote(u"creator-headings-empty"_s,
                                             u"Bu sütunda henüz başlık yok. Editörde bir satıra Başlık 1, Başlık 2 "
                                             u"veya Başlık 3 biçimi verin."_s);
            column->addWidget(empty);
            QObject::connect(list, &QListWidget::itemClicked, list, [pop](QListWidgetItem *item) {
                // Entries are disabled during composition, and a click on one must not close the
                // dialog with a choice.
                if (item->flags() & Qt::ItemIsEnabled)
                    pop(item->data(kHeadingRowKeyRole).toInt());
            });
            const auto fill = [alive, list, empty] {
                if (!alive)
                    return;
                // The entries are rebuilt from scratch on each notification, so no item pointer
                // may be kept across a refill.
                list->clear();
                const bool composing = alive->_controller->compositionIsActive();
                for (const EditorRow &row : alive->_controller->rows()) {
                    // Rows with a level below 1 are not headings and are left out.
                    const int level = row.textFormat().headingLevel();
                    if (level < 1)
                        continue;
                    // A title of nothing but whitespace gets the placeholder too; any other title
                    // is shown untrimmed.
                    const QString text = row.title().trimmed().isEmpty() ? u"Adsız başlık"_s : row.title();
                    auto *item = new QListWidgetItem(text, list);
                    item->setToolTip(text);
                    item->setData(kHeadingLevelRole, level);
                    // The row's key rather than its position in the list, which counts headings
                    // only.
                    item->setData(kHeadingRowKeyRole, row.localKey());
                    item->setData(kHeadingKeyRole, u"creator-heading-"_s + QString::number(row.localKey()));
                    if (composing)
                        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
                }
                // Exactly one of the two is visible, and a refill can swap them as the first
                // heading appears or the last one goes.
                list->setVisible(list->count() > 0);
                empty->setVisible(list->count() == 0);
            };
            fill();
            alive->_refreshHeadings = fill;
            return insightsDialog(root, u"creator-headings-dialog"_s, u"Başlıklar"_s, content, 440);
        },
        [alive, shown](std::optional<int> rowKey) {
            if (!alive)
                return;
            // Cleared before the jump: moving to the heading may notify the listener, which must
            // no longer reach the list of the finished dialog.
            alive->_refreshHeadings = {};
            // No key means the dialog ended without a choice. With another controller in place the
            // key is ignored, since it could match an unrelated row there.
            if (rowKey && alive->_controller == shown)
                alive->_onGoToHeading(*rowKey);
        });
}

} // namespace orvel
