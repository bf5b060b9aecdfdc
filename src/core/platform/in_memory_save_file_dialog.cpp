/*
 * Queues save requests and settles them in the order they came. save adds to a lasting record and
 * to a queue; choose, cancel and fail each take the front entry and call its callback.
 */
#include "core/platform/in_memory_save_file_dialog.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {

void InMemorySaveFileDialog::save(const QString &title, const QString &suggestedName, const QByteArray &bytes,
                                  Done done)
{
    _requests.push_back({title, suggestedName, bytes});
    _waiting.push_back({bytes, std::move(done)});
}

InMemorySaveFileDialog::Waiting InMemorySaveFileDialog::_takeWaiting()
{
    if (_waiting.empty())
        throw StateError(u"No save dialog is open."_s);
    // The entry leaves the queue before its callback runs, so the callback can ask for another
    // save.
    Waiting waiting = std::move(_waiting.front());
    _waiting.pop_front();
    return waiting;
}

void InMemorySaveFileDialog::choose(const QString &path)
{
    Waiting waiting = _takeWaiting();
    // Stored before the callback, which can thus already find the file; choosing the same path
    // again replaces its bytes.
    _files[path] = waiting.bytes;
    waiting.done(path, nullptr);
}

void InMemorySaveFileDialog::cancel() { _takeWaiting().done(std::nullopt, nullptr); }

void InMemorySaveFileDialog::fail(std::exception_ptr failure) { _takeWaiting().done(std::nullopt, std::move(failure)); }

} // namespace orvel
