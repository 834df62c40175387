// Runs the latfit binary in a fresh temporary directory and reads what it left there.
#pragma once

#include <sys/types.h>  // for pid_t

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace latfit::e2e {

struct RunResult {
  int status = -1;     // exit status, or -1 when the process did not exit normally
  std::string screen;  // everything written to standard error
  std::string output;  // everything written to standard output (run with arguments only)
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  void write(const std::string& name, const std::string& bytes) const;
  std::optional<std::string> read(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Runs latfit with `arguments` (after its name), keeping standard output too. As root,
  // `unprivileged` runs it as nobody, so that permissions hold; the folder is then opened to
  // every user.
  // `in_child` runs in the child just before latfit starts, as for run().
  RunResult run_with(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& env = {}, bool unprivileged = false,
                     const std::function<void()>& in_child = {}) const;
  // Runs latfit with its working directory here; `env` adds environment variables, and
  // `in_child` runs in the child just before latfit starts (to close descriptors, set limits).
  RunResult run(const std::map<std::string, std::string>& env = {},
                const std::function<void()>& in_child = {}) const;
  // The same, in two steps, for a test that acts on the process while it runs.
  pid_t start(const std::map<std::string, std::string>& env = {},
              const std::function<void()>& in_child = {}) const;
  RunResult wait(pid_t pid) const;

  // The names in the folder, hidden ones included, sorted.
  std::vector<std::string> names() const;

 private:
  pid_t start_with(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& env, bool unprivileged,
                   const std::function<void()>& in_child) const;
  RunResult wait_for(pid_t pid, bool keep_output) const;

  std::filesystem::path dir_;
};

// The bytes of a file, or "" when it cannot be read.
std::string slurp(const std::filesystem::path& path);

// Whether the process holds a file of the folder that has no name (a temporary made with
// O_TMPFILE: the system shows it as "<folder>/#<inode> (deleted)").
bool holds_unnamed_file(pid_t pid, const std::filesystem::path& folder);

// A data file from lines: each line gets its CR LF.
std::string crlf_lines(std::initializer_list<std::string> lines);

}  // namespace latfit::e2e
