// The lists laid out on a grid of their row height: every row where a list laid out row by
// row puts it, at every font, also after the font changes under a list already shown.
#include "ui/eliding_delegate.h"
#include "ui/row_list_view.h"

#include <QApplication>
#include <QFont>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <gtest/gtest.h>
#include <memory>

namespace quillet {
namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The same rows in a RowListView and in a plain QListView laid out row by row, side by side.
class RowListViewTest : public ::testing::Test
{
protected:
    RowListViewTest()
    {
        QStringList names;
        for (int i = 0; i < 500; ++i)
            names << QStringLiteral("IMG_%1 with a longer name here and there.JPG")
                         .arg(i)
                         .left(8 + (i * 7) % 30);
        m_model.setStringList(names);
        for (QListView* view : {static_cast<QListView*>(&m_grid), &m_plain}) {
            view->setUniformItemSizes(true);
            view->setItemDelegate(new ElidingDelegate(view));
            view->setModel(&m_model);
            view->resize(220, 160);
        }
    }

    void setFont(const QFont& font)
    {
        m_grid.setFont(font);
        m_plain.setFont(font);
        m_grid.show();
        m_plain.show();
        settle();
    }

    void expectSameRows()
    {
        ASSERT_GT(m_plain.visualRect(m_model.index(1)).height(), 0);
        for (const int row : {0, 1, 2, 250, 499}) {
            SCOPED_TRACE(row);
            const QModelIndex index = m_model.index(row);
            m_grid.scrollTo(index);
            m_plain.scrollTo(index);
            settle();
            const QRect rect = m_plain.visualRect(index);
            EXPECT_EQ(m_grid.visualRect(index), rect);
            EXPECT_EQ(m_grid.indexAt(rect.center()), index);
            EXPECT_EQ(m_grid.verticalScrollBar()->value(), m_plain.verticalScrollBar()->value());
        }
        EXPECT_EQ(m_grid.verticalScrollBar()->maximum(), m_plain.verticalScrollBar()->maximum());
        // The rows are placed by the grid, not one by one.
        EXPECT_EQ(m_grid.gridSize().height(), m_plain.visualRect(m_model.index(0)).height());
    }

    QStringListModel m_model;
    RowListView m_grid;
    QListView m_plain;
};

TEST_F(RowListViewTest, RowsSitWhereARowByRowLayoutPutsThemAtEveryFont)
{
    for (const int points : {6, 9, 14, 24}) {
        SCOPED_TRACE(points);
        QFont font = QApplication::font();
        font.setPointSize(points);
        setFont(font);
        expectSameRows();
    }
}

TEST_F(RowListViewTest, TheGridFollowsTheRowsWhenTheyChange)
{
    setFont(QApplication::font());
    expectSameRows();
    // No rows, then rows again: nothing to measure in between.
    const QStringList names = m_model.stringList();
    m_model.setStringList({});
    settle();
    EXPECT_FALSE(m_grid.indexAt(QPoint(5, 5)).isValid());
    m_model.setStringList(names);
    QFont larger = QApplication::font();
    larger.setPointSize(larger.pointSize() * 2);
    setFont(larger);
    expectSameRows();
}

} // namespace
} // namespace quillet
