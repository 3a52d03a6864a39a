#pragma once

#include "ui/row_list_view.h"

#include <string>
#include <vector>

namespace quillet {

// A list view that takes files dropped from a file manager (text/uri-list) and reports their
// local paths, as native bytes, in the order they were dropped.
class FileDropView : public RowListView
{
    Q_OBJECT
public:
    explicit FileDropView(QWidget* parent = nullptr);

signals:
    void filesDropped(const std::vector<std::string>& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace quillet
