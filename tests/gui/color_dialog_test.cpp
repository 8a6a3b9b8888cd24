// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/color_dialog.h"

#include <gtest/gtest.h>

#include <QColorDialog>

#include "tests/gui/dialog_driver.h"

namespace vantorel {
namespace {

using test::WhenModal;

// Chooses a colour in the next colour dialog, after noting the colour it opened on.
void choose(QColor color, QColor* openedOn) {
    WhenModal([color, openedOn](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        *openedOn = dialog->currentColor();
        if (color.isValid()) {
            dialog->setCurrentColor(color);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

TEST(ColorChooser, CodesAndTheColourChosenLast) {
    ColorChooser chooser;
    QColor openedOn;
    // Each row: the colour chosen (invalid: cancelled), the code, the colour it opened on.
    const struct {
        QColor chosen;
        const char* code;
        QColor opened;
    } steps[] = {
        {QColor(0, 0, 128), "#000080", Qt::black},  // black at the first use
        {QColor(255, 255, 255), "#FFFFFF", QColor(0, 0, 128)},
        {QColor(), "", QColor(255, 255, 255)},  // cancelled: nothing, last kept
        {QColor(255, 128, 0), "#FF8000", QColor(255, 255, 255)},
        {QColor(171, 205, 239), "#ABCDEF", QColor(255, 128, 0)},
    };
    for (const auto& step : steps) {
        choose(step.chosen, &openedOn);
        EXPECT_EQ(chooser.chooseColorCode(nullptr), step.code);
        EXPECT_EQ(openedOn, step.opened) << step.code;
    }
    EXPECT_EQ(chooser.lastColor(), QColor(171, 205, 239));
}

TEST(ColorChooser, SixteenCustomColoursInRowsOfEight) {
    ColorChooser chooser;
    const QColor fixed[16] = {
        {0, 0, 0},
        {0, 128, 0},
        {240, 251, 255},
        {192, 220, 192},
        {},
        {},
        {},
        {240, 251, 255},
        {255, 255, 255},
        {192, 192, 192},
        {0, 255, 255},
        {0, 255, 0},
        {255, 255, 0},
        {0, 0, 255},
        {255, 0, 255},
        {0, 0, 128},
    };
    const auto colors = ColorChooser::customColors();
    for (int slot = 0; slot < 16; ++slot) {
        const QColor shown = QColorDialog::customColor(ColorChooser::CustomColorIndex(slot));
        EXPECT_EQ(shown, colors[static_cast<size_t>(slot)]) << slot;
        if (fixed[slot].isValid()) {
            EXPECT_EQ(shown, fixed[slot]) << slot;
        }
    }
    // Qt counts down the columns of its two rows: slot 2 (second in the top row) is index 2,
    // slot 9 (first in the bottom row) is index 1.
    EXPECT_EQ(ColorChooser::CustomColorIndex(1), 2);
    EXPECT_EQ(ColorChooser::CustomColorIndex(8), 1);
    EXPECT_EQ(ColorChooser::CustomColorIndex(15), 15);
}

}  // namespace
}  // namespace vantorel
