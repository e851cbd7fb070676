/*
 * Gives tests whole-file access and temporary folders, environment changes and fake programs that
 * are undone on destruction. A fake program is a shell script in a temporary folder that can be
 * put first on PATH. Each run saves its arguments and environment in a numbered folder, from which
 * calls() rebuilds the records in order. Environment changes to one variable must be undone in
 * reverse order, because each object puts back the value it found.
 */
#include "support/harness.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace norvix::testing {

namespace fs = std::filesystem;

// A file that is missing yields an empty string and no error, so callers can poll for one that
// does not exist yet.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& p, const std::string& content) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

fs::path test_data_path(const std::string& relative) {
  const fs::path p = fs::path(NORVIX_TEST_DATA_DIR) / relative;
  std::error_code ec;
  if (!fs::exists(p, ec)) throw std::runtime_error("test data missing: " + p.string());
  return p;
}

std::string read_test_data(const std::string& relative) {
  const fs::path p = test_data_path(relative);
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("test data unreadable: " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so it needs this writable string, which then holds
  // the real path.
  std::string tmpl = "/tmp/norvix-test-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Undo permission changes a test may have made so that the folder can go.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Symbolic links are skipped because chmod follows them and would change a folder outside this
    // one.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // old_ stays empty when the variable was not set, so the destructor can tell unset from set to
  // an empty string.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

TempHome::TempHome() : home_env_("HOME", home_.path().string()), tmp_env_("TMPDIR", tmp_.path().string()) {}

FakeBin::FakeBin(bool put_on_path) {
  if (put_on_path) path_env_.emplace("PATH", path_value());
}

std::string FakeBin::path_value() const {
  const char* old = std::getenv("PATH");
  return dir_.path().string() + ":" + (old ? old : "/usr/bin:/bin");
}

namespace {
// A single quote closes the quoted text, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Every part must end in NUL: "a\0\0" gives "a" and an empty string, while text after the last NUL
// is dropped.
std::vector<std::string> split_nul(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\0') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}
}  // namespace

void FakeBin::add_script(const std::string& name, const std::string& body) {
  const fs::path log = dir_.path() / (name + ".calls");
  fs::create_directories(log);
  std::string script = "#!/bin/sh\n";
  // mkdir is atomic, so concurrent calls each get their own numbered record.
  // A call that outlives its test (a started-only child) finds the folder gone and stops.
  script += "i=0\nwhile ! mkdir " + shell_quote(log.string()) + "/$(printf %06d $i) 2>/dev/null; do\n";
  script += "  [ -d " + shell_quote(log.string()) + " ] || exit 0\n  i=$((i+1))\ndone\n";
  script += "d=" + shell_quote(log.string()) + "/$(printf %06d $i)\n";
  // NUL separators keep arguments with spaces or line breaks whole, and empty ones too.
  script += "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$d/args\"\n";
  script += "env -0 > \"$d/env\"\n";
  script += body;
  script += "\n";
  const fs::path p = dir_.path() / name;
  write_file(p, script);
  ::chmod(p.c_str(), 0755);
}

void FakeBin::add(const std::string& name, const std::string& stdout_text, int exit_code) {
  add_script(name, "printf '%s' " + shell_quote(stdout_text) + "\nexit " + std::to_string(exit_code));
}

std::vector<Call> FakeBin::calls(const std::string& name) const {
  std::vector<Call> out;
  const fs::path log = dir_.path() / (name + ".calls");
  if (!fs::exists(log)) return out;
  std::vector<fs::path> dirs;
  for (const auto& e : fs::directory_iterator(log)) dirs.push_back(e.path());
  // Names padded to six digits sort as text in call order: 000002 comes before 000010.
  std::sort(dirs.begin(), dirs.end());
  for (const auto& d : dirs) {
    Call c;
    c.args = split_nul(read_file(d / "args"));
    for (const auto& kv : split_nul(read_file(d / "env"))) {
      const auto eq = kv.find('=');
      // Splits at the first equals sign, so a value may contain more of them.
      if (eq != std::string::npos) c.env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace norvix::testing
