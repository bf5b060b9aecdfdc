/*
 * Builds a framed panel that lists cell drafts, each as a fixed explanation, a shrunken preview of
 * its text and a row of buttons, inside a vertical scroll area. The constructor makes the frame
 * once; `setEntries` throws the old boxes away, builds new ones, then sizes the panel and shows it
 * above its siblings. The panel stores no entries: each button's connection holds a copy of the
 * callback it runs.
 */
#include "editor/view/creator_editor_orphan_draft_tray.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QLabel *twoLineLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // At most two lines: the rest of a long draft is what Kopyala is for.
    label->setMaximumHeight(2 * label->fontMetrics().lineSpacing() + 2);
    return label;
}

} // namespace

CreatorEditorOrphanDraftTray::CreatorEditorOrphanDraftTray(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"creator-paged-table-orphan-tray"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(_scroll);
    _content = new QWidget(_scroll);
    _content->setAutoFillBackground(false);
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(10, 8, 10, 8);
    _scroll->setWidget(_content);
    _scroll->viewport()->setAutoFillBackground(false);
}

void CreatorEditorOrphanDraftTray::setEntries(const QList<Entry> &entries, int width, int maximumHeight)
{
    while (QLayoutItem *item = _column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Deletion waits for the event loop, so the old box is hidden at once to keep it from
            // showing behind the new ones. The wait also lets a button cause this rebuild from its
            // own click.
            old->hide();
            old->deleteLater();
        }
        // `takeAt` hands the item over, and deleting it leaves the widget alone. The trailing
        // stretch has an item but no widget.
        delete item;
    }
    for (const Entry &entry : entries) {
        auto *box = new QWidget(_content);
        auto *rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 6);
        QLabel *explanation = twoLineLabel(
            u"Tablo kaynağı kaldırıldı veya değişti. Hücre taslağı korunuyor; yeni tabloya uygulanmadı."_s, box);
        if (entry.keysExplanation)
            explanation->setObjectName(u"creator-paged-table-orphan-explanation-"_s + entry.keySuffix);
        rows->addWidget(explanation);
        QLabel *text = twoLineLabel(entry.text, box);
        text->setObjectName(u"creator-paged-table-orphan-text-"_s + entry.keySuffix);
        QFont small = text->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        text->setFont(small);
        rows->addWidget(text);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (const auto &[key, label, action] : {std::tuple{u"retry"_s, u"Yeniden dene"_s, entry.retry},
                                                 std::tuple{u"copy"_s, u"Kopyala"_s, entry.copy},
                                                 std::tuple{u"discard"_s, u"Taslağı sil"_s, entry.discard}}) {
            auto *button = new QPushButton(label, box);
            button->setFlat(true);
            button->setObjectName(u"creator-paged-table-orphan-%1-%2"_s.arg(key, entry.keySuffix));
            // The callback runs unchecked, so an entry must set all three actions.
            connect(button, &QPushButton::clicked, this, action);
            buttons->addWidget(button);
        }
        rows->addLayout(buttons);
        _column->addWidget(box);
    }
    _column->addStretch(1);
    setFixedWidth(std::max(width, 1));
    _content->adjustSize();
    // Content 100 high gives 102; content 250 high under a maximum of 190 gives 190 and scrolls.
    // The inner `max` keeps the upper bound from falling below 1, which `std::clamp` requires.
    setFixedHeight(std::clamp(_content->sizeHint().height() + 2, 1, std::max(maximumHeight, 1)));
    show();
    raise();
}

} // namespace orvel
