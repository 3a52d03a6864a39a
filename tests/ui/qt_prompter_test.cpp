// The message box the user sees, read from the real QMessageBox while it is open: the
// scripted prompter of the other widget tests never builds one.
#include "ui/qt_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Line ends made visible, so that a failure shows which separator the label got.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"';
    for (QChar c : text)
        *os << (c == '\r'   ? QStringLiteral("\\r")
                : c == '\n' ? QStringLiteral("\\n")
                            : QString(c))
                   .toStdString();
    *os << '"';
}

namespace quillet {
namespace {

// The increment warning as the program passes it to the prompter: four lines joined by a
// carriage return alone, with the blanks that centre them.
const std::string kWarningTitle = std::string(20, ' ') + "INVALID INCREMENT VALUE";
const std::string kWarningText =
    std::string(40, ' ') + "ERROR\r\r    INCREMENT value will produce NEGATIVE target file names!" +
    std::string(7, ' ') + "\r" + std::string(17, ' ') + "Change it or choose more files to rename!";
// The same lines as the box's label must hold them.
const QString kWarningShown =
    QString(40, ' ') + "ERROR\n\n    INCREMENT value will produce NEGATIVE target file names!" +
    QString(7, ' ') + "\n" + QString(17, ' ') + "Change it or choose more files to rename!";

class QtPrompterTest : public ::testing::Test
{
protected:
    // Shows a box through the prompter and runs `whileOpen` on it once it is on screen;
    // `whileOpen` is expected to close it. A box still open afterwards is reported and
    // closed, and a modal window that is not a message box is closed after a while, so a
    // broken prompter fails the test instead of hanging it.
    std::optional<int> show(const std::string& title, const std::string& text,
                            const std::function<void(QMessageBox*)>& whileOpen)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            seen = true;
            QPointer<QMessageBox> guard(box);
            whileOpen(box);
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the box is still open";
                guard->done(0);
            }
        });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        poll.start();
        giveUp.start(3000);
        const std::optional<int> answer = m_prompter.show(title, text, kStyleExclamationOk);
        EXPECT_TRUE(seen) << "no message box was shown";
        return answer;
    }

    QtPrompter m_prompter;
};

TEST_F(QtPrompterTest, TheWarningShowsItsTitleLinesIconAndOnlyAnOkButton)
{
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QApplication::setActiveWindow(&owner);
    ASSERT_EQ(QApplication::activeWindow(), &owner);

    const std::optional<int> answer = show(kWarningTitle, kWarningText, [&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QString::fromStdString(kWarningTitle));
        EXPECT_EQ(box->objectName(), "MessageBox");

        // The label the user reads: every "\r" a line of its own, blanks kept, nothing
        // interpreted as markup.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), kWarningShown);
        EXPECT_FALSE(label->text().contains(QLatin1Char('\r')));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_GE(label->height(), 4 * QFontMetrics(label->font()).lineSpacing())
            << "the four lines are laid out one under the other";

        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        auto* iconLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        ASSERT_NE(iconLabel, nullptr);
        EXPECT_FALSE(iconLabel->pixmap().isNull()) << "the icon is drawn";

        // One button, OK, which Esc presses too (Enter: see the next test).
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text().remove(QLatin1Char('&')), "OK");
        EXPECT_EQ(box->escapeButton(), ok);

        // Modal to the whole program, owned by the window that was active.
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->parentWidget(), &owner);

        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(answer, kAnswerOk);
}

TEST_F(QtPrompterTest, EveryWayOfClosingTheBoxAnswersOk)
{
    struct Way
    {
        const char* name;
        std::function<void(QMessageBox*)> close;
    };
    const Way ways[] = {
        {"click on OK",
         [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); }},
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"Space on OK",
         [](QMessageBox* box) { QTest::keyClick(box->button(QMessageBox::Ok), Qt::Key_Space); }},
        {"close box", [](QMessageBox* box) { box->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QAbstractButton* clicked = nullptr;
        QAbstractButton* ok = nullptr;
        const std::optional<int> answer = show("Title", "one\rtwo", [&](QMessageBox* box) {
            ok = box->button(QMessageBox::Ok);
            way.close(box);
            EXPECT_FALSE(box->isVisible());
            clicked = box->clickedButton();
        });
        EXPECT_EQ(answer, kAnswerOk);
        // The box closed by its one button, not by a rejection of a button it lacks.
        EXPECT_NE(ok, nullptr);
        EXPECT_EQ(clicked, ok);
    }
}

TEST_F(QtPrompterTest, NamesAreShownDecodedAndLineEndsOnlyWhereTheTextHasThem)
{
    const struct
    {
        std::string text;
        QString shown;
    } cases[] = {
        // A file name in UTF-8 bytes, as the error messages carry them.
        {"caf\xc3\xa9.txt\rcannot be renamed", QString::fromUtf8("café.txt\ncannot be renamed")},
        // Empty lines and a trailing separator are lines too.
        {"\rmiddle\r", "\nmiddle\n"},
        {"no break at all", "no break at all"},
        // Something that looks like markup is shown as typed.
        {"<b>bold</b> & co", "<b>bold</b> & co"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString label;
        show("Title", c.text, [&](QMessageBox* box) {
            if (auto* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                label = l->text();
            box->done(0);
        });
        EXPECT_EQ(label, c.shown);
        EXPECT_EQ(QtPrompter::displayText(c.text), c.shown);
    }
}

} // namespace
} // namespace quillet
