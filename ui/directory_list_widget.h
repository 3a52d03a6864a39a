#pragma once

#include "browse/source_browser.h"

#include <QListWidget>
#include <string>
#include <vector>

namespace quillet {

// The directory list as the user sees it: the rows of the source browser's directory list,
// indented like a tree, the current directory in bold. A double-click opens an entry (the
// window asks the browser); the arrow keys only move the highlight.
class DirectoryListWidget : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    // Shows `entries` with row `current` as the current directory, which is also highlighted.
    void showEntries(const std::vector<SourceBrowser::DirEntry>& entries, int current);

    // The current directory, and the full path of entry `row` (native bytes).
    const std::string& path() const { return m_path; }
    const std::string& entryPath(int row) const { return m_paths[std::size_t(row)]; }
    int indexOfCurrent() const { return m_currentRow; }

signals:
    // A character key typed while the list has the focus (the space key opens an entry).
    void keyTyped(int character);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string m_path;
    std::vector<std::string> m_paths;
    int m_currentRow = -1;
};

} // namespace quillet
