#include "classifier_file/classifier_file.h"

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "classifier_file/binary_reader.h"
#include "classifier_file/format_support.h"
#include "classifier_file/text_reader.h"
#include "classifier_file/text_writer.h"
#include "platform/files.h"

namespace trevik {

using namespace classifier_format;

namespace {

void CloseAndRemoveTemporary(ClassifierFileState& file) {
  if (file.out != nullptr) {
    std::fclose(file.out);
    file.out = nullptr;
  }
  if (!file.temp_path.empty()) RemoveFile(file.temp_path);
  file.temp_path.clear();
}

void ResetState(ClassifierFileState& file) {
  CloseAndRemoveTemporary(file);
  file.extension.clear();
  file.writing = false;
  file.binary = false;
  file.final_path.clear();
  file.write_failed = false;
  file.write_error = 0;
  file.data.clear();
  file.data.shrink_to_fit();
  file.pos = 0;
  file.read_error = false;
  file.keyword.clear();
  file.value.clear();
  file.rulesets_read = 0;
}

// Frees a tree without recursion, so that a deep tree read in part can be
// given up on any stack.
void FreeTreeIteratively(Tree tree) {
  std::vector<Tree> pending;
  pending.push_back(std::move(tree));
  while (!pending.empty()) {
    Tree node = std::move(pending.back());
    pending.pop_back();
    if (node == nullptr) continue;
    // Moving the branches out first leaves the node with null pointers only, so its destructor has
    // nothing to descend into.
    for (Tree& branch : node->branches) pending.push_back(std::move(branch));
  }
}

// Reads a tree in preorder with an explicit stack of the test nodes whose
// branches are still being read. `read_node` reads one node; `first_branch`
// is the first branch it leaves empty for the file to fill.
template <typename ReadNode>
Tree ReadTreeInPreorder(const ClassifierFileContext& ctx, ReadNode read_node, int first_branch) {
  struct Pending {
    TreeNode* node;
    int next_branch;
  };
  Tree root;
  if (!read_node(root)) return nullptr;
  std::vector<Pending> stack;
  if (!root->IsLeaf()) stack.push_back({root.get(), first_branch});
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next_branch > top.node->forks) {
      stack.pop_back();
      continue;
    }
    Tree child;
    if (!read_node(child)) {
      FreeTreeIteratively(std::move(root));
      return nullptr;
    }
    TreeNode* child_node = child.get();
    top.node->branches[top.next_branch++] = std::move(child);
    if (!child_node->IsLeaf()) {
      // The child's depth is stack.size() + 1 (the root has depth 1).
      if (stack.size() + 1 > static_cast<size_t>(MaxTreeDepth) - 1) {
        FreeTreeIteratively(std::move(root));
        Fail(ctx, TreeTooDeep, FormatInt(MaxTreeDepth));
        return nullptr;
      }
      stack.push_back({child_node, first_branch});
    }
  }
  return root;
}

bool OpenForReading(const ClassifierFileContext& ctx, const std::string& extension) {
  ClassifierFileState& file = ctx.file;
  const std::string path = ctx.OutputPath(extension);
  if (file.memory != nullptr) {
    auto held = file.memory->find(extension);
    if (held == file.memory->end()) {
      ctx.errors.ReportError(ErrorCode::CannotOpenFile, "", "");
      return false;
    }
    file.data = held->second;
  } else {
    bool missing = false;
    std::string reason;
    std::FILE* in = OpenInputFile(path, missing, reason);
    if (in == nullptr) {
      ctx.errors.ReportError(ErrorCode::CannotOpenFile, "", missing ? "" : ": " + reason);
      return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) file.data.append(buffer, n);
    // A read error is no end of the file: nothing half read is loaded.
    const int error_number = std::ferror(in) != 0 ? errno : 0;
    std::fclose(in);
    if (error_number != 0) {
      file.data.clear();
      ctx.errors.ReportFileFailure("cannot read file " + ctx.errors.CurrentFileName + ": " +
                                   SystemErrorText(error_number));
    }
  }
  file.extension = extension;
  file.writing = false;
  file.binary = file.data.compare(0, 3, "id=") != 0;
  file.pos = 0;
  bool ok = file.binary ? ReadBinaryHeader(ctx) : ReadTextHeader(ctx);
  if (!ok) ResetState(file);
  return ok;
}

}  // namespace

// A state destroyed in the middle of writing closes its stream and leaves no temporary file
// behind.
ClassifierFileState::~ClassifierFileState() { CloseAndRemoveTemporary(*this); }

bool OpenClassifierFile(const ClassifierFileContext& ctx, const std::string& extension, bool for_writing) {
  ClassifierFileState& file = ctx.file;
  if (file.IsOpen() && file.extension == extension && file.writing == for_writing) return true;
  if (file.IsOpen()) CloseClassifierFile(ctx);
  return for_writing ? OpenForWriting(ctx, extension) : OpenForReading(ctx, extension);
}

void CloseClassifierFile(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  if (!file.IsOpen()) return;
  if (!file.writing) {
    ResetState(file);
    return;
  }
  WriteText(file, "\n");
  if (file.memory != nullptr) {
    ResetState(file);
    return;
  }
  // The first step that fails gives the cause.
  int error_number = file.write_failed ? file.write_error : 0;
  auto step = [&error_number](bool done) {
    if (!done && error_number == 0) error_number = errno != 0 ? errno : EIO;
  };
  if (error_number == 0) step(FlushToDisk(file.out));
  step(std::fclose(file.out) == 0);
  file.out = nullptr;
  if (error_number == 0) step(std::rename(file.temp_path.c_str(), file.final_path.c_str()) == 0);
  if (error_number == 0) file.temp_path.clear();
  const std::string extension = file.extension;
  ResetState(file);           // removes the temporary file when it was not renamed
  ctx.OutputPath(extension);  // names the file in the message
  if (error_number != 0) {
    // The open worked; the previous classifier stays, as the new one is not whole.
    ctx.errors.ReportFileFailure("cannot write file " + ctx.errors.CurrentFileName + ": " +
                                 SystemErrorText(error_number));
  }
  ctx.saved = ctx.errors.CurrentFileName;
}

void AbandonClassifierFile(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  // Nothing of a file being written is kept, in memory as on disk.
  if (file.memory != nullptr && file.writing) file.memory->erase(file.extension);
  ResetState(file);
}

Tree LoadTree(const ClassifierFileContext& ctx, const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, false)) return nullptr;
  if (ctx.file.binary) {
    return ReadTreeInPreorder(
        ctx, [&](Tree& node) { return ReadBinaryNode(ctx, node); }, 2);
  }
  return ReadTreeInPreorder(
      ctx, [&](Tree& node) { return ReadTextNode(ctx, node); }, 1);
}

std::unique_ptr<RuleSet> LoadRuleSet(const ClassifierFileContext& ctx, const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, false)) return nullptr;
  return ctx.file.binary ? ReadBinaryRuleSet(ctx) : ReadTextRuleSet(ctx);
}

}  // namespace trevik
