/*
 * Lets the user page through recovery entries, preview one and make a separate copy of it. Loading
 * a page, reading a preview and copying each go out through a callback in the config; the answer
 * updates the fields, and `_refresh` then sets the widgets from them. Generation numbers discard
 * page and preview answers that a later action has overtaken. While a copy runs, paging, choosing
 * and going back do nothing. A successful copy closes the dialog with true, and the last function
 * supplies the callbacks from a recovery port.
 */
#include "features/shared/recovery/creator_orphan_recovery_dialog.h"

#include "features/shared/recovery/creator_document_snapshot_preview.h"
#include "features/shared/recovery/creator_snapshot_text.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/recovery/recovery_copy_dialog.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kOrphanMaxWidth = 1080;
constexpr int kOrphanMaxHeight = 800;
constexpr int kOrphanListWidth = 270;
const QString kOrphanKey = u"creator-orphan-recovery-"_s;

// `_refresh` casts these values to indexes of `_previewStack`, so their order must match the order
// in which `_body` adds the pages.
enum class OrphanPreviewPage { prompt, loading, failed, shown };

// A missing, an empty and an all-blank title all show as "Adsız fikir"; any other title is shown
// trimmed.
QString orphanTitle(const CreatorRecoveryItem &item)
{
    const QString title = item.title.value_or(QString()).trimmed();
    return title.isEmpty() ? u"Adsız fikir"_s : title;
}

// Revision 7 reads "Sürüm 7", and one without a number just "Sürüm". A draft's sequence is not
// shown.
QString orphanKind(const CreatorRecoveryItem &item)
{
    if (item.isDraft)
        return u"Taslak"_s;
    return item.sequence ? u"Sürüm "_s + QString::number(*item.sequence) : u"Sürüm"_s;
}

// The fields hold the state and the widgets only mirror it, so code that changes a field has to
// call `_refresh` afterwards.
class CreatorOrphanRecoveryDialog : public RecoveryCopyDialog {
public:
    // The layout is chosen once from the size of `root` at opening and does not change later.
    // Below a width of 700 list and preview take turns; below a height of 420, or when narrow with
    // large text, the frame is asked to scroll. A 600 by 800 window with normal text is narrow but
    // not compact.
    CreatorOrphanRecoveryDialog(QWidget *root, CreatorOrphanRecoveryDialogConfig config, DialogPop<bool> pop)
        : RecoveryCopyDialog(root, kOrphanKey), _config(std::move(config)), _pop(std::move(pop)),
          _narrow(root->width() < 700), _compact(root->height() < 420 || (_narrow && recoveryTextIsLarge(root->font())))
    {
        QWidget *notice = recoveryDialogNote(kOrphanKey + u"notice"_s,
                                             u"Yalnız bu cihazda bulunur; bulut çöp kutusu değildir. Önizleme salt "
                                             u"okunurdur. Ayrı kopya yeni fikir olur; kaynak, kronometre ve ilişkiler "
                                             u"geri gelmez."_s);
        buildFrame({.title = u"Yerel kurtarma kopyaları"_s,
                    .padding = _narrow ? 12 : 20,
                    .size = recoveryDialogSize(root->size(), kOrphanMaxWidth, kOrphanMaxHeight),
                    .scrolls = _compact,
                    .minimumBodyHeight = 360,
                    .copyError = u"Ayrı kopya oluşturulamadı. Önizleme korundu; yeniden deneyin."_s,
                    .copy = [this] { _createCopy(); }},
                   nullptr, {notice}, _body());
        // The first load has to wait until here: `_loadPage` and `_refresh` use `_paged`, the back
        // button and the preview stack, which exist only after `_body()` has run.
        _loadPage(0);
    }

private:
    // Reports a running copy to the base class; loading a page or a preview does not count as
    // busy.
    bool busy() const override { return _copying; }

    QWidget *_body()
    {
        auto *body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        _paged = std::make_unique<RecoveryPagedList>(RecoveryPagedList::Config{
            .prefix = kOrphanKey,
            .failure = u"Kurtarma kayıtları yüklenemedi. Hesap veya veritabanı değiştiyse kapatıp yeniden açın."_s,
            .empty = u"Gösterilecek yerel kurtarma kaydı yok."_s,
            .retry = [this] { _loadPage(_pageIndex); },
            .chosen = [this](int entry) { _loadPreview(entry); },
            .previous =
                [this] {
                    if (!_paged->isLoading() && !_copying && _pageIndex > 0)
                        _loadPage(_pageIndex - 1);
                },
            .next =
                [this] {
                    // `_page` is empty during a load and after a failed one, so moving on needs a
                    // loaded page that says more follow.
                    if (!_paged->isLoading() && !_copying && _page && _page->hasMore)
                        _loadPage(_pageIndex + 1);
                }});

        _previewPane = new QWidget;
        auto *previewColumn = new QVBoxLayout(_previewPane);
        previewColumn->setContentsMargins(_narrow ? 0 : 12, 0, 0, 0);
        _back = new QPushButton(orvelIcon(OrvelIcon::back, palette().color(QPalette::ButtonText)), u"Kayıtlara dön"_s);
        _back->setObjectName(kOrphanKey + u"back"_s);
        styleTextDialogAction(*_back);
        connect(_back, &QPushButton::clicked, this, [this] { _backToList(); });
        previewColumn->addWidget(_back, 0, Qt::AlignLeading);
        _previewStack = new QStackedWidget;
        _previewRetry = recoveryRetryButton(kOrphanKey + u"preview-retry"_s, u"Listeyi yenile"_s);
        // After a failed preview the whole page is loaded again, not just the entry. This clears
        // the selection, so the user has to choose the entry anew, as the message says.
        connect(_previewRetry, &QPushButton::clicked, this, [this] { _loadPage(_pageIndex); });
        _shown = new QWidget;
        new QVBoxLayout(_shown);
        _shown->layout()->setContentsMargins(0, 0, 0, 0);
        for (QWidget *page : {recoveryDialogMessage(kOrphanKey + u"select-prompt"_s, u"Önizlemek için bir kayıt seçin."_s),
                              recoveryDialogProgress(kOrphanKey + u"preview-loading"_s),
                              recoveryDialogMessage(kOrphanKey + u"preview-error"_s,
                                                    u"Önizleme yüklenemedi. Listeyi yenileyip kaydı yeniden seçin."_s,
                                                    _previewRetry),
                              _shown})
            _previewStack->addWidget(page);
        previewColumn->addWidget(_previewStack, 1);
        placeRecoveryListAndPreview(*row, _paged->column(), _previewPane, _narrow, kOrphanListWidth);
        return body;
    }

    // Drops everything tied to the chosen entry. It does not stop a read that is under way: a
    // caller must also raise `_readGeneration`, or the late answer could still be taken for the
    // current one. `_shownSnapshot` stays, since its widget is merely hidden behind another page.
    void _clearSelection()
    {
        _selected.reset();
        _snapshot.reset();
        _previewLoading = false;
        _previewFailed = false;
        _copyFailed = false;
    }

    // Starts loading a page and forgets the old one at once, so a failure leaves no page rather
    // than the previous one. The index is stored before the answer arrives, which lets a retry ask
    // for the same page.
    void _loadPage(int pageIndex)
    {
        if (_copying)
            return;
        const quint64 generation = _paged->beginLoad();
        // Invalidates a preview read still under way, since it belongs to an entry of the page
        // being left.
        ++_readGeneration;
        _pageIndex = pageIndex;
        _page.reset();
        // `_selected` is an index into the entries of `_page`, so it must not outlive the page it
        // was chosen from.
        _clearSelection();
        _refresh();
        // The answer may come after the dialog is gone; the guarded pointer is then null and the
        // answer is dropped. The other two requests do the same.
        const QPointer<CreatorOrphanRecoveryDialog> alive(this);
        _config.loadPage(pageIndex, [alive, generation](std::optional<CreatorOrphanRecoveryViewPage> page,
                                                        std::exception_ptr failure) {
            // An answer without a page counts as a failure, just like an exception. When
            // `finishLoad` rejects the answer, nothing is touched.
            if (!alive || !alive->_paged->finishLoad(generation, failure || !page))
                return;
            if (!alive->_paged->hasFailed()) {
                alive->_page = std::move(page);
                alive->_showPage();
            }
            alive->_refresh();
        });
    }

    // Each row carries its index in the page, and that index comes back to `_loadPreview` when the
    // row is chosen.
    void _showPage()
    {
        QList<RecoveryListRow> rows;
        for (int i = 0; i < _page->entries.size(); ++i) {
            const CreatorRecoveryItem &item = _page->entries[i];
            const QString detail = item.readable ? orphanKind(item) + u'\n' + snapshotCompactDateTime(item.changedAt)
                                                 : u"Kayıt okunamadı; kopyalanamaz."_s;
            // An unreadable entry is listed but cannot be chosen.
            rows.push_back({.text = orphanTitle(item) + u'\n' + detail,
                            .entry = i,
                            .key = kOrphanKey + u"item-"_s + item.id,
                            .choosable = item.readable});
        }
        _paged->list()->setRows(rows);
    }

    void _loadPreview(int entry)
    {
        // The loading test has to come first: `_page` is empty during a load, and looking up the
        // entry would then read from nothing.
        if (_paged->isLoading() || _copying || !_page->entries[entry].readable)
            return;
        // Each choice gets a new number. If the read for entry A has number 5 and the user then
        // picks B with number 6, A's late answer still carries 5 and is discarded.
        const quint64 generation = ++_readGeneration;
        const quint64 pageGeneration = _paged->generation();
        const int pageIndex = _pageIndex;
        const QString id = _page->entries[entry].id;
        _selected = entry;
        _snapshot.reset();
        _previewLoading = true;
        _previewFailed = false;
        _copyFailed = false;
        _refresh();
        const QPointer<CreatorOrphanRecoveryDialog> alive(this);
        _config.read(id, [alive, generation, pageGeneration, pageIndex,
                          id](std::optional<DocumentRevisionSnapshot> snapshot, std::exception_ptr failure) {
            // Accepts the answer only if the dialog exists and the read, the page and the chosen
            // entry are still those of the request. `_selected` is checked before it is used as an
            // index, so the order of these tests matters.
            if (!alive || alive->_readGeneration != generation || alive->_paged->generation() != pageGeneration
                || alive->_pageIndex != pageIndex || !alive->_selected
                || alive->_page->entries[*alive->_selected].id != id)
                return;
            alive->_previewLoading = false;
            // An answer without a snapshot is shown as a failed preview, the same as an exception.
            if (failure || !snapshot)
                alive->_previewFailed = true;
            else
                alive->_snapshot = std::make_shared<const DocumentRevisionSnapshot>(std::move(*snapshot));
            alive->_refresh();
        });
    }

    void _backToList()
    {
        if (_copying)
            return;
        // A preview still loading must not fill in after the user has gone back to the list. The
        // page itself stays loaded.
        ++_readGeneration;
        _clearSelection();
        _refresh();
    }

    void _createCopy()
    {
        // Copying needs a preview that has finished loading, because the snapshot passed on is the
        // very one the user has seen.
        if (_copying || !_selected || !_snapshot || _previewLoading)
            return;
        // Set and drawn before the request goes out, so that an answer delivered within the call
        // finds the state it has to clear, and the buttons are already disabled.
        _copying = true;
        _copyFailed = false;
        _refresh();
        const QPointer<CreatorOrphanRecoveryDialog> alive(this);
        _config.copy(_page->entries[*_selected].id, *_snapshot, [alive](std::optional<bool> made, std::exception_ptr failure) {
            if (!alive)
                return;
            // Cleared before `_pop`, so `busy()` no longer reports a copy when the dialog closes.
            alive->_copying = false;
            // An empty answer counts as a failure like an exception. The snapshot is kept, so the
            // preview stays and the copy button works again for another try.
            if (failure || !made) {
                alive->_copyFailed = true;
                alive->_refresh();
                return;
            }
            alive->_pop(true);
        });
    }

    void _refresh()
    {
        _close->setEnabled(!_copying);
        _cancel->setEnabled(!_copying);
        _back->setEnabled(!_copying);
        _previewRetry->setEnabled(!_copying);
        const bool idle = !_paged->isLoading() && !_copying;
        _paged->show(_page && _page->entries.isEmpty(), _copying, _selected, _pageIndex, idle && _pageIndex > 0,
                     idle && _page && _page->hasMore);
        // In a narrow window exactly one pane is visible: the list until an entry is chosen, then
        // the preview with its back button. A wide window shows both.
        _paged->column()->setVisible(!_narrow || !_selected);
        _previewPane->setVisible(!_narrow || _selected);
        _back->setVisible(_narrow && _selected);
        _previewStack->setCurrentIndex(int(!_selected         ? OrphanPreviewPage::prompt
                                           : _previewLoading  ? OrphanPreviewPage::loading
                                           : _previewFailed   ? OrphanPreviewPage::failed
                                                              : OrphanPreviewPage::shown));
        // Compares pointers, not contents: a refresh that only changes buttons keeps the preview
        // and its scroll position, while each new read brings a new object and rebuilds it.
        if (_snapshot && _shownSnapshot != _snapshot) {
            _shownSnapshot = _snapshot;
            showSnapshotPreviewIn(*_shown, *_snapshot);
        }
        _copyError->setVisible(_copyFailed);
        _copy->setText(_copying ? u"Ayrı kopya oluşturuluyor…"_s : u"Ayrı kopya oluştur"_s);
        _copy->setIcon(orvelIcon(_copying ? OrvelIcon::schedule : OrvelIcon::copy, OrvelTheme::onPrimary()));
        // The same conditions as the guard in `_createCopy`; change both together.
        _copy->setEnabled(!_copying && _selected && _snapshot && !_previewLoading);
    }

    CreatorOrphanRecoveryDialogConfig _config;
    DialogPop<bool> _pop;
    // Must stay declared before `_compact`, whose initializer reads it, as members are initialized
    // in the order of declaration.
    const bool _narrow;
    const bool _compact;
    int _pageIndex = 0;
    std::optional<CreatorOrphanRecoveryViewPage> _page;
    // When this is set, `_page` holds a value: both are cleared together, and a choice is made
    // only from a loaded page.
    std::optional<int> _selected;
    std::shared_ptr<const DocumentRevisionSnapshot> _snapshot;
    std::shared_ptr<const DocumentRevisionSnapshot> _shownSnapshot;
    bool _previewLoading = false;
    bool _previewFailed = false;
    bool _copying = false;
    bool _copyFailed = false;

    QWidget *_previewPane = nullptr;
    QPushButton *_back = nullptr;
    QStackedWidget *_previewStack = nullptr;
    QPushButton *_previewRetry = nullptr;
    QWidget *_shown = nullptr;
};

} // namespace

// Closing the dialog without a copy also calls `onResult`, with false, so the callback must not be
// empty.
QDialog *showCreatorOrphanRecoveryDialog(QWidget *context, CreatorOrphanRecoveryDialogConfig config,
                                         std::function<void(bool copied)> onResult)
{
    // The config is moved into the dialog, so this factory can build one dialog only; `mutable` is
    // what allows the move out of the capture.
    return showOrvelDialog<bool>(
        context,
        [config = std::move(config)](QWidget *root, DialogPop<bool> pop) mutable -> QDialog * {
            return new CreatorOrphanRecoveryDialog(root, std::move(config), std::move(pop));
        },
        [onResult = std::move(onResult)](std::optional<bool> copied) { onResult(copied.value_or(false)); });
}

QDialog *showCreatorOrphanRecovery(QWidget *context, CreatorOrphanRecoveryPort &store,
                                   std::function<void(bool copied)> onResult)
{
    // Shared by the three callbacks, so page loads, previews and copies work on the same object,
    // which lives as long as any of them does.
    const auto pages = std::make_shared<CreatorOrphanRecoveryPages>(store);
    return showCreatorOrphanRecoveryDialog(
        context,
        {[pages](int index, RecoveryAnswer<CreatorOrphanRecoveryViewPage> done) {
             // The inner function captures by reference, so `answerRecovery` has to run it before
             // this callback returns.
             answerRecovery(done, [&] { return pages->load(index); });
         },
         [pages](const QString &id, RecoveryAnswer<DocumentRevisionSnapshot> done) {
             answerRecovery(done, [&] { return pages->read(id); });
         },
         [pages](const QString &id, const DocumentRevisionSnapshot &previewed, RecoveryAnswer<bool> done) {
             // `copy` gives no result to pass on; true just marks that it returned without
             // throwing.
             answerRecovery(done, [&] {
                 pages->copy(id, previewed);
                 return true;
             });
         }},
        std::move(onResult));
}

} // namespace orvel
