// Draws the program icon and the toolbar strip into resources/. Not part of
// the normal build: `cmake --build <dir> --target trevik-draw-images`, then
// run `QT_QPA_PLATFORM=offscreen <dir>/src/trevik-draw-images resources`.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Shared by the program icon and the toolbar drawings, so a change to one of these colours shows
// in both.
const QColor Ink(40, 40, 60);
const QColor Node(0, 0, 127);
const QColor Leaf1(40, 150, 60);
const QColor Leaf2(200, 60, 40);
const QColor Paper(255, 255, 250);

// The fill is needed because a QImage made from a size alone starts with undefined pixels, and the
// drawings do not cover the whole square.
QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A small decision tree inside the box (x, y, s, s): a root, two tests and
// three leaves.
void DrawTree(QPainter& p, double x, double y, double s, double line) {
  // Maps fractions of the box to painter coordinates, so one set of numbers serves every size.
  // With x = 1, y = 1 and s = 17, at(0.5, 0.18) is (9.5, 4.06).
  auto at = [&](double fx, double fy) { return QPointF(x + fx * s, y + fy * s); };
  p.setPen(QPen(Ink, line, Qt::SolidLine, Qt::RoundCap));
  // The branches go first so that the circles and squares drawn later cover their ends.
  p.drawLine(at(0.5, 0.18), at(0.22, 0.52));
  p.drawLine(at(0.5, 0.18), at(0.78, 0.52));
  p.drawLine(at(0.78, 0.52), at(0.6, 0.84));
  p.drawLine(at(0.78, 0.52), at(0.92, 0.84));
  p.drawLine(at(0.22, 0.52), at(0.1, 0.84));
  p.drawLine(at(0.22, 0.52), at(0.36, 0.84));
  double r = s * 0.11;
  p.setPen(Qt::NoPen);
  p.setBrush(Node);
  for (QPointF c : {at(0.5, 0.18), at(0.22, 0.52), at(0.78, 0.52)}) p.drawEllipse(c, r, r);
  double leaf = s * 0.09;
  p.setBrush(Leaf1);
  // The point from `at` is the centre of the leaf, so half a side is taken off to get the top left
  // corner. With s = 12 the half side is 1.08 and the square 2.16 wide.
  p.drawRect(QRectF(at(0.1, 0.84) - QPointF(leaf, leaf), QSizeF(2 * leaf, 2 * leaf)));
  p.drawRect(QRectF(at(0.92, 0.84) - QPointF(leaf, leaf), QSizeF(2 * leaf, 2 * leaf)));
  p.setBrush(Leaf2);
  p.drawRect(QRectF(at(0.36, 0.84) - QPointF(leaf, leaf), QSizeF(2 * leaf, 2 * leaf)));
  p.drawRect(QRectF(at(0.6, 0.84) - QPointF(leaf, leaf), QSizeF(2 * leaf, 2 * leaf)));
}

QImage ProgramIcon(int size) {
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  double s = size;
  QLinearGradient back(0, 0, 0, s);
  back.setColorAt(0, QColor(255, 244, 200));
  back.setColorAt(1, QColor(240, 205, 120));
  // The frame scales with the icon but never gets thinner than one pixel: size 256 gives 8, size
  // 16 would give 0.5 and is raised to 1.
  p.setPen(QPen(QColor(155, 0, 0), std::max(1.0, s / 32)));
  p.setBrush(back);
  // The pen straddles the outline, so the rectangle is inset by at least half the pen width to
  // keep the frame from being cut off. At size 16 the inset is 0.5 for a pen of 1, which just
  // reaches the edge.
  double m = std::max(0.5, s / 32);
  p.drawRoundedRect(QRectF(m, m, s - 2 * m, s - 2 * m), s * 0.18, s * 0.18);
  DrawTree(p, s * 0.08, s * 0.06, s * 0.84, std::max(1.0, s / 16));
  return image;
}

// Draws a page that fills `box`, with its top right corner cut off by 30 % of the width. It leaves
// its own pen and brush set, so a caller must choose new ones before drawing on the page.
void Document(QPainter& p, QRectF box) {
  QPainterPath page;
  double fold = box.width() * 0.3;
  page.moveTo(box.topLeft());
  page.lineTo(box.right() - fold, box.top());
  page.lineTo(box.right(), box.top() + fold);
  page.lineTo(box.bottomRight());
  page.lineTo(box.bottomLeft());
  page.closeSubpath();
  p.setPen(QPen(Ink, 1));
  p.setBrush(Paper);
  p.drawPath(page);
  // These two lines turn the cut corner into a folded flap.
  p.drawLine(QPointF(box.right() - fold, box.top()), QPointF(box.right() - fold, box.top() + fold));
  p.drawLine(QPointF(box.right() - fold, box.top() + fold), QPointF(box.right(), box.top() + fold));
}

// Like the other functions in ToolbarStrip's table, this one uses fixed coordinates within a 24 by
// 24 image and sets the pens and brushes it needs.
void DrawCrossReference(QPainter& p) {
  DrawTree(p, 0.5, 3, 12, 1.2);
  p.setPen(QPen(Node, 1));
  for (int row = 0; row < 4; ++row) {
    p.setBrush(row == 1 ? Leaf2 : Leaf1);
    p.drawRect(QRectF(16, 5.5 + row * 4, 6, 2));
  }
  p.setPen(QPen(QColor(0, 127, 0), 1, Qt::DashLine));
  // Both dashed lines start at the right edge of the tree's rightmost leaf and end at the middle
  // of a bar: row 1 spans 9.5 to 11.5, so 10.5, and row 3 spans 17.5 to 19.5, so 18.5.
  p.drawLine(QPointF(12.5, 13.2), QPointF(16, 10.5));
  p.drawLine(QPointF(12.5, 13.2), QPointF(16, 18.5));
}

void DrawStop(QPainter& p) {
  QPolygonF octagon;
  for (int i = 0; i < 8; ++i) {
    // Starting half a step round, at 22.5 degrees, gives the octagon flat sides at the top,
    // bottom, left and right instead of corners there.
    double angle = (22.5 + 45 * i) * 3.14159265358979 / 180;
    octagon << QPointF(12 + 10 * std::cos(angle), 12 + 10 * std::sin(angle));
  }
  p.setPen(QPen(QColor(120, 0, 0), 1));
  p.setBrush(QColor(210, 30, 30));
  p.drawPolygon(octagon);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6, 10.5, 12, 3));
}

void DrawLocate(QPainter& p) {
  p.setPen(QPen(QColor(130, 90, 0), 1));
  p.setBrush(QColor(240, 200, 80));
  // The back panel is drawn before the front one, and the lens last, so that each overlaps what
  // lies behind it.
  QPolygonF back{{2, 6}, {8, 6}, {10, 8}, {19, 8}, {19, 19}, {2, 19}};
  p.drawPolygon(back);
  p.setBrush(QColor(255, 225, 120));
  QPolygonF front{{2, 19}, {5, 11}, {22, 11}, {19, 19}};
  p.drawPolygon(front);
  p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
  // An alpha of 200 lets the folder show through the lens.
  p.setBrush(QColor(200, 230, 255, 200));
  p.drawEllipse(QPointF(15, 13), 4, 4);
  p.drawLine(QPointF(18, 16), QPointF(22, 20.5));
}

void DrawReview(QPainter& p) {
  Document(p, QRectF(4.5, 2.5, 15, 19));
  const QColor colours[] = {Node, Ink, Ink, Leaf2, Ink};
  for (int row = 0; row < 5; ++row) {
    p.setPen(QPen(colours[row], 1.2));
    // The first row is 6 wide, rows 1 and 3 are 7, and rows 2 and 4 are 9.
    double width = row == 0 ? 6 : row % 2 == 0 ? 9 : 7;
    p.drawLine(QPointF(7, 7.5 + row * 2.8), QPointF(7 + width, 7.5 + row * 2.8));
  }
}

void DrawConstruct(QPainter& p) {
  DrawTree(p, 1, 1, 17, 1.4);
  // A spanner: the tree is being built.
  p.setPen(QPen(QColor(90, 90, 110), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(15.5, 15.5), QPointF(21.5, 21.5));
  p.setPen(QPen(QColor(90, 90, 110), 1.6));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc runs from
  // 45 to 315 degrees, which leaves the jaw open to the right.
  p.drawArc(QRectF(12, 12, 6, 6), 45 * 16, 270 * 16);
}

void DrawUse(QPainter& p) {
  DrawTree(p, 0.5, 0.5, 15, 1.3);
  p.setPen(QPen(QColor(0, 110, 0), 1));
  p.setBrush(QColor(255, 255, 0));
  p.drawEllipse(QPointF(17.5, 17.5), 5.5, 5.5);
  p.setPen(QPen(Ink, 1.6));
  QFont font("DejaVu Sans");
  // A size in pixels keeps the mark fitted to the circle whatever the screen resolution; the text
  // box, 12 to 23 both ways, is the circle's bounding square.
  font.setPixelSize(9);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRectF(12, 12, 11, 11), Qt::AlignCenter, "?");
}

// The tree picture: a framed drawing of a tree with leaves of three colours.
void DrawPicture(QPainter& p) {
  p.setPen(QPen(Ink, 1));
  p.setBrush(Paper);
  p.drawRect(QRectF(1.5, 2.5, 21, 19));
  p.setPen(QPen(Ink, 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12, 7), QPointF(6.5, 12.5));
  p.drawLine(QPointF(12, 7), QPointF(17.5, 12.5));
  p.drawLine(QPointF(6.5, 12.5), QPointF(4.5, 17.5));
  p.drawLine(QPointF(6.5, 12.5), QPointF(9.5, 17.5));
  p.drawLine(QPointF(17.5, 12.5), QPointF(17.5, 17.5));
  p.setPen(Qt::NoPen);
  p.setBrush(Node);
  for (QPointF c : {QPointF(12, 7), QPointF(6.5, 12.5), QPointF(17.5, 12.5)}) p.drawEllipse(c, 2, 2);
  const QColor leaves[] = {QColor(0xE6, 0x9F, 0x00), QColor(0x56, 0xB4, 0xE9), QColor(0x00, 0x9E, 0x73)};
  const QPointF at[] = {QPointF(4.5, 17.5), QPointF(9.5, 17.5), QPointF(17.5, 17.5)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(leaves[i]);
    p.drawRect(QRectF(at[i] - QPointF(2.2, 1.6), QSizeF(4.4, 3.2)));
  }
}

QImage ToolbarStrip() {
  // Eight cells of 24 pixels, so 192 wide.
  QImage strip = Blank(192, 24);
  void (*draw[])(QPainter&) = {nullptr,    DrawCrossReference, DrawStop, DrawLocate,
                               DrawReview, DrawConstruct,      DrawUse,  DrawPicture};
  // Cell 0 has no drawing function and stays transparent; the loop must start at 1, as entry 0 is
  // a null pointer.
  for (int i = 1; i < 8; ++i) {
    // Each picture gets its own image, so strokes that pass the edge are clipped instead of
    // running into the next cell, and no painter state carries over.
    QImage image = Blank(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw[i](p);
    p.end();
    QPainter onto(&strip);
    onto.drawImage(24 * i, 0, image);
  }
  return strip;
}

}  // namespace

int main(int argc, char** argv) {
  // Must exist before any text is drawn, since Qt's fonts depend on it; DrawUse draws text.
  QGuiApplication app(argc, argv);
  QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("resources");
  QDir().mkpath(folder + "/icons");
  QDir().mkpath(folder + "/images");
  bool ok = ToolbarStrip().save(folder + "/images/toolbar.png");
  for (int size : {16, 32, 48, 64, 128, 256}) {
    // The save stands before `&& ok` so that the remaining sizes are still written after a
    // failure. Passing both texts to one arg call keeps a percent sign in the folder name from
    // being taken as a placeholder.
    ok = ProgramIcon(size).save(QString("%1/icons/trevik-%2.png").arg(folder, QString::number(size))) && ok;
  }
  if (!ok) std::fprintf(stderr, "cannot write the images\n");
  return ok ? 0 : 1;
}
