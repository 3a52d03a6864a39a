// The status line: every control explains itself when it gets the focus or the mouse moves
// over it.
#include "app/release_button_widget.h"
#include "app/rodape_text.h"
#include "app/select_form.h"
#include "browse/dir_list_widget.h"
#include "browse/pattern_edit_widget.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace quillet {

void SelectForm::ImprimaRodape(std::int16_t Index)
{
    Rodape->setText(QString::fromStdString(RodapeText(Index)));
    // Left, top and width stay; the height follows the lines the text wraps onto, and never
    // goes below the one line the label has when the window opens.
    const int oneLine = Rodape->fontMetrics().lineSpacing();
    Rodape->resize(Rodape->width(), std::max(oneLine, Rodape->heightForWidth(Rodape->width())));
}

namespace {

struct HelpEntry
{
    const char* control;
    std::int16_t index;
    bool onFocus;
    bool onMouseMove;
};

// Which control shows which text on which event. The drive list says nothing under the
// mouse, the number column nothing on the focus.
const HelpEntry kHelp[] = {
    {"Drive1", 1, true, false},   {"Dir1", 2, true, true},
    {"NameList", 3, true, true},  {"Cancelar", 4, true, true},
    {"FiltSt", 5, true, true},    {"FinalPreffix", 6, true, true},
    {"StNumber", 7, true, true},  {"IncrementValue", 8, true, true},
    {"Accept", 9, true, true},    {"Desmarcar", 10, true, true},
    {"List1", 11, false, true},   {"RenFiles", 12, true, true},
    {"Renomear", 13, true, true},
};

} // namespace

void SelectForm::installHelp()
{
    for (const HelpEntry& entry : kHelp) {
        auto* w = findChild<QWidget*>(QString::fromLatin1(entry.control));
        if (!w)
            continue;
        w->setProperty("helpIndex", int(entry.index));
        w->setProperty("helpOnFocus", entry.onFocus);
        w->setProperty("helpOnMouseMove", entry.onMouseMove);
        w->installEventFilter(this);
        if (entry.onMouseMove) {
            // Mouse moves arrive without a button held only with tracking on; for the item
            // views they arrive at the viewport.
            w->setMouseTracking(true);
            if (auto* view = qobject_cast<QAbstractScrollArea*>(w)) {
                view->viewport()->setMouseTracking(true);
                view->viewport()->setProperty("helpIndex", int(entry.index));
                view->viewport()->setProperty("helpOnMouseMove", true);
                view->viewport()->installEventFilter(this);
            }
        }
    }
    Rodape->installEventFilter(this);
}

bool SelectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Rodape) {
        if (event->type() == QEvent::MouseButtonPress)
            ImprimaRodape(14);
        return QDialog::eventFilter(watched, event);
    }
    const QVariant index = watched->property("helpIndex");
    // A disabled control receives no mouse events, so it shows nothing either.
    if (index.isValid() && static_cast<QWidget*>(watched)->isEnabled()) {
        if (event->type() == QEvent::FocusIn && watched->property("helpOnFocus").toBool())
            ImprimaRodape(std::int16_t(index.toInt()));
        else if (event->type() == QEvent::MouseMove &&
                 watched->property("helpOnMouseMove").toBool())
            ImprimaRodape(std::int16_t(index.toInt()));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillet
