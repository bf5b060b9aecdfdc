#pragma once

#include "ui/workspace/workspace_section.h"

#include <QWidget>
#include <functional>
#include <map>
#include <optional>

namespace orvel {

class AppSidebarLayout;
class SidebarItem;
class TimerDock;
class WorkspacePageRegistry;
struct ShellSection;
enum class SidebarGroup;

// What the sidebar shows: icons only (compact), less vertical space (dense), the two feature
// switches, and the section of the window's active tab, if any.
struct SidebarState {
    bool compact = false;
    bool dense = false;
    bool creator = false;
    bool collaboration = false;
    std::optional<WorkspaceSection> selected;
    bool operator==(const SidebarState &other) const = default;
};

// The left column of the window, from the top: the product mark and name; the sections of the
// workspace group ("ÇALIŞMA ALANI") and, with the creator feature, of the creator group
// ("ORVEL CREATOR"), scrolling when they do not fit; then the timer dock, "Bütçe" and
// "Ayarlar". A section without a page in the registry is left out, and so is a group left
// without entries. Each entry is keyed "app-sidebar-section-" and its section number.
class Sidebar : public QWidget {
public:
    // Takes the dock; `onSelect` hears the section of every tapped entry. The registry must
    // outlive the sidebar.
    Sidebar(const WorkspacePageRegistry &pages, TimerDock *dock, const SidebarState &state,
            std::function<void(WorkspaceSection section)> onSelect, QWidget *parent = nullptr);

    // Rebuilds what changed: only the highlight when only the selected section did.
    void setState(const SidebarState &state);

private:
    void _rebuild();
    QWidget *_buildHeader();
    QWidget *_buildBody();
    QWidget *_buildFooter();
    bool _offers(const ShellSection &section) const;
    void _addEntries(QLayout *layout, QWidget *parent, SidebarGroup group);
    SidebarItem *_entry(const ShellSection &section, QWidget *parent);

    const WorkspacePageRegistry &_pages;
    TimerDock *_dock;
    std::function<void(WorkspaceSection)> _onSelect;
    AppSidebarLayout *_frame;
    SidebarState _state;
    std::map<WorkspaceSection, SidebarItem *> _entries;
};

} // namespace orvel
