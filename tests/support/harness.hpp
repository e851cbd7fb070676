#pragma once
// Test support: a temporary folder, scoped environment changes, and fake programs
// first on PATH that record their arguments and environment and answer as told.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvix::testing {

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& content);
// Permission bits of a path (0777 mask), following links.
unsigned mode_of(const std::filesystem::path& p);

// A folder or file of tests/data (the vectors kept with the tests). A missing one throws an
// error that names it, so the test fails on that and not on whatever parsing the empty text gives.
std::filesystem::path test_data_path(const std::string& relative);
std::string read_test_data(const std::string& relative);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& s) const { return path_ / s; }

 private:
  std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh HOME and TMPDIR for the scope.
class TempHome {
 public:
  TempHome();
  const std::filesystem::path& home() const { return home_.path(); }
  const std::filesystem::path& tmp() const { return tmp_.path(); }
  std::filesystem::path data_dir() const { return home() / "Library" / "Application Support" / "norvix-dock"; }

 private:
  TempDir home_;
  TempDir tmp_;
  ScopedEnv home_env_;
  ScopedEnv tmp_env_;
};

struct Call {
  std::vector<std::string> args;  // argv[1..]
  std::map<std::string, std::string> env;
};

// A folder of fake programs, put first on PATH for the scope unless told otherwise.
class FakeBin {
 public:
  explicit FakeBin(bool put_on_path = true);
  // A program that records each call, prints `stdout_text` and exits with `exit_code`.
  void add(const std::string& name, const std::string& stdout_text = "", int exit_code = 0);
  // A program with a /bin/sh body of our own, run after the recording lines.
  void add_script(const std::string& name, const std::string& body);
  std::vector<Call> calls(const std::string& name) const;
  const std::filesystem::path& dir() const { return dir_.path(); }
  // PATH with this folder first.
  std::string path_value() const;

 private:
  TempDir dir_;
  std::optional<ScopedEnv> path_env_;
};

}  // namespace norvix::testing
