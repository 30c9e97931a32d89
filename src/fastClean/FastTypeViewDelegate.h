#pragma once

// What a category row tells the Junk Cleaner page, by category index.
class FastTypeViewDelegate {
public:
    virtual ~FastTypeViewDelegate() = default;
    virtual void checkBoxButtonAction(int) {}
    virtual void detailButtonAction(int) {}
};
