#pragma once

// What a category row tells the Junk Cleaner page, by category index.
class JunkCategoryRowDelegate {
public:
    virtual ~JunkCategoryRowDelegate() = default;
    virtual void checkBoxButtonAction(int) {}
    virtual void detailButtonAction(int) {}
};
