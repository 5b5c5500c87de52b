/*
 * Draws the program's pictures with QPainter. An image number is first turned into a drawing
 * function, which then paints on a transparent pixmap through a painter scaled from the 16-unit
 * grid; an icon collects several such pixmaps of different sizes. The public methods only combine
 * these helpers. Nothing is cached, so each call draws afresh, and as QPixmap is used, the
 * QGuiApplication must exist before the first call.
 */
#include "desktop/app_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ferrybox {
namespace {

// Every picture is drawn on a 16 x 16 grid and scaled, so all sizes show the same shapes.
using Draw = void (*)(QPainter&);

void drawEnvelope(QPainter& p, const QRectF& box) {
    p.setPen(QPen(QColor(0x2a, 0x5d, 0xa8), 1.0));
    p.setBrush(QColor(0xf4, 0xf7, 0xfc));
    p.drawRoundedRect(box, 1.0, 1.0);
    QPainterPath flap;
    flap.moveTo(box.left() + 0.5, box.top() + 0.5);
    flap.lineTo(box.center().x(), box.top() + box.height() * 0.6);
    flap.lineTo(box.right() - 0.5, box.top() + 0.5);
    // The flap is an open path, and a brush would fill the triangle between its two ends.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

// The outline runs clockwise from the tip. The head takes the upper half of the box and the shaft
// 0.36 of its width, so a box 7 wide gets a shaft of 2.52.
void drawUpArrow(QPainter& p, const QRectF& box) {
    QPainterPath arrow;
    double mid = box.center().x();
    double shaft = box.width() * 0.18;
    arrow.moveTo(mid, box.top());
    arrow.lineTo(box.right(), box.top() + box.height() * 0.5);
    arrow.lineTo(mid + shaft, box.top() + box.height() * 0.5);
    arrow.lineTo(mid + shaft, box.bottom());
    arrow.lineTo(mid - shaft, box.bottom());
    arrow.lineTo(mid - shaft, box.top() + box.height() * 0.5);
    arrow.lineTo(box.left(), box.top() + box.height() * 0.5);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1e, 0x6b, 0x25), 0.8));
    p.setBrush(QColor(0x3c, 0xb0, 0x46));
    p.drawPath(arrow);
}

// The tab's steps of 2 and 3.5 are grid units, not shares of the height, so the box has to be
// higher than 3.5.
void drawFolder(QPainter& p, const QRectF& box) {
    p.setPen(QPen(QColor(0x9a, 0x6b, 0x0c), 0.8));
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    QPainterPath folder;
    folder.moveTo(box.left(), box.top() + 2);
    folder.lineTo(box.left() + box.width() * 0.4, box.top() + 2);
    folder.lineTo(box.left() + box.width() * 0.5, box.top() + 3.5);
    folder.lineTo(box.right(), box.top() + 3.5);
    folder.lineTo(box.right(), box.bottom());
    folder.lineTo(box.left(), box.bottom());
    folder.closeSubpath();
    p.drawPath(folder);
}

void drawFtp(QPainter& p) {
    drawFolder(p, QRectF(0.5, 4.5, 12, 10.5));
    // Drawn second, so that the arrow lies over the folder's upper right corner.
    drawUpArrow(p, QRectF(8.5, 0.5, 7, 10));
}

void drawEmail(QPainter& p) { drawEnvelope(p, QRectF(0.5, 3.5, 15, 10)); }

void drawBoth(QPainter& p) {
    drawEnvelope(p, QRectF(0.5, 6.5, 11, 8));
    drawUpArrow(p, QRectF(8.5, 0.5, 7, 10));
}

void drawExit(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QPen white(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap);
    p.setPen(white);
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
    // 120 and sweeping 300 degrees ends at 60, which leaves a gap of 60 degrees at the top for the
    // upright line.
    p.drawArc(QRectF(4.2, 4.6, 7.6, 7.6), 120 * 16, 300 * 16);
    p.drawLine(QPointF(8, 3.6), QPointF(8, 8));
}

void drawAbout(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x24, 0x6e, 0xc9));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.3, 2, 2));
    p.drawRoundedRect(QRectF(7.1, 6.6, 1.8, 6.2), 0.6, 0.6);
}

void drawSettings(QPainter& p) {
    p.setPen(QPen(QColor(0x45, 0x4d, 0x57), 0.8));
    p.setBrush(QColor(0x8a, 0x95, 0xa3));
    QPainterPath gear;
    const QPointF centre(8, 8);
    const int teeth = 8;
    // Sixteen points, 22.5 degrees apart, lie in turn on radius 7.2 (even i) and 5.4 (odd i),
    // which gives eight pointed teeth.
    for (int i = 0; i < teeth * 2; ++i) {
        double angle = (i * M_PI) / teeth;
        double radius = (i % 2 == 0) ? 7.2 : 5.4;
        QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0) {
            gear.moveTo(point);
        } else {
            gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 2.3, 2.3);
    // With the odd-even rule the inner circle becomes a hole that shows the background.
    gear.setFillRule(Qt::OddEvenFill);
    p.drawPath(gear);
}

void drawGeneral(QPainter& p) {
    p.setPen(QPen(QColor(0x55, 0x5f, 0x6b), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (double y : {3.5, 8.0, 12.5}) p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    p.setPen(QPen(QColor(0x22, 0x52, 0x8e), 0.8));
    p.setBrush(QColor(0x5b, 0x9b, 0xe6));
    const double knobs[] = {10.5, 4.5, 8.5};
    // The same heights as the lines drawn above: change both lists together, or the knobs leave
    // their lines.
    const double rows[] = {3.5, 8.0, 12.5};
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(knobs[i], rows[i]), 2.0, 2.0);
}

// A written page: the send log.
void drawLog(QPainter& p) {
    p.setPen(QPen(QColor(0x6b, 0x6b, 0x6b), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 0.5, 11, 15));
    p.setPen(QPen(QColor(0x2a, 0x5d, 0xa8), 0.9));
    for (double y : {3.5, 6.0, 8.5, 11.0, 13.0}) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
}

// A number outside the enumeration gives nullptr, which render answers with an empty transparent
// pixmap.
Draw drawingFor(int index) {
    switch (index) {
        case AppIcons::Ftp:
            return drawFtp;
        case AppIcons::GeneralSettings:
            return drawGeneral;
        case AppIcons::Exit:
            return drawExit;
        case AppIcons::About:
            return drawAbout;
        case AppIcons::Settings:
            return drawSettings;
        case AppIcons::Email:
            return drawEmail;
        case AppIcons::FtpAndEmail:
            return drawBoth;
        case AppIcons::Log:
            return drawLog;
        default:
            return nullptr;
    }
}

QPixmap render(Draw draw, int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so it is cleared even when there is nothing to draw.
    pixmap.fill(Qt::transparent);
    if (draw == nullptr) return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale along with the shapes: at size 32 the factor is 2, and a pen of 0.8 comes
    // out 1.6 pixels wide.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

// A ferry carrying a document over the waves.
void drawProgram(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x8b, 0xd9));
    p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 0.4));
    p.drawRect(QRectF(6.3, 2.2, 4.4, 5.6));
    p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 0.5));
    for (double y : {3.8, 5.0, 6.2}) p.drawLine(QPointF(7.1, y), QPointF(9.9, y));
    QPainterPath hull;
    hull.moveTo(1.5, 8.3);
    hull.lineTo(14.5, 8.3);
    hull.lineTo(12.6, 12.0);
    hull.lineTo(3.4, 12.0);
    hull.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd8, 0x3a, 0x2e));
    p.drawPath(hull);
    p.setBrush(QColor(0x1d, 0x3b, 0x66));
    p.drawRect(QRectF(2.6, 10.2, 10.8, 1.8));
    QPen wave(QColor(0xe8, 0xf3, 0xff), 0.9, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    QPainterPath waves;
    waves.moveTo(1.0, 13.8);
    // x takes the values 1, 3, up to 13. Each of the seven steps adds a crest (control point at
    // 12.8) and a trough (14.8), and the last one ends at x = 15.
    for (double x = 1.0; x < 15.0; x += 2.0) {
        waves.quadTo(x + 0.5, 12.8, x + 1.0, 13.8);
        waves.quadTo(x + 1.5, 14.8, x + 2.0, 13.8);
    }
    p.drawPath(waves);
}

// A red disc with an exclamation mark in the lower right corner, over whatever lies beneath:
// the tray icon wears it while a channel keeps failing.
void drawFailureMark(QPainter& p) {
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(QColor(0xd3, 0x1f, 0x1f));
    p.drawEllipse(QRectF(7.2, 7.2, 8.4, 8.4));
    QPen mark(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(mark);
    p.drawLine(QPointF(11.4, 9.2), QPointF(11.4, 12.0));
    p.drawPoint(QPointF(11.4, 13.9));
}

// The mark has to come second, since the program picture's opaque background would cover it.
void drawFailingProgram(QPainter& p) {
    drawProgram(p);
    drawFailureMark(p);
}

QIcon iconFrom(Draw draw) {
    QIcon icon;
    // Each size is drawn on its own instead of being scaled from one bitmap, which keeps thin
    // lines clear; QIcon picks the pixmap that suits the size asked for.
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(render(draw, size));
    return icon;
}

}  // namespace

QIcon AppIcons::image(int index) { return iconFrom(drawingFor(index)); }

QPixmap AppIcons::imagePixmap(int index, int size) { return render(drawingFor(index), size); }

QIcon AppIcons::programIcon() { return iconFrom(drawProgram); }

QPixmap AppIcons::programPixmap(int size) { return render(drawProgram, size); }

QIcon AppIcons::failingProgramIcon() { return iconFrom(drawFailingProgram); }

QPixmap AppIcons::failingProgramPixmap(int size) { return render(drawFailingProgram, size); }

int AppIcons::imageForDeliveryType(std::optional<DeliveryType> type) {
    switch (type.value_or(DeliveryType::FtpAndEmail)) {
        case DeliveryType::Email:
            return Email;
        case DeliveryType::Ftp:
            return Ftp;
        // Leaves the switch for the common return, so a value outside the enumeration would get
        // this picture too.
        case DeliveryType::FtpAndEmail:
            break;
    }
    return FtpAndEmail;
}

}  // namespace ferrybox
