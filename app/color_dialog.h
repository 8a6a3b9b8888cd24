// SPDX-License-Identifier: GPL-2.0-or-later
// The colour choice behind ChooseColorCode: one chooser for the whole run, which remembers
// the colour chosen last and fills the colour dialog's sixteen custom colours.
#pragma once

#include <QColor>
#include <array>
#include <string>

class QWidget;

namespace vantorel {

class ColorChooser {
public:
    // Sets the colour dialog's custom colours (they are shared by the whole application).
    ColorChooser();

    // Shows the colour dialog modally over owner, on the colour chosen last (black at first).
    // "#RRGGBB" in upper case, or empty when cancelled (the last colour is then kept).
    std::string chooseColorCode(QWidget* owner);

    QColor lastColor() const { return last_; }

    // The sixteen custom colours, slot 1 first. Slots 5 to 7 follow the desktop's palette.
    static std::array<QColor, 16> customColors();
    // The index QColorDialog gives the custom colour shown at a 0-based slot.
    static int CustomColorIndex(int slot);

private:
    QColor last_ = Qt::black;
};

}  // namespace vantorel
