#include "ui/directory_list_widget.h"

#include "ui/name_list_model.h"

#include <QKeyEvent>

namespace quillet {

void DirectoryListWidget::showEntries(const std::vector<SourceBrowser::DirEntry>& entries,
                                      int current)
{
    m_paths.clear();
    clear();
    const QString indentUnit = QStringLiteral("   ");
    for (const SourceBrowser::DirEntry& e : entries) {
        addItem(indentUnit.repeated(e.depth) + displayName(e.label));
        m_paths.push_back(e.path);
    }
    m_currentRow = current;
    m_path = current >= 0 ? m_paths[std::size_t(current)] : std::string();
    if (current < 0)
        return;
    QFont bold = font();
    bold.setBold(true);
    item(current)->setFont(bold);
    setCurrentRow(current);
}

void DirectoryListWidget::keyPressEvent(QKeyEvent* event)
{
    // Character keys are reported first; the space key opens the highlighted entry, which
    // fills the list anew, so the list's own handling (selecting the current row) must not
    // follow it. Other characters keep the list's type-ahead search.
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127) {
        emit keyTyped(text[0].unicode());
        if (text[0] == QLatin1Char(' ')) {
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

} // namespace quillet
