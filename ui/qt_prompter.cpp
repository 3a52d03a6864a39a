#include "ui/qt_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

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
    if (style == kStyleQuestionYesNo || style == kStyleQuestionPutBackFinishLeave ||
        style == kStyleRenameBeforeOrNothing || style == kStyleNothingOrRenameBefore)
        return ask(title, text, style);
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

int QtPrompter::ask(const std::string& title, const std::string& text, int style)
{
    const bool question = style == kStyleQuestionYesNo || style == kStyleQuestionPutBackFinishLeave;
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning,
                    QString::fromUtf8(title.data(), qsizetype(title.size())), displayText(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName("MessageBox");
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);

    // Each button with the answer it gives; the last is the one Esc and the close box give.
    std::vector<std::pair<QAbstractButton*, int>> answers;
    auto add = [&](const QString& caption, QMessageBox::ButtonRole role, int answer) {
        QPushButton* b = box.addButton(caption, role);
        b->setObjectName(QString::number(answer));
        answers.emplace_back(b, answer);
    };
    if (style == kStyleQuestionYesNo) {
        add(QStringLiteral("&Yes"), QMessageBox::YesRole, kAnswerYes);
        add(QStringLiteral("&No"), QMessageBox::NoRole, kAnswerNo);
    } else if (style == kStyleQuestionPutBackFinishLeave) {
        add(QStringLiteral("&Put back"), QMessageBox::AcceptRole, kAnswerPutBack);
        add(QStringLiteral("&Finish"), QMessageBox::ActionRole, kAnswerFinish);
        add(QStringLiteral("&Leave"), QMessageBox::RejectRole, kAnswerLeave);
    } else {
        add(QStringLiteral("&Rename the files before it"), QMessageBox::AcceptRole,
            kAnswerRenameBefore);
        add(QStringLiteral("Rename &nothing"), QMessageBox::RejectRole, kAnswerRenameNothing);
    }
    // The style's default answer is Enter's.
    for (const auto& [button, answer] : answers)
        if (answer == defaultAnswer(style))
            box.setDefaultButton(static_cast<QPushButton*>(button));
    box.setEscapeButton(answers.back().first);
    box.exec();
    // Esc and the close box "click" the escape button, so every way out is one of them.
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button)
            return answer;
    return answers.back().second;
}

} // namespace quillet
