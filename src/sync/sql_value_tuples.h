#pragma once

#include <QString>
#include <cstddef>

namespace orvel {

// "(?, ?), (?, ?)": `rows` tuples of `columns` placeholders each, for the "VALUES" list that
// lets one statement read or write a whole batch of rows.
QString sqlValueTuples(std::size_t rows, std::size_t columns);

} // namespace orvel
