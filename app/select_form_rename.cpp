// The rename run: the RENAME button, the extension dialog's confirm and RenameIt.
#include "app/app_state.h"
#include "app/select_form.h"
#include "browse/name_list_model.h"
#include "dialogs/extension.h"
#include "platform/prompter.h"
#include "rename/rename_run.h"
#include "rename/target_names.h"

#include <QLineEdit>
#include <QPushButton>
#include <cstring>

namespace quillet {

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
    RenameDone = true;

    bool rename = true;
    if (ReadNumber(text(IncrementValue)) < 0 && IncrementIsInvalid(Confere())) {
        IncrementError();
        rename = false;
    }
    if (rename) {
        setBusyPointer(Qt::BusyCursor);
        try {
            RenameIt();
        } catch (const UnhandledFileFailure& failure) {
            // A failure the program has no message for: the platform's own text, then the
            // window goes back to normal. The lists are not read again, so they still show
            // what was there before the run.
            restorePointer();
            if (m_extension)
                m_extension->unload();
            reportSystemFailure(failure.error);
            return;
        }
        restorePointer();
    }
    if (m_extension)
        m_extension->unload();
    if (RenameDone)
        ReadDirectory();
}

void SelectForm::RenameIt()
{
    RenameJob job;
    job.directory = m_fileListDir;
    job.rows = m_renModel->names();
    job.prefix = text(FinalPreffix);
    job.startText = text(StNumber);
    job.incrementText = text(IncrementValue);

    // The extension rule is read from the open dialog for every row.
    const RenameOutcome outcome = RunRename(m_fs, job, [this]() -> std::string {
        return m_extension ? m_extension->changeString() : std::string(kKeepExtension);
    });
    if (!outcome.failed)
        return;

    m_pendingError = outcome.error;
    const std::int16_t answer = FileError();
    RenameDone = false;
    if (answer == kFileErrorShown)
        return;
    throw UnhandledFileFailure{m_pendingError};
}

std::int16_t SelectForm::FileError()
{
    return quillet::FileError(m_pendingError, m_prompter);
}

void SelectForm::reportSystemFailure(const PendingError& error)
{
    std::string message = error.sysErrno != 0 ? std::strerror(error.sysErrno) : "Unknown error";
    message += ".";
    if (!error.name.empty())
        message += "\r\r" + error.name;
    m_prompter.show(windowTitle().toStdString(), message, kStyleExclamationOk);
}

} // namespace quillet
