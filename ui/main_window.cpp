#include "ui/main_window.h"

#include "browse/wildcard.h"
#include "platform/prompter.h"
#include "program/main_window_layout.h"
#include "program/status_help.h"
#include "rename/recovery.h"
#include "rename/rename_session.h"
#include "rename/target_names.h"
#include "ui/announcer.h"
#include "ui/busy_work.h"
#include "ui/directory_list_widget.h"
#include "ui/drive_list_model.h"
#include "ui/eliding_delegate.h"
#include "ui/extension_dialog.h"
#include "ui/file_drop_view.h"
#include "ui/fonts.h"
#include "ui/name_list_model.h"
#include "ui/pattern_edit.h"
#include "ui/release_button.h"
#include "ui/row_list_view.h"
#include "ui/scaled_art.h"
#include "ui/twips.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quillet {

namespace {

void setBackground(QWidget* w, QColor colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

std::string text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// How often a long run's progress is announced.
constexpr qint64 kProgressAnnouncementMs = 4000;

} // namespace

MainWindow::MainWindow(FileSystem& fs, Prompter& prompter, std::function<void()> quit,
                       QWidget* parent)
    : QDialog(parent), m_fs(fs), m_prompter(prompter), m_quit(std::move(quit)),
      m_browser(fs, prompter, *this)
{
    // First: the window's own interface is made at its first change below.
    installAccessibility();
    setObjectName("mainWindow");
    setWindowTitle(QStringLiteral("Quillet 1.32"));
    setAccessibleName(windowTitle());
    // Fixed single border: a title bar with system menu, minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    setWindowIcon(QIcon(QStringLiteral(":/quillet.ico")));
    m_background = QPixmap(QStringLiteral(":/background.bmp"));

    // The window's standard dialog font, which the text boxes and lists use.
    setFont(arialFont(8.25));

    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);

    createControls();
    connectHandlers();
    initializeControls();
    // Designed client area; the start-up sequence then sets the outer size.
    setFixedSize(twipsToPixels(kMainWindowClient, twipsPerPixel(screen())).size());
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    const TwipsPerPixel tpp = twipsPerPixel(screen());
    auto place = [&](QWidget* w, MainWindowControl id) {
        const LayoutRow<MainWindowControl>& row = mainWindowControl(id);
        w->setObjectName(QString::fromLatin1(row.name));
        w->setAccessibleName(QString::fromLatin1(row.name));
        w->setGeometry(twipsToPixels(row.twips, tpp));
    };
    const QColor peach(255, 224, 192);
    const QColor orange(255, 192, 128);
    // The one-line text boxes: their initial text, on the orange of the parameter panels.
    auto textBox = [&](auto* edit, MainWindowControl id) {
        place(edit, id);
        setBackground(edit, orange);
        return edit;
    };

    // The current drive, directory and file list are filled by the browser's first reading.
    m_driveList = new QComboBox(this);
    m_driveModel = new DriveListModel(m_driveList);
    m_driveList->setModel(m_driveModel);
    place(m_driveList, MainWindowControl::DriveList);
    setBackground(m_driveList, peach);
    // The style draws a combo box's face as a pale gradient and its drop-down in the window
    // colour; the drive list is flat peach like the directory list below it, open or closed.
    // A style sheet replaces the face only together with its border.
    m_driveList->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: rgb(255, 224, 192); border: 1px solid palette(dark); "
        "padding-left: 3px; }"
        "QComboBox QAbstractItemView { background-color: rgb(255, 224, 192); }"));

    m_directoryList = new DirectoryListWidget(this);
    place(m_directoryList, MainWindowControl::DirectoryList);
    setBackground(m_directoryList, peach);

    m_nameModel = new NameListModel(m_browser.fileNames(), this);
    m_fileList = new RowListView(this);
    m_fileList->setModel(m_nameModel);
    place(m_fileList, MainWindowControl::FileList);
    setBackground(m_fileList, peach);
    m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_patternBox =
        textBox(new PatternEdit(QStringLiteral("*.*"), this), MainWindowControl::PatternBox);

    m_prefixBox =
        textBox(new QLineEdit(QStringLiteral("UNTITLED"), this), MainWindowControl::PrefixBox);

    m_startBox = textBox(new QLineEdit(QStringLiteral("0001"), this), MainWindowControl::StartBox);

    m_incrementBox =
        textBox(new QLineEdit(QStringLiteral("0001"), this), MainWindowControl::IncrementBox);

    m_selectButton = new ReleaseButton(QStringLiteral(">> &SELECT >>"), this);
    place(m_selectButton, MainWindowControl::SelectButton);
    m_selectButton->setFont(arialFont(9.75, true));
    {
        QPalette bp = m_selectButton->palette();
        bp.setColor(QPalette::Button, QColor(255, 255, 0));
        m_selectButton->setPalette(bp);
    }

    m_unselectButton = new ReleaseButton(QStringLiteral("<< &UNSELECT <<"), this);
    place(m_unselectButton, MainWindowControl::UnselectButton);
    m_unselectButton->setFont(arialFont(9.75, true));

    m_renameButton = new QPushButton(QStringLiteral("&RENAME"), this);
    place(m_renameButton, MainWindowControl::RenameButton);
    m_renameButton->setFont(arialFont(12, true));
    m_renameButton->setDefault(true);

    m_quitButton = new QPushButton(QStringLiteral("&QUIT"), this);
    place(m_quitButton, MainWindowControl::QuitButton);
    m_quitButton->setFont(arialFont(9.75, false));

    m_numberModel = new NameListModel(m_renameList.numbers(), &numberToText, this);
    m_numberList = new RowListView(this);
    m_numberList->setModel(m_numberModel);
    place(m_numberList, MainWindowControl::NumberList);
    setBackground(m_numberList, orange);
    m_numberList->setSelectionMode(QAbstractItemView::SingleSelection);

    m_renModel = new NameListModel(m_renameList.names(), this);
    m_renameListView = new FileDropView(this);
    m_renameListView->setModel(m_renModel);
    place(m_renameListView, MainWindowControl::RenameListView);
    setBackground(m_renameListView, orange);
    m_renameListView->setSelectionMode(QAbstractItemView::ExtendedSelection);

    for (QListView* list : {m_numberList, static_cast<QListView*>(m_renameListView)}) {
        // Not tab stops: they get the focus by mouse only.
        list->setFocusPolicy(Qt::ClickFocus);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // One scroll step per row, so the scroll position is the first visible row.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }
    m_fileList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    for (QListView* list : {m_fileList, m_numberList, static_cast<QListView*>(m_renameListView)}) {
        list->setItemDelegate(new ElidingDelegate(list));
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTextElideMode(Qt::ElideRight);
    }

    m_statusLine = new QLabel(this);
    place(m_statusLine, MainWindowControl::StatusLine);
    m_announcer = new Announcer(this);
    // A sans serif of the same class and size; see the fonts note in the README.
    m_statusLine->setFont(arialFont(8.25, true));
    m_statusLine->setWordWrap(true);
    m_statusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_statusLine->setFocusPolicy(Qt::NoFocus);
    {
        QPalette lp = m_statusLine->palette();
        lp.setColor(QPalette::Window, orange);
        lp.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        m_statusLine->setPalette(lp);
        m_statusLine->setAutoFillBackground(true);
    }

    // Tab order: the list of the window, m_renameButton skipped while disabled (Qt skips disabled
    // widgets), m_numberList and m_renameListView last but never reached by Tab.
    QWidget* order[] = {m_driveList,      m_directoryList, m_fileList,     m_patternBox,
                        m_prefixBox,      m_startBox,      m_incrementBox, m_selectButton,
                        m_unselectButton, m_renameButton,  m_quitButton,   m_numberList,
                        m_renameListView};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void MainWindow::previewParametersChanged()
{
    m_preview.setParameters(text(m_prefixBox), text(m_startBox), text(m_incrementBox));
}

void MainWindow::initializeControls()
{
    m_renameButton->setEnabled(false);
    m_prefixBox->setText(QStringLiteral("UNTITLED"));
    m_startBox->setText(QStringLiteral("0001"));
    m_incrementBox->setText(QStringLiteral("0001"));
    previewParametersChanged();
    m_browser.start();
    m_driveList->setFocus(Qt::OtherFocusReason);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    // Drawn unscaled at the top-left corner; the grey shows where the client area is larger.
    // On a scaled screen the picture drawn for that scale, in the same logical size.
    keepScaledArt(m_background, QStringLiteral(":/background.bmp"), devicePixelRatioF());
    painter.drawPixmap(0, 0, m_background);
}

void MainWindow::connectHandlers()
{
    connect(m_driveList, &QComboBox::currentIndexChanged, this, [this](int) { changeDrive(); });
    connect(m_directoryList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openDirectoryEntry(m_directoryList->row(item)); });
    connect(m_directoryList, &DirectoryListWidget::keyTyped, this,
            &MainWindow::typeInDirectoryList);
    connect(m_patternBox, &PatternEdit::clicked, this, &MainWindow::applyPattern);
    // Every row tells the name a run would give it now; the boxes only hand over their texts,
    // and the names are worked out when a row is asked about.
    for (QLineEdit* box : {m_prefixBox, m_startBox, m_incrementBox})
        connect(box, &QLineEdit::textChanged, this, &MainWindow::previewParametersChanged);
    auto describeRow = [this](int row) {
        return m_preview.description(std::size_t(row), m_renameList.names()[std::size_t(row)]);
    };
    m_renModel->setDescription(describeRow);
    m_numberModel->setDescription(describeRow);
    connect(m_fileList, &QListView::doubleClicked, this, [this] { addSelectedFiles(); });
    connect(m_selectButton, &ReleaseButton::mouseReleased, this, &MainWindow::selectReleased);
    connect(m_unselectButton, &ReleaseButton::mouseReleased, this, &MainWindow::unselectReleased);
    // From the keyboard the buttons act as a release without or with Shift.
    connect(m_selectButton, &ReleaseButton::keyActivated, this, &MainWindow::selectReleased);
    connect(m_unselectButton, &ReleaseButton::keyActivated, this, &MainWindow::unselectReleased);
    // With Shift held the access key is Alt+Shift+letter, which the buttons' own access keys
    // do not match.
    for (ReleaseButton* b : {m_selectButton, m_unselectButton}) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        auto* shifted = new QShortcut(QKeySequence(key[0].toCombined() | Qt::SHIFT), this);
        connect(shifted, &QShortcut::activated, b, [b] {
            if (!b->isEnabled())
                return;
            b->setFocus(Qt::ShortcutFocusReason);
            emit b->keyActivated(Qt::ShiftModifier);
        });
    }
    connect(m_renameListView, &QListView::clicked, this, [this] { alignNumbersWithNames(); });
    // The arrows move through the rename list (F6): its numbers follow.
    connect(m_renameListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { alignNumbersWithNames(); });
    connect(m_renameListView, &QListView::doubleClicked, this, [this] { removeSelectedFiles(); });
    connect(m_renameListView, &FileDropView::filesDropped, this, &MainWindow::addDroppedFiles);
    connect(m_numberList, &QListView::clicked, this, [this] { alignNamesWithNumbers(); });
    connect(m_renameButton, &QPushButton::clicked, this, &MainWindow::openExtensionDialog);
    connect(m_quitButton, &QPushButton::clicked, this, &MainWindow::quitProgram);
    // Ctrl+H shows and hides hidden entries, as in the file managers.
    auto* hidden = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(hidden, &QShortcut::activated, this,
            [this] { m_browser.setShowHidden(!m_browser.showsHidden()); });
    // Ctrl+Z puts back the last run. A text box takes Ctrl+Z first (it overrides the
    // shortcut), so there it keeps undoing the typing, as in the file managers.
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, &MainWindow::undoRun);
    // F6 moves between a window's panes in the desktops' file managers and browsers; here it
    // is the one way into the rename list from the keyboard, which Tab does not reach.
    auto* review = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(review, &QShortcut::activated, this, &MainWindow::toggleRenameListReview);
    // Delete removes the focused row, as a double-click does.
    auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), m_renameListView);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        const int row = m_renameListView->currentIndex().row();
        removeSelectedFiles();
        // The focus stays on the row that took the removed one's place, and is read.
        if (m_renModel->rowCount() > 0 && row >= 0) {
            const QModelIndex next = m_renModel->index(std::min(row, m_renModel->rowCount() - 1));
            m_renameListView->setCurrentIndex(next);
        }
    });
    installHelp();

    // The drive list follows the mount table: a stick plugged in appears, one pulled out goes.
    if (m_mountWatch.fd() >= 0) {
        auto* notifier = new QSocketNotifier(m_mountWatch.fd(), QSocketNotifier::Exception, this);
        connect(notifier, &QSocketNotifier::activated, this, &MainWindow::followMountTable);
    }
}

void MainWindow::followMountTable()
{
    // A run lets the event loop go on; the drives follow when it is over.
    if (m_running) {
        m_drivesStale = true;
        return;
    }
    m_browser.refreshDrives();
}

// The source browser's state, shown.

void MainWindow::drivesChanged()
{
    const QSignalBlocker blocker(m_driveList);
    QStringList names;
    for (const SourceBrowser::Drive& d : m_browser.drives())
        names.push_back(displayName(d.mountPoint));
    m_driveModel->setNames(names);
    // The drive shown stays current through the change; only another drive is news.
    if (m_driveList->currentIndex() != m_browser.currentDrive())
        m_driveList->setCurrentIndex(m_browser.currentDrive());
}

void MainWindow::directoryListChanged()
{
    m_directoryList->showEntries(m_browser.directoryEntries(), m_browser.directoryCurrentRow());
}

void MainWindow::fileListAboutToChange()
{
    m_nameModel->beginReplace();
}

void MainWindow::fileListChanged()
{
    m_nameModel->endReplace();
}

void MainWindow::renameListVoided()
{
    emptyRenameList();
}

void MainWindow::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void MainWindow::runWork(const std::function<void()>& work)
{
    // A directory of tens of thousands of entries on a slow share: the window stays alive
    // under the hourglass, and takes no input until the lists can follow.
    // (A window keeps WA_SetCursor after unsetCursor(); its shape tells whether one is set.)
    const bool pointerSet = cursor().shape() != Qt::ArrowCursor;
    if (!pointerSet)
        setCursor(Qt::WaitCursor);
    if (m_readingQuits) {
        // The reading after a recovery or a put back: a user done with the window presses Esc
        // at once, and it quits as in an idle window, once the lists are read.
        BusyWork(m_quitButton, [this](BusyWork::StopKind) { m_quitAfterReading = true; }).run(work);
    } else {
        BusyWork(nullptr, nullptr).run(work);
    }
    if (!pointerSet)
        unsetCursor();
}

std::string MainWindow::patternText() const
{
    return text(m_patternBox);
}

// The source browser.

void MainWindow::readDirectory()
{
    m_browser.readDirectory();
}

void MainWindow::changeDrive()
{
    m_browser.changeDrive(m_driveList->currentIndex());
}

void MainWindow::changeDirectory()
{
    m_browser.directoryChanged();
}

void MainWindow::openDirectoryEntry(int row)
{
    m_browser.openEntry(row);
}

void MainWindow::typeInDirectoryList(int key)
{
    m_browser.directoryKeyPress(key, m_directoryList->currentRow());
}

void MainWindow::applyPattern()
{
    readDirectory();
}

// The rename list and its number column.

std::vector<int> MainWindow::chosenRows(QListView* view, bool allRows) const
{
    std::vector<int> rows;
    if (allRows) {
        rows.resize(std::size_t(view->model()->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    // From the selection's ranges, not per-row queries: a selection of many scattered rows
    // would make every query walk all of its ranges.
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void MainWindow::addToRenameList(bool allRows)
{
    addRows(chosenRows(m_fileList, allRows));
}

void MainWindow::addRows(const std::vector<int>& rows)
{
    setBusy(true);
    RenameList::Offer offer = m_renameList.offer(m_browser.fileNames(), rows);
    const std::size_t added = offer.added.size();
    m_renModel->beginAppend(int(added));
    m_renameList.append(std::move(offer.added));
    m_renModel->endAppend();
    if (offer.redraw)
        redrawNumbers();
    // One message for the batch, not one per refused file.
    if (offer.refused > 0)
        m_prompter.show(RenameList::kFullTitle, RenameList::fullText(offer.refused),
                        kStyleExclamationOk);
    // The entries stay whatever the check says.
    if (numbersGoBelowZero())
        showIncrementError();
    if (m_renameList.renameEnabled())
        m_renameButton->setEnabled(true);
    setBusy(false);
    // Heard, not shown: the rename list shows it, and the status line keeps the help.
    m_announcer->announce(
        QString::fromStdString(RenameList::addedText(added, std::size_t(m_renameList.count()))));
}

void MainWindow::removeFromRenameList(bool allRows)
{
    setBusy(true);
    const std::vector<int> rows = chosenRows(m_renameListView, allRows);
    if (!rows.empty()) {
        const int top = m_renameListView->verticalScrollBar()->value();
        m_renModel->beginReplace();
        m_renameList.removeRows(rows);
        m_renModel->endReplace();
        redrawNumbers();
        const int newTop = RenameList::topAfterRemoval(top, rows, m_renameList.count());
        if (newTop > 0)
            m_renameListView->scrollTo(m_renModel->index(newTop), QAbstractItemView::PositionAtTop);
    }
    if (!m_renameList.renameEnabled())
        m_renameButton->setEnabled(false);
    setBusy(false);
}

void MainWindow::redrawNumbers()
{
    m_numberModel->beginReplace();
    m_renameList.redrawNumbers(text(m_startBox), text(m_incrementBox));
    m_numberModel->endReplace();
}

bool MainWindow::numbersGoBelowZero()
{
    // Checked on the numbers the run will give, not on the rounded last number alone: a
    // fraction of an increment or a negative start would otherwise pass and the run would
    // stop at a name it gave before, after renaming part of the list.
    return runNumbersGoBelowZero(text(m_startBox), text(m_incrementBox),
                                 std::size_t(m_renameList.count()));
}

void MainWindow::showIncrementError()
{
    m_prompter.show(incrementErrorTitle(), incrementErrorText(), kStyleExclamationOk);
}

void MainWindow::emptyRenameList()
{
    // Every reading voids the rename list: one that is empty already is not laid out and
    // drawn again for it.
    if (m_renameList.count() == 0 && m_numberModel->count() == 0)
        return;
    m_renModel->beginReplace();
    m_numberModel->beginReplace();
    m_renameList.clear();
    m_numberModel->endReplace();
    m_renModel->endReplace();
}

void MainWindow::selectReleased(Qt::KeyboardModifiers modifiers)
{
    addToRenameList(modifiers.testFlag(Qt::ShiftModifier));
}

void MainWindow::unselectReleased(Qt::KeyboardModifiers modifiers)
{
    removeFromRenameList(modifiers.testFlag(Qt::ShiftModifier));
}

void MainWindow::addSelectedFiles()
{
    addToRenameList(false);
}

void MainWindow::removeSelectedFiles()
{
    removeFromRenameList(false);
}

void MainWindow::addDroppedFiles(const std::vector<std::string>& paths)
{
    const SourceBrowser::Drop drop = m_browser.classifyDrop(paths);
    switch (drop.kind) {
    case SourceBrowser::Drop::Nothing:
        return;
    case SourceBrowser::Drop::SeveralDirectories:
        m_prompter.show(kProgramTitle,
                        "The dropped files come from several directories.\r"
                        "Drop the files of one directory at a time.",
                        kStyleExclamationOk);
        return;
    case SourceBrowser::Drop::Folder:
        m_browser.goTo(drop.directory);
        return;
    case SourceBrowser::Drop::Files:
        break;
    }
    // Files of another directory: the browser goes there first, as a change of directory.
    if (drop.directory != m_browser.fileListDirectory() && !m_browser.goTo(drop.directory))
        return;
    const std::vector<std::string>& listed = m_browser.fileNames();
    std::unordered_map<std::string_view, int> rowOf;
    rowOf.reserve(listed.size());
    for (std::size_t r = 0; r < listed.size(); ++r)
        rowOf.emplace(listed[r], int(r));
    std::vector<int> rows;
    int missing = 0;
    for (const std::string& name : drop.names) {
        const auto it = rowOf.find(name);
        if (it == rowOf.end())
            ++missing;
        else if (std::find(rows.begin(), rows.end(), it->second) == rows.end())
            rows.push_back(it->second);
    }
    addRows(rows);
    if (missing > 0)
        m_prompter.show(kProgramTitle,
                        std::to_string(missing) +
                            " of the dropped files are not in the file list (hidden, or not "
                            "matching the pattern) and were not added.",
                        kStyleExclamationOk);
}

// Both lists scroll one row per step, so a list's scroll position is its first visible row.
// Setting it moves the other list without touching its selection and raises no click there.
void MainWindow::alignNumbersWithNames()
{
    m_numberList->verticalScrollBar()->setValue(m_renameListView->verticalScrollBar()->value());
}

void MainWindow::alignNamesWithNumbers()
{
    m_renameListView->verticalScrollBar()->setValue(m_numberList->verticalScrollBar()->value());
}

// The rename run.

void MainWindow::openExtensionDialog()
{
    // At most one dialog: opening it again sizes, centres and raises the same one, text kept.
    // A dialog that has just been closed is only waiting to be deleted: it counts as gone.
    if (m_extension && m_extension->isHidden())
        m_extension.clear();
    if (!m_extension) {
        m_extension = new ExtensionDialog(this);
        connect(m_extension.data(), &ExtensionDialog::confirmed, this, &MainWindow::startRun);
    }
    m_extension->showCentred();
}

void MainWindow::startRun()
{
    // A run takes no input but its stop. Assistive technology presses buttons without an
    // input event, so the press of RENAME that reaches here during a run is turned away: a
    // second run over the same rows would rename them under the first.
    if (m_running)
        return;
    const std::string extensionText =
        m_extension ? m_extension->extensionText() : std::string(kKeepExtension);
    // The rows show the names of the rule last used from now on.
    m_preview.setExtensionText(extensionText);
    RenameSession session(currentJob(), extensionText);
    if (session.numbersGoBelowZero()) {
        showIncrementError();
        closeExtension();
        readDirectory();
        return;
    }
    m_running = true;
    if (!confirmClash(session)) {
        m_running = false;
        return;
    }
    setCursor(Qt::BusyCursor);
    const RunEnding ending = run(session);
    m_running = false;
    unsetCursor();
    if (m_drivesStale) {
        m_drivesStale = false;
        QTimer::singleShot(0, this, &MainWindow::followMountTable);
    }
    if (m_quitAfterRun) {
        // QUIT or the close box during the run: the program ends now that the row in
        // progress is done.
        quitProgram();
        return;
    }
    closeExtension();
    if (ending.end != RunEnd::Completed) {
        // A failure the program has no message for: the platform's own text.
        if (ending.end == RunEnd::Unexplained)
            reportSystemFailure(ending.error, m_prompter);
        keepRowsLeft(session);
        // Stopped by the user: no box, only how far it went.
        if (ending.end == RunEnd::Stopped)
            showResult(QStringLiteral("Stopped: %1 of %2 files were renamed.")
                           .arg(ending.renamed)
                           .arg(session.rowCount()));
        return;
    }
    // Renamed files that became hidden would vanish from the list for good.
    if (session.gaveHiddenNames())
        m_browser.showHiddenFromNextReading();
    readDirectory();
    // The one place that says a run succeeded and how to take it back; the next help text
    // replaces it.
    if (ending.renamed > 0 && m_journal)
        showResult(QString::fromStdString(runFeedbackText(ending.renamed)));
}

void MainWindow::readInterruptedRuns()
{
    if (m_journal)
        m_interruptedRunsAhead = hasInterruptedRuns(*m_journal);
}

void MainWindow::checkInterruptedRuns()
{
    if (!m_journal)
        return;
    // Nothing found ahead is as if the program had asked then; a run found is looked at anew.
    const bool look = m_interruptedRunsAhead.value_or(true);
    m_interruptedRunsAhead.reset();
    if (look && recoverInterruptedRuns(m_fs, *m_journal, m_prompter))
        readAfterRecovery();
    // Without a window manager the keyboard would fall to the root window with the box gone.
    activateWindow();
}

void MainWindow::readAfterRecovery()
{
    m_readingQuits = true;
    readDirectory();
    m_readingQuits = false;
    if (std::exchange(m_quitAfterReading, false))
        quitProgram();
}

void MainWindow::undoRun()
{
    if (!m_journal)
        return;
    std::size_t putBack = 0;
    if (undoLastRun(m_fs, *m_journal, m_prompter, &putBack)) {
        readAfterRecovery();
        // Replaces what the status line said of the run, Ctrl+Z included.
        if (putBack > 0)
            showResult(QString::fromStdString(putBackText(putBack)));
    }
    activateWindow();
}

void MainWindow::toggleRenameListReview()
{
    if (m_renameListView->hasFocus()) {
        // RENAME may have been disabled meanwhile (the last row removed): the file list then.
        QWidget* back = m_focusBeforeReview && m_focusBeforeReview->isEnabled()
                            ? m_focusBeforeReview.data()
                            : m_fileList;
        back->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    m_focusBeforeReview = QApplication::focusWidget();
    // The first row when none is current, so that the arrows start from the top.
    if (!m_renameListView->currentIndex().isValid() && m_renModel->rowCount() > 0)
        m_renameListView->setCurrentIndex(m_renModel->index(0));
    m_renameListView->setFocus(Qt::ShortcutFocusReason);
    // After the list's own help, which its focus shows: the keys that work in it.
    showStatus(QString::fromStdString(renameListKeysHelpText()));
}

void MainWindow::keepRowsLeft(const RenameSession& session)
{
    // The rows renamed are done; the rest stay in their order, and the starting number is the
    // one the first of them was to have, so the column and a second RENAME continue the
    // numbering once the user has removed the cause.
    m_renModel->beginReplace();
    m_numberModel->beginReplace();
    m_renameList.clear();
    m_renameList.append(session.rowsLeft());
    m_numberModel->endReplace();
    m_renModel->endReplace();
    const std::string& start = session.nextStartText();
    m_startBox->setText(QString::fromUtf8(start.data(), qsizetype(start.size())));
    redrawNumbers();
    if (!m_renameList.renameEnabled())
        m_renameButton->setEnabled(false);
    // The file list shows the directory as it is now, the renamed files under their new names.
    m_browser.refreshFileList();
}

bool MainWindow::confirmClash(RenameSession& session)
{
    // A run bound to stop is told before anything is renamed, with the choice of the files
    // above the row that would stop it or none. Nothing is renamed on the answer "nothing",
    // and the extension dialog stays as it was.
    std::optional<RunClash> clash;
    runWork([&] { clash = session.check(m_fs); });
    if (!clash)
        return true;
    const bool atFirstRow = clash->row == 0;
    const std::optional<int> answer =
        m_prompter.show(kProgramTitle, clashText(*clash, session.plan()),
                        atFirstRow ? kStyleNothingOrRenameBefore : kStyleRenameBeforeOrNothing);
    if (atFirstRow || answer != kAnswerRenameBefore)
        return false;
    session.stopBefore(clash->row);
    return true;
}

RenameJob MainWindow::currentJob() const
{
    RenameJob job;
    job.directory = m_browser.fileListDirectory();
    job.rows = m_renameList.names();
    job.prefix = text(m_prefixBox);
    job.startText = text(m_startBox);
    job.incrementText = text(m_incrementBox);
    // The directory the user saw listed: a run refuses another one put at its path since.
    job.listedDirectory = m_browser.fileListIdentity();
    return job;
}

RunEnding MainWindow::run(RenameSession& session)
{
    // The run goes on the work thread, so that the windows keep painting and answering the
    // window manager on a slow disk; it stops between two rows when the user asks (Esc, QUIT
    // or a close box). A fast run shows nothing; one that takes longer than half a second
    // shows how far it is.
    QElapsedTimer clock;
    clock.start();
    // Heard when it first shows, then every few seconds: a screen reader reading every step
    // would never catch up.
    qint64 lastAnnounced = -kProgressAnnouncementMs;
    QTimer ticker;
    ticker.setInterval(150);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (clock.elapsed() < 500)
            return;
        const RenameSession::Progress progress = session.progress();
        showStatus(QStringLiteral("Renaming file %1 of %2: %3")
                       .arg(progress.row + 1)
                       .arg(session.rowCount())
                       .arg(displayName(progress.source)));
        if (clock.elapsed() - lastAnnounced >= kProgressAnnouncementMs) {
            lastAnnounced = clock.elapsed();
            m_announcer->announce(QStringLiteral("Renaming file %1 of %2")
                                      .arg(progress.row + 1)
                                      .arg(session.rowCount()));
        }
    });
    ticker.start();
    BusyWork busy(m_quitButton, [&](BusyWork::StopKind kind) {
        session.requestStop();
        if (kind == BusyWork::StopKind::Quit)
            m_quitAfterRun = true;
    });
    busy.run([&] { session.run(m_fs, m_journal); });
    ticker.stop();
    return session.explain(m_prompter);
}

void MainWindow::showStatus(const QString& status)
{
    m_statusLine->setText(status);
    // Left, top and width stay; the height follows the lines the text wraps onto, growing
    // downward and shrinking again. An empty text has no height for a width: keep one line.
    const int width = m_statusLine->width();
    m_statusLine->resize(
        width, std::max(m_statusLine->fontMetrics().height(), m_statusLine->heightForWidth(width)));
    // Announced to assistive technology: the status line's text is its name.
    QAccessibleEvent changed(m_statusLine, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void MainWindow::showResult(const QString& result)
{
    showStatus(result);
    m_announcer->announce(result);
}

void MainWindow::closeExtension()
{
    if (m_extension)
        m_extension->unload();
}

void MainWindow::quitProgram()
{
    closeExtension();
    hide();
    if (m_quit)
        m_quit();
}

void MainWindow::reject()
{
    // Esc anywhere in the window: the cancel button's role.
    quitProgram();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar quits like QUIT.
    event->accept();
    quitProgram();
}

} // namespace quillet
