// The source browser: drive changes and their failures, the refresh chain from the drive to
// the directory to the file list, the pattern box, the directory list's keys and clicks.
#include "ui/directory_list_widget.h"
#include "ui/support/main_window_fixture.h"

#include <QWheelEvent>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gmock/gmock.h>

namespace quillet::testing {
namespace {

const std::vector<std::string> kHomeFiles{"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG", "notes.txt",
                                          "README"};

std::string platformText(int err, const std::string& name)
{
    return std::string(std::strerror(err)) + ".\r\r" + name;
}

class BrowseTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        fs.subdirs["/media"] = {"usb"};
        fs.subdirs["/media/usb"] = {"pics"};
        fs.addFile("/media/usb", "notes.txt");
        fs.addFile("/media/usb", "track.mp3");
        fs.addFile("/media/usb/pics", "P1.JPG");
        fs.addFile("/home/user/photos", "DSC_7.JPG");
    }

    QComboBox* drives() { return child<QComboBox>("driveList"); }
    DirectoryListWidget* dirs() { return child<DirectoryListWidget>("directoryList"); }
    QLineEdit* pattern() { return edit("patternBox"); }

    int dirRow(const std::string& path)
    {
        for (int r = 0; r < dirs()->count(); ++r)
            if (dirs()->entryPath(r) == path)
                return r;
        ADD_FAILURE() << "no entry " << path;
        return -1;
    }

    QPoint dirPoint(const std::string& path)
    {
        return dirs()->visualItemRect(dirs()->item(dirRow(path))).center();
    }

    void doubleClickDir(const std::string& path)
    {
        // What a real double-click delivers: a click, then a double-click and its release.
        const QPoint at = dirPoint(path);
        QTest::mouseClick(dirs()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(dirs()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(dirs()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Opens a directory the way the status line tells the user: arrows, then space.
    void openWithSpace(const std::string& path)
    {
        dirs()->setFocus();
        dirs()->setCurrentRow(dirRow(path));
        QTest::keyClick(dirs(), Qt::Key_Space);
    }

    void pickDrive(int index)
    {
        drives()->setFocus();
        const int from = drives()->currentIndex();
        for (int i = from; i < index; ++i)
            QTest::keyClick(drives(), Qt::Key_Down);
        for (int i = from; i > index; --i)
            QTest::keyClick(drives(), Qt::Key_Up);
    }

    void clickPattern() { QTest::mouseClick(pattern(), Qt::LeftButton); }

    // Puts two files into the rename list, so that an emptying is visible.
    void fillRenameList()
    {
        select("fileList", {0, 3});
        releaseOn("selectButton");
        ASSERT_EQ(rows("renameListView").size(), 2u);
        ASSERT_EQ(rows("numberList").size(), 2u);
        ASSERT_TRUE(button("renameButton")->isEnabled());
    }

    void expectRenameListEmpty()
    {
        EXPECT_TRUE(rows("renameListView").empty());
        EXPECT_TRUE(rows("numberList").empty());
    }
};

TEST_F(BrowseTest, ADriveChangeFailureShowsOneMessageAndTheDriveListKeepsTheNewDrive)
{
    struct Case
    {
        int err;
        const char* title;
        std::string text;
    };
    const Case cases[] = {
        {ENOMEDIUM, "DISK ERROR", "Insert a disk in the drive and close the door."},
        {ENODEV, "DISK ERROR", "That device appears unavailable."},
        {ENXIO, "DISK ERROR", "That device appears unavailable."},
        {EIO, "DISK ERROR", "Internal disk error."},
        {ENOENT, "DISK ERROR", "That path doesn't exist'."},
        {ENOTDIR, "DISK ERROR", "That path doesn't exist'."},
        // No message of the program's own: the platform's text, once.
        {EACCES, "Quillet 1.32", platformText(EACCES, "/media/usb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.err));
        fs.listErrno.clear();
        fs.listErrno["/media/usb"] = c.err;
        prompter.clear();
        open();
        fillRenameList();

        pickDrive(1);
        QTest::qWait(20); // nothing may follow the one box from the event loop
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].title, c.title);
        EXPECT_EQ(prompter.shown()[0].text, c.text);
        EXPECT_EQ(prompter.shown()[0].style, 48);
        EXPECT_EQ(drives()->currentText(), "/media/usb");
        // Nothing of the unavailable drive was taken over, and the rename list never keeps
        // names the file list might no longer show.
        EXPECT_EQ(dirs()->path(), "/home/user");
        EXPECT_EQ(form->fileListDirectory(), "/home/user");
        EXPECT_EQ(rows("fileList"), kHomeFiles);
        expectRenameListEmpty();
        EXPECT_TRUE(button("renameButton")->isEnabled());

        // The program goes on: the pattern box reads, and the other drive can be picked.
        clickPattern();
        EXPECT_EQ(rows("fileList"), kHomeFiles);
        pickDrive(0);
        EXPECT_EQ(drives()->currentText(), "/");
        EXPECT_EQ(dirs()->path(), "/home/user");
        EXPECT_EQ(prompter.shown().size(), 1u);

        // Once the medium is back, the same drive works.
        fs.listErrno.clear();
        pickDrive(1);
        EXPECT_EQ(dirs()->path(), "/media/usb");
        EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"notes.txt", "track.mp3"}));
        EXPECT_EQ(prompter.shown().size(), 1u);
        form.reset();
    }
}

TEST_F(BrowseTest, EachDriveKeepsItsOwnCurrentDirectory)
{
    open();
    EXPECT_EQ(drives()->count(), 2);
    EXPECT_EQ(drives()->itemText(0), "/");
    EXPECT_EQ(drives()->itemText(1), "/media/usb");

    // The drive that does not hold the working directory starts at its mount point, and the
    // reading empties the rename list even though both directories hold a notes.txt.
    fillRenameList();
    pickDrive(1);
    EXPECT_EQ(dirs()->path(), "/media/usb");
    EXPECT_EQ(form->fileListDirectory(), "/media/usb");
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"notes.txt", "track.mp3"}));
    expectRenameListEmpty();
    EXPECT_TRUE(button("renameButton")->isEnabled());

    doubleClickDir("/media/usb/pics");
    EXPECT_EQ(dirs()->path(), "/media/usb/pics");
    pickDrive(0);
    EXPECT_EQ(dirs()->path(), "/home/user");
    EXPECT_EQ(rows("fileList"), kHomeFiles);
    pickDrive(1);
    EXPECT_EQ(dirs()->path(), "/media/usb/pics");
    EXPECT_EQ(rows("fileList"), std::vector<std::string>{"P1.JPG"});
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(BrowseTest, ARemovedRememberedDirectoryFallsBackToTheMountPointAfterOneMessage)
{
    open();
    pickDrive(1);
    doubleClickDir("/media/usb/pics");
    pickDrive(0);
    // The directory the drive remembers goes away while the user is elsewhere.
    fs.subdirs["/media/usb"].clear();
    fs.files.erase("/media/usb/pics");
    fs.listErrno["/media/usb/pics"] = ENOENT;

    pickDrive(1);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "That path doesn't exist'.");
    EXPECT_EQ(dirs()->path(), "/home/user");

    // The next pick of the drive starts at its mount point: no further message.
    pickDrive(0);
    pickDrive(1);
    EXPECT_EQ(dirs()->path(), "/media/usb");
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"notes.txt", "track.mp3"}));
    EXPECT_EQ(prompter.shown().size(), 1u);
}

TEST_F(BrowseTest, AWheelTurnOverTheDriveListChangesNothingUnlessItHasTheFocus)
{
    open();
    fillRenameList();
    auto wheel = [&] {
        const QPointF at(drives()->rect().center());
        QWheelEvent event(at, drives()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(drives(), &event);
    };
    // Scrolling past the drive list on the way to another list keeps the order built.
    list("fileList")->setFocus();
    wheel();
    EXPECT_EQ(drives()->currentIndex(), 0);
    EXPECT_EQ(rows("renameListView").size(), 2u);

    // With the focus it is a way of picking a drive like the arrow keys.
    drives()->setFocus();
    wheel();
    EXPECT_EQ(drives()->currentIndex(), 1);
    EXPECT_EQ(dirs()->path(), "/media/usb");
    expectRenameListEmpty();
}

TEST_F(BrowseTest, TheDriveListFollowsTheDirectoryListIntoANestedMount)
{
    open();
    doubleClickDir("/");
    doubleClickDir("/media");
    EXPECT_EQ(drives()->currentText(), "/");
    doubleClickDir("/media/usb");
    EXPECT_EQ(drives()->currentText(), "/media/usb");
    // "/" remembers where the user left it, not the working directory.
    pickDrive(0);
    EXPECT_EQ(dirs()->path(), "/media");
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(BrowseTest, AClickInThePatternBoxReadsAgainAndEmptiesTheRenameList)
{
    open();
    fillRenameList();
    fs.addFile("/home/user", "IMG_3.JPG"); // appeared since the last reading
    const int reads = fs.listFilesCalls;

    clickPattern();
    EXPECT_EQ(fs.listFilesCalls, reads + 1);
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG",
                                                          "IMG_10.JPG", "notes.txt", "README"}));
    EXPECT_TRUE(list("fileList")->selectionModel()->selectedIndexes().isEmpty());
    expectRenameListEmpty();
    // Emptying by a reading is no removal: RENAME stays as it was.
    EXPECT_TRUE(button("renameButton")->isEnabled());
    EXPECT_EQ(dirs()->path(), "/home/user");
    EXPECT_EQ(drives()->currentText(), "/");
}

TEST_F(BrowseTest, TabbingIntoThePatternBoxDoesNotRead)
{
    open();
    fillRenameList();
    const int reads = fs.listFilesCalls;
    list("fileList")->setFocus();
    QTest::keyClick(list("fileList"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pattern());
    EXPECT_EQ(fs.listFilesCalls, reads);
    EXPECT_EQ(rows("renameListView").size(), 2u);
}

TEST_F(BrowseTest, ATypedPatternChangesNothingUntilTheBoxIsClicked)
{
    struct Case
    {
        const char* pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"*.txt", {"notes.txt"}},
        {"IMG_?.JPG", {"IMG_1.JPG", "IMG_2.JPG"}},
        {"*.JPG;README", {"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG", "README"}},
        {"*.jpg; *.TXT", {"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG", "notes.txt"}},
        {"*.none", {}},
        {"README*.*", {"README"}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        pattern()->setFocus();
        pattern()->selectAll();
        QTest::keyClicks(pattern(), c.pattern);
        ASSERT_EQ(pattern()->text(), c.pattern);
        // Neither typing nor leaving the box applies it.
        QTest::keyClick(pattern(), Qt::Key_Tab);
        EXPECT_NE(form->fileListPattern(), c.pattern);

        clickPattern();
        EXPECT_EQ(form->fileListPattern(), c.pattern);
        EXPECT_EQ(rows("fileList"), c.expected);
    }
    // A pattern that matches nothing is no failure.
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(BrowseTest, SpaceOpensTheHighlightedDirectoryAndReadsOnceMore)
{
    struct Case
    {
        const char* highlighted;
        std::string path;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        // The current directory: nothing changes, and the reading refreshes the list.
        {"/home/user", "/home/user", kHomeFiles},
        // A subdirectory or an ancestor: the directory list, changeDirectory and the key handler
        // all show the directory as one reading of it found it.
        {"/home/user/photos", "/home/user/photos", {"DSC_7.JPG"}},
        {"/home", "/home", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highlighted);
        open();
        fillRenameList();
        const int reads = fs.listFilesCalls;
        const int subdirectoryReads = fs.listSubdirectoriesCalls;
        openWithSpace(c.highlighted);
        EXPECT_EQ(dirs()->path(), c.path);
        EXPECT_EQ(form->fileListDirectory(), c.path);
        EXPECT_EQ(fs.listFilesCalls, reads + 1) << "the directory is read once";
        EXPECT_EQ(fs.listSubdirectoriesCalls, subdirectoryReads + 1);
        EXPECT_EQ(rows("fileList"), c.files);
        expectRenameListEmpty();
        form.reset();
    }
}

TEST_F(BrowseTest, ArrowsAndOtherKeysInTheDirectoryListOpenNothing)
{
    open();
    fillRenameList();
    const int reads = fs.listFilesCalls;
    dirs()->setFocus();
    const int current = dirs()->currentRow();
    QTest::keyClick(dirs(), Qt::Key_Down);
    EXPECT_EQ(dirs()->currentRow(), current + 1);
    QTest::keyClick(dirs(), Qt::Key_Up);
    QTest::keyClick(dirs(), Qt::Key_Up);
    QTest::keyClicks(dirs(), "px");
    EXPECT_EQ(dirs()->path(), "/home/user");
    EXPECT_EQ(fs.listFilesCalls, reads);
    EXPECT_EQ(rows("renameListView").size(), 2u);
}

TEST_F(BrowseTest, TheDirectoryListShowsAncestorsCurrentAndSubdirectoriesIndented)
{
    fs.subdirs["/home/user"] = {"zeta", "photos", "Alpha", ".cache", "dir10", "dir9"};
    open();
    std::vector<std::string> paths;
    std::vector<QString> texts;
    for (int r = 0; r < dirs()->count(); ++r) {
        paths.push_back(dirs()->entryPath(r));
        texts.push_back(dirs()->item(r)->text());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/home", "/home/user", "/home/user/Alpha",
                                               "/home/user/dir9", "/home/user/dir10",
                                               "/home/user/photos", "/home/user/zeta"}));
    EXPECT_EQ(dirs()->indexOfCurrent(), 2);
    EXPECT_EQ(dirs()->currentRow(), 2);
    EXPECT_EQ(texts[0].trimmed(), "/");
    EXPECT_EQ(texts[2].trimmed(), "user");
    // Each level one step further in; the subdirectories one step below the current one.
    auto indent = [](const QString& s) { return s.size() - s.trimmed().size(); };
    EXPECT_LT(indent(texts[0]), indent(texts[1]));
    EXPECT_LT(indent(texts[1]), indent(texts[2]));
    EXPECT_LT(indent(texts[2]), indent(texts[3]));
    EXPECT_EQ(indent(texts[3]), indent(texts[7]));
}

TEST_F(BrowseTest, ADoubleClickOnADirectoryEntryOpensIt)
{
    open();
    fillRenameList();
    const int reads = fs.listFilesCalls;
    doubleClickDir("/home/user/photos");
    EXPECT_EQ(dirs()->path(), "/home/user/photos");
    EXPECT_EQ(fs.listFilesCalls, reads + 1);
    EXPECT_EQ(rows("fileList"), std::vector<std::string>{"DSC_7.JPG"});
    expectRenameListEmpty();

    doubleClickDir("/home");
    EXPECT_EQ(dirs()->path(), "/home");
    EXPECT_EQ(dirs()->currentRow(), dirRow("/home"));
    EXPECT_EQ(rows("fileList"), std::vector<std::string>{});
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(BrowseTest, AVanishedDirectoryIsReportedWithThePlatformTextAndTheProgramGoesOn)
{
    open();
    fillRenameList();

    // Reading the file list again.
    fs.listErrno["/home/user"] = ENOENT;
    clickPattern();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, "Quillet 1.32");
    EXPECT_EQ(prompter.shown()[0].text, platformText(ENOENT, "/home/user"));
    EXPECT_EQ(prompter.shown()[0].style, 48);
    EXPECT_TRUE(rows("fileList").empty());
    expectRenameListEmpty();
    fs.listErrno.clear();
    clickPattern();
    EXPECT_EQ(rows("fileList"), kHomeFiles);
    EXPECT_EQ(prompter.shown().size(), 1u);

    // Opening a subdirectory that went away, by the space key and by a double-click: the
    // browser stays where it was.
    fs.listErrno["/home/user/photos"] = ENOENT;
    openWithSpace("/home/user/photos");
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[1].text, platformText(ENOENT, "/home/user/photos"));
    doubleClickDir("/home/user/photos");
    ASSERT_EQ(prompter.shown().size(), 3u);
    EXPECT_EQ(prompter.shown()[2].text, platformText(ENOENT, "/home/user/photos"));
    EXPECT_EQ(dirs()->path(), "/home/user");
    EXPECT_EQ(form->fileListDirectory(), "/home/user");
    EXPECT_EQ(rows("fileList"), kHomeFiles);

    // Once it is really gone, the list no longer offers it.
    fs.subdirs["/home/user"].erase("photos");
    doubleClickDir("/home/user/photos");
    EXPECT_EQ(prompter.shown().size(), 4u);
    EXPECT_EQ(dirs()->count(), 3);
    EXPECT_EQ(dirs()->currentRow(), dirs()->indexOfCurrent());
}

TEST_F(BrowseTest, AnUnreadableWorkingDirectoryStartsAtItsDrivesMountPoint)
{
    fs.listErrno["/home/user"] = EACCES;
    open();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, platformText(EACCES, "/home/user"));
    EXPECT_EQ(drives()->currentText(), "/");
    EXPECT_EQ(dirs()->path(), "/");
    EXPECT_EQ(form->fileListDirectory(), "/");
    // The drive remembers where the browser really is.
    pickDrive(1);
    pickDrive(0);
    EXPECT_EQ(dirs()->path(), "/");
    EXPECT_EQ(prompter.shown().size(), 1u);
}

TEST_F(BrowseTest, NamesThatAreNotUtf8AreShownWithReplacementCharactersAndKeptAsBytes)
{
    const std::string latin1File = "caf\xe9.txt";
    const std::string latin1Dir = "m\xfcsic";
    fs.addFile("/home/user", latin1File);
    fs.subdirs["/home/user"].insert(latin1Dir);
    fs.addFile("/home/user/" + latin1Dir, "song.mp3");
    open();

    const std::vector<std::string> names = rows("fileList");
    const auto it = std::find(names.begin(), names.end(), latin1File);
    ASSERT_NE(it, names.end());
    const int row = int(it - names.begin());
    QAbstractItemModel* model = list("fileList")->model();
    EXPECT_EQ(model->data(model->index(row, 0)).toString(), QString::fromUtf8("caf\uFFFD.txt"));

    select("fileList", {row});
    releaseOn("selectButton");
    ASSERT_EQ(rows("renameListView"), std::vector<std::string>{latin1File});
    QAbstractItemModel* renModel = list("renameListView")->model();
    EXPECT_EQ(renModel->data(renModel->index(0, 0)).toString(), QString::fromUtf8("caf\uFFFD.txt"));

    const std::string dirPath = "/home/user/" + latin1Dir;
    EXPECT_EQ(dirs()->item(dirRow(dirPath))->text().trimmed(), QString::fromUtf8("m\uFFFDsic"));
    openWithSpace(dirPath);
    EXPECT_EQ(dirs()->path(), dirPath);
    EXPECT_EQ(form->fileListDirectory(), dirPath);
    EXPECT_EQ(rows("fileList"), std::vector<std::string>{"song.mp3"});
}

TEST_F(BrowseTest, CtrlHShowsAndHidesHiddenEntriesInBothListsAndKeepsTheRenameList)
{
    fs.addFile("/home/user", ".profile");
    fs.subdirs["/home/user"].insert(".config");
    open();
    select("fileList", {0});
    releaseOn("selectButton");
    const std::vector<std::string> listed = rows("renameListView");
    ASSERT_EQ(listed.size(), 1u);
    auto dirPaths = [&] {
        std::vector<std::string> paths;
        for (int r = 0; r < dirs()->count(); ++r)
            paths.push_back(dirs()->entryPath(r));
        return paths;
    };
    using ::testing::Contains;
    using ::testing::Not;
    EXPECT_THAT(rows("fileList"), Not(Contains(".profile")));
    EXPECT_THAT(dirPaths(), Not(Contains("/home/user/.config")));

    // From any control of the window, the focus staying where it is.
    for (const char* focused : {"fileList", "directoryList", "prefixBox"}) {
        SCOPED_TRACE(focused);
        child(focused)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
        EXPECT_THAT(rows("fileList"), Contains(".profile"));
        EXPECT_THAT(dirPaths(), Contains("/home/user/.config"));
        EXPECT_EQ(rows("renameListView"), listed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
        EXPECT_THAT(rows("fileList"), Not(Contains(".profile")));
        EXPECT_THAT(dirPaths(), Not(Contains("/home/user/.config")));
        EXPECT_EQ(rows("renameListView"), listed);
        EXPECT_EQ(QApplication::focusWidget(), child(focused));
    }
    EXPECT_TRUE(prompter.shown().empty());
}

class FileListCapTest : public BrowseTest
{
protected:
    static constexpr int kFiles = 32770;

    void SetUp() override
    {
        BrowseTest::SetUp();
        fs.subdirs["/home/user"].insert("big");
        char name[32];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "F%05d.TXT", i);
            fs.addFile("/home/user/big", name);
        }
    }

    void expectFirstNames()
    {
        const std::vector<std::string> names = rows("fileList");
        ASSERT_EQ(names.size(), 32767u);
        EXPECT_EQ(names.front(), "F00000.TXT");
        EXPECT_EQ(names[12345], "F12345.TXT");
        EXPECT_EQ(names.back(), "F32766.TXT");
    }

    void expectOneCapMessage(std::size_t total)
    {
        ASSERT_EQ(prompter.shown().size(), total);
        EXPECT_EQ(prompter.shown().back().title, "TOO MANY FILES");
        EXPECT_EQ(prompter.shown().back().text,
                  "This directory holds more than 32767 files that match the pattern.\r"
                  "The file list shows the first 32767 of them.");
        EXPECT_EQ(prompter.shown().back().style, 48);
    }
};

TEST_F(FileListCapTest, ShowsTheFirst32767InOrderAndSaysSoOnce)
{
    open();
    EXPECT_TRUE(prompter.shown().empty());
    openWithSpace("/home/user/big");
    expectFirstNames();
    expectOneCapMessage(1);

    // Reading the same directory with the same pattern again says nothing new.
    clickPattern();
    expectFirstNames();
    EXPECT_EQ(prompter.shown().size(), 1u);

    // A pattern that fits shows everything it matches; going back to one that does not fit
    // is news again.
    pattern()->setText("F0*");
    clickPattern();
    EXPECT_EQ(rows("fileList").size(), 10000u);
    EXPECT_EQ(prompter.shown().size(), 1u);
    pattern()->setText("*.*");
    clickPattern();
    expectFirstNames();
    expectOneCapMessage(2);
}

TEST_F(FileListCapTest, StartingInsideSuchADirectorySaysSoOnce)
{
    fs.cwd = "/home/user/big";
    open();
    expectFirstNames();
    expectOneCapMessage(1);
    openWithSpace("/home/user/big");
    EXPECT_EQ(prompter.shown().size(), 1u);
}

} // namespace
} // namespace quillet::testing
