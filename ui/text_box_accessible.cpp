/*
 * Gives line edits an accessibility interface of their own, through which assistive technology
 * reads and edits their text. installTextBoxAccessibility() registers a factory with Qt, and the
 * factory wraps a line edit in a TextBoxAccessible when Qt wants an interface for it. The wrapper
 * stores no text, cursor or selection but asks the live widget through edit(). Ranges here run
 * from a start to an excluded end, while QLineEdit takes a start and a length, so several methods
 * convert.
 */
#include "ui/text_box_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace quillet {

namespace {

class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit TextBoxAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The result travels as void*, so each cast must first pick the right base: with several
        // bases, their addresses within the object differ.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        s.focusable = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(t);
    }

    // The text interface.
    QString text(int startOffset, int endOffset) const override
    {
        // QString::mid takes a length of -1 as "to the end", so a reversed range such as 5 to 4
        // would return the tail instead of nothing.
        if (startOffset > endOffset)
            return {};
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + edit()->selectionLength();
    }
    void addSelection(int startOffset, int endOffset) override
    {
        // A line edit holds a single selection, at index 0, so adding one replaces what was
        // selected.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }

    // An offset equal to the length is accepted, since the cursor can stand after the last
    // character. For "UNTITLED", offsets 0 to 8 all give the run 0 to 8, and 9 gives -1 for both
    // ends.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // No attributes, in one run over the whole text.
        if (offset < 0 || offset > characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // By convention offset -2 is the cursor's position.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return QAccessibleTextInterface::textAtOffset(at(offset), type, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(at(offset), type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(at(offset), type, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const QString t = edit()->text();
        // The offset just past the last character is a cursor place with no character, so it gets
        // an empty rectangle.
        if (offset < 0 || offset >= t.size())
            return {};
        const QRect inside = contents();
        const QFontMetrics metrics = edit()->fontMetrics();
        const int x = inside.left() + metrics.horizontalAdvance(t.left(offset));
        const QRect local(x, inside.top(), metrics.horizontalAdvance(t.at(offset)),
                          inside.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        if (!edit()->rect().contains(local))
            return -1;
        return edit()->cursorPositionAt(local);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The end is visited first so that the cursor finishes at the start, which is then the
        // part in view if the range is wider than the box.
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }

    // The editable text interface, through the box's own editing, so that its validator and
    // undo apply.
    void deleteText(int startOffset, int endOffset) override
    {
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->del();
    }
    void insertText(int offset, const QString& text) override
    {
        // Moving the cursor drops the selection, which insert() would otherwise replace.
        edit()->setCursorPosition(offset);
        edit()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        // insert() overwrites the selection, so selecting the range first makes this a
        // replacement.
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    int at(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    // The area the text is drawn in, in the widget's coordinates: the style's contents rectangle
    // less the box's own text margins. initFrom() does not set the line width, so it is filled in
    // by hand.
    QRect contents() const
    {
        QStyleOptionFrame option;
        option.initFrom(edit());
        option.lineWidth = edit()->hasFrame() ? 1 : 0;
        const QRect r =
            edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit());
        return r.marginsRemoved(edit()->textMargins());
    }
};

// Qt tries the class names up an object's inheritance chain, so subclasses of QLineEdit can arrive
// here too. Null leaves the object to other factories.
QAccessibleInterface* textBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLineEdit"))
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            return new TextBoxAccessible(edit);
    return nullptr;
}

} // namespace

void installTextBoxAccessibility()
{
    // The static's initialiser runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(textBoxFactory);
        return true;
    }();
    (void)installed;
}

} // namespace quillet
