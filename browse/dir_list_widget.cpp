#include "browse/dir_list_widget.h"

#include "browse/name_list_model.h"
#include "browse/natural_order.h"
#include "browse/wildcard.h"

#include <QKeyEvent>

namespace quillet {

std::vector<std::string> pathAncestors(const std::string& dir)
{
    std::vector<std::string> out{"/"};
    std::string::size_type pos = 1;
    while (pos < dir.size()) {
        auto slash = dir.find('/', pos);
        if (slash == std::string::npos)
            slash = dir.size();
        if (slash > pos)
            out.push_back(dir.substr(0, slash));
        pos = slash + 1;
    }
    return out;
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    // A directory at the root of the tree already ends in "/": no doubled separator.
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

DirListWidget::DirListWidget(FileSystem& fs, QWidget* parent) : QListWidget(parent), m_fs(fs)
{
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::string target = m_paths[std::size_t(row(item))];
        const FsStatus status = setPath(target);
        if (!status.ok()) {
            // The entry may be gone for good: list the current directory again, so that
            // the list shows what is there now (a failure of that changes nothing).
            refresh();
            emit openFailed(status, target);
        }
    });
}

FsStatus DirListWidget::fill(const std::string& dir)
{
    std::vector<std::string> subdirs;
    const FsStatus status = m_fs.listSubdirectories(dir, subdirs);
    if (!status.ok())
        return status;
    // Hidden directories stay out, as hidden files do in the file list.
    std::erase_if(subdirs, [](const std::string& name) { return isHiddenName(name); });
    sortNatural(subdirs);

    const std::vector<std::string> ancestors = pathAncestors(dir);
    m_paths.clear();
    clear();
    const QString indentUnit = QStringLiteral("   ");
    int depth = 0;
    for (const std::string& a : ancestors) {
        const std::string leaf = a == "/" ? a : a.substr(a.rfind('/') + 1);
        addItem(indentUnit.repeated(depth) + displayName(leaf));
        m_paths.push_back(a);
        ++depth;
    }
    m_currentRow = int(m_paths.size()) - 1;
    for (const std::string& s : subdirs) {
        addItem(indentUnit.repeated(depth) + displayName(s));
        m_paths.push_back(joinPath(dir, s));
    }
    QFont bold = font();
    bold.setBold(true);
    item(m_currentRow)->setFont(bold);
    setCurrentRow(m_currentRow);
    return status;
}

FsStatus DirListWidget::setPath(const std::string& dir)
{
    const bool changed = dir != m_path;
    const FsStatus status = fill(dir);
    if (!status.ok())
        return status;
    m_path = dir;
    if (changed)
        emit pathChanged();
    return status;
}

FsStatus DirListWidget::refresh()
{
    return fill(m_path);
}

std::string DirListWidget::highlightedPath() const
{
    const int row = currentRow();
    if (row < 0 || row >= int(m_paths.size()))
        return m_path;
    return m_paths[std::size_t(row)];
}

void DirListWidget::keyPressEvent(QKeyEvent* event)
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
