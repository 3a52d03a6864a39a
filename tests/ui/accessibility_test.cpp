// What assistive technology learns of the main window through Qt's accessibility layer.
#include "ui/support/main_window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMouseEvent>
#include <vector>

namespace quillet::testing {
namespace {

// The interface returned stays owned by Qt's accessibility cache, so callers must not delete it.
// It can be null, which is why the tests assert on it before they read a role or a text.
QAccessibleInterface* accessible(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w);
}

// Walks a table of controls, brings up each one's help in the status line, and compares that line
// with the control's accessible description. The expected help text is thus never spelled out
// here; only role and name come from the table.
TEST_F(MainWindowTest, EveryControlHasTheNameThePictureShowsAndItsHelpAsDescription)
{
    struct Row
    {
        const char* control;
        QAccessible::Role role;
        const char* name;
    };
    const Row rows[] = {
        {"driveList", QAccessible::ComboBox, "Drive"},
        {"directoryList", QAccessible::List, "Directory"},
        {"fileList", QAccessible::List, "Source files"},
        {"patternBox", QAccessible::EditableText, "filter"},
        {"prefixBox", QAccessible::EditableText, "prefix"},
        {"startBox", QAccessible::EditableText, "starting number"},
        {"incrementBox", QAccessible::EditableText, "increment"},
        {"selectButton", QAccessible::Button, "SELECT"},
        {"unselectButton", QAccessible::Button, "UNSELECT"},
        {"renameButton", QAccessible::Button, "RENAME"},
        {"quitButton", QAccessible::Button, "QUIT"},
        {"numberList", QAccessible::List, "Numbers"},
        {"renameListView", QAccessible::List, "Target files"},
    };
    open();
    // Qt ignores setFocus() on a disabled widget, so a disabled button would never bring its help
    // into the status line.
    button("renameButton")->setEnabled(true);
    auto* status = child<QLabel>("statusLine");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control);
        QWidget* w = child(r.control);
        QAccessibleInterface* a = accessible(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), r.role);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), r.name);
        // The description is the text the status line shows for the control.
        if (std::string(r.control) == "numberList") {
            // This list is reached by a pointer move instead of focus. The event carries no
            // pressed button and goes to the viewport, since an item view receives its mouse
            // events there.
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(static_cast<QListView*>(w)->viewport(), &move);
        } else {
            w->setFocus(Qt::TabFocusReason);
        }
        // Without this check two empty strings would compare equal and the next line would prove
        // nothing.
        ASSERT_FALSE(status->text().isEmpty());
        EXPECT_EQ(a->text(QAccessible::Description), status->text());
    }
    EXPECT_EQ(accessible(form.get())->text(QAccessible::Name), "Quillet 1.32");
}

TEST_F(MainWindowTest, TheStatusLineIsAStatusBarNamedByItsText)
{
    open();
    auto* status = child<QLabel>("statusLine");
    QAccessibleInterface* a = accessible(status);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::StatusBar);

    // Its name follows the text. (The change events only leave the program through a
    // platform bridge, which the offscreen platform has not; the AT-SPI test hears them.)
    edit("prefixBox")->setFocus(Qt::TabFocusReason);
    // Pinning the start of the text first makes sure the name is compared with real help and not
    // with an empty line.
    EXPECT_TRUE(status->text().startsWith("Fill with a name to be used as a prefix"));
    EXPECT_EQ(a->text(QAccessible::Name), status->text());
}

} // namespace
} // namespace quillet::testing
