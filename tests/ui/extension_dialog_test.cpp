/*
 * Drives a real extension dialog with key, mouse and close events and checks its look, its focus
 * order, the ways it confirms or unloads, and the text it hands back. The fixture opens a fresh
 * dialog for each test and holds it through a guarded pointer, which turns null once the dialog
 * has deleted itself; that is how the tests see an unload. Fixed tables give the expected geometry
 * and texts, and a parameterised test runs a list of user actions on the same fixture. Where a
 * signal is counted, the queue is emptied first, so that a late second one would show.
 */
#include "ui/extension_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quillet {
namespace {

// Runs what is queued, deferred deletes included, so that a dialog that was going to close
// or delete itself has done so. Nothing is waited for by the clock.
void flushEvents()
{
    // Asked for by type because processEvents() alone leaves deferred deletes waiting when no
    // event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Once more, for objects that called deleteLater() in a handler run by the line above.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ExtensionDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a parent nothing else deletes the dialog: either it deletes itself during the
        // test or TearDown() does.
        m_dialog = new ExtensionDialog;
        m_dialog->showCentred();
        // The focus checks and key events need an active window; a failure here keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.data()));
    }

    void TearDown() override
    {
        // Null if the dialog has already deleted itself, and deleting null does nothing.
        delete m_dialog.data();
        flushEvents();
    }

    // ASSERT_NE cannot be used in a function that returns a value, so a missing child is recorded
    // as a failure and null is returned; a caller that goes on to use the pointer has to check it.
    template <class T> T* child(const char* name) const
    {
        T* w = m_dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Null when no widget of the application has the focus.
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Runs events until the guarded pointer is null and returns false if that does not happen
    // within qWaitFor()'s default time.
    bool waitUntilGone()
    {
        return QTest::qWaitFor([this] { return m_dialog.isNull(); });
    }

    // Tests may replace it with a new dialog, but only once the old one is gone, as TearDown()
    // deletes just the one held here.
    QPointer<ExtensionDialog> m_dialog;
};

TEST_F(ExtensionDialogTest, OpensWithAsteriskAndFocusInTheTextBox)
{
    QLineEdit* box = child<QLineEdit>("extensionBox");
    ASSERT_NE(box, nullptr);
    // The named child and the accessor must be the same widget, as other tests use either way to
    // reach it.
    EXPECT_EQ(box, m_dialog->extensionBox());
    EXPECT_EQ(box->text().toStdString(), "*");
    EXPECT_EQ(m_dialog->extensionText(), "*");
    EXPECT_EQ(focused(), box);
    // Typing at once replaces the "*" instead of appending to it.
    QTest::keyClicks(box, "txt");
    EXPECT_EQ(m_dialog->extensionText(), "txt");
    // The main window must stay usable while the dialog is open.
    EXPECT_FALSE(m_dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ExtensionDialogTest, WindowHasCaptionGreyBackgroundFixedBorderAndOnlyACloseBox)
{
    EXPECT_EQ(m_dialog->objectName().toStdString(), "extensionDialog");
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), "EXTENSION FILE NAME");

    const Qt::WindowFlags flags = m_dialog->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    // The attribute is set by setWindowIcon(), so this tells that the dialog was given no icon of
    // its own.
    EXPECT_FALSE(m_dialog->testAttribute(Qt::WA_SetWindowIcon));
    // Equal limits leave the user no size to drag the window to.
    EXPECT_EQ(m_dialog->minimumSize(), m_dialog->maximumSize());

    // Corners of the client area that no control covers show the window's own colour.
    const QImage image = m_dialog->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor grey(192, 192, 192);
    EXPECT_EQ(image.pixelColor(3, 3), grey);
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), grey);
    EXPECT_EQ(image.pixelColor(3, image.height() - 3), grey);
}

TEST_F(ExtensionDialogTest, OuterSizeIsFixedAndTheWindowIsCentred)
{
    const QRect screen = m_dialog->screen()->geometry();
    // The frame includes the title bar and borders, so the numbers below are the outer size, not
    // that of the client area.
    const QRect frame = m_dialog->frameGeometry();
    EXPECT_EQ(frame.size(), QSize(552, 307));
    // On a screen of 1920 by 1080 at the origin this gives left (1920 - 552) / 2 = 684 and top
    // (1080 - 307) / 2 = 386, the half pixel dropped.
    EXPECT_EQ(frame.left(), screen.left() + (screen.width() - 552) / 2);
    EXPECT_EQ(frame.top(), screen.top() + (screen.height() - 307) / 2);
}

struct ControlCase
{
    const char* name;
    const char* text;
    QRect twips;      // left, top, width, height
    double pointSize; // 0: the application's default font
    // Compared only in rows with a point size of their own.
    bool bold;
    // Looked at only for labels.
    bool centred;
};

// Button texts carry the '&' of their shortcut, as text() returns it. All measures are multiples
// of 15, so the division into pixels loses nothing.
const ControlCase controlCases[] = {
    {"extensionBox", "*", {480, 1560, 5295, 375}, 0, false, false},
    {"renameButton", "&RENAME", {1680, 3360, 2055, 495}, 9.75, true, false},
    {"cancelButton", "&CANCEL", {4440, 3360, 2055, 495}, 9.75, false, false},
    {"lengthNote", "(up to 255 characters)", {6000, 1560, 1695, 375}, 8.25, false, false},
    {"keepNote",
     "FILL THIS BOX WITH AN ASTERISK IF YOU WANT TO KEEP THE EXTENSION UNTOUCHED.",
     {480, 2040, 7095, 495},
     9,
     false,
     false},
    {"emptyNote",
     "IF YOU LEAVE THIS BOX EMPTY THE PROGRAM WILL GENERATE TARGET FILES WITHOUT EXTENSION",
     {480, 2640, 7095, 495},
     9,
     false,
     false},
    {"heading", "What To Do ?", {240, 240, 7695, 375}, 18, true, true},
    {"instruction",
     "Rename the files sequentially and use the following name as extension to the target "
     "file(s) name",
     {480, 960, 7215, 495},
     9.75,
     true,
     false},
};

// A widget of another kind gives a text that no row of the table holds, so the comparison fails
// instead of passing unnoticed.
std::string textOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    return "<unknown kind>";
}

TEST_F(ExtensionDialogTest, ControlsHaveTheirDesignedGeometryTextAndFont)
{
    // The table is in twips; at 96 dpi 15 of them make one pixel.
    ASSERT_DOUBLE_EQ(m_dialog->screen()->logicalDotsPerInchX(), 96.0);
    // Asserted because at another density every row would fail for this one cause.
    ASSERT_DOUBLE_EQ(m_dialog->screen()->logicalDotsPerInchY(), 96.0);

    for (const ControlCase& c : controlCases) {
        SCOPED_TRACE(c.name);
        QWidget* w = child<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        // What assistive technology reads: a label's or a button's text, and for the box the
        // question above it.
        std::string spoken = c.text;
        // The shortcut mark is not spoken: "&RENAME" is read as "RENAME".
        std::erase(spoken, '&');
        if (std::string(c.name) == "extensionBox")
            spoken = "Rename the files sequentially and use the following name as extension to "
                     "the target file(s) name";
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).toStdString(),
                  spoken);
        // For the text box: 480, 1560, 5295 and 375 twips become left 32, top 104, width 353 and
        // height 25.
        EXPECT_EQ(w->geometry(), QRect(c.twips.x() / 15, c.twips.y() / 15, c.twips.width() / 15,
                                       c.twips.height() / 15));
        EXPECT_EQ(textOf(w), c.text);
        if (c.pointSize == 0) {
            // The default is asked for this widget, since Qt can hold a different application font
            // for each widget class.
            EXPECT_EQ(w->font(), QApplication::font(w));
        } else {
            EXPECT_EQ(w->font().family().toStdString(), "Liberation Sans");
            // The family must really be there, or the texts would be laid out in another face.
            EXPECT_EQ(QFontInfo(w->font()).family().toStdString(), "Liberation Sans");
            EXPECT_DOUBLE_EQ(w->font().pointSizeF(), c.pointSize);
            EXPECT_EQ(w->font().bold(), c.bold);
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
            EXPECT_TRUE(label->wordWrap());
            // The mask drops the vertical part of the alignment, which the table does not
            // describe.
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                      c.centred ? Qt::AlignHCenter : Qt::AlignLeft);
            EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(192, 192, 192));
        }
    }
}

TEST_F(ExtensionDialogTest, LabelTextsFitTheirBoxes)
{
    // A text that wraps onto more lines than its box holds is cut off at the bottom. The
    // title's box is a little lower than its font's line; its text has no descenders, so
    // it only needs the ascent of its one line.
    struct FitCase
    {
        const char* name;
        bool oneLineWithoutDescenders;
    };
    const FitCase cases[] = {{"lengthNote", false},
                             {"keepNote", false},
                             {"emptyNote", false},
                             {"instruction", false},
                             {"heading", true}};
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* label = child<QLabel>(c.name);
        ASSERT_NE(label, nullptr);
        // The height the wrapped text takes at the label's present width, to be held against the
        // height the label really has.
        const int needed = label->heightForWidth(label->width());
        if (c.oneLineWithoutDescenders) {
            const QFontMetrics metrics(label->font());
            // Equal to one line's height, so the title does not wrap; a second line would make the
            // needed height larger.
            EXPECT_EQ(needed, metrics.height());
            EXPECT_LE(metrics.ascent(), label->height());
        } else {
            EXPECT_LE(needed, label->height());
        }
    }
}

TEST_F(ExtensionDialogTest, TabCyclesThroughTheTextBoxAndTheTwoButtons)
{
    // Starts from the text box, which has the focus on opening. The repeated "renameButton" at the
    // end shows that the cycle closes.
    const std::vector<std::string> forward = {"renameButton", "cancelButton", "extensionBox",
                                              "renameButton"};
    for (const std::string& expected : forward) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        // Checked before the name is read, and before the next round sends its key to the same
        // widget.
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->objectName().toStdString(), expected);
    }
    // Goes on from "renameButton", where the forward round ended, so the second step already wraps
    // round to "cancelButton".
    const std::vector<std::string> backward = {"extensionBox", "cancelButton", "renameButton"};
    for (const std::string& expected : backward) {
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->objectName().toStdString(), expected);
    }
}

// What the user does, and whether it confirms (RENAME) or unloads (CANCEL) the dialog.
struct ActionCase
{
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Takes the dialog as an argument because the table is built before the fixture has opened
    // one.
    std::function<void(ExtensionDialog*)> act;
    bool confirms;
};

// GoogleTest finds this by the type's namespace and uses it to print the parameter; otherwise it
// would show the raw bytes of the struct.
void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Moves the focus first, so that the outcome depends on the named widget and not on where the
// focus was. The name must be that of an existing child, as the result is used unchecked.
void keyOn(ExtensionDialog* d, const char* focus, Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget* w = d->findChild<QWidget*>(QString::fromLatin1(focus));
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, key, mods);
}

void clickOn(ExtensionDialog* d, const char* name)
{
    QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

class ExtensionActionTest : public ExtensionDialogTest,
                            public ::testing::WithParamInterface<ActionCase>
{
};

TEST_P(ExtensionActionTest, ConfirmsKeepingTheDialogOpenOrUnloadsIt)
{
    // Connected before the action, as the signal may be emitted while the action is still running.
    // The spy keeps its own record, so it can be read after the dialog is gone.
    QSignalSpy confirmed(m_dialog.data(), &ExtensionDialog::confirmed);
    GetParam().act(m_dialog.data());

    if (GetParam().confirms) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed.count() > 0; }));
        // The wait above ends at the first signal; emptying the queue gives a second one, or an
        // unwanted close, the chance to show.
        flushEvents();
        EXPECT_EQ(confirmed.count(), 1);
        // The run reads the text box while the dialog is open; only the run closes it.
        ASSERT_FALSE(m_dialog.isNull());
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->extensionText(), "*");
    } else {
        ASSERT_TRUE(waitUntilGone());
        // A confirmation still queued when the dialog went would be delivered here, before the
        // count is taken.
        flushEvents();
        EXPECT_EQ(confirmed.count(), 0);
    }
}

// Return depends on the focus: in the text box it confirms, on the CANCEL button it unloads. The
// last argument names each test after its action, so a failure tells which one it was.
INSTANTIATE_TEST_SUITE_P(
    Actions, ExtensionActionTest,
    ::testing::Values(
        ActionCase{"ReturnInTextBox",
                   [](ExtensionDialog* d) { keyOn(d, "extensionBox", Qt::Key_Return); }, true},
        ActionCase{
            "KeypadEnterInTextBox",
            [](ExtensionDialog* d) { keyOn(d, "extensionBox", Qt::Key_Enter, Qt::KeypadModifier); },
            true},
        ActionCase{"ReturnOnRename",
                   [](ExtensionDialog* d) { keyOn(d, "renameButton", Qt::Key_Return); }, true},
        ActionCase{"ReturnOnCancel",
                   [](ExtensionDialog* d) { keyOn(d, "cancelButton", Qt::Key_Return); }, false},
        ActionCase{"SpaceOnCancel",
                   [](ExtensionDialog* d) { keyOn(d, "cancelButton", Qt::Key_Space); }, false},
        ActionCase{"AltRFromTextBox",
                   [](ExtensionDialog* d) { keyOn(d, "extensionBox", Qt::Key_R, Qt::AltModifier); },
                   true},
        ActionCase{"AltCFromTextBox",
                   [](ExtensionDialog* d) { keyOn(d, "extensionBox", Qt::Key_C, Qt::AltModifier); },
                   false},
        ActionCase{"EscapeInTextBox",
                   [](ExtensionDialog* d) { keyOn(d, "extensionBox", Qt::Key_Escape); }, false},
        ActionCase{"EscapeOnRename",
                   [](ExtensionDialog* d) { keyOn(d, "renameButton", Qt::Key_Escape); }, false},
        ActionCase{"ClickRename", [](ExtensionDialog* d) { clickOn(d, "renameButton"); }, true},
        ActionCase{"ClickCancel", [](ExtensionDialog* d) { clickOn(d, "cancelButton"); }, false},
        ActionCase{"WidgetClose", [](ExtensionDialog* d) { d->close(); }, false},
        ActionCase{"WindowManagerClose", [](ExtensionDialog* d) { d->windowHandle()->close(); },
                   false},
        ActionCase{"Reject", [](ExtensionDialog* d) { d->reject(); }, false},
        ActionCase{"Unload", [](ExtensionDialog* d) { d->unload(); }, false}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

TEST_F(ExtensionDialogTest, UnloadFromTheConfirmHandlerDeletesTheDialog)
{
    // The way the main window uses it: the run happens inside confirmed(), then unload().
    int textsRead = 0;
    // The dialog is also the context object, so the connection ends with it. The handler runs
    // inside the emission, which means that unload() is called while the dialog's own code is
    // still on the stack.
    QObject::connect(m_dialog.data(), &ExtensionDialog::confirmed, m_dialog.data(), [&] {
        EXPECT_EQ(m_dialog->extensionText(), "*");
        ++textsRead;
        m_dialog->unload();
    });
    clickOn(m_dialog.data(), "renameButton");
    ASSERT_TRUE(waitUntilGone());
    // Shows that the handler really ran, and only once; without it the text check inside could be
    // missed silently.
    EXPECT_EQ(textsRead, 1);
}

TEST_F(ExtensionDialogTest, OpeningAgainKeepsTheTextAndANewDialogStartsWithAsterisk)
{
    QLineEdit* box = m_dialog->extensionBox();
    box->setText(QStringLiteral("txt"));
    // Moved away from the centre, so that the position check below proves that showCentred()
    // places the window anew.
    m_dialog->move(0, 0);

    m_dialog->showCentred();
    flushEvents();
    EXPECT_EQ(m_dialog->extensionText(), "txt");
    const QRect screen = m_dialog->screen()->geometry();
    EXPECT_EQ(m_dialog->frameGeometry(),
              QRect((screen.width() - 552) / 2, (screen.height() - 307) / 2, 552, 307));

    // Escape unloads the dialog, and the wait makes sure that it is gone before the guarded
    // pointer is given a new one.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilGone());

    m_dialog = new ExtensionDialog;
    m_dialog->showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.data()));
    EXPECT_EQ(m_dialog->extensionText(), "*");
    EXPECT_EQ(focused(), m_dialog->extensionBox());
}

TEST_F(ExtensionDialogTest, TypedTextIsReturnedExactlyAsUtf8)
{
    struct TypedCase
    {
        QString typed;
        std::string expected;
    };
    // The spaces around the asterisk must survive, since " *" is not the same text as "*". The 300
    // characters go past the 255 that the dialog's note mentions and must come back uncut. Each
    // character used here fits one QChar, which the typing loop relies on.
    const TypedCase cases[] = {
        {QStringLiteral(" *"), " *"},
        {QStringLiteral("* "), "* "},
        {QString(), ""},
        {QStringLiteral("tar.gz"), "tar.gz"},
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5"), "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5"},
        {QString(300, QLatin1Char('x')), std::string(300, 'x')},
    };
    QLineEdit* box = m_dialog->extensionBox();
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.expected);
        box->setFocus(Qt::OtherFocusReason);
        // Removes what the last case left. For the empty case this is the whole input, as nothing
        // is typed afterwards.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        ASSERT_TRUE(box->text().isEmpty());
        // Typed one character at a time, as a keyboard (or an input method) delivers them.
        for (QChar ch : c.typed)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(m_dialog->extensionText(), c.expected);
    }
}

TEST_F(ExtensionDialogTest, TextBoxHasNoLengthLimitOfItsOwn)
{
    // Past the line edit's usual 32767 characters.
    const std::string longText(40000, 'e');
    QLineEdit* box = m_dialog->extensionBox();
    box->clear();
    // insert() respects the box's maximum length: with the usual limit the last 40000 - 32767 =
    // 7233 characters would be missing.
    box->insert(QString::fromStdString(longText));
    EXPECT_EQ(m_dialog->extensionText(), longText);
}

} // namespace
} // namespace quillet
