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
        const QString label = displayName(e.label);
        auto* row = new QListWidgetItem(indentUnit.repeated(e.depth) + label, this);
        // The blanks draw the tree; a screen reader would read them out. It hears the
        // directory's name, and its level in the tree as the row's description.
        row->setData(Qt::AccessibleTextRole, label);
        row->setData(Qt::AccessibleDescriptionRole, QStringLiteral("level %1").arg(e.depth + 1));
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
