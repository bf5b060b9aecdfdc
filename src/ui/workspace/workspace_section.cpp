/*
 * Turns a section into its display text, with two answers to a value outside the enum:
 * workspaceSectionLabel throws, while workspaceSectionTitle falls back to a numbered name.
 */
#include "ui/workspace/workspace_section.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Indexed by section number, so the order must match the enum.
const std::array<QString, workspaceSections.size()> kSectionLabels = {
    u"Kategoriler"_s, u"Görevler"_s, u"Rutinler"_s, u"Bugün"_s,   u"Takvim"_s, u"Envanter"_s,
    u"İçerik Üretimi"_s, u"Bütçe"_s, u"Ayarlar"_s, u"Odak"_s, u"İş Birlikleri"_s, u"Notlar"_s,
};

// An enum cast from a number can hold a value without an enumerator, so the number itself is
// compared.
bool isSection(WorkspaceSection section)
{
    const int number = workspaceSectionNumber(section);
    return number >= 0 && number < int(workspaceSections.size());
}

// Does no range check; callers must have made one.
QString labelOf(WorkspaceSection section)
{
    return kSectionLabels[static_cast<std::size_t>(section)];
}

} // namespace

void checkWorkspaceSection(WorkspaceSection section)
{
    if (!isSection(section))
        throw ArgumentError(u"must be between 0 and "_s + QString::number(workspaceSections.size() - 1), u"section"_s,
                            QString::number(workspaceSectionNumber(section)));
}

QString workspaceSectionLabel(WorkspaceSection section)
{
    checkWorkspaceSection(section);
    return labelOf(section);
}

QString workspaceSectionTitle(WorkspaceSection section)
{
    return isSection(section) ? labelOf(section) : u"Bölüm "_s + QString::number(workspaceSectionNumber(section) + 1);
}

} // namespace orvel
