#pragma once

#include "kit/ImageAndTextCell.h"

// The name cell of the related-files outline: the icon 24 x 24 in a strip of 27 at the left
// edge, 3 in and centred, the name 8 after the strip. A group's items are set in below it.
class UninstallCell : public ImageAndTextCell {
    Q_OBJECT
public:
    static constexpr int childIndent = 20;

    explicit UninstallCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
