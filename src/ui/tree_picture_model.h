// The tree picture without its widget: the boxes of a drawn tree measured
// with the window's font, the tidy layout of the nodes not folded away,
// folding, and which nodes a point or a rectangle of the picture meets.
// Coordinates are those of the picture at scale 1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/tidy_layout.h"
#include "export/tree_drawing.h"
#include "ui/main_window_logic.h"

namespace trevik {

struct PictureRect {
  double x = 0, y = 0, width = 0, height = 0;
  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
  bool Contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool Meets(const PictureRect& other) const {
    return x < other.Right() && other.x < Right() && y < other.Bottom() && other.y < Bottom();
  }
};

// Sizes the picture draws with; text widths come from the window's font.
struct PictureMetrics {
  std::function<double(const std::string&)> text_width;
  double line_height = 14;
  double padding = 6;     // inside a box, around its text
  double bar_height = 5;  // the class distribution under a box's text
  double margin = 20;     // around the whole tree
};

class TreePictureModel {
 public:
  TreePictureModel(TreeDrawing drawing, PictureMetrics metrics);

  const TreeDrawing& Drawing() const { return drawing_; }
  const DrawnNode& Node(int node) const { return drawing_.nodes[node]; }
  int NodeCount() const { return static_cast<int>(drawing_.nodes.size()); }

  // Folding: a folded test node is drawn as a box with its descendants
  // hidden. Leaves do not fold.
  bool Collapsed(int node) const { return collapsed_[node]; }
  void ToggleCollapsed(int node);
  void ExpandAll();

  bool Placed(int node) const { return layout_.places[node].placed; }
  // The node's box, and the line of its branch label above it.
  PictureRect Box(int node) const;
  PictureRect LabelLine(int node) const;
  // The slot the layout keeps for the node: label line and box.
  PictureRect Slot(int node) const;
  // Size of the whole picture, margins included.
  double Width() const { return layout_.width + 2 * metrics_.margin; }
  double Height() const { return layout_.height + 2 * metrics_.margin; }

  // The placed node whose box holds the point, or -1.
  int NodeAt(double x, double y) const;
  // The placed nodes whose slot meets `area`, and the edges (by child node)
  // whose line's bounding box does.
  std::vector<int> NodesIn(const PictureRect& area) const;
  std::vector<int> EdgesIn(const PictureRect& area) const;

  // The text lines of a node's box: the attribute of a test, the class of a
  // leaf; then the counts for a leaf or a folded test.
  std::vector<std::string> BoxLines(int node) const;

 private:
  void LayOut();

  TreeDrawing drawing_;
  PictureMetrics metrics_;
  std::vector<bool> collapsed_;
  std::vector<double> box_width_, box_height_, label_width_;  // measured once per layout
  TreeLayout layout_;
};

// The trees of FileStem.tree, every trial drawn, for the picture window.
struct TreePictureSource {
  std::vector<TreeDrawing> trials;
  std::string note;                     // for the status bar: a ruleset was written after the tree
  std::string warning;                  // to show first: the names file changed after the tree was saved
  std::string failure;                  // why no tree could be loaded; "" when loaded
  std::optional<FileError> file_error;  // a failure with a file-error box of its own
};
// Reads the names file and FileStem.tree from `folder` (the ruleset, when
// there is one, has no tree to draw).
TreePictureSource LoadTreePicture(const std::string& folder, const std::string& stem);

}  // namespace trevik
