#pragma once

#include <QString>
#include <optional>

namespace orvel {

// The two forms of a copied selection on the system clipboard. On a read, `htmlAvailable`
// without `html` means an HTML form is there but was not delivered; writers set it to
// whether they supply `html`.
struct EditorClipboardData {
    std::optional<QString> text{};
    std::optional<QString> html{};
    bool htmlAvailable = false;

    bool operator==(const EditorClipboardData &other) const = default;
};

} // namespace orvel
