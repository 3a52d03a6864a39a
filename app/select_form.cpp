#include "app/select_form.h"

#include "app/main_window_layout.h"
#include "app/release_button.h"
#include "browse/dir_list_widget.h"
#include "browse/name_list_model.h"
#include "browse/pattern_edit.h"
#include "dialogs/extension.h"
#include "platform/qt_fonts.h"
#include "platform/qt_twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>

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

} // namespace

SelectForm::SelectForm(FileSystem& fs, Prompter& prompter, std::function<void()> quit,
                       QWidget* parent)
    : QDialog(parent), m_fs(fs), m_prompter(prompter), m_quit(std::move(quit))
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

    Dir1 = new DirListWidget(m_fs, this);
    place(Dir1, MainWindowControl::Dir1);
    setBackground(Dir1, peach);

    m_nameModel = new NameListModel(this);
    NameList = new QListView(this);
    NameList->setModel(m_nameModel);
    place(NameList, MainWindowControl::NameList);
    setBackground(NameList, peach);
    NameList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    NameList->setUniformItemSizes(true);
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

    m_numberModel = new NameListModel(this);
    List1 = new QListView(this);
    List1->setModel(m_numberModel);
    place(List1, MainWindowControl::List1);
    setBackground(List1, orange);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);

    m_renModel = new NameListModel(this);
    RenFiles = new QListView(this);
    RenFiles->setModel(m_renModel);
    place(RenFiles, MainWindowControl::RenFiles);
    setBackground(RenFiles, orange);
    RenFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);

    for (QListView* list : {List1, RenFiles}) {
        // Not tab stops: they get the focus by mouse only.
        list->setFocusPolicy(Qt::ClickFocus);
        list->setUniformItemSizes(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // One scroll step per row, so the scroll position is the first visible row.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }
    NameList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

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
    fillDriveList();
    Drive1->setFocus(Qt::OtherFocusReason);
}

void SelectForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    // Drawn unscaled at the top-left corner; the grey shows where the client area is larger.
    painter.drawPixmap(0, 0, m_background);
}

void SelectForm::Cancelar_Click()
{
    if (m_extension)
        m_extension->close();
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

std::string SelectForm::text(const QLineEdit* edit) const
{
    return edit->text().toStdString();
}

void SelectForm::setBusyPointer(Qt::CursorShape shape)
{
    setCursor(shape);
}

void SelectForm::restorePointer()
{
    unsetCursor();
}

} // namespace quillet
