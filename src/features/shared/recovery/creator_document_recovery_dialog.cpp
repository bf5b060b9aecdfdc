/*
 * Lets the user pick a draft or an earlier version of a document, preview it and hand the choice
 * back; the document itself is not changed here. Picking a row starts a load whose answer fills
 * `_snapshot` and turns the preview page. A copy is then handed back at once, a restore only after
 * a second dialog has confirmed it. `_refresh` derives the widgets' state from the selection, the
 * snapshot, the page and the availability. `_generation` rises with each load, return to the list
 * and closing, so that answers belonging to an earlier state can be told apart and dropped.
 */
#include "features/shared/recovery/creator_document_recovery_dialog.h"

#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/recovery/creator_document_snapshot_preview.h"
#include "features/shared/recovery/creator_snapshot_text.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/document/text_styles.h"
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
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kRecoveryMaxWidth = 960;
constexpr int kRecoveryMaxHeight = 760;
// A root 599 px wide shows either the list or the preview; from 600 px both stand side by side.
constexpr int kNarrowWidth = 600;
constexpr int kListPaneWidth = 245;

// The values serve as page indexes of `_stack`, so their order must match the order in which
// `_previewStack` adds the pages.
enum class PreviewPage { prompt, loading, failed, shown };

// Being a draft outweighs a sequence number. A version with sequence 7 reads "Sürüm 7", and one
// without a number gets the general title.
QString entryTitle(const CreatorRecoveryItem &item)
{
    if (item.isDraft)
        return u"Taslak"_s;
    return item.sequence ? u"Sürüm "_s + QString::number(*item.sequence) : u"Geçmiş sürüm"_s;
}

// `_snapshot` belongs to `_selected` whenever it is set: it is emptied as soon as another entry is
// picked, and stays empty while loading and after a failure.
class CreatorDocumentRecoveryDialog : public QDialog {
public:
    CreatorDocumentRecoveryDialog(QWidget *root, CreatorDocumentRecoveryDialogConfig config,
                                  DialogPop<CreatorRecoverySelection> pop)
        : QDialog(root), _config(std::move(config)), _pop(std::move(pop)),
          _narrow(root->width() < kNarrowWidth)
    {
        setObjectName(u"creator-document-recovery-dialog"_s);
        const int padding = _narrow ? 12 : 20;
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(padding, padding, padding, padding);
        outer->setSpacing(10);
        outer->addLayout(recoveryDialogHeader(this, u"Belge geçmişi ve kurtarma"_s, u"creator-document-recovery-close"_s));
        outer->addWidget(recoveryDialogNote(u"creator-document-recovery-local-notice"_s,
                                            u"Kurtarma kayıtları yalnızca bu cihazdadır. Önizleme geçerli belgeyi "
                                            u"değiştirmez."_s));
        outer->addWidget(recoveryDialogDivider());
        _unavailable = recoveryDialogNote(u"creator-document-recovery-unavailable"_s,
                                          u"Belge veya kayıt durumu değişti. Önizlemeyi inceleyebilirsiniz; güvenli "
                                          u"işlem için pencereyi kapatıp kurtarma geçmişini yeniden açın."_s);
        _unavailable->setForegroundRole(QPalette::Highlight);
        outer->addWidget(_unavailable);
        outer->addWidget(_browser(), 1);
        outer->addLayout(_actions());

        // Registered once the widgets exist, because the callback refreshes them. The `_refresh`
        // at the end sets the first state, which no change announces.
        _listener = _config.available->addListener([this] { _refresh(); });
        resize(recoveryDialogSize(root->size(), kRecoveryMaxWidth, kRecoveryMaxHeight));
        _refresh();
    }

    // The listener holds a plain `this`, so it has to be removed before the dialog is gone.
    ~CreatorDocumentRecoveryDialog() override { _config.available->removeListener(_listener); }

    // Accepting and rejecting both pass through here. The raised generation also voids a restore
    // confirmation that is still open.
    void done(int result) override
    {
        // A load that answers after the dialog ended changes nothing.
        ++_generation;
        QDialog::done(result);
    }

private:
    bool _available() const { return _config.available->available(); }
    // The condition for `_choose` to dereference the selection and the snapshot, and for enabling
    // the copy and restore buttons.
    bool _canChoose() const { return _available() && _selected && _snapshot; }

    QWidget *_browser()
    {
        auto *browser = new QWidget;
        auto *row = new QHBoxLayout(browser);
        row->setContentsMargins(0, 0, 0, 0);
        // Returns before the list, the preview and their buttons are made. Those pointers then
        // stay null, which `_refresh` detects by `_list` alone.
        if (_config.entries.isEmpty()) {
            row->addWidget(recoveryDialogState(u"creator-document-recovery-empty"_s,
                                               u"Bu belgede henüz taslak veya geçmiş sürüm yok."_s));
            return browser;
        }
        _list = new RecoveryEntryList(u"creator-document-recovery-list"_s, [this](int entry) { _load(entry); });
        _list->setRows(_listEntries());
        _back = new QPushButton(orvelIcon(OrvelIcon::back, palette().color(QPalette::ButtonText)), u"Kayıtlara dön"_s);
        _back->setObjectName(u"creator-document-recovery-back"_s);
        styleTextDialogAction(*_back);
        connect(_back, &QPushButton::clicked, this, [this] { _backToList(); });

        auto *previewPane = new QWidget;
        auto *previewColumn = new QVBoxLayout(previewPane);
        previewColumn->setContentsMargins(_narrow ? 0 : 12, 0, 0, 0);
        previewColumn->addWidget(_back, 0, Qt::AlignLeading);
        previewColumn->addWidget(_previewStack(), 1);
        _previewPane = previewPane;
        placeRecoveryListAndPreview(*row, _list, previewPane, _narrow, kListPaneWidth);
        return browser;
    }

    // Drafts under "Taslaklar" before revisions under "Geçmiş sürümler", each in the given order.
    QList<RecoveryListRow> _listEntries() const
    {
        QList<RecoveryListRow> rows;
        // One pass for each group: a version, a draft and another version at indexes 0, 1 and 2
        // give the drafts' heading, entry 1, the versions' heading, then entries 0 and 2.
        for (const bool drafts : {true, false}) {
            bool headed = false;
            for (int i = 0; i < _config.entries.size(); ++i) {
                const CreatorRecoveryItem &item = _config.entries[i];
                if (item.isDraft != drafts)
                    continue;
                // The heading waits for the first match, so a group without entries gets none. The
                // leading line break sets the second group apart from the first.
                if (!headed)
                    rows.push_back({(rows.isEmpty() ? QString() : u"\n"_s) +
                                    (drafts ? u"Taslaklar"_s : u"Geçmiş sürümler"_s)});
                headed = true;
                // The row carries `i`, the entry's place in `_config.entries`, because `_load`
                // uses it as an index there; the row's own position differs through the headings
                // and the grouping.
                rows.push_back({entryTitle(item) + u'\n' + snapshotDateTime(item.changedAt), i,
                                u"creator-document-recovery-item-"_s + item.id});
            }
        }
        return rows;
    }

    QWidget *_previewStack()
    {
        _stack = new QStackedWidget;
        auto *prompt = new QLabel(u"Önizlemek için bir kayıt seçin."_s);
        prompt->setObjectName(u"creator-document-recovery-select-prompt"_s);
        prompt->setAlignment(Qt::AlignCenter);
        QWidget *loading = recoveryDialogProgress(u"creator-document-recovery-loading"_s);
        auto *failed = new QWidget;
        auto *failedColumn = new QVBoxLayout(failed);
        failedColumn->addStretch(1);
        auto *icon = new OrvelIconLabel(OrvelIcon::warning, ThemeInk::error, 32);
        icon->setAlignment(Qt::AlignCenter);
        auto *error = new QLabel(u"Önizleme yüklenemedi. Yeniden deneyin."_s);
        error->setObjectName(u"creator-document-recovery-read-error"_s);
        error->setAlignment(Qt::AlignCenter);
        _retry = recoveryRetryButton(u"creator-document-recovery-retry"_s, u"Yeniden dene"_s);
        // A failed load leaves `_selected` set, so the retry knows which entry to ask for again.
        connect(_retry, &QPushButton::clicked, this, [this] {
            if (_selected)
                _load(*_selected);
        });
        failedColumn->addWidget(icon);
        failedColumn->addWidget(error);
        failedColumn->addWidget(_retry, 0, Qt::AlignCenter);
        failedColumn->addStretch(1);
        // Starts with an empty layout; `_refresh` has it filled once a snapshot is there.
        _shown = new QWidget;
        new QVBoxLayout(_shown);
        _shown->layout()->setContentsMargins(0, 0, 0, 0);
        // Same order as `PreviewPage`: inserting a page elsewhere would make `_refresh` show the
        // wrong one.
        for (QWidget *page : {static_cast<QWidget *>(prompt), loading, failed, _shown})
            _stack->addWidget(page);
        return _stack;
    }

    QHBoxLayout *_actions()
    {
        const QColor text = palette().color(QPalette::ButtonText);
        _sync = new QPushButton(orvelIcon(OrvelIcon::warning, text), u"Sync çakışmaları"_s);
        _sync->setObjectName(u"creator-document-recovery-sync-conflicts"_s);
        styleTextDialogAction(*_sync);
        auto *cancel = new QPushButton(u"Vazgeç"_s);
        cancel->setObjectName(u"creator-document-recovery-cancel"_s);
        styleTextDialogAction(*cancel);
        _copy = new QPushButton(orvelIcon(OrvelIcon::copy, text), u"Ayrı kopya oluştur"_s);
        _copy->setObjectName(u"creator-document-recovery-copy"_s);
        _restore = new QPushButton(orvelIcon(OrvelIcon::restore, OrvelTheme::onPrimary()), u"Bu sürüme dön"_s);
        _restore->setObjectName(u"creator-document-recovery-restore"_s);
        styleFilledDialogAction(*_restore, false);
        // Availability is asked again at the click. The handler itself does not close the dialog
        // or change the selection.
        connect(_sync, &QPushButton::clicked, this, [this] {
            if (_available() && _config.onSyncConflicts)
                _config.onSyncConflicts();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(_copy, &QPushButton::clicked, this, [this] { _choose(true); });
        connect(_restore, &QPushButton::clicked, this, [this] { _confirmRestore(); });
        return dialogActionRow({_sync, cancel, _copy, _restore});
    }

    void _load(int entry)
    {
        // While unavailable a pick is ignored and the preview already on screen stays as it is.
        if (!_available())
            return;
        // If entry 0 is loading as generation 1 and entry 2 is picked, the counter becomes 2. The
        // answer for entry 0 still carries 1 and is dropped, whichever of the two arrives first.
        const quint64 generation = ++_generation;
        _selected = entry;
        _snapshot.reset();
        _page = PreviewPage::loading;
        // The loading page is set before the request goes out, so a loader that answers at once is
        // not overwritten by it.
        _refresh();
        const QPointer<CreatorDocumentRecoveryDialog> alive(this);
        _config.loadPreview(_config.entries[entry], [alive, generation](std::optional<DocumentRevisionSnapshot> snapshot,
                                                                        std::exception_ptr failure) {
            if (!alive || alive->_generation != generation)
                return;
            // An exception or an empty answer leaves `_snapshot` null from the reset above, which
            // selects the failed page below.
            if (!failure && snapshot)
                alive->_snapshot = std::make_shared<const DocumentRevisionSnapshot>(std::move(*snapshot));
            alive->_page = alive->_snapshot ? PreviewPage::shown : PreviewPage::failed;
            alive->_refresh();
        });
    }

    // Raising the generation drops a load still under way, which would otherwise open its preview
    // after the return. In the narrow layout it is the cleared selection that brings the list
    // back.
    void _backToList()
    {
        ++_generation;
        _selected.reset();
        _snapshot.reset();
        _page = PreviewPage::prompt;
        _refresh();
    }

    // Closes the dialog with copies of the entry and its snapshot, so the result does not depend
    // on the dialog's own state. Without a loaded preview, or while unavailable, it does nothing.
    void _choose(bool asCopy)
    {
        if (_canChoose())
            _pop(CreatorRecoverySelection{_config.entries[*_selected], *_snapshot, asCopy});
    }

    void _confirmRestore()
    {
        if (!_canChoose())
            return;
        // Remembers what the question is about, since the availability, the selection or the
        // dialog itself may change before the answer comes.
        const quint64 generation = _generation;
        const std::shared_ptr<const DocumentRevisionSnapshot> snapshot = _snapshot;
        const QPointer<CreatorDocumentRecoveryDialog> alive(this);
        // Both buttons only pop their answer; the decision to act is made in the result callback
        // further down.
        const auto build = [](QWidget *root, DialogPop<bool> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, u"Geçerli belge değiştirilsin mi?"_s, u"Vazgeç"_s, u"Bu sürüme dön"_s);
            auto *text = new QLabel(u"Seçili sürüm, belgenin metnini ve sütun düzenini değiştirecek. Mevcut kayıtlı "
                                    u"sürüm geçmişte, kaydedilmemiş metinler yerel taslakta korunacak. Geri yüklenen "
                                    u"belge normal Sync ile diğer cihazlara da aktarılır; kurtarma geçmişi bu cihazda "
                                    u"kalır."_s);
            text->setWordWrap(true);
            dialog->content()->addWidget(text);
            dialog->cancelButton()->setObjectName(u"creator-document-recovery-confirm-cancel"_s);
            dialog->confirmButton()->setObjectName(u"creator-document-recovery-confirm"_s);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
            return dialog;
        };
        // A click outside does not dismiss the question, and an ending without an answer counts as
        // no.
        showOrvelDialog<bool>(
            this, build,
            [alive, generation, snapshot](std::optional<bool> yes) {
                // Only the very preview that was confirmed, and only while acting is still safe.
                if (alive && yes.value_or(false) && alive->_available() && alive->_generation == generation &&
                    alive->_snapshot == snapshot)
                    alive->_choose(false);
            },
            {.barrierDismissible = false, .routeName = u"creator-document-recovery-confirmation"_s});
    }

    // Safe to call at any time after construction, as it only reads the state and sets the widgets
    // from it. It runs after loads and returns to the list and whenever the availability changes.
    void _refresh()
    {
        const bool available = _available();
        _unavailable->setVisible(!available);
        _sync->setEnabled(available && bool(_config.onSyncConflicts));
        _copy->setEnabled(_canChoose());
        _restore->setEnabled(_canChoose());
        if (!_list)
            return;
        // Losing availability blocks new loads and retries but leaves the loaded preview readable.
        _list->setEnabled(available);
        _retry->setEnabled(available);
        _list->setChosen(_selected);
        // Wide, both panes are visible. Narrow, the selection decides: the list without one, the
        // preview and its back button with one.
        _list->setVisible(!_narrow || !_selected);
        _previewPane->setVisible(!_narrow || _selected);
        _back->setVisible(_narrow && _selected);
        _stack->setCurrentIndex(int(_page));
        // Compares pointers, so a refresh caused only by availability does not rebuild the
        // preview. `_shownSnapshot` keeps its object alive, so a new snapshot cannot come to lie
        // at the same address and be taken for the old one.
        if (_page == PreviewPage::shown && _shownSnapshot != _snapshot) {
            _shownSnapshot = _snapshot;
            showSnapshotPreviewIn(*_shown, *_snapshot);
        }
    }

    CreatorDocumentRecoveryDialogConfig _config;
    DialogPop<CreatorRecoverySelection> _pop;
    // Decided once from the root's width at opening; resizing later does not switch the layout.
    const bool _narrow;
    int _listener = 0;
    quint64 _generation = 0;
    // An index into `_config.entries`, not a row of the list.
    std::optional<int> _selected;
    // Shared so that the page on screen and a pending confirmation can hold the same object; the
    // confirmation recognises it by its address.
    std::shared_ptr<const DocumentRevisionSnapshot> _snapshot;
    std::shared_ptr<const DocumentRevisionSnapshot> _shownSnapshot;
    PreviewPage _page = PreviewPage::prompt;
    QLabel *_unavailable = nullptr;
    RecoveryEntryList *_list = nullptr;
    QPushButton *_back = nullptr;
    QWidget *_previewPane = nullptr;
    QStackedWidget *_stack = nullptr;
    QPushButton *_retry = nullptr;
    QWidget *_shown = nullptr;
    QPushButton *_sync = nullptr;
    QPushButton *_copy = nullptr;
    QPushButton *_restore = nullptr;
};

} // namespace

QDialog *showCreatorDocumentRecoveryDialog(QWidget *context, CreatorDocumentRecoveryDialogConfig config,
                                           std::function<void(std::optional<CreatorRecoverySelection>)> onResult)
{
    // The builder moves the configuration out of its capture, so it can make only one dialog.
    return showOrvelDialog<CreatorRecoverySelection>(
        context,
        [config = std::move(config)](QWidget *root, DialogPop<CreatorRecoverySelection> pop) mutable -> QDialog * {
            return new CreatorDocumentRecoveryDialog(root, std::move(config), std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
