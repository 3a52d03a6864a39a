// The rename list and its number column.
//
// The list's rules are those of a one-by-one procedure: every chosen file is offered to the
// list in file-list order, each offer compares the name with every entry and rebuilds the
// whole number column, and a removal rebuilds the column after every row. That costs n^2
// for n files. Nothing is drawn while a batch runs, so the user sees only the state after
// the last step; the code below reaches that same state directly: an index of the listed
// names answers "already listed?", the new names go in with one insertion, and the column is
// rebuilt once when the procedure would have rebuilt it at least once.
#include "app/select_form.h"
#include "browse/name_list_model.h"
#include "platform/prompter.h"
#include "rename/target_names.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <numeric>

namespace quillet {

namespace {

const char* const kListFullTitle = "RENAME LIST FULL";

} // namespace

std::vector<int> SelectForm::chosenRows(QListView* view, bool ShiftDown) const
{
    if (ShiftDown) {
        std::vector<int> all(std::size_t(view->model()->rowCount()));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return selectedRows(view);
}

std::vector<int> SelectForm::selectedRows(QListView* view) const
{
    // From the selection's ranges, not per-row queries: a selection of many scattered rows
    // would make every query walk all of its ranges.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool SelectForm::ExistentOnList2(std::int16_t a)
{
    if (a < 0 || a >= m_nameModel->count())
        return false;
    return m_renModel->contains(m_nameModel->name(a));
}

void SelectForm::reportRenameListFull(int refused)
{
    const std::string text =
        refused == 1 ? std::string("The rename list holds at most 32767 files.\r"
                                   "The file was not added.")
                     : "The rename list holds at most 32767 files.\r" + std::to_string(refused) +
                           " of the chosen files were not added.";
    m_prompter.show(kListFullTitle, text, kStyleExclamationOk);
}

void SelectForm::AddIt(std::int16_t a)
{
    if (a < 0 || a >= m_nameModel->count())
        return;
    if (!ExistentOnList2(a)) {
        // A full list refuses the file and stays exactly as it was, column included.
        if (m_renModel->count() >= kMaxEntries) {
            reportRenameListFull(1);
            return;
        }
        m_renModel->append({m_nameModel->name(a)});
    }
    RedrawNumbers();
}

void SelectForm::AddToRenlist(bool ShiftDown)
{
    setBusyPointer(Qt::WaitCursor);

    const std::vector<int> chosen = chosenRows(NameList, ShiftDown);

    // Every chosen file is offered in file-list order. An offer that appends a name or finds
    // it listed rebuilds the column; one refused by a full list changes nothing. The names
    // of the file list are distinct, so no two offers of one batch clash and the rename list
    // is only asked about the names it held before the batch.
    std::vector<std::string> added;
    bool redraw = false;
    int refused = 0;
    const std::size_t room = std::size_t(kMaxEntries - m_renModel->count());
    added.reserve(std::min(chosen.size(), room));
    for (int i : chosen) {
        const std::string& name = m_nameModel->name(i);
        if (m_renModel->contains(name)) {
            redraw = true;
        } else if (added.size() < room) {
            added.push_back(name);
            redraw = true;
        } else {
            ++refused;
        }
    }
    m_renModel->append(std::move(added));
    if (redraw)
        RedrawNumbers();
    // One message for the batch, not one per refused file.
    if (refused > 0)
        reportRenameListFull(refused);

    // The entries stay whatever the check says.
    if (IncrementIsInvalid(Confere()))
        IncrementError();
    if (m_renModel->count() > 0)
        Renomear->setEnabled(true);
    restorePointer();
}

void SelectForm::EraseFromRenlist(bool ShiftDown)
{
    setBusyPointer(Qt::WaitCursor);
    const std::vector<int> rows = chosenRows(RenFiles, ShiftDown);
    if (!rows.empty()) {
        // The first visible row stays on the same entry, or on the next one left when that
        // entry went: a removal one row at a time would have scrolled the list that way.
        const int top = RenFiles->verticalScrollBar()->value();
        const int removedAbove =
            int(std::lower_bound(rows.begin(), rows.end(), top) - rows.begin());

        // Removing the chosen rows at once leaves the others in their relative order,
        // exactly as removing them one by one from the bottom does.
        m_renModel->removeRowsSorted(rows);
        RedrawNumbers();

        const int newTop = std::min(top - removedAbove, m_renModel->count() - 1);
        if (newTop > 0)
            RenFiles->scrollTo(m_renModel->index(newTop), QAbstractItemView::PositionAtTop);
    }
    if (m_renModel->count() == 0)
        Renomear->setEnabled(false);
    restorePointer();
}

void SelectForm::RedrawNumbers()
{
    // From the two texts as they stand now; the column is never recomputed on their edits.
    std::vector<double> values =
        PreviewValues(text(StNumber), text(IncrementValue), std::size_t(m_renModel->count()));
    m_numberModel->setNumbers(std::move(values), &NumberToText);
}

std::int16_t SelectForm::Confere()
{
    return LastNumber(text(StNumber), text(IncrementValue), std::size_t(m_renModel->count()));
}

void SelectForm::IncrementError()
{
    m_prompter.show(IncrementErrorTitle(), IncrementErrorText(), kStyleExclamationOk);
}

std::string SelectForm::ExtractExtension(const std::string& Value)
{
    return quillet::ExtractExtension(Value);
}

void SelectForm::emptyRenameList()
{
    m_renModel->clear();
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

} // namespace quillet
