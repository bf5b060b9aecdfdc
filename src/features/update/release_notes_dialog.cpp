/*
 * Builds the release notes dialog and acts on its result. The build function lays out a header,
 * the scrolling notes and the buttons; "Güncelle" and the highlights link pop a NotesAction, while
 * both close buttons reject the dialog without one. The callback handed to showOrvelDialog then
 * runs update directly or queues openHighlights.
 */
#include "features/update/release_notes_dialog.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// What the dialog was closed for. A plain dismissal has no value here, and the result callback
// ignores whatever is not one of these.
enum class NotesAction { update, highlights };

// One bulleted row. It is returned without a parent; the list layout that takes it in gives it
// one.
QWidget *noteParagraph(const QString &note)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto *bullet = new QLabel(u"●"_s);
    bullet->setStyleSheet(u"color: %1; font-size: 8px;"_s.arg(OrvelTheme::primary().name()));
    line->addWidget(bullet, 0, Qt::AlignTop);
    auto *text = new QLabel(note);
    // QLabel would otherwise detect rich text by itself, and a note containing tags would be
    // rendered instead of shown as written.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    return row;
}

} // namespace

// Both callbacks are called without a check for emptiness, and calling an empty std::function
// throws, so callers must pass both.
QDialog *showReleaseNotesDialog(QWidget *context, const QStringList &notes, const QString &version,
                                std::function<void()> update, std::function<void(QWidget *)> openHighlights)
{
    // Notes and version are captured by value, so the builder does not depend on the caller's
    // references.
    const auto build = [notes, version](QWidget *root, DialogPop<NotesAction> pop) {
        auto *dialog = new QDialog(root);
        dialog->setObjectName(u"releaseNotesDialog"_s);
        // Never larger than the root: a 1000 x 900 root gives 560 x 680, a 400 x 500 one gives 400
        // x 500.
        dialog->resize(std::min(560, root->width()), std::clamp(root->height(), 0, 680));
        auto *column = new QVBoxLayout(dialog);
        column->setObjectName(u"releaseNotesDialogContent"_s);
        auto *header = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(orvelIconPixmap(OrvelIcon::sparkle, OrvelTheme::primary(), 24));
        header->addWidget(icon, 0, Qt::AlignTop);
        auto *titles = new QVBoxLayout;
        auto *title = new QLabel(u"Orvel "_s + version + u" sürüm notları"_s);
        title->setObjectName(u"releaseNotesTitle"_s);
        QFont large = title->font();
        large.setPixelSize(18);
        large.setWeight(QFont::DemiBold);
        title->setFont(large);
        titles->addWidget(title);
        auto *subtitle = new QLabel(QString::number(notes.size()) + u" yenilik ve düzeltme"_s);
        subtitle->setForegroundRole(QPalette::PlaceholderText);
        titles->addWidget(subtitle);
        header->addLayout(titles, 1);
        auto *close = new QPushButton(orvelIcon(OrvelIcon::close, dialog->palette().color(QPalette::ButtonText)), {});
        close->setToolTip(u"Kapat"_s);
        close->setFlat(true);
        header->addWidget(close, 0, Qt::AlignTop);
        column->addLayout(header);

        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"releaseNotesScrollView"_s);
        // The body follows the viewport's width, so long notes wrap instead of running off
        // sideways.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *body = new QWidget;
        auto *list = new QVBoxLayout(body);
        for (const QString &note : notes)
            list->addWidget(noteParagraph(note));
        // Takes the leftover height, so that a few short notes stay together at the top.
        list->addStretch(1);
        scroll->setWidget(body);
        // Only the list stretches; the header and the buttons stay in view however many notes
        // there are.
        column->addWidget(scroll, 1);

        auto *highlights = new QPushButton(orvelIcon(OrvelIcon::sparkle, OrvelTheme::primary()), u"Bu sürümde neler yeni?"_s);
        highlights->setObjectName(u"openReleaseHighlightsFromNotes"_s);
        styleTextDialogAction(*highlights);
        column->addWidget(highlights, 0, Qt::AlignLeft);
        auto *dismiss = new QPushButton(u"Kapat"_s);
        styleTextDialogAction(*dismiss);
        auto *install = new QPushButton(orvelIcon(OrvelIcon::arrowDown, dialog->palette().color(QPalette::Base)), u"Güncelle"_s);
        install->setObjectName(u"releaseNotesUpdate"_s);
        styleFilledDialogAction(*install, false);
        column->addLayout(dialogActionRow({dismiss, install}));

        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(install, &QPushButton::clicked, dialog, [pop] { pop(NotesAction::update); });
        QObject::connect(highlights, &QPushButton::clicked, dialog, [pop] { pop(NotesAction::highlights); });
        return dialog;
    };
    // The timer below can fire after the page is gone; this pointer turns null then, where a plain
    // one would dangle.
    QPointer<QWidget> navigator(context);
    return showOrvelDialog<NotesAction>(
        context, build,
        [navigator, update = std::move(update), openHighlights = std::move(openHighlights)](std::optional<NotesAction> action) {
            if (action == NotesAction::update)
                update();
            if (action == NotesAction::highlights) {
                // After the next frame, when the page that asked is still there.
                QTimer::singleShot(0, [navigator, openHighlights] {
                    if (navigator)
                        openHighlights(navigator);
                });
            }
        });
}

} // namespace orvel
