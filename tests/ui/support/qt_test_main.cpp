#include <QApplication>
#include <gtest/gtest.h>

// Widget tests share one application object; they run on the offscreen platform (set by
// CTest, and defaulted here so a test binary started by hand does not need a display).
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
