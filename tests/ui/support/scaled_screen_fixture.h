#pragma once

#include "ui/support/main_window_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace quillet::testing {

// The main window's fixture on the screen CTest set up for this run of the executable:
// QUILLET_EXPECTED_DPR (and, where given, QUILLET_EXPECTED_LOGICAL_DPI) say what Qt must
// report, so a variant whose environment did not take effect fails instead of testing
// ratio 1 again.
class ScaledScreenTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), ratio)
            << "the environment of this variant did not reach Qt";
        if (const double dpi = fromEnvironment("QUILLET_EXPECTED_LOGICAL_DPI", 0)) {
            ASSERT_DOUBLE_EQ(screen->logicalDotsPerInchX(), dpi);
            ASSERT_DOUBLE_EQ(screen->logicalDotsPerInchY(), dpi);
        }
    }

    static double fromEnvironment(const char* name, double otherwise)
    {
        const char* value = std::getenv(name);
        return value ? std::atof(value) : otherwise;
    }

    // The device-pixel ratio of this variant.
    const double ratio = fromEnvironment("QUILLET_EXPECTED_DPR", 1.0);
};

} // namespace quillet::testing
