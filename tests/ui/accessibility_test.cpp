// What assistive technology learns of the main window through Qt's accessibility layer.
#include "support/select_form_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMouseEvent>
#include <vector>

namespace quillet::testing {
namespace {

QAccessibleInterface* accessible(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w);
}

TEST_F(SelectFormTest, EveryControlHasTheNameThePictureShowsAndItsHelpAsDescription)
{
    struct Row
    {
        const char* control;
        QAccessible::Role role;
        const char* name;
    };
    const Row rows[] = {
        {"Drive1", QAccessible::ComboBox, "Drive"},
        {"Dir1", QAccessible::List, "Directory"},
        {"NameList", QAccessible::List, "Source files"},
        {"FiltSt", QAccessible::EditableText, "filter"},
        {"FinalPreffix", QAccessible::EditableText, "prefix"},
        {"StNumber", QAccessible::EditableText, "starting number"},
        {"IncrementValue", QAccessible::EditableText, "increment"},
        {"Accept", QAccessible::Button, "SELECT"},
        {"Desmarcar", QAccessible::Button, "UNSELECT"},
        {"Renomear", QAccessible::Button, "RENAME"},
        {"Cancelar", QAccessible::Button, "QUIT"},
        {"List1", QAccessible::List, "Numbers"},
        {"RenFiles", QAccessible::List, "Target files"},
    };
    open();
    button("Renomear")->setEnabled(true);
    auto* status = child<QLabel>("Rodape");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control);
        QWidget* w = child(r.control);
        QAccessibleInterface* a = accessible(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), r.role);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), r.name);
        // The description is the text the status line shows for the control.
        if (std::string(r.control) == "List1") {
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(static_cast<QListView*>(w)->viewport(), &move);
        } else {
            w->setFocus(Qt::TabFocusReason);
        }
        ASSERT_FALSE(status->text().isEmpty());
        EXPECT_EQ(a->text(QAccessible::Description), status->text());
    }
    EXPECT_EQ(accessible(form.get())->text(QAccessible::Name), "Quillet 1.32");
}

TEST_F(SelectFormTest, TheStatusLineIsAStatusBarNamedByItsText)
{
    open();
    auto* status = child<QLabel>("Rodape");
    QAccessibleInterface* a = accessible(status);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::StatusBar);

    // Its name follows the text. (The change events only leave the program through a
    // platform bridge, which the offscreen platform has not; the AT-SPI test hears them.)
    edit("FinalPreffix")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(status->text().startsWith("Fill with a name to be used as a prefix"));
    EXPECT_EQ(a->text(QAccessible::Name), status->text());
}

} // namespace
} // namespace quillet::testing
