/*
 * Owns the tool page widget and a ListFileViewController drawn into it, and switches between that
 * controller's load view and list view, each sized to the whole page. The page starts on the load
 * view.
 */
#include "LagFile/LagFileViewController.h"

#include <QWidget>

LagFileViewController::LagFileViewController()
    : view_(new QWidget), listFileVC_(new ListFileViewController(view_, view_))
{
    view_->resize(kToolPageWidth, kToolPageHeight);
    listFileVC_->setDetagate(this);
    listFileBackButtonAction();
}

LagFileViewController::~LagFileViewController()
{
    delete view_;
}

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
