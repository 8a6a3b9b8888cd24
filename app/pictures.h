// SPDX-License-Identifier: GPL-2.0-or-later
// The program's two pictures, drawn in code.
#pragma once

#include <QPixmap>

namespace vantorel {

// 32 x 32: stacked pages with a globe and a computer.
QPixmap ProgramIconPicture();

// BITBTN4_BITMAP, 20 x 20 in the 16 basic colours: a magnifying glass over a page.
QPixmap BrowserButtonPicture();

}  // namespace vantorel
