#pragma once

#include "domain/models/creator/collaborations/creator_collaboration_link.h"

#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QLabel;
class QPushButton;

namespace orvel {

// Reads the options and the current selection of one kind; throws when it cannot.
using CreatorCollaborationLinkLoad = std::function<CreatorCollaborationLinkSelection(CreatorCollaborationLinkKind kind)>;
// Records a change of one kind; nothing is written to the database before the editor saves.
using CreatorCollaborationLinkApply =
    std::function<void(CreatorCollaborationLinkKind kind, const QStringList &added, const QStringList &removed)>;

// The section "Bağlantılar" of the collaboration editor ("creator-collaboration-links"): one row
// per kind (ideas, then inventory) with the number of linked records and "Seç", which opens a
// picker with a search and a box per record. Loads nothing before its first use.
class CreatorCollaborationLinksSection : public QWidget {
public:
    CreatorCollaborationLinksSection(CreatorCollaborationLinkLoad load, CreatorCollaborationLinkApply apply,
                                     std::function<void()> changed, QWidget *parent = nullptr);

private:
    struct KindRow {
        QLabel *subtitle = nullptr;
        QLabel *error = nullptr;
        std::optional<CreatorCollaborationLinkSelection> selection{};
    };

    std::optional<CreatorCollaborationLinkSelection> _load(CreatorCollaborationLinkKind kind);
    void _openPicker(CreatorCollaborationLinkKind kind);

    CreatorCollaborationLinkLoad _loadSelection;
    CreatorCollaborationLinkApply _apply;
    std::function<void()> _changed;
    std::map<CreatorCollaborationLinkKind, KindRow> _rows;
    QWidget *_body = nullptr;
};

// The options with an entry "Silinmiş" for every selected sync id no option carries, so that a
// vanished record stays visible and can be unchecked.
QList<CreatorCollaborationLinkOption> creatorLinkOptionsWithRetained(const CreatorCollaborationLinkSelection &selection);

} // namespace orvel
