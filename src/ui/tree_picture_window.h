// The tree picture window: the decision tree drawn top-down with a colour
// per class, zoomed with the wheel or keys, panned by dragging, subtrees
// folded by a click, class frequencies shown on hover; a trial chooser for
// boosted classifiers; saved as SVG, PNG or PDF, or printed. The layout
// and hit tests are TreePictureModel's; the widgets only paint.
#pragma once

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "export/tree_drawing.h"
#include "ui/tree_picture_model.h"

class QComboBox;
class QListWidget;
class QPainter;
class QPrinter;

namespace trevik {

// Paints the part of a picture that meets `area` (picture coordinates).
// Below a scale of about 0.4 texts are left out, below 0.15 edges are
// drawn as plain lines and boxes as blocks of colour. Returns the number of
// nodes painted.
int PaintTreePicture(QPainter& painter, const TreePictureModel& model, const PictureRect& area, double scale);

class TreePictureView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TreePictureView(QWidget* parent = nullptr);
  void SetModel(TreePictureModel* model);  // not owned; null for none

  double Scale() const { return scale_; }
  void SetScale(double scale);  // kept within 0.002 .. 8, the view's centre staying put
  void ZoomBy(double factor);
  void FitToWindow();
  // Picture coordinates of a point of the viewport.
  QPointF ToPicture(QPoint viewport_point) const;
  QPoint ToViewport(QPointF picture_point) const;
  // Nodes painted by the last paint.
  int NodesPaintedLast() const { return nodes_painted_; }
  // Folds or unfolds the test node under a viewport point; false when there is none.
  bool ToggleAt(QPoint viewport_point);

 signals:
  void ModelChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateRanges();
  void ZoomAround(double factor, QPoint viewport_point);

  TreePictureModel* model_ = nullptr;
  double scale_ = 1;
  QPoint press_at_;
  QPoint drag_from_;
  bool pressed_ = false;
  bool dragging_ = false;
  int nodes_painted_ = 0;
};

class TreePictureWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `trials`: the drawn tree of each trial (at least one); the window
  // deletes itself when closed.
  TreePictureWindow(std::vector<TreeDrawing> trials, const std::string& title_stem, const QString& note,
                    QSize size, QWidget* parent = nullptr);

  TreePictureView* View() const { return view_; }
  TreePictureModel* Model() const { return model_.get(); }
  QComboBox* TrialChooser() const { return trial_chooser_; }
  QListWidget* Legend() const { return legend_; }
  void ShowTrial(int trial);

  // --- Saving: the whole tree with its legend. False when the file cannot be written.
  bool SaveSvg(const QString& path);
  bool SavePng(const QString& path);
  bool SavePdf(const QString& path);
  void PrintOn(QPrinter& printer);
  void SaveAs();
  void Print();

 private:
  // Paints the whole tree, then the legend to its right, at `scale`.
  void PaintWhole(QPainter& painter, double scale);
  QSizeF WholeSize() const;

  std::vector<TreeDrawing> trials_;
  std::unique_ptr<TreePictureModel> model_;
  TreePictureView* view_ = nullptr;
  QComboBox* trial_chooser_ = nullptr;
  QListWidget* legend_ = nullptr;
  std::string stem_;
};

}  // namespace trevik
