#include "platform/allocator.h"
#include "platform/file_system.h"
#include "program/command_line.h"
#include "program/platform_choice.h"
#include "rename/journal.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"
#include "ui/resources.h"
#include "ui/splash_window.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

int main(int argc, char** argv)
{
    quillet::configureAllocator();
    // The command line is read before Qt starts, so --help and --version need no display.
    const quillet::CommandLine command = quillet::parseCommandLine(argc, argv);
    switch (command.action) {
    case quillet::CommandLine::Action::Help:
        std::fputs(quillet::helpText().c_str(), stdout);
        return 0;
    case quillet::CommandLine::Action::Version:
        std::fputs(quillet::versionText().c_str(), stdout);
        return 0;
    case quillet::CommandLine::Action::Error:
        std::fprintf(stderr, "quillet: %s\n", quillet::terminalLine(command.error).c_str());
        return quillet::kUsageExit;
    case quillet::CommandLine::Action::Run:
        break;
    }
    // The source browser starts in the working directory.
    if (!command.directory.empty()) {
        const std::string error = quillet::enterStartDirectory(command.directory);
        if (!error.empty()) {
            std::fprintf(stderr, "quillet: %s\n", quillet::terminalLine(error).c_str());
            return quillet::kUsageExit;
        }
    }

    // Wayland lets no client place its own windows, and these are centred at a fixed outer
    // size; on a Wayland desktop they go through XWayland, whose window manager grants both.
    // Decided before Qt starts, which reads QT_QPA_PLATFORM once; the user's own setting stays.
    if (const std::string platform = quillet::choosePlatform(quillet::currentPlatformEnvironment());
        !platform.empty())
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);

    // Qt gets no arguments: every one has been read above, and a directory named like one of
    // Qt's own options (-style, -platform) must not be taken as one.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    quillet::initResources();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    auto latin1 = [](std::string_view text) {
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    };
    QApplication::setApplicationVersion(latin1(quillet::programVersion()));
    // Lets the desktop match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(latin1(quillet::applicationId()));
    // Message boxes and dialogs use the same sans serif as the windows (see the README).
    QApplication::setFont(quillet::arialFont(9));

    std::unique_ptr<quillet::FileSystem> fs = quillet::makePosixFileSystem();
    quillet::QtPrompter prompter;
    quillet::Journal journal(quillet::journalDirectory(&std::getenv));
    std::unique_ptr<quillet::MainWindow> mainWindow;

    auto* splash = new quillet::SplashWindow([&]() {
        mainWindow =
            std::make_unique<quillet::MainWindow>(*fs, prompter, [] { QApplication::quit(); });
        mainWindow->setJournal(&journal);
        return mainWindow.get();
    });
    splash->start();
    return app.exec();
}
