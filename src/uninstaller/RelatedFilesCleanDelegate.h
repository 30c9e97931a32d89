#pragma once

// What the Uninstaller page hears from the related-files window.
class RelatedFilesCleanDelegate {
public:
    virtual ~RelatedFilesCleanDelegate() = default;
    // The user ended the removal's progress window.
    virtual void completeCleanRelatedFiles() {}
};
