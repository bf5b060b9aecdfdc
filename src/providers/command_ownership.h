#pragma once

#include <memory>
#include <vector>

namespace orvel {

// A command object holds its stores and its invalidator by reference; the shared pointer it
// is handed out in owns them too, so they live exactly as long as the command.
template <class Command>
std::shared_ptr<Command> owningParts(std::unique_ptr<Command> command, std::vector<std::shared_ptr<void>> parts)
{
    struct Owner {
        std::vector<std::shared_ptr<void>> parts;
        std::unique_ptr<Command> command; // declared last, so it goes first
    };
    auto owner = std::make_shared<Owner>(Owner{std::move(parts), std::move(command)});
    return std::shared_ptr<Command>(owner, owner->command.get());
}

} // namespace orvel
