#include "app/resources.h"
#include "app/select_form.h"
#include "app/splash_form.h"
#include "platform/file_system.h"
#include "platform/qt_fonts.h"
#include "platform/qt_prompter.h"

#include <QApplication>
#include <QStyleFactory>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quillet::initResources();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationVersion(QStringLiteral("1.32"));
    // Message boxes and dialogs use the same sans serif as the windows (see the README).
    QApplication::setFont(quillet::arialFont(9));

    std::unique_ptr<quillet::FileSystem> fs = quillet::makePosixFileSystem();
    quillet::QtPrompter prompter;
    std::unique_ptr<quillet::SelectForm> mainWindow;

    auto* splash = new quillet::Form1([&]() {
        mainWindow =
            std::make_unique<quillet::SelectForm>(*fs, prompter, [] { QApplication::quit(); });
        return mainWindow.get();
    });
    splash->Form_Load();
    return app.exec();
}
