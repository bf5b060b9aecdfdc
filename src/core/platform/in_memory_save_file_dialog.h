#pragma once

#include "core/platform/save_file_dialog.h"

#include <QMap>
#include <deque>
#include <vector>

namespace orvel {

// The tests' save dialog: it keeps each request until the test answers it, as a user would,
// and keeps the saved files in memory.
class InMemorySaveFileDialog : public SaveFileDialog {
public:
    struct Request {
        QString title;
        QString suggestedName;
        QByteArray bytes;
    };

    void save(const QString &title, const QString &suggestedName, const QByteArray &bytes, Done done) override;

    // Every request asked so far, answered or not, oldest first.
    const std::vector<Request> &requests() const { return _requests; }
    bool isAsking() const { return !_waiting.empty(); }

    // Answers the oldest open request: the user picked `path` (its bytes become that file), the
    // user cancelled, or the write failed with `failure`.
    void choose(const QString &path);
    void cancel();
    void fail(std::exception_ptr failure);

    const QMap<QString, QByteArray> &files() const { return _files; }

private:
    struct Waiting {
        QByteArray bytes;
        Done done;
    };
    Waiting _takeWaiting();

    std::vector<Request> _requests;
    std::deque<Waiting> _waiting;
    QMap<QString, QByteArray> _files;
};

} // namespace orvel
