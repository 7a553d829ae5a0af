/*
 * Turns a drawn tree into rectangles: each box is measured with the supplied text-width function,
 * the tidy layout places the slots, and the queries add the margin and report what a point or area
 * meets. Everything geometric hangs on the fold flags, so a change to them is followed by a full
 * new layout. The last function supplies the trees, loading the saved classifier and drawing its
 * trials, with failures and remarks returned as text.
 */
#include "ui/tree_picture_model.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "classifier_file/load_classifier.h"
#include "platform/large_stack.h"
#include "run/job_state.h"

namespace trevik {

// The fold flags must have their full size before the layout runs, since measuring a box asks
// whether its node is folded.
TreePictureModel::TreePictureModel(TreeDrawing drawing, PictureMetrics metrics)
    : drawing_(std::move(drawing)), metrics_(std::move(metrics)) {
  collapsed_.assign(drawing_.nodes.size(), false);
  LayOut();
}

// The number of lines sets the box height, so folding a test makes its box one line taller. The
// index is not checked and must be a valid node.
std::vector<std::string> TreePictureModel::BoxLines(int node) const {
  const DrawnNode& entry = drawing_.nodes[node];
  if (entry.leaf) return {entry.class_name, entry.counts};
  if (collapsed_[node]) return {entry.attribute, "+ " + entry.counts};
  return {entry.attribute};
}

// Measures every node, hidden ones included, then lets the tidy layout place them. A slot is as
// wide as the wider of box and label, so that a long branch label keeps neighbours apart.
void TreePictureModel::LayOut() {
  const int count = NodeCount();
  LayoutInput input;
  input.children.resize(count);
  input.width.resize(count);
  input.height.resize(count);
  input.collapsed = collapsed_;
  box_width_.resize(count);
  box_height_.resize(count);
  label_width_.resize(count);
  for (int i = 0; i < count; ++i) {
    const DrawnNode& node = drawing_.nodes[i];
    input.children[i] = node.children;
    double widest = 0;
    const std::vector<std::string> lines = BoxLines(i);
    for (const std::string& line : lines) widest = std::max(widest, metrics_.text_width(line));
    box_width_[i] = widest + 2 * metrics_.padding;
    // With a line height of 14 and the default padding and bar, a leaf's two lines give 28 + 5 +
    // 12 = 45.
    box_height_[i] =
        static_cast<double>(lines.size()) * metrics_.line_height + metrics_.bar_height + 2 * metrics_.padding;
    label_width_[i] = node.parent < 0 ? 0 : metrics_.text_width(node.branch_label);
    input.width[i] = std::max(box_width_[i], label_width_[i]);
    // The root has no branch, hence no label line; that leaf of 45 below a parent takes 59.
    input.height[i] = (node.parent < 0 ? 0 : metrics_.line_height) + box_height_[i];
  }
  LayoutSpacing spacing;
  spacing.node_gap = metrics_.line_height;
  spacing.level_gap = 1.8 * metrics_.line_height;
  layout_ = LayOutTree(input, spacing);
}

// Rectangles fetched before the call are out of date after it, because the whole tree is laid out
// again.
void TreePictureModel::ToggleCollapsed(int node) {
  if (drawing_.nodes[node].leaf) return;
  collapsed_[node] = !collapsed_[node];
  LayOut();
}

void TreePictureModel::ExpandAll() {
  std::fill(collapsed_.begin(), collapsed_.end(), false);
  LayOut();
}

// Slot and box share one centre; the layout's coordinates start at the tree itself, so the margin
// is added here.
PictureRect TreePictureModel::Slot(int node) const {
  const LayoutBoxPlace& place = layout_.places[node];
  const double label = drawing_.nodes[node].parent < 0 ? 0 : metrics_.line_height;
  const double width = std::max(
      box_width_[node],
      drawing_.nodes[node].parent < 0 ? 0.0 : metrics_.text_width(drawing_.nodes[node].branch_label));
  return {metrics_.margin + place.centre - width / 2, metrics_.margin + place.y, width,
          label + box_height_[node]};
}

PictureRect TreePictureModel::Box(int node) const {
  const LayoutBoxPlace& place = layout_.places[node];
  const double label = drawing_.nodes[node].parent < 0 ? 0 : metrics_.line_height;
  return {metrics_.margin + place.centre - box_width_[node] / 2, metrics_.margin + place.y + label,
          box_width_[node], box_height_[node]};
}

PictureRect TreePictureModel::LabelLine(int node) const {
  const LayoutBoxPlace& place = layout_.places[node];
  const double width = label_width_[node];
  return {metrics_.margin + place.centre - width / 2, metrics_.margin + place.y, width, metrics_.line_height};
}

// Tests the box and not the slot, so a point on a branch label hits nothing.
int TreePictureModel::NodeAt(double x, double y) const {
  for (int i = 0; i < NodeCount(); ++i) {
    if (Placed(i) && Box(i).Contains(x, y)) return i;
  }
  return -1;
}

std::vector<int> TreePictureModel::NodesIn(const PictureRect& area) const {
  std::vector<int> nodes;
  for (int i = 0; i < NodeCount(); ++i) {
    if (Placed(i) && Slot(i).Meets(area)) nodes.push_back(i);
  }
  return nodes;
}

// An edge is named by its child and runs from the middle of the parent's bottom side to the middle
// of the child's slot top. The root has no edge.
std::vector<int> TreePictureModel::EdgesIn(const PictureRect& area) const {
  std::vector<int> edges;
  for (int i = 1; i < NodeCount(); ++i) {
    const int parent = drawing_.nodes[i].parent;
    if (parent < 0 || !Placed(i)) continue;
    const PictureRect from = Box(parent), to = Slot(i);
    const double x0 = from.x + from.width / 2, y0 = from.Bottom();
    const double x1 = to.x + to.width / 2, y1 = to.y;
    // An upright edge has no width, and the overlap test is strict. With x0 = x1 = 50 and an area
    // starting at 50, a width of 1 lets the edge count, where 0 would miss it.
    const PictureRect bounds{std::min(x0, x1), y0, std::max(std::abs(x1 - x0), 1.0), std::max(y1 - y0, 1.0)};
    if (bounds.Meets(area)) edges.push_back(i);
  }
  return edges;
}

// On failure the trials stay empty and the failure text is set. A names file newer than the tree
// gives only a warning, and the trees are still returned.
TreePictureSource LoadTreePicture(const std::string& folder, const std::string& stem) {
  TreePictureSource source;
  JobState job;
  job.folder = folder;
  job.file_stem = stem;
  LoadResult loaded;
  // Reading a tree recurses as deep as the tree is.
  RunWithLargeStack([&] {
    try {
      loaded = LoadClassifier(job.ClassifierFile(), job.classifiers, ClassifierChoice::Tree);
      // This leaves only the lambda; the failure is reported after the large stack is done with.
      if (!loaded.loaded) return;
      for (int t = 0; t < job.options.Trials; ++t)
        source.trials.push_back(DrawTree(job.problem, *job.classifiers.pruned[t]));
    } catch (const std::bad_alloc&) {
      // Memory may run out after some trials were drawn; these are dropped so that the caller gets
      // all trials or none.
      loaded.loaded = false;
      loaded.failure = LoadFailure::BadClassifier;
      loaded.message = "Cannot allocate sufficient memory";
      source.trials.clear();
    }
  });
  if (!loaded.loaded) {
    source.failure = loaded.message.empty() ? "Cannot load the classifier" : loaded.message;
    if (loaded.failure == LoadFailure::NoNamesFile) source.file_error = FileError::NamesMissing;
    if (loaded.failure == LoadFailure::NoClassifier) source.file_error = FileError::ClassifierMissing;
    return source;
  }
  if (loaded.names_newer) source.warning = NamesNewerText(stem, loaded.classifier_file);
  struct stat tree = {};
  struct stat rules = {};
  const std::string base = (folder.empty() ? "" : folder + "/") + stem;
  // Both files must exist for the note. Times are compared by seconds, then nanoseconds, and equal
  // times count as the rules being written last.
  if (::stat((base + ".rules").c_str(), &rules) == 0 && ::stat((base + ".tree").c_str(), &tree) == 0 &&
      // As classify chooses: the rules when they are not older than the tree.
      !(rules.st_mtim.tv_sec < tree.st_mtim.tv_sec ||
        (rules.st_mtim.tv_sec == tree.st_mtim.tv_sec && rules.st_mtim.tv_nsec < tree.st_mtim.tv_nsec))) {
    source.note = stem + ".rules, written last, holds a ruleset; this is the tree saved in " + stem + ".tree";
  }
  return source;
}

}  // namespace trevik
