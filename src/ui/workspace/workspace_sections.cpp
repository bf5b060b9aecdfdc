/*
 * Checks the plain numbers that stand for sections, panes and windows, and names the sections. A
 * failed check throws an ArgumentError carrying the argument's name and the rejected value. Labels
 * go through that check, while titles accept any number and fall back to a numbered name.
 */
#include "ui/workspace/workspace_sections.h"

#include "core/errors/errors.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Indexed by section number. The size follows the maximum, so raising that without adding a label
// here would leave an empty string at the end.
const std::array<QString, desktopWorkspaceMaxSection + 1> kSectionLabels = {
    u"Kategoriler"_s, u"Görevler"_s, u"Rutinler"_s, u"Bugün"_s,   u"Takvim"_s, u"Envanter"_s,
    u"İçerik Üretimi"_s, u"Bütçe"_s, u"Ayarlar"_s, u"Odak"_s, u"İş Birlikleri"_s, u"Notlar"_s,
};

bool isSection(int section)
{
    return section >= 0 && section <= desktopWorkspaceMaxSection;
}

} // namespace

void checkWorkspaceSection(int section)
{
    if (!isSection(section))
        throw ArgumentError(u"must be between 0 and "_s + QString::number(desktopWorkspaceMaxSection), u"section"_s,
                            QString::number(section));
}

void checkWorkspacePane(int pane)
{
    if (pane != 0 && pane != 1)
        throw ArgumentError(u"must be 0 or 1"_s, u"pane"_s, QString::number(pane));
}

void checkWorkspaceWindowId(int windowId)
{
    if (windowId < 0)
        throw ArgumentError(u"must be non-negative"_s, u"windowId"_s, QString::number(windowId));
}

QString workspaceSectionLabel(int section)
{
    checkWorkspaceSection(section);
    return kSectionLabels[static_cast<std::size_t>(section)];
}

QString workspaceSectionTitle(int section)
{
    // 11 gives "Notlar", 12 gives "Bölüm 13".
    return isSection(section) ? kSectionLabels[static_cast<std::size_t>(section)]
                              : u"Bölüm "_s + QString::number(section + 1);
}

} // namespace orvel
