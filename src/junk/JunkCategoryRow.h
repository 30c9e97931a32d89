#pragma once

#include <QWidget>

#include <memory>

class JunkCategoryRowDelegate;
class QLabel;
class SpinningImage;
class PlainImageButton;
class PanelBackdrop;

namespace platform {
class Clock;
}

// One junk category in the review panel: icon, title, subtitle, size, the row's box and the
// button that opens the category's file list. Clicks go to the delegate with the row's tag.
class JunkCategoryRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowWidth = 644;
    static constexpr int rowHeight = 73;

    explicit JunkCategoryRow(std::shared_ptr<platform::Clock> clock, QWidget *parent = nullptr);

    JunkCategoryRowDelegate *delegate() const { return delegate_; }
    void setDelegate(JunkCategoryRowDelegate *delegate) { delegate_ = delegate; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    QLabel *iconImageView() const { return iconImageView_; }
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *subTitleLabel() const { return subTitleLabel_; }
    QLabel *sizeLabel() const { return sizeLabel_; }
    PlainImageButton *checkBox() const { return checkBox_; }
    PlainImageButton *detailButton() const { return detailButton_; }
    PanelBackdrop *loadingView() const { return loadingView_; }
    SpinningImage *loadingImage() const { return loadingImageView_; }

    // Shows the box with one image in every state.
    void setCheckBoxImage(const QString &name);
    QString checkBoxImage() const { return checkBoxImage_; }
    // Puts the detail button right after the title's text and wires it.
    void setDetailButtonFrame();
    // The width the title's text takes in the row's title face.
    static qreal titleWidth(const QString &title);

public slots:
    void checkBoxButtonAction();
    void detailButtonAction();

private:
    void loadView();

    JunkCategoryRowDelegate *delegate_ = nullptr;
    int tag_ = 0;
    QLabel *iconImageView_;
    QLabel *titleLabel_;
    QLabel *subTitleLabel_;
    QLabel *sizeLabel_;
    PlainImageButton *checkBox_;
    PlainImageButton *detailButton_;
    PanelBackdrop *loadingView_;
    SpinningImage *loadingImageView_;
    QString checkBoxImage_;
    bool detailWired_ = false;
};
