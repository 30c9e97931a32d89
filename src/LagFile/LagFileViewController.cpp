#include "LagFile/LagFileViewController.h"

#include <QWidget>

LagFileViewController::LagFileViewController()
    : view_(std::make_unique<QWidget>()), listFileVC_(new ListFileViewController(view_.get(), view_.get()))
{
    view_->resize(kToolPageWidth, kToolPageHeight);
    listFileVC_->setDetagate(this);
    listFileBackButtonAction();
}

LagFileViewController::~LagFileViewController() = default;

void LagFileViewController::listFileBackButtonAction()
{
    listFileVC_->listView()->hide();
    listFileVC_->aLoadView()->setGeometry(view_->rect());
    listFileVC_->aLoadView()->show();
}

void LagFileViewController::showDetailPage()
{
    listFileVC_->aLoadView()->hide();
    listFileVC_->listView()->setGeometry(view_->rect());
    listFileVC_->listView()->show();
}
