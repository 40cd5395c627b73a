#include "builder/SortPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap draw(bool descending, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(7 * unit));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x30, 0x60));
    const QRectF top(0, 0, 8 * unit, 8 * unit);
    const QRectF bottom(0, 8 * unit, 8 * unit, 8 * unit);
    p.drawText(top, Qt::AlignCenter, descending ? QStringLiteral("Z") : QStringLiteral("A"));
    p.drawText(bottom, Qt::AlignCenter, descending ? QStringLiteral("A") : QStringLiteral("Z"));

    // The arrow points down the way the order runs from first to last row.
    p.setPen(QPen(QColor(0x1c, 0x6d, 0x2c), 1.6 * unit, Qt::SolidLine, Qt::RoundCap));
    const qreal x = 12 * unit;
    p.drawLine(QPointF(x, 2 * unit), QPointF(x, 13 * unit));
    QPainterPath head;
    head.moveTo(x - 3 * unit, 10.5 * unit);
    head.lineTo(x, 14.5 * unit);
    head.lineTo(x + 3 * unit, 10.5 * unit);
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    return pixmap;
}

} // namespace

QIcon sortPicture(bool descending)
{
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(draw(descending, size));
    return icon;
}
