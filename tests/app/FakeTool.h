#pragma once

#include "kit/ToolController.h"

#include <QPointer>
#include <QWidget>

// A tool controller with an empty page and a busy flag the test sets.
class FakeTool : public ToolController {
public:
    explicit FakeTool(int id, bool *busy = nullptr) : id_(id), busy_(busy), page_(new QWidget) {}
    ~FakeTool() override { delete page_; }

    QWidget *pageWidget() override { return page_; }
    int toolId() const override { return id_; }
    bool canLeave() const override { return !(busy_ && *busy_); }

private:
    int id_;
    bool *busy_;
    QPointer<QWidget> page_;
};
