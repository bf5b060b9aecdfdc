#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QPushButton;
class QStackedWidget;
class QWidget;

namespace orvel {

class RecoveryEntryList;
class RecoveryPageNavigation;

// The list side of a paged recovery dialog: the entries of one page with the page row under them,
// the loading, failed and empty states, and the page loads, of which only the newest may answer.
class RecoveryPagedList {
public:
    struct Config {
        QString prefix;
        QString failure;
        QString empty;
        // The failure state's "Yeniden dene".
        std::function<void()> retry;
        std::function<void(int entry)> chosen;
        std::function<void()> previous;
        std::function<void()> next;
    };

    explicit RecoveryPagedList(Config config);

    QWidget *column() const { return _column; }
    RecoveryEntryList *list() const { return _list; }

    // A new page load begins; the answer of every earlier one no longer counts.
    quint64 beginLoad();
    // The answer of the load `generation`: false when a newer load (or the dialog closing) overtook it.
    bool finishLoad(quint64 generation, bool failed);
    // Nothing loading now may answer any more.
    void cancelLoads() { ++_generation; }
    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    quint64 generation() const { return _generation; }

    // The state the list shows; its controls stay disabled while the dialog is busy.
    void show(bool empty, bool busy, std::optional<int> chosen, int pageIndex, bool previousEnabled, bool nextEnabled);

private:
    QPushButton *_retry;
    RecoveryEntryList *_list;
    RecoveryPageNavigation *_pages;
    QStackedWidget *_states = nullptr;
    QWidget *_column;
    bool _loading = true;
    bool _failed = false;
    quint64 _generation = 0;
};

} // namespace orvel
