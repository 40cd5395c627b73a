#pragma once

#include <QWidget>
#include <cmath>

namespace forms {

// Lengths in twips, 1440 to the inch, as the window's layout and the grids'
// column widths are given: pixels = twips x dpi / 1440. Across and down use
// the widget's own logical dpi, which differ on some screens.
struct Twips {
    static constexpr int perInch = 1440;

    static int toPixels(double twips, double dpi) { return int(std::lround(twips * dpi / perInch)); }
    static double fromPixels(double pixels, double dpi) { return pixels * perInch / dpi; }

    static int toPixelsX(const QWidget* w, double twips) { return toPixels(twips, w->logicalDpiX()); }
    static int toPixelsY(const QWidget* w, double twips) { return toPixels(twips, w->logicalDpiY()); }
    static double fromPixelsX(const QWidget* w, double pixels) { return fromPixels(pixels, w->logicalDpiX()); }
    static double fromPixelsY(const QWidget* w, double pixels) { return fromPixels(pixels, w->logicalDpiY()); }
};

} // namespace forms
