#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace quillet {

// The drive list's rows. A change of the mount table (a stick, a share, another program's
// mounts under /tmp) touches the list while the user looks at one drive of it: the rows follow
// without the combo box hearing of a change of its current row, which it would announce to
// assistive technology as a new selection and name each time, and a screen reader falls
// behind the keys when mounts come and go quickly.
class DriveListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QStringList& names() const { return m_names; }
    // Shows `names`. Rows still there keep their place in the combo box's eyes (its current
    // row is moved with its drive, as a change of layout, which the combo box does not
    // announce); rows gone are dropped and new rows come in where `names` has them.
    void setNames(const QStringList& names);

private:
    QStringList m_names;
};

} // namespace quillet
