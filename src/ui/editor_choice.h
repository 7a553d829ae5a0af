// Which text editor the Edit commands and the output viewer start: the
// user's $VISUAL or $EDITOR when it is a graphical program, the desktop's
// default application for text files, then a fixed list of graphical
// editors. Every command is an argument vector: no shell sees a file name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevik {

struct EditorCommand {
  std::vector<std::string> argv;  // an absolute program path, then its own arguments
  bool field_codes = false;       // from a desktop entry: %f, %U, ... say where the file goes
  std::string origin;             // "VISUAL", "EDITOR", a desktop entry's id, or the program's name
};

// The parts of the environment the search depends on (empty when unset).
struct EditorEnvironment {
  std::string visual;           // $VISUAL
  std::string editor;           // $EDITOR
  std::string path;             // $PATH
  std::string home;             // $HOME
  std::string config_home;      // $XDG_CONFIG_HOME
  std::string config_dirs;      // $XDG_CONFIG_DIRS
  std::string data_home;        // $XDG_DATA_HOME
  std::string data_dirs;        // $XDG_DATA_DIRS
  std::string current_desktop;  // $XDG_CURRENT_DESKTOP
  static EditorEnvironment FromProcess();
};

using ProgramTest = std::function<bool(const std::string& path)>;

// The editors to try, in order, each program found and executable.
std::vector<EditorCommand> FindEditorCommands(const EditorEnvironment& env, const ProgramTest& is_program);

// The arguments (after the program) that open `file`, an absolute path.
std::vector<std::string> EditorArguments(const EditorCommand& command, const std::string& file);

// Words of a command line as a shell splits them (blanks; single and
// double quotes; backslash), without any expansion. Nothing when a quote
// is left open.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text);

// Words of a desktop entry's Exec value (after the value's own escapes
// have been undone). Nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitDesktopExec(const std::string& exec);

// Whether the command needs a terminal (vi, nano, emacs -nw, ...): started
// from a desktop program it would show nothing.
bool RunsInTerminal(const std::vector<std::string>& argv);

// `name` as an absolute program path: an absolute name stays, a bare name
// is looked for in the absolute folders of `path`; a relative name with a
// folder, or one not found, gives "". Relative PATH entries are skipped:
// they would find programs in the data set's folder.
std::string ResolveProgram(const std::string& name, const std::string& path, const ProgramTest& is_program);

// Desktop entry ids of the applications the desktop opens text files with,
// the user's default first.
std::vector<std::string> TextFileApplications(const EditorEnvironment& env);

// The path of a desktop entry id in the data folders, or "".
std::string DesktopEntryPath(const EditorEnvironment& env, const std::string& id);

// The editor command of the desktop entry at `path`: nothing when it is
// hidden, runs in a terminal, or names no program that can be started.
std::optional<EditorCommand> DesktopEntryCommand(const std::string& path, const std::string& id,
                                                 const EditorEnvironment& env, const ProgramTest& is_program);

// The box shown when no editor starts: what failed and how to choose one.
std::string NoEditorMessage();

}  // namespace trevik
