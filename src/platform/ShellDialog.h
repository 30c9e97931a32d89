#pragma once

#include <QDialog>

class QLabel;

namespace platform {

class TitleBar;

// A dialog of the window-shell kind: frameless, with our title bar (close button only, the
// window title centred in it), an optional image across it, a border and, where a compositor
// draws translucent windows, a drop shadow around it; the content below. Run it with
// `runModal`, which goes through the modal runner so that tests never block.
class ShellDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShellDialog(QWidget *parent = nullptr);

    TitleBar *titleBar() const { return titleBar_; }
    QWidget *contentView() const { return content_; }
    // Sets the content area's size; the dialog grows by the title bar's height and the shadow.
    void setContentSize(const QSize &size);
    // Shows the named image at the title bar's origin, scaled to `size` in both directions.
    void setTitleBarImage(const QString &name, const QSize &size);
    void centerOnScreen();
    // Centres the dialog and runs it as the application's modal session.
    int runModal();

public slots:
    // Ends the modal session and closes the dialog; the title bar's close button calls it.
    virtual void closeWindow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    // The band around the dialog that holds its shadow; 0 without a compositor.
    int shadowPad_;
    TitleBar *titleBar_;
    QLabel *titleImage_;
    QWidget *content_;
};

} // namespace platform
