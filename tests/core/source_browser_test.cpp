// The source browser's rules without any window: a view that records what it was told.
#include "browse/source_browser.h"
#include "support/fake_file_system.h"
#include "support/scripted_prompter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillet::testing {
namespace {

class RecordingView : public SourceBrowser::View
{
public:
    void drivesChanged() override { events.push_back("drives"); }
    void directoryListChanged() override { events.push_back("directories"); }
    void fileListAboutToChange() override {}
    void fileListChanged() override
    {
        events.push_back("files");
        shownNames.push_back(browser ? browser->fileNames().data() : nullptr);
    }
    void renameListVoided() override { events.push_back("voided"); }
    void setBusy(bool) override {}
    std::string patternText() const override { return "*.*"; }

    std::vector<std::string> events;
    // Where the names were each time the file list changed.
    const SourceBrowser* browser = nullptr;
    std::vector<const std::string*> shownNames;
};

class SourceBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs.mountList = {{"/", "ext4"}, {"/media/usb", "vfat"}};
        fs.cwd = "/media/usb/pics";
        fs.subdirs["/"] = {"home", "media"};
        fs.subdirs["/home"] = {};
        fs.subdirs["/media"] = {"usb", "stick"};
        fs.subdirs["/media/usb"] = {"pics"};
        fs.subdirs["/media/usb/pics"] = {};
        fs.subdirs["/media/stick"] = {};
        fs.addFile("/media/usb/pics", "P1.JPG");
        fs.addFile("/", "vmlinuz");
        view.browser = &browser;
        browser.start();
        view.events.clear();
        view.shownNames.clear();
    }

    std::vector<std::string> mountPoints() const
    {
        std::vector<std::string> out;
        for (const auto& d : browser.drives())
            out.push_back(d.mountPoint);
        return out;
    }

    FakeFileSystem fs;
    ScriptedPrompter prompter;
    RecordingView view;
    SourceBrowser browser{fs, prompter, view};
};

TEST_F(SourceBrowserTest, AMountedDriveAppearsAndTheShownDriveStaysSelectedWithItsDirectory)
{
    ASSERT_EQ(browser.drives()[std::size_t(browser.currentDrive())].mountPoint, "/media/usb");
    fs.mountList = {{"/", "ext4"}, {"/media/stick", "vfat"}, {"/media/usb", "vfat"}};
    browser.refreshDrives();
    EXPECT_EQ(mountPoints(), (std::vector<std::string>{"/", "/media/stick", "/media/usb"}));
    EXPECT_EQ(browser.drives()[std::size_t(browser.currentDrive())].mountPoint, "/media/usb");
    EXPECT_EQ(browser.drives()[std::size_t(browser.currentDrive())].currentDir, "/media/usb/pics");
    EXPECT_EQ(view.events, std::vector<std::string>{"drives"}) << "nothing read, nothing voided";
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(SourceBrowserTest, TheDriveInUseGoingAwayFailsLikeAPickedDriveAndMovesToTheDriveLeft)
{
    fs.mountList = {{"/", "ext4"}};
    browser.refreshDrives();
    EXPECT_EQ(mountPoints(), std::vector<std::string>{"/"});
    EXPECT_EQ(browser.currentDrive(), 0);
    ASSERT_FALSE(prompter.shown().empty());
    EXPECT_EQ(prompter.shown()[0].title, "DISK ERROR");
    EXPECT_EQ(prompter.shown()[0].text, "That device appears unavailable.");
    // The rename list is voided and the file list shows the drive left, not the names of the
    // one that went.
    EXPECT_NE(std::find(view.events.begin(), view.events.end(), "voided"), view.events.end());
    EXPECT_EQ(browser.fileListDirectory(), "/");
    EXPECT_EQ(browser.fileNames(), std::vector<std::string>{"vmlinuz"});
}

// The space key on a subdirectory opens it and reads the file list once more: both readings
// are shown and each voids the rename list, but the second takes the names the first chose
// from the same listing instead of choosing and sorting them again beside them; the space
// key on the current directory, a new action, reads it anew.
TEST_F(SourceBrowserTest, TheSpaceKeyShowsTheSecondReadingFromTheFirstOnesNames)
{
    fs.subdirs["/media/usb/pics"] = {"raw"};
    fs.subdirs["/media/usb/pics/raw"] = {};
    for (const char* name : {"B.CR2", "A.CR2", "C.CR2"})
        fs.addFile("/media/usb/pics/raw", name);
    browser.directoryKeyPress(' ', -1);
    const auto& entries = browser.directoryEntries();
    const auto raw = std::find_if(entries.begin(), entries.end(),
                                  [](const auto& e) { return e.label == "raw"; });
    ASSERT_NE(raw, entries.end());
    view.events.clear();
    view.shownNames.clear();
    const int filesRead = fs.listFilesCalls;

    browser.directoryKeyPress(' ', int(raw - entries.begin()));
    EXPECT_EQ(browser.fileListDirectory(), "/media/usb/pics/raw");
    EXPECT_EQ(browser.fileNames(), (std::vector<std::string>{"A.CR2", "B.CR2", "C.CR2"}));
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"directories", "files", "voided", "files", "voided"}));
    EXPECT_EQ(fs.listFilesCalls, filesRead + 1);
    ASSERT_EQ(view.shownNames.size(), 2u);
    EXPECT_EQ(view.shownNames[1], view.shownNames[0]) << "the names were chosen again";

    // Another action reads the directory again: a file added since is listed.
    fs.addFile("/media/usb/pics/raw", "D.CR2");
    browser.directoryKeyPress(' ', browser.directoryCurrentRow());
    EXPECT_EQ(browser.fileNames().back(), "D.CR2");
}

} // namespace
} // namespace quillet::testing
