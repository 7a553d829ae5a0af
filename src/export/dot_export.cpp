/*
 * Builds the DOT text of one digraph by appending to a single string: title and default styles,
 * then the nodes and edges of each tree, then the legend. DrawTree flattens each tree into a node
 * list, and the positions in that list become the node ids. Names reach the output through
 * DotString in quoted strings and through HtmlText in the legend, as the two contexts have
 * different special characters.
 */
#include "export/dot_export.h"

#include "export/class_palette.h"
#include "export/tree_drawing.h"
#include "export/utf8_text.h"

namespace trevik {
namespace {

// The text of an HTML-like label, which reads &, < and > as markup.
std::string HtmlText(const std::string& bytes) {
  std::string out;
  // Converted to UTF-8 before escaping; the characters replaced are ASCII, so the bytes of longer
  // sequences pass through unchanged.
  for (const char ch : Utf8Text(bytes)) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// Ids are the prefix, "n" and the index in drawing.nodes, so node 5 of trial 2 in a cluster is
// "t2_n5". Without the prefix, equal indexes in two trials would name the same DOT node and merge
// the trees.
void WriteTreeNodes(std::string& dot, const TreeDrawing& drawing, const std::string& prefix,
                    const std::string& indent) {
  for (size_t i = 0; i < drawing.nodes.size(); ++i) {
    const DrawnNode& node = drawing.nodes[i];
    const std::string id = prefix + "n" + std::to_string(i);
    if (node.leaf) {
      const Rgb fill = ClassColour(node.node_class);
      dot += indent + id + " [shape=box, style=\"rounded,filled\", fillcolor=\"" + HexColour(fill) +
             "\", fontcolor=\"" + HexColour(TextColourOn(fill)) +
             "\", label=" + DotString(node.class_name + "\n" + node.counts) + "];\n";
    } else {
      dot += indent + id + " [shape=ellipse, label=" + DotString(node.attribute) + "];\n";
    }
  }
  // Starts at 1 because entry 0 is the root and has no incoming edge.
  for (size_t i = 1; i < drawing.nodes.size(); ++i) {
    const DrawnNode& node = drawing.nodes[i];
    dot += indent + prefix + "n" + std::to_string(node.parent) + " -> " + prefix + "n" + std::to_string(i) +
           " [label=" + DotString(node.branch_label) + "];\n";
  }
}

// The label is delimited by < and > rather than quotes, which makes Graphviz read it as an
// HTML-like table.
void WriteLegend(std::string& dot, const Problem& problem) {
  dot +=
      "  legend [shape=plaintext, margin=0, label=<<table border=\"0\" cellborder=\"1\" cellspacing=\"0\" "
      "cellpadding=\"4\"><tr><td colspan=\"2\"><b>Classes</b></td></tr>";
  for (int c = 1; c <= problem.ClassCount; ++c) {
    const Rgb fill = ClassColour(c);
    dot += "<tr><td bgcolor=\"" + HexColour(fill) + "\" width=\"16\"></td><td align=\"left\">" +
           HtmlText(problem.ClassName(c)) + "</td></tr>";
  }
  dot += "</table>>];\n";
}

}  // namespace

std::string DotString(const std::string& bytes) {
  std::string out = "\"";
  for (const char ch : Utf8Text(bytes)) {
    // A backslash is doubled because Graphviz labels read it as the start of an escape; a line
    // feed becomes such an escape, \n, which breaks the label's line.
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string ClassifierDot(const ExportedClassifier& classifier) {
  const Problem& problem = *classifier.problem;
  std::string dot = "digraph " + DotString(classifier.stem) + " {\n";
  std::string title = classifier.stem + ": decision tree";
  // The trial is named only when it was picked from several; with more than one trial shown, each
  // cluster carries its own number.
  if (classifier.trials.size() == 1 && classifier.trial_count > 1) {
    title += " of trial " + std::to_string(classifier.trials[0].trial);
  }
  dot += "  graph [label=" + DotString(title) + ", labelloc=t, fontname=\"Helvetica\", fontsize=14];\n";
  dot += "  node [fontname=\"Helvetica\", fontsize=10];\n";
  dot += "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  const bool clusters = classifier.trials.size() > 1;
  for (const ExportedTrial& trial : classifier.trials) {
    if (trial.tree == nullptr) continue;
    const TreeDrawing drawing = DrawTree(problem, *trial.tree);
    if (clusters) {
      const std::string name = "t" + std::to_string(trial.trial);
      // Graphviz draws a box around a subgraph only when its name starts with "cluster".
      dot += "  subgraph cluster_" + name + " {\n";
      dot += "    label=" + DotString("Trial " + std::to_string(trial.trial)) + ";\n";
      WriteTreeNodes(dot, drawing, name + "_", "    ");
      dot += "  }\n";
    } else {
      WriteTreeNodes(dot, drawing, "", "  ");
    }
  }
  WriteLegend(dot, problem);
  dot += "}\n";
  return dot;
}

}  // namespace trevik
