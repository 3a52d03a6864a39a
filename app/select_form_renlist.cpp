// The rename list and its number column.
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

namespace quillet {

namespace {

const char* const kListFullTitle = "RENAME LIST FULL";

} // namespace

std::vector<int> SelectForm::selectedRows(QListView* view) const
{
    std::vector<int> rows;
    const QModelIndexList picked = view->selectionModel()->selectedIndexes();
    rows.reserve(std::size_t(picked.size()));
    for (const QModelIndex& index : picked)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool SelectForm::ExistentOnList2(std::int16_t a)
{
    return m_renSet.count(m_nameModel->name(a)) != 0;
}

void SelectForm::AddIt(std::int16_t a)
{
    if (!ExistentOnList2(a)) {
        if (m_renModel->count() >= kMaxEntries) {
            m_prompter.show(kListFullTitle,
                            "The rename list holds at most 32767 files; no more can be added.",
                            kStyleExclamationOk);
        } else {
            m_renSet.insert(m_nameModel->name(a));
            m_renModel->append({m_nameModel->name(a)});
        }
    }
    RedrawNumbers();
}

void SelectForm::AddToRenlist(bool ShiftDown)
{
    setBusyPointer(Qt::WaitCursor);

    // Every chosen file, in file-list order, is offered to the list; one rebuild of the
    // number column at the end shows the same as a rebuild after every offer, since nothing
    // is drawn while the batch runs.
    std::vector<int> chosen;
    if (ShiftDown) {
        chosen.resize(std::size_t(m_nameModel->count()));
        for (int i = 0; i < m_nameModel->count(); ++i)
            chosen[std::size_t(i)] = i;
    } else {
        chosen = selectedRows(NameList);
    }

    std::vector<std::string> added;
    bool refused = false;
    for (int i : chosen) {
        const std::string& name = m_nameModel->name(i);
        if (m_renSet.count(name))
            continue;
        if (m_renModel->count() + int(added.size()) >= kMaxEntries) {
            refused = true;
            break;
        }
        m_renSet.insert(name);
        added.push_back(name);
    }
    m_renModel->append(std::move(added));
    if (!chosen.empty())
        RedrawNumbers();
    if (refused) {
        m_prompter.show(kListFullTitle,
                        "The rename list holds at most 32767 files; the files beyond that "
                        "were not added.",
                        kStyleExclamationOk);
    }

    if (IncrementIsInvalid(Confere()))
        IncrementError();
    if (m_renModel->count() > 0)
        Renomear->setEnabled(true);
    restorePointer();
}

void SelectForm::EraseFromRenlist(bool ShiftDown)
{
    setBusyPointer(Qt::WaitCursor);
    std::vector<int> rows;
    if (ShiftDown) {
        rows.resize(std::size_t(m_renModel->count()));
        for (int i = 0; i < m_renModel->count(); ++i)
            rows[std::size_t(i)] = i;
    } else {
        rows = selectedRows(RenFiles);
    }
    // Removing all chosen rows at once leaves the others in their relative order, exactly
    // as removing them one by one from the bottom does.
    for (int r : rows)
        m_renSet.erase(m_renModel->name(r));
    m_renModel->removeRowsSorted(rows);
    if (!rows.empty())
        RedrawNumbers();
    if (m_renModel->count() == 0)
        Renomear->setEnabled(false);
    restorePointer();
}

void SelectForm::RedrawNumbers()
{
    m_numberModel->setNames(
        PreviewNumbers(text(StNumber), text(IncrementValue), std::size_t(m_renModel->count())));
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
    m_renSet.clear();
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

// With one scroll step per row, a list's scroll position is its first visible row; setting
// it scrolls the other list without raising a click there.
void SelectForm::RenFiles_Click()
{
    List1->verticalScrollBar()->setValue(RenFiles->verticalScrollBar()->value());
}

void SelectForm::List1_Click()
{
    RenFiles->verticalScrollBar()->setValue(List1->verticalScrollBar()->value());
}

} // namespace quillet
