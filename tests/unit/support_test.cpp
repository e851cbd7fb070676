// Child processes, the log facility and the text helpers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "support/harness.hpp"
#include "support/log.hpp"
#include "support/process.hpp"
#include "support/text.hpp"
#include "support/waiting.hpp"

namespace norvix {
namespace {

using testing::FakeBin;
using testing::read_file;
using testing::TempHome;

// The exit status is part of a good result: r.ok() says that the child ran, while success and code
// say how it ended, so status 3 gives ok with success false.
TEST(Process, CollectsOutputAndStatus) {
  FakeBin bin;
  bin.add("talker", "hello\xff world", 3);
  auto r = process::output({"talker", {"a b", "", "--x"}, {}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(r->success);
  EXPECT_EQ(r->code, 3);
  // The byte 0xff is not valid UTF-8. The output is kept as raw bytes, and the conversion here
  // turns that one byte into U+FFFD (EF BF BD).
  EXPECT_EQ(text::utf8_lossy(r->stdout_bytes), "hello\xEF\xBF\xBD world");
  const auto calls = bin.calls("talker");
  ASSERT_EQ(calls.size(), 1u);
  // The arguments reach the child as separate strings with no shell between, so "a b" stays one
  // argument and the empty one is not dropped.
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"a b", "", "--x"}));
}

TEST(Process, SignalIsNotSuccess) {
  FakeBin bin;
  bin.add_script("dies", "kill -KILL $$");
  auto r = process::output({"dies", {}, {}});
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->success);
  // A child killed by a signal has no exit status, so code holds -1. The call itself still
  // succeeds, because the program did start.
  EXPECT_EQ(r->code, -1);
}

TEST(Process, StartFailureIsReportedNotDisguised) {
  // The three ways to start a program must give the same text. An unexpected success leaves error
  // empty, which fails the comparison below.
  for (auto mode : {0, 1, 2}) {
    const process::Command cmd{"norvix-no-such-program", {}, {}};
    std::string error;
    if (mode == 0) error = process::output(cmd).ok() ? "" : process::output(cmd).error();
    if (mode == 1) error = process::run(cmd).ok() ? "" : process::run(cmd).error();
    if (mode == 2) error = process::spawn(cmd).ok() ? "" : process::spawn(cmd).error();
    EXPECT_EQ(error, "No such file or directory (os error 2)") << "mode " << mode;
  }
}

TEST(Process, NulIsRefusedBeforeAnythingStarts) {
  FakeBin bin;
  bin.add("rec");
  // One NUL in each place a string can carry it: argument, environment value, program name. The
  // explicit lengths matter, as a string built from the bare literal would stop at the NUL.
  const std::vector<process::Command> cmds = {
      {"rec", {std::string("a\0b", 3)}, {}},
      {"rec", {}, {{"NORVIX_CLIP_TEXT", std::string("x\0y", 3)}}},
      {std::string("rec\0x", 5), {}, {}},
  };
  for (const auto& c : cmds) {
    auto r = process::output(c);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "nul byte found in provided data");
  }
  // The C calls that start a program end a string at its first NUL, so "rec\0x" would run the
  // existing "rec". An empty call list shows that no shortened command got that far.
  EXPECT_TRUE(bin.calls("rec").empty());
}

TEST(Process, ChildEnvironmentReplacesInherited) {
  FakeBin bin;
  bin.add("rec");
  testing::ScopedEnv a("NORVIX_CLIP_TEXT", "inherited");
  testing::ScopedEnv b("NORVIX_KEEP", "kept");
  auto r = process::output({"rec", {}, {{"NORVIX_CLIP_TEXT", "mine $(rm -rf /) `x`"}}});
  ASSERT_TRUE(r.ok());
  const auto calls = bin.calls("rec");
  ASSERT_EQ(calls.size(), 1u);
  // The command's own value wins over the inherited one of the same name and arrives unexpanded.
  // Variables it does not name, such as NORVIX_KEEP, pass through.
  EXPECT_EQ(calls[0].env.at("NORVIX_CLIP_TEXT"), "mine $(rm -rf /) `x`");
  EXPECT_EQ(calls[0].env.at("NORVIX_KEEP"), "kept");
}

// Ended: no such process, or a zombie its new parent has not reaped yet.
bool gone(pid_t pid) {
  // Signal 0 delivers nothing and just checks that the pid can be signalled. A zombie still passes
  // that check, hence the look at its state below.
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The program name in parentheses may itself hold spaces or ')', so the search runs from the
  // end. In "123 (a b) Z 1" the last ')' is at 8 and the state letter at 10. Without a ')' the
  // answer is false, and a polling caller asks again.
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

TEST(Process, AChildPastItsTimeLimitIsEndedWithWhatItStarted) {
  FakeBin bin;
  TempHome home;
  const auto pids = home.tmp() / "pids";
  // A child that hangs, and a program it started that holds the output pipe open too.
  bin.add_script("hangs", "sleep 600 & echo $! >> '" + pids.string() + "'; echo $$ >> '" + pids.string() +
                              "'; echo partial; wait");
  bin.add("quick", "fine");
  const auto limit = std::chrono::milliseconds(300);
  for (const bool collect : {true, false}) {
    // The script appends its pids, so a file left from the first pass would make the second one
    // count four.
    std::filesystem::remove(pids);
    const process::Command cmd{"hangs", {}, {}, limit};
    const std::string failure = collect ? process::output(cmd).error() : process::run(cmd).error();
    // The 300 ms limit shows as 1 s in the message, not as 0 s.
    EXPECT_EQ(failure, "hangs não terminou em 1 s e foi encerrado");
    std::istringstream in(read_file(pids));
    pid_t pid = 0;
    int ended = 0;
    while (in >> pid) {
      // The sleep is not our direct child. Once its shell is dead, another process has to reap it
      // at a time of its own, so this polls.
      EXPECT_TRUE(testing::until([&] { return gone(pid); })) << "pid " << pid;
      ++ended;
    }
    // The sleep and the shell that started it. The count also keeps the loop above from passing on
    // an empty file.
    EXPECT_EQ(ended, 2);
  }
  // A child that ends in time is not touched.
  auto r = process::output({"quick", {}, {}, limit});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->stdout_bytes, "fine");
}

// The session and process group in a copy of /proc/<pid>/stat: {session, group}.
std::pair<long, long> session_and_group(const std::filesystem::path& stat_file) {
  const std::string stat = read_file(stat_file);
  // Reading starts behind the last ')', so a name with spaces cannot shift the fields. "42 (app) S
  // 1 42 40" gives state S, parent 1, group 42, session 40, returned as {40, 42}: the reverse of
  // the file's order.
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  char state = 0;
  long ppid = 0;
  long group = 0;
  long session = 0;
  rest >> state >> ppid >> group >> session;
  return {session, group};
}

TEST(Process, AtItsTimeLimitEveryProgramOfTheGroupIsAskedBeforeItIsKilled) {
  FakeBin bin;
  TempHome home;
  log::set_console_to_stderr(true);
  const auto pids = home.tmp() / "pids";
  const auto asked = home.tmp() / "asked";
  const auto ready = home.tmp() / "ready";
  // Two programs the child started: one that needs a moment to end once asked (it saves its
  // work), one that ignores the request. The child itself ends at once when asked.
  bin.add_script("polite", "trap 'sleep 0.1; echo saved >> \"" + asked.string() + "\"; exit 0' TERM\ntouch \"" +
                               ready.string() + "\"\nwhile :; do sleep 0.02; done");
  // An ignored signal stays ignored in the programs a shell starts, so neither this loop nor its
  // sleeps end on TERM. It takes KILL to end them.
  bin.add_script("deaf", "trap '' TERM\nwhile :; do sleep 0.02; done");
  bin.add_script("hangs", "polite &\necho $! >> '" + pids.string() + "'\ndeaf &\necho $! >> '" + pids.string() +
                              "'\necho $$ >> '" + pids.string() + "'\nwait");
  for (const bool collect : {true, false}) {
    SCOPED_TRACE(collect ? "output" : "run");
    std::filesystem::remove(pids);
    std::filesystem::remove(asked);
    std::filesystem::remove(ready);
    // Long enough for "polite" to set its trap before the limit. It creates the ready file after
    // the trap is in place, and the check below relies on that order.
    const process::Command cmd{"hangs", {}, {}, std::chrono::seconds(2)};
    const std::string failure = collect ? process::output(cmd).error() : process::run(cmd).error();
    EXPECT_EQ(failure, "hangs não terminou em 2 s e foi encerrado");
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the program was ready before the limit";
    // The trap sleeps 0.1 s before it writes, so a KILL sent right behind the TERM would leave no
    // "saved". Exactly one line also means that the handler ran once.
    EXPECT_EQ(read_file(asked), "saved\n") << "asked, and given the time to end";
    std::istringstream in(read_file(pids));
    pid_t pid = 0;
    int ended = 0;
    while (in >> pid) {
      EXPECT_TRUE(testing::until([&] { return gone(pid); })) << "pid " << pid;
      ++ended;
    }
    // "polite", "deaf" and the "hangs" shell itself, each of which wrote one line to the pid file.
    EXPECT_EQ(ended, 3);
  }
  const std::string logged = read_file(log::file_path());
  EXPECT_NE(logged.find("[app_lib::process][WARN] hangs não terminou em 2 s e foi encerrado\n"), std::string::npos)
      << logged;
}

TEST(Process, OnTheWayOutTheChildrenWaitedForAreEndedAndNoMoreStart) {
  FakeBin bin;
  TempHome home;
  log::set_console_to_stderr(true);
  const auto pids = home.tmp() / "pids";
  // A file chooser: no time limit, waits for the user, with a window program of its own.
  bin.add_script("chooser",
                 "sleep 600 &\necho $! >> '" + pids.string() + "'\necho $$ >> '" + pids.string() + "'\nwait");
  bin.add("quick", "fine");
  const process::Command chooser{"chooser", {}, {}, process::kNoTimeLimit};
  // Each thread fills its own result, and the test reads them after the joins, so no lock is
  // needed. The optional stays empty if a thread stored nothing.
  std::optional<Result<process::Output>> collected;
  std::optional<Result<bool>> ran;
  std::thread a([&] { collected = process::output(chooser); });
  std::thread b([&] { ran = process::run(chooser); });
  const auto lines = [&] {
    std::istringstream in(std::filesystem::exists(pids) ? read_file(pids) : "");
    std::vector<pid_t> all;
    for (pid_t p = 0; in >> p;) all.push_back(p);
    return all;
  };
  // Two choosers, one from output and one from run, each write two pids: the sleep and the shell.
  // Waiting for all four makes sure that both children are running before the shutdown begins; a
  // later start would be refused.
  ASSERT_TRUE(testing::until([&] { return lines().size() == 4; }));
  process::end_waited_children(std::chrono::steady_clock::now() + std::chrono::seconds(10));
  a.join();
  b.join();
  for (pid_t pid : lines()) EXPECT_TRUE(testing::until([&] { return gone(pid); })) << "pid " << pid;
  ASSERT_TRUE(collected && collected->ok());
  // Being ended at shutdown is an ordinary unsuccessful result for the waiting caller. Passing a
  // time limit, in contrast, is reported as an error.
  EXPECT_FALSE((*collected)->success);
  ASSERT_TRUE(ran && ran->ok());
  EXPECT_FALSE(**ran);
  // Nothing more is started to be waited for; a program the user opens still is.
  EXPECT_EQ(process::output({"quick", {}, {}}).error(), process::kClosingMessage);
  EXPECT_EQ(process::run({"quick", {}, {}}).error(), process::kClosingMessage);
  EXPECT_TRUE(process::spawn({"quick", {}, {}}).ok());
  // The closing state outlasts the call and belongs to the whole process, so it is lifted here, or
  // later tests in this binary could not run a child. The next line shows that starting works
  // again.
  process::reopen();
  EXPECT_EQ(process::output({"quick", {}, {}})->stdout_bytes, "fine");
}

TEST(Process, AStartedProgramRunsInASessionOfItsOwn) {
  FakeBin bin;
  TempHome home;
  const auto stat = home.tmp() / "stat";
  // The copy is written under another name and then renamed in the same folder. The name polled
  // below therefore appears with its content complete.
  bin.add_script("app", "cat /proc/$$/stat > '" + stat.string() + ".part'; mv '" + stat.string() + ".part' '" +
                            stat.string() + "'");
  ASSERT_TRUE(process::spawn({"app", {}, {}}).ok());
  ASSERT_TRUE(testing::until([&] { return std::filesystem::exists(stat); }));
  // "pid (comm) state ppid group session ..."
  const long pid = std::stol(read_file(stat));
  const auto [session, group] = session_and_group(stat);
  // A process that opens a new session leads both the session and its group, so all three numbers
  // are equal. Signals sent to the test's own group then do not reach it.
  EXPECT_EQ(session, pid);
  EXPECT_EQ(group, pid);
  EXPECT_NE(session, ::getsid(0));
}

TEST(Process, StartedChildrenAreReaped) {
  FakeBin bin;
  bin.add("quick");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(process::spawn({"quick", {}, {}}).ok());
  // Every child ends quickly; once reaped, no child of ours is left to wait for.
  EXPECT_TRUE(testing::until([] {
    errno = 0;
    // The result is 0 while children are still running and -1 with ECHILD when none is left, so
    // that pair is the one that ends the polling.
    const pid_t p = ::waitpid(-1, nullptr, WNOHANG);
    return p == -1 && errno == ECHILD;
  }));
  EXPECT_EQ(bin.calls("quick").size(), 5u);
}

// A child whose outcome decides a reply: waited for, with what it said when it failed.
TEST(ProcessOutput, AnswersWhenTheChildEndsWithWhatItSaid) {
  // The failure message is chosen in order: the last non-empty line on standard error, else the
  // exit status, else the note about a signal. The second case ends with a blank line to show that
  // it is skipped.
  const struct {
    const char* label;
    std::string body;
    bool success;
    std::string message;
  } cases[] = {
      {"success", "echo out\nexit 0", true, ""},
      {"the last line it wrote on standard error",
       "echo first >&2\necho 'osascript: xdotool is not installed' >&2\necho >&2\nexit 1", false,
       "osascript: xdotool is not installed"},
      {"silent, its status", "exit 3", false, "talker terminou com o status 3"},
      {"a signal", "kill -KILL $$", false, "talker foi interrompido por um sinal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeBin bin;
    bin.add_script("talker", c.body);
    const process::Command cmd{"talker", {"-e", "x"}, {}, std::chrono::seconds(30)};
    auto r = process::output(cmd);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->success, c.success);
    if (c.success) EXPECT_EQ(r->stdout_bytes, "out\n");
    if (!c.success) EXPECT_EQ(process::failure_message(cmd, *r), c.message);
    EXPECT_EQ(bin.calls("talker").size(), 1u);  // ended, not merely started
  }
  EXPECT_EQ(process::output({"norvix-no-such-program", {}, {}, std::chrono::seconds(1)}).error(),
            "No such file or directory (os error 2)");
}

TEST(ProcessOutput, AChildPastItsLimitIsKilled) {
  FakeBin bin;
  TempHome home;  // the log record it leaves
  testing::TempDir marks;
  const auto pid_file = marks.path() / "pid";
  // exec puts sleep in the shell's place under the same pid, so the number written is that of the
  // process that must die.
  bin.add_script("slow", "echo $$ > " + pid_file.string() + "\nexec sleep 60");
  auto r = process::output({"slow", {}, {}, std::chrono::milliseconds(300)});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "slow não terminou em 1 s e foi encerrado");
  const pid_t pid = std::stoi(read_file(pid_file));
  // There is no polling here: a zombie would still answer 0, so the child must already be reaped
  // when output returns.
  EXPECT_EQ(::kill(pid, 0), -1);  // killed and reaped
}

TEST(ProcessOutput, AProgramLeftRunningWithItsStreamsDoesNotHoldTheCaller) {
  FakeBin bin;
  testing::TempDir marks;
  const auto pid_file = marks.path() / "pid";
  // As a launcher does: the application it starts keeps the launcher's standard streams.
  bin.add_script("launcher", "sleep 60 &\necho $! > " + pid_file.string() + "\necho started");
  // The sleep holds the output pipe open for 60 s. Waiting for end of file would run into this 30
  // s limit and fail, so the call has to finish on the launcher's exit.
  auto r = process::output({"launcher", {}, {}, std::chrono::seconds(30)});
  // Done before the assertions, because a failed ASSERT leaves the test at once and the sleep
  // would live on.
  if (std::filesystem::exists(pid_file)) ::kill(std::stoi(read_file(pid_file)), SIGKILL);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->success);
  EXPECT_EQ(r->stdout_bytes, "started\n");
}

TEST(ProcessOutput, FeedsItsInputAndSurvivesAChildThatReadsNone) {
  FakeBin bin;
  testing::TempDir marks;
  const auto got = marks.path() / "got";
  bin.add_script("reader", "cat > " + got.string());
  bin.add_script("deaf", "exit 0");
  // Larger than a pipe holds, so the writing goes on while the child reads (or has gone).
  const std::string input(3 * 1024 * 1024 + 7, 'z');
  auto read = process::output({"reader", {}, {}, std::chrono::seconds(30)}, input);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(read->success);
  EXPECT_EQ(read_file(got), input);
  // Writing to a pipe whose reader has gone raises SIGPIPE or fails with EPIPE. Neither may end
  // the caller or turn the child's success into an error.
  auto deaf = process::output({"deaf", {}, {}, std::chrono::seconds(30)}, input);
  ASSERT_TRUE(deaf.ok()) << deaf.error();
  EXPECT_TRUE(deaf->success);
}

TEST(Process, OurFoldersGoBeforeTheSystemOnesAndAfterTheOnesPutFirst) {
  testing::TempDir ours;
  const std::string a = (ours.path() / "a").string();
  const std::string b = (ours.path() / "b").string();
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  // A second name for folder a. Comparing the text of the paths would miss it and list the folder
  // twice.
  std::filesystem::create_symlink(a, ours.path() / "link-to-a");
  const std::string link = (ours.path() / "link-to-a").string();
  const struct {
    std::string inherited;
    std::string expected;
  } cases[] = {
      // A login's plain PATH.
      {"/usr/local/bin:/usr/bin:/bin", a + ":" + b + ":/usr/local/bin:/usr/bin:/bin"},
      // A test's fakes (or the user's own folder) stay in front.
      {"/tmp/fakes:/usr/bin/:/bin", "/tmp/fakes:" + a + ":" + b + ":/usr/bin/:/bin"},
      // Already listed (by another name, or after the system folders): moved, not repeated.
      {"/tmp/fakes:" + link + ":/usr/bin:" + b, "/tmp/fakes:" + a + ":" + b + ":/usr/bin"},
      // No system folder at all: at the end; an empty entry (the current folder) is kept.
      {"/opt/x::/opt/y", "/opt/x::/opt/y:" + a + ":" + b},
      // Unset: what the C library would have searched.
      {"", a + ":" + b + ":/bin:/usr/bin"},
  };
  // The system entry "/usr/bin/" is recognised despite its trailing slash and keeps its spelling
  // in the result.
  for (const auto& c : cases) EXPECT_EQ(process::search_path_with({a, b}, c.inherited), c.expected) << c.inherited;
}

TEST(Log, LineFormatInUtc) {
  // 2024-03-05 07:08:09 UTC
  EXPECT_EQ(log::format_line(1709622489, log::Level::Warn, "app_lib::updater", "mensagem"),
            "[2024-03-05][07:08:09][app_lib::updater][WARN] mensagem");
  // The epoch itself, with each field padded by zeros. An empty message still leaves the space
  // after the level.
  EXPECT_EQ(log::format_line(0, log::Level::Info, "t", ""), "[1970-01-01][00:00:00][t][INFO] ");
}

TEST(Log, WritesToFileAndRestartsPastTheLimit) {
  TempHome home;
  log::set_console_to_stderr(true);
  const auto path = home.home() / "Library" / "Logs" / "com.norvix.dock" / "norvix-dock.log";
  log::info("app_lib", "primeira");
  log::write(log::Level::Debug, "app_lib", "descartada");
  std::string text = read_file(path);
  EXPECT_NE(text.find("[app_lib][INFO] primeira\n"), std::string::npos);
  EXPECT_EQ(text.find("descartada"), std::string::npos);

  // Fill to just under the limit; the record that would pass it starts a new file.
  const std::string big(log::kMaxFileBytes - text.size() - 10, 'x');
  testing::write_file(path, text + big);
  log::warn("app_lib", "depois");
  text = read_file(path);
  EXPECT_EQ(text.rfind("[", 0), 0u);
  EXPECT_NE(text.find("[app_lib][WARN] depois\n"), std::string::npos);
  // The old file began with "[" as well, so the small size is what proves that the earlier content
  // is gone.
  EXPECT_LT(text.size(), 200u);
}

TEST(Log, FolderAndFileAreTheOwnersOnly) {
  TempHome home;
  log::set_console_to_stderr(true);
  const auto dir = home.home() / "Library" / "Logs" / "com.norvix.dock";
  const auto path = dir / "norvix-dock.log";
  struct Case {
    const char* label;
    std::function<void()> before;  // the state the write finds
  };
  // The order matters: the first case creates the folder and file whose modes the next two loosen.
  const Case cases[] = {
      {"new folder and file", [&] { std::filesystem::remove_all(dir); }},
      {"left open by an older build",
       [&] {
         std::filesystem::permissions(dir, std::filesystem::perms(0755));
         std::filesystem::permissions(path, std::filesystem::perms(0644));
       }},
      {"restarted past the limit",
       [&] {
         // Already at the limit, so a record of any length forces the restart. The mode is
         // loosened afterwards to show that a restarted file does not keep it.
         testing::write_file(path, std::string(log::kMaxFileBytes, 'x'));
         std::filesystem::permissions(path, std::filesystem::perms(0644));
       }},
  };
  for (const auto& c : cases) {
    c.before();
    log::info("app_lib", c.label);
    // Checked after each write, since existing folders and files must be tightened too, not just
    // new ones.
    EXPECT_EQ(testing::mode_of(dir), 0700u) << c.label;
    EXPECT_EQ(testing::mode_of(path), 0600u) << c.label;
    EXPECT_NE(read_file(path).find(c.label), std::string::npos) << c.label;
  }
}

TEST(Log, FileOnlyRecordsStayOffTheConsole) {
  TempHome home;
  log::set_console_to_stderr(true);
  ::testing::internal::CaptureStderr();
  log::write_file_only(log::Level::Info, "app_lib", "só no arquivo");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(read_file(log::file_path()).find("[app_lib][INFO] só no arquivo\n"), std::string::npos);
}

TEST(Text, TrimAndLowerAndLossy) {
  // Trimming covers Unicode spaces as well as ASCII ones: U+00A0 in front and U+3000 behind.
  EXPECT_EQ(text::trim(" \t\u00a0 wt.exe \u3000\n"), "wt.exe");
  EXPECT_EQ(text::trim("   "), "");
  EXPECT_EQ(text::to_lower("WT.EXE Ção"), "wt.exe ção");
  // E2 82 is the start of a three-byte character that is cut off. The two bytes become one U+FFFD
  // together, and the z that follows is kept.
  EXPECT_EQ(text::utf8_lossy("a\xe2\x82z"), "a\xEF\xBF\xBDz");
  EXPECT_TRUE(text::is_valid_utf8("São"));
  // ED A0 80 would decode to the surrogate U+D800, which UTF-8 does not allow even though the bit
  // pattern looks well formed.
  EXPECT_FALSE(text::is_valid_utf8("\xed\xa0\x80"));
}

}  // namespace
}  // namespace norvix
