/*
 * Gives each test a main window that works on an in-memory directory tree and scripted answers,
 * and lets the test drive its widgets by object name. SetUp fills the tree but creates no window;
 * a test calls open(), or stores the result of makeForm() in form, before using the lookup,
 * selection and mouse helpers, which all go through form. Quit requests only raise quitCalls, so
 * the test process keeps running.
 */
#pragma once

#include "support/fake_file_system.h"
#include "support/scripted_prompter.h"
#include "ui/main_window.h"
#include "ui/name_list_model.h"
#include "ui/resources.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace quillet::testing {

// The main window on a fake file system, with a scripted prompter and a recorded quit.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quillet::initResources();
        fs.mountList = {{"/", "ext4"}, {"/media/usb", "vfat"}};
        fs.cwd = "/home/user";
        fs.subdirs["/"] = {"home", "media"};
        fs.subdirs["/home"] = {"user"};
        fs.subdirs["/home/user"] = {"photos"};
        // The names are in neither text order (1, 10, 2) nor numeric order (1, 2, 10).
        for (const char* name : {"IMG_10.JPG", "IMG_2.JPG", "IMG_1.JPG", "notes.txt", "README"})
            fs.addFile("/home/user", name);
    }

    // Runs before any destructor, so the window goes while a derived fixture's members still
    // exist.
    void TearDown() override { form.reset(); }

    // A main window on the fixture's file system and prompter whose quit is counted.
    std::unique_ptr<MainWindow> makeForm()
    {
        return std::make_unique<MainWindow>(fs, prompter, [this] { ++quitCalls; });
    }

    // A second call replaces the window, which invalidates references and widget pointers from the
    // first.
    MainWindow& open()
    {
        form = makeForm();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        return *form;
    }

    template <typename T = QWidget> T* child(const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    QListView* list(const char* name) { return child<QListView>(name); }

    // The cast is unchecked: the named view's model must be a NameListModel.
    std::vector<std::string> rows(const char* name)
    {
        return static_cast<NameListModel*>(list(name)->model())->texts();
    }

    // Selects rows of a list view as a user's clicks would leave them.
    void select(const char* name, std::initializer_list<int> picked)
    {
        QListView* view = list(name);
        // Select adds to the current selection, so without this earlier rows would stay picked.
        view->selectionModel()->clearSelection();
        for (int r : picked)
            view->selectionModel()->select(view->model()->index(r, 0), QItemSelectionModel::Select);
    }

    void releaseOn(const char* name, Qt::MouseButton b = Qt::LeftButton,
                   Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = child(name);
        QTest::mousePress(w, b, mods);
        QTest::mouseRelease(w, b, mods);
    }

    FakeFileSystem fs;
    ScriptedPrompter prompter;
    int quitCalls = 0;
    std::unique_ptr<MainWindow> form;
};

} // namespace quillet::testing
