#pragma once

namespace orvel {

// The three width classes of the creator pages: compact below 720 px, wide desktop from 1,050.
enum class CreatorWidthClass { compact, medium, wide };

constexpr CreatorWidthClass creatorWidthClassFor(int width)
{
    if (width < 720)
        return CreatorWidthClass::compact;
    return width < 1050 ? CreatorWidthClass::medium : CreatorWidthClass::wide;
}

// Record cards per row: one compact, two medium, four wide.
constexpr int creatorDeviceCardsPerRow(CreatorWidthClass width)
{
    return width == CreatorWidthClass::compact ? 1 : width == CreatorWidthClass::medium ? 2 : 4;
}

} // namespace orvel
