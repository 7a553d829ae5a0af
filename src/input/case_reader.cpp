#include "input/case_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/value_text.h"

namespace trevik {
namespace {

// Timestamps from this value on are the parser's failure value or beyond.
constexpr long long TimestampLimit = 1000000000;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Name lookup that gives FindName's answer (the smallest position) in
// constant time: value lists of collected attributes can be long.
class NameIndex {
 public:
  void Build(const std::vector<std::string>& names, int last) {
    entries_.clear();
    slots_.assign(16, -1);
    for (int p = 1; p <= last && p < static_cast<int>(names.size()); ++p) Add(names[p], p);
  }
  // Positions are added in increasing order; a repeated name keeps the first.
  void Add(const std::string& name, int p) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    size_t slot = SlotOf(name);
    if (slots_[slot] >= 0) return;
    slots_[slot] = static_cast<int>(entries_.size());
    entries_.push_back({name, p});
  }
  int Find(std::string_view name) const {
    if (slots_.empty()) return 0;
    int e = slots_[SlotOf(name)];
    return e < 0 ? 0 : entries_[e].position;
  }

 private:
  struct Entry {
    std::string name;
    int position;
  };
  static uint32_t Hash(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h;
  }
  static bool Same(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  // The slot holding `name`, or the empty slot where it would go (linear
  // probing; at most half of the slots are used).
  size_t SlotOf(std::string_view name) const {
    size_t mask = slots_.size() - 1;
    for (size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
      int e = slots_[slot];
      if (e < 0 || Same(entries_[e].name, name)) return slot;
    }
  }
  void Grow() {
    slots_.assign(slots_.size() * 2, -1);
    for (size_t e = 0; e < entries_.size(); ++e) slots_[SlotOf(entries_[e].name)] = static_cast<int>(e);
  }

  std::vector<Entry> entries_;
  std::vector<int> slots_;  // index into entries_, -1 when empty; a power of two in size
};

// How TakeQuickValue may read an attribute's items.
enum QuickKind : char { QuickNone, QuickNumber, QuickValue };

struct CaseReader {
  CaseReader(const CaseReading& reading, TextSource& file, bool training, bool rereading)
      : problem(reading.problem),
        errors(reading.errors),
        value_request(reading.value_request),
        items(file, reading.errors),
        rereading(rereading) {
    // The unknown flags belong to the training pass of a construction job,
    // and so do new values of collected attributes: elsewhere an unseen value
    // is "<other>", so value_limit is never passed.
    flags = training && reading.report.IsOpen();
    collect = flags && !rereading;
    value_index.resize(problem.AttributeCount + 1);
    for (int a = 1; a <= problem.AttributeCount; ++a) {
      const Attribute& att = problem.attributes[a];
      if (att.IsDiscrete() && !att.IsImplicit()) value_index[a].Build(att.value_names, att.value_count);
    }
    class_index.Build(problem.ClassNames(), problem.ClassCount);
    quick_kind.resize(problem.AttributeCount + 1, QuickNone);
    for (int a = 1; a <= problem.AttributeCount; ++a) {
      const Attribute& att = problem.attributes[a];
      if (att.IsImplicit() || (att.status & StatusIgnore)) continue;
      if (att.IsDiscrete()) {
        quick_kind[a] = QuickValue;
      } else if (!(att.status & (StatusDate | StatusTime | StatusTimestamp))) {
        quick_kind[a] = QuickNumber;
      }
    }
  }

  Problem& problem;
  ErrorReporter& errors;
  ValueRequestHook* value_request;
  ItemReader items;
  bool rereading;  // the hold-out pass over FileStem.data: its errors were reported before
  bool flags = false;
  bool collect = false;
  std::string item;                    // reused for every item
  std::vector<NameIndex> value_index;  // [a] for discrete attributes read from the data
  NameIndex class_index;
  std::vector<char> quick_kind;  // [a]: QuickNumber, QuickValue or QuickNone (see TakeQuickValue)
  size_t texts_mark = 0;         // problem.texts before the record read last
  // Records end where their line ends (see CaseBlocks); `malformed` marks
  // the record read last when it had too few or too many items.
  bool line_records = false;
  bool malformed = false;
};

// Gives back the record read last, with the texts it took.
void DiscardLastCase(CaseReader& r) {
  r.problem.store.DiscardLastCase();
  r.problem.cases.pop_back();
  r.problem.texts.resize(r.texts_mark);
}

AttValue Rejected(CaseReader& r, int a, ErrorCode code) {
  Attribute& att = r.problem.attributes[a];
  if (!r.rereading) r.errors.ReportError(code, att.name, r.item);
  // Construction must know that this slot can be unknown.
  if (r.flags) att.has_unknown = true;
  return UnknownValue();
}

AttValue DiscreteValue(CaseReader& r, int a) {
  Attribute& att = r.problem.attributes[a];
  int v = r.value_index[a].Find(r.item);
  if (v != 0) return DiscreteAttValue(v);
  if (!(att.status & StatusCollect)) return Rejected(r, a, ErrorCode::BadValue);

  int other = att.value_count + 1;
  if (!r.collect) return DiscreteAttValue(other);
  if (other > att.value_limit) {
    r.errors.ReportError(ErrorCode::TooManyValues, att.name, std::to_string(att.value_limit));
    return DiscreteAttValue(other);  // only when the report is not taking errors
  }
  v = other;
  if (static_cast<int>(att.value_names.size()) < v + 2) att.value_names.resize(v + 2);
  att.value_names[v] = r.item;
  att.value_names[v + 1] = "<other>";
  att.value_count = v;
  r.value_index[a].Add(r.item, v);
  r.problem.max_value_count = std::max(r.problem.max_value_count, v);
  return DiscreteAttValue(v);
}

// The digits at p, up to `end`, appended to `mantissa` (which wraps when
// there are more than 19); their number. Eight characters are looked at
// together while they can be read, which is up to `readable_end`.
[[gnu::always_inline]] inline int TakeDigits(const char*& p, const char* end, const char* readable_end,
                                             uint64_t& mantissa) {
  const char* const first = p;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  static constexpr uint64_t PowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  uint64_t m = mantissa;
  while (readable_end - p >= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    x ^= 0x3030303030303030u;  // digits become 0 .. 9, every other byte 10 or more
    // The top bit of each byte from the first non-digit on (carries only go
    // to the later characters, which do not count).
    uint64_t high = ((x + 0x7676767676767676u) | x) & 0x8080808080808080u;
    ptrdiff_t n = std::min<ptrdiff_t>(high == 0 ? 8 : __builtin_ctzll(high) >> 3, end - p);
    if (n > 0) {
      // The n digits, moved up so that the bytes below are leading zeros,
      // as one eight-digit number (the first character is the lowest byte).
      x <<= 8 * (8 - n);
      x = x * 10 + (x >> 8);
      x = (((x & 0x000000FF000000FFu) * 0x000F424000000064u) +
           (((x >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >>
          32;
      m = m * PowersOfTen[n] + static_cast<uint32_t>(x);
      p += n;
    }
    if (n < 8) {
      mantissa = m;
      return static_cast<int>(p - first);
    }
  }
  mantissa = m;
#else
  (void)readable_end;
#endif
  while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  return static_cast<int>(p - first);
}

// Digits with an optional point and exponent whose digits, as an integer,
// are at most 2^24 and whose power of ten is within 10^-10 .. 10^10; false for
// anything else. Both the integer and the power of ten are then floats, so
// one IEEE multiplication or division rounds the decimal value correctly, as
// from_chars does. Characters up to `readable_end` (at least the end of
// `text`) may be read.
[[gnu::always_inline]] inline bool QuickDecimal(std::string_view text, float& value,
                                                const char* readable_end) {
  static constexpr float PowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const char* p = text.data();
  const char* const end = p + text.size();
  uint64_t mantissa = 0;
  int digits = TakeDigits(p, end, readable_end, mantissa);
  int exponent = 0;
  if (p < end && *p == '.') {
    ++p;
    exponent = -TakeDigits(p, end, readable_end, mantissa);
    digits -= exponent;
  }
  // 18 digits cannot overflow the 64-bit mantissa.
  if (digits == 0 || digits > 18 || mantissa > (1u << 24)) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* first = p;
    int power = 0;
    while (p < end && IsDigit(*p) && p - first < 3) power = power * 10 + (*p++ - '0');
    if (p == first) return false;
    exponent += negative ? -power : power;
  }
  if (p != end || exponent < -10 || exponent > 10) return false;
  value = exponent < 0 ? DecimalQuotient(static_cast<uint32_t>(mantissa), -exponent)
                       : static_cast<float>(mantissa) * PowersOfTen[exponent];
  return true;
}

// A sign and QuickDecimal: when true, ParseContinuous gives the same value.
[[gnu::always_inline]] inline bool QuickSignedDecimal(std::string_view text, float& value,
                                                      const char* readable_end) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) text.remove_prefix(1);
  if (!QuickDecimal(text, value, readable_end)) return false;
  if (negative) value = -value;
  return true;
}

// ParseContinuousItem's answer in `value`, or false. A float and a flag
// returned through memory as one optional cost a stalled load per number.
bool ParseContinuous(std::string_view item, float& value) {
  const size_t n = item.size();
  size_t p = 0;
  while (p < n && (item[p] == ' ' || item[p] == '\t' || item[p] == '\n' || item[p] == '\r' ||
                   item[p] == '\f' || item[p] == '\v')) {
    ++p;
  }
  bool negative = false;
  if (p < n && (item[p] == '+' || item[p] == '-')) negative = item[p++] == '-';
  const size_t number = p;
  // The common short numbers, exactly; the rest below.
  if (QuickDecimal(item.substr(number), value, item.data() + n)) {
    if (negative) value = -value;
    return true;
  }

  // The decade of the first non-zero digit tells overflow from underflow.
  long long decade = 0;
  bool nonzero = false;
  int digits = 0;
  for (; p < n && IsDigit(item[p]); ++p, ++digits) {
    if (nonzero) {
      if (decade < 100000) ++decade;
    } else if (item[p] != '0') {
      nonzero = true;
    }
  }
  if (p < n && item[p] == '.') {
    for (++p; p < n && IsDigit(item[p]); ++p, ++digits) {
      if (!nonzero) {
        if (item[p] != '0') nonzero = true;
        if (decade > -100000) --decade;
      }
    }
  }
  if (digits == 0) return false;
  if (p < n && (item[p] == 'e' || item[p] == 'E')) {
    ++p;
    bool exponent_negative = false;
    if (p < n && (item[p] == '+' || item[p] == '-')) exponent_negative = item[p++] == '-';
    if (p == n || !IsDigit(item[p])) return false;
    long long exponent = 0;
    for (; p < n && IsDigit(item[p]); ++p) exponent = std::min(exponent * 10 + (item[p] - '0'), 1000000LL);
    decade += exponent_negative ? -exponent : exponent;
  }
  if (p != n) return false;

  value = 0;
  auto [end, ec] = std::from_chars(item.data() + number, item.data() + n, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (decade >= 0) return false;  // beyond the float range
    value = 0;                      // below the smallest float: rounds to zero
  } else if (ec != std::errc() || end != item.data() + n) {
    return false;
  }
  if (negative) value = -value;
  return true;
}

// The value of the item just read for attribute a, which is read from the data.
AttValue ItemValue(CaseReader& r, int a) {
  Problem& problem = r.problem;
  Attribute& att = problem.attributes[a];
  const std::string& item = r.item;

  if (att.status & StatusIgnore) {
    AttValue v = DiscreteAttValue(0);
    if (a == problem.LabelAttribute || problem.keep_ignored_texts) {
      problem.texts.push_back(item);
      v.bits = static_cast<uint32_t>(problem.texts.size());  // index + 1
    }
    return v;
  }
  if (item.size() == 1 && item[0] == '?') {
    if (r.flags) att.has_unknown = true;
    return UnknownValue();
  }
  if (item.size() == 3 && a != problem.ClassAttribute && item == "N/A") {
    if (r.flags) att.has_not_applicable = true;
    return NotApplicableValue();
  }
  if (att.IsDiscrete()) return DiscreteValue(r, a);

  if (att.status & StatusTimestamp) {
    long long t = ParseTimestamp(item, problem.TimestampBase);
    if (t >= TimestampLimit) return Rejected(r, a, ErrorCode::BadTimestamp);
    return ContinuousAttValue(static_cast<float>(t));
  }
  if (att.status & StatusDate) {
    int d = ParseDate(item);
    if (d < 1) return Rejected(r, a, ErrorCode::BadDate);
    return ContinuousAttValue(static_cast<float>(d));
  }
  if (att.status & StatusTime) {
    int s = ParseTime(item);
    if (s < 0) return Rejected(r, a, ErrorCode::BadTime);
    return ContinuousAttValue(static_cast<float>(s));
  }
  float x;
  if (!ParseContinuous(item, x)) return Rejected(r, a, ErrorCode::BadValue);
  return ContinuousAttValue(x);
}

// The next item of a record; at the end of the file the record is cut off.
bool NextItem(CaseReader& r) {
  if (r.items.ReadItem(r.item, '\0')) return true;
  if (!r.rereading) r.errors.ReportError(ErrorCode::UnexpectedEof);
  return false;
}

// Most items of most files are short numbers or listed values between
// commas: converted in place, with the same result as ItemValue; false, with
// nothing consumed, for anything else, which then goes the general way.
bool TakeQuickValue(CaseReader& r, int a, AttValue& slot) {
  std::string_view text;
  if (!r.items.PeekSimpleItem('\0', text)) return false;
  if (r.quick_kind[a] == QuickNumber) {
    float x;
    if (!QuickSignedDecimal(text, x, r.items.source().BufferEnd())) return false;
    slot = ContinuousAttValue(x);
  } else {
    // "?" and "N/A" come before the value list.
    if (text == "?" || (text == "N/A" && a != r.problem.ClassAttribute)) return false;
    int v = r.value_index[a].Find(text);
    if (v == 0) return false;
    slot = DiscreteAttValue(v);
  }
  r.items.TakePeekedItem();
  return true;
}

// Line-bound records: the record read has ended before all its items (see
// ReadSlots). What is read stays (the caller does not use the case); the
// next record starts on the next line.
[[gnu::cold, gnu::noinline]] void RecordCutShort(CaseReader& r) {
  r.errors.ReportError(r.items.LastDelimiter == ItemReader::EndOfFile ? ErrorCode::UnexpectedEof
                                                                      : ErrorCode::RecordTooShort);
  r.malformed = true;
}

// Line-bound records: items after the last one belong to no case and are
// passed over to the end of the record.
[[gnu::cold, gnu::noinline]] void SkipExtraItems(CaseReader& r) {
  r.errors.ReportError(ErrorCode::RecordTooLong);
  r.malformed = true;
  // Empty items among them would each add a message of their own.
  auto warn = std::move(r.errors.warn);
  r.errors.warn = nullptr;
  while (r.items.LastDelimiter == ',' && r.items.ReadItem(r.item, '\0')) {
  }
  r.errors.warn = std::move(warn);
}

// With line-bound records, an item of a case file ends with ',' when its
// record goes on (also on the next line); every other delimiter (a line
// end, the end of the file, a period and a blank) ends the record.
void ReadSlots(CaseReader& r, Case c, bool& cut_off) {
  Problem& problem = r.problem;
  bool have_item = true;  // the record's first item is already read
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    Attribute& att = problem.attributes[a];
    if (att.IsImplicit()) {
      c[a] = EvaluateDefinition(problem, r.value_request, att.definition, c);
      if (r.flags && IsUnknown(c[a])) att.has_unknown = true;
      if (r.flags && a != problem.ClassAttribute && IsNotApplicable(c[a])) att.has_not_applicable = true;
      continue;
    }
    if (r.line_records && !have_item && r.items.LastDelimiter != ',') [[unlikely]] {
      RecordCutShort(r);
      return;
    }
    if (!have_item && r.quick_kind[a] != QuickNone && TakeQuickValue(r, a, c[a])) continue;
    if (!have_item && !NextItem(r)) {
      cut_off = true;
      return;
    }
    have_item = false;
    c[a] = ItemValue(r, a);
  }

  if (problem.ClassAttribute != 0) {
    CaseClass(c) = ValueNumber(c[problem.ClassAttribute]);
  } else {
    if (r.line_records && !have_item && r.items.LastDelimiter != ',') [[unlikely]] {
      RecordCutShort(r);
      return;
    }
    std::string_view text;
    int cls = 0;
    if (!have_item && r.items.PeekSimpleItem('\0', text)) cls = r.class_index.Find(text);
    if (cls != 0) {
      r.items.TakePeekedItem();  // a listed class, taken in place
    } else {
      if (!have_item && !NextItem(r)) {
        cut_off = true;
        return;
      }
      cls = r.class_index.Find(r.item);
      if (cls == 0 && r.item != "?" && !r.rereading)
        r.errors.ReportError(ErrorCode::BadClassValue, "", r.item);
    }
    CaseClass(c) = cls;
  }
  if (r.line_records && r.items.LastDelimiter == ',') [[unlikely]] {
    SkipExtraItems(r);
  }
  if (problem.LabelAttribute != 0) {
    int length = static_cast<int>(problem.SlotText(c[problem.LabelAttribute]).size());
    problem.MaxLabelLength = std::max(problem.MaxLabelLength, length);
  }
}

// One record, placed at position CaseCount of the cases so that messages can
// name it; null at the end of the file.
Case ReadCase(CaseReader& r) {
  if (!r.items.ReadItem(r.item, '\0')) return nullptr;
  Problem& problem = r.problem;
  Case c = problem.store.NewCaseRecord();
  r.texts_mark = problem.texts.size();
  problem.cases.push_back(c);
  CaseNumber(c) = static_cast<int32_t>(problem.cases.size() - 1);
  r.errors.reading_case = problem.CaseCount;

  bool cut_off = false;
  try {
    ReadSlots(r, c, cut_off);
  } catch (...) {
    // A fatal error or the error limit: the case being read is not kept.
    DiscardLastCase(r);
    throw;
  }
  if (cut_off) {
    DiscardLastCase(r);
    return nullptr;
  }
  return c;
}

// Draws of the training sample and of the hold-out part.
struct Sample {
  bool active = false;
  int to_choose = 0;     // T: training cases still to choose
  int to_see = 0;        // N: records still to see
  int holdout_left = 0;  // M: hold-out records still to see
  int holdout_keep = 0;  // K: hold-out cases still to keep
};

// The draws of one pass; the training pass learns the number of records
// from `count_records`.
template <typename CountRecordsOf>
Sample StartSample(const SampleDraw& draw, bool training, CountRecordsOf count_records) {
  Sample s;
  if (draw.fraction == 0) return s;
  s.active = true;
  if (training) draw.record_count = count_records();
  draw.random.ResetRandom(draw.seed);
  // int * float is done in float, then + 0.5 in double.
  s.to_choose = TruncateToInt(draw.record_count * draw.fraction + 0.5);
  s.to_see = draw.record_count;
  s.holdout_left = s.to_see - s.to_choose;
  // With a sample under half of the data the hold-out part is cut down to
  // about the sample's size.
  s.holdout_keep = draw.fraction < 0.5 ? s.to_choose : s.to_see - s.to_choose;
  return s;
}

// Whether the record just read belongs to this pass.
bool InThisPass(const SampleDraw& draw, Sample& s, bool training) {
  bool chosen = draw.random.RandomFraction() < static_cast<double>(s.to_choose) / s.to_see;
  if (chosen) --s.to_choose;
  --s.to_see;
  if (chosen != training) return false;
  if (training) return true;
  bool keep = draw.holdout.Next() / 32767.0 < static_cast<double>(s.holdout_keep) / s.holdout_left;
  if (keep) --s.holdout_keep;
  --s.holdout_left;
  return keep;
}

void StartWithNoCases(Problem& problem) {
  problem.FreeCases();
  problem.MaxLabelLength = 0;
  problem.store.SetSlotsPerCase(problem.AttributeCount);
}

// After each case kept: a stop asked for ends the reading, and the counter
// moves on every hundredth case.
void CountKept(JobProgress& progress, TextSource* file, int kept) {
  if (progress.StopRequested()) {
    if (file != nullptr) file->Close();
    progress.StopIfRequested();
  }
  if (kept > 0 && kept % 100 == 0) progress.ShowCounter("Case", kept);
}

}  // namespace

void ReadCases(const CaseReading& reading, TextSource& file, bool training, bool keep_unknown_class) {
  Problem& problem = reading.problem;
  reading.errors.LineNumber = 1;
  const bool rereading = reading.sample.fraction != 0 && !training;
  if (training || problem.CaseCount == 0) {
    StartWithNoCases(problem);
  } else {
    problem.cases.resize(problem.CaseCount);
  }

  Sample sample = StartSample(reading.sample, training, [&file] { return CountRecords(file); });
  CaseReader r(reading, file, training, rereading);
  bool ignoring_written = false;
  while (Case c = ReadCase(r)) {
    if (sample.active && !InThisPass(reading.sample, sample, training)) {
      DiscardLastCase(r);
      continue;
    }
    if (keep_unknown_class || ValueNumber(c[0]) != 0) {
      CountKept(reading.progress, &file, problem.CaseCount++);
    } else {
      if (!ignoring_written && reading.report.IsOpen())
        reading.report.Write("*** ignoring cases with bad or unknown class\n");
      ignoring_written = true;
      DiscardLastCase(r);
    }
  }
  file.Close();
  reading.progress.ShowCounter("", -1);
}

void ReadCaseTable(const CaseReading& reading, const CaseTable& table, bool training) {
  Problem& problem = reading.problem;
  const bool rereading = reading.sample.fraction != 0 && !training;
  if (training || problem.CaseCount == 0) {
    StartWithNoCases(problem);
  } else {
    problem.cases.resize(problem.CaseCount);
  }
  // As for a file: the training pass of a job records unknown and N/A
  // values and collects new values of collected attributes.
  const bool flags = training && reading.report.IsOpen();
  const bool collect = flags && !rereading;

  Sample sample = StartSample(reading.sample, training, [&table] { return table.rows; });
  bool ignoring_written = false;
  const int atts = problem.AttributeCount;
  for (int row = 0; row < table.rows; ++row) {
    const AttValue* from = table.data + static_cast<size_t>(row) * table.width;
    Case c = problem.store.NewCaseRecord();
    const size_t texts_mark = problem.texts.size();
    problem.cases.push_back(c);
    CaseNumber(c) = static_cast<int32_t>(problem.cases.size() - 1);
    reading.errors.reading_case = problem.CaseCount;
    c[0] = from[0];
    for (int a = 1; a <= atts; ++a) {
      Attribute& att = problem.attributes[a];
      AttValue v = from[a];
      if (att.status & StatusIgnore) {
        v.bits = 0;
        if (a == problem.LabelAttribute && table.labels != nullptr) {
          problem.texts.push_back((*table.labels)[row]);
          v.bits = static_cast<uint32_t>(problem.texts.size());  // index + 1
        }
        c[a] = v;
        continue;
      }
      if ((att.status & StatusTimestamp) && !IsNotApplicable(v)) {
        v = v.discrete == TableUnknownTimestamp ? UnknownValue()
                                                : ContinuousAttValue(static_cast<float>(
                                                      static_cast<long long>(v.discrete) -
                                                      static_cast<long long>(problem.TimestampBase) * 1440));
      } else if ((att.status & StatusCollect) && !IsUnknown(v) && !IsNotApplicable(v) &&
                 v.discrete > att.value_count) {
        const int other = att.value_count + 1;
        const std::vector<std::string>* names =
            table.collected_values != nullptr ? &(*table.collected_values)[a] : nullptr;
        if (collect && v.discrete == other && other <= att.value_limit && names != nullptr &&
            static_cast<int>(names->size()) >= other - 1) {
          if (static_cast<int>(att.value_names.size()) < other + 2) att.value_names.resize(other + 2);
          att.value_names[other] = (*names)[other - 2];
          att.value_names[other + 1] = "<other>";
          att.value_count = other;
          problem.max_value_count = std::max(problem.max_value_count, other);
        }
        v = DiscreteAttValue(other);
      }
      if (flags && IsUnknown(v)) att.has_unknown = true;
      if (flags && a != problem.ClassAttribute && IsNotApplicable(v)) att.has_not_applicable = true;
      c[a] = v;
    }
    if (problem.ClassAttribute != 0) CaseClass(c) = ValueNumber(c[problem.ClassAttribute]);
    if (problem.LabelAttribute != 0) {
      int length = static_cast<int>(problem.SlotText(c[problem.LabelAttribute]).size());
      problem.MaxLabelLength = std::max(problem.MaxLabelLength, length);
    }

    bool keep = !sample.active || InThisPass(reading.sample, sample, training);
    if (keep && ValueNumber(c[0]) == 0) {
      if (!ignoring_written && reading.report.IsOpen())
        reading.report.Write("*** ignoring cases with bad or unknown class\n");
      ignoring_written = true;
      keep = false;
    }
    if (!keep) {
      problem.store.DiscardLastCase();
      problem.cases.pop_back();
      problem.texts.resize(texts_mark);
      continue;
    }
    CountKept(reading.progress, nullptr, problem.CaseCount++);
  }
  reading.progress.ShowCounter("", -1);
}

struct CaseBlocks::Reading {
  Reading(const CaseReading& reading, TextSource& file) : reader(reading, file, false, false) {}
  CaseReader reader;
};

CaseBlocks::CaseBlocks(const CaseReading& reading, TextSource& file, bool line_records)
    : context_(reading), file_(file) {
  reading.errors.LineNumber = 1;
  reading.errors.cases_before = 0;
  StartWithNoCases(reading.problem);
  reading_ = std::make_unique<Reading>(reading, file);
  reading_->reader.line_records = line_records;
}

CaseBlocks::~CaseBlocks() { context_.errors.cases_before = 0; }

bool CaseBlocks::Next(int count) {
  Problem& problem = context_.problem;
  before_ += problem.CaseCount;
  context_.errors.cases_before = before_;
  problem.cases.clear();
  problem.CaseCount = 0;
  problem.texts.clear();
  problem.store.ReuseRecords();
  malformed_.clear();
  CaseReader& reader = reading_->reader;
  while (!done_ && problem.CaseCount < count) {
    if (ReadCase(reader) == nullptr) {
      done_ = true;
      file_.Close();
      context_.progress.ShowCounter("", -1);
      break;
    }
    if (reader.malformed) {
      malformed_.push_back(problem.CaseCount);
      reader.malformed = false;
    }
    CountKept(context_.progress, &file_, before_ + problem.CaseCount++);
  }
  return problem.CaseCount > 0;
}

int CountRecords(TextSource& file) {
  int count = 0;
  int last = ',';  // the last significant character
  for (;;) {
    int ch = file.Get();
    switch (ch) {
      case ' ':
      case '\t':
      case '\r':  // so that CRLF files count as LF files do
        break;
      case '\\':
        file.Get();
        break;
      case '|':
        do {
          ch = file.Get();
        } while (ch != '\n' && ch != TextSource::Eof);
        [[fallthrough]];
      case '\n':
        if (last != ',') ++count;
        last = ',';
        break;
      case TextSource::Eof:
        if (last != ',') ++count;
        file.Rewind();
        return count;
      default:
        last = ch;
        break;
    }
  }
}

std::optional<float> ParseContinuousItem(std::string_view item) {
  float value;
  if (!ParseContinuous(item, value)) return std::nullopt;
  return value;
}

}  // namespace trevik
