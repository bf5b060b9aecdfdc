#pragma once

namespace orvel {

// How the category commands tell the views that categories changed.
class CategoryCommandInvalidator {
public:
    virtual ~CategoryCommandInvalidator() = default;

    virtual void invalidateCategoryData() = 0;
};

} // namespace orvel
