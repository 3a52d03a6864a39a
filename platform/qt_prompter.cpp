#include "platform/qt_prompter.h"

#include <QApplication>
#include <QMessageBox>

namespace quillet {

QString QtPrompter::displayText(const std::string& text)
{
    // Messages separate their lines with a carriage return alone, which Qt's labels would
    // not break on; the model keeps the exact text and only the box turns "\r" into lines.
    QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

std::optional<int> QtPrompter::show(const std::string& title, const std::string& text, int style)
{
    if (!qApp)
        return std::nullopt;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if ((style & 0x70) == kStyleExclamationOk)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, QString::fromUtf8(title.data(), qsizetype(title.size())),
                    displayText(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName("MessageBox");
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // An OK-only box has one answer, however it was closed (OK, Enter, Esc, close box).
    return kAnswerOk;
}

} // namespace quillet
