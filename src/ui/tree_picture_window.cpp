/*
 * Shows a tree picture in a scrolling, zooming view, and saves or prints the same picture with a
 * legend of classes. One painting function serves screen and output; the view gives it the visible
 * area and the current scale, the outputs the whole picture at full detail. The window owns the
 * trials and the current model, while the view keeps a plain pointer to that model. Mouse, wheel
 * and key events change the scale, the scroll bars or the folding, and each paint works out its
 * position afresh from these.
 */
#include "ui/tree_picture_window.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "export/class_palette.h"
#include "export/utf8_text.h"
#include "ui/help_page.h"
#include "ui/help_window.h"

namespace trevik {
namespace {

// Limits of the view's scale, where 1 is one pixel for each unit of the picture.
constexpr double MinScale = 0.002, MaxScale = 8;
constexpr double TextScale = 0.4;    // below it, no texts
constexpr double BlockScale = 0.15;  // below it, boxes are blocks of colour
constexpr int LegendWidth = 200;     // of the legend beside a saved picture
constexpr int LargestImageSide = 16384;

// Used for measuring as well as painting, so that the widths in the layout belong to the very
// characters drawn.
QString Text(const std::string& bytes) { return QString::fromStdString(Utf8Text(bytes)); }

QColor Colour(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// The layout is measured with this font and painted with it; a different font in one of the two
// would let texts outgrow their boxes.
QFont PictureFont() {
  QFont font = QApplication::font();
  font.setPointSizeF(9);
  return font;
}

QRectF ToQRect(const PictureRect& r) { return QRectF(r.x, r.y, r.width, r.height); }

const QColor EdgeColour(90, 90, 110);
const QColor BorderColour(40, 40, 60);
const QColor LabelColour(0, 0, 128);

// The class distribution as a bar of coloured segments.
void PaintBar(QPainter& painter, const DrawnNode& node, const QRectF& bar) {
  // Guards the division below. Class numbers start at 1, so entry 0 of the frequencies is passed
  // over.
  if (node.cases <= 0) return;
  // On a white ground, so that a leaf's bar shows on its own colour.
  painter.fillRect(bar.adjusted(-1, -1, 1, 1), Qt::white);
  double x = bar.left();
  for (int c = 1; c < static_cast<int>(node.freq.size()); ++c) {
    if (node.freq[c] <= 0) continue;
    // In a bar 100 wide, a node of 40 cases with 30 of one class and 10 of another gets segments
    // of 75 and 25.
    const double width = bar.width() * node.freq[c] / node.cases;
    painter.fillRect(QRectF(x, bar.top(), width, bar.height()), Colour(ClassColour(c)));
    x += width;
  }
  // A pen of width 0 is cosmetic in Qt: it stays one pixel wide at any scale.
  painter.setPen(QPen(BorderColour, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(bar);
}

}  // namespace

// The painter must already carry the transformation to picture coordinates; `scale` only decides
// how much detail is drawn. Returns how many nodes met the area, and restores the painter's state.
int PaintTreePicture(QPainter& painter, const TreePictureModel& model, const PictureRect& area,
                     double scale) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, scale >= BlockScale);
  painter.setFont(PictureFont());
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();

  // Edges go first, so that boxes are painted over them.
  painter.setPen(QPen(EdgeColour, 0));
  for (int i : model.EdgesIn(area)) {
    const PictureRect from = model.Box(model.Node(i).parent), to = model.Slot(i);
    painter.drawLine(QPointF(from.x + from.width / 2, from.Bottom()), QPointF(to.x + to.width / 2, to.y));
  }

  const std::vector<int> nodes = model.NodesIn(area);
  for (int i : nodes) {
    const DrawnNode& node = model.Node(i);
    const QRectF box = ToQRect(model.Box(i));
    const QColor fill = node.leaf ? Colour(ClassColour(node.node_class)) : QColor(Qt::white);
    // At this size a box is a few pixels, so it gets one flat fill without border, bar or text.
    // Tests are grey here, as white ones would vanish on the white ground.
    if (scale < BlockScale) {
      painter.fillRect(box, node.leaf ? fill : QColor(200, 200, 215));
      continue;
    }
    painter.setPen(
        QPen(BorderColour, model.Collapsed(i) ? 2 : 0, model.Collapsed(i) ? Qt::DashLine : Qt::SolidLine));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 4, 4);
    // The 6 and the bar's 5 repeat the default padding and bar height of PictureMetrics, which the
    // window leaves unchanged. Changing one side alone would put text and bar out of step with the
    // measured box.
    const QRectF inside = box.adjusted(6, 6, -6, -6);
    const QRectF bar(inside.left(), inside.bottom() - 5, inside.width(), 5);
    PaintBar(painter, node, bar);
    // Branch labels are skipped along with the box texts.
    if (scale < TextScale) continue;
    painter.setPen(node.leaf ? Colour(TextColourOn(ClassColour(node.node_class))) : QColor(Qt::black));
    const std::vector<std::string> lines = model.BoxLines(i);
    for (size_t k = 0; k < lines.size(); ++k) {
      painter.drawText(QRectF(inside.left(), inside.top() + k * line, inside.width(), line), Qt::AlignCenter,
                       Text(lines[k]));
    }
    if (node.parent >= 0) {
      painter.setPen(LabelColour);
      // Two units more on either side than the measured width leave room for rounding.
      painter.drawText(ToQRect(model.LabelLine(i)).adjusted(-2, 0, 2, 0), Qt::AlignCenter,
                       Text(node.branch_label));
    }
  }
  painter.restore();
  return static_cast<int>(nodes.size());
}

// --- The view ---------------------------------------------------------------

TreePictureView::TreePictureView(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(palette);
  viewport()->setMouseTracking(true);
  // Lets the view take the keyboard focus by click or Tab, which the zoom keys need.
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

// The view does not own the model, which must outlive its use here. Passing the same pointer again
// is how a changed model gets its scroll ranges and picture renewed.
void TreePictureView::SetModel(TreePictureModel* model) {
  model_ = model;
  UpdateRanges();
  viewport()->update();
}

// A picture 1000 wide at scale 1 in a viewport of 800 scrolls from 0 to 200; one that fits has the
// range 0 to 0. Must follow each change of scale, layout or viewport size.
void TreePictureView::UpdateRanges() {
  const double width = model_ != nullptr ? model_->Width() * scale_ : 0;
  const double height = model_ != nullptr ? model_->Height() * scale_ : 0;
  horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(width)) - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(height)) - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
}

// Takes viewport pixels to picture units. A picture 400 wide at scale 0.5 covers 200 pixels, so in
// a viewport of 800 it starts at 300, and pixel 350 is picture x = (350 - 300) / 0.5 = 100.
QPointF TreePictureView::ToPicture(QPoint point) const {
  // A picture smaller than the view is centred in it.
  const double width = model_ != nullptr ? model_->Width() * scale_ : 0;
  const double height = model_ != nullptr ? model_->Height() * scale_ : 0;
  const double left = std::max(0.0, (viewport()->width() - width) / 2) - horizontalScrollBar()->value();
  const double top = std::max(0.0, (viewport()->height() - height) / 2) - verticalScrollBar()->value();
  return QPointF((point.x() - left) / scale_, (point.y() - top) / scale_);
}

// The inverse of ToPicture, built on it so that centring and scrolling are worked out in one
// place.
QPoint TreePictureView::ToViewport(QPointF point) const {
  const QPointF origin = ToPicture(QPoint(0, 0));
  return ((point - origin) * scale_).toPoint();
}

// Keeps the picture point under `point` where it is, as far as the scroll ranges allow. A picture
// that fits the viewport is centred instead.
void TreePictureView::ZoomAround(double factor, QPoint point) {
  if (model_ == nullptr) return;
  const QPointF fixed = ToPicture(point);
  scale_ = std::clamp(scale_ * factor, MinScale, MaxScale);
  // The new ranges must be in place first, because a scroll bar cuts a value to its range. At
  // scale 1 with the bar at 100, pixel 50 shows picture x = 150; doubling the scale needs the bar
  // at 300 - 50 = 250.
  UpdateRanges();
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(fixed.x() * scale_ - point.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(fixed.y() * scale_ - point.y())));
  viewport()->update();
}

// The current scale cancels out in the product, which leaves the wanted scale, still clamped to
// the limits.
void TreePictureView::SetScale(double scale) { ZoomAround(scale / scale_, viewport()->rect().center()); }

void TreePictureView::ZoomBy(double factor) { ZoomAround(factor, viewport()->rect().center()); }

void TreePictureView::FitToWindow() {
  if (model_ == nullptr) return;
  // The smaller ratio makes both directions fit. A small tree is enlarged by this, up to MaxScale.
  const double fit = std::min(viewport()->width() / model_->Width(), viewport()->height() / model_->Height());
  scale_ = std::clamp(fit, MinScale, MaxScale);
  UpdateRanges();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

// Returns true only when a test was folded or unfolded; empty ground and leaves change nothing.
bool TreePictureView::ToggleAt(QPoint point) {
  if (model_ == nullptr) return false;
  const QPointF at = ToPicture(point);
  const int node = model_->NodeAt(at.x(), at.y());
  if (node < 0 || model_->Node(node).leaf) return false;
  // The node stays under the pointer while the tree changes around it.
  const PictureRect before = model_->Box(node);
  model_->ToggleCollapsed(node);
  const PictureRect after = model_->Box(node);
  // Folding changes the picture's size, so the ranges come before the scroll values. If the box
  // moves from x = 500 to 300 at scale 0.5, the bar goes back by 100 pixels.
  UpdateRanges();
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                  static_cast<int>(std::lround((after.x - before.x) * scale_)));
  verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                static_cast<int>(std::lround((after.y - before.y) * scale_)));
  viewport()->update();
  emit ModelChanged();
  return true;
}

void TreePictureView::paintEvent(QPaintEvent*) {
  // Reset first, so that a paint without a model leaves a count of 0.
  nodes_painted_ = 0;
  if (model_ == nullptr) return;
  QPainter painter(viewport());
  const QPointF origin = ToPicture(QPoint(0, 0));
  // Scaling comes before the translation, so the origin is given in picture units. The same two
  // viewport corners bound the area, which keeps nodes out of sight from being painted.
  painter.scale(scale_, scale_);
  painter.translate(-origin);
  const QPointF corner = ToPicture(QPoint(viewport()->width(), viewport()->height()));
  const PictureRect area{origin.x(), origin.y(), corner.x() - origin.x(), corner.y() - origin.y()};
  nodes_painted_ = PaintTreePicture(painter, *model_, area, scale_);
}

void TreePictureView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRanges();
}

// Nothing is shifted on the screen: the next paint reads the bars' new values and draws the
// viewport again.
void TreePictureView::scrollContentsBy(int, int) { viewport()->update(); }

void TreePictureView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 for one notch of a common wheel. Two notches towards the user give -2 steps and
  // a factor of 1 / 1.44; finer devices give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0) ZoomAround(std::pow(1.2, steps), event->position().toPoint());
  event->accept();
}

void TreePictureView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    // Plus shares its key with equals on many keyboards, so zooming in works without Shift.
    case Qt::Key_Equal:
      ZoomBy(1.25);
      return;
    case Qt::Key_Minus:
      ZoomBy(1 / 1.25);
      return;
    case Qt::Key_0:
    case Qt::Key_F:
      FitToWindow();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

// Whether this press is a click or a drag is settled later, by how far the pointer moves before
// the release.
void TreePictureView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  press_at_ = drag_from_ = event->position().toPoint();
}

// Mouse tracking sends moves without a button held too; these end at the first test.
void TreePictureView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPoint at = event->position().toPoint();
  // Smaller movements leave drag_from_ alone, so once the drag starts its first step makes up the
  // whole distance from the press.
  if (!dragging_ && (at - press_at_).manhattanLength() < QApplication::startDragDistance()) return;
  if (!dragging_) viewport()->setCursor(Qt::ClosedHandCursor);
  dragging_ = true;
  const QPoint moved = at - drag_from_;
  drag_from_ = at;
  // The bars go against the pointer, so that the picture follows the hand.
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void TreePictureView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (dragging_) {
    viewport()->unsetCursor();
  } else {
    // A press that never became a drag is a click, and folds or unfolds the test under it.
    ToggleAt(event->position().toPoint());
  }
  dragging_ = false;
}

bool TreePictureView::viewportEvent(QEvent* event) {
  // Tool tips for the viewport arrive here with a position in viewport pixels, which ToPicture
  // expects. Without a model they go to the base class.
  if (event->type() == QEvent::ToolTip && model_ != nullptr) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QPointF at = ToPicture(help->pos());
    const int node = model_->NodeAt(at.x(), at.y());
    // Over empty ground or a label, a tip left from an earlier box is taken away.
    if (node < 0) {
      QToolTip::hideText();
      return true;
    }
    const DrawnNode& entry = model_->Node(node);
    QString text =
        entry.leaf ? Text(entry.class_name) : Text(entry.attribute) + "  (" + Text(entry.class_name) + ")";
    text += "  " + Text(entry.counts);
    for (const std::string& line : FrequencyLines(model_->Drawing(), entry)) text += "\n" + Text(line);
    if (!entry.leaf) text += model_->Collapsed(node) ? "\nClick to unfold" : "\nClick to fold";
    QToolTip::showText(help->globalPos(), text, viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// --- The window ---------------------------------------------------------------

TreePictureWindow::TreePictureWindow(std::vector<TreeDrawing> trials, const std::string& title_stem,
                                     const QString& note, QSize size, QWidget* parent)
    : QMainWindow(parent), trials_(std::move(trials)), stem_(title_stem) {
  SetHelpSection(this, HelpTreePicture);
  // Closing the window deletes it, so it has to be created with new, and a pointer kept elsewhere
  // ends with the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("TreePictureWindow");
  setWindowTitle(" Tree picture for " + Text(title_stem));
  view_ = new TreePictureView(this);
  setCentralWidget(view_);

  auto* toolbar = addToolBar("Picture");
  toolbar->setMovable(false);
  toolbar->toggleViewAction()->setVisible(false);
  if (trials_.size() > 1) {
    toolbar->addWidget(new QLabel(" Trial ", toolbar));
    trial_chooser_ = new QComboBox(toolbar);
    // The items are added before the signal is connected: the first one makes the combo box select
    // it, which would otherwise call ShowTrial while the window is half built.
    for (size_t t = 0; t < trials_.size(); ++t) trial_chooser_->addItem(QString::number(t));
    toolbar->addWidget(trial_chooser_);
    connect(trial_chooser_, &QComboBox::currentIndexChanged, this, &TreePictureWindow::ShowTrial);
    toolbar->addSeparator();
  }

  QMenu* file = menuBar()->addMenu("&File");
  QAction* save = file->addAction("&Save As...", this, &TreePictureWindow::SaveAs);
  save->setShortcut(QKeySequence::SaveAs);
  QAction* print = file->addAction("&Print...", this, &TreePictureWindow::Print);
  print->setShortcut(QKeySequence::Print);
  file->addSeparator();
  file->addAction("&Close", this, &QWidget::close)->setShortcut(QKeySequence::Close);
  QMenu* view = menuBar()->addMenu("&View");
  QAction* zoom_in = view->addAction("Zoom &In", view_, [this] { view_->ZoomBy(1.25); });
  zoom_in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  QAction* zoom_out = view->addAction("Zoom &Out", view_, [this] { view_->ZoomBy(1 / 1.25); });
  zoom_out->setShortcut(QKeySequence::ZoomOut);
  QAction* fit = view->addAction("&Fit to Window", view_, &TreePictureView::FitToWindow);
  fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  // The view does not learn of a change made directly in the model, so it is handed the model
  // again.
  QAction* expand = view->addAction("&Expand All", this, [this] {
    model_->ExpandAll();
    view_->SetModel(model_.get());
  });
  for (QAction* action : {zoom_in, zoom_out, fit, expand}) toolbar->addAction(action);

  legend_ = new QListWidget(this);
  legend_->setSelectionMode(QAbstractItemView::NoSelection);
  legend_->setFocusPolicy(Qt::NoFocus);
  auto* dock = new QDockWidget("Classes", this);
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
  dock->setWidget(legend_);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  view->addSeparator();
  view->addAction(dock->toggleViewAction());

  // The legend is filled once, from the first trial, and stays when another is chosen; it relies
  // on the trials having the same classes in the same order.
  const TreeDrawing& first = trials_.front();
  for (int c = 1; c < static_cast<int>(first.class_names.size()); ++c) {
    QPixmap swatch(14, 14);
    swatch.fill(Colour(ClassColour(c)));
    legend_->addItem(new QListWidgetItem(QIcon(swatch), Text(first.class_names[c])));
  }
  legend_->setMaximumWidth(LegendWidth);

  statusBar()->showMessage(
      note.isEmpty() ? "Click a test to fold or unfold it; drag to move; the wheel zooms." : note);
  resize(size);
  // Comes last, as it needs the view and the trial chooser to exist.
  ShowTrial(0);
}

// Builds a new model for the trial, so folding done in the one shown before is lost, while the
// view keeps its scale. An index out of range, such as the -1 of a combo box without a choice, is
// ignored.
void TreePictureWindow::ShowTrial(int trial) {
  if (trial < 0 || trial >= static_cast<int>(trials_.size())) return;
  PictureMetrics metrics;
  const QFontMetricsF font(PictureFont());
  // The font metrics are captured by value because the model keeps this function after ShowTrial
  // has returned.
  metrics.text_width = [font](const std::string& text) { return font.horizontalAdvance(Text(text)); };
  metrics.line_height = font.height();
  auto model = std::make_unique<TreePictureModel>(trials_[trial], metrics);
  // The view gets the new model before the old one is destroyed by the assignment, so it does not
  // hold a dangling pointer in between.
  view_->SetModel(model.get());
  model_ = std::move(model);
  // When the chooser made the call, the two already agree. Otherwise setting the index calls
  // ShowTrial once more, and that call finds them equal and stops here.
  if (trial_chooser_ != nullptr && trial_chooser_->currentIndex() != trial)
    trial_chooser_->setCurrentIndex(trial);
}

// The size of tree and legend side by side, before scaling. Entry 0 of the class names is not
// shown, so with three classes the legend needs 40 + 60 = 100 units, and a lower tree is given
// that height.
QSizeF TreePictureWindow::WholeSize() const {
  const int classes = static_cast<int>(trials_.front().class_names.size()) - 1;
  const double legend = 40 + 20.0 * classes;
  return QSizeF(model_->Width() + LegendWidth, std::max(model_->Height(), legend));
}

// Expects a painter in its initial state and leaves it scaled. The folding on the screen carries
// over to the output, the zoom does not.
void TreePictureWindow::PaintWhole(QPainter& painter, double scale) {
  const QSizeF size = WholeSize();
  painter.scale(scale, scale);
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  // Detail level 1 keeps texts and bars even when the output is scaled far down; the painter
  // itself carries the real scale.
  PaintTreePicture(painter, *model_, PictureRect{0, 0, model_->Width(), model_->Height()}, 1);
  // The legend beside the tree.
  painter.setFont(PictureFont());
  const double x = model_->Width() + 10;
  painter.setPen(Qt::black);
  painter.drawText(QPointF(x, 30), "Classes");
  const TreeDrawing& drawing = trials_.front();
  for (int c = 1; c < static_cast<int>(drawing.class_names.size()); ++c) {
    // Rows of 20 from y = 40 on, the same figures as in WholeSize; the two must change together.
    const double y = 40 + 20.0 * (c - 1);
    painter.fillRect(QRectF(x, y, 14, 14), Colour(ClassColour(c)));
    painter.drawText(QRectF(x + 20, y, LegendWidth - 40, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     Text(drawing.class_names[c]));
  }
}

bool TreePictureWindow::SaveSvg(const QString& path) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  const QSizeF size = WholeSize();
  generator.setSize(size.toSize());
  generator.setViewBox(QRectF(QPointF(0, 0), size));
  generator.setTitle(windowTitle().trimmed());
  {
    // The block ends the painter, which completes the SVG text in the buffer before it is copied
    // out.
    QPainter painter(&generator);
    PaintWhole(painter, 1);
  }
  // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
  // leaves an existing picture as it was.
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.data().size() &&
         file.commit();
}

bool TreePictureWindow::SavePng(const QString& path) {
  const QSizeF size = WholeSize();
  // A large tree is scaled down to an image that viewers can open.
  const double scale = std::min(1.0, LargestImageSide / std::max(size.width(), size.height()));
  QImage image(std::max(1, static_cast<int>(std::ceil(size.width() * scale))),
               std::max(1, static_cast<int>(std::ceil(size.height() * scale))), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintWhole(painter, scale);
  }
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

bool TreePictureWindow::SavePdf(const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QSizeF size = WholeSize();
  // PDF pages end at 200 inches; a larger tree is scaled down onto one.
  const double scale = std::min(1.0, 14400 / std::max(size.width(), size.height()));
  {
    QPdfWriter writer(&file);
    // At 72 dots to the inch a device unit is one point, so the page size in points and the
    // painter's units agree.
    writer.setResolution(72);
    writer.setTitle(windowTitle().trimmed());
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // An exact match keeps Qt from taking a standard paper size that is merely close.
    writer.setPageSize(QPageSize(size * scale, QPageSize::Point, QString(), QPageSize::ExactMatch));
    // Painter and writer end with the block, painter first, so the document is finished before the
    // commit.
    QPainter painter(&writer);
    PaintWhole(painter, scale);
  }
  return file.commit();
}

void TreePictureWindow::PrintOn(QPrinter& printer) {
  QPainter painter(&printer);
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QSizeF size = WholeSize();
  // The smaller ratio fits the whole picture on one page with its proportions kept. Unlike the
  // file formats this has no upper limit of 1, so a small tree is enlarged to the page.
  PaintWhole(painter, std::min(page.width() / size.width(), page.height() / size.height()));
}

void TreePictureWindow::Print() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintOn(printer);
}

void TreePictureWindow::SaveAs() {
  QString filter;
  const QString path =
      QFileDialog::getSaveFileName(this, "Save Tree Picture", Text(stem_) + ".svg",
                                   "SVG picture (*.svg);;PNG image (*.png);;PDF document (*.pdf)", &filter);
  if (path.isEmpty()) return;
  // A known suffix decides over the chosen filter, in either case of letters: "iris.PNG" is a PNG
  // even under the SVG filter. With another suffix or none the filter decides, so "iris" under the
  // PDF filter becomes a PDF; what remains is saved as SVG.
  const QString suffix = QFileInfo(path).suffix().toLower();
  bool saved;
  if (suffix == "png" || (suffix != "svg" && suffix != "pdf" && filter.startsWith("PNG"))) {
    saved = SavePng(path);
  } else if (suffix == "pdf" || (suffix != "svg" && filter.startsWith("PDF"))) {
    saved = SavePdf(path);
  } else {
    saved = SaveSvg(path);
  }
  if (!saved) QMessageBox::warning(this, "Save Tree Picture", "Cannot write " + path);
}

}  // namespace trevik
