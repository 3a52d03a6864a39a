// The rename list and the file list with real widgets on the offscreen platform, against
// floors that do the least any implementation must do with the same names:
//
//   BM_AddAllShift / BM_FillListsOnce   a Shift release on SELECT with n files, against
//                                       putting the same names once into two list views of
//                                       renameListView' and numberList's size, fonts and scroll
//                                       mode, with the number column built beforehand;
//   BM_AddAllShiftAgain                 the same release with every file listed already;
//   BM_EraseAllShift / BM_FillListsOnce a Shift release on UNSELECT with n entries;
//   BM_ReadDirectory / BM_ReaddirMatchBaseline
//                                       reading a directory of n files into the file list,
//                                       against bare readdir and the pattern;
//   BM_ConfirmRun / BM_RenameSyscallBaseline
//                                       the dialog's RENAME over n files through the window,
//                                       against one renameat2 per file;
//   BM_DirectoryChange / BM_ReaddirMatchBaseline
//                                       a double-click on such a directory in the directory
//                                       list: both lists filled from one reading.
//
// Every timed step ends with the event loop's pending work (the views lay out their rows
// there), so what the user waits for is measured, not only the call. Before the benchmarks
// the program prints the peak-RSS growth of a window whose three lists hold n names each
// ("peak_rss_growth_*" in the context).
//
//   build/bench/bench_rename_list --benchmark_filter=32767

#include "platform/allocator.h"
#include "platform/file_system.h"
#include "rename/journal.h"
#include "rename/rename_session.h"
#include "rename/target_names.h"
#include "support/forwarding_file_system.h"
#include "support/readdir_baseline.h"
#include "support/rename_baseline.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/directory_list_widget.h"
#include "ui/main_window.h"
#include "ui/name_list_model.h"
#include "ui/resources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quillet {
namespace {

constexpr int kNames = 32767;

// The event loop's work that follows an action, up to the window drawn: a view lays out its
// rows from a timer of the loop, and the repaint that layout asks for is posted from there,
// so one pass leaves it for whatever comes next (a press of a button draws the whole window
// before it draws itself) and a floor would never pay for its own.
void flushEvents()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A main window on a directory of n camera-style files.
class Bed
{
public:
    explicit Bed(int count) : m_fs(m_dir.path())
    {
        m_dir.fillWithImages(count);
        m_form = std::make_unique<MainWindow>(m_fs, m_prompter, [] {});
        m_form->show();
        flushEvents();
    }

    MainWindow& form() { return *m_form; }
    const std::string& dir() const { return m_dir.path(); }
    const ScriptedPrompter& prompter() const { return m_prompter; }

    NameListModel* model(const char* list)
    {
        return static_cast<NameListModel*>(
            m_form->findChild<QListView*>(QString::fromLatin1(list))->model());
    }

    // A release on the button with Shift held, as the user gives it.
    void shiftRelease(const char* button)
    {
        auto* b = m_form->findChild<QPushButton*>(QString::fromLatin1(button));
        const QPointF at = QRectF(b->rect()).center();
        const QPointF global = b->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::ShiftModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::ShiftModifier);
        QCoreApplication::sendEvent(b, &press);
        QCoreApplication::sendEvent(b, &release);
    }

private:
    testing::TempDir m_dir;
    testing::StartedInFileSystem m_fs;
    ScriptedPrompter m_prompter;
    std::unique_ptr<MainWindow> m_form;
};

// One window per size, shown once. They go before the application object does (a window
// must not outlive it), and with them their temporary directories.
std::map<int, std::unique_ptr<Bed>>& beds()
{
    static std::map<int, std::unique_ptr<Bed>> all;
    return all;
}

Bed& bedFor(int count)
{
    auto& bed = beds()[count];
    if (!bed)
        bed = std::make_unique<Bed>(count);
    return *bed;
}

void emptyRenameList(Bed& bed)
{
    bed.form().removeFromRenameList(true);
    flushEvents();
}

bool listsHold(Bed& bed, std::size_t count)
{
    return std::size_t(bed.model("renameListView")->count()) == count &&
           std::size_t(bed.model("numberList")->count()) == count;
}

// The least any rename list must do: two list views like the window's, beside it, each
// told once of n appended rows.
class FloorLists
{
public:
    explicit FloorLists(MainWindow& form)
        : m_names(m_nameRows, &m_host), m_numbers(m_numberRows, &numberToText, &m_host)
    {
        m_host.resize(form.size());
        auto place = [&](QListView& view, NameListModel& model, const char* like) {
            const QListView* twin = form.findChild<QListView*>(QString::fromLatin1(like));
            view.setParent(&m_host);
            view.setGeometry(twin->geometry());
            view.setFont(twin->font());
            view.setUniformItemSizes(true);
            view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
            view.setModel(&model);
        };
        place(m_nameView, m_names, "renameListView");
        place(m_numberView, m_numbers, "numberList");
        m_host.show();
    }

    void clear()
    {
        m_names.beginReplace();
        m_numbers.beginReplace();
        m_nameRows.clear();
        m_numberRows.clear();
        m_numbers.endReplace();
        m_names.endReplace();
    }

    void fill(std::vector<std::string> names, std::vector<double> numbers)
    {
        m_names.beginAppend(int(names.size()));
        m_nameRows = std::move(names);
        m_names.endAppend();
        m_numbers.beginAppend(int(numbers.size()));
        m_numberRows = std::move(numbers);
        m_numbers.endAppend();
    }

    bool hold(std::size_t count) const
    {
        return std::size_t(m_names.count()) == count && std::size_t(m_numbers.count()) == count;
    }

private:
    QWidget m_host;
    std::vector<std::string> m_nameRows;
    std::vector<double> m_numberRows;
    NameListModel m_names;
    NameListModel m_numbers;
    QListView m_nameView;
    QListView m_numberView;
};

void BM_FillListsOnce(benchmark::State& state)
{
    Bed& bed = bedFor(int(state.range(0)));
    const std::vector<std::string> names = bed.model("fileList")->texts();
    const std::vector<double> column = previewValues("0001", "0001", names.size());
    FloorLists floor(bed.form());
    flushEvents();
    for (auto _ : state) {
        state.PauseTiming();
        floor.clear();
        flushEvents();
        std::vector<std::string> rows = names;
        std::vector<double> numbers = column;
        state.ResumeTiming();
        floor.fill(std::move(rows), std::move(numbers));
        flushEvents();
    }
    if (!floor.hold(names.size()))
        state.SkipWithError("the lists do not hold every name");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddAllShift(benchmark::State& state)
{
    Bed& bed = bedFor(int(state.range(0)));
    const std::size_t count = std::size_t(bed.model("fileList")->count());
    for (auto _ : state) {
        state.PauseTiming();
        emptyRenameList(bed);
        state.ResumeTiming();
        bed.shiftRelease("selectButton");
        flushEvents();
    }
    if (!listsHold(bed, count) ||
        bed.model("renameListView")->texts() != bed.model("fileList")->texts())
        state.SkipWithError("Shift+SELECT did not list every file in order");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Shift+SELECT once more with every file listed: each offer finds its name already there
// (the duplicate check the one-by-one procedure pays n^2 for) and the column is rebuilt.
void BM_AddAllShiftAgain(benchmark::State& state)
{
    Bed& bed = bedFor(int(state.range(0)));
    const std::vector<std::string> names = bed.model("fileList")->texts();
    emptyRenameList(bed);
    bed.form().addToRenameList(true);
    flushEvents();
    for (auto _ : state) {
        bed.shiftRelease("selectButton");
        flushEvents();
    }
    if (!listsHold(bed, names.size()) || bed.model("renameListView")->texts() != names)
        state.SkipWithError("a second Shift+SELECT changed the rename list");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EraseAllShift(benchmark::State& state)
{
    Bed& bed = bedFor(int(state.range(0)));
    const std::size_t count = std::size_t(bed.model("fileList")->count());
    for (auto _ : state) {
        state.PauseTiming();
        bed.form().addToRenameList(true);
        flushEvents();
        if (!listsHold(bed, count)) {
            state.SkipWithError("the lists were not filled");
            break;
        }
        state.ResumeTiming();
        bed.shiftRelease("unselectButton");
        flushEvents();
    }
    if (!listsHold(bed, 0))
        state.SkipWithError("Shift+UNSELECT did not empty the lists");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadDirectory(benchmark::State& state)
{
    Bed& bed = bedFor(int(state.range(0)));
    emptyRenameList(bed);
    for (auto _ : state) {
        bed.form().readDirectory();
        flushEvents();
    }
    const std::vector<std::string> names = bed.model("fileList")->texts();
    if (names.size() != std::size_t(state.range(0)) || names.front() != "IMG_00000.JPG")
        state.SkipWithError("the file list is not the sorted directory");
    if (!bed.prompter().shown().empty())
        state.SkipWithError("a reading showed a message");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A double-click on a directory of n files in the directory list, as the user gives it: the
// directory list, the drive, the file list (read, matched, sorted, shown) and the emptied
// rename list, with the event loop's work that follows. Each iteration starts from the
// directory's parent, reached again with timing paused.
void BM_DirectoryChange(benchmark::State& state)
{
    testing::TempDir root;
    if (!root.makeDir("big")) {
        state.SkipWithError("cannot make the directory");
        return;
    }
    const std::string big = root.file("big");
    char name[32];
    for (int i = 0; i < int(state.range(0)); ++i) {
        std::snprintf(name, sizeof name, "big/IMG_%05d.JPG", i);
        if (!root.writeFile(name)) {
            state.SkipWithError("cannot fill the directory");
            return;
        }
    }
    testing::StartedInFileSystem fs(root.path());
    ScriptedPrompter prompter;
    MainWindow form(fs, prompter, [] {});
    form.show();
    flushEvents();
    auto* dirs = form.findChild<DirectoryListWidget*>(QStringLiteral("directoryList"));
    auto rowOf = [&](const std::string& path) {
        for (int r = 0; r < dirs->count(); ++r)
            if (dirs->entryPath(r) == path)
                return r;
        return -1;
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (form.fileListDirectory() != root.path())
            form.openDirectoryEntry(rowOf(root.path()));
        flushEvents();
        const int row = rowOf(big);
        state.ResumeTiming();
        form.openDirectoryEntry(row);
        flushEvents();
    }
    auto* names = form.findChild<QListView*>(QStringLiteral("fileList"));
    if (form.fileListDirectory() != big || names->model()->rowCount() != state.range(0))
        state.SkipWithError("the file list does not show the directory");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The confirm of the extension dialog through the window, as the user gives it: the rename
// list handed to the run, the extension rule, the run on its own thread, the re-reading of
// the directory afterwards and the event loop's work that follows. The set-up of each step
// (Shift+SELECT, the prefix of the other name set, the dialog opened) is not timed.
struct ConfirmBed
{
    explicit ConfirmBed(int count) : sets(dir.path(), count), fs(dir.path())
    {
        for (const std::string& name : sets.names(0))
            if (!dir.writeFile(name))
                throw std::runtime_error("cannot fill " + dir.path());
        form = std::make_unique<MainWindow>(fs, prompter, [] {});
        // Journaled as in the program, on the file system of the renamed files.
        form->setJournal(&journal);
        form->show();
        flushEvents();
    }
    testing::TempDir dir;
    testing::TempDir state;
    Journal journal{state.file("quillet")};
    testing::NameSets sets;
    testing::StartedInFileSystem fs;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> form;
};

std::map<int, std::unique_ptr<ConfirmBed>>& confirmBeds()
{
    static std::map<int, std::unique_ptr<ConfirmBed>> all;
    return all;
}

ConfirmBed& confirmBedFor(int count)
{
    auto& bed = confirmBeds()[count];
    if (!bed)
        bed = std::make_unique<ConfirmBed>(count);
    return *bed;
}

void BM_ConfirmRun(benchmark::State& state)
{
    ConfirmBed& bed = confirmBedFor(int(state.range(0)));
    MainWindow& form = *bed.form;
    auto text = [&](const char* box, char prefix) {
        form.findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString(QChar(prefix)));
    };
    for (auto _ : state) {
        state.PauseTiming();
        form.readDirectory();
        form.addToRenameList(true);
        text("prefixBox", testing::NameSets::kPrefix[1 - bed.sets.onDisk()]);
        form.findChild<QLineEdit*>(QStringLiteral("startBox"))->setText(QStringLiteral("00000"));
        form.findChild<QLineEdit*>(QStringLiteral("incrementBox"))->setText(QStringLiteral("1"));
        form.openExtensionDialog();
        flushEvents();
        state.ResumeTiming();
        form.startRun();
        flushEvents();
        state.PauseTiming();
        bed.sets.flipped();
        const bool ok = bed.prompter.shown().empty() && form.extensionDialog() == nullptr &&
                        form.findChild<QListView*>(QStringLiteral("fileList"))
                                ->model()
                                ->index(0, 0)
                                .data()
                                .toString()
                                .toStdString() == bed.sets.names(bed.sets.onDisk()).front();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the run did not rename every file to the other name set");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The check a confirm makes before its run, alone: the directory read and the plan followed
// through it, on the same directory and rows as BM_ConfirmRun, for its share of that run.
void BM_ClashCheck(benchmark::State& state)
{
    ConfirmBed& bed = confirmBedFor(int(state.range(0)));
    std::vector<std::string> rows = bed.sets.names(bed.sets.onDisk());
    RenameSession session(
        RenameJob{bed.dir.path(), std::move(rows),
                  std::string(1, testing::NameSets::kPrefix[1 - bed.sets.onDisk()]), "00000", "1",
                  std::nullopt},
        "*");
    for (auto _ : state) {
        if (session.check(bed.fs)) {
            state.SkipWithError("the check found a clash in a run that has none");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenameSyscallBaseline(benchmark::State& state)
{
    testing::runRenameSyscallBaseline(state, confirmBedFor(int(state.range(0))).sets);
}

void BM_ReaddirMatchBaseline(benchmark::State& state)
{
    testing::runReaddirMatchBaseline(state, bedFor(int(state.range(0))).dir());
}

// A smaller size beside the full one shows how each cost grows with n.
BENCHMARK(BM_FillListsOnce)->Arg(4096)->Arg(kNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAllShift)->Arg(4096)->Arg(kNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAllShiftAgain)->Arg(4096)->Arg(kNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseAllShift)->Arg(4096)->Arg(kNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDirectory)->Arg(4096)->Arg(kNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmRun)->Arg(10000)->Arg(kNames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClashCheck)->Arg(10000)->Arg(kNames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameSyscallBaseline)
    ->Arg(10000)
    ->Arg(kNames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DirectoryChange)->Arg(4096)->Arg(kNames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaddirMatchBaseline)->Arg(4096)->Arg(kNames)->Unit(benchmark::kMillisecond);

long peakRssKiB()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

enum class OpenedBy
{
    DoubleClick,
    Space,
};

// Peak-RSS growth from a shown window on an empty directory to the same window after it
// read a directory of `count` files and Shift+SELECT listed them all: fileList, renameListView
// and numberList each hold `count` rows, drawn once. Runs before any benchmark, so that the
// peak is this window's and not a benchmark's; one way of opening the directory per process
// (QUILLET_BENCH_OPEN=space for the keyboard), as the heap a first one leaves serves a second.
void reportMemory(int count, OpenedBy path)
{
    testing::TempDir full;
    full.fillWithImages(count);
    testing::TempDir empty;
    testing::StartedInFileSystem fs(empty.path());
    ScriptedPrompter prompter;
    MainWindow form(fs, prompter, [] {});
    form.show();
    flushEvents();
    const long before = peakRssKiB();

    // Double-clicks in the directory list, as the user reaches the full directory: up to
    // the temporary directories' parent, then down into it. From the keyboard: the entry
    // highlighted and Space, which reads the file list once more.
    auto* dirs = form.findChild<DirectoryListWidget*>(QStringLiteral("directoryList"));
    const std::string parent = full.path().substr(0, full.path().rfind('/'));
    for (const std::string& step : {parent, full.path()})
        for (int r = 0; r < dirs->count(); ++r)
            if (dirs->entryPath(r) == step) {
                if (path == OpenedBy::Space) {
                    dirs->setCurrentRow(r);
                    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                                    QStringLiteral(" "));
                    QCoreApplication::sendEvent(dirs, &space);
                } else {
                    form.openDirectoryEntry(r);
                }
                break;
            }
    form.addToRenameList(true);
    flushEvents();
    const long after = peakRssKiB();

    auto rows = [&](const char* name) {
        return form.findChild<QListView*>(QString::fromLatin1(name))->model()->rowCount();
    };
    char text[160];
    std::snprintf(text, sizeof text, "%d names in fileList, %d in renameListView, %d in numberList",
                  rows("fileList"), rows("renameListView"), rows("numberList"));
    benchmark::AddCustomContext("peak_rss_lists", text);
    benchmark::AddCustomContext("peak_rss_opened_by", path == OpenedBy::Space
                                                          ? "Space in directoryList"
                                                          : "double-click in directoryList");
    benchmark::AddCustomContext("peak_rss_growth_KiB", std::to_string(after - before));
    std::snprintf(text, sizeof text, "%.0f", double(after - before) * 1024.0 / count);
    benchmark::AddCustomContext("peak_rss_growth_bytes_per_name", text);
}

} // namespace
} // namespace quillet

int main(int argc, char** argv)
{
    // The program's own allocator settings, so that what is measured is what users get.
    quillet::configureAllocator();
    // Real widgets without a display, with the fonts the widget tests use.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/liberation");
    QApplication app(argc, argv);
    quillet::initResources();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    quillet::reportMemory(quillet::kNames, qgetenv("QUILLET_BENCH_OPEN") == "space"
                                               ? quillet::OpenedBy::Space
                                               : quillet::OpenedBy::DoubleClick);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quillet::beds().clear();
    quillet::confirmBeds().clear();
    return 0;
}
