/*
 * Paints the dialogs' icons and emblem with QPainter on transparent pixmaps made by canvas. The
 * shapes use fixed coordinates for their canvas, 24 pixels square or 32 for the emblem, so
 * changing kSize alone would not scale them.
 */
#include "dialogs/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace dialogs::pictures {

namespace {

constexpr int kSize = 24;

QPixmap canvas(int size = kSize)
{
    QPixmap p(size, size);
    // A new QPixmap holds undefined pixels, so it is cleared before painting.
    p.fill(Qt::transparent);
    return p;
}

// The down arrow is the up arrow with y mirrored as 24 - y: the tip goes from 3 to 21, the
// shoulders from 13 to 11.
QIcon arrow(bool up)
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1));
    g.setBrush(QColor(0x3a, 0x7b, 0xd5));
    QPolygonF head;
    if (up)
        head << QPointF(12, 3) << QPointF(21, 13) << QPointF(15, 13) << QPointF(15, 21) << QPointF(9, 21)
             << QPointF(9, 13) << QPointF(3, 13);
    else
        head << QPointF(12, 21) << QPointF(21, 11) << QPointF(15, 11) << QPointF(15, 3) << QPointF(9, 3)
             << QPointF(9, 11) << QPointF(3, 11);
    g.drawPolygon(head);
    return QIcon(p);
}

} // namespace

QIcon moveUp()
{
    return arrow(true);
}

QIcon moveDown()
{
    return arrow(false);
}

QIcon removeField()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xc0, 0x22, 0x22), 4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(6, 6), QPointF(18, 18));
    g.drawLine(QPointF(18, 6), QPointF(6, 18));
    return QIcon(p);
}

QIcon editField()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A pencil lying across the square.
    g.translate(12, 12);
    // With the origin at the centre, the turn points the tip, drawn at x 10, to the upper right.
    g.rotate(-45);
    g.setPen(QPen(QColor(0x5a, 0x45, 0x10), 1));
    g.setBrush(QColor(0xf2, 0xc1, 0x3c));
    g.drawRect(QRectF(-7, -3, 12, 6));
    g.setBrush(QColor(0xe8, 0x9a, 0x9a));
    g.drawRect(QRectF(-10, -3, 3, 6));
    QPolygonF tip;
    tip << QPointF(5, -3) << QPointF(10, 0) << QPointF(5, 3);
    g.setBrush(QColor(0xf5, 0xe3, 0xc0));
    g.drawPolygon(tip);
    return QIcon(p);
}

QPixmap calculator()
{
    QPixmap p = canvas(32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    g.setBrush(QColor(0x6d, 0x7b, 0x8c));
    // Half-pixel edges let the one-pixel outline cover whole pixels instead of blurring over two.
    g.drawRoundedRect(QRectF(5.5, 1.5, 21, 29), 3, 3);
    g.setBrush(QColor(0xd8, 0xf0, 0xd0));
    g.drawRect(QRectF(8.5, 4.5, 15, 6));
    g.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            g.setBrush(row == 2 && col == 2 ? QColor(0xe0, 0x7a, 0x2e) : QColor(0xf0, 0xf0, 0xf0));
            // Keys start at x 9, 14, 19 and y 14, 19, 24, so the last ends at 23 by 27.5, inside
            // the body.
            g.drawRect(QRectF(9 + col * 5, 14 + row * 5, 4, 3.5));
        }
    }
    return p;
}

} // namespace dialogs::pictures
