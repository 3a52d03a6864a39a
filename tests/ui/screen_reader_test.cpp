// What a screen reader is told as the job goes on: the results it announces away from the
// focus, the rename list reached and trimmed from the keyboard, the drive list quiet while
// other drives come and go, and the values of the text boxes whole.
#include "rename/journal.h"
#include "support/temp_dir.h"
#include "ui/directory_list_widget.h"
#include "ui/extension_dialog.h"
#include "ui/support/main_window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QListWidget>
#include <QTimer>
#include <chrono>
#include <thread>
#include <vector>

// Cases that hear the events skip where Qt sends none.
#define REQUIRE_ACCESSIBILITY_EVENTS()                                                             \
    do {                                                                                           \
        if (QGuiApplication::platformName() == QLatin1String("offscreen") ||                       \
            !EventRecorder::available())                                                           \
            GTEST_SKIP() << "no accessibility bridge here (screen_reader_test_on_bus runs it)";    \
    } while (false)

namespace quillet::testing {
namespace {

// Every accessibility event the program sends while one of these lives, as a screen reader
// would get it through the platform bridge: the object, the kind, and for a notification
// coming into view the text it carries then.
class EventRecorder
{
public:
    struct Event
    {
        QObject* object;
        QAccessible::Event type;
        int child;
        QString name;
    };

    EventRecorder()
    {
        s_current = this;
        m_previous = QAccessible::installUpdateHandler(&EventRecorder::record);
    }
    ~EventRecorder()
    {
        QAccessible::installUpdateHandler(m_previous);
        s_current = nullptr;
    }

    // Qt sends accessibility events only while a platform bridge is active: on the X platform
    // with the accessibility bus, once the bridge has found it.
    static bool available()
    {
        return QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
    }

    std::vector<Event> of(const QObject* object) const
    {
        std::vector<Event> found;
        for (const Event& e : m_events)
            if (e.object == object)
                found.push_back(e);
        return found;
    }
    // The texts of the notifications that came into view, in order.
    std::vector<std::string> announced() const
    {
        std::vector<std::string> texts;
        for (const Event& e : m_events)
            if (e.type == QAccessible::ObjectShow && !e.name.isNull())
                texts.push_back(e.name.toStdString());
        return texts;
    }
    void clear() { m_events.clear(); }

private:
    static void record(QAccessibleEvent* event)
    {
        QString name;
        if (event->type() == QAccessible::ObjectShow)
            if (QAccessibleInterface* a = event->accessibleInterface();
                a && a->role() == QAccessible::Notification)
                name = a->text(QAccessible::Name);
        s_current->m_events.push_back({event->object(), event->type(), event->child(), name});
    }

    static inline EventRecorder* s_current = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
    std::vector<Event> m_events;
};

QAccessibleInterface* accessible(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w);
}

class ScreenReaderTest : public MainWindowTest
{
protected:
    QComboBox* drives() { return child<QComboBox>("driveList"); }
    QStringList driveNames()
    {
        QStringList names;
        for (int i = 0; i < drives()->count(); ++i)
            names.push_back(drives()->itemText(i));
        return names;
    }
    // The mount table changes to `mounts` and the window follows it.
    void mountsBecome(std::vector<std::string> mounts)
    {
        fs.mountList.clear();
        for (const std::string& m : mounts)
            fs.mountList.push_back({m, "ext4"});
        form->followMountTable();
    }
    // The events of the drive list that a screen reader presents as a new drive.
    static int driveNews(const std::vector<EventRecorder::Event>& events)
    {
        int n = 0;
        for (const EventRecorder::Event& e : events)
            n += e.type == QAccessible::NameChanged || e.type == QAccessible::ValueChanged ||
                 e.type == QAccessible::Selection || e.type == QAccessible::SelectionAdd ||
                 e.type == QAccessible::SelectionRemove || e.type == QAccessible::Focus;
        return n;
    }

    // Chooses source rows by their names and presses SELECT.
    void add(std::initializer_list<int> picked)
    {
        select("fileList", picked);
        releaseOn("selectButton");
    }
    // RENAME, and the dialog's RENAME: the run.
    void runJob()
    {
        QTest::mouseClick(button("renameButton"), Qt::LeftButton);
        ASSERT_NE(form->extensionDialog(), nullptr);
        QTest::mouseClick(form->extensionDialog()->findChild<QPushButton*>("renameButton"),
                          Qt::LeftButton);
    }
    QString status() { return child<QLabel>("statusLine")->text(); }
};

TEST_F(ScreenReaderTest, DrivesThatComeAndGoBesideTheShownOneLeaveItUnannounced)
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    struct Case
    {
        const char* what;
        std::vector<std::string> mounts;
    };
    // The fixture's drives are "/" (shown) and "/media/usb".
    const Case cases[] = {
        {"one after it", {"/", "/media/usb", "/tmp/stick"}},
        {"one before it", {"/run/share", "/", "/media/usb"}},
        {"one before it gone, one after it new", {"/", "/media/stick"}},
        {"several at once on both sides", {"/a", "/b", "/", "/c", "/media/usb", "/d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        ASSERT_EQ(drives()->currentText(), "/");
        EventRecorder events;
        mountsBecome(c.mounts);
        QStringList expected;
        for (const std::string& m : c.mounts)
            expected.push_back(QString::fromStdString(m));
        EXPECT_EQ(driveNames(), expected);
        EXPECT_EQ(drives()->currentText(), "/");
        EXPECT_EQ(driveNews(events.of(drives())), 0);
        // Back as it was, with the same quiet.
        mountsBecome({"/", "/media/usb"});
        EXPECT_EQ(driveNames(), (QStringList{"/", "/media/usb"}));
        EXPECT_EQ(drives()->currentText(), "/");
        EXPECT_EQ(driveNews(events.of(drives())), 0);
        form.reset();
    }
}

TEST_F(ScreenReaderTest, TheShownDriveGoneIsNewsAndTheListStillServesItsDrives)
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    fs.cwd = "/media/usb";
    open();
    ASSERT_EQ(drives()->currentText(), "/media/usb");
    EventRecorder events;
    mountsBecome({"/"});
    EXPECT_EQ(driveNames(), QStringList{"/"});
    EXPECT_EQ(drives()->currentText(), "/");
    EXPECT_GT(driveNews(events.of(drives())), 0);
    // The rows that stayed still change the drive.
    mountsBecome({"/", "/media/usb"});
    drives()->setCurrentIndex(1);
    EXPECT_EQ(form->fileListDirectory(), "/media/usb");
}

TEST_F(ScreenReaderTest, ResultsAwayFromTheFocusAreAnnounced)
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    TempDir state;
    Journal journal(state.file("quillet"));
    open();
    form->setJournal(&journal);
    EventRecorder events;
    // Rows of the natural order: IMG_1, IMG_2, IMG_10, README, notes.txt.
    add({0, 1});
    add({2});
    add({});
    EXPECT_EQ(events.announced(),
              (std::vector<std::string>{
                  "2 files added.  The rename list holds 2 files.  Press F6 to review it.",
                  "1 file added.  The rename list holds 3 files.  Press F6 to review it.",
                  "0 files added.  The rename list holds 3 files.  Press F6 to review it."}));

    events.clear();
    runJob();
    const std::string renamed = "3 files renamed.  Press Ctrl+Z to put them back.";
    EXPECT_EQ(status().toStdString(), renamed);
    EXPECT_EQ(events.announced(), std::vector<std::string>{renamed});

    events.clear();
    form->undoRun();
    const std::string back = "3 files put back to their old names.";
    EXPECT_EQ(events.announced(), std::vector<std::string>{back});
    // The status line no longer offers Ctrl+Z for files that are back.
    EXPECT_EQ(status().toStdString(), back);
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG",
                                                          "notes.txt", "README"}));

    // Nothing to put back: a box says so, and the status line is left as it was.
    events.clear();
    prompter.clear();
    form->undoRun();
    EXPECT_TRUE(events.announced().empty());
    EXPECT_EQ(status().toStdString(), back);
}

TEST_F(ScreenReaderTest, ALongRunsProgressIsHeardEveryFewSecondsNotAtEveryStep)
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    // About 1.2 s: the status line shows the progress several times, from half a second on.
    fs.files["/home/user"].clear();
    for (int i = 0; i < 40; ++i) {
        // Appended, not "literal" + string: GCC 12 at -O3 warns wrongly about that operator.
        std::string name = "A";
        name += std::to_string(100 + i);
        fs.addFile("/home/user", name + ".TXT");
    }
    fs.onRename = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    open();
    releaseOn("selectButton", Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(rows("renameListView").size(), 40u);
    int shown = 0;
    QLabel* line = child<QLabel>("statusLine");
    QTimer watch;
    watch.setInterval(20);
    QString last;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (line->text() != last && line->text().startsWith("Renaming file"))
            ++shown;
        last = line->text();
    });
    watch.start();
    EventRecorder events;
    runJob();
    watch.stop();
    ASSERT_GE(shown, 3) << "the run was long enough to show its progress more than once";
    std::vector<std::string> progress;
    for (const std::string& text : events.announced())
        if (text.rfind("Renaming file ", 0) == 0)
            progress.push_back(text);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_NE(progress[0].find(" of 40"), std::string::npos) << progress[0];
}

TEST_F(ScreenReaderTest, F6ReachesTheRenameListAndGoesBackWhereItCameFrom)
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    open();
    add({0, 1, 2});
    QListView* renameList = list("renameListView");
    QWidget* prefix = edit("prefixBox");
    prefix->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(prefix->hasFocus());
    EventRecorder events;

    QTest::keyClick(prefix, Qt::Key_F6);
    ASSERT_TRUE(renameList->hasFocus());
    EXPECT_EQ(status().toStdString(), "Use arrows to move in the TARGET FILES window and DELETE "
                                      "to remove a file from the list...  Press F6 to go back.");
    EXPECT_EQ(renameList->currentIndex().row(), 0) << "the arrows start from the first row";
    // Once the focus has settled the row is told, after the list itself, so a screen reader
    // reads the row the arrows start from.
    QCoreApplication::processEvents();
    const std::vector<EventRecorder::Event> told = events.of(renameList);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().type, QAccessible::Focus);
    EXPECT_EQ(told.back().child, 0);

    // The arrows move from row to row, and the number column follows the rows shown.
    QTest::keyClick(renameList, Qt::Key_Down);
    EXPECT_EQ(renameList->currentIndex().row(), 1);
    // Every row tells the name a run would give it.
    EXPECT_EQ(renameList->model()->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
              QString::fromUtf8("IMG_2.JPG → UNTITLED0002.JPG"));

    // Delete removes the focused row as a double-click does; the focus stays on the row
    // that took its place.
    QTest::keyClick(renameList, Qt::Key_Delete);
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_1.JPG", "IMG_10.JPG"}));
    EXPECT_EQ(rows("numberList"), (std::vector<std::string>{" 1", " 2"}));
    EXPECT_TRUE(renameList->hasFocus());
    EXPECT_EQ(renameList->currentIndex().row(), 1);
    QTest::keyClick(renameList, Qt::Key_Delete);
    EXPECT_EQ(rows("renameListView"), std::vector<std::string>{"IMG_1.JPG"});
    EXPECT_EQ(renameList->currentIndex().row(), 0);

    // Delete elsewhere is no removal.
    QTest::keyClick(renameList, Qt::Key_F6);
    EXPECT_TRUE(prefix->hasFocus());
    QTest::keyClick(prefix, Qt::Key_Delete);
    EXPECT_EQ(rows("renameListView").size(), 1u);

    // Tab still never reaches the rename list.
    for (int i = 0; i < 16; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(renameList->hasFocus());
    }
}

TEST_F(ScreenReaderTest, AListTellsItsCurrentRowOnceItHasTheFocus)
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    open();
    EventRecorder events;
    QListView* files = list("fileList");
    files->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const std::vector<EventRecorder::Event> told = events.of(files);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().type, QAccessible::Focus);
    EXPECT_EQ(told.back().child, files->currentIndex().row());
    EXPECT_GE(told.back().child, 0);
}

TEST_F(ScreenReaderTest, TheDriveListsValueIsItsTextAndTheWindowIsAFrame)
{
    open();
    QAccessibleInterface* drive = accessible(drives());
    ASSERT_NE(drive->textInterface(), nullptr);
    EXPECT_EQ(drive->text(QAccessible::Name), "Drive");
    QAccessibleTextInterface* text = drive->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), "/");
    drives()->setCurrentIndex(1);
    EXPECT_EQ(text->text(0, text->characterCount()), "/media/usb");
    EXPECT_EQ(accessible(form.get())->role(), QAccessible::Window);
}

TEST_F(ScreenReaderTest, DirectoryRowsAreNamedWithoutTheirIndentAndTellTheirLevel)
{
    open();
    auto* dirs = child<DirectoryListWidget>("directoryList");
    // "/", "home", "user" (current), "photos".
    ASSERT_EQ(dirs->count(), 4);
    QAccessibleInterface* a = accessible(dirs);
    ASSERT_NE(a, nullptr);
    const char* names[] = {"/", "home", "user", "photos"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(dirs->item(row)->text().endsWith(names[row]));
        QAccessibleInterface* cell = a->child(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), names[row]);
        EXPECT_EQ(cell->text(QAccessible::Description).toStdString(),
                  "level " + std::to_string(row + 1));
    }
}

// A screen reader reads the text box's value by the runs of its text attributes; they must
// reach the last character, or the value is read one short.
TEST_F(ScreenReaderTest, EveryTextBoxGivesItsWholeValue)
{
    open();
    edit("patternBox")->setText("*");
    button("renameButton")->setEnabled(true);
    QTest::mouseClick(button("renameButton"), Qt::LeftButton);
    ASSERT_NE(form->extensionDialog(), nullptr);
    std::vector<QLineEdit*> boxes = {edit("patternBox"), edit("prefixBox"), edit("startBox"),
                                     edit("incrementBox")};
    boxes.push_back(form->extensionDialog()->findChild<QLineEdit*>());
    for (QLineEdit* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QAccessibleTextInterface* text = accessible(box)->textInterface();
        ASSERT_NE(text, nullptr);
        const int count = text->characterCount();
        ASSERT_GT(count, 0);
        EXPECT_EQ(text->text(0, count), box->text());
        // The runs a screen reader walks, joined as it joins them.
        int end = 0;
        for (int offset = 0; offset < count; offset = std::max(end, offset + 1)) {
            int start = -1;
            text->attributes(offset, &start, &end);
            EXPECT_LE(start, offset);
        }
        EXPECT_EQ(end, count);
        int start = -1, stop = -1;
        ASSERT_EQ(text->selectionCount(), 1);
        text->selection(0, &start, &stop);
        EXPECT_EQ(stop - start, count);
        EXPECT_EQ(accessible(box)->text(QAccessible::Value), box->text());
    }
    // Typed through the text interface, as the AT-SPI test does, the box's own editing.
    QAccessibleEditableTextInterface* typing =
        accessible(edit("prefixBox"))->editableTextInterface();
    ASSERT_NE(typing, nullptr);
    typing->replaceText(0, 8, "DOC");
    EXPECT_EQ(edit("prefixBox")->text(), "DOC");
    typing->insertText(3, "S");
    typing->deleteText(0, 1);
    EXPECT_EQ(edit("prefixBox")->text(), "OCS");
}

} // namespace
} // namespace quillet::testing
