// latfit on a real terminal: a shell in a detached tmux pane runs it, and the pane is read
// back with capture-pane. A data file that is a named pipe holds the run on its start-up
// screen until the test writes the problem into it.
#include <fcntl.h>  // for open
#include <gtest/gtest.h>
#include <sys/ioctl.h>  // for ioctl, FIONREAD
#include <sys/stat.h>   // for mkfifo
#include <unistd.h>     // for getpid, write, close

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "screen_cases.hpp"

namespace latfit::e2e {
namespace {

const std::string kPrompt = "latfit-e2e$";

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The first `columns` characters of a UTF-8 line (every glyph here is one column wide),
// without the trailing blanks that capture-pane drops.
std::string pane_line(const std::string& line, int columns) {
  std::size_t end = 0;
  for (int seen = 0; end < line.size(); ++end) {
    if ((static_cast<unsigned char>(line[end]) & 0xC0) != 0x80 && seen++ == columns) break;
  }
  std::string cut = line.substr(0, end);
  return cut.erase(cut.find_last_not_of(' ') + 1);
}

// A shell with a known prompt in a pane of the given size, on a tmux server of its own.
class Pane {
 public:
  Pane(const Sandbox& sandbox, int columns, int rows) {
    static int panes = 0;
    socket_ = "latfit-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++panes);
    // -m: job control, so Ctrl-Z gives the shell back.
    const std::string shell = "env PS1=" + shell_quoted(kPrompt + " ") + " sh -m";
    started_ =
        std::system((tmux() + " new-session -d -s e2e -x " + std::to_string(columns) + " -y " +
                     std::to_string(rows) + " -c " + shell_quoted(sandbox.dir().string()) + " " +
                     shell_quoted(shell) + " >/dev/null 2>&1")
                        .c_str()) == 0 &&
        wait_for([&] { return !lines().empty() && lines()[0] == kPrompt; });
  }
  ~Pane() { std::system((tmux() + " kill-server >/dev/null 2>&1").c_str()); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  bool started() const { return started_; }
  void type(const std::string& line) const {
    std::system((tmux() + " send-keys -t e2e -l " + shell_quoted(line)).c_str());
    std::system((tmux() + " send-keys -t e2e Enter").c_str());
  }
  // A key by its tmux name: C-c, C-z.
  void key(const std::string& name) const {
    std::system((tmux() + " send-keys -t e2e " + name).c_str());
  }
  // Every byte the pane's programs write, from now on, into `file`.
  void record_output(const std::filesystem::path& file) const {
    std::system(
        (tmux() + " pipe-pane -t e2e " + shell_quoted("cat >" + shell_quoted(file))).c_str());
  }
  std::string title() const {
    return output_of(tmux() + " display-message -p -t e2e '#{pane_title}'");
  }
  // What the pane shows now, its trailing blank lines dropped.
  std::vector<std::string> lines() const {
    auto shown = split_lines(output_of(tmux() + " capture-pane -p -t e2e"));
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    return shown;
  }
  // Polls for a few seconds; true as soon as `done` holds.
  // The time allowed is generous: under the sanitizers on a loaded machine a run takes
  // seconds, and a slow pass costs only its own wait.
  static bool wait_for(const std::function<bool()>& done,
                       std::chrono::seconds allowed = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + allowed;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  // -u: UTF-8 whatever the locale; -f /dev/null: no user configuration.
  std::string tmux() const { return "env -u TMUX tmux -u -f /dev/null -L " + socket_; }

  std::string socket_;
  bool started_ = false;
};

#define START_PANE(pane, ...)                                                              \
  Pane pane(__VA_ARGS__);                                                                  \
  if (!pane.started()) {                                                                   \
    GTEST_SKIP() << "tmux cannot start a session here (not installed, or no pty), so the " \
                    "real-terminal test does not run";                                     \
  }

// A script in the sandbox runs latfit with the dump hook and keeps its exit status, so the
// typed command is short and the test can wait for the run's end. `env` comes before it.
void write_run_script(const Sandbox& sandbox, const std::string& env = "") {
  sandbox.write("run", env + " LATFIT_SCREEN_DUMP=tty.dump " + shell_quoted(LATFIT_BINARY) +
                           "\necho $? >status.tmp && mv status.tmp status\n");
}

// The same for latfit with arguments.
void write_run_script_with(const Sandbox& sandbox, const std::string& arguments) {
  sandbox.write("run", shell_quoted(LATFIT_BINARY) + " " + arguments +
                           "\necho $? >status.tmp && mv status.tmp status\n");
}

std::string wait_for_status(const Sandbox& sandbox) {
  Pane::wait_for([&] { return sandbox.exists("status"); }, std::chrono::seconds(30));
  return sandbox.read("status").value_or("no status");
}

// A data file that is a named pipe the test holds open for writing: the run waits for its
// data on the start-up screen until the test hands it over (a pipe with no writer at all
// would read as an empty file). Not inherited, or the tmux server would hold it open too.
class HeldPipe {
 public:
  explicit HeldPipe(const std::filesystem::path& path) {
    if (mkfifo(path.c_str(), 0644) == 0) fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~HeldPipe() { release(); }
  HeldPipe(const HeldPipe&) = delete;
  HeldPipe& operator=(const HeldPipe&) = delete;

  bool held() const { return fd_ >= 0; }
  // Writes the data, waits until the run has read it all, then lets go, so the run reads the
  // end of its file. False when no run took the data.
  bool feed(const std::string& data) {
    if (fd_ < 0 || write(fd_, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
      return false;
    const bool taken = Pane::wait_for([&] {
      int unread = 0;
      return ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0;
    });
    release();
    return taken;
  }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool shows_frame(const std::vector<std::string>& lines) {
  for (const auto& line : lines)
    if (line.find("║") != std::string::npos) return true;
  return false;
}

TEST(Terminal, StartUpScreenDrawnOnThePaneIsTheDisplayAndNormalEndGivesTheShellBack) {
  Sandbox piped;
  write_problem(piped, kLongName, cubic_problem());
  ASSERT_EQ(piped.run({{"LATFIT_SCREEN_DUMP", "pipe.dump"}}).status, 0);

  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{60, 20}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    Sandbox sandbox;
    sandbox.write("darvelo.mem", kLongName + "\r\n");
    HeldPipe data_file(sandbox.dir() / (kLongName + ".KVI"));
    ASSERT_TRUE(data_file.held());
    write_run_script(sandbox);
    START_PANE(pane, sandbox, columns, rows);
    pane.type("sh run");

    // The run waits for its data on the start-up screen: the pane shows what fits of it.
    std::vector<std::string> want;
    for (const auto& line : startup_screen_with_long_name()) {
      if (static_cast<int>(want.size()) < rows) want.push_back(pane_line(line, columns));
    }
    EXPECT_TRUE(Pane::wait_for([&] { return pane.lines() == want; }))
        << testing::PrintToString(pane.lines());

    ASSERT_TRUE(data_file.feed(cubic_problem()));
    EXPECT_EQ(wait_for_status(sandbox), "0\n");
    EXPECT_EQ(sandbox.read("tty.dump"), piped.read("pipe.dump"));
    // The normal screen again, as it was, and nothing written on it.
    const std::vector<std::string> shell = {kPrompt + " sh run", kPrompt};
    EXPECT_TRUE(Pane::wait_for([&] { return pane.lines() == shell; }))
        << testing::PrintToString(pane.lines());
  }
}

// The lines of a run's standard error when it is no terminal.
std::vector<std::string> piped_lines(const Sandbox& sandbox) {
  const std::string text = sandbox.run().screen;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(Terminal, OnceTheDisplayIsGoneTheNormalScreenShowsWhatAPipeGets) {
  struct Case {
    const char* what;
    std::optional<std::string> input;  // none: no data file
    const char* status;
  };
  const Case cases[] = {
      {"no input file", std::nullopt, "1\n"},
      {"invalid ISYM", "TITLE\r\n    0   10   1.54056\r\n", "1\n"},
      {"empty input file", "", "255\n"},
      {"an arithmetic report", beyond_180_degrees_problem(), "0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    sandbox.write("darvelo.mem", "TEST\r\n");
    if (c.input) sandbox.write("TEST.KVI", *c.input);
    std::vector<std::string> want = piped_lines(sandbox);
    ASSERT_EQ(want.size(), 1u);
    want.insert(want.begin(), kPrompt + " sh run");
    want.push_back(kPrompt);

    write_run_script(sandbox);
    // Wide enough for the arithmetic report on one line.
    START_PANE(pane, sandbox, 160, 25);
    pane.type("sh run");
    EXPECT_EQ(wait_for_status(sandbox), c.status);
    EXPECT_TRUE(Pane::wait_for([&] { return pane.lines() == want; }))
        << testing::PrintToString(pane.lines());
  }
}

TEST(Terminal, InterruptedRunGivesTheScreenBack) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  HeldPipe data_file(sandbox.dir() / "TEST.KVI");
  ASSERT_TRUE(data_file.held());
  write_run_script(sandbox);
  START_PANE(pane, sandbox, 80, 25);
  pane.type("sh run");
  ASSERT_TRUE(Pane::wait_for([&] { return shows_frame(pane.lines()); }))
      << testing::PrintToString(pane.lines());
  pane.key("C-c");
  EXPECT_TRUE(Pane::wait_for([&] {
    const auto shown = pane.lines();
    return !shows_frame(shown) && !shown.empty() && shown.back() == kPrompt;
  })) << testing::PrintToString(pane.lines());
}

bool starts_with(const std::string& line, const std::string& start) {
  return line.compare(0, start.size(), start) == 0;
}

TEST(Terminal, ProgressLineStandsWhileProblemsRunAndLeavesNoTrace) {
  Sandbox sandbox;
  sandbox.write("A.KVI", cubic_problem());
  sandbox.write("C.KVI", cubic_problem());
  HeldPipe data_file(sandbox.dir() / "B.KVI");
  ASSERT_TRUE(data_file.held());
  write_run_script_with(sandbox, "A B C");
  START_PANE(pane, sandbox, 120, 25);
  pane.type("sh run");

  // A is done and told; the run waits for B's data under the progress line.
  std::vector<std::string> shown;
  EXPECT_TRUE(Pane::wait_for([&] {
    shown = pane.lines();
    return shown.size() == 3 && starts_with(shown[1], "A.KVI  cubic  ") &&
           starts_with(shown[2], "latfit  1/3  B.KVI  ") && shown[2].ends_with(" s");
  })) << testing::PrintToString(shown);

  ASSERT_TRUE(data_file.feed(cubic_problem()));
  EXPECT_EQ(wait_for_status(sandbox), "0\n");
  EXPECT_TRUE(Pane::wait_for([&] {
    shown = pane.lines();
    return shown.size() == 5 && shown[4] == kPrompt;
  })) << testing::PrintToString(shown);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], kPrompt + " sh run");
  EXPECT_TRUE(starts_with(shown[1], "A.KVI  cubic  ")) << shown[1];
  EXPECT_TRUE(starts_with(shown[2], "B.KVI  cubic  ")) << shown[2];
  EXPECT_TRUE(starts_with(shown[3], "C.KVI  cubic  ")) << shown[3];
}

// A series' progress line: done/total, the problems a second and the time left, below the
// summary lines; -q leaves it out.
TEST(Terminal, ASeriesShowsItsProgressUnlessQuiet) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "-q" : "lines told");
    Sandbox sandbox;
    sandbox.write("A.KVI", cubic_problem());
    sandbox.write("C.KVI", cubic_problem());
    sandbox.write("m.csv", "problem\nA\nB\nC\n");
    HeldPipe data_file(sandbox.dir() / "B.KVI");
    ASSERT_TRUE(data_file.held());
    write_run_script_with(sandbox,
                          std::string(quiet ? "-q " : "") + "--manifest m.csv --table t.csv");
    START_PANE(pane, sandbox, 120, 25);
    pane.type("sh run");
    const std::string typed = kPrompt + " sh run";

    std::vector<std::string> shown;
    if (quiet) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(pane.lines(), std::vector<std::string>{typed});
    } else {
      // A is told; the series waits for B's data under the progress line.
      EXPECT_TRUE(Pane::wait_for([&] {
        shown = pane.lines();
        return shown.size() == 3 && starts_with(shown[1], "A.KVI  cubic  ") &&
               starts_with(shown[2], "latfit  1/3  ") &&
               shown[2].find(" problems/s  ") != std::string::npos && shown[2].ends_with(" s left");
      })) << testing::PrintToString(shown);
    }
    ASSERT_TRUE(data_file.feed(cubic_problem()));
    EXPECT_EQ(wait_for_status(sandbox), "0\n");
    const std::size_t told = quiet ? 0 : 3;
    EXPECT_TRUE(Pane::wait_for([&] {
      shown = pane.lines();
      return shown.size() == told + 2 && shown.back() == kPrompt;
    })) << testing::PrintToString(shown);
    ASSERT_EQ(shown.size(), told + 2);
    EXPECT_EQ(shown[0], typed);
    for (std::size_t k = 0; k < told; ++k)
      EXPECT_TRUE(starts_with(shown[1 + k], std::string(1, char('A' + k)) + ".KVI  cubic  "))
          << shown[1 + k];
  }
}

TEST(Terminal, OneProblemIsRunOnTheStartUpScreenUnlessNoScreen) {
  for (const bool screen : {true, false}) {
    SCOPED_TRACE(screen ? "start-up screen" : "--no-screen");
    Sandbox sandbox;
    HeldPipe data_file(sandbox.dir() / "B.KVI");
    ASSERT_TRUE(data_file.held());
    write_run_script_with(sandbox, screen ? "B" : "--no-screen B");
    START_PANE(pane, sandbox, 120, 25);
    pane.type("sh run");
    const std::vector<std::string> typed = {kPrompt + " sh run"};
    if (screen) {
      EXPECT_TRUE(Pane::wait_for([&] { return shows_frame(pane.lines()); }))
          << testing::PrintToString(pane.lines());
    } else {
      // The run waits for its data with nothing drawn.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(pane.lines(), typed);
    }
    ASSERT_TRUE(data_file.feed(cubic_problem()));
    EXPECT_EQ(wait_for_status(sandbox), "0\n");
    std::vector<std::string> shown;
    EXPECT_TRUE(Pane::wait_for([&] {
      shown = pane.lines();
      return shown.size() == 3 && shown[2] == kPrompt;
    })) << testing::PrintToString(shown);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], typed[0]);
    EXPECT_TRUE(starts_with(shown[1], "B.KVI  cubic  ")) << shown[1];
  }
}

TEST(Terminal, CtrlZGivesTheNormalScreenBackAndFgDrawsTheDisplayAgain) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", kLongName + "\r\n");
  HeldPipe data_file(sandbox.dir() / (kLongName + ".KVI"));
  ASSERT_TRUE(data_file.held());
  START_PANE(pane, sandbox, 80, 25);
  // latfit is the job itself, as a user runs it: a script around it would stop at once,
  // and the shell would write its prompt on the display before latfit has left it.
  pane.type(shell_quoted(LATFIT_BINARY));
  std::vector<std::string> display;
  for (const auto& line : startup_screen_with_long_name()) display.push_back(pane_line(line, 80));
  ASSERT_TRUE(Pane::wait_for([&] { return pane.lines() == display; }))
      << testing::PrintToString(pane.lines());

  pane.key("C-z");
  EXPECT_TRUE(Pane::wait_for([&] {
    const auto shown = pane.lines();
    return !shows_frame(shown) && shown.size() >= 2 && shown.back() == kPrompt;
  })) << testing::PrintToString(pane.lines());

  pane.type("fg");
  EXPECT_TRUE(Pane::wait_for([&] { return pane.lines() == display; }))
      << testing::PrintToString(pane.lines());
  ASSERT_TRUE(data_file.feed(cubic_problem()));
  EXPECT_TRUE(Pane::wait_for([&] {
    const auto shown = pane.lines();
    return !shows_frame(shown) && !shown.empty() && shown.back() == kPrompt;
  })) << testing::PrintToString(pane.lines());
  EXPECT_TRUE(sandbox.read(kLongName + ".KVO").value_or("").ends_with(" NORMAL END\r\n"));
}

TEST(Terminal, WithoutAKnownTerminalTypeNoEscapeIsWrittenAndTheTextLinesAreShown) {
  for (const std::string env : {"env -u TERM", "TERM=", "TERM=dumb"}) {
    SCOPED_TRACE(env);
    Sandbox sandbox;
    write_problem(sandbox, "TEST", beyond_180_degrees_problem());
    std::vector<std::string> want = piped_lines(sandbox);
    ASSERT_EQ(want.size(), 1u);
    want.insert(want.begin(), kPrompt + " sh run");
    want.push_back(kPrompt);

    write_run_script(sandbox, env);
    START_PANE(pane, sandbox, 160, 25);
    pane.record_output(sandbox.dir() / "pane.bytes");
    pane.type("sh run");
    EXPECT_EQ(wait_for_status(sandbox), "0\n");
    EXPECT_TRUE(Pane::wait_for([&] { return pane.lines() == want; }))
        << testing::PrintToString(pane.lines());
    const std::string bytes = sandbox.read("pane.bytes").value_or("");
    EXPECT_NE(bytes.find(" ASIN ERROR: "), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << testing::PrintToString(bytes);
  }
}

TEST(Terminal, ANameThatWouldSetTheTerminalsTitleDoesNot) {
  // The name is on the screen's name line, then in the data file's failure report.
  const std::string name = "\x1b]2;pwned\x07X";
  Sandbox sandbox;
  write_problem(sandbox, name, "");
  write_run_script(sandbox);
  START_PANE(pane, sandbox, 160, 25);
  const std::string title = pane.title();
  pane.type("sh run");
  EXPECT_EQ(wait_for_status(sandbox), "255\n");
  const std::vector<std::string> want = {
      kPrompt + " sh run",
      "\\x1B]2;pwned\\x07X.KVI, line 1: the file ends before this line (needed for (A80))",
      kPrompt};
  EXPECT_TRUE(Pane::wait_for([&] { return pane.lines() == want; }))
      << testing::PrintToString(pane.lines());
  EXPECT_EQ(pane.title(), title);
}

}  // namespace
}  // namespace latfit::e2e
