#pragma once

#include "kit/CustomTableView.h"

// The table of the Quit APPs and Startup Items lists; it looks and behaves as CustomTableView.
class ListTableView : public CustomTableView {
    Q_OBJECT
public:
    using CustomTableView::CustomTableView;
};
