/*
 * Accepts drags holding at least one local file and reports the dropped paths in one signal;
 * enter, move and drop share one test, so they agree.
 */
#include "ui/file_drop_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace quillet {

namespace {

bool holdsLocalFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    // One is enough: two files dragged with a web link are taken, and dropEvent() leaves the link
    // out.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

FileDropView::FileDropView(QWidget* parent) : RowListView(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // filesDropped carries no row, so a mark between rows would promise a position.
    setDropIndicatorShown(false);
}

void FileDropView::dragEnterEvent(QDragEnterEvent* event)
{
    if (holdsLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class would ask the model about the position; here files are taken anywhere over the
// view.
void FileDropView::dragMoveEvent(QDragMoveEvent* event)
{
    if (holdsLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileDropView::dropEvent(QDropEvent* event)
{
    if (!holdsLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        // The file name's own bytes, as the file system gave them to the file manager.
        const QByteArray bytes = QFile::encodeName(url.toLocalFile());
        paths.emplace_back(bytes.constData(), std::size_t(bytes.size()));
    }
    event->acceptProposedAction();
    // Never empty: the test at the top found a local file.
    emit filesDropped(paths);
}

} // namespace quillet
