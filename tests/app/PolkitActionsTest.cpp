/*
 * Reads the polkit policy file for each of the two helpers from the build tree and checks its
 * action. The id must be the helper's own, the exec path annotation must be an absolute path
 * ending in the helper's libexec location, and the message must open with the expected words. The
 * file is read token by token with QXmlStreamReader, and only start elements are looked at. The
 * reader's error state is checked after the loop, so a malformed file fails before any value is
 * compared.
 */
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Each helper Pumicor starts through pkexec has an action of its own, found by the helper's
// installed path, whose message is ours.
TEST(PolkitActionsTest, EachHelperStartedThroughPkexecHasItsAction)
{
    // QT_TESTCASE_BUILDDIR is a string literal joined to the rest at compile time, so the files
    // are looked for relative to the build folder.
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/../share/polkit-1/actions");
    for (const QString tool : {"authhelper", "diskutil"}) {
        SCOPED_TRACE(tool.toStdString());
        QFile file(folder + "/org.pumicor." + tool + ".policy");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        // Each variable keeps the last value met, so in a file with several actions the last one
        // is what gets checked.
        QString id, message, path, element;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                element = xml.name().toString();
                if (element == QLatin1String("action"))
                    id = xml.attributes().value("id").toString();
                // Only an annotate element keyed org.freedesktop.policykit.exec.path gives the
                // path; readElementText reads its text and leaves the reader at its end element.
                if (element == QLatin1String("annotate")
                    && xml.attributes().value("key") == QLatin1String("org.freedesktop.policykit.exec.path"))
                    path = xml.readElementText();
                if (element == QLatin1String("message"))
                    message = xml.readElementText();
            }
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(id, "org.pumicor." + tool);
        EXPECT_TRUE(QDir::isAbsolutePath(path));
        EXPECT_TRUE(path.endsWith("/libexec/pumicor/" + tool)) << path.toStdString();
        EXPECT_TRUE(message.startsWith("Pumicor needs your password to ")) << message.toStdString();
    }
}

} // namespace
