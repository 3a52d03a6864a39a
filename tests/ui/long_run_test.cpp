// A run that takes its time (every rename slowed, as on a USB stick or a network share): the
// window stays alive and shows how far it is, input changes nothing, and Esc, QUIT and the
// close box stop it between two rows.
#include "rename/journal.h"
#include "support/forwarding_file_system.h"
#include "support/temp_dir.h"
#include "ui/directory_list_widget.h"
#include "ui/support/main_window_fixture.h"

#include <QKeyEvent>
#include <atomic>

#include <QAccessible>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <thread>

namespace quillet::testing {
namespace {

const char* const kDir = "/home/user";

class LongRunTest : public MainWindowTest
{
protected:
    // `count` files A000.. in the rename list, each rename taking `delayMs`.
    void prepare(int count, int delayMs)
    {
        fs.files[kDir].clear();
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "A%03d.TXT", i);
            fs.addFile(kDir, name);
        }
        fs.onRename = [delayMs](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        };
        open();
        edit("prefixBox")->setText("X");
        releaseOn("selectButton", Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(rows("renameListView").size(), std::size_t(count));
        QTest::mouseClick(button("renameButton"), Qt::LeftButton);
        ASSERT_NE(form->extensionDialog(), nullptr);
    }

    // Presses the dialog's RENAME; `during` runs on the window's thread while the run goes.
    void confirmWhile(int afterMs, std::function<void()> during)
    {
        QTimer::singleShot(afterMs, form.get(), std::move(during));
        QTest::mouseClick(form->extensionDialog()->findChild<QPushButton*>("renameButton"),
                          Qt::LeftButton);
    }

    int renamedOnDisk() const
    {
        int n = 0;
        for (const std::string& name : fs.files.at(kDir))
            n += name[0] == 'X';
        return n;
    }

    QString status() { return child<QLabel>("statusLine")->text(); }
};

TEST_F(LongRunTest, TheWindowKeepsServingItsEventsAndShowsProgress)
{
    prepare(60, 15); // about 0.9 s
    std::vector<qint64> gaps;
    std::vector<QString> seen;
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        gaps.push_back(clock.restart());
        if (status().startsWith("Renaming file"))
            seen.push_back(status());
    });
    clock.start();
    tick.start();
    confirmWhile(0, [] {});
    tick.stop();
    EXPECT_EQ(renamedOnDisk(), 60);
    ASSERT_GT(gaps.size(), 20u) << "the event loop ran during the run";
    EXPECT_LT(*std::max_element(gaps.begin() + 1, gaps.end()), 100);
    // Progress from half a second on, advancing.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NE(seen.front(), seen.back());
    EXPECT_TRUE(seen.back().contains(" of 60: A0")) << seen.back().toStdString();
}

TEST_F(LongRunTest, InputDuringTheRunChangesNothing)
{
    prepare(30, 10);
    QComboBox* drives = child<QComboBox>("driveList");
    const int drive = drives->currentIndex();
    confirmWhile(60, [&] {
        ExtensionDialog* dialog = form->extensionDialog();
        QTest::keyClicks(dialog->extensionBox(), "BAK");
        QTest::keyClicks(edit("prefixBox"), "Y");
        QTest::keyClicks(edit("startBox"), "9");
        QTest::mouseClick(button("unselectButton"), Qt::LeftButton, Qt::ShiftModifier);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(drives, Qt::Key_Down);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(renamedOnDisk(), 30);
    EXPECT_EQ(fs.files.at(kDir).count("X0001.TXT"), 1u) << "the rule was \"*\", prefix X";
    EXPECT_EQ(fs.files.at(kDir).count("X0030.TXT"), 1u);
    EXPECT_EQ(edit("prefixBox")->text(), "X");
    EXPECT_EQ(edit("startBox")->text(), "0001");
    EXPECT_EQ(drives->currentIndex(), drive);
    EXPECT_TRUE(prompter.shown().empty());
}

// Assistive technology presses a button without any input event: the dialog's RENAME pressed
// that way during the run starts no second run over the same rows.
TEST_F(LongRunTest, APressOfRenameByAssistiveTechnologyDuringTheRunChangesNothing)
{
    prepare(30, 10);
    confirmWhile(60, [&] {
        QPushButton* confirm = form->extensionDialog()->findChild<QPushButton*>("renameButton");
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(confirm);
        ASSERT_TRUE(button && button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    // The press lands (an animated click) while the rows are still being renamed.
    EXPECT_EQ(renamedOnDisk(), 30);
    EXPECT_EQ(fs.files.at(kDir).size(), 30u);
    for (const char* name : {"X0001.TXT", "X0030.TXT"})
        EXPECT_EQ(fs.files.at(kDir).count(name), 1u) << name;
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_TRUE(rows("renameListView").empty());
}

TEST_F(LongRunTest, EscStopsAfterTheRowInProgressAndASecondRenameFinishesTheJob)
{
    prepare(40, 15);
    confirmWhile(150, [&] { QTest::keyClick(form->extensionDialog(), Qt::Key_Escape); });
    const int done = renamedOnDisk();
    ASSERT_GT(done, 0);
    ASSERT_LT(done, 40);
    // Every row above the stop renamed, every row below untouched.
    for (int i = 0; i < 40; ++i) {
        char source[32], target[32];
        std::snprintf(source, sizeof source, "A%03d.TXT", i);
        std::snprintf(target, sizeof target, "X%04d.TXT", i + 1);
        EXPECT_EQ(fs.files.at(kDir).count(i < done ? target : source), 1u) << i;
    }
    EXPECT_TRUE(prompter.shown().empty()) << "a stop is no failure";
    EXPECT_EQ(rows("renameListView").size(), std::size_t(40 - done));
    EXPECT_EQ(status(), QStringLiteral("Stopped: %1 of 40 files were renamed.").arg(done));
    EXPECT_EQ(quitCalls, 0);

    fs.onRename = nullptr;
    QTest::mouseClick(button("renameButton"), Qt::LeftButton);
    QTest::mouseClick(form->extensionDialog()->findChild<QPushButton*>("renameButton"),
                      Qt::LeftButton);
    EXPECT_EQ(renamedOnDisk(), 40);
    EXPECT_EQ(fs.files.at(kDir).count("X0040.TXT"), 1u) << "numbering continuous";
}

TEST_F(LongRunTest, QuitAndTheCloseBoxEndTheProgramOnceTheRowInProgressIsDone)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "QUIT");
        quitCalls = 0;
        prepare(40, 15);
        confirmWhile(100, [&] {
            if (closeBox)
                EXPECT_FALSE(form->close()) << "the close was not held back";
            else
                QTest::mouseClick(button("quitButton"), Qt::LeftButton);
            // The window stays, showing the run, until the row in progress is done.
            EXPECT_TRUE(form->isVisible()) << "the window went before the run had stopped";
            EXPECT_EQ(quitCalls, 0) << "not before the run has stopped";
        });
        EXPECT_EQ(quitCalls, 1);
        EXPECT_FALSE(form->isVisible());
        const int done = renamedOnDisk();
        EXPECT_GT(done, 0);
        EXPECT_LT(done, 40);
        form.reset();
    }
}

// A directory on a slow share: every reading of it takes its time.
class SlowListingFileSystem : public FakeFileSystem
{
public:
    int delayMs = 0;
    FsStatus listDirectory(const std::string& dir, DirectoryListing& out) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return FakeFileSystem::listDirectory(dir, out);
    }
};

TEST(SlowListingTest, AChangeOfDirectoryReadsOnceWhileTheWindowKeepsServingItsEvents)
{
    quillet::initResources();
    SlowListingFileSystem fs;
    fs.cwd = "/share";
    fs.subdirs["/"] = {"share"};
    fs.subdirs["/share"] = {"big"};
    fs.subdirs["/share/big"] = {};
    for (int i = 0; i < 32767; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%05d.JPG", i);
        fs.addFile("/share/big", name);
    }
    ScriptedPrompter prompter;
    MainWindow form(fs, prompter, [] {});
    form.show();
    auto* dirs = form.findChild<DirectoryListWidget*>("directoryList");
    int row = -1;
    for (int r = 0; r < dirs->count(); ++r)
        if (dirs->entryPath(r) == "/share/big")
            row = r;
    ASSERT_GE(row, 0);

    fs.delayMs = 400;
    const int reads = fs.listFilesCalls;
    std::vector<qint64> gaps;
    QElapsedTimer clock;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { gaps.push_back(clock.restart()); });
    Qt::CursorShape during = Qt::ArrowCursor;
    QTimer::singleShot(100, &form, [&] {
        during = form.cursor().shape();
        // Input meanwhile reaches nothing.
        QTest::keyClicks(form.findChild<QLineEdit*>("prefixBox"), "Z");
    });
    clock.start();
    tick.start();
    form.openDirectoryEntry(row);
    tick.stop();

    EXPECT_EQ(form.fileListDirectory(), "/share/big");
    auto* names = form.findChild<QListView*>("fileList");
    EXPECT_EQ(names->model()->rowCount(), 32767);
    EXPECT_EQ(fs.listFilesCalls, reads + 1) << "one reading serves both lists";
    ASSERT_GT(gaps.size(), 20u);
    EXPECT_LT(*std::max_element(gaps.begin() + 1, gaps.end()), 100);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(form.findChild<QLineEdit*>("prefixBox")->text(), "UNTITLED");
}

} // namespace
// A reading of the lists that lets an Esc arrive while it goes, as a user's Esc pressed at
// once after a put back reaches a window that is still reading on a slow share.
class EscWhileReading : public ForwardingFileSystem
{
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    std::atomic<bool> armed = false;
    QWidget* target = nullptr;

    FsStatus listDirectory(const std::string& dir, DirectoryListing& out) override
    {
        if (armed.exchange(false)) {
            QCoreApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            // Long enough for the window's thread to take the key while this reading goes.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return ForwardingFileSystem::listDirectory(dir, out);
    }
};

// Esc during the reading after a put back (Ctrl+Z, Yes) is not swallowed: the window quits
// once the lists are read, as Esc quits it when idle.
TEST_F(LongRunTest, EscDuringTheReadingAfterAPutBackQuits)
{
    fs.files[kDir].clear();
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "A%03d.TXT", i);
        fs.addFile(kDir, name);
    }
    EscWhileReading reading(fs);
    TempDir state;
    Journal journal(state.file("quillet"));
    form = std::make_unique<MainWindow>(reading, prompter, [this] { ++quitCalls; });
    form->setJournal(&journal);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    edit("prefixBox")->setText("X");
    releaseOn("selectButton", Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(button("renameButton"), Qt::LeftButton);
    ASSERT_NE(form->extensionDialog(), nullptr);
    QTest::mouseClick(form->extensionDialog()->findChild<QPushButton*>("renameButton"),
                      Qt::LeftButton);
    ASSERT_EQ(renamedOnDisk(), 3);
    EXPECT_EQ(quitCalls, 0);

    reading.target = form.get();
    prompter.answerNext(kAnswerYes);
    reading.armed = true;
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(reading.armed) << "the put back read no list";
    EXPECT_EQ(renamedOnDisk(), 0);
    EXPECT_EQ(quitCalls, 1);
}

} // namespace quillet::testing
