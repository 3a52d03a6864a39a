#include "app/select_form.h"

#include "app/busy_work.h"
#include "app/main_window_layout.h"
#include "app/release_button.h"
#include "browse/dir_list_widget.h"
#include "browse/eliding_delegate.h"
#include "browse/file_drop_view.h"
#include "browse/name_list_model.h"
#include "browse/pattern_edit.h"
#include "browse/row_list_view.h"
#include "browse/wildcard.h"
#include "dialogs/extension.h"
#include "platform/prompter.h"
#include "platform/qt_fonts.h"
#include "platform/qt_scaled_art.h"
#include "platform/qt_twips.h"
#include "rename/journal_run.h"
#include "rename/recovery.h"
#include "rename/rename_run.h"
#include "rename/target_names.h"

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
#include <atomic>
#include <mutex>
#include <numeric>
#include <optional>
#include <unordered_map>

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

} // namespace

SelectForm::SelectForm(FileSystem& fs, Prompter& prompter, std::function<void()> quit,
                       QWidget* parent)
    : QDialog(parent), m_fs(fs), m_prompter(prompter), m_quit(std::move(quit)),
      m_browser(fs, prompter, *this)
{
    setObjectName("SelectForm");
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

    installAccessibility();
    createControls();
    connectHandlers();
    Form_Initialize();
    // Designed client area; the start-up sequence then sets the outer size.
    setFixedSize(twipsToPixels(kMainWindowClient, twipsPerPixel(screen())).size());
}

SelectForm::~SelectForm() = default;

void SelectForm::createControls()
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
    Drive1 = new QComboBox(this);
    place(Drive1, MainWindowControl::Drive1);
    setBackground(Drive1, peach);
    // The style draws a combo box's face as a pale gradient and its drop-down in the window
    // colour; the drive list is flat peach like the directory list below it, open or closed.
    // A style sheet replaces the face only together with its border.
    Drive1->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: rgb(255, 224, 192); border: 1px solid palette(dark); "
        "padding-left: 3px; }"
        "QComboBox QAbstractItemView { background-color: rgb(255, 224, 192); }"));

    Dir1 = new DirListWidget(this);
    place(Dir1, MainWindowControl::Dir1);
    setBackground(Dir1, peach);

    m_nameModel = new NameListModel(m_browser.fileNames(), this);
    NameList = new RowListView(this);
    NameList->setModel(m_nameModel);
    place(NameList, MainWindowControl::NameList);
    setBackground(NameList, peach);
    NameList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    NameList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    FiltSt = textBox(new PatternEdit(QStringLiteral("*.*"), this), MainWindowControl::FiltSt);

    FinalPreffix =
        textBox(new QLineEdit(QStringLiteral("UNTITLED"), this), MainWindowControl::FinalPreffix);

    StNumber = textBox(new QLineEdit(QStringLiteral("0001"), this), MainWindowControl::StNumber);

    IncrementValue =
        textBox(new QLineEdit(QStringLiteral("0001"), this), MainWindowControl::IncrementValue);

    Accept = new ReleaseButton(QStringLiteral(">> &SELECT >>"), this);
    place(Accept, MainWindowControl::Accept);
    Accept->setFont(arialFont(9.75, true));
    {
        QPalette bp = Accept->palette();
        bp.setColor(QPalette::Button, QColor(255, 255, 0));
        Accept->setPalette(bp);
    }

    Desmarcar = new ReleaseButton(QStringLiteral("<< &UNSELECT <<"), this);
    place(Desmarcar, MainWindowControl::Desmarcar);
    Desmarcar->setFont(arialFont(9.75, true));

    Renomear = new QPushButton(QStringLiteral("&RENAME"), this);
    place(Renomear, MainWindowControl::Renomear);
    Renomear->setFont(arialFont(12, true));
    Renomear->setDefault(true);

    Cancelar = new QPushButton(QStringLiteral("&QUIT"), this);
    place(Cancelar, MainWindowControl::Cancelar);
    Cancelar->setFont(arialFont(9.75, false));

    m_numberModel = new NameListModel(m_renameList.numbers(), &NumberToText, this);
    List1 = new RowListView(this);
    List1->setModel(m_numberModel);
    place(List1, MainWindowControl::List1);
    setBackground(List1, orange);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);

    m_renModel = new NameListModel(m_renameList.names(), this);
    RenFiles = new FileDropView(this);
    RenFiles->setModel(m_renModel);
    place(RenFiles, MainWindowControl::RenFiles);
    setBackground(RenFiles, orange);
    RenFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);

    for (QListView* list : {List1, static_cast<QListView*>(RenFiles)}) {
        // Not tab stops: they get the focus by mouse only.
        list->setFocusPolicy(Qt::ClickFocus);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // One scroll step per row, so the scroll position is the first visible row.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }
    NameList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    for (QListView* list : {NameList, List1, static_cast<QListView*>(RenFiles)}) {
        list->setItemDelegate(new ElidingDelegate(list));
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTextElideMode(Qt::ElideRight);
    }

    Rodape = new QLabel(this);
    place(Rodape, MainWindowControl::Rodape);
    // A sans serif of the same class and size; see the fonts note in the README.
    Rodape->setFont(arialFont(8.25, true));
    Rodape->setWordWrap(true);
    Rodape->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Rodape->setFocusPolicy(Qt::NoFocus);
    {
        QPalette lp = Rodape->palette();
        lp.setColor(QPalette::Window, orange);
        lp.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        Rodape->setPalette(lp);
        Rodape->setAutoFillBackground(true);
    }

    // Tab order: the list of the window, Renomear skipped while disabled (Qt skips disabled
    // widgets), List1 and RenFiles last but never reached by Tab.
    QWidget* order[] = {Drive1,   Dir1,           NameList, FiltSt,    FinalPreffix,
                        StNumber, IncrementValue, Accept,   Desmarcar, Renomear,
                        Cancelar, List1,          RenFiles};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void SelectForm::Form_Initialize()
{
    Renomear->setEnabled(false);
    FinalPreffix->setText(QStringLiteral("UNTITLED"));
    StNumber->setText(QStringLiteral("0001"));
    IncrementValue->setText(QStringLiteral("0001"));
    m_browser.start();
    Drive1->setFocus(Qt::OtherFocusReason);
}

void SelectForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    // Drawn unscaled at the top-left corner; the grey shows where the client area is larger.
    // On a scaled screen the picture drawn for that scale, in the same logical size.
    keepScaledArt(m_background, QStringLiteral(":/background.bmp"), devicePixelRatioF());
    painter.drawPixmap(0, 0, m_background);
}

void SelectForm::connectHandlers()
{
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
    connect(Dir1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Dir1_DblClick(Dir1->row(item)); });
    connect(Dir1, &DirListWidget::keyTyped, this, &SelectForm::Dir1_KeyPress);
    connect(FiltSt, &PatternEdit::clicked, this, &SelectForm::FiltSt_Click);
    connect(NameList, &QListView::doubleClicked, this, [this] { NameList_DblClick(); });
    connect(Accept, &ReleaseButton::mouseReleased, this, &SelectForm::Accept_MouseUp);
    connect(Desmarcar, &ReleaseButton::mouseReleased, this, &SelectForm::Desmarcar_MouseUp);
    // From the keyboard the buttons act as a release without or with Shift.
    connect(Accept, &ReleaseButton::keyActivated, this, &SelectForm::Accept_MouseUp);
    connect(Desmarcar, &ReleaseButton::keyActivated, this, &SelectForm::Desmarcar_MouseUp);
    // With Shift held the access key is Alt+Shift+letter, which the buttons' own access keys
    // do not match.
    for (ReleaseButton* b : {Accept, Desmarcar}) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        auto* shifted = new QShortcut(QKeySequence(key[0].toCombined() | Qt::SHIFT), this);
        connect(shifted, &QShortcut::activated, b, [b] {
            if (!b->isEnabled())
                return;
            b->setFocus(Qt::ShortcutFocusReason);
            emit b->keyActivated(Qt::ShiftModifier);
        });
    }
    connect(RenFiles, &QListView::clicked, this, [this] { RenFiles_Click(); });
    connect(RenFiles, &QListView::doubleClicked, this, [this] { RenFiles_DblClick(); });
    connect(RenFiles, &FileDropView::filesDropped, this, &SelectForm::RenFiles_DragDrop);
    connect(List1, &QListView::clicked, this, [this] { List1_Click(); });
    connect(Renomear, &QPushButton::clicked, this, &SelectForm::Renomear_Click);
    connect(Cancelar, &QPushButton::clicked, this, &SelectForm::Cancelar_Click);
    // Ctrl+H shows and hides hidden entries, as in the file managers.
    auto* hidden = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(hidden, &QShortcut::activated, this,
            [this] { m_browser.setShowHidden(!m_browser.showsHidden()); });
    // Ctrl+Z puts back the last run. A text box takes Ctrl+Z first (it overrides the
    // shortcut), so there it keeps undoing the typing, as in the file managers.
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, &SelectForm::undoRun);
    installHelp();

    // The drive list follows the mount table: a stick plugged in appears, one pulled out goes.
    if (m_mountWatch.fd() >= 0) {
        auto* notifier = new QSocketNotifier(m_mountWatch.fd(), QSocketNotifier::Exception, this);
        connect(notifier, &QSocketNotifier::activated, this, &SelectForm::Drive1_MountsChanged);
    }
}

void SelectForm::Drive1_MountsChanged()
{
    // A run lets the event loop go on; the drives follow when it is over.
    if (m_running) {
        m_drivesStale = true;
        return;
    }
    m_browser.refreshDrives();
}

// The source browser's state, shown.

void SelectForm::drivesChanged()
{
    const QSignalBlocker blocker(Drive1);
    const std::vector<SourceBrowser::Drive>& drives = m_browser.drives();
    bool same = Drive1->count() == int(drives.size());
    for (int i = 0; same && i < Drive1->count(); ++i)
        same = Drive1->itemText(i) == displayName(drives[std::size_t(i)].mountPoint);
    if (!same) {
        Drive1->clear();
        for (const SourceBrowser::Drive& d : drives)
            Drive1->addItem(displayName(d.mountPoint));
    }
    Drive1->setCurrentIndex(m_browser.currentDrive());
}

void SelectForm::directoryListChanged()
{
    Dir1->showEntries(m_browser.directoryEntries(), m_browser.directoryCurrentRow());
}

void SelectForm::fileListAboutToChange()
{
    m_nameModel->beginReplace();
}

void SelectForm::fileListChanged()
{
    m_nameModel->endReplace();
}

void SelectForm::renameListVoided()
{
    emptyRenameList();
}

void SelectForm::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void SelectForm::runWork(const std::function<void()>& work)
{
    // A directory of tens of thousands of entries on a slow share: the window stays alive
    // under the hourglass, and takes no input until the lists can follow.
    // (A window keeps WA_SetCursor after unsetCursor(); its shape tells whether one is set.)
    const bool pointerSet = cursor().shape() != Qt::ArrowCursor;
    if (!pointerSet)
        setCursor(Qt::WaitCursor);
    BusyWork(nullptr, nullptr).run(work);
    if (!pointerSet)
        unsetCursor();
}

std::string SelectForm::patternText() const
{
    return text(FiltSt);
}

// The source browser.

void SelectForm::ReadDirectory()
{
    m_browser.readDirectory();
}

void SelectForm::Drive1_Change()
{
    m_browser.changeDrive(Drive1->currentIndex());
}

void SelectForm::Dir1_Change()
{
    m_browser.directoryChanged();
}

void SelectForm::Dir1_DblClick(int row)
{
    m_browser.openEntry(row);
}

void SelectForm::Dir1_KeyPress(int KeyAscii)
{
    m_browser.directoryKeyPress(KeyAscii, Dir1->currentRow());
}

void SelectForm::FiltSt_Click()
{
    ReadDirectory();
}

// The rename list and its number column.

std::vector<int> SelectForm::chosenRows(QListView* view, bool ShiftDown) const
{
    std::vector<int> rows;
    if (ShiftDown) {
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

void SelectForm::AddToRenlist(bool ShiftDown)
{
    addRows(chosenRows(NameList, ShiftDown));
}

void SelectForm::addRows(const std::vector<int>& rows)
{
    setBusy(true);
    RenameList::Offer offer = m_renameList.offer(m_browser.fileNames(), rows);
    m_renModel->beginAppend(int(offer.added.size()));
    m_renameList.append(std::move(offer.added));
    m_renModel->endAppend();
    if (offer.redraw)
        RedrawNumbers();
    // One message for the batch, not one per refused file.
    if (offer.refused > 0)
        m_prompter.show(RenameList::kFullTitle, RenameList::fullText(offer.refused),
                        kStyleExclamationOk);
    // The entries stay whatever the check says.
    if (numbersGoBelowZero())
        IncrementError();
    if (m_renameList.renameEnabled())
        Renomear->setEnabled(true);
    setBusy(false);
}

void SelectForm::EraseFromRenlist(bool ShiftDown)
{
    setBusy(true);
    const std::vector<int> rows = chosenRows(RenFiles, ShiftDown);
    if (!rows.empty()) {
        const int top = RenFiles->verticalScrollBar()->value();
        m_renModel->beginReplace();
        m_renameList.removeRows(rows);
        m_renModel->endReplace();
        RedrawNumbers();
        const int newTop = RenameList::topAfterRemoval(top, rows, m_renameList.count());
        if (newTop > 0)
            RenFiles->scrollTo(m_renModel->index(newTop), QAbstractItemView::PositionAtTop);
    }
    if (!m_renameList.renameEnabled())
        Renomear->setEnabled(false);
    setBusy(false);
}

void SelectForm::RedrawNumbers()
{
    m_numberModel->beginReplace();
    m_renameList.redrawNumbers(text(StNumber), text(IncrementValue));
    m_numberModel->endReplace();
}

std::int16_t SelectForm::Confere()
{
    return m_renameList.lastNumber(text(StNumber), text(IncrementValue));
}

bool SelectForm::numbersGoBelowZero()
{
    // Checked on the numbers the run will give, not on the rounded last number alone: a
    // fraction of an increment or a negative start would otherwise pass and the run would
    // stop at a name it gave before, after renaming part of the list.
    return RunNumbersGoBelowZero(text(StNumber), text(IncrementValue),
                                 std::size_t(m_renameList.count()));
}

void SelectForm::IncrementError()
{
    m_prompter.show(IncrementErrorTitle(), IncrementErrorText(), kStyleExclamationOk);
}

void SelectForm::emptyRenameList()
{
    m_renModel->beginReplace();
    m_numberModel->beginReplace();
    m_renameList.clear();
    m_numberModel->endReplace();
    m_renModel->endReplace();
}

void SelectForm::Accept_MouseUp(Qt::KeyboardModifiers modifiers)
{
    AddToRenlist(modifiers.testFlag(Qt::ShiftModifier));
}

void SelectForm::Desmarcar_MouseUp(Qt::KeyboardModifiers modifiers)
{
    EraseFromRenlist(modifiers.testFlag(Qt::ShiftModifier));
}

void SelectForm::NameList_DblClick()
{
    AddToRenlist(false);
}

void SelectForm::RenFiles_DblClick()
{
    EraseFromRenlist(false);
}

void SelectForm::RenFiles_DragDrop(const std::vector<std::string>& paths)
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
void SelectForm::RenFiles_Click()
{
    List1->verticalScrollBar()->setValue(RenFiles->verticalScrollBar()->value());
}

void SelectForm::List1_Click()
{
    RenFiles->verticalScrollBar()->setValue(List1->verticalScrollBar()->value());
}

// The rename run.

void SelectForm::Renomear_Click()
{
    // At most one dialog: opening it again sizes, centres and raises the same one, text kept.
    // A dialog that has just been closed is only waiting to be deleted: it counts as gone.
    if (m_extension && m_extension->isHidden())
        m_extension.clear();
    if (!m_extension) {
        m_extension = new Extension(this);
        connect(m_extension.data(), &Extension::confirmed, this, &SelectForm::Command1_Click);
    }
    m_extension->showCentred();
}

void SelectForm::Command1_Click()
{
    // A run takes no input but its stop. Assistive technology presses buttons without an
    // input event, so the press of RENAME that reaches here during a run is turned away: a
    // second run over the same rows would rename them under the first.
    if (m_running)
        return;
    m_renameDone = true;
    bool rename = true;
    if (numbersGoBelowZero()) {
        IncrementError();
        rename = false;
    }
    std::size_t renamed = 0;
    if (rename) {
        setCursor(Qt::BusyCursor);
        const std::size_t total = std::size_t(m_renameList.count());
        m_running = true;
        const RunEnding ending = RenameIt();
        m_running = false;
        renamed = ending.renamed;
        unsetCursor();
        if (m_drivesStale) {
            m_drivesStale = false;
            QTimer::singleShot(0, this, &SelectForm::Drive1_MountsChanged);
        }
        if (m_quitAfterRun) {
            // QUIT or the close box during the run: the program ends now that the row in
            // progress is done.
            Cancelar_Click();
            return;
        }
        if (ending.end != RunEnd::Completed) {
            closeExtension();
            // A failure the program has no message for: the platform's own text.
            if (ending.end == RunEnd::Unexplained)
                reportSystemFailure(ending.error, m_prompter);
            resumeAfter(ending.renamed);
            // Stopped by the user: no box, only how far it went.
            if (ending.end == RunEnd::Stopped)
                showStatus(QStringLiteral("Stopped: %1 of %2 files were renamed.")
                               .arg(ending.renamed)
                               .arg(total));
            return;
        }
    }
    closeExtension();
    if (m_renameDone) {
        // Renamed files that became hidden would vanish from the list for good.
        if (runGaveHiddenNames())
            m_browser.showHiddenFromNextReading();
        ReadDirectory();
        // The one place that says a run succeeded and how to take it back; the next help
        // text replaces it.
        if (renamed > 0 && m_journal)
            showStatus(QString::fromStdString(runFeedbackText(renamed)));
    }
}

void SelectForm::checkInterruptedRuns()
{
    if (!m_journal)
        return;
    if (recoverInterruptedRuns(m_fs, *m_journal, m_prompter))
        ReadDirectory();
    // Without a window manager the keyboard would fall to the root window with the box gone.
    activateWindow();
}

void SelectForm::undoRun()
{
    if (!m_journal)
        return;
    if (undoLastRun(m_fs, *m_journal, m_prompter))
        ReadDirectory();
    activateWindow();
}

void SelectForm::resumeAfter(std::size_t renamed)
{
    // The rows renamed are done; the rest stay in their order, and the starting number is the
    // one the failing row would have had, so the column and a second RENAME continue the
    // numbering once the user has removed the cause.
    RunState state = RunState::start(text(StNumber), text(IncrementValue));
    for (std::size_t row = 0; row < renamed; ++row)
        state.advance();
    std::vector<int> done(renamed);
    std::iota(done.begin(), done.end(), 0);
    m_renModel->beginReplace();
    m_renameList.removeRows(done);
    m_renModel->endReplace();
    StNumber->setText(
        QString::fromUtf8(state.NumberText.data(), qsizetype(state.NumberText.size())));
    RedrawNumbers();
    if (!m_renameList.renameEnabled())
        Renomear->setEnabled(false);
    // The file list shows the directory as it is now, the renamed files under their new names.
    m_browser.refreshFileList();
}

bool SelectForm::runGaveHiddenNames() const
{
    // A target name begins with the prefix, or with its number when the prefix is empty.
    const std::string prefix = text(FinalPreffix);
    if (!prefix.empty())
        return isHiddenName(prefix);
    RunState state = RunState::start(text(StNumber), text(IncrementValue));
    for (int row = 0; row < m_renameList.count(); ++row, state.advance())
        if (isHiddenName(state.NumberText))
            return true;
    return false;
}

RunEnding SelectForm::RenameIt()
{
    RenameJob job;
    job.directory = m_browser.fileListDirectory();
    job.rows = m_renameList.names();
    job.prefix = text(FinalPreffix);
    job.startText = text(StNumber);
    job.incrementText = text(IncrementValue);
    // The directory the user saw listed: a run refuses another one put at its path since.
    job.listedDirectory = m_browser.fileListIdentity();
    // The rule is the dialog's text as it stands; it is read once, since nothing can change
    // it while the run goes: input to the windows is held back until the run is over.
    const std::string extension =
        m_extension ? m_extension->changeString() : std::string(kKeepExtension);

    // The run goes on a thread of its own, so that the windows keep painting and answering
    // the window manager on a slow disk; it tells which row it is at, and stops between two
    // rows when the user asks (Esc, QUIT or a close box).
    struct Progress
    {
        std::mutex mutex;
        std::size_t row = 0;
        std::string source;
    } progress;
    std::atomic<bool> stop{false};
    RunControl control;
    control.stopRequested = [&] { return stop.load(); };
    control.rowStarting = [&](std::size_t row, const std::string& source) {
        const std::lock_guard<std::mutex> lock(progress.mutex);
        progress.row = row;
        progress.source = source;
    };

    // A fast run shows nothing; one that takes longer than half a second shows how far it is.
    const std::size_t total = job.rows.size();
    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    ticker.setInterval(150);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (clock.elapsed() < 500)
            return;
        std::size_t row;
        std::string source;
        {
            const std::lock_guard<std::mutex> lock(progress.mutex);
            row = progress.row;
            source = progress.source;
        }
        showStatus(QStringLiteral("Renaming file %1 of %2: %3")
                       .arg(row + 1)
                       .arg(total)
                       .arg(displayName(source)));
    });
    ticker.start();

    // The journal plans the names with the same rule, before the first rename.
    std::optional<JournaledOutcome> journaled;
    RenameOutcome outcome;
    BusyWork busy(Cancelar, [&](BusyWork::StopKind kind) {
        stop = true;
        if (kind == BusyWork::StopKind::Quit)
            m_quitAfterRun = true;
    });
    busy.run([&] {
        if (m_journal)
            journaled = runJournaled(m_fs, *m_journal, job, extension, control);
        else
            outcome = RunRename(
                m_fs, job, [&] { return extension; }, control);
    });
    ticker.stop();

    const RunEnding ending =
        journaled ? explainJournaledRun(*journaled, m_prompter) : explainRun(outcome, m_prompter);
    if (ending.end != RunEnd::Completed)
        m_renameDone = false;
    return ending;
}

void SelectForm::showStatus(const QString& status)
{
    Rodape->setText(status);
    // Left, top and width stay; the height follows the lines the text wraps onto, growing
    // downward and shrinking again. An empty text has no height for a width: keep one line.
    const int width = Rodape->width();
    Rodape->resize(width, std::max(Rodape->fontMetrics().height(), Rodape->heightForWidth(width)));
    // Announced to assistive technology: the status line's text is its name.
    QAccessibleEvent changed(Rodape, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void SelectForm::closeExtension()
{
    if (m_extension)
        m_extension->unload();
}

void SelectForm::Cancelar_Click()
{
    closeExtension();
    hide();
    if (m_quit)
        m_quit();
}

void SelectForm::reject()
{
    // Esc anywhere in the window: the cancel button's role.
    Cancelar_Click();
}

void SelectForm::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar quits like QUIT.
    event->accept();
    Cancelar_Click();
}

} // namespace quillet
