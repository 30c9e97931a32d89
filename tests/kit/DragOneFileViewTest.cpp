/*
 * Tests how DragOneFileView handles drops, drag entry and clicks. Drops go straight to the view's
 * event handler and a test reads whether the view accepted them, while the Owner delegate records
 * the folder paths it is handed and counts clicks. Only folders that exist are passed on, the
 * first dropped path decides, and names that are not UTF-8 arrive as raw bytes. Images are
 * accepted but change nothing; empty images and plain text are refused and logged. A click asks
 * the delegate to choose a folder only when the delegate answers that call.
 */
#include "kit/DragOneFileView.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct Owner : DragOneFileViewDelegate {
    void viewDragAction(const std::string &path) override { dropped.push_back(path); }
    void selectFileButtonAction(QObject *sender) override
    {
        ++clicks;
        EXPECT_EQ(sender, nullptr);
    }
    std::vector<std::string> dropped;
    int clicks = 0;
};

// Only answers drops, as the Duplicate Cleaner's page does.
struct DropOnlyOwner : DragOneFileViewDelegate {
    void viewDragAction(const std::string &) override {}
};

// Builds a URI list of local files; the caller takes ownership, as drop does.
QMimeData *urls(const std::vector<std::string> &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> list;
    for (const std::string &path : paths)
        list << QUrl::fromLocalFile(QString::fromStdString(path));
    mime->setUrls(list);
    return mime;
}

class DragOneFileViewTest : public ::testing::Test {
protected:
    DragOneFileViewTest() { view.setDelegate(&owner); }

    bool drop(QMimeData *mime)
    {
        // QDropEvent does not take ownership of its mime data, so drop deletes it when done.
        std::unique_ptr<QMimeData> owned(mime);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        // Events start out accepted, so the flag is cleared first and only the view's own
        // acceptance counts.
        event.setAccepted(false);
        // Straight to the view: the application passes drops on only while a drag runs.
        static_cast<QObject &>(view).event(&event);
        return event.isAccepted();
    }

    ServicesScope services;
    TempTree tree;
    DragOneFileView view;
    Owner owner;
};

} // namespace

TEST_F(DragOneFileViewTest, OnlyTheFirstDroppedFolderReachesTheOwner)
{
    const std::string a = tree.folder("a"), b = tree.folder("b"), c = tree.folder("c");
    EXPECT_TRUE(drop(urls({a, b, c})));
    EXPECT_EQ(owner.dropped, std::vector<std::string>{a});
}

TEST_F(DragOneFileViewTest, FilesAndVanishedFoldersAreRefused)
{
    const std::string file = tree.file("notes.txt", "x");
    const std::string folder = tree.folder("later");
    EXPECT_FALSE(drop(urls({file, folder}))); // the first path decides
    // A path that no longer exists is refused, as is a remote URL.
    EXPECT_FALSE(drop(urls({tree.path("gone")})));
    auto *remote = new QMimeData;
    remote->setUrls({QUrl("https://example.org/folder/")});
    EXPECT_FALSE(drop(remote));
    EXPECT_TRUE(owner.dropped.empty());
}

TEST_F(DragOneFileViewTest, FolderNamesThatAreNotUtf8ArriveByteForByte)
{
    // The folder name ends in byte 0xE9, which is not valid UTF-8 on its own; the URI list
    // percent-encodes it, and the owner must get the original bytes.
    const std::string folder = tree.folder("caf\xe9");
    auto *mime = new QMimeData;
    const std::string encoded = tree.root() + "/caf%E9";
    mime->setData("text/uri-list", QByteArray("# from a file manager\r\nfile://") + encoded.c_str() + "\r\n");
    EXPECT_TRUE(drop(mime));
    EXPECT_EQ(owner.dropped, std::vector<std::string>{folder});
}

TEST_F(DragOneFileViewTest, ImagesAreTakenWithoutEffectAndOtherDataRefused)
{
    auto *image = new QMimeData;
    image->setData("image/tiff", QByteArray("II*\0", 4));
    EXPECT_TRUE(drop(image));
    // An empty image is refused and logged, as is text; the non-empty image above is accepted
    // without calling the owner.
    auto *empty = new QMimeData;
    empty->setData("image/tiff", QByteArray());
    EXPECT_FALSE(drop(empty));
    auto *text = new QMimeData;
    text->setText("hello");
    EXPECT_FALSE(drop(text));
    EXPECT_TRUE(owner.dropped.empty());
    EXPECT_EQ(services.log->lines(),
              (QStringList{"Error: MyNSView performDragOperation zPasteboardData == nil: the dropped image is empty",
                           "Error MyNSView performDragOperation: the drop holds neither file names nor an image "
                           "(text/plain)"}));
}

TEST_F(DragOneFileViewTest, DragEnteringOffersCopyWhenTheSourceAllowsIt)
{
    QMimeData mime;
    // When the source allows copying, the view accepts and picks CopyAction; a move-only drag is
    // refused.
    QDragEnterEvent copyable(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &copyable);
    EXPECT_TRUE(copyable.isAccepted());
    EXPECT_EQ(copyable.dropAction(), Qt::CopyAction);
    QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());
}

TEST_F(DragOneFileViewTest, AClickAsksTheOwnerToChooseWhenItCan)
{
    view.resize(200, 100);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(owner.clicks, 1);

    DropOnlyOwner dropOnly;
    view.setDelegate(&dropOnly);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 50)); // nothing to call: nothing happens
    view.setDelegate(nullptr);
    // With no delegate a click does nothing either, so the count stays at the first click.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(owner.clicks, 1);
}
