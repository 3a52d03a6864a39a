#pragma once

#include <QListView>

namespace quillet {

// A list view whose rows are all as high as its last one, as Qt's uniform item sizes assume,
// laid out on a grid of that height. The layout then places the rows without asking for the
// size of each one: after a change of directory it places tens of thousands of them, and the
// user waits for that. The grid follows the rows at every layout (a new font, a new scale).
// It is one pixel wide: its delegate must give rows no width of their own (ElidingDelegate),
// and the list must not scroll sideways, as the window's lists do not.
class RowListView : public QListView
{
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    void doItemsLayout() override;
};

} // namespace quillet
