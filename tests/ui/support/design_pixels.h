#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace quillet::testing {

// The main window's controls where the design puts them, in pixels of the 96-dpi design (the
// form's twips over 15), typed out here as the tests' own account of the design rather than
// read from the program's table.
struct DesignControl
{
    const char* name;
    QRect pixels;
};

inline constexpr DesignControl kMainWindowDesign[] = {
    {"driveList", {24, 72, 185, 21}},        {"directoryList", {24, 96, 185, 137}},
    {"fileList", {24, 232, 185, 147}},       {"patternBox", {264, 64, 105, 19}},
    {"prefixBox", {248, 136, 121, 19}},      {"startBox", {248, 176, 121, 19}},
    {"incrementBox", {248, 216, 121, 19}},   {"selectButton", {224, 248, 161, 25}},
    {"unselectButton", {224, 272, 161, 25}}, {"renameButton", {224, 304, 161, 49}},
    {"quitButton", {224, 360, 161, 25}},     {"numberList", {400, 88, 57, 277}},
    {"renameListView", {464, 88, 153, 277}}, {"statusLine", {16, 392, 610, 13}},
};

inline int luma(QRgb c)
{
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

// Behind each control of the background lies a darker panel of exactly its size: the line
// just inside each edge is dark, the line just outside it (where no other control is) is
// clearly lighter. `at` gives a control's rectangle in `image`'s pixels.
inline void expectDarkPanelsUnderControls(const QImage& image,
                                          const std::function<QRect(const QRect&)>& at)
{
    auto underControl = [&](QPoint p) {
        return std::any_of(std::begin(kMainWindowDesign), std::end(kMainWindowDesign),
                           [&](const DesignControl& c) { return at(c.pixels).contains(p); });
    };
    auto median = [](std::vector<int> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    for (const DesignControl& c : kMainWindowDesign) {
        const QRect r = at(c.pixels);
        struct Side
        {
            const char* name;
            QPoint from, step, outward;
            int length;
        };
        const Side sides[] = {
            {"top", r.topLeft(), {1, 0}, {0, -1}, r.width()},
            {"bottom", r.bottomLeft(), {1, 0}, {0, 1}, r.width()},
            {"left", r.topLeft(), {0, 1}, {-1, 0}, r.height()},
            {"right", r.topRight(), {0, 1}, {1, 0}, r.height()},
        };
        for (const Side& s : sides) {
            std::vector<int> inside, outside;
            for (int i = 0; i < s.length; ++i) {
                const QPoint edge = s.from + s.step * i;
                inside.push_back(luma(image.pixel(edge)));
                const QPoint out = edge + s.outward;
                if (image.rect().contains(out) && !underControl(out))
                    outside.push_back(luma(image.pixel(out)));
            }
            EXPECT_LT(median(inside), 125) << c.name << " " << s.name << " edge is not dark";
            if (outside.size() < 4)
                continue;
            EXPECT_GT(median(outside) - median(inside), 35)
                << c.name << ": the panel reaches beyond the " << s.name << " edge";
        }
    }
}

} // namespace quillet::testing
