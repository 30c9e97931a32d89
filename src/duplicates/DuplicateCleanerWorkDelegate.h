#pragma once

// What the Duplicate Cleaner's page asks of the tool controller that holds it.
class DuplicateCleanerWorkDelegate {
public:
    virtual ~DuplicateCleanerWorkDelegate() = default;
    virtual void changeToProgressView() {}
    virtual void changeToDetailView() {}
    virtual void backButtonAction() {}
};
