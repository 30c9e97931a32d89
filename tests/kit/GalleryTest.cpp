// Lays out every control of the kit in each of its states on one white sheet. The test checks
// that the sheet renders; with PUMICOR_SCREENSHOT_DIR set it also saves it as kit-gallery.png
// for a person to look at.
#include "kit/ArrowPopupWindow.h"
#include "kit/BarProgressView.h"
#include "kit/CheckButtonCell.h"
#include "kit/CustomHeaderCell.h"
#include "kit/CustomTableView.h"
#include "kit/DeleteConfirmWindow.h"
#include "kit/HandCursorButton.h"
#include "kit/NewOutlineView.h"
#include "kit/PanelBackdrop.h"
#include "kit/PlainImageButton.h"
#include "kit/RoundedTextImageButton.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/Compositor.h"
#include "platform/Services.h"
#include "support/Doubles.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A white page that flows controls in lines like text. x moves right after each placement, and
// when a line is full or newLine is called, y moves down past the tallest control and its caption.
// Placed widgets become children of page, so the page deletes them.
class Sheet {
public:
    Sheet()
    {
        // A widget paints its background only when autoFillBackground is set, so this together
        // with the white Window colour makes the grabbed sheet white.
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, Qt::white);
        page.setPalette(palette);
    }

    // Leaves 14 points of space, adds a bold label at the left margin, then moves y 24 points
    // down. x and lineHeight are not reset, so headings are placed at the start of a line.
    void heading(const QString &text)
    {
        y += 14;
        auto *label = new QLabel(text, &page);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->move(16, y);
        y += 24;
    }

    // A control with a caption under it, placed left to right on the current line.
    template <typename W> W *place(W *widget, const QString &caption, int width = 0)
    {
        auto *label = new QLabel(caption, &page);
        QFont font = label->font();
        font.setPixelSize(10);
        label->setFont(font);
        label->setStyleSheet("color: #8a8f98");
        // The slot is as wide as the widest of the requested width, the widget and its caption.
        // For example, a 392-point bar with the caption "0 %" takes 392.
        const int span = std::max({width, widget->width(), label->sizeHint().width()});
        // Wraps when the slot would cross the 16-point right margin. For example, x 900 plus span
        // 120 gives 1020, which is more than 984.
        if (x + span > Width - 16)
            newLine();
        widget->setParent(&page);
        widget->move(x, y);
        // The caption sits 4 points under the widget. lineHeight below reserves 22 points for the
        // gap and the caption.
        label->move(x, y + widget->height() + 4);
        x += span + 20;
        lineHeight = std::max(lineHeight, widget->height() + 22);
        return widget;
    }

    // Drops y by the tallest item plus 8. Called again at once, it adds only 8, because lineHeight
    // is then 0.
    void newLine()
    {
        x = 16;
        y += lineHeight + 8;
        lineHeight = 0;
    }

    static constexpr int Width = 1000;
    QWidget page;
    int x = 16;
    int y = 0;
    int lineHeight = 0;
};

// The four states each button is shown in. OwnerDisabled means disabled through the owner's flag
// where the button has one.
enum class Look { Normal, Hover, Pressed, OwnerDisabled };

const char *lookName(Look look)
{
    switch (look) {
    case Look::Normal:
        return "normal";
    case Look::Hover:
        return "hover";
    case Look::Pressed:
        return "pressed";
    case Look::OwnerDisabled:
        return "disabled";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// TextImageButton and its subclasses always have setButtonEnabled called, which turns the other
// looks on. Other buttons change only for OwnerDisabled, via setEnabled. Hover is shown by setting
// the focus flag directly. Pressed is done later, by the test's mouse presses.
template <typename B> B *styled(B *button, Look look)
{
    if constexpr (std::is_base_of_v<TextImageButton, B>)
        button->setButtonEnabled(look != Look::OwnerDisabled);
    else if (look == Look::OwnerDisabled)
        button->setEnabled(false);
    if (look == Look::Hover)
        button->setIsFocus(true);
    return button;
}

// One line per family, each in four looks. The Pressed buttons are collected so the test can hold
// the mouse down on them while the sheet is grabbed.
void buttons(Sheet &sheet, std::vector<ImageButton *> &pressed)
{
    sheet.heading("TextImageButton");
    const QList<std::pair<QString, QString>> families = {
        {"new_btn_scan", "Scan"}, {"btn_pri", "Delete"}, {"btn_sec", "Cancel"}};
    for (const auto &[family, label] : families) {
        for (Look look : {Look::Normal, Look::Hover, Look::Pressed, Look::OwnerDisabled}) {
            auto *button = new TextImageButton;
            // Sized to the family's normal image in device-independent points.
            button->resize(platform::Bundle::image(family).deviceIndependentSize().toSize());
            // The hover slot reuses the _press image.
            button->setImageFromFileNormalName(family, family + "_press", family + "_press", family + "_disable");
            button->setTextWithName(label);
            sheet.place(styled(button, look), family + " " + lookName(look));
            if (look == Look::Pressed)
                pressed.push_back(button);
        }
        sheet.newLine();
    }
    // No images are set, so this shows the plain-button fallback.
    auto *plain = new TextImageButton;
    plain->resize(96, 32);
    plain->setTextWithName("No images");
    sheet.place(styled(plain, Look::Normal), "no images: plain button");
    sheet.newLine();

    sheet.heading("RoundedTextImageButton");
    for (Look look : {Look::Normal, Look::Hover, Look::Pressed, Look::OwnerDisabled}) {
        auto *button = new RoundedTextImageButton;
        button->resize(72, 24);
        button->setImageFromFileNormalName("btn_format", "btn_format_press", "btn_format_hover", "btn_format_disable");
        button->setTextWithName("Format", 12);
        sheet.place(styled(button, look), QString("btn_format ") + lookName(look));
        if (look == Look::Pressed)
            pressed.push_back(button);
    }
    sheet.newLine();
    // These families use one image in all four slots, so only Normal and OwnerDisabled are shown.
    for (const QString family : {"btn_pril_normal", "btn_main", "btn_secl_normal", "btn_s_normal", "btn_add_pri"}) {
        for (Look look : {Look::Normal, Look::OwnerDisabled}) {
            auto *button = new RoundedTextImageButton;
            button->resize(family == "btn_add_pri" ? 120 : 96, family == "btn_add_pri" ? 40 : 32);
            button->setImageFromFileNormalName(family, family, family, family);
            button->setTextWithName(family == "btn_add_pri" ? "Add" : "Label", 14);
            sheet.place(styled(button, look), family + " " + lookName(look));
        }
    }
    sheet.newLine();

    sheet.heading("PlainImageButton and HandCursorButton");
    for (Look look : {Look::Normal, Look::Hover, Look::Pressed, Look::OwnerDisabled}) {
        auto *button = new PlainImageButton;
        button->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                           "btn_detail_back_disable");
        sheet.place(styled(button, look), QString("back ") + lookName(look));
        if (look == Look::Pressed)
            pressed.push_back(button);
    }
    // adjustSize sets the link to its text's size before place measures it.
    auto *link = new HandCursorButton("Learn how to fix it");
    link->adjustSize();
    sheet.place(link, "HandCursorButton");
    sheet.newLine();
}

void progress(Sheet &sheet)
{
    sheet.heading("BarProgressView (392 x 4)");
    // Each bar gets its own line. Values include 0, a near-full 99.8 and 150, which is above 100.
    for (float value : {0.0f, 10.0f, 50.0f, 99.8f, 150.0f}) {
        auto *view = new BarProgressView;
        view->resize(392, 4);
        view->changeProgressValue(value);
        sheet.place(view, QString::number(value) + " %");
        sheet.newLine();
    }
}

void lists(Sheet &sheet)
{
    sheet.heading("CustomTableView with CheckButtonCell (row 1 highlighted, row 3 selected)");
    auto *table = new CustomTableView;
    auto *model = new QStandardItemModel(4, 3, table);
    model->setHorizontalHeaderLabels({"", "Name", "Size"});
    const QStringList boxes = {"checkbox-checked", "checkbox-halfchecked", "checkbox-unsel", "checkbox-unsel-disable"};
    const QStringList names = {"System Junk", "App Junk", "Trash Bin", "Xcode Junk"};
    const QStringList sizes = {"1.20 GB", "356.00 MB", "12.00 KB", "0.00 KB"};
    for (int row = 0; row < 4; ++row) {
        // The decoration is an image name, drawn by CheckButtonCell in column 0.
        model->setData(model->index(row, 0), boxes[row], Qt::DecorationRole);
        model->setData(model->index(row, 1), names[row] + "  (" + boxes[row] + ")");
        model->setData(model->index(row, 2), sizes[row]);
    }
    // The cell gets its own clock; nothing here clicks, so no time needs to pass.
    table->setItemDelegateForColumn(0, new CheckButtonCell(std::make_shared<ManualClock>(), table));
    table->setModel(model);
    table->verticalHeader()->setDefaultSectionSize(50);
    table->setColumnWidth(0, 60);
    table->setColumnWidth(1, 300);
    table->setColumnWidth(2, 120);
    // setRowNum picks the owner's highlighted row, and selectRow sets the ordinary selection. The
    // caption names both.
    table->setRowNum(1);
    table->selectRow(3);
    // 26 is the header height and 50 is each row's height, so 26 + 4 × 50 shows all four rows.
    table->resize(500, 26 + 4 * 50);
    sheet.place(table, "header: plain face (no settings list in the test bundle)");

    auto *outline = new NewOutlineView;
    auto *tree = new QStandardItemModel(outline);
    tree->setHorizontalHeaderLabels({"Name", "Size"});
    // Two groups of two copies each. Each copy is 2.40 MB, so each group is 4.80 MB.
    for (int group = 0; group < 2; ++group) {
        auto *parent = new QStandardItem(QString("photo-%1.jpg").arg(group));
        for (int copy = 0; copy < 2; ++copy)
            parent->appendRow(
                {new QStandardItem(QString("/home/me/Pictures/copy-%1").arg(copy)), new QStandardItem("2.40 MB")});
        tree->appendRow({parent, new QStandardItem("4.80 MB")});
    }
    outline->setModel(tree);
    // Expanded, there are six rows, which the height 26 + 6 × 24 fits.
    outline->expandAll();
    outline->setColumnWidth(0, 260);
    // Counting expanded children, row 2 is the second copy under photo-0.
    outline->setRowNum(2);
    // The header is cast to CustomHeaderCell to mark column 1, Size, as descending at priority 0.
    static_cast<CustomHeaderCell *>(outline->header())->setSortAscending(1, false, 0);
    outline->resize(400, 26 + 6 * 24);
    sheet.place(outline, "NewOutlineView: row 2 highlighted, Size sorted (priority 0)");
    sheet.newLine();

    auto *backdrop = new PanelBackdrop;
    backdrop->resize(200, 40);
    sheet.place(backdrop, "PanelBackdrop");
    sheet.newLine();
}

// Top-level windows cannot sit on the sheet, so each one is rendered into a pixmap shown by a
// parentless label. place then parents that label.
QLabel *picture(QWidget *window)
{
    auto *label = new QLabel;
    label->setPixmap(window->grab());
    label->adjustSize();
    return label;
}

// Three 30-point rows in a 150 x 90 panel. The row at y 30 gets a blue fill and white text.
QWidget *formatTypes()
{
    auto *list = new QWidget;
    list->resize(150, 90);
    int y = 0;
    for (const QString type : {"ExFAT", "MS-DOS FAT32", "Journaled HFS+"}) {
        auto *row = new QLabel("  " + type, list);
        row->setGeometry(0, y, 150, 30);
        if (y == 30)
            row->setStyleSheet("background: rgb(10,132,255); color: white");
        y += 30;
    }
    return list;
}

void windows(Sheet &sheet)
{
    sheet.heading("DeleteConfirmWindow and ArrowPopupWindow");
    DeleteConfirmWindow dialog;
    sheet.place(picture(&dialog), "DeleteConfirmWindow");

    // The shared compositor is saved here and put back before the function returns, so later tests
    // see the services as they were.
    const auto compositor = platform::services().compositor;
    // FixedCompositor(false) and FixedCompositor(true) give the two popups below their
    // uncomposited and composited looks.
    platform::services().compositor = std::make_shared<FixedCompositor>(false);
    std::unique_ptr<ArrowPopupWindow> opaque(ArrowPopupWindow::create(
        formatTypes(), QPointF(400, 300), nullptr, ArrowPopupWindow::Right, 0, 1, *platform::services().systemVersion));
    sheet.place(picture(opaque.get()), "format list, no compositor");

    platform::services().compositor = std::make_shared<FixedCompositor>(true);
    std::unique_ptr<ArrowPopupWindow> shadowed(ArrowPopupWindow::create(
        formatTypes(), QPointF(400, 300), nullptr, ArrowPopupWindow::Right, 0, 1, *platform::services().systemVersion));
    sheet.place(picture(shadowed.get()), "format list, composited");

    auto *panel = new QLabel("  tray panel content");
    panel->resize(160, 80);
    ArrowPopupWindow tray(panel, QPointF(400, 10), nullptr, ArrowPopupWindow::Below, 5);
    // Alpha 153 is 60 % opaque (153 / 255), and the border's alpha is 87 of 255.
    ArrowPopupWindow::Bubble bubble;
    bubble.fill = QColor(255, 255, 255, 153);
    bubble.border = QColor(0, 0, 0, 87);
    bubble.borderWidth = 1;
    bubble.arrowBaseWidth = 15;
    bubble.arrowHeight = 10;
    bubble.cornerRadius = 4;
    tray.setBubble(bubble);
    tray.setHasShadow(true);
    sheet.place(picture(&tray), "side Below with arrow, composited");
    platform::services().compositor = compositor;
    sheet.newLine();
}

} // namespace

// Builds the sheet, sizes the page to its full height, and shows it so every child is laid out
// before the grab.
TEST(Gallery, EveryControlInEveryState)
{
    Sheet sheet;
    std::vector<ImageButton *> pressed;
    buttons(sheet, pressed);
    progress(sheet);
    lists(sheet);
    windows(sheet);
    // y is the top of the current line, which the last newLine already moved past the final
    // controls. 16 adds a bottom margin.
    sheet.page.resize(Sheet::Width, sheet.y + 16);
    sheet.page.show();
    // Each Pressed button is pressed at (3, 3) and held through the grab, then released at the
    // end.
    for (ImageButton *button : pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));

    // Only checks that a non-null image is produced.
    const QImage image = sheet.page.grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    // The file is saved only when the variable is set. mkpath creates any missing folders.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + "/kit-gallery.png"));
    }
    for (ImageButton *button : pressed)
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(3, 3));
}
