/*
 * Checks how an editor's command line is split into words, classed as terminal or graphical,
 * resolved to a program and given the file to open, and then how the full search orders its
 * candidates. The early tests call single functions on literal input, mostly from tables. The
 * EditorSearch fixture writes desktop configuration files into a scratch folder and points an
 * EditorEnvironment at them. Which programs exist is answered by a callback over a set of paths,
 * so the expected results do not depend on the editors installed on the machine.
 */
#include "ui/editor_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/test_support.h"

namespace trevik {
namespace {

using Words = std::vector<std::string>;

// An unclosed quote gives no result at all, which differs from empty text, whose result is a valid
// list of no words. A pair of quotes with nothing between them still makes one empty word.
TEST(SplitCommandLine, QuotesAndBackslashesWithoutExpansion) {
  struct Row {
    const char* text;
    std::optional<Words> words;
  };
  const Row rows[] = {
      {"gedit", Words{"gedit"}},
      {"  code   --wait ", Words{"code", "--wait"}},
      {"'/opt/My Editor/edit' -n", Words{"/opt/My Editor/edit", "-n"}},
      {"\"a \\\"b\\\"\" c\\ d", Words{"a \"b\"", "c d"}},
      {"emacs $HOME `x`", Words{"emacs", "$HOME", "`x`"}},  // nothing is expanded
      {"''", Words{""}},
      {"", Words{}},
      {"gedit 'open", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(SplitCommandLine(row.text), row.words);
  }
}

// Quotes may open in the middle of a word: --x="1" becomes --x=1. Field codes such as %U pass
// through untouched, because EditorArguments replaces them later.
TEST(SplitDesktopExec, DoubleQuotesOnly) {
  EXPECT_EQ(SplitDesktopExec("gedit %U"), (Words{"gedit", "%U"}));
  EXPECT_EQ(SplitDesktopExec("\"/opt/a b/ed\" --x=\"1\" %f"), (Words{"/opt/a b/ed", "--x=1", "%f"}));
  EXPECT_EQ(SplitDesktopExec("ed \"say \\\"hi\\\"\""), (Words{"ed", "say \"hi\""}));
  EXPECT_EQ(SplitDesktopExec("ed \"open"), std::nullopt);
}

// The decision rests on the program's file name, not its folders: /usr/bin/nano counts, while gvim
// below a folder named vim-like does not. For emacs and emacsclient the arguments decide.
TEST(RunsInTerminal, TerminalEditorsAndEmacsModes) {
  struct Row {
    Words argv;
    bool terminal;
  };
  const Row rows[] = {
      {{"vim"}, true},
      {{"/usr/bin/nano"}, true},
      {{"nvim", "-p"}, true},
      {{"editor"}, true},
      {{"emacs", "-nw"}, true},
      {{"emacsclient", "-t"}, true},
      {{"emacs"}, false},
      {{"emacsclient", "-c"}, false},
      {{"gedit"}, false},
      {{"code", "--wait"}, false},
      {{"/opt/vim-like/gvim"}, false},
      {{}, false},
  };
  for (const Row& row : rows) {
    // front() on an empty vector is undefined, and the last row has no words.
    SCOPED_TRACE(row.argv.empty() ? "" : row.argv.front());
    EXPECT_EQ(RunsInTerminal(row.argv), row.terminal);
  }
}

TEST(ResolveProgram, AbsoluteFoldersOfPathOnly) {
  const std::set<std::string> installed = {"/usr/bin/gedit", "/home/me/bin/ed2", "/data/evil"};
  const ProgramTest is_program = [&](const std::string& path) { return installed.count(path) != 0; };
  EXPECT_EQ(ResolveProgram("gedit", "/usr/local/bin:/usr/bin", is_program), "/usr/bin/gedit");
  EXPECT_EQ(ResolveProgram("ed2", "/usr/bin:/home/me/bin", is_program), "/home/me/bin/ed2");
  // An absolute name is checked as it stands, so an empty search path does not matter here, and in
  // the next case a missing program is not looked for elsewhere.
  EXPECT_EQ(ResolveProgram("/usr/bin/gedit", "", is_program), "/usr/bin/gedit");
  EXPECT_EQ(ResolveProgram("/usr/bin/kate", "/usr/bin", is_program), "");
  // ".", "" and relative entries would find programs in the data folder.
  EXPECT_EQ(ResolveProgram("evil", ".:data::bin", is_program), "");
  // Joined to /usr this would name the installed /usr/bin/gedit, but a relative name containing a
  // slash is not searched for.
  EXPECT_EQ(ResolveProgram("bin/gedit", "/usr", is_program), "");
}

// The result leaves out the program itself. The file is appended when no field code has placed it,
// so an editor receives it either way.
TEST(EditorArguments, FieldCodesOfDesktopEntries) {
  const std::string file = "/tmp/My Data/iris 100%.names";
  struct Row {
    EditorCommand command;
    Words arguments;
  };
  // With field codes on, %U gives a file URL, in which a blank becomes %20 and the percent sign
  // %25, while %F and %f give the plain path. In the sixth row %i and %c vanish, --n=%%1 turns
  // into --n=%1, and the second %f adds nothing, so the file is passed once.
  const Row rows[] = {
      {{{"/usr/bin/gedit"}, false, ""}, {file}},
      {{{"/usr/bin/code", "--wait"}, false, ""}, {"--wait", file}},
      // A literal percent in a user's command is not a field code.
      {{{"/usr/bin/ed", "%f"}, false, ""}, {"%f", file}},
      {{{"/usr/bin/gedit", "%U"}, true, ""}, {"file:///tmp/My%20Data/iris%20100%25.names"}},
      {{{"/usr/bin/kate", "-b", "%F"}, true, ""}, {"-b", file}},
      {{{"/usr/bin/ed", "%i", "--n=%%1", "%c", "%f", "%f"}, true, ""}, {"--n=%1", file}},
      {{{"/usr/bin/ed", "--new"}, true, ""}, {"--new", file}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command.argv.back());
    EXPECT_EQ(EditorArguments(row.command, file), row.arguments);
  }
}

// A desktop set up in a scratch folder: the user's default for text files,
// an entry the desktop merely knows handles them, Trevik's own entry and a
// terminal editor's.
class EditorSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::MakeTempFolder("editors");
    env_.home = root_ + "/home";
    env_.config_dirs = root_ + "/etc";
    env_.data_dirs = root_ + "/share";
    env_.path = "/usr/bin";
    const std::string apps = root_ + "/share/applications";
    std::filesystem::create_directories(apps);
    std::filesystem::create_directories(env_.home + "/.config");
    // Of these four defaults just org.example.Pad.desktop can be offered: the first is Trevik
    // itself, the second runs in a terminal and the third has no entry file.
    testing::WriteFile(env_.home + "/.config", "mimeapps.list",
                       "[Default Applications]\ntext/plain=trevik.desktop;vi.desktop;missing.desktop;"
                       "org.example.Pad.desktop;\n");
    // Pad is listed here again, yet the search must return it once, at its earlier place as a
    // default. other.desktop appears in this list alone and so comes after it.
    testing::WriteFile(apps, "mimeinfo.cache",
                       "[MIME Cache]\ntext/plain=other.desktop;org.example.Pad.desktop;\n");
    testing::WriteFile(apps, "org.example.Pad.desktop",
                       "[Desktop Entry]\nType=Application\nName=Pad\nExec=pad --new-window %U\n");
    testing::WriteFile(apps, "other.desktop",
                       "[Desktop Entry]\nType=Application\nExec=/opt/other/bin/other\n");
    testing::WriteFile(apps, "vi.desktop", "[Desktop Entry]\nType=Application\nExec=vi %f\nTerminal=true\n");
    testing::WriteFile(apps, "trevik.desktop", "[Desktop Entry]\nType=Application\nExec=trevik %f\n");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // An origin is the variable's name for a user's choice, the entry's file name for a desktop
  // entry, and the program's name for the fixed list.
  std::vector<std::string> Origins() const {
    std::vector<std::string> origins;
    for (const EditorCommand& command : FindEditorCommands(env_, is_program_))
      origins.push_back(command.origin);
    return origins;
  }

  std::string root_;
  EditorEnvironment env_;
  // vi and trevik are present on purpose: when they are absent from the results, it is because
  // they were skipped, not because the program is missing.
  std::set<std::string> installed_ = {"/usr/bin/pad",    "/opt/other/bin/other", "/usr/bin/vi",
                                      "/usr/bin/trevik", "/usr/bin/gedit",       "/usr/bin/mousepad",
                                      "/usr/bin/myedit"};
  // Capturing this makes each call read the current set, so a test can erase programs after SetUp
  // and the search notices.
  ProgramTest is_program_ = [this](const std::string& path) { return installed_.count(path) != 0; };
};

TEST_F(EditorSearch, UserChoiceThenDesktopDefaultThenFixedList) {
  env_.visual = "vi";             // a terminal editor: skipped
  env_.editor = "myedit --wait";  // graphical: first
  EXPECT_EQ(Origins(), (Words{"EDITOR", "org.example.Pad.desktop", "other.desktop", "gedit", "mousepad"}));
  const std::vector<EditorCommand> found = FindEditorCommands(env_, is_program_);
  EXPECT_EQ(found[0].argv, (Words{"/usr/bin/myedit", "--wait"}));
  // The program is resolved to its full path, but %U stays in place, with field_codes telling
  // EditorArguments to replace it.
  EXPECT_EQ(found[1].argv, (Words{"/usr/bin/pad", "--new-window", "%U"}));
  EXPECT_TRUE(found[1].field_codes);
  EXPECT_FALSE(found[0].field_codes);
}

TEST_F(EditorSearch, DesktopSpecificListAndMissingPrograms) {
  env_.visual = "/usr/bin/gedit";
  // The variable holds several desktop names separated by colons. The list file written next
  // carries the second of them in lower case as its prefix.
  env_.current_desktop = "XFCE:GNOME";
  testing::WriteFile(env_.home + "/.config", "gnome-mimeapps.list",
                     "[Default Applications]\ntext/plain=other.desktop\n");
  installed_.erase("/usr/bin/pad");  // its entry names a program that is not there
  // gedit comes once, as the user's choice.
  EXPECT_EQ(Origins(), (Words{"VISUAL", "other.desktop", "mousepad"}));
}

TEST_F(EditorSearch, NothingFound) {
  // With no program present, the user's choice, the desktop entries and the fixed list all drop
  // out.
  installed_.clear();
  env_.visual = "gedit";
  EXPECT_TRUE(FindEditorCommands(env_, is_program_).empty());
  const std::string message = NoEditorMessage();
  // rfind with start 0 can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(message.rfind("Cannot find a text editor\n", 0), 0u);
  EXPECT_NE(message.find("VISUAL"), std::string::npos);
}

}  // namespace
}  // namespace trevik
