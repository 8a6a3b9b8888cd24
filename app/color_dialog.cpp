// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/color_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QPalette>

#include "settings/color_presets.h"

namespace vantorel {

int ColorChooser::CustomColorIndex(int slot) { return (slot % 8) * 2 + slot / 8; }

std::array<QColor, 16> ColorChooser::customColors() {
    const QPalette palette = QApplication::palette();
    return {
        QColor(0, 0, 0),
        QColor(0, 128, 0),
        QColor(240, 251, 255),
        QColor(192, 220, 192),
        // The desktop, button faces and inactive window captions, from the desktop's colours.
        palette.color(QPalette::Active, QPalette::Highlight),
        palette.color(QPalette::Active, QPalette::Button),
        palette.color(QPalette::Inactive, QPalette::Window),
        QColor(240, 251, 255),
        QColor(255, 255, 255),
        QColor(192, 192, 192),
        QColor(0, 255, 255),
        QColor(0, 255, 0),
        QColor(255, 255, 0),
        QColor(0, 0, 255),
        QColor(255, 0, 255),
        QColor(0, 0, 128),
    };
}

ColorChooser::ColorChooser() {
    const auto colors = customColors();
    // Slots run along two rows of eight, as the dialog shows them; Qt numbers its custom
    // colours down the columns.
    for (int slot = 0; slot < static_cast<int>(colors.size()); ++slot)
        QColorDialog::setCustomColor(CustomColorIndex(slot), colors[static_cast<size_t>(slot)]);
}

std::string ColorChooser::chooseColorCode(QWidget* owner) {
    QColorDialog dialog(last_, owner);
    // Qt's own dialog always shows the custom colours; a desktop's native one may not.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid()) return {};
    last_ = chosen;
    return ColorCode(chosen.red(), chosen.green(), chosen.blue());
}

}  // namespace vantorel
