#pragma once

#include "platform/file_system.h"

#include <QListWidget>
#include <string>
#include <vector>

namespace quillet {

// The directory list: the directories above the current one up to the root, the current
// directory itself, and its subdirectories, indented like a tree. A double-click opens an
// entry; the arrow keys only move the highlight. Paths are native bytes.
class DirListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit DirListWidget(FileSystem& fs, QWidget* parent = nullptr);

    const std::string& path() const { return m_path; }

    // Makes `dir` current and lists it. Emits pathChanged() when the directory changed.
    // On failure nothing changes and the failure is returned.
    FsStatus setPath(const std::string& dir);

    // Lists the current directory again without changing it.
    FsStatus refresh();

    // The full path of the highlighted entry (the current directory when none is).
    std::string highlightedPath() const;

    // Full path of entry `row`.
    const std::string& entryPath(int row) const { return m_paths[std::size_t(row)]; }
    int indexOfCurrent() const { return m_currentRow; }

signals:
    void pathChanged();
    // A character key typed while the list has the focus (the space key opens an entry).
    void keyTyped(int character);
    // A double-click failed to open the entry at `path` (native bytes); the list shows the
    // current directory again, listed afresh.
    void openFailed(FsStatus status, const std::string& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FsStatus fill(const std::string& dir);

    FileSystem& m_fs;
    std::string m_path;
    std::vector<std::string> m_paths;
    int m_currentRow = -1;
};

// "/a/b" -> {"/", "/a", "/a/b"}.
std::vector<std::string> pathAncestors(const std::string& dir);

// Joins a directory and a name with exactly one "/" between them.
std::string joinPath(const std::string& dir, const std::string& name);

} // namespace quillet
