#pragma once

#include "kit/LinkNotice.h"

// Says that Safari is skipped because its library folder cannot be written; fades in.
class SafariSkippedNotice : public LinkNotice {
    Q_OBJECT
public:
    explicit SafariSkippedNotice(std::shared_ptr<platform::Workspace> workspace, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};
