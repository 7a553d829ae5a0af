/*
 * Turns a FoldPart into text and back, so that a fold computed by one job can be merged by
 * another. FoldPartText writes keys and values through PartWriter, and ReadFoldPart asks
 * PartReader for the same keys in the same order, so a change to one side needs the same change on
 * the other and a new FoldPartVersion. The reader keeps its first error and from then on hands out
 * zeros and empty texts, which lets long runs of reads go without checks until the end. Counts are
 * held against limits or the text left before large tables are made for them.
 */
#include "run/fold_part.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace trevik {
namespace {

// ReadFoldPart looks for these three words one by one, so a change here must be made there too.
constexpr const char* Magic = "trevik fold part";

// A part is a sequence of lines "key value"; a text is "key N", a newline,
// N bytes and a newline; a real is written in C's hexadecimal form so that
// it reads back exactly.
class PartWriter {
 public:
  // Flags pass through here as well and come out as 0 or 1, the two values Flag accepts.
  void Line(const std::string& key, long long value) { text_ += key + " " + std::to_string(value) + "\n"; }
  void Real(const std::string& key, double value) {
    // The longest finite double in this form, with sign, 13 hexadecimal digits and exponent, takes
    // 24 characters, so 64 leave ample room. A float widens to double without loss and so also
    // comes back exactly.
    char number[64];
    std::snprintf(number, sizeof number, "%a", value);
    text_ += key + " " + number + "\n";
  }
  void Text(const std::string& key, const std::string& value) {
    // The byte count goes first so that the value may itself hold spaces, newlines or words that
    // look like keys. The class name "a b" is written as "class 3", a newline, "a b" and a
    // newline.
    text_ += key + " " + std::to_string(value.size()) + "\n";
    text_ += value;
    text_ += "\n";
  }
  void Raw(const std::string& line) { text_ += line + "\n"; }
  // Adds no space or newline; the caller puts them in to build a line piece by piece.
  void Word(const std::string& word) { text_ += word; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// Reads words from left to right and stops moving at the first error. The text is held by
// reference and must outlive the reader.
class PartReader {
 public:
  explicit PartReader(const std::string& text) : text_(text) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The next word, which must be `key`.
  bool Key(const char* key) {
    if (!ok()) return false;
    // The position is taken before the word is read, since an error is to be reported on the line
    // where the word stands.
    const size_t at = pos_;
    if (NextWord() != key) return Fail(std::string("`") + key + "' expected", at);
    return true;
  }
  long long Whole(long long low, long long high) {
    if (!ok()) return 0;
    const size_t at = pos_;
    const std::string word = NextWord();
    long long value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // Besides the range, the whole word must be used up, so "12x" is refused, as is a number too
    // large for long long. The 0 returned on failure can lie below `low`, so a caller that depends
    // on the range must ask ok() first.
    if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size() || value < low ||
        value > high) {
      Fail("a whole number from " + std::to_string(low) + " to " + std::to_string(high) + " expected", at);
      return 0;
    }
    return value;
  }
  int Int(int low = 0, int high = std::numeric_limits<int>::max()) {
    return static_cast<int>(Whole(low, high));
  }
  bool Flag() { return Whole(0, 1) != 0; }
  double Real() {
    if (!ok()) return 0;
    const size_t at = pos_;
    const std::string word = NextWord();
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // strtod stops at the first character it can't use; comparing `end` with the end of the word
    // refuses a number with something behind it.
    if (word.empty() || end != word.c_str() + word.size()) Fail("a number expected", at);
    return value;
  }
  long long KeyWhole(const char* key, long long low, long long high) {
    // The value is read only when the key matched; otherwise the error is already set and 0 stands
    // in.
    return Key(key) ? Whole(low, high) : 0;
  }
  int KeyInt(const char* key, int low = 0, int high = std::numeric_limits<int>::max()) {
    return Key(key) ? Int(low, high) : 0;
  }
  bool KeyFlag(const char* key) { return Key(key) && Flag(); }
  double KeyReal(const char* key) { return Key(key) ? Real() : 0; }
  std::string KeyText(const char* key) {
    if (!Key(key)) return "";
    const size_t at = pos_;
    const long long size = Whole(0, static_cast<long long>(text_.size()));
    if (!ok()) return "";
    // Whole leaves pos_ on the newline after the count. For a value of 3 bytes the value starts at
    // pos_ + 1, its closing newline is at pos_ + 4, and reading goes on at pos_ + 5. The count was
    // limited to the size of the text, which keeps these sums from overflowing.
    if (pos_ >= text_.size() || text_[pos_] != '\n' || pos_ + 1 + size + 1 > text_.size() ||
        text_[pos_ + 1 + size] != '\n') {
      Fail("a text of " + std::to_string(size) + " bytes expected", at);
      return "";
    }
    std::string value = text_.substr(pos_ + 1, static_cast<size_t>(size));
    pos_ += 1 + static_cast<size_t>(size) + 1;
    return value;
  }
  // Whether what is left can hold `items` entries of at least `bytes` each;
  // a count that cannot be so is refused before anything is made for it.
  bool Room(size_t items, size_t bytes) {
    if (!ok()) return false;
    // Dividing what is left, rather than multiplying the count, keeps a huge count from
    // overflowing. With 17 bytes left and 2 per entry, 8 entries pass and 9 fail.
    if (bytes != 0 && items > (text_.size() - pos_) / bytes) return Fail("the part is cut short", pos_);
    return true;
  }
  bool AtEnd() {
    SkipSpace();
    return pos_ == text_.size();
  }
  bool Fail(const std::string& what, size_t at) {
    // Only the first error is kept, as those after it would merely follow from it. The false
    // returned lets a caller fail and return in one statement.
    if (error_.empty()) error_ = "line " + std::to_string(LineOf(at)) + ": " + what;
    return false;
  }
  size_t pos() const { return pos_; }

 private:
  // Only spaces and newlines separate words. A carriage return stays part of its word, so a part
  // whose line ends were converted is refused at its first number.
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n')) ++pos_;
  }
  std::string NextWord() {
    SkipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\n') ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // Counts newlines from the start of the text, which is affordable because it runs only for the
  // first error.
  int LineOf(size_t at) const {
    int line = 1;
    for (size_t i = 0; i < at && i < text_.size(); ++i) line += text_[i] == '\n';
    // A word is reported on its own line, past the spaces before it.
    for (size_t i = at; i < text_.size() && (text_[i] == ' ' || text_[i] == '\n'); ++i)
      line += text_[i] == '\n';
    return line;
  }

  const std::string& text_;
  size_t pos_ = 0;
  std::string error_;
};

// The keys and their order must match ReadOptions, which accepts no missing or moved key.
void WriteOptions(PartWriter& out, const ConstructionOptions& o) {
  out.Line("winnow", o.Winnow);
  out.Line("rules", o.RuleSets);
  out.Line("bands", o.UtilityBands);
  out.Line("boost", o.Boost);
  out.Line("trials", o.Trials);
  out.Line("subsets", o.Subsets);
  out.Real("sample", o.SampleFraction);
  out.Line("seed", o.SampleSeed);
  out.Line("lock_sample", o.LockSample);
  out.Line("cross_validate", o.CrossValidate);
  out.Line("options_folds", o.Folds);
  out.Line("ignore_costs", o.IgnoreCosts);
  out.Line("fuzzy", o.FuzzyThresholds);
  out.Real("cf", o.PruneCF);
  out.Real("min", o.MinCases);
  out.Line("threads", o.Threads);
}

void ReadOptions(PartReader& in, ConstructionOptions& o) {
  o.Winnow = in.KeyFlag("winnow");
  o.RuleSets = in.KeyFlag("rules");
  o.UtilityBands = in.KeyInt("bands");
  o.Boost = in.KeyFlag("boost");
  o.Trials = in.KeyInt("trials");
  o.Subsets = in.KeyFlag("subsets");
  // Reals are read as double and narrowed; the value was a float when written, so nothing is lost.
  o.SampleFraction = static_cast<float>(in.KeyReal("sample"));
  o.SampleSeed = in.KeyInt("seed");
  o.LockSample = in.KeyFlag("lock_sample");
  o.CrossValidate = in.KeyFlag("cross_validate");
  o.Folds = in.KeyInt("options_folds");
  o.IgnoreCosts = in.KeyFlag("ignore_costs");
  o.FuzzyThresholds = in.KeyFlag("fuzzy");
  o.PruneCF = static_cast<float>(in.KeyReal("cf"));
  o.MinCases = static_cast<float>(in.KeyReal("min"));
  o.Threads = in.KeyInt("threads");
}

// The class count isn't written with the tally; the reader gets it from the part's setting. A
// pending case takes one line: index, real class, other choice, number of tied classes and then
// those classes. "7 2 1 2 1 3" is case 7 of class 2, with 1 as the other choice and classes 1 and
// 3 tied.
void WriteTally(PartWriter& out, const char* name, const HeldOutTally& tally) {
  out.Raw(std::string("tally ") + name);
  out.Line("cases", tally.cases);
  out.Line("draws", tally.draws);
  out.Line("errors", tally.errors);
  out.Real("cost", tally.cost);
  out.Word("confusion " + std::to_string(tally.confusion.size()));
  for (int count : tally.confusion) out.Word(" " + std::to_string(count));
  out.Word("\n");
  out.Line("pending", static_cast<long long>(tally.pending.size()));
  for (const PendingCase& p : tally.pending) {
    out.Word(std::to_string(p.index) + " " + std::to_string(p.real) + " " + std::to_string(p.choice.other) +
             " " + std::to_string(p.choice.tied.size()));
    for (int k : p.choice.tied) out.Word(" " + std::to_string(k));
    out.Word("\n");
  }
}

// `class_count` must already have been read from the setting, as it fixes the size of the matrix
// and the range of the classes.
void ReadTally(PartReader& in, const char* name, int class_count, HeldOutTally& tally) {
  if (!in.Key("tally") || !in.Key(name)) return;
  tally = HeldOutTally{};
  tally.class_count = class_count;
  tally.cases = in.KeyInt("cases");
  tally.draws = in.KeyFlag("draws");
  tally.errors = in.KeyInt("errors", 0, tally.cases);
  tally.cost = in.KeyReal("cost");
  // Row 0 and column 0 are part of the matrix, so 2 classes give 9 cells. A different count is an
  // error, because cells are found by real * (class_count + 1) + predicted.
  const size_t cells = static_cast<size_t>(class_count + 1) * (class_count + 1);
  const size_t at = in.pos();
  const int count = in.KeyInt("confusion");
  if (in.ok() && static_cast<size_t>(count) != cells) {
    in.Fail("a confusion matrix of " + std::to_string(cells) + " counts expected", at);
    return;
  }
  // A cell takes at least a space and one digit, hence 2 bytes; this is tested before the matrix
  // is resized.
  if (!in.Room(cells, 2)) return;
  tally.confusion.resize(cells);
  for (size_t k = 0; k < cells && in.ok(); ++k) tally.confusion[k] = in.Int();
  // Limited by the cases of the tally, so with 0 cases the loop is not entered and the empty range
  // 0 to -1 below is not used.
  const int pending = in.KeyInt("pending", 0, tally.cases);
  for (int k = 0; k < pending && in.ok(); ++k) {
    PendingCase p;
    const size_t at = in.pos();
    p.index = in.Int(0, tally.cases - 1);
    // The order is strict, so a case listed twice is refused as well.
    if (in.ok() && !tally.pending.empty() && p.index <= tally.pending.back().index) {
      in.Fail("the pending cases in case order expected", at);
    }
    p.real = in.Int(0, class_count);
    p.choice.other = in.Int(0, class_count);
    const int tied = in.Int(0, class_count);
    for (int t = 0; t < tied && in.ok(); ++t) {
      const size_t class_at = in.pos();
      const int tied_class = in.Int(1, class_count);
      // Strictly ascending again, which rules out a class tied with itself.
      if (in.ok() && !p.choice.tied.empty() && tied_class <= p.choice.tied.back()) {
        in.Fail("the tied classes in ascending order expected", class_at);
      }
      p.choice.tied.push_back(tied_class);
    }
    tally.pending.push_back(std::move(p));
  }
}

}  // namespace

// Requires class_names to reach index class_count, and the cost matrix too when costs are present,
// as both are indexed from 1.
std::string FoldPartText(const FoldPart& part) {
  PartWriter out;
  out.Raw(std::string(Magic) + " " + std::to_string(FoldPartVersion));
  out.Text("program", part.program);
  out.Text("data_set", part.data_set);
  out.Text("data_folder", part.data_folder);
  out.Text("fingerprint", part.fingerprint);
  WriteOptions(out, part.options);
  out.Line("folds_asked", part.folds_asked);
  out.Line("folds", part.folds);
  out.Line("cases", part.cases);
  const FoldSetting& setting = part.setting;
  out.Line("rulesets", setting.rulesets);
  out.Line("classes", setting.class_count);
  for (int c = 1; c <= setting.class_count; ++c) out.Text("class", setting.class_names[c]);
  // The flag tells the reader whether class_count x class_count costs follow. Row 0 and column 0
  // are not written and come back as zeros.
  out.Line("costs", setting.costs.present());
  if (setting.costs.present()) {
    for (int p = 1; p <= setting.class_count; ++p) {
      for (int r = 1; r <= setting.class_count; ++r) out.Real("cost", setting.costs.matrix[p][r]);
    }
  }
  const int attributes = part.attribute_names.empty() ? 0 : static_cast<int>(part.attribute_names.size()) - 1;
  out.Line("attributes", attributes);
  for (int a = 1; a <= attributes; ++a) out.Text("attribute", part.attribute_names[a]);
  out.Text("preamble", part.preamble);

  out.Line("fold", part.fold);
  out.Line("computed", part.computed);
  out.Real("seconds", part.seconds);
  // A part without a computed fold ends after its time. The outcome's own fold number is not
  // written, since the reader takes it from the part.
  if (part.computed) {
    const FoldOutcome& o = part.outcome;
    out.Line("held_out", o.held_out);
    out.Text("text", o.text);
    out.Real("tree_size", o.tree_size);
    out.Real("rule_size", o.rule_size);
    WriteTally(out, "tree", o.tree);
    // No flag stands before this tally; the reader decides by the rulesets setting read earlier,
    // so the setting has to come first.
    if (setting.rulesets) WriteTally(out, "rules", o.rules);
    out.Line("boost_row", o.boost_row);
    if (o.boost_row) WriteTally(out, "boost", o.boost_votes);
  }
  // Closes the text so that a part cut off between two entries is noticed.
  out.Raw("end");
  // text() returns a reference, so without the move the whole string would be copied.
  return std::move(out.text());
}

// On failure `error` is set and `part` may be filled halfway, so its contents count only when true
// is returned.
bool ReadFoldPart(const std::string& text, FoldPart& part, std::string& error) {
  part = FoldPart{};
  PartReader in(text);
  in.Key("trevik");
  in.Key("fold");
  in.Key("part");
  // Checked here so that a file of another kind gets a plain message instead of a line number and
  // an expected key.
  if (!in.ok()) {
    error = "not a fold part";
    return false;
  }
  const size_t version_at = in.pos();
  const int version = in.Int();
  // Tested before the other keys, since another version may have different ones and would fail
  // with a misleading message.
  if (in.ok() && version != FoldPartVersion) {
    error = "a fold part of version " + std::to_string(version) + "; this program reads version " +
            std::to_string(FoldPartVersion);
    return false;
  }
  (void)version_at;
  part.program = in.KeyText("program");
  part.data_set = in.KeyText("data_set");
  part.data_folder = in.KeyText("data_folder");
  part.fingerprint = in.KeyText("fingerprint");
  ReadOptions(in, part.options);
  part.folds_asked = in.KeyInt("folds_asked");
  part.folds = in.KeyInt("folds");
  part.cases = in.KeyInt("cases");
  FoldSetting& setting = part.setting;
  setting.rulesets = in.KeyFlag("rulesets");
  // A class count as large as a names file allows; the matrix below is
  // its square.
  setting.class_count = in.KeyInt("classes", 0, 1 << 14);
  // Entry 0 is a filler that lets the names be indexed by class number from 1.
  setting.class_names.assign(1, "");
  for (int c = 1; c <= setting.class_count && in.ok(); ++c)
    setting.class_names.push_back(in.KeyText("class"));
  // The flag has to be read first, as Room only looks at what is left. With 3 classes, 9 costs
  // need at least 72 bytes; an entry such as "cost 0x1p+0" with its newline takes 12, so a
  // complete part passes.
  if (in.KeyFlag("costs") && in.Room(static_cast<size_t>(setting.class_count) * setting.class_count, 8)) {
    const size_t n = static_cast<size_t>(setting.class_count) + 1;
    setting.costs.matrix.assign(n, std::vector<float>(n, 0.0f));
    // The weight factors are not stored in a part; they are set to 1 here so that the vector has
    // its full length.
    setting.costs.weight_factor.assign(n, 1.0f);
    for (size_t p = 1; p < n && in.ok(); ++p) {
      for (size_t r = 1; r < n && in.ok(); ++r)
        setting.costs.matrix[p][r] = static_cast<float>(in.KeyReal("cost"));
    }
  }
  // The names are added one at a time and the loop stops at the first error, so a large count
  // alone reserves no memory.
  const int attributes = in.KeyInt("attributes", 0, 1 << 24);
  part.attribute_names.assign(1, "");
  for (int a = 1; a <= attributes && in.ok(); ++a) part.attribute_names.push_back(in.KeyText("attribute"));
  part.preamble = in.KeyText("preamble");

  part.fold = in.KeyInt("fold");
  part.computed = in.KeyFlag("computed");
  part.seconds = static_cast<float>(in.KeyReal("seconds"));
  if (part.computed && in.ok()) {
    FoldOutcome& o = part.outcome;
    o.fold = part.fold;
    o.held_out = in.KeyInt("held_out", 0, part.cases);
    o.text = in.KeyText("text");
    o.tree_size = static_cast<float>(in.KeyReal("tree_size"));
    o.rule_size = static_cast<float>(in.KeyReal("rule_size"));
    ReadTally(in, "tree", setting.class_count, o.tree);
    // The same condition as in FoldPartText; if the two differed, the next key would not match.
    if (setting.rulesets) ReadTally(in, "rules", setting.class_count, o.rules);
    o.boost_row = in.KeyFlag("boost_row");
    if (o.boost_row) ReadTally(in, "boost", setting.class_count, o.boost_votes);
  }
  in.Key("end");
  // The newline after the closing word is skipped by AtEnd; further words are an error.
  if (in.ok() && !in.AtEnd()) in.Fail("nothing expected after `end'", in.pos());
  // The one check that covers the reads since the version, as an earlier error is still held by
  // the reader.
  if (!in.ok()) {
    error = in.error();
    return false;
  }
  return true;
}

}  // namespace trevik
