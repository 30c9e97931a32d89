#pragma once

#include "kit/CustomTableView.h"

// The browser and kind lists: no selection highlight; the row `rowNum` (the one last chosen)
// is filled pale blue-grey, the others white.
class BrowserTableView : public CustomTableView {
    Q_OBJECT
public:
    explicit BrowserTableView(QWidget *parent = nullptr);
};
