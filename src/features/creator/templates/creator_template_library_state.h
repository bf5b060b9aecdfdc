#pragma once

#include "core/utils/change_notifier.h"
#include "core/utils/json.h"
#include "domain/models/creator/templates/creator_template.h"
#include "domain/repositories/creator_workspace_store.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// Stores one template; none when it was written, else the message to show.
using CreatorTemplateSave = std::function<std::optional<QString>(const CreatorTemplate &)>;

// "Şablonlar okunamadı: " and the message for a format error, else the message that the
// template was not saved.
QString creatorTemplateErrorText(const std::exception_ptr &error);

// The template library as one view sees it: the templates last read or written, the stored
// document they came from (the base every write is merged against), the error banner's text
// and whether the first read is still running or an edit or delete holds the list still. A
// view shares it with the editor pages it opens, so a save still reaches the database and is
// answered truthfully after the view has gone. UI thread only.
class CreatorTemplateLibraryState : public ChangeNotifier {
public:
    CreatorTemplateLibraryState(std::shared_ptr<CreatorWorkspaceStore> store, std::function<void()> written);

    const QList<CreatorTemplate> &templates() const { return _templates; }
    const std::optional<QString> &error() const { return _error; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }

    // Reads and decodes the library. A read that fails keeps the list and the base: a base
    // taken from a document this device could not decode would make the next write delete
    // what it could not read. Dropped while busy.
    void load(bool clearError = true);
    // Inserts or replaces the template by id, keeping a listed one's creation time.
    std::optional<QString> saveTemplate(const CreatorTemplate &draft);
    // Writes the list without the template of that id.
    std::optional<QString> deleteTemplate(const QString &id);
    void setBusy(bool busy);
    void clearError();

private:
    std::optional<QString> _persist(const QList<CreatorTemplate> &templates);
    void _changed();

    std::shared_ptr<CreatorWorkspaceStore> _store;
    std::function<void()> _written;
    QList<CreatorTemplate> _templates;
    std::optional<Json> _storedDocument;
    std::optional<QString> _error;
    bool _loading = true;
    bool _busy = false;
};

} // namespace orvel
