#pragma once

#include "Public/CustomTableView.h"

// The browser and kind lists: no selection highlight; the row `rowNum` (the one last chosen)
// is filled pale blue-grey, the others white.
class BroTableView : public CustomTableView {
    Q_OBJECT
public:
    explicit BroTableView(QWidget *parent = nullptr);
};
