#pragma once

#include <QString>

namespace orvel {

// Sections are the numbers 0 to this; each is shown by at most one tab.
inline constexpr int desktopWorkspaceMaxSection = 11;

// Throws an ArgumentError named "section" for a number outside 0..11.
void checkWorkspaceSection(int section);
// Throws an ArgumentError named "pane" for anything but 0 or 1.
void checkWorkspacePane(int pane);
// Throws an ArgumentError named "windowId" for a negative id.
void checkWorkspaceWindowId(int windowId);

// The fixed label of a section: its tab's title and its name in section menus. Checks the section.
QString workspaceSectionLabel(int section);
// What a menu shows for a section number: its label, or "Bölüm " and the number plus one
// for a number outside 0..11.
QString workspaceSectionTitle(int section);

} // namespace orvel
