// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {
namespace {

// The 16 basic colours the button picture keeps to.
const QColor kBlack(0, 0, 0), kGrey(128, 128, 128), kSilver(192, 192, 192), kWhite(255, 255, 255),
    kNavy(0, 0, 128), kBlue(0, 0, 255), kTeal(0, 128, 128), kAqua(0, 255, 255), kGreen(0, 128, 0),
    kLime(0, 255, 0), kOlive(128, 128, 0), kMaroon(128, 0, 0), kYellow(255, 255, 0);

QPixmap transparentPixmap(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

// A sheet with a folded top-right corner and a few lines of text.
void drawPage(QPainter& p, const QRect& r, int fold, const QColor& lines) {
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kWhite);
    p.drawPath(sheet);
    p.setBrush(kSilver);
    p.drawPolygon(QPolygon{{r.right() - fold, r.top()},
                           {r.right() - fold, r.top() + fold},
                           {r.right(), r.top() + fold}});
    p.setPen(QPen(lines, 1));
    for (int y = r.top() + fold + 2; y < r.bottom() - 1; y += 2)
        p.drawLine(r.left() + 2, y, r.right() - 2 - ((y / 2) % 3), y);
}

}  // namespace

QPixmap ProgramIconPicture() {
    QPixmap pix = transparentPixmap(32);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Three pages, stacked from the back.
    drawPage(p, QRect(10, 1, 17, 21), 4, kSilver);
    drawPage(p, QRect(7, 3, 17, 21), 4, kSilver);
    drawPage(p, QRect(4, 5, 17, 21), 4, kGrey);

    // The globe, lower left: sea, two land masses, a meridian and the equator.
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF globe(1, 15, 15, 15);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(QColor(40, 110, 220));
    p.drawEllipse(globe);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(4, 18, 5, 4));
    p.drawEllipse(QRectF(8, 23, 5, 5));
    p.setPen(QPen(QColor(170, 210, 255), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5.5, 15, 6, 15));
    p.drawLine(QPointF(1.5, 22.5), QPointF(15.5, 22.5));

    // The computer, lower right: a monitor with a blue screen on a stand, and a keyboard.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kSilver);
    p.drawRect(QRect(17, 15, 13, 10));
    p.setBrush(kTeal);
    p.drawRect(QRect(19, 17, 9, 6));
    p.setPen(QPen(kAqua, 1));
    p.drawLine(20, 18, 24, 18);
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kGrey);
    p.drawRect(QRect(21, 26, 5, 1));
    p.setBrush(kSilver);
    p.drawRect(QRect(16, 28, 15, 3));
    return pix;
}

QPixmap BrowserButtonPicture() {
    QPixmap pix = transparentPixmap(20);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, false);
    drawPage(p, QRect(1, 0, 13, 17), 4, kNavy);

    // The lens over the lower right of the page, its rim dark, the glass pale.
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kAqua);
    p.drawEllipse(QRect(7, 6, 8, 8));
    p.setPen(QPen(kWhite, 1));
    p.drawPoint(9, 8);
    p.drawPoint(10, 8);
    p.drawPoint(9, 9);
    // The handle, down to the corner.
    p.setPen(QPen(kMaroon, 2));
    p.drawLine(15, 15, 18, 18);
    p.setPen(QPen(kOlive, 1));
    p.drawLine(14, 14, 15, 15);
    return pix;
}

}  // namespace vantorel
