/*
 * Runs the binary in a child process inside a temporary folder and collects what it leaves. The
 * public run calls all come down to start_with, which forks, redirects and executes, and wait_for,
 * which reaps the child and reads its captured text. The two halves share only the pid and the
 * .screen and .output paths derived from dir_, so each start needs its wait: that is also what
 * removes those files.
 */
#include "harness.hpp"

#include <fcntl.h>
#include <grp.h>  // for setgroups
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace latfit::e2e {

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "latfit-e2e-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

Sandbox::~Sandbox() {
  // The error_code overloads keep a failed clean-up from throwing out of the destructor.
  std::error_code error;
  // Tests may make folders read-only; give the rights back before removing.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(dir_, error);
}

void Sandbox::write(const std::string& name, const std::string& bytes) const {
  const auto path = dir_ / name;
  // Lets name contain subfolders; for a plain name the parent is the sandbox itself.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> Sandbox::read(const std::string& name) const {
  // Separates a file that cannot be opened (nullopt) from an empty one (""), which slurp alone
  // would both give as "".
  if (!std::ifstream(dir_ / name, std::ios::binary)) return std::nullopt;
  return slurp(dir_ / name);
}

bool Sandbox::exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

namespace {

std::string slurp_and_remove(const std::string& path) {
  std::string text = slurp(path);
  std::filesystem::remove(path);
  return text;
}

}  // namespace

RunResult Sandbox::run(const std::map<std::string, std::string>& env,
                       const std::function<void()>& in_child) const {
  return wait(start(env, in_child));
}

pid_t Sandbox::start(const std::map<std::string, std::string>& env,
                     const std::function<void()>& in_child) const {
  return start_with({}, env, false, in_child);
}

RunResult Sandbox::wait(pid_t pid) const {
  return wait_for(pid, false);
}

RunResult Sandbox::run_with(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& env, bool unprivileged,
                            const std::function<void()>& in_child) const {
  return wait_for(start_with(arguments, env, unprivileged, in_child), !arguments.empty());
}

pid_t Sandbox::start_with(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& env, bool unprivileged,
                          const std::function<void()>& in_child) const {
  // Outside the folder, so that `latfit *` there sees only the test's files.
  const auto screen_path = dir_.string() + ".screen";
  // Both paths are fixed for each sandbox. Of two runs overlapping in one sandbox, the first wait
  // removes the shared screen file and the second then reads "".
  const auto output_path = dir_.string() + ".output";
  const bool keep_output = !arguments.empty();
  const bool drop_root = unprivileged && geteuid() == 0;
  if (drop_root) {
    // mkdtemp gives the folder to its owner alone; the child, once it is nobody, must still create
    // files in it.
    std::filesystem::permissions(dir_, std::filesystem::perms::all,
                                 std::filesystem::perm_options::add);
  }
  std::vector<char*> argv = {const_cast<char*>("latfit")};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer. The other entries point into the
  // caller's strings, which outlive the fork.
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // From here on the child leaves only by execv or _exit, which skips the parent's exit handlers
    // and buffered output. A failed preparation shows as status 127.
    if (chdir(dir_.c_str()) != 0) _exit(127);
    const int err = open(screen_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = keep_output ? open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                : open("/dev/null", O_WRONLY);
    const int nul = open("/dev/null", O_RDWR);
    if (err < 0 || out < 0 || nul < 0) _exit(127);
    dup2(nul, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Set after the fork, so the test process keeps its own environment.
    for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
    constexpr gid_t kNobody = 65534;
    // The order matters: once setuid has given up root, setgroups and setgid would be refused.
    if (drop_root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(127);
    // Comes last so that it can close or replace the descriptors set up above, and its limits bind
    // only the child.
    if (in_child) in_child();
    execv(LATFIT_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

RunResult Sandbox::wait_for(pid_t pid, bool keep_output) const {
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  RunResult result;
  // A child ended by a signal has no exit status and gives -1.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.screen = slurp_and_remove(dir_.string() + ".screen");
  if (keep_output) result.output = slurp_and_remove(dir_.string() + ".output");
  return result;
}

std::vector<std::string> Sandbox::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool holds_unnamed_file(pid_t pid, const std::filesystem::path& folder) {
  std::error_code error;
  const std::string prefix = folder.string() + "/#";
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind(prefix, 0) == 0 && target.ends_with(" (deleted)")) return true;
  }
  return false;
}

std::string crlf_lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace latfit::e2e
