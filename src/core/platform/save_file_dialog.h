#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace orvel {

// The system's dialog for saving a file the program made.
class SaveFileDialog {
public:
    // Once, on the thread that asked: where the bytes were written, nothing when the user
    // cancelled, or what stopped the write.
    using Done = std::function<void(std::optional<QString> savedTo, std::exception_ptr failure)>;

    virtual ~SaveFileDialog() = default;

    // Asks where to save, under `title` with `suggestedName` filled in and every file type
    // offered, then writes `bytes` there, replacing a file of that name. Returns at once.
    virtual void save(const QString &title, const QString &suggestedName, const QByteArray &bytes, Done done) = 0;
};

} // namespace orvel
