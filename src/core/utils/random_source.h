#pragma once

#include <QRandomGenerator>
#include <QtGlobal>
#include <functional>
#include <limits>

namespace orvel {

// A whole number drawn uniformly from 0 to `highest` inclusive; tests pass a fixed one.
using RandomSource = std::function<quint64(quint64 highest)>;

// The system's cryptographically secure source.
inline quint64 secureRandom(quint64 highest)
{
    QRandomGenerator *generator = QRandomGenerator::system();
    return highest == std::numeric_limits<quint64>::max() ? generator->generate64() : generator->bounded(highest + 1);
}

} // namespace orvel
