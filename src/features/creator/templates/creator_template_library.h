#pragma once

#include "domain/models/creator/templates/creator_template.h"
#include "domain/repositories/creator_workspace_store.h"
#include "features/creator/templates/creator_template_editor_page.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class CreatorTemplateLibraryContent;
class ProviderContainer;

struct CreatorTemplateLibraryOptions {
    // When given, every write invalidates the shared templates read model and the library
    // reloads when another view wrote; it must outlive the library.
    const ProviderContainer *container = nullptr;
    CreatorTemplateEditorOptions editor{};
};

// Hears the template the user picked (a fresh copy: open, undated blocks without ids), or
// none when the library closed otherwise.
using CreatorTemplatePicked = std::function<void(std::optional<CreatorTemplate>)>;

// "Şablonlar" on the content creation page ("creator-templates-section"): the templates as
// cards, created, edited and deleted there; a card opens the template editor.
class CreatorTemplatesSection : public QWidget {
public:
    CreatorTemplatesSection(std::shared_ptr<CreatorWorkspaceStore> store, CreatorTemplateLibraryOptions options = {},
                            QWidget *parent = nullptr);
};

// The library as a page of its own ("creator-template-library"), titled "Şablonlar": a card
// or its "İçeriğe aktar" button picks the template and closes the page.
class CreatorTemplateLibraryPage : public QWidget {
public:
    CreatorTemplateLibraryPage(std::shared_ptr<CreatorWorkspaceStore> store, CreatorTemplateLibraryOptions options,
                               std::function<void(const CreatorTemplate &)> onPicked, QWidget *parent = nullptr);
};

// Pushes the library page on the page stack of `parent` (its tab's, inside the workspace);
// `picked` hears once, when the page has gone. Without a page stack it hears none at once.
void showCreatorTemplateLibrary(QWidget *parent, std::shared_ptr<CreatorWorkspaceStore> store,
                                CreatorTemplatePicked picked, CreatorTemplateLibraryOptions options = {});

} // namespace orvel
