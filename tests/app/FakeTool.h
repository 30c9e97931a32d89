#pragma once

#include "kit/ToolPage.h"

#include <QPointer>
#include <QWidget>

// A tool controller with an empty page and a busy flag the test sets.
class FakeTool : public ToolPage {
public:
    explicit FakeTool(int id, bool *busy = nullptr) : id_(id), busy_(busy), page_(new QWidget) {}
    ~FakeTool() override { delete page_; }

    QWidget *getView() override { return page_; }
    int getViewID() const override { return id_; }
    bool isCanClick() const override { return !(busy_ && *busy_); }

private:
    int id_;
    bool *busy_;
    QPointer<QWidget> page_;
};
