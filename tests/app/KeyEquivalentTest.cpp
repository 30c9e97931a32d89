/*
 * Tests KeyEquivalentFilter, which is installed on the whole application and turns Ctrl shortcuts
 * into calls of the focused widget's editing slots. The fixture shows an EditingTarget window
 * holding a QLineEdit and waits for it to become active, so focus and key clicks reach it. One
 * test clicks each shortcut on the window and checks whether it became one slot call or passed on
 * as a key press. Another types into the line edit to show that its own editing still works with
 * the filter in place. The last asks actionFor directly about modifiers the others never send.
 */
#include "EditingTarget.h"
#include "app/KeyEquivalentFilter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class KeyEquivalentTest : public ::testing::Test {
protected:
    KeyEquivalentTest()
    {
        // Installed on the application rather than on one widget, so the filter sees a key event
        // meant for any widget before that widget does.
        qApp->installEventFilter(&filter);
        window.setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit = new QLineEdit);
        window.show();
        window.activateWindow();
        // The tests assert focusWidget right after setFocus, and focusWidget only reports a widget
        // once its window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Takes the filter off the application before the filter member is destroyed along with the
    // fixture.
    ~KeyEquivalentTest() override { qApp->removeEventFilter(&filter); }

    KeyEquivalentFilter filter;
    EditingTarget window;
    QLineEdit *edit = nullptr;
};

TEST_F(KeyEquivalentTest, CtrlKeysSendTheEditingActions)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *action; // null: passed on unchanged
    };
    // Mapped cases expect exactly one slot call and no key press. The others expect the key press
    // and no slot call: C with Alt or Shift added, Z with Shift alone, an unmapped letter, and C
    // with no modifier. Shift gives an action only with Ctrl+Z, where it means redo.
    const Case cases[] = {
        {Qt::Key_X, Qt::ControlModifier, "cut"},
        {Qt::Key_C, Qt::ControlModifier, "copy"},
        {Qt::Key_V, Qt::ControlModifier, "paste"},
        {Qt::Key_Z, Qt::ControlModifier, "undo"},
        {Qt::Key_A, Qt::ControlModifier, "selectAll"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "redo"},
        {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, nullptr},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_Z, Qt::ShiftModifier, nullptr},
        {Qt::Key_B, Qt::ControlModifier, nullptr},
        {Qt::Key_C, Qt::NoModifier, nullptr},
    };
    window.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &window);
    for (const Case &c : cases) {
        // Both records are cleared before each case, so each check sees only the events from its
        // own key click.
        window.received.clear();
        window.keysPressed.clear();
        QTest::keyClick(&window, c.key, c.modifiers);
        if (c.action) {
            EXPECT_EQ(window.received, QStringList{c.action}) << c.action;
            EXPECT_FALSE(window.keysPressed.contains(c.key)) << "consumed: " << c.action;
        } else {
            EXPECT_TRUE(window.received.isEmpty()) << c.key;
            EXPECT_TRUE(window.keysPressed.contains(c.key)) << "passed on: " << c.key;
        }
    }
}

TEST_F(KeyEquivalentTest, TextFieldCutsAndTypesCapitals)
{
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, "abc");
    // Shift with a letter must still type a capital, so the filter has to leave shifted letters to
    // the line edit.
    QTest::keyClick(edit, 'Z', Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "abcZ");

    // Ctrl+A, Ctrl+X and Ctrl+Z reach the line edit's own select all, cut and undo with the filter
    // installed; the undo brings back all four characters.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), "abcZ");
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "abcZ");
}

TEST(KeyEquivalentMapTest, OnlyCtrlAndCtrlShiftZAreMapped)
{
    const auto action = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        const char *name = KeyEquivalentFilter::actionFor(event);
        return name ? QString(name) : QString();
    };
    // The keypad flag does not stop Ctrl+C from mapping to copy. Adding Meta to Ctrl+Shift+Z, or
    // pressing Meta alone with V, maps to nothing, and the lambda turns that null name into an
    // empty string.
    EXPECT_EQ(action(Qt::Key_C, Qt::ControlModifier | Qt::KeypadModifier), "copy");
    EXPECT_EQ(action(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier), "");
    EXPECT_EQ(action(Qt::Key_V, Qt::MetaModifier), "");
}

} // namespace
