#pragma once

namespace orvel {

// How far tracked time runs over what its priority deserves: 0 (none) to 100.
// Screens warn from a score of 30.
class OvertimeSignal {
public:
    constexpr explicit OvertimeSignal(int score = 0) : _score(score) {}

    static constexpr OvertimeSignal none() { return OvertimeSignal(0); }
    constexpr int score() const { return _score; }
    constexpr bool operator==(const OvertimeSignal &other) const = default;

private:
    int _score;
};

} // namespace orvel
