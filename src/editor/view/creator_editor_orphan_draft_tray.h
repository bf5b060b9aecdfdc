#pragma once

#include <QFrame>
#include <QList>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace orvel {

// The drafts whose table was removed or changed under them, each with its text and the
// actions to retry, copy or drop it; the view shows it while there is one.
class CreatorEditorOrphanDraftTray : public QFrame {
    Q_OBJECT

public:
    struct Entry {
        QString keySuffix;
        bool keysExplanation = true; // a stored draft's explanation is keyed too
        QString text;
        std::function<void()> retry;
        std::function<void()> copy;
        std::function<void()> discard;
    };

    explicit CreatorEditorOrphanDraftTray(QWidget *parent);

    void setEntries(const QList<Entry> &entries, int width, int maximumHeight);

private:
    QScrollArea *_scroll;
    QWidget *_content;
    QVBoxLayout *_column;
};

} // namespace orvel
