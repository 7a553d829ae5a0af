/*
 * Finds graphical text editors on the desktop and builds the arguments that open a file in one.
 * Candidates are gathered in order of preference: VISUAL, EDITOR, the desktop entries registered
 * for plain text, then the programs FindEditors returns. Commands from the variables and the
 * entries are split into words, refused when they are known to run in a terminal, and given the
 * resolved path of their program. EditorArguments then turns a chosen command into its argument
 * list, filling in field codes where the command came from a desktop entry. The environment and
 * the program test are passed in, so the search itself reads no process variables.
 */
#include "ui/editor_choice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ui/main_window_logic.h"

namespace trevik {
namespace {

// TextFileApplications skips this id, so that the program does not offer itself as an editor.
constexpr const char* OwnDesktopEntry = "trevik.desktop";

std::string Env(const char* name) {
  // An unset variable gives a null pointer, which must not reach std::string; callers see unset
  // and empty alike.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) {
    // Empty parts are dropped, so the closing semicolon usual in desktop lists adds no entry, and
    // an empty PATH part does not come to mean the current folder.
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Relative folders are passed over by the callers, so that results do not depend on the working
// directory.
bool IsAbsoluteFolder(const std::string& folder) { return !folder.empty() && folder[0] == '/'; }

// The XDG folders, each with its default when the variable is unset.
std::vector<std::string> ConfigFolders(const EditorEnvironment& env) {
  std::vector<std::string> folders;
  std::string home = env.config_home.empty() ? env.home + "/.config" : env.config_home;
  // The user's own folder goes first, so its lists are read ahead of the system ones.
  if (IsAbsoluteFolder(home)) folders.push_back(home);
  for (const std::string& folder : SplitList(env.config_dirs.empty() ? "/etc/xdg" : env.config_dirs, ':')) {
    if (IsAbsoluteFolder(folder)) folders.push_back(folder);
  }
  return folders;
}

std::vector<std::string> DataFolders(const EditorEnvironment& env) {
  std::vector<std::string> folders;
  std::string home = env.data_home.empty() ? env.home + "/.local/share" : env.data_home;
  if (IsAbsoluteFolder(home)) folders.push_back(home);
  const std::string dirs = env.data_dirs.empty() ? "/usr/local/share:/usr/share" : env.data_dirs;
  for (const std::string& folder : SplitList(dirs, ':')) {
    if (IsAbsoluteFolder(folder)) folders.push_back(folder);
  }
  return folders;
}

// Key-value groups of an ini-style file (mimeapps.list, desktop entries).
using Group = std::vector<std::pair<std::string, std::string>>;

// Gives the group's entries in file order, or nullopt when the file cannot be opened or lacks the
// group; a group that is there but empty gives an empty list. Groups of the same name are read as
// one.
std::optional<Group> ReadGroup(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  Group group;
  bool inside = false, found = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The whole line must match, and a header of another name ends the group.
      inside = line == "[" + name + "]";
      found = found || inside;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inside || equals == std::string::npos) continue;
    // Only the first equals sign splits the line: "Exec=env A=1 gedit" has the key "Exec" and the
    // value "env A=1 gedit".
    std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    group.emplace_back(key, value);
  }
  if (!found) return std::nullopt;
  return group;
}

// The first of several equal keys wins, and a missing key looks the same as an empty value.
std::string Value(const Group& group, const std::string& key) {
  for (const auto& [k, v] : group) {
    if (k == key) return v;
  }
  return "";
}

// Undoes the escapes of a desktop entry's string value: \s \n \t \r \\.
std::string Unescaped(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // An unknown escape keeps its backslash, because SplitDesktopExec, which runs after this,
        // has quoting escapes of its own to undo.
        out += '\\';
        out += next;
        break;
    }
  }
  return out;
}

// Percent-encodes a path for a file:// URL.
std::string FileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  // The bytes are taken as unsigned so that those above 127 give valid indexes into `hex`. A
  // space, 32, becomes "%20": 32 >> 4 is 2 and 32 & 15 is 0.
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// A $VISUAL or $EDITOR value as a command, when it is a graphical program.
std::optional<EditorCommand> UserEditor(const std::string& value, const char* origin,
                                        const EditorEnvironment& env, const ProgramTest& is_program) {
  std::optional<std::vector<std::string>> words = SplitCommandLine(value);
  if (!words || words->empty() || RunsInTerminal(*words)) return std::nullopt;
  std::string program = ResolveProgram(words->front(), env.path, is_program);
  if (program.empty()) return std::nullopt;
  words->front() = program;
  // False marks a command without field codes, so a percent sign in the user's words is passed on
  // as it is.
  return EditorCommand{*words, false, origin};
}

}  // namespace

EditorEnvironment EditorEnvironment::FromProcess() {
  EditorEnvironment env;
  env.visual = Env("VISUAL");
  env.editor = Env("EDITOR");
  env.path = Env("PATH");
  env.home = Env("HOME");
  env.config_home = Env("XDG_CONFIG_HOME");
  env.config_dirs = Env("XDG_CONFIG_DIRS");
  env.data_home = Env("XDG_DATA_HOME");
  env.data_dirs = Env("XDG_DATA_DIRS");
  env.current_desktop = Env("XDG_CURRENT_DESKTOP");
  return env;
}

// Splits in the manner of a shell, but expands nothing: "gedit --name 'My notes'" gives three
// words, the last without its quotes. An unclosed quote gives nullopt, and blank text gives an
// empty list.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` being empty, so that a pair of quotes with nothing between them still
  // makes an empty word.
  bool in_word = false;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < text.size() &&
                 std::string("\"\\$`").find(text[i + 1]) != std::string::npos) {
        word += text[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      in_word = true;
      if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '\\' && i + 1 < text.size()) {
        word += text[++i];
      } else {
        word += c;
      }
    }
  }
  if (quote != 0) return std::nullopt;
  if (in_word) words.push_back(word);
  return words;
}

// The quoting rules of a desktop entry's Exec key are narrower than a shell's: only double quotes
// group, only spaces separate, and single quotes and unquoted backslashes are ordinary characters.
// Field codes are left in the words for EditorArguments.
std::optional<std::vector<std::string>> SplitDesktopExec(const std::string& exec) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        word += exec[++i];
      } else {
        word += c;
      }
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '"') {
      quoted = true;
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) return std::nullopt;
  if (in_word) words.push_back(word);
  return words;
}

bool RunsInTerminal(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  // The array size must equal the number of names: more names do not compile, and a size too large
  // leaves null pointers for std::find to compare with a string.
  static const std::array<const char*, 29> terminal_only = {"vi",
                                                            "vim",
                                                            "nvim",
                                                            "view",
                                                            "vim.basic",
                                                            "vim.tiny",
                                                            "nvi",
                                                            "elvis",
                                                            "ex",
                                                            "ed",
                                                            "nano",
                                                            "rnano",
                                                            "pico",
                                                            "joe",
                                                            "jmacs",
                                                            "jstar",
                                                            "jed",
                                                            "mcedit",
                                                            "micro",
                                                            "ne",
                                                            "mg",
                                                            "kak",
                                                            "hx",
                                                            "helix",
                                                            "zile",
                                                            "tilde",
                                                            "dte",
                                                            "editor",
                                                            "sensible-editor"};
  // The folder is dropped, so "/usr/bin/vim" is recognised as well as "vim".
  const std::string program = BaseName(argv.front());
  if (std::find(terminal_only.begin(), terminal_only.end(), program) != terminal_only.end()) return true;
  // Emacs opens a window of its own unless one of these options keeps it in the terminal.
  if (program == "emacs" || program == "emacsclient") {
    for (std::size_t i = 1; i < argv.size(); ++i) {
      const std::string& a = argv[i];
      if (a == "-nw" || a == "-t" || a == "--tty" || a == "--no-window-system") return true;
    }
  }
  return false;
}

// An absolute name is only tested, a relative name with a slash is refused, and a bare name is
// looked up along `path`, where the first folder that has the program wins. An empty result means
// not found.
std::string ResolveProgram(const std::string& name, const std::string& path, const ProgramTest& is_program) {
  if (name.empty()) return "";
  if (name[0] == '/') return is_program(name) ? name : "";
  if (name.find('/') != std::string::npos) return "";
  for (const std::string& folder : SplitList(path, ':')) {
    if (!IsAbsoluteFolder(folder)) continue;
    std::string candidate = folder + "/" + name;
    if (is_program(candidate)) return candidate;
  }
  return "";
}

// Returns desktop entry ids, the most preferred first; an id listed more than once keeps its
// earliest place.
std::vector<std::string> TextFileApplications(const EditorEnvironment& env) {
  // mimeapps.list files in the order the desktop reads them, each folder's
  // desktop-specific list before its general one.
  std::vector<std::string> lists;
  std::vector<std::string> desktops;
  // A value of "ubuntu:GNOME" makes each folder offer ubuntu-mimeapps.list, then
  // gnome-mimeapps.list, then mimeapps.list.
  for (std::string desktop : SplitList(env.current_desktop, ':')) {
    std::transform(desktop.begin(), desktop.end(), desktop.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    desktops.push_back(desktop);
  }
  auto add_folder = [&](const std::string& folder) {
    for (const std::string& desktop : desktops) lists.push_back(folder + "/" + desktop + "-mimeapps.list");
    lists.push_back(folder + "/mimeapps.list");
  };
  for (const std::string& folder : ConfigFolders(env)) add_folder(folder);
  const std::vector<std::string> data = DataFolders(env);
  for (const std::string& folder : data) add_folder(folder + "/applications");

  std::vector<std::string> ids;
  auto add_ids = [&](const std::string& value) {
    for (const std::string& id : SplitList(value, ';')) {
      if (id != OwnDesktopEntry && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  };
  // The group is the outer loop, so a default from any list, even a system one, comes before an
  // added association from the user's list.
  for (const char* group : {"Default Applications", "Added Associations"}) {
    for (const std::string& list : lists) {
      if (std::optional<Group> entries = ReadGroup(list, group)) add_ids(Value(*entries, "text/plain"));
    }
  }
  // Applications that only declare they handle text files come last.
  for (const std::string& folder : data) {
    if (std::optional<Group> cache = ReadGroup(folder + "/applications/mimeinfo.cache", "MIME Cache")) {
      add_ids(Value(*cache, "text/plain"));
    }
  }
  return ids;
}

std::string DesktopEntryPath(const EditorEnvironment& env, const std::string& id) {
  // The id becomes part of a path, so one with a slash or ".." is refused to keep the lookup
  // inside the applications folders.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return "";
  for (const std::string& folder : DataFolders(env)) {
    std::string path = folder + "/applications/" + id;
    // The first readable file wins, so an entry in the user's data folder replaces a system entry
    // with the same id.
    if (std::ifstream(path)) return path;
  }
  return "";
}

std::optional<EditorCommand> DesktopEntryCommand(const std::string& path, const std::string& id,
                                                 const EditorEnvironment& env,
                                                 const ProgramTest& is_program) {
  std::optional<Group> entry = ReadGroup(path, "Desktop Entry");
  if (!entry) return std::nullopt;
  // A hidden entry in the user's folder thereby removes the application, since DesktopEntryPath
  // does not go on to the system's copy.
  if (Value(*entry, "Hidden") == "true" || Value(*entry, "Terminal") == "true") return std::nullopt;
  const std::string type = Value(*entry, "Type");
  // An entry that gives no type is accepted.
  if (!type.empty() && type != "Application") return std::nullopt;
  const std::string try_exec = Unescaped(Value(*entry, "TryExec"));
  // TryExec names a program that must be installed for the entry to count, which may differ from
  // the one Exec starts.
  if (!try_exec.empty() && ResolveProgram(try_exec, env.path, is_program).empty()) return std::nullopt;
  // The string escapes must go before the words are split: in a quoted part, two backslashes and a
  // dollar sign first become one backslash and a dollar sign, then a plain dollar sign.
  std::optional<std::vector<std::string>> words = SplitDesktopExec(Unescaped(Value(*entry, "Exec")));
  if (!words || words->empty() || RunsInTerminal(*words)) return std::nullopt;
  std::string program = ResolveProgram(words->front(), env.path, is_program);
  if (program.empty()) return std::nullopt;
  words->front() = program;
  return EditorCommand{*words, true, id};
}

std::vector<EditorCommand> FindEditorCommands(const EditorEnvironment& env, const ProgramTest& is_program) {
  std::vector<EditorCommand> found;
  auto add = [&](std::optional<EditorCommand> command) {
    if (!command) return;
    for (const EditorCommand& known : found) {
      // Only commands equal in every word are duplicates, and the earlier one stays with its
      // origin. The same program with "%U" after it is a different command.
      if (known.argv == command->argv) return;
    }
    found.push_back(std::move(*command));
  };
  if (!env.visual.empty()) add(UserEditor(env.visual, "VISUAL", env, is_program));
  if (!env.editor.empty()) add(UserEditor(env.editor, "EDITOR", env, is_program));
  for (const std::string& id : TextFileApplications(env)) {
    std::string path = DesktopEntryPath(env, id);
    if (!path.empty()) add(DesktopEntryCommand(path, id, env, is_program));
  }
  for (const std::string& program : FindEditors(is_program))
    add(EditorCommand{{program}, false, BaseName(program)});
  return found;
}

std::vector<std::string> EditorArguments(const EditorCommand& command, const std::string& file) {
  std::vector<std::string> arguments;
  bool placed = false;
  for (std::size_t i = 1; i < command.argv.size(); ++i) {
    const std::string& word = command.argv[i];
    if (!command.field_codes) {
      arguments.push_back(word);
      continue;
    }
    if (word == "%f" || word == "%F") {
      // The file is passed once; further file or URL codes vanish without leaving an empty
      // argument.
      if (!placed) arguments.push_back(file);
      placed = true;
      continue;
    }
    if (word == "%u" || word == "%U") {
      if (!placed) arguments.push_back(FileUrl(file));
      placed = true;
      continue;
    }
    // Other field codes (%i, %c, %k and the deprecated ones) are dropped;
    // "%%" is a percent sign.
    std::string expanded;
    // A word that is nothing but a dropped code goes entirely, where "--name=%c" would leave
    // "--name=" and "50%%" gives "50%".
    bool code_only = word.size() == 2 && word[0] == '%';
    for (std::size_t k = 0; k < word.size(); ++k) {
      // A percent sign that ends the word has no code after it and is kept.
      if (word[k] == '%' && k + 1 < word.size()) {
        if (word[k + 1] == '%') expanded += '%';
        ++k;
      } else {
        expanded += word[k];
      }
    }
    if (!(code_only && word != "%%")) arguments.push_back(expanded);
  }
  // Commands without field codes, and entries that name no file code, get the plain path as their
  // last argument.
  if (!placed) arguments.push_back(file);
  return arguments;
}

std::string NoEditorMessage() {
  return std::string(NoEditorText) +
         "\n\nSet VISUAL (or EDITOR) to a graphical text editor, for example\n"
         "    export VISUAL=gedit\n"
         "in ~/.profile, or choose a default application for text files\n"
         "in your desktop's settings.";
}

}  // namespace trevik
