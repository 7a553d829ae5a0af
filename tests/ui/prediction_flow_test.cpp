#include "ui/prediction_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <sstream>

#include "input/case_reader.h"
#include "input/item_reader.h"
#include "model/value_text.h"
#include "platform/large_stack.h"
#include "run/job.h"
#include "run/job_state.h"
#include "support/input_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

// The value dialogs and the Prediction dialog answered from a script. The
// log records what the user would see: each question with the answer it
// opens on, each computed value, each result and each cleared display.
class ScriptView : public PredictionView {
 public:
  // Answer texts by attribute name: a value name or "?" for a discrete
  // attribute, the typed text for a continuous one. A question with no
  // answer left is a failure and cancels.
  std::map<std::string, std::deque<std::string>> answers;
  // Compared in Next before any answer is looked up, so a scripted answer for this attribute stays
  // unused. The question itself is still logged, because Log runs before Next.
  std::string cancel_at;             // Cancel in the dialog of this attribute
  std::deque<ResultChoice> choices;  // Prediction dialog buttons; then close
  // When set, this takes over from the queues completely. It gets the attribute number, so one
  // function can serve a whole data set.
  std::function<std::optional<std::string>(const JobState&, int)> answer_from;  // instead of `answers`
  std::vector<std::string> log;
  // One entry per ShowResult call, so its size also tells how many passes reached a result.
  std::vector<std::vector<ResultRow>> results;
  DisplayList shown;  // the display as last shown
  // Copies of `shown`, one per result. They are needed because ClearDisplay empties `shown` when
  // the next pass begins.
  std::vector<DisplayList> shown_at_result;
  // Log then throws std::bad_alloc before it writes an entry, which stands for memory running out
  // in the middle of a question.
  bool throw_when_asked = false;

  // Answers with a position in DiscreteChoices, not in the declared value list. For "a: x, y." the
  // choices are "?", "N/A", "x", "y", so the answer "x" returns 2.
  std::optional<int> AskDiscrete(const JobState& job, int att, int current) override {
    const std::vector<std::string> choices_shown = DiscreteChoices(job.problem, att);
    // `at` throws if the flow passes a current value outside the choices, so a wrong opening value
    // cannot go by unnoticed.
    Log(job, att, choices_shown.at(static_cast<size_t>(current)));
    std::optional<std::string> text = Next(job, att);
    if (!text) return std::nullopt;
    for (size_t i = 0; i < choices_shown.size(); ++i) {
      if (choices_shown[i] == *text) return static_cast<int>(i);
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so the cancel after it
    // is what stops the flow from asking on.
    ADD_FAILURE() << "no value " << *text << " of " << job.problem.attributes[att].name;
    return std::nullopt;
  }

  // Each turn of the loop takes one scripted text. A text that is refused adds its caption to the
  // log and the next text is tried, so a script can hold an invalid answer followed by a valid
  // one. The loop ends on a valid value or when Next yields nothing.
  std::optional<AttValue> AskContinuous(const JobState& job, int att, AttValue current) override {
    Log(job, att, ContinuousFieldText(job.problem, att, current));
    for (;;) {  // the dialog stays open on an invalid text
      std::optional<std::string> text = Next(job, att);
      if (!text) return std::nullopt;
      ContinuousAnswer answer = ReadContinuousAnswer(job.problem, att, *text);
      if (answer.value) return answer.value;
      log.push_back(answer.invalid_caption);
    }
  }

  void ShowAsked(const DisplayList& list) override { shown = list; }
  // Reads the last entry of the list, so the flow has to append the computed value before it calls
  // this, and the list cannot be empty.
  void ShowComputed(const DisplayList& list) override {
    log.push_back("computed " + list.back().name + " = " + list.back().value);
    shown = list;
  }
  ResultChoice ShowResult(const JobState&, const std::vector<ResultRow>& rows) override {
    log.push_back("result");
    results.push_back(rows);
    shown_at_result.push_back(shown);
    // Closing once the script has run out is what ends a session. A test therefore lists only the
    // buttons pressed before the final Close: two choices give three results.
    if (choices.empty()) return ResultChoice::Close;
    ResultChoice choice = choices.front();
    choices.pop_front();
    return choice;
  }
  void ClearDisplay() override {
    log.push_back("clear");
    shown.clear();
  }

 private:
  void Log(const JobState& job, int att, const std::string& opening) {
    // Thrown before the push, so the question that fails leaves no trace in the log.
    if (throw_when_asked) throw std::bad_alloc();
    log.push_back("ask " + job.problem.attributes[att].name + " [" + opening + "]");
  }
  // Looks for an answer in a fixed order: the cancel attribute first, then `answer_from`, then the
  // queue of that attribute. An empty result means Cancel to both dialogs.
  std::optional<std::string> Next(const JobState& job, int att) {
    const std::string& name = job.problem.attributes[att].name;
    if (name == cancel_at) return std::nullopt;
    if (answer_from) return answer_from(job, att);
    // operator[] creates an empty queue for a name the script does not mention, so a question the
    // test did not foresee ends in the failure below.
    std::deque<std::string>& queue = answers[name];
    if (queue.empty()) {
      ADD_FAILURE() << "unexpected question for " << name;
      return std::nullopt;
    }
    // Copied before pop_front, which destroys the element.
    std::string text = queue.front();
    queue.pop_front();
    return text;
  }
};

// Receives the messages a job raises through its `errors` member. The host's boxes are recorded
// separately in FakeHost, so tests can tell which of the two routes a message took.
class RecordingSink : public MessageSink {
 public:
  std::vector<std::string> shown;  // "caption: text"
  bool throw_first = false;        // the first box runs out of memory
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
    if (throw_first) {
      // Reset before throwing, so that the next message, the one reporting the lack of memory, is
      // recorded normally. The box that threw is not in `shown`.
      throw_first = false;
      throw std::bad_alloc();
    }
    shown.push_back(caption + ": " + text);
  }
};

// Counts windows and records boxes instead of showing them. It keeps a reference to the view, so
// the ScriptView has to be declared before the host and outlive it.
class FakeHost : public PredictionHost {
 public:
  explicit FakeHost(ScriptView& view) : view_(view) {}
  std::vector<std::string> load_errors;
  std::vector<std::string> messages;
  int opened = 0, closed = 0;
  std::string title;

  // Stores the finished text for the stem "t", which is the stem Fixture uses, so tests compare
  // whole sentences and not error kinds.
  void ShowFileError(FileError kind) override { load_errors.push_back(FileErrorText(kind, "t")); }
  void ShowMessage(const std::string& text, const std::string& caption) override {
    messages.push_back(caption + ": " + text);
  }
  void ShowWarning(const std::string& text) override {
    messages.push_back("Warning: " + text);
    // Remembers how many windows were open when the warning came: 0 proves that the warning
    // preceded the window.
    windows_before_warning = opened;
  }
  // Stays -1 as long as no warning has been shown, which keeps that case apart from a warning with
  // 0 windows open.
  int windows_before_warning = -1;
  PredictionView& OpenPredictionWindow(const JobState& job) override {
    ++opened;
    // Taken from the job's options at the moment the window opens, so the title shows what loading
    // decided about boosting and rulesets.
    title = PredictionTitle(job.file_stem, job.options.Boost, job.options.RuleSets);
    return view_;
  }
  void ClosePredictionWindow() override { ++closed; }

 private:
  ScriptView& view_;
};

// The job keeps the sink as a plain pointer, so the sink has to live as long as the job. The tests
// on real classifiers pass nullptr.
std::unique_ptr<JobState> NewJob(const std::string& folder, const std::string& stem, MessageSink* sink) {
  auto job = std::make_unique<JobState>();
  job->folder = folder;
  job->file_stem = stem;
  job->errors.messages = sink;
  return job;
}

// Nothing of a prediction is left in the job.
void ExpectReleased(const JobState& job) {
  EXPECT_EQ(job.problem.AttributeCount, 0);
  EXPECT_TRUE(job.classifiers.pruned.empty());
  EXPECT_TRUE(job.classifiers.rulesets.empty());
  EXPECT_FALSE(job.costs.present());
  // These three pointers have to be null again. A hook left in place would still take part in a
  // later classification done with the same job.
  EXPECT_EQ(job.classify.walk_hook, nullptr);
  EXPECT_EQ(job.rule_classify.condition_hook, nullptr);
  EXPECT_EQ(job.value_request, nullptr);
  EXPECT_FALSE(job.classifier_file.IsOpen());
}

// class_prob of the standard walker and tester for the values the flow
// obtained (attributes never obtained stay unknown).
std::vector<float> StandardClassProb(JobState& job, const PredictionFlow& flow) {
  // Two slots more than there are attributes: the case starts at &slots[1], so attribute a is
  // found at slots[a + 1] and slots[0] lies just before the case. The five attributes of NamesFile
  // need 7 slots, with `big`, number 5, in slots[6].
  std::vector<AttValue> slots(static_cast<size_t>(job.problem.AttributeCount) + 2, UnknownValue());
  for (int a = 1; a <= job.problem.AttributeCount; ++a) slots[static_cast<size_t>(a) + 1] = flow.value(a);
  // This is entry 0 of the case. Attributes count from 1, so the loop above does not reach it and
  // it is set here.
  slots[1].discrete = 0;
  // The three hooks are taken out for the vote, since otherwise ClassifyCase would run through the
  // flow's own walker and tester. They are put back afterwards so that the flow remains attached
  // to the job.
  TreeWalkHook* walk = job.classify.walk_hook;
  ConditionHook* test = job.rule_classify.condition_hook;
  ValueRequestHook* request = job.value_request;
  job.classify.walk_hook = nullptr;
  job.rule_classify.condition_hook = nullptr;
  job.value_request = nullptr;
  ClassifyCase(job.Vote(), &slots[1]);
  job.classify.walk_hook = walk;
  job.rule_classify.condition_hook = test;
  job.value_request = request;
  return job.classify.class_prob;
}

// --- Small hand-made classifiers ----------------------------------------------

const char NamesFile[] =
    "yes, no.\n"
    "a: x, y.\n"
    "b: continuous.\n"
    "c: continuous.\n"
    "s := b + c.\n"
    "big := s > 4.\n";

// Kept apart from the trees and rules so that a test can join it to any one of them. The row with
// a bad costs file writes its own header instead, because it needs an additional costs entry.
const char HeaderText[] = "id=\"Trevik/Mallo 1.16 2002-04-03\"\nentries=\"1\"\n";

// a = x tests b, a = y tests c; N/A goes to an empty leaf.
const char TreeOnA[] =
    "type=\"1\" class=\"yes\" freq=\"5,5\" att=\"a\" forks=\"3\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"2\" class=\"yes\" freq=\"4,2\" att=\"b\" forks=\"3\" cut=\"5\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"0\" class=\"yes\" freq=\"4,0\"\n"
    "type=\"0\" class=\"no\" freq=\"0,2\"\n"
    "type=\"2\" class=\"no\" freq=\"1,3\" att=\"c\" forks=\"3\" cut=\"1\"\n"
    "type=\"0\" class=\"no\"\n"
    "type=\"0\" class=\"yes\" freq=\"1,0\"\n"
    "type=\"0\" class=\"no\" freq=\"0,3\"\n";

// Tests an attribute the user cannot enter: s is defined as b + c, so reaching this node makes the
// flow ask b and c. As in the other trees, the branches are listed in the order N/A, up to the
// cut, above the cut.
const char TreeOnS[] =
    "type=\"2\" class=\"yes\" freq=\"3,3\" att=\"s\" forks=\"3\" cut=\"10\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"0\" class=\"yes\" freq=\"3,0\"\n"
    "type=\"0\" class=\"no\" freq=\"0,3\"\n";

// A value test on the logical big (values "??", "t", "f").
const char TreeOnBig[] =
    "type=\"1\" class=\"yes\" freq=\"3,3\" att=\"big\" forks=\"3\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"0\" class=\"yes\" freq=\"3,0\"\n"
    "type=\"0\" class=\"no\" freq=\"0,3\"\n";

// A tree of a single leaf with 1 "yes" and 3 "no" cases. It votes without any attribute value, so
// a session on it asks nothing.
const char LeafOnly[] = "type=\"0\" class=\"no\" freq=\"1,3\"\n";

// Rule 1 tests b, rule 2 tests c.
const char RulesText[] =
    "rules=\"2\" default=\"no\"\n"
    "conds=\"1\" cover=\"4\" ok=\"4\" lift=\"1.5\" class=\"yes\"\n"
    "type=\"2\" att=\"b\" cut=\"5\" result=\"<\"\n"
    "conds=\"1\" cover=\"3\" ok=\"3\" lift=\"1.6\" class=\"no\"\n"
    "type=\"2\" att=\"c\" cut=\"1\" result=\">\"\n";

// One temporary folder, one sink and one job for the stem "t". The members are initialized in the
// order of declaration and destroyed in reverse: the job needs the folder and the sink when it is
// created, and the sink still exists when the job goes.
struct Fixture {
  std::string folder = testing::MakeTempFolder("predict");
  RecordingSink sink;
  std::unique_ptr<JobState> job = NewJob(folder, "t", &sink);

  // The extension is given with its dot, as in ".tree". Loading looks for files by the job's
  // folder and stem, so Write has to come before Load or UseClassifier.
  void Write(const std::string& extension, const std::string& text) {
    testing::WriteFile(folder, "t" + extension, text);
  }
  // Loads without a session, so the test keeps the loaded job and can run a PredictionFlow on it
  // by hand. UseClassifier, by contrast, leaves the job empty.
  bool Load() { return LoadForPrediction(*job).outcome == PredictionLoad::Loaded; }
};

TEST(PredictionFlow, AsksOnlyWhatTheTreeWalkNeeds) {
  struct Row {
    // Texts to be typed for a, b and c. An empty text belongs to an attribute that should not be
    // asked, and `asked` gives the expected questions in order.
    const char* a;
    const char* b;
    const char* c;
    std::vector<std::string> asked;
  };
  const Row rows[] = {
      {"x", "3", "", {"a", "b"}},
      {"y", "", "0.5", {"a", "c"}},
      {"x", "?", "", {"a", "b"}},          // unknown b spreads below b only
      {"x", "N/A", "", {"a", "b"}},        // N/A takes b's first branch
      {"N/A", "", "", {"a"}},              // an empty leaf votes with its parent
      {"?", "7", "0.5", {"a", "b", "c"}},  // unknown a: both subtrees ask
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("a=") + row.a + " b=" + row.b + " c=" + row.c);
    // A new fixture for each row gives each its own folder and job, so neither files nor loaded
    // classifiers carry over.
    Fixture f;
    f.Write(".names", NamesFile);
    f.Write(".tree", std::string(HeaderText) + TreeOnA);
    ASSERT_TRUE(f.Load());
    ScriptView view;
    // Unasked attributes have a queue too. A superfluous question is therefore answered and does
    // not stop the pass; it is the comparison of the log that reveals it.
    view.answers = {{"a", {row.a}}, {"b", {row.b}}, {"c", {row.c}}};
    PredictionFlow flow(*f.job, view);
    flow.NewCase();
    ASSERT_TRUE(flow.Classify());

    // The "clear" comes from Classify, which empties the display at the start of a pass. The
    // questions open on [?] because NewCase leaves no earlier answers.
    std::vector<std::string> expected_log{"clear"};
    for (const std::string& name : row.asked) expected_log.push_back("ask " + name + " [?]");
    EXPECT_EQ(view.log, expected_log);
    // The display lists what was asked, in that order, also when the answer was "?" or "N/A". For
    // a = N/A it holds one entry.
    ASSERT_EQ(view.shown.size(), row.asked.size());
    for (size_t i = 0; i < row.asked.size(); ++i) EXPECT_EQ(view.shown[i].name, row.asked[i]);
    EXPECT_EQ(f.job->classify.class_prob, StandardClassProb(*f.job, flow));
  }
}

TEST(PredictionFlow, ImplicitAttributeIsComputedAfterItsInputs) {
  struct Row {
    const char* tree;
    const char* b;
    const char* c;
    std::vector<std::string> computed;  // after "ask b" and "ask c", in order
  };
  // Built with the program's own formatter, so that the test does not depend on how 5.5 is
  // written. Problem{} and attribute 0 suffice for a plain number.
  const std::string sum = FormatValue(2.0f + 3.5f, Problem{}, 0);
  // With b = 2 and c = 3.5, s is 5.5 and big (s > 4) is t; with c = 1, s is 3 and big is f. If b
  // is "?", c is asked all the same, as the expected log shows.
  const Row rows[] = {
      {TreeOnS, "2", "3.5", {"s = " + sum}},
      {TreeOnS, "?", "3.5", {"s = ?"}},                    // unknown input: the computed value is unknown
      {TreeOnS, "N/A", "1", {"s = ?"}},                    // not applicable gives unknown too
      {TreeOnBig, "2", "3.5", {"s = " + sum, "big = t"}},  // an implicit input is computed first
      {TreeOnBig, "2", "1", {"s = 3", "big = f"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("b=") + row.b + " c=" + row.c + " " + row.computed.back());
    Fixture f;
    f.Write(".names", NamesFile);
    f.Write(".tree", std::string(HeaderText) + row.tree);
    ASSERT_TRUE(f.Load());
    ScriptView view;  // no answer for s or big: asking them fails
    view.answers = {{"b", {row.b}}, {"c", {row.c}}};
    PredictionFlow flow(*f.job, view);
    flow.NewCase();
    ASSERT_TRUE(flow.Classify());
    // Both inputs have to be asked before the first computed value appears, in the order in which
    // the definition of s names them.
    std::vector<std::string> expected{"clear", "ask b [?]", "ask c [?]"};
    std::vector<std::string> names{"b", "c"};
    for (const std::string& computed : row.computed) {
      expected.push_back("computed " + computed);
      // Takes the name off the front of the expected text: "big = t" gives "big". The same list
      // thus yields the log entries and the order of the display.
      names.push_back(computed.substr(0, computed.find(' ')));
    }
    EXPECT_EQ(view.log, expected);
    ASSERT_EQ(view.shown.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(view.shown[i].name, names[i]);
    EXPECT_EQ(f.job->classify.class_prob, StandardClassProb(*f.job, flow));
  }
}

// A chain of 50,000 tests walked on the calling thread's ordinary stack
// gives what the standard walk gives on a large one.
TEST(PredictionFlow, DeepTreeOnTheInterfaceThread) {
  const int depth = 50000;
  std::string tree = HeaderText;
  // Nests the tests along the last branch. The text lists a node before its branches, so after the
  // N/A leaf and the leaf up to the cut, the next line written becomes the branch above the cut.
  for (int i = 1; i <= depth; ++i) {
    // The count of "yes" falls by one per level, from 50001 at the first test to 2 at the last,
    // and the closing leaf holds the remaining 1.
    tree += "type=\"2\" class=\"yes\" freq=\"" + std::to_string(depth - i + 2) +
            ",1\" att=\"b\" forks=\"3\" cut=\"" + std::to_string(i) + "\"\n";
    tree += "type=\"0\" class=\"yes\"\n";
    tree += "type=\"0\" class=\"no\" freq=\"1,1\"\n";
  }
  tree += "type=\"0\" class=\"yes\" freq=\"1,0\"\n";
  Fixture f;
  f.Write(".names", NamesFile);
  f.Write(".tree", tree);
  ASSERT_TRUE(f.Load());
  ScriptView view;
  view.answers = {{"b", {"1e9"}}};  // past every cut: down to the last leaf
  PredictionFlow flow(*f.job, view);
  flow.NewCase();
  ASSERT_TRUE(flow.Classify());
  // A single question although 50,000 nodes test b: the answer is kept and used again for the rest
  // of the pass.
  EXPECT_EQ(view.log, (std::vector<std::string>{"clear", "ask b [?]"}));
  std::vector<float> standard;
  // Only this vote gets the large stack. The flow's own Classify above ran directly on the thread
  // of the test.
  RunWithLargeStack([&] { standard = StandardClassProb(*f.job, flow); });
  EXPECT_EQ(f.job->classify.class_prob, standard);
  // Index 1 is "yes", the class of the last leaf. The check excludes a table that was left at
  // zero.
  EXPECT_GT(standard[1], 0);
}

TEST(PredictionFlow, SameCaseAsksAgainFromThePreviousAnswers) {
  Fixture f;
  f.Write(".names", NamesFile);
  f.Write(".tree", std::string(HeaderText) + TreeOnA);
  ScriptView view;
  // The queues span the three passes: a is x, x, then y. The third pass therefore takes the other
  // branch and asks c, and b needs just two answers.
  view.answers = {{"a", {"x", "x", "y"}}, {"b", {"3", "3"}}, {"c", {"2"}}};
  // Two buttons, then Close because the list is empty: three passes in total.
  view.choices = {ResultChoice::SameCase, ResultChoice::NewCase};
  FakeHost host(view);
  ASSERT_TRUE(UseClassifier(*f.job, host));

  EXPECT_EQ(view.log, (std::vector<std::string>{
                          "clear", "ask a [?]", "ask b [?]", "result",  // pass 1
                          "clear", "ask a [x]", "ask b [3]", "result",  // same case: previous answers
                          "clear", "ask a [?]", "ask c [?]", "result",  // new case: from "?" again
                      }));
  // After the same-case button the list holds the new pass's answers only.
  ASSERT_EQ(view.shown_at_result.size(), 3u);
  // Entry 1 is the second pass. Had the display not been cleared in between, it would hold four
  // entries and not two.
  const DisplayList& second = view.shown_at_result[1];
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].name + "=" + second[0].value, "a=x");
  EXPECT_EQ(second[1].name + "=" + second[1].value, "b=3");
  // All three passes share one window; it is not opened again for a new case.
  EXPECT_EQ(host.opened, 1);
  EXPECT_EQ(host.closed, 1);
  ExpectReleased(*f.job);
}

TEST(PredictionFlow, ClassifierThatTestsNothingShowsTheResultAtOnce) {
  Fixture f;
  f.Write(".names", NamesFile);
  f.Write(".tree", std::string(HeaderText) + LeafOnly);
  ScriptView view;
  view.choices = {ResultChoice::NewCase};
  FakeHost host(view);
  ASSERT_TRUE(UseClassifier(*f.job, host));
  // Each pass still starts by clearing the display, even with nothing to ask. The two results come
  // from the new-case button and the Close that follows it.
  EXPECT_EQ(view.log, (std::vector<std::string>{"clear", "result", "clear", "result"}));
  ASSERT_EQ(view.results.size(), 2u);
  ASSERT_EQ(view.results[0].size(), 1u);  // two classes: one row
  // Class numbers start at 1 in the order of the names file, so "no" is 2.
  EXPECT_EQ(view.results[0][0].class_no, 2);
  // The leaf's Laplace share of class "no": (3 + 1) / (2 + 4).
  EXPECT_FLOAT_EQ(view.results[0][0].probability, (3.0f + 1) / (2 + 4.0f));
  EXPECT_EQ(host.title, " Making predictions for t using decision tree");
}

TEST(PredictionFlow, CancelEndsPredictionAtOnce) {
  struct Row {
    const char* classifier;  // ".tree" or ".rules"
    std::string text;
    // The attribute whose dialog is cancelled. `log` is the complete expected sequence, so any
    // question after the cancel would make the comparison fail.
    const char* cancel_at;
    std::vector<std::string> log;
  };
  const Row rows[] = {
      {".tree", TreeOnA, "a", {"clear", "ask a [?]"}},
      {".tree", TreeOnA, "b", {"clear", "ask a [?]", "ask b [?]"}},  // a = ? would ask c next
      {".tree", TreeOnS, "b", {"clear", "ask b [?]"}},               // c is not asked for s
      {".rules", RulesText, "b", {"clear", "ask b [?]"}},            // rule 2 is not tested
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.classifier) + " cancel at " + row.cancel_at);
    Fixture f;
    f.Write(".names", NamesFile);
    f.Write(row.classifier, std::string(HeaderText) + row.text);
    ScriptView view;
    // The answers would carry a pass further if the cancel were ignored: a = "?" sends the walk
    // into both subtrees, and c has an answer ready. An additional question would thus show up in
    // the log.
    view.answers = {{"a", {"?"}}, {"b", {"1"}}, {"c", {"1"}}};
    view.cancel_at = row.cancel_at;
    FakeHost host(view);
    // Still true: the classifier was loaded and the session ran, and cancelling is an ordinary way
    // to end it. False is the result of a failed load, as the tests below check.
    ASSERT_TRUE(UseClassifier(*f.job, host));
    EXPECT_EQ(view.log, row.log);
    EXPECT_TRUE(view.results.empty());
    EXPECT_EQ(host.closed, 1);
    ExpectReleased(*f.job);
  }
}

TEST(PredictionFlow, RuleSetAsksEachConditionsAttributeOnce) {
  Fixture f;
  f.Write(".names", NamesFile);
  f.Write(".rules", std::string(HeaderText) + RulesText);
  ASSERT_TRUE(f.Load());
  ScriptView view;
  // b = 9 fails the first rule (b < 5) and c = 3 meets the second (c > 1). The failed rule does
  // not end the pass, so the second one still asks for its attribute.
  view.answers = {{"b", {"9"}}, {"c", {"3"}}};
  PredictionFlow flow(*f.job, view);
  flow.NewCase();
  ASSERT_TRUE(flow.Classify());
  EXPECT_EQ(view.log, (std::vector<std::string>{"clear", "ask b [?]", "ask c [?]"}));
  EXPECT_EQ(f.job->classify.class_prob, StandardClassProb(*f.job, flow));
}

TEST(PredictionFlow, EqualFileTimesChooseTheRuleSet) {
  struct Row {
    // Ages, so the larger number is the older file. In the second row the rules are 200 seconds
    // old and the tree 100, and the newer tree is chosen.
    int tree_age;  // seconds before now
    int rules_age;
    std::string title;
  };
  const Row rows[] = {
      {100, 100, " Making predictions for t using ruleset"},
      {100, 200, " Making predictions for t using decision tree"},
      {200, 100, " Making predictions for t using ruleset"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    Fixture f;
    f.Write(".names", NamesFile);
    f.Write(".tree", std::string(HeaderText) + LeafOnly);
    f.Write(".rules", std::string(HeaderText) + RulesText);
    // Read once and used for both files. Two separate readings could differ, and the row with
    // equal ages would then no longer have equal times.
    const fs::file_time_type now = fs::file_time_type::clock::now();
    fs::last_write_time(f.folder + "/t.tree", now - std::chrono::seconds(row.tree_age));
    fs::last_write_time(f.folder + "/t.rules", now - std::chrono::seconds(row.rules_age));
    ScriptView view;
    // Ends the session early for rulesets, whose first question is b. The one-leaf tree asks
    // nothing and ends by the default Close after its result.
    view.cancel_at = "b";
    FakeHost host(view);
    ASSERT_TRUE(UseClassifier(*f.job, host));
    EXPECT_EQ(host.title, row.title);
  }
}

// A names file edited after the classifier was saved: prediction warns
// first, then goes on.
TEST(PredictionFlow, ANamesFileNewerThanTheClassifierIsAWarning) {
  // The tree file is set to 100 seconds old, so 200 makes the names file older than it and 50
  // makes it newer. Only the second should warn.
  for (const int names_age : {200, 50}) {
    SCOPED_TRACE(names_age);
    Fixture f;
    f.Write(".names", NamesFile);
    f.Write(".tree", std::string(HeaderText) + LeafOnly);
    const fs::file_time_type now = fs::file_time_type::clock::now();
    // The times are set explicitly because the files were written moments apart in the order
    // names, tree, which says nothing dependable about their age.
    fs::last_write_time(f.folder + "/t.tree", now - std::chrono::seconds(100));
    fs::last_write_time(f.folder + "/t.names", now - std::chrono::seconds(names_age));
    ScriptView view;
    view.choices = {ResultChoice::NewCase};
    FakeHost host(view);
    ASSERT_TRUE(UseClassifier(*f.job, host));
    // Checked for both ages: the warning does not keep the prediction window from opening.
    EXPECT_EQ(host.opened, 1);
    if (names_age < 100) {
      EXPECT_EQ(host.messages,
                std::vector<std::string>{"Warning: t.names is newer than t.tree: the classifier "
                                         "may no longer match it (construct the classifier again)"});
      // The one warning arrived while no window had been opened yet.
      EXPECT_EQ(host.windows_before_warning, 0);
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
  }
}

TEST(PredictionFlow, FailedLoadsOpenNoWindowAndKeepNothing) {
  // A failure is reported on one of two routes: missing files go to the host as `load_error`, and
  // the other failures go to the job's sink as `box`. Each row fills one of the two, and the test
  // checks that the other stayed silent.
  struct Row {
    const char* what;
    const char* names;       // nullptr: no names file
    std::string tree;        // "": no tree file
    std::string load_error;  // the file-error box
    std::string box;         // a part of the one other box
    // Has a default so that the other rows can leave it out. The costs row names a class "maybe"
    // that NamesFile does not declare, and its tree header says that costs were used.
    const char* costs = nullptr;
  };
  const Row rows[] = {
      {"no names file", nullptr, std::string(HeaderText) + LeafOnly, "Cannot find names file for t\n", ""},
      {"no classifier", NamesFile, "", "Cannot find classifier for t\n", ""},
      {"incompatible classifier", NamesFile, std::string(HeaderText) + "type=\"0\" class=\"maybe\"\n", "",
       "Cannot Load Classifier: File t.tree is incompatible with .names file"},
      // Fatal outside a job: the target attribute is continuous.
      {"target not discrete", "c.\na: continuous.\nc: continuous.\n",
       std::string(HeaderText) + "type=\"0\" class=\"c\"\n", "",
       "of `t.names': target attribute `c' must be specified by a list of discrete values\n"},
      {"no classes", "| nothing\n", std::string(HeaderText) + LeafOnly, "", "no classes defined"},
      {"bad costs file", NamesFile,
       "id=\"Trevik/Mallo 1.16 2002-04-03\"\ncosts=\"1\"\nentries=\"1\"\n" + std::string(LeafOnly), "",
       "Error: line 1 of `t.costs': bad class `maybe'", "yes, maybe: 2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Fixture f;
    if (row.names != nullptr) f.Write(".names", row.names);
    if (!row.tree.empty()) f.Write(".tree", row.tree);
    if (row.costs != nullptr) f.Write(".costs", row.costs);
    ScriptView view;
    FakeHost host(view);
    // False tells the caller that there was no session. The checks below require that no window
    // was opened either.
    EXPECT_FALSE(UseClassifier(*f.job, host));
    EXPECT_EQ(host.opened, 0);
    EXPECT_EQ(host.load_errors,
              row.load_error.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.load_error});
    if (row.box.empty()) {
      EXPECT_TRUE(f.sink.shown.empty());
    } else {
      // ASSERT, because the next line reads element 0. Exactly one box means that a failure is not
      // reported twice.
      ASSERT_EQ(f.sink.shown.size(), 1u);
      // Looks for a part of the text, since the boxes also carry a caption and further wording.
      // The full text is printed when the part is missing.
      EXPECT_NE(f.sink.shown[0].find(row.box), std::string::npos) << f.sink.shown[0];
    }
    EXPECT_TRUE(host.messages.empty());
    ExpectReleased(*f.job);
    // The flag has to be false again after any of these failures, including those reported as
    // fatal errors.
    EXPECT_FALSE(f.job->errors.fatal_ends_activity);
  }
}

TEST(PredictionFlow, ExhaustedMemoryEndsTheActivityNotTheProgram) {
  {
    SCOPED_TRACE("while loading");
    Fixture f;
    f.Write(".names", NamesFile);
    f.Write(
        ".tree",
        std::string(HeaderText) + "type=\"0\" class=\"maybe\"\n");  // IncompatibleClassifier shows a box...
    f.sink.throw_first = true;                                      // ...which runs out of memory
    ScriptView view;
    FakeHost host(view);
    EXPECT_FALSE(UseClassifier(*f.job, host));
    EXPECT_EQ(host.opened, 0);
    // One entry only: the box about the incompatible file threw before it was recorded, and the
    // message about memory followed it through the same sink.
    EXPECT_EQ(f.sink.shown, std::vector<std::string>{"Fatal Error: Cannot allocate sufficient memory"});
    ExpectReleased(*f.job);
  }
  {
    SCOPED_TRACE("while predicting");
    Fixture f;
    f.Write(".names", NamesFile);
    f.Write(".tree", std::string(HeaderText) + TreeOnA);
    ScriptView view;
    // The exception leaves the view during the first question and passes through the flow, so
    // UseClassifier has to handle it.
    view.throw_when_asked = true;
    FakeHost host(view);
    // True here, unlike the case above, because loading had succeeded. The message now goes to the
    // host and not to the sink, and the window that was already open is closed.
    EXPECT_TRUE(UseClassifier(*f.job, host));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Fatal Error: Cannot allocate sufficient memory"});
    EXPECT_EQ(host.closed, 1);
    ExpectReleased(*f.job);
  }
}

// --- The rows of the Prediction dialog ----------------------------------------

TEST(ResultRows, MostLikelyClassesAboveOnePercent) {
  struct Row {
    std::vector<float> prob;  // classes 1 .. n
  };
  const Row rows[] = {
      {{0.5f, 0.3f, 0.15f, 0.05f}},  // at most three rows
      {{0.995f, 0.005f, 0, 0}},      // under 0.01: never shown
      {{0.4f, 0.6f}},                // two classes: only the chosen one
      {{0.2f, 0.4f, 0.4f}},          // a tie goes to the lower class
      {{0, 0, 0}},                   // nothing reached: no row
      {{0.0099f, 0.99f, 0.0001f}},
  };
  for (const Row& row : rows) {
    std::ostringstream trace;
    for (float p : row.prob) trace << p << ' ';
    SCOPED_TRACE(trace.str());
    // Filled by hand with just the class count and the probabilities; no names file or classifier
    // is involved.
    JobState job;
    const int n = static_cast<int>(row.prob.size());
    job.problem.ClassCount = n;
    // One filler at index 0, so that class c is found at class_prob[c].
    job.classify.class_prob.assign(1, 0.0f);
    job.classify.class_prob.insert(job.classify.class_prob.end(), row.prob.begin(), row.prob.end());

    // Expected: classes by falling probability, lower class first on ties.
    std::vector<int> order(static_cast<size_t>(n));
    for (int c = 1; c <= n; ++c) order[static_cast<size_t>(c) - 1] = c;
    // The order starts out ascending and the sort is stable, so equal probabilities keep the lower
    // class first: 0.2, 0.4, 0.4 gives the classes 2, 3, 1.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      return row.prob[static_cast<size_t>(x) - 1] > row.prob[static_cast<size_t>(y) - 1];
    });
    std::vector<ResultRow> expected;
    for (int c : order) {
      const float p = row.prob[static_cast<size_t>(c) - 1];
      // Stopping at the first small value is enough because the order is falling. For 0.4, 0.6
      // class 2 is taken, and then the rule for two classes ends the list although 0.4 is well
      // above the limit.
      if (p < 0.01 || expected.size() == 3 || (n == 2 && expected.size() == 1)) break;
      expected.push_back({c, p});
    }

    std::vector<ResultRow> got = ResultRows(job);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].class_no, expected[i].class_no);
      // Compared exactly, since a row is expected to pass on the stored probability without any
      // calculation.
      EXPECT_EQ(got[i].probability, expected[i].probability);
    }
  }
}

TEST(ResultRows, BarTextAndFill) {
  struct Row {
    float p;
    int bar;
    const char* text;
    int fill;
  };
  // The fill is the truncated value of bar x p + 1, held to the bar's width. For 0.015 that is
  // 0.96 + 1 = 1.96, so 1; for 1.0 it is 65, cut to 64; a bar of width 0 stays at 0. The text for
  // 0.015f is "0.01" because the float nearest to 0.015 lies slightly below it.
  const Row rows[] = {
      {0.875f, 64, "0.88", 57},  // trunc(64 x 0.875 + 1)
      {0.015f, 64, "0.01", 1},   // the fill starts at one pixel
      {1.0f, 64, "1.00", 64},    // never wider than the bar
      {0.5f, 0, "0.50", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.p);
    EXPECT_EQ(ProbabilityText(row.p), row.text);
    EXPECT_EQ(BarFillWidth(row.bar, row.p), row.fill);
  }
}

// --- The value dialogs' texts ---------------------------------------------------

TEST(ContinuousAnswer, MarkersDatesTimesAndNumbers) {
  auto job = testing::ReadNamesText<JobState>(
      "yes, no.\n"
      "x: continuous.\n"
      "d: date.\n"
      "t: time.\n"
      "ts: timestamp.\n");
  const Problem& problem = job->problem;
  // A row is either valid, with `shown` filled and no caption, or invalid, with `shown` empty and
  // the caption the dialog would use.
  struct Row {
    const char* att;
    std::string text;
    std::string shown;  // FormatValue of the value, "?", "N/A", or "" for invalid
    std::string caption;
  };
  // Numbers are read leniently: text without a leading number counts as 0. Dates and times are
  // strict: "2002-04/03" mixes separators and 2003 has no 29 February. Timestamps go to the
  // nearest minute, so 29 seconds round down and 30 round up. After 48 spaces, the 49 characters
  // that are read end with the "7" of "75".
  const Row rows[] = {
      {"x", "?", "?", ""},
      {"x", "?12", "?", ""},  // any text beginning with "?"
      {"x", "N/A", "N/A", ""},
      {"d", "N/A please", "N/A", ""},  // any text beginning with "N/A"
      {"x", "n/a", "0", ""},           // case matters; no leading number
      {"x", "12.5kg", "12.5", ""},     // the leading number
      {"x", "  -3e2", "-300", ""},
      {"x", "abc", "0", ""},
      {"x", "nan", "0", ""},                        // not a number at all
      {"x", std::string(49, ' ') + "75", "0", ""},  // only 49 characters are read
      {"x", std::string(48, ' ') + "75", "7", ""},
      {"d", "2002-04-03", "2002/04/03", ""},
      {"d", "2002/04/03", "2002/04/03", ""},
      {"d", "2002-04/03", "", "invalid date -- please re-enter"},
      {"d", "2003-02-29", "", "invalid date -- please re-enter"},
      {"t", "23:59:59", "23:59:59", ""},
      {"t", "24:00:00", "", "invalid time -- please re-enter"},
      {"t", "00:00:00", "00:00:00", ""},  // 0 is a valid time
      {"ts", "2002-04-03 12:00:29", "2002/04/03 12:00:00", ""},
      {"ts", "2002-04-03\t12:00:30", "2002/04/03 12:01:00", ""},
      {"ts", "2002-04-03", "", "invalid timestamp -- please re-enter"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.att) + " '" + row.text + "'");
    const int att = FindName(
        row.att,
        [&] {
          // The empty first entry fills position 0, so that the position FindName returns is the
          // attribute number and 0 can mean not found.
          std::vector<std::string> names{""};
          for (int a = 1; a <= problem.AttributeCount; ++a) names.push_back(problem.attributes[a].name);
          return names;
        }(),
        1, problem.AttributeCount);
    ASSERT_NE(att, 0);
    ContinuousAnswer answer = ReadContinuousAnswer(problem, att, row.text);
    EXPECT_EQ(answer.invalid_caption, row.caption);
    if (row.shown.empty()) {
      EXPECT_FALSE(answer.value.has_value());
      // An invalid answer holds no value, so the checks below, which read it, have to be skipped.
      continue;
    }
    ASSERT_TRUE(answer.value.has_value());
    EXPECT_EQ(DisplayValueText(problem, att, *answer.value), row.shown);
    // What the dialog shows when it opens on the value again reads back to it.
    ContinuousAnswer again =
        ReadContinuousAnswer(problem, att, ContinuousFieldText(problem, att, *answer.value));
    ASSERT_TRUE(again.value.has_value());
    // Compares the displayed texts and not the floats, as the text in the field need not carry
    // every digit.
    EXPECT_EQ(DisplayValueText(problem, att, *again.value), row.shown);
  }
}

TEST(ValueDialogHint, KindAndWhatToType) {
  auto job = testing::ReadNamesText(
      "yes, no.\n"
      "x: continuous.\n"
      "d: date.\n"
      "t: time.\n"
      "ts: timestamp.\n"
      "c: red, green.\n"
      "o: [ordered] low, middle, high.\n");
  struct Row {
    // Attribute numbers follow the order of the lines in the names text above: x is 1 and o is 6.
    int att;
    const char* kind;
    const char* form;  // must appear whole, on one line
  };
  const Row rows[] = {{1, "Continuous", "number"},          {2, "Date", "YYYY/MM/DD"},
                      {3, "Time of day", "HH:MM:SS"},       {4, "Timestamp", "YYYY/MM/DD HH:MM:SS"},
                      {5, "Discrete values", "choose one"}, {6, "Ordered values", "choose one"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    const std::string hint = ValueDialogHint(job->problem, row.att);
    // rfind with start position 0 can match only at the beginning, so this requires the hint to
    // start with the kind.
    EXPECT_EQ(hint.rfind(row.kind, 0), 0u);
    EXPECT_NE(hint.find(row.form), std::string::npos);
    EXPECT_NE(hint.find('?'), std::string::npos);
    // The typed kinds also take N/A, which the list of a discrete one holds.
    EXPECT_EQ(hint.find("N/A") != std::string::npos, row.att <= 4);
  }
  // The re-enter box says what to do, what was typed and the form.
  EXPECT_EQ(InvalidValueText(job->problem, 3, "25:00", "invalid time -- please re-enter"),
            "invalid time -- please re-enter\n\n\"25:00\" is not a valid time.\nType it as HH:MM:SS, or ? if "
            "it is not known.");
}

TEST(DiscreteChoices, QuestionMarkThenEveryValueInOrder) {
  auto job = testing::ReadNamesText<JobState>("yes, no.\ncolour: red, green, blue.\n");
  // The position in this list is also the value number: "N/A" is 1, red 2 and green 3, which is
  // why DiscreteAttValue(3) displays as "green". "?" at position 0 stands for an unknown value.
  EXPECT_EQ(DiscreteChoices(job->problem, 1), (std::vector<std::string>{"?", "N/A", "red", "green", "blue"}));
  EXPECT_EQ(DisplayValueText(job->problem, 1, DiscreteAttValue(3)), "green");
  EXPECT_EQ(DisplayValueText(job->problem, 1, UnknownValue()), "?");
}

// --- The prediction window's layout ----------------------------------------------

TEST(PredictionWindow, ColumnsAndTitle) {
  struct Row {
    int width, height, names, values, char_width, line_height;
  };
  // The second row needs 90 + 120 + 120 = 330, or 363 with the margin, and has 300. The third
  // needs 120, or 132 with the margin, and has 100; its height of 17 leaves room for one line of
  // 16.
  const Row rows[] = {
      {600, 300, 80, 90, 8, 16},   // fits: V + N + max(V, N) = 260
      {300, 300, 120, 90, 8, 16},  // 330 x 1.1 > 300: both shrink
      {100, 17, 40, 40, 6, 16},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    ColumnLayout layout =
        LayOutColumns(row.width, row.height, row.names, row.values, row.char_width, row.line_height);
    // The width wanted: both columns plus the wider one once more. The layout keeps the requested
    // widths as long as 1.1 times this fits into the window.
    const int total = row.values + row.names + std::max(row.values, row.names);
    if (total * 1.1 <= row.width) {
      EXPECT_EQ(layout.values_width, row.values);
      // The names column gets two character widths on top of its text, for example 80 + 16 = 96 in
      // the first row. That addition is not part of the total above and is removed again before
      // the shrunk widths are compared.
      EXPECT_EQ(layout.names_width, row.names + 2 * row.char_width);
    } else {
      // Shrunk by one ratio: the columns then take at most 1/1.1 of the width.
      const int v = layout.values_width, n = layout.names_width - 2 * row.char_width;
      // The tiny tolerance is for rounding in the floating-point product, not for a pixel too
      // many.
      EXPECT_LE((v + n + std::max(v, n)) * 1.1, row.width + 1e-9);
      // Widths are whole pixels, so the ratio of the two columns can be kept only approximately.
      EXPECT_NEAR(static_cast<double>(v) / n, static_cast<double>(row.values) / row.names, 0.05);
    }
    EXPECT_EQ(layout.values_x + layout.values_width, row.width);  // against the right edge
    // One character width separates the columns. In the first row the values start at 600 - 90 =
    // 510, so the names end at 502 and start at 406.
    EXPECT_EQ(layout.names_x + layout.names_width, layout.values_x - row.char_width);
    EXPECT_EQ(layout.height, row.height);
    // Together with the next check this fixes the number of rows as the height divided by the line
    // height, rounded down: 300 / 16 gives 18, since 18 lines take 288 pixels and 19 would take
    // 304.
    EXPECT_EQ(layout.rows * row.line_height <= row.height, true);
    EXPECT_GT((layout.rows + 1) * row.line_height, row.height);
  }

  EXPECT_EQ(FirstShownEntry(5, 3), 2);  // the newest three stay visible
  // With fewer entries than rows the display starts at the first entry; the result does not become
  // negative.
  EXPECT_EQ(FirstShownEntry(2, 3), 0);
  DisplayList list{{1, "a", "x"}, {2, "b", "3"}, {3, "s", "?"}};
  // Both column texts start at the given entry, run to the end of the list and close each line
  // with a newline, so the same first entry keeps names and values level.
  EXPECT_EQ(NamesColumnText(list, 1), "b\ns\n");
  EXPECT_EQ(ValuesColumnText(list, 0), "x\n3\n?\n");

  // The arguments after the stem are boosting and rulesets, in that order. The leading space
  // belongs to the title.
  EXPECT_EQ(PredictionTitle("iris", false, false), " Making predictions for iris using decision tree");
  EXPECT_EQ(PredictionTitle("iris", false, true), " Making predictions for iris using ruleset");
  EXPECT_EQ(PredictionTitle("iris", true, false),
            " Making predictions for iris using boosted decision trees");
  EXPECT_EQ(PredictionTitle("iris", true, true), " Making predictions for iris using boosted rulesets");

  auto job = testing::ReadNamesText<JobState>(
      "yes, no.\nwhen: timestamp.\nday: date.\nat: time.\nsize: small, huge.\nx: continuous.\n");
  // The samples follow the order of the attributes: one typical text for a timestamp, date, time
  // or number, but "N/A" and each value name for the discrete one. The "X" in front belongs to
  // none of them.
  EXPECT_EQ(ValueSampleTexts(job->problem),
            (std::vector<std::string>{"X", "0000-00-00 00:00:00", "0000-00-00", "00:00:00", "N/A", "small",
                                      "huge", "-1234.56789"}));
}

// --- Real classifiers: the same classes as the standard walk and trevik-cli --------

struct Built {
  const char* dataset;  // under the shared data sets, or "dates" from tests/data
  bool rulesets;
  // A number above 1 also turns on the Boost option when the classifier is built.
  int trials;
  bool fuzzy;
  bool subsets;
  const char* costs = nullptr;  // FileStem.costs, when given
};

// Resolves the one data set kept with the tests by its path in the source tree, and leaves the
// others to the shared data folder.
std::string SourceFolder(const std::string& name) {
  if (name == "dates") return std::string(TREVIK_SOURCE_DIR) + "/tests/data/dates";
  return testing::DatasetFolder(name);
}

// Builds the classifier in a fresh folder holding a copy of the data set.
std::string BuildClassifier(const Built& b) {
  const std::string folder = testing::MakeTempFolder("predict-build");
  EXPECT_TRUE(testing::CopyDataSetFiles(SourceFolder(b.dataset) + "/" + b.dataset, folder + "/" + b.dataset));
  // Has to be in the folder before the construction job runs, so that the classifier is built with
  // these costs.
  if (b.costs != nullptr) testing::WriteFile(folder, std::string(b.dataset) + ".costs", b.costs);
  ConstructionOptions options;
  options.RuleSets = b.rulesets;
  options.Boost = b.trials > 1;
  options.Trials = b.trials;
  options.FuzzyThresholds = b.fuzzy;
  options.Subsets = b.subsets;
  // The job ends with this function. What remains is the files in the folder, from which the
  // command line and both later jobs load the classifier.
  JobState job;
  SilentProgress progress;
  // Starts as Failed, so the check below passes only if the job really ran and reported success.
  JobOutcome outcome = JobOutcome::Failed;
  RunWithLargeStack([&] { outcome = RunConstructionJob(job, progress, options, folder, b.dataset); });
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function returning a string.
  EXPECT_EQ(outcome, JobOutcome::Completed);
  return folder;
}

// trevik-cli classify on the test cases: one (predicted class, confidence)
// pair per case.
std::vector<std::pair<std::string, std::string>> ClassifyWithCli(const std::string& folder,
                                                                 const std::string& stem) {
  const std::string command =
      std::string(TREVIK_CLI) + " classify '" + folder + "/" + stem + "' '" + folder + "/" + stem + ".test'";
  std::vector<std::pair<std::string, std::string>> lines;
  std::FILE* pipe = popen(command.c_str(), "r");
  // An empty list is enough to signal the failure: the caller requires as many lines as there are
  // test cases.
  if (pipe == nullptr) return lines;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    // Output lines have four fields separated by tabs; the third is the predicted class and the
    // fourth the confidence. Lines of another shape are dropped, which the caller's count then
    // reveals.
    if (fields.size() == 4) lines.emplace_back(fields[2], fields[3]);
  }
  return lines;
}

// The text a user types for a case's continuous value; "%.9g" gives the
// float back exactly.
std::string TypedText(const Problem& problem, int att, AttValue v) {
  const Attribute& attribute = problem.attributes[att];
  // The two markers are tested first, since neither is a number that could be formatted.
  if (IsUnknown(v)) return "?";
  if (IsNotApplicable(v)) return "N/A";
  // Dates, times and timestamps are typed in their written form, because the dialog does not
  // accept the underlying number for them.
  if (attribute.status & (StatusDate | StatusTime | StatusTimestamp))
    return FormatValue(v.continuous, problem, att);
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v.continuous));
  return text;
}

// Holds no state of its own; it only gives the test its Built parameter.
class RealClassifiers : public ::testing::TestWithParam<Built> {};

TEST_P(RealClassifiers, SameClassesAsTheStandardWalkAndTheCommandLine) {
  const Built& b = GetParam();
  const std::string folder = BuildClassifier(b);
  const std::vector<std::pair<std::string, std::string>> cli = ClassifyWithCli(folder, b.dataset);

  // The test cases, read as the command line reads them.
  auto reference = NewJob(folder, b.dataset, nullptr);
  // The reference job loads the classifier without any prediction flow, so its votes come from the
  // ordinary walk over complete cases.
  ASSERT_TRUE(LoadClassifier(reference->ClassifierFile(), reference->classifiers).loaded);
  {
    TextSource file;
    ASSERT_TRUE(file.OpenFile(folder + "/" + b.dataset + ".test"));
    reference->options.SampleFraction = 0;
    ReadCases(reference->Reading(), file, false, true);
  }
  // ClassifyCase is called directly further down, so its tables are set up here. This has to
  // follow loading, which supplies the class count and the Boost option.
  AllocateClassifyTables(reference->classify, reference->problem.ClassCount, reference->options.Boost);
  const Problem& cases = reference->problem;
  ASSERT_GT(cases.CaseCount, 0);
  // With one output line per case, cli[i] and cases.cases[i] belong to the same case. ASSERT,
  // because the loop below indexes both with i.
  ASSERT_EQ(static_cast<int>(cli.size()), cases.CaseCount);

  auto job = NewJob(folder, b.dataset, nullptr);
  // A second job for the flow. With separate jobs the reference's class_prob is not overwritten by
  // the flow, so the two votes can be compared.
  ASSERT_EQ(LoadForPrediction(*job).outcome, PredictionLoad::Loaded);
  // Nothing set these options on the new job, so the checks show that they were recovered from the
  // saved files.
  EXPECT_EQ(job->options.RuleSets, b.rulesets);
  EXPECT_EQ(job->options.Trials, b.trials);
  EXPECT_EQ(job->costs.present(), b.costs != nullptr);
  AllocateClassifyTables(job->classify, job->problem.ClassCount, job->options.Boost);

  // The lambda below captures this by reference, so it has to point to the right case before
  // Classify starts asking.
  Case current = nullptr;
  ScriptView view;
  view.answer_from = [&](const JobState& asked, int att) -> std::optional<std::string> {
    const Attribute& attribute = asked.problem.attributes[att];
    // Implicit attributes are to be computed from their inputs, so a question for one is an error
    // even though the case holds a value for it.
    EXPECT_FALSE(attribute.IsImplicit()) << attribute.name << " was asked";
    const AttValue v = current[att];
    if (!attribute.IsDiscrete()) return TypedText(cases, att, v);
    return IsUnknown(v) ? std::string("?") : attribute.value_names.at(static_cast<size_t>(ValueNumber(v)));
  };
  // One flow serves all cases, so the loop also tests that NewCase discards the answers of the
  // case before.
  PredictionFlow flow(*job, view);
  int asked = 0;
  for (int i = 0; i < cases.CaseCount; ++i) {
    SCOPED_TRACE("case " + std::to_string(i + 1));
    current = cases.cases[i];
    ClassifyCase(reference->Vote(), current);
    const std::vector<float> standard = reference->classify.class_prob;

    flow.NewCase();
    // Emptied per case, so that the log holds a single pass when it is searched for repeated
    // entries.
    view.log.clear();
    ASSERT_TRUE(flow.Classify());
    // Exact equality of the whole table: asking for values on demand must not change the vote in
    // any class.
    EXPECT_EQ(job->classify.class_prob, standard);
    // Every attribute at most once in a pass.
    std::vector<std::string> questions = view.log;
    // Sorting brings equal entries together, so adjacent_find detects a repetition wherever it
    // occurred in the pass.
    std::sort(questions.begin(), questions.end());
    EXPECT_EQ(std::adjacent_find(questions.begin(), questions.end()), questions.end());
    // Counts the log entries after the "clear", which includes computed values as well as
    // questions.
    asked += static_cast<int>(questions.size()) - 1;  // less the "clear"

    const std::vector<ResultRow> rows = ResultRows(*job);
    // ASSERT, because rows[0], the most likely class, is read below.
    ASSERT_FALSE(rows.empty());
    const std::string shown_class = job->problem.ClassName(rows[0].class_no);
    char confidence[32];
    // Rounded to three decimals like the command line's output, so the two can be compared as
    // text.
    std::snprintf(confidence, sizeof confidence, "%.3f", static_cast<double>(rows[0].probability));
    EXPECT_EQ(confidence, cli[static_cast<size_t>(i)].second);
    if (shown_class != cli[static_cast<size_t>(i)].first) {
      // Only a tie may be settled differently (the command line's default
      // class is the vote's or the ruleset's; the dialog's is class 1).
      const int other =
          FindName(cli[static_cast<size_t>(i)].first, job->problem.ClassNames(), 1, job->problem.ClassCount);
      // Class names start at index 1, so 0 would mean that the command line named an unknown
      // class.
      ASSERT_NE(other, 0);
      // Both classes need exactly the same probability in the reference vote; a different class
      // with a lower probability fails here.
      EXPECT_EQ(standard[static_cast<size_t>(other)], standard[static_cast<size_t>(rows[0].class_no)]);
    }
  }
  // Excludes a run in which no case needed any value, which would make the comparison above say
  // little about the questions.
  EXPECT_GT(asked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Classifiers, RealClassifiers,
    ::testing::Values(Built{"iris", false, 1, false, false}, Built{"iris", false, 1, true, false},
                      Built{"housevotes", true, 1, false, false},
                      Built{"breastcancer", false, 5, false, true}, Built{"soybean", true, 3, false, false},
                      Built{"glass", true, 4, true, false}, Built{"dates", false, 1, false, false},
                      Built{"breastcancer", false, 1, false, false, "benign, malignant: 5\n"},
                      Built{"housevotes", true, 3, false, false, "democrat, republican: 3\n"}),
    [](const ::testing::TestParamInfo<Built>& info) {
      // Test names within a suite have to be unique. The name tells boosted from not boosted but
      // leaves out the number of trials, and it marks costs without their content: {"housevotes",
      // true, 3, false, false, costs} becomes "housevotes_rules_boosted_costs". Two entries that
      // differ only in the number of trials above 1 would clash.
      const Built& b = info.param;
      return std::string(b.dataset) + (b.rulesets ? "_rules" : "_tree") + (b.trials > 1 ? "_boosted" : "") +
             (b.fuzzy ? "_fuzzy" : "") + (b.subsets ? "_subsets" : "") + (b.costs != nullptr ? "_costs" : "");
    });

}  // namespace
}  // namespace trevik
