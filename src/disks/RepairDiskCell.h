#pragma once

#include <QWidget>

class RoundedTextImageButton;
class QLabel;
class VolumeDetailView;
class VolumeIconTitleCell;
class VolumeTextCell;

// The view of one row of the volume table: a section header ("Internal", "External") or a
// volume with its icon and name, type and sizes, and the action buttons, which only the
// selected row shows, in its detail view. White, or pale blue when selected.
class RepairDiskCell : public QWidget {
    Q_OBJECT
public:
    enum Button { Rename, Format, Eject, Open, Mount, FirstAid, ButtonCount };

    // A header row showing `title`.
    static RepairDiskCell *header(const QString &title);
    // A volume row; with buttons when `selected`.
    static RepairDiskCell *volume(int width, bool selected);

    bool isSelect() const { return isSelect_; }
    void setIsSelect(bool select);

    VolumeIconTitleCell *nameCell() const { return name_; }
    VolumeTextCell *typeField() const { return type_; }
    QLabel *sizeField() const { return size_; }
    QLabel *headerField() const { return header_; }
    RoundedTextImageButton *button(Button which) const { return buttons_[which]; }
    VolumeDetailView *detailView() const { return detail_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RepairDiskCell() = default;

    bool isSelect_ = false;
    bool isHeader_ = false;
    VolumeIconTitleCell *name_ = nullptr;
    VolumeTextCell *type_ = nullptr;
    VolumeDetailView *detail_ = nullptr;
    QLabel *size_ = nullptr;
    QLabel *header_ = nullptr;
    RoundedTextImageButton *buttons_[ButtonCount] = {};
};
