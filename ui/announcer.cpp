/*
 * Speaks messages through assistive technology by way of an unseen widget. The first Announcer
 * built registers a factory, from which Qt gets an interface reporting the widget's current text
 * as its name. announce() replaces that text, then shows the widget again.
 */
#include "ui/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace quillet {

namespace {

class AnnouncerAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcer*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* announcerFactory(const QString& className, QObject* object)
{
    // The meta-object's class name includes the namespace; null leaves other objects to Qt's
    // remaining factories.
    if (className == QLatin1String("quillet::Announcer") && object && object->isWidgetType())
        return new AnnouncerAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    // A local static initialises once, so later Announcers don't register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(announcerFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString& text)
{
    // Set before the events below, since the interface reads it when queried.
    m_text = text;
    // Hidden and shown again: each announcement is a notification coming into view, also
    // when its text is the one before.
    hide();
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    show();
}

} // namespace quillet
