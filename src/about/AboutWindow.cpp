/*
 * Builds the About window once, in its constructor: an icon, four wrapped labels at fixed
 * positions and a button that opens the product address through the workspace it was given. All
 * the labels come from one local helper, so they share word wrapping, top-left alignment and the
 * PlainLabel style. Only the name and version labels are kept for readers outside the class.
 */
#include "about/AboutWindow.h"

#include "about/WebAddresses.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/Workspace.h"
#include "shared/LabelStyle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QUrl>

AboutWindow::AboutWindow(std::shared_ptr<platform::Workspace> workspace, QWidget *parent)
    : ShellDialog(parent), workspace_(std::move(workspace))
{
    buildWindow();
}

void AboutWindow::buildWindow()
{
    setWindowTitle(tr("About Pumicor"));
    // The content is 640 wide and 260 high, and the title bar image matches that width.
    setContentSize(QSize(width, 260));
    setTitleBarImage("bg_title_bar", QSize(width, 28));

    auto *icon = new QLabel(contentView());
    icon->setGeometry(48, 40, 128, 128);
    icon->setPixmap(platform::Bundle::image("pumicor", QSize(128, 128)));

    // Each label's parent is the content view, which owns it; the helper returns it so the caller
    // can keep it.
    const auto text = [this](const QString &value, const QRect &frame, int size, const QColor &color) {
        auto *label = new QLabel(value, contentView());
        label->setGeometry(frame);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PlainLabel::style(label, size, color);
        return label;
    };
    name_ = text(QStringLiteral("Pumicor"), QRect(208, 36, 400, 30), 22, getColor(51, 51, 51, 1));
    // The number comes from the application version set at start-up; when none is set, the label
    // reads "Version " with nothing after it.
    verson_ = text(tr("Version %1").arg(QCoreApplication::applicationVersion()), QRect(208, 70, 400, 20), 12,
                   getColor(102, 102, 102, 1));
    introduction_ = text(tr("Pumicor frees disk space and tidies your computer: junk, duplicates, large files, "
                            "applications, browser data and startup items, in one window."),
                         QRect(208, 100, 400, 60), 13, getColor(51, 51, 51, 1));
    legal_ = text(tr("Copyright © 2026 the Pumicor developers. All rights reserved."), QRect(208, 216, 400, 20), 11,
                  getColor(153, 153, 153, 1));

    auto *more = new TextImageButton(contentView());
    more->setGeometry(208, 168, 96, 32);
    more->setButtonEnabled(true);
    more->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    more->setTextWithName(tr("Website"));
    connect(more, &QAbstractButton::clicked, this, &AboutWindow::aboutButtonAction);
}

void AboutWindow::aboutButtonAction()
{
    // When no address is configured, the click does nothing.
    const QString address = WebAddresses::getUrl("ProductURL");
    if (!address.isEmpty())
        workspace_->openUrl(QUrl(address));
}
