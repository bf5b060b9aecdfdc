#pragma once

#include "ui/workspace/workspace_page_registry.h"
#include "domain/models/focus/focus_navigation_target.h"

class QWidget;

namespace orvel {

class ProviderContainer;

// Opens what the focus page (`page`, built in `context`) asks for: a task's detail page, a listed
// category's time entries, or the section of a routine or a platform when the window offers that
// section. A content idea, which has no page of its own yet, is shown in the content creation
// section.
void openFocusTarget(QWidget *page, const ProviderContainer &container, const WorkspaceSectionPageContext &context,
                     const FocusNavigationTarget &target);

// Shows a content idea in the content creation section, the idea highlighted, when the window
// offers that section; ideas have no page of their own yet.
void showContentIdea(const WorkspaceSectionPageContext &context, qint64 ideaId);

} // namespace orvel
