/*
 * Keeps an in-memory list of templates in step with one stored JSON document. A read decodes that
 * document into the list and remembers it as the base; an edit or deletion works on a copy of the
 * list, writes the whole copy against the base, and replaces the list only when the write
 * succeeded. Exceptions end here as message texts, and listeners are told of changes only while
 * the state is not disposed.
 */
#include "features/creator/templates/creator_template_library_state.h"

#include "core/errors/errors.h"
#include "domain/models/creator/templates/creator_template_codec.h"
#include "domain/models/creator/templates/creator_template_columns.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kTemplatesKey = u"templates"_s;

} // namespace

QString creatorTemplateErrorText(const std::exception_ptr &error)
{
    // Rethrowing lets the catch clauses sort the failure by type; a null pointer or any other type
    // falls through to the general message.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const FormatError &format) {
        return u"Şablonlar okunamadı: "_s + format.message();
    } catch (...) {
    }
    return u"Şablon kaydedilemedi. Değişiklikleriniz korunuyor."_s;
}

CreatorTemplateLibraryState::CreatorTemplateLibraryState(std::shared_ptr<CreatorWorkspaceStore> store,
                                                         std::function<void()> written)
    : _store(std::move(store)), _written(std::move(written))
{
}

void CreatorTemplateLibraryState::load(bool clearError)
{
    if (isDisposed() || _busy)
        return;
    try {
        std::optional<Json> document = _store->read(kTemplatesKey);
        // Decoding into locals first means a throw leaves both members untouched; a missing
        // document is decoded as a null Json.
        QList<CreatorTemplate> templates = CreatorTemplateCodec::decode(document.value_or(Json()));
        _templates = std::move(templates);
        _storedDocument = std::move(document);
        if (clearError)
            _error.reset();
    } catch (...) {
        _error = creatorTemplateErrorText(std::current_exception());
    }
    _loading = false;
    _changed();
}

std::optional<QString> CreatorTemplateLibraryState::saveTemplate(const CreatorTemplate &draft)
{
    QList<CreatorTemplate> next = _templates;
    const auto listed = std::ranges::find_if(next, [&](const CreatorTemplate &entry) { return entry.id() == draft.id(); });
    std::optional<CreatorTemplate> stored;
    try {
        stored.emplace(CreatorTemplateFields{
            .id = draft.id(),
            .name = draft.name(),
            .blocks = creatorBlocksWithoutIds(draft.blocks()),
            .layout = draft.layout(),
            .createdAt = listed != next.end() ? listed->createdAt() : draft.createdAt(),
            .updatedAt = Instant::now(),
        });
    } catch (...) {
        // Fields the template refuses are answered to the caller before anything is written, and
        // the banner's text stays as it was.
        return creatorTemplateErrorText(std::current_exception());
    }
    if (listed != next.end())
        *listed = *stored;
    else
        next.append(*stored);
    if (std::optional<QString> failure = _persist(next)) {
        if (!isDisposed()) {
            _error = failure;
            _changed();
        }
        return failure;
    }
    // The write stands whether or not a view still shows the list.
    _templates = std::move(next);
    _error.reset();
    _changed();
    return std::nullopt;
}

std::optional<QString> CreatorTemplateLibraryState::deleteTemplate(const QString &id)
{
    // An id that is not listed removes nothing, yet the unchanged list is still written.
    QList<CreatorTemplate> next = _templates;
    next.removeIf([&](const CreatorTemplate &entry) { return entry.id() == id; });
    std::optional<QString> failure = _persist(next);
    if (failure)
        _error = failure;
    else {
        _templates = std::move(next);
        _error.reset();
    }
    _changed();
    return failure;
}

void CreatorTemplateLibraryState::setBusy(bool busy)
{
    _busy = busy;
    _changed();
}

void CreatorTemplateLibraryState::clearError()
{
    _error.reset();
    _changed();
}

std::optional<QString> CreatorTemplateLibraryState::_persist(const QList<CreatorTemplate> &templates)
{
    try {
        Json document = CreatorTemplateCodec::encode(templates);
        _store->write(kTemplatesKey, document, _storedDocument);
        // The document just written becomes the base of the next write, so two saves in a row need
        // no read between them.
        _storedDocument = std::move(document);
    } catch (...) {
        return creatorTemplateErrorText(std::current_exception());
    }
    if (_written)
        _written();
    return std::nullopt;
}

void CreatorTemplateLibraryState::_changed()
{
    if (!isDisposed())
        notifyListeners();
}

} // namespace orvel
