// Draws the program's own pictures (the rest come from the Tango icon theme,
// see resources/README). Run once by hand after a change:
//   cmake --build build --target draw_pictures && QT_QPA_PLATFORM=offscreen build/bin/draw_pictures resources/pictures
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// A new QImage holds uninitialised pixels, so the fill is needed: whatever the shapes leave
// uncovered must stay see-through in the saved PNG.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Render hints belong to the painter, not to the image, so each picture calls this on its own
// painter before drawing.
void antialias(QPainter& p) { p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing); }

QImage shieldOk() {
    QImage image = canvas(64, 64);
    QPainter p(&image);
    antialias(p);
    // The outline runs clockwise from the top point and is mirrored about x = 32: the two x values
    // of a pair add up to 64, as in 58 and 6, or 42 and 22. Move a control point on one side and
    // its partner must move too.
    QPainterPath shield;
    shield.moveTo(32, 4);
    shield.cubicTo(42, 10, 50, 11, 58, 11);
    shield.cubicTo(58, 36, 50, 52, 32, 61);
    shield.cubicTo(14, 52, 6, 36, 6, 11);
    shield.cubicTo(14, 11, 22, 10, 32, 4);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor(0x73, 0xd2, 0x16));
    fill.setColorAt(1, QColor(0x34, 0x65, 0x04));
    p.setPen(QPen(QColor(0x2a, 0x50, 0x03), 2.5));
    p.setBrush(fill);
    p.drawPath(shield);
    QPen tick(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(19, 33), QPointF(28, 42), QPointF(45, 22)}));
    return image;
}

QImage warningTriangle() {
    QImage image = canvas(64, 64);
    QPainter p(&image);
    antialias(p);
    QPainterPath triangle;
    triangle.moveTo(32, 5);
    triangle.lineTo(60, 57);
    triangle.lineTo(4, 57);
    // Draws the left edge back to the apex. Filling would close the shape by itself, but the
    // outline would lack that side.
    triangle.closeSubpath();
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor(0xfc, 0xe9, 0x4f));
    fill.setColorAt(1, QColor(0xed, 0xb4, 0x00));
    p.setPen(QPen(QColor(0x8f, 0x59, 0x02), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(triangle);
    // The outline pen must be off for the exclamation mark. The bar ends at y = 43 and the dot
    // starts at 46; a 3 wide pen would add 1.5 to each and close the gap.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x34, 0x36));
    p.drawRoundedRect(QRectF(29, 20, 6, 23), 3, 3);
    p.drawEllipse(QRectF(28.5, 46, 7, 7));
    return image;
}

QImage cancelRed() {
    QImage image = canvas(64, 64);
    QPainter p(&image);
    antialias(p);
    // The centre lies up and left of the disc's own (32, 32), which puts the highlight there. The
    // disc's farthest edge is about 38.7 away, so the radius of 40 spreads the gradient over all
    // of it.
    QRadialGradient fill(QPointF(26, 22), 40);
    fill.setColorAt(0, QColor(0xef, 0x29, 0x29));
    fill.setColorAt(1, QColor(0xa4, 0x00, 0x00));
    p.setPen(QPen(QColor(0x70, 0x00, 0x00), 2.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(5, 5, 54, 54));
    QPen cross(Qt::white, 7, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(22, 22), QPointF(42, 42));
    p.drawLine(QPointF(42, 22), QPointF(22, 42));
    return image;
}

// The program's picture: an invoice sheet with the euro sign.
QImage programIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    antialias(p);
    // Everything below is laid out on a 128 by 128 grid. At size 256 the factor is 2, so the 3
    // wide pen paints 6 pixels and edges are drawn sharp, not enlarged. The divisor is a
    // floating-point number so that sizes between multiples of 128 keep their fraction.
    p.scale(size / 128.0, size / 128.0);
    QPainterPath sheet;
    sheet.moveTo(26, 8);
    sheet.lineTo(82, 8);
    sheet.lineTo(104, 30);
    sheet.lineTo(104, 120);
    sheet.lineTo(26, 120);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x57, 0x53), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xfa, 0xfa, 0xf7));
    p.drawPath(sheet);
    p.setBrush(QColor(0xd3, 0xd7, 0xcf));
    // The folded corner covers the inside of the cut from (82, 8) to (104, 30), so it has to
    // follow the sheet; it reuses the sheet's pen.
    p.drawPolygon(QPolygonF({QPointF(82, 8), QPointF(82, 30), QPointF(104, 30)}));
    p.setPen(QPen(QColor(0x88, 0x8a, 0x85), 3, Qt::SolidLine, Qt::RoundCap));
    for (int y : {44, 56, 68})
        p.drawLine(38, y, 92, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x4a, 0x87));
    p.drawEllipse(QRectF(54, 74, 44, 44));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, does not depend on the screen's resolution, and the
    // painter's scale enlarges it with the rest.
    font.setPixelSize(32);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(54, 74, 44, 44), Qt::AlignCenter, QString(QChar(0x20ac)));
    return image;
}

// The donation button: a heart and the word "Dona".
QImage donate() {
    QImage image(221, 60, QImage::Format_ARGB32_Premultiplied);
    // An opaque ground, unlike the other pictures: the corners outside the rounded shape come out
    // white.
    image.fill(Qt::white);
    QPainter p(&image);
    antialias(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0x79, 0x00));
    // The radius is half the height of 52, which makes both ends half circles.
    p.drawRoundedRect(QRectF(2, 4, 217, 52), 26, 26);
    // Starts at the bottom tip and is mirrored about x = 44, so paired x values add up to 88, such
    // as 20 and 68.
    QPainterPath heart;
    heart.moveTo(44, 44);
    heart.cubicTo(20, 30, 24, 12, 36, 14);
    heart.cubicTo(40, 14, 43, 17, 44, 20);
    heart.cubicTo(45, 17, 48, 14, 52, 14);
    heart.cubicTo(64, 12, 68, 30, 44, 44);
    p.setBrush(Qt::white);
    p.drawPath(heart);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(72, 4, 140, 52), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Dona"));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing text needs the font system, which exists only once the application object does.
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // Joining the results with &= still attempts the later pictures when one fails; a single
    // failure makes the exit code 1. The output folder is not created here, so a missing one ends
    // that way too.
    bool ok = shieldOk().save(out.filePath(QStringLiteral("Checked_Shield_Green.png")), "PNG");
    ok &= warningTriangle().save(out.filePath(QStringLiteral("Warning_Triangle.png")), "PNG");
    ok &= cancelRed().save(out.filePath(QStringLiteral("Cancel__Red.png")), "PNG");
    QImage icon = programIcon(128);
    // JPEG has no transparency, so the icon is first laid on white. The temporary painter is
    // destroyed at the end of its statement, before the image is saved.
    QImage flat(icon.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, icon);
    ok &= flat.save(out.filePath(QStringLiteral("Ostrevin-icon-128.jpg")), "JPG", 95);
    ok &= programIcon(256).save(out.filePath(QStringLiteral("bruvallina.png")), "PNG");
    // The name has no suffix to tell the format from, so the explicit "PNG" is required.
    ok &= donate().save(out.filePath(QStringLiteral("PayPal")), "PNG");
    return ok ? 0 : 1;
}
