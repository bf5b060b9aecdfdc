/*
 * Shows sync conflicts a page at a time, previews either side of the chosen one and copies that
 * side into a new idea. Loading, reading and copying go through three callbacks; an accepted
 * answer updates the fields, and _refresh then derives the widget states from them. Generation
 * counters discard answers that belong to an abandoned page or selection. The store-backed entry
 * point binds those callbacks to a store and remembers the stored item behind each listed id, so a
 * conflict must be listed before it can be read or copied.
 */
#include "features/shared/recovery/creator_sync_conflicts_dialog.h"

#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/recovery/creator_document_snapshot_preview.h"
#include "features/shared/recovery/creator_snapshot_text.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/recovery/recovery_copy_dialog.h"
#include "features/shared/document/text_styles.h"
#include "core/errors/errors.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kConflictsMaxWidth = 1080;
constexpr int kConflictsMaxHeight = 800;
constexpr int kListColumnWidth = 260;
// Prefixes the object names of this dialog's widgets and the route name of its copy confirmation.
const QString kConflictsKey = u"creator-sync-conflicts-"_s;
const QString kDefaultExplanation =
    u"Bu geçmiş yalnız bu cihazdadır; hesap değişimiyle silinmez. Önizleme salt okunurdur. Ayrı kopya yeni fikir "
    u"oluşturur; mevcut fikirler ve Sync sürümleri değiştirilmez."_s;

QString conflictDateLine(const std::optional<Instant> &createdAt)
{
    if (!createdAt)
        return u"Tarih bilinmiyor"_s;
    return snapshotCompactDateTime(*createdAt);
}

// Methods change the state fields first and call _refresh afterwards; they don't set widget states
// on their own. While busy() holds, loading, reading, switching sides and going back return early,
// so the selection stays fixed during a confirmation or a copy.
class CreatorSyncConflictsDialog : public RecoveryCopyDialog {
public:
    CreatorSyncConflictsDialog(QWidget *root, CreatorSyncConflictsDialogConfig config)
        : RecoveryCopyDialog(root, kConflictsKey), _config(std::move(config)), _compactWidth(root->width() < 700),
          _compactHeight(root->height() < 500), _scrolling(root->height() < 700 || recoveryTextIsLarge(root->font()))
    {
        // These widgets and the ones made in _body() must exist before _refresh runs, because it
        // uses them without null checks.
        _back = new OrvelIconButton(OrvelIcon::back, u"Kayıtlara dön"_s);
        _back->setObjectName(kConflictsKey + u"back"_s);
        connect(_back, &QToolButton::clicked, this, [this] { _backToList(); });
        _explanationLine = recoveryDialogNote(kConflictsKey + u"explanation"_s, kDefaultExplanation);
        _copySuccess = recoveryDialogNote(kConflictsKey + u"copy-success"_s, {});
        // Padding follows the window size: 20 from a width of 700 up, otherwise 12, or 8 when the
        // height is also below 500. A 600 by 480 window gets 8.
        buildFrame({.title = u"Sync çakışmaları"_s,
                    .padding = !_compactWidth ? 20 : _compactHeight ? 8 : 12,
                    .size = recoveryDialogSize(root->size(), kConflictsMaxWidth, kConflictsMaxHeight),
                    .scrolls = _scrolling,
                    .minimumBodyHeight = 440,
                    .copyError = u"Ayrı kopya oluşturulamadı. Yeniden deneyin."_s,
                    .copy = [this] { _confirmAndCopy(); }},
                   _back, {_explanationLine}, _body(), {_copySuccess});
        _refresh();
        _loadPage(std::nullopt, 0);
    }

private:
    // While a confirmation is open or a copy runs the dialog stays open.
    bool busy() const override { return _confirming || _copying; }
    // Dereferences _display, so callers check it first; _canCopy does so earlier in the same
    // condition. The returned side may still be empty.
    const std::optional<DocumentRevisionSnapshot> &_shownSide() const
    {
        return _incomingShown ? _display->incoming : _display->local;
    }
    bool _canCopy() const { return !busy() && _selected && _display && _shownSide().has_value(); }
    // Refuses a next cursor that already led to this page or an earlier one, which would send the
    // user round in a circle. With _cursors holding none, 50 and 20 on page 2, a next cursor of 50
    // is refused and 10 is accepted.
    bool _canGoNext() const
    {
        if (!_page || !_page->nextCursor || _paged->isLoading() || busy())
            return false;
        // Only the path up to the current page counts, and min keeps the search range inside
        // _cursors.
        const qsizetype visited = std::min<qsizetype>(_pageIndex + 1, _cursors.size());
        return std::find(_cursors.begin(), _cursors.begin() + visited, _page->nextCursor) == _cursors.begin() + visited;
    }
    // An explanation made of spaces alone counts as missing, so the line falls back to the default
    // text, as it also does while no conflict has been read.
    QString _explanation() const
    {
        return _display && !_display->explanation.trimmed().isEmpty() ? _display->explanation.trimmed()
                                                                       : kDefaultExplanation;
    }

    QWidget *_body()
    {
        auto *body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        _paged = std::make_unique<RecoveryPagedList>(RecoveryPagedList::Config{
            .prefix = kConflictsKey,
            .failure = u"Çakışma listesi yüklenemedi."_s,
            .empty = u"Gösterilecek Sync çakışması yok."_s,
            .retry = [this] { _loadPage(_retryCursor, _retryIndex); },
            .chosen = [this](int entry) { _read(_page->items[entry]); },
            .previous =
                [this] {
                    // Checks the same conditions that _refresh uses to enable the button, so a
                    // call that arrives in a disabled state does nothing. Going back reuses the
                    // cursor that fetched the earlier page.
                    if (!_paged->isLoading() && !busy() && _pageIndex >= 1)
                        _loadPage(_cursors[_pageIndex - 1], _pageIndex - 1);
                },
            .next =
                [this] {
                    if (_canGoNext())
                        _loadPage(_page->nextCursor, _pageIndex + 1);
                }});

        _detail = new QStackedWidget;
        _readRetry = recoveryRetryButton(kConflictsKey + u"read-retry"_s, u"Yeniden dene"_s);
        connect(_readRetry, &QPushButton::clicked, this, [this] {
            if (_selected)
                _read(*_selected);
        });
        QWidget *reading = recoveryDialogProgress(kConflictsKey + u"read-loading"_s);
        _shown = recoveryScrollArea(nullptr, kConflictsKey + u"detail-scroll"_s);
        // The order of this list is a contract with _refresh, which picks pages by number: 0 the
        // prompt, 1 loading, 2 the failed read, 3 the shown conflict.
        for (QWidget *page : {recoveryDialogMessage(kConflictsKey + u"select-prompt"_s, u"Önizlemek için bir çakışma seçin."_s), reading,
                              recoveryDialogMessage({}, u"Çakışma sürümleri yüklenemedi."_s, _readRetry), static_cast<QWidget *>(_shown)})
            _detail->addWidget(page);
        placeRecoveryListAndPreview(*row, _paged->column(), _detail, _compactWidth, kListColumnWidth);
        return body;
    }

    // The shown conflict: its title, the side chips, the notes and the chosen side's preview.
    QWidget *_detailContent()
    {
        // Needs both _selected and _display; _refresh calls this only with a display present, and
        // _clearSelection drops the two together.
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(_compactWidth ? 0 : 12, 0, 0, 0);
        auto *title = new QLabel(_selected->title);
        title->setObjectName(kConflictsKey + u"selected-title"_s);
        title->setFont(smallTitleFont(title->font()));
        title->setWordWrap(true);
        // Limits a wrapped title to two lines plus 2 pixels: a line spacing of 18 gives a maximum
        // height of 38.
        title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
        column->addWidget(title);
        auto *chips = new QHBoxLayout;
        _localChip = new QPushButton(u"Yerel belge"_s);
        _localChip->setObjectName(kConflictsKey + u"version-local"_s);
        _incomingChip = new QPushButton(u"Gelen değişiklik"_s);
        _incomingChip->setObjectName(kConflictsKey + u"version-incoming"_s);
        for (const auto &[chip, incoming] : {std::pair{_localChip, false}, std::pair{_incomingChip, true}}) {
            chip->setCheckable(true);
            chip->setStyleSheet(u"QPushButton:checked { background: %1; border: 1px solid %2; }"_s.arg(
                mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.25).name(),
                OrvelTheme::primary().name()));
            chip->setChecked(_incomingShown == incoming);
            connect(chip, &QPushButton::clicked, this, [this, incoming] { _selectVersion(incoming); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
        if (_incomingShown && _display->incoming)
            column->addWidget(recoveryDialogNote(kConflictsKey + u"incoming-note"_s,
                                                 u"Bu önizleme uzak belgenin tamamı değildir; içeriği yukarıda "
                                                 u"açıklanır."_s));
        // A missing side is a normal answer, not a failed read. The note names which side is
        // absent, and only when both are does a message with a retry button take the place of the
        // preview.
        const bool noLocal = !_display->local, noIncoming = !_display->incoming;
        if (noLocal || noIncoming)
            column->addWidget(recoveryDialogNote(
                kConflictsKey + u"missing-version"_s,
                noLocal && noIncoming ? u"Yerel belge ve gelen değişiklik için ayrı kopyalanabilir metin yok."_s
                : noLocal             ? u"Bu çakışmada yerel belge bulunamadı."_s
                                      : u"Gelen değişiklik ayrı kopyalanabilir metin içermiyor."_s));
        column->addWidget(recoveryDialogDivider());
        QWidget *box;
        if (noLocal && noIncoming) {
            _emptyRetry = recoveryRetryButton(kConflictsKey + u"empty-retry"_s, u"Yeniden dene"_s);
            connect(_emptyRetry, &QPushButton::clicked, this, [this] {
                if (_selected)
                    _read(*_selected);
            });
            box = recoveryDialogMessage({}, u"Gösterilecek sürüm yok. Açıklama yukarıda kalır."_s, _emptyRetry);
        } else {
            // The earlier button is destroyed with the old content, so the pointer must be
            // cleared; _refresh would otherwise enable or disable a deleted widget.
            _emptyRetry = nullptr;
            // The shown side has a value here: a read selects the incoming side only when the
            // local one is missing, and _refresh disables the chip of an absent side.
            box = new CreatorDocumentSnapshotPreview(*_shownSide());
        }
        // Takes 65 percent of the detail area but at least 320 pixels: a height of 800 gives 520,
        // and 400 gives 320 instead of 260. It is measured when the content is built and not
        // updated on later resizes.
        box->setMinimumHeight(std::max(int(0.65 * _detail->height()), 320));
        column->addWidget(box, 1);
        return content;
    }

    void _loadPage(std::optional<qint64> cursor, int index)
    {
        // A page change would clear the selection that an open confirmation or a running copy
        // still refers to.
        if (busy())
            return;
        // The number identifies this request; the answer hands it back to finishLoad, which
        // decides whether it is still wanted.
        const quint64 generation = _paged->beginLoad();
        // Leaving the page also abandons a read in progress, so its late answer no longer matches.
        ++_readGeneration;
        // Stored before the request, because _cursors and _pageIndex change only on success. If
        // loading page 2 fails from page 1, retry asks for page 2 while _pageIndex still says 1.
        _retryCursor = cursor;
        _retryIndex = index;
        _page.reset();
        _clearSelection();
        _refresh();
        // The answer can arrive after the dialog has been closed and deleted; the guarded pointer
        // is then null and the answer is dropped.
        const QPointer<CreatorSyncConflictsDialog> alive(this);
        _config.loadPage(cursor, [alive, generation, cursor, index](std::optional<CreatorSyncConflictListPage> page,
                                                                     std::exception_ptr failure) {
            // An answer with neither a page nor an exception counts as a failure. When finishLoad
            // returns false nothing is touched, not even by _refresh.
            if (!alive || !alive->_paged->finishLoad(generation, failure || !page))
                return;
            if (!alive->_paged->hasFailed()) {
                alive->_page = std::move(page);
                // Keeps the cursors of the pages before this one and appends the cursor just used,
                // so the list ends at the current page. Returning to page 1 with none, 50 and 20
                // stored leaves none and 50.
                alive->_cursors.resize(std::clamp<qsizetype>(index, 0, alive->_cursors.size()));
                alive->_cursors.push_back(cursor);
                alive->_pageIndex = index;
                alive->_showPage();
            }
            alive->_refresh();
        });
    }

    void _showPage()
    {
        QList<RecoveryListRow> rows;
        for (int i = 0; i < _page->items.size(); ++i) {
            const CreatorSyncConflictListItem &item = _page->items[i];
            rows.push_back({item.title + u'\n' + conflictDateLine(item.createdAt), i, kConflictsKey + u"item-"_s + QString::number(item.id)});
        }
        _paged->list()->setRows(rows);
    }

    void _read(const CreatorSyncConflictListItem &item)
    {
        // A row can't be opened while its page is being replaced, nor while a confirmation or copy
        // depends on the current selection.
        if (_paged->isLoading() || busy())
            return;
        const quint64 generation = ++_readGeneration;
        // The page generation is captured next to the read generation, so the answer is tied to
        // the list it was chosen from as well as to this read.
        const quint64 pageGeneration = _paged->generation();
        const int pageIndex = _pageIndex;
        _clearSelection();
        _selected = item;
        _reading = true;
        _refresh();
        const QPointer<CreatorSyncConflictsDialog> alive(this);
        _config.readConflict(item, [alive, generation, pageGeneration, pageIndex,
                                    id = item.id](std::optional<CreatorSyncConflictDisplay> display,
                                                  std::exception_ptr failure) {
            // The answer counts only if the dialog, the read, the page and the selected id are all
            // still the same. Choosing A and then B raises _readGeneration, so a late answer for A
            // can't appear under the title of B.
            if (!alive || alive->_readGeneration != generation || alive->_paged->generation() != pageGeneration ||
                alive->_pageIndex != pageIndex || !alive->_selected || alive->_selected->id != id)
                return;
            alive->_reading = false;
            if (failure || !display) {
                alive->_readFailed = true;
            } else {
                // Each read makes a new object, so comparing pointers is enough to tell whether a
                // preview was read again, even for the same conflict.
                alive->_display = std::make_shared<const CreatorSyncConflictDisplay>(std::move(*display));
                // Opens on the local side whenever there is one. The incoming side comes first
                // only if it is the only one; with both absent the flag stays false.
                alive->_incomingShown = !alive->_display->local && alive->_display->incoming;
            }
            alive->_refresh();
        });
    }

    // Leaves _detailShown and the built preview alone: the stack hides them by switching pages,
    // and the next display replaces them. The read generation is raised by the callers, not here.
    void _clearSelection()
    {
        _selected.reset();
        _display.reset();
        _reading = false;
        _readFailed = false;
        _incomingShown = false;
        _clearCopyMessages();
    }

    // A copy result speaks of one attempt on one side, so it goes when the side or the selection
    // changes and when a new attempt starts.
    void _clearCopyMessages()
    {
        _copyErrorShown = false;
        _copiedTitle.reset();
    }

    void _selectVersion(bool incoming)
    {
        if (busy())
            return;
        _incomingShown = incoming;
        _clearCopyMessages();
        _refresh();
    }

    void _backToList()
    {
        if (busy())
            return;
        // Makes an answer still under way stale, so it can't bring back the conflict the user has
        // just left.
        ++_readGeneration;
        _clearSelection();
        _refresh();
    }

    void _confirmAndCopy()
    {
        if (!_canCopy())
            return;
        // Item, display, side and generation are fixed at the moment of asking, so the confirmed
        // copy is of what the question described. The shared pointer also keeps the display alive
        // until the answer.
        const CreatorSyncConflictListItem item = *_selected;
        const std::shared_ptr<const CreatorSyncConflictDisplay> display = _display;
        const bool incoming = _incomingShown;
        const quint64 generation = _readGeneration;
        // Set before the confirmation opens: busy() then keeps this dialog open and blocks every
        // action that would change the selection beneath the question.
        _confirming = true;
        _clearCopyMessages();
        _refresh();
        const QString text = u"“"_s + item.title + u"” için "_s +
                             (incoming ? u"gelen değişiklik"_s : u"bu cihazdaki sürüm"_s) +
                             u" yeni bir fikir olarak oluşturulur. Mevcut fikirler veya Sync sürümleri değiştirilmez. "
                             u"Yeni fikir, şu anda bağlı olduğunuz Sync hesabıyla eşitlenebilir."_s;
        const auto build = [text](QWidget *root, DialogPop<bool> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, u"Ayrı kopya oluşturulsun mu?"_s, u"Vazgeç"_s, u"Ayrı kopya oluştur"_s);
            auto *label = new QLabel(text);
            label->setWordWrap(true);
            dialog->content()->addWidget(label);
            dialog->cancelButton()->setObjectName(kConflictsKey + u"copy-confirm-cancel"_s);
            dialog->confirmButton()->setObjectName(kConflictsKey + u"copy-confirm"_s);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
            return dialog;
        };
        const QPointer<CreatorSyncConflictsDialog> alive(this);
        showOrvelDialog<bool>(
            this, build,
            [alive, item, display, incoming, generation](std::optional<bool> yes) {
                if (!alive)
                    return;
                // Cleared whatever the answer was, and also when the confirmation closed without
                // one; otherwise the dialog would stay busy for good.
                alive->_confirming = false;
                // A missing answer counts as no. A yes starts the copy only if generation,
                // selected id, display object and a non-empty side still match what was asked.
                if (yes.value_or(false) && alive->_readGeneration == generation && alive->_selected &&
                    alive->_selected->id == item.id && alive->_display == display &&
                    (incoming ? display->incoming : display->local))
                    alive->_copySide(item, display, incoming);
                alive->_refresh();
            },
            {.barrierDismissible = false, .routeName = kConflictsKey + u"copy-confirmation"_s});
    }

    // The dialog stays open after a copy, with the selection kept and either the success line or
    // the error shown, so the user can copy again or choose another conflict.
    void _copySide(const CreatorSyncConflictListItem &item, const std::shared_ptr<const CreatorSyncConflictDisplay> &display,
                   bool incoming)
    {
        // Takes over from _confirming before any refresh in between, so the buttons are not
        // enabled between the confirmation and the copy.
        _copying = true;
        _clearCopyMessages();
        _refresh();
        const QPointer<CreatorSyncConflictsDialog> alive(this);
        // Only the dialog's life is checked here, no generation: _copying makes busy() true, and
        // the methods that change the page, selection or side return early until it is cleared.
        _config.copyVersion(item, *display, incoming, [alive](std::optional<QString> title, std::exception_ptr failure) {
            if (!alive)
                return;
            alive->_copying = false;
            // An answer without a title is treated as a failure even when no exception came with
            // it.
            if (failure || !title)
                alive->_copyErrorShown = true;
            else
                alive->_copiedTitle = *title;
            alive->_refresh();
        });
    }

    // Recomputes the widget states from the fields and may be called at any time after
    // construction. Controls that depend on busy() must be updated here, since both the start and
    // the end of a busy phase end in this call.
    void _refresh()
    {
        const bool isBusy = busy();
        _close->setEnabled(!isBusy);
        _cancel->setEnabled(!isBusy);
        _back->setVisible(_compactWidth && _selected);
        _back->setEnabled(!isBusy);
        _explanationLine->setText(_explanation());
        // The selection is remembered by id, while the list marks a row by its position on the
        // current page. If no item has that id, no row is marked.
        std::optional<int> chosen;
        if (_page && _selected)
            for (int i = 0; i < _page->items.size(); ++i)
                if (_page->items[i].id == _selected->id)
                    chosen = i;
        _paged->show(_page && _page->items.isEmpty(), isBusy, chosen, _pageIndex,
                     !_paged->isLoading() && !isBusy && _pageIndex >= 1, _canGoNext());
        // In a narrow window the list and the detail take turns: the list shows until something is
        // selected, then the detail with the back button. Wide windows show both.
        _paged->column()->setVisible(!_compactWidth || !_selected);
        _detail->setVisible(!_compactWidth || _selected);
        _readRetry->setEnabled(!isBusy);
        // Reading is tested before failure, and the last page is reached only with a finished
        // read, when _display is set.
        _detail->setCurrentIndex(!_selected ? 0 : _reading ? 1 : _readFailed ? 2 : 3);
        // Rebuilds only for another display object or side. Refreshes that merely change the busy
        // state or a copy message keep the existing widgets.
        if (_display && (_detailShown != _display || _detailIncoming != _incomingShown)) {
            _detailShown = _display;
            _detailIncoming = _incomingShown;
            delete _shown->takeWidget();
            _shown->setWidget(_detailContent());
        }
        // The chips exist only once content has been built, and a present display guarantees that
        // at this point.
        if (_display) {
            _localChip->setEnabled(_display->local && !isBusy);
            _incomingChip->setEnabled(_display->incoming && !isBusy);
            if (_emptyRetry)
                _emptyRetry->setEnabled(!isBusy);
        }
        _copyError->setVisible(_copyErrorShown);
        _copySuccess->setVisible(_copiedTitle.has_value());
        _copySuccess->setText(u"Ayrı fikir oluşturuldu: "_s + _copiedTitle.value_or(QString()));
        const QColor onPrimary = OrvelTheme::onPrimary();
        // The progress text appears for busy() as a whole, so it already shows while the
        // confirmation is open.
        _copy->setText(isBusy ? u"Kopya oluşturuluyor…"_s : u"Ayrı kopya oluştur"_s);
        _copy->setIcon(orvelIcon(isBusy ? OrvelIcon::schedule : OrvelIcon::copy, onPrimary));
        _copy->setEnabled(_canCopy());
    }

    CreatorSyncConflictsDialogConfig _config;
    // These three are taken from the window size when the dialog opens and stay constant; a later
    // resize doesn't switch the layout.
    const bool _compactWidth;
    const bool _compactHeight;
    const bool _scrolling;
    std::optional<CreatorSyncConflictListPage> _page;
    // Entry N is the cursor that fetched page N. The first page has none, hence the single empty
    // entry at the start.
    QList<std::optional<qint64>> _cursors{std::nullopt};
    int _pageIndex = 0;
    std::optional<qint64> _retryCursor;
    int _retryIndex = 0;
    std::optional<CreatorSyncConflictListItem> _selected;
    std::shared_ptr<const CreatorSyncConflictDisplay> _display;
    // The display the current preview was built from. Holding it keeps its address from being
    // reused, so a new display can't be mistaken for the old one in the pointer comparison.
    std::shared_ptr<const CreatorSyncConflictDisplay> _detailShown;
    bool _detailIncoming = false;
    bool _incomingShown = false;
    bool _reading = false;
    bool _readFailed = false;
    bool _confirming = false;
    bool _copying = false;
    bool _copyErrorShown = false;
    std::optional<QString> _copiedTitle;

    OrvelIconButton *_back = nullptr;
    QLabel *_explanationLine = nullptr;
    QStackedWidget *_detail = nullptr;
    QPushButton *_readRetry = nullptr;
    QScrollArea *_shown = nullptr;
    QPushButton *_localChip = nullptr;
    QPushButton *_incomingChip = nullptr;
    // Null unless the built content is the message for a conflict with neither side.
    QPushButton *_emptyRetry = nullptr;
    QLabel *_copySuccess = nullptr;
};

} // namespace

QDialog *showCreatorSyncConflictsDialog(QWidget *context, CreatorSyncConflictsDialogConfig config,
                                        std::function<void()> onClosed)
{
    // The builder moves the configuration into the dialog, so it can create just one. The dialog's
    // own result is ignored, and onClosed runs however it was closed.
    return showOrvelDialog<bool>(
        context,
        [config = std::move(config)](QWidget *root, DialogPop<bool>) mutable -> QDialog * {
            return new CreatorSyncConflictsDialog(root, std::move(config));
        },
        [onClosed = std::move(onClosed)](std::optional<bool>) { onClosed(); },
        {.barrierDismissible = true, .routeName = {}});
}

// The callbacks keep a reference to store, so it must outlive the dialog. The session is shared
// because the callbacks run after this function has returned.
QDialog *showCreatorSyncConflicts(QWidget *context, CreatorSyncConflictsPort &store,
                                  std::function<void(std::optional<CreatorDocumentRecoveryResult>)> onResult)
{
    // What the dialog was handed, by conflict id, and the last copy made.
    struct Session {
        std::map<qint64, CreatorStoredSyncConflictItem> sources;
        std::optional<CreatorDocumentRecoveryResult> last;
    };
    const auto session = std::make_shared<Session>();
    // Recovers the full stored item from the short one the dialog knows, and throws for an id that
    // no loaded page has supplied.
    const auto source = [session](const CreatorSyncConflictListItem &item) {
        const auto found = session->sources.find(item.id);
        if (found == session->sources.end())
            throw StateError(u"Çakışma kaydını yeniden seçin."_s);
        return found->second;
    };
    CreatorSyncConflictsDialogConfig config{
        [&store, session](std::optional<qint64> cursor, CreatorSyncConflictDone<CreatorSyncConflictListPage> done) {
            answerRecovery(done, [&] {
                const CreatorStoredSyncConflictPage stored = store.page(cursor);
                CreatorSyncConflictListPage page{{}, stored.nextBeforeId};
                for (const CreatorStoredSyncConflictItem &item : stored.items) {
                    // Items are added across pages and never removed, so one from an earlier page
                    // can still be resolved; listing an id again replaces its item with the newer
                    // one.
                    session->sources[item.id] = item;
                    page.items.push_back({item.id, item.title, item.createdAt});
                }
                return page;
            });
        },
        [&store, source](const CreatorSyncConflictListItem &item, CreatorSyncConflictDone<CreatorSyncConflictDisplay> done) {
            answerRecovery(done, [&] {
                const CreatorStoredSyncConflictPreview preview = store.read(source(item));
                return CreatorSyncConflictDisplay{preview.local, preview.remote, preview.notice};
            });
        },
        [&store, session, source](const CreatorSyncConflictListItem &item, const CreatorSyncConflictDisplay &display,
                                  bool incoming, CreatorSyncConflictDone<QString> done) {
            answerRecovery(done, [&] {
                // The snapshot copied is the one the dialog previewed, not a fresh read, so the
                // new idea matches what the user saw.
                const std::optional<DocumentRevisionSnapshot> &side = incoming ? display.incoming : display.local;
                if (!side)
                    throw StateError(u"Bu taraf kopyalanabilir metin içermiyor."_s);
                // Assigned only once createCopy has returned, so a throw keeps the result of an
                // earlier copy. A further success replaces it.
                session->last = store.createCopy(incoming, source(item), *side);
                return session->last->idea.title();
            });
        }};
    // The caller hears once, on closing: the last copy made, or nothing if there was none. After
    // copies A and B it receives B.
    return showCreatorSyncConflictsDialog(context, std::move(config),
                                          [session, onResult = std::move(onResult)] { onResult(session->last); });
}

} // namespace orvel
