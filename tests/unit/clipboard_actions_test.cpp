// Clipboard actions against fake osascript, sips and base64: exact argv and environment,
// replies and messages, the capture's size and data URL, and the capture folder's safety.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "clipboard/clipboard.hpp"
#include "lib/clipboard_commands.hpp"
#include "support/files.hpp"
#include "support/harness.hpp"
#include "support/waiting.hpp"

namespace norvix {
namespace {

using testing::FakeBin;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;
using testing::write_file;

namespace fs = std::filesystem;

// Expected for several outcomes: a failing script, a file gone after the script, a capture folder
// that is refused, and no free file name.
constexpr const char* kNoImage = "Nenhuma imagem encontrada na área de transferência do macOS.";
// The tail of a message when a program cannot be started because PATH has none of that name (errno
// 2, ENOENT).
constexpr const char* kMissing = "No such file or directory (os error 2)";

// Unlike the harness function of the same name, this one does not follow links: a link planted in
// place of the folder would show its own mode.
unsigned mode_of(const fs::path& p) {
  // Zeroed so that a failed lstat yields mode 0, which matches none of the expected modes and
  // fails the check.
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// PATH holding only the fake programs and the few tools their scripts use, so that a program
// the machine has (base64) can be made missing.
class RestrictedPath {
 public:
  // Declare it after the FakeBin it wraps. Scopes then end in reverse order, and PATH goes back
  // first to what that FakeBin had set and then to the original.
  explicit RestrictedPath(const FakeBin& bin) {
    for (const char* tool : {"mkdir", "env", "cat", "rm", "touch"}) {
      for (const char* dir : {"/usr/bin/", "/bin/"}) {
        const fs::path src = fs::path(dir) / tool;
        if (fs::exists(src)) {
          // Links the first match and stops, because a second create_symlink under the same name
          // would throw on machines that have the tool in both folders.
          fs::create_symlink(src, tools_ / tool);
          break;
        }
      }
    }
    // Replaces PATH whole instead of extending it, so programs of the machine and of any outer
    // FakeBin can no longer be found. Programs added to `bin` later still are, since its folder is
    // what is listed.
    env_.emplace("PATH", bin.dir().string() + ":" + tools_.path().string());
  }

 private:
  TempDir tools_;
  // Declared after tools_ so that it is destroyed first: PATH stops naming the tools folder before
  // that folder is removed.
  std::optional<ScopedEnv> env_;
};

// The paths are gathered before returning, so a caller may delete the files while looping over the
// result. Their order is unspecified.
std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code overload a missing or unreadable folder gives an empty list instead of an
  // exception, so "no files" also covers "no folder".
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

// A path is rewritten when, after trimming, it is /mnt/, one character and a slash: "/mnt/e/x"
// becomes "E:\x". "/mnt/c" lacks the last slash and "/mnt/cd/x" has two characters, so both stay
// as they are. The single character need not be a letter, and trimming covers Unicode spaces such
// as U+00A0 and U+3000.
TEST(ClipboardPaths, NormalizeTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/mnt/c/Users/user/a.png", "C:\\Users\\user\\a.png"},
      {"/mnt/D/x", "D:\\x"},
      {"  /mnt/e/x \t\n", "E:\\x"},
      {"/mnt/c/", "C:\\"},
      {"/mnt/c", "/mnt/c"},
      {"/mnt/cd/x", "/mnt/cd/x"},
      {"/Users/user/a.png", "/Users/user/a.png"},
      {"   ", ""},
      {"", ""},
      {"/mnt/1/x", "1:\\x"},
      {"\u00a0/mnt/z/a b/c\u3000", "Z:\\a b\\c"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ClipboardService::normalize_windows_path(in), want) << in;
}

// The reverse direction. The drive letter is lowered and whatever follows the colon is appended as
// it stands, hence "C:x" gives "/mnt/cx" with no slash between. A bare "C:" has nothing after the
// colon and is returned unchanged, and backslashes turn into slashes even without a drive.
TEST(ClipboardPaths, WslPathTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/tmp/norvix-clips/clip-1.png", "/tmp/norvix-clips/clip-1.png"},
      {"C:\\Users\\a.png", "/mnt/c/Users/a.png"},
      {"d:\\x", "/mnt/d/x"},
      {"C:", "C:"},
      {"C:x", "/mnt/cx"},
      {"a\\b", "a/b"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(clipboard::to_wsl_path(in), want) << in;
}

// Both values are required, the keys are case sensitive with the colon directly after them, and an
// empty value counts as missing. A repeated key takes its last value: widths 1 and then 3 with
// height 2 give "3x2".
TEST(ClipboardCapture, SipsOutputTable) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/tmp/a.png\n  pixelWidth: 1920\n  pixelHeight: 1080\n", "1920x1080"},
      {"/tmp/a.png\r\n  pixelWidth: 640\r\n  pixelHeight: 480\r\n", "640x480"},
      {"pixelWidth: 1\npixelHeight: 2\npixelWidth: 3", "3x2"},
      {"  pixelWidth: 1920\n", std::nullopt},
      {"PixelWidth: 1\npixelheight: 2\n", std::nullopt},
      {"pixelWidth : 1\npixelHeight: 2\n", std::nullopt},
      {"pixelWidth:\npixelHeight: 2\n", std::nullopt},
      {"pixelWidth:1\npixelHeight:2", "1x2"},
      {"", std::nullopt},
  };
  for (const auto& [out, want] : cases) EXPECT_EQ(clipboard::parse_sips_dimensions(out), want) << out;
  // White space goes from the middle of the text too, including U+00A0 and U+2028, not just the
  // line breaks that base64 output is wrapped with.
  EXPECT_EQ(clipboard::strip_white_space("iVBO\nRw0K\r\n GgoA\tAA\u00a0AN\u2028S"), "iVBORw0KGgoAAAANS");
}

// The scripts are constants that read their input from environment variables, so text or a path
// can never be parsed as script code. The two short ones are compared whole, the two long ones by
// the fragments their behaviour depends on.
TEST(ClipboardScripts, CarryNoUserTextAndKeepTheirFixedSteps) {
  EXPECT_EQ(std::string(clipboard::kPasteScript),
            "\nset clipText to system attribute \"NORVIX_CLIP_TEXT\"\nset the clipboard to clipText\ndelay 0.12\n"
            "tell application \"System Events\" to keystroke \"v\" using command down\n");
  EXPECT_EQ(std::string(clipboard::kCopyImageScript),
            "\nset targetPath to system attribute \"NORVIX_IMG_PATH\"\n"
            "set the clipboard to (read (POSIX file targetPath) as «class PNGf»)\n");
  const std::string ocr = clipboard::kOcrScript;
  for (const char* part :
       {"ObjC.import('Vision')", "'NORVIX_OCR_PATH'", "$.exit(2)", "$.exit(1)", "VNRequestTextRecognitionLevelAccurate",
        "usesLanguageCorrection = true", "topCandidates(1)", "lines.join('\\n')"}) {
    EXPECT_NE(ocr.find(part), std::string::npos) << part;
  }
  const std::string capture = clipboard::kCaptureScript;
  for (const char* part : {"use framework \"Foundation\"", "system attribute \"NORVIX_CLIP_DEST\"", "«class PNGf»",
                           "with write permission", "set eof fileRef to 0", "error number 2"}) {
    EXPECT_NE(capture.find(part), std::string::npos) << part;
  }
}

TEST(ClipboardPaste, RepliesOnceTheScriptHasEndedWithItsOutcome) {
  // The prefix is followed by the script's stderr without its line feed or, when that is empty, by
  // a sentence with the exit status.
  const std::string kFailed = "Falha ao colar no aplicativo ativo no macOS: ";
  const struct {
    const char* label;
    std::string body;
    std::optional<std::string> error;  // nullopt: pasted
  } cases[] = {
      {"typed", "exit 0", std::nullopt},
      {"the keystroke refused", "echo 'osascript: xdotool is not installed' >&2\nexit 1",
       kFailed + "osascript: xdotool is not installed"},
      {"a silent failure", "exit 3", kFailed + "osascript terminou com o status 3"},
  };
  // Blank text must be pasted as it is, not trimmed or taken for empty. The second text has a line
  // break, quotes, shell expansions and an AppleScript keyword, each of which would change meaning
  // if it were spliced into a script or a shell line.
  const std::vector<std::string> texts = {"   ", "linha 1\n\"aspas\" $HOME `x` ; end tell"};
  for (const auto& c : cases) {
    for (const auto& text : texts) {
      SCOPED_TRACE(std::string(c.label) + ": " + text);
      FakeBin bin;
      bin.add_script("osascript", c.body);
      const Status pasted = ClipboardService::paste_text_into_active_app(text);
      EXPECT_EQ(pasted.ok() ? std::nullopt : std::optional<std::string>(pasted.error()), c.error);
      // The script has run by the time of the reply.
      const auto calls = bin.calls("osascript");
      // The FakeBin is new for each pair of case and text, so exactly one call is expected here.
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-e", clipboard::kPasteScript}));
      EXPECT_EQ(calls[0].env.at("NORVIX_CLIP_TEXT"), text);
    }
  }
}

// Below kPasteEnvLimit the text travels in NORVIX_CLIP_TEXT. From the limit on it goes through
// standard input, with a flag variable telling the script to read it there.
TEST(ClipboardPaste, TextsOfAnySizeReachOsascript) {
  FakeBin bin;
  TempDir marks;
  const fs::path input = marks / "input";
  // Standard input is saved only when the flag is set, so the existence of the file shows which
  // way the text came.
  bin.add_script("osascript", "if [ \"$NORVIX_CLIP_TEXT_STDIN\" = 1 ]; then cat > " + input.string() + "; fi");
  struct Case {
    size_t size;
    bool through_stdin;
  };
  // Linux refuses an environment string of 128 KiB or more.
  const std::vector<Case> cases = {{clipboard::kPasteEnvLimit - 1, false},
                                   {clipboard::kPasteEnvLimit, true},
                                   {128 * 1024, true},
                                   {3 * 1024 * 1024 + 7, true}};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].size);
    // Removes what the previous size left; otherwise a stale file could pass for this run's input.
    // Removing a file that does not exist is not an error.
    fs::remove(input);
    std::string text(cases[i].size, 'x');
    text.replace(0, 7, "início");  // the same length: í takes two bytes
    ASSERT_TRUE(ClipboardService::paste_text_into_active_app(text).ok());
    const auto calls = bin.calls("osascript");
    // The FakeBin is shared by all sizes, so its calls add up and the newest is at index i.
    ASSERT_EQ(calls.size(), i + 1);
    EXPECT_EQ(calls[i].args, (std::vector<std::string>{"-e", clipboard::kPasteScript}));
    if (cases[i].through_stdin) {
      EXPECT_EQ(calls[i].env.at("NORVIX_CLIP_TEXT_STDIN"), "1");
      // The variable is still set, but empty, when the text goes through standard input.
      EXPECT_EQ(calls[i].env.at("NORVIX_CLIP_TEXT"), "");
      EXPECT_EQ(read_file(input), text);
    } else {
      EXPECT_EQ(calls[i].env.count("NORVIX_CLIP_TEXT_STDIN"), 0u);
      EXPECT_EQ(calls[i].env.at("NORVIX_CLIP_TEXT"), text);
      EXPECT_FALSE(fs::exists(input));
    }
  }
}

// The script exits without reading, so writing the text fails midway. The reply must carry the
// script's own stderr, not the write error.
TEST(ClipboardPaste, AnOsascriptThatReadsNothingOfALongTextHarmsNothing) {
  FakeBin bin;
  bin.add_script("osascript", "echo 'no text' >&2\nexit 1");
  // Larger than a pipe holds: the writer meets a closed pipe, which must not end this program.
  const Status pasted = ClipboardService::paste_text_into_active_app(std::string(4 * 1024 * 1024, 'y'));
  ASSERT_FALSE(pasted.ok());
  EXPECT_EQ(pasted.error(), "Falha ao colar no aplicativo ativo no macOS: no text");
  EXPECT_EQ(bin.calls("osascript").size(), 1u);
}

TEST(ClipboardPaste, EmptyTextNulAndMissingProgram) {
  FakeBin bin;
  bin.add("osascript");
  // Empty text succeeds without starting the script; the check on the calls below covers this
  // paste as well as the next one.
  EXPECT_TRUE(ClipboardService::paste_text_into_active_app("").ok());
  // The explicit length keeps the NUL, where the literal alone would end at "a". Environment
  // strings end at a NUL, so such text cannot be handed over and has to be refused.
  auto nul = ClipboardService::paste_text_into_active_app(std::string("a\0b", 3));
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error().rfind("Falha ao colar no aplicativo ativo no macOS: ", 0), 0u) << nul.error();
  // Watches for 50 ms instead of looking once, so a script started without being waited for would
  // also be noticed.
  EXPECT_TRUE(testing::stays([&] { return bin.calls("osascript").empty(); }, std::chrono::milliseconds(50)));

  FakeBin empty;
  // Needed because `bin` above is still in scope with a working osascript on PATH; a second
  // FakeBin alone would leave that one reachable.
  RestrictedPath path(empty);
  auto missing = ClipboardService::paste_text_into_active_app("x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), std::string("Falha ao colar no aplicativo ativo no macOS: ") + kMissing);
}

// A successful run gives the trimmed output, or a fixed sentence if nothing but white space is
// left. Every failure gives one and the same message, whatever its cause.
TEST(ClipboardOcr, RepliesAndMessages) {
  const std::string kFail = "Não foi possível extrair texto desta imagem no macOS.";
  struct Case {
    const char* label;
    std::string output;
    int exit_code;
    std::optional<std::string> text;  // nullopt: the failure message
  };
  // The byte FF is not valid UTF-8 and comes back as EF BF BD, which is U+FFFD. The literals are
  // split because "\xffb" would be read as a single longer hex escape. In the last case the output
  // "partial" is dropped since the status is not 0.
  const std::vector<Case> cases = {
      {"three lines", "  Linha um\nLinha dois\nLinha três\n\n", 0, "Linha um\nLinha dois\nLinha três"},
      {"nothing found", " \n\t ", 0, "Nenhum texto legível detectado na imagem."},
      {"invalid UTF-8 replaced",
       "a\xff"
       "b",
       0,
       "a\xEF\xBF\xBD"
       "b"},
      {"no path", "", 2, std::nullopt},
      {"request failed", "partial", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeBin bin;
    bin.add("osascript", c.output, c.exit_code);
    auto r = ClipboardService::extract_image_ocr("  /mnt/c/Users/u/shot.png ");
    if (c.text) {
      ASSERT_TRUE(r.ok()) << c.label << ": " << r.error();
      EXPECT_EQ(*r, *c.text) << c.label;
    } else {
      ASSERT_FALSE(r.ok()) << c.label;
      EXPECT_EQ(r.error(), kFail) << c.label;
    }
    const auto calls = bin.calls("osascript");
    ASSERT_EQ(calls.size(), 1u) << c.label;
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-l", "JavaScript", "-e", clipboard::kOcrScript}));
    EXPECT_EQ(calls[0].env.at("NORVIX_OCR_PATH"), "C:\\Users\\u\\shot.png");
  }
  for (const char* blank : {"", " \t "}) {
    // A blank path is still handed over (empty); the script's status 2 is the failure.
    FakeBin bin;
    bin.add("osascript", "", 2);
    auto r = ClipboardService::extract_image_ocr(blank);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kFail);
    ASSERT_EQ(bin.calls("osascript").size(), 1u);
    EXPECT_EQ(bin.calls("osascript")[0].env.at("NORVIX_OCR_PATH"), "");
  }
  {
    FakeBin bin;
    bin.add("osascript", "texto");
    // Length 8 counts the NUL in the middle. The path is refused before any script starts, as the
    // empty call list shows.
    auto nul = ClipboardService::extract_image_ocr(std::string("/a\0b.png", 8));
    ASSERT_FALSE(nul.ok());
    EXPECT_EQ(nul.error(), kFail);
    EXPECT_TRUE(bin.calls("osascript").empty());
  }
  {
    FakeBin empty;
    RestrictedPath path(empty);
    auto missing = ClipboardService::extract_image_ocr("/a.png");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), kFail);
  }
}

// Two kinds of failure are told apart: a script that ran and failed means the image was not found,
// while one that could not be started gives the general error with its cause.
TEST(ClipboardCopyImage, RepliesAndMessages) {
  {
    FakeBin bin;
    bin.add("osascript");
    EXPECT_TRUE(copy_image_file_to_clipboard("/mnt/d/imgs/a.png").ok());
    const auto calls = bin.calls("osascript");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-e", clipboard::kCopyImageScript}));
    EXPECT_EQ(calls[0].env.at("NORVIX_IMG_PATH"), "D:\\imgs\\a.png");
  }
  {
    FakeBin bin;
    bin.add("osascript", "", 1);
    // The fake never looks at the path; its exit status 1 alone brings the "not found" message.
    auto r = copy_image_file_to_clipboard("/tmp/missing.png");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Arquivo de imagem não encontrado.");
    EXPECT_EQ(bin.calls("osascript").at(0).env.at("NORVIX_IMG_PATH"), "/tmp/missing.png");
  }
  {
    FakeBin bin;
    bin.add("osascript");
    auto r = copy_image_file_to_clipboard(std::string("/tmp/\0.png", 10));
    ASSERT_FALSE(r.ok());
    // Only the prefix is compared, leaving the wording for a NUL in the path open.
    EXPECT_EQ(r.error().rfind("Erro ao copiar imagem para o clipboard no macOS: ", 0), 0u) << r.error();
    EXPECT_TRUE(bin.calls("osascript").empty());
  }
  {
    FakeBin empty;
    RestrictedPath path(empty);
    auto r = copy_image_file_to_clipboard("/tmp/a.png");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), std::string("Erro ao copiar imagem para o clipboard no macOS: ") + kMissing);
  }
}

// A fake osascript that writes PNG bytes where it is told, as the capture script does.
void add_capturing_osascript(FakeBin& bin, int exit_code = 0) {
  // The file is written before the exit, so a nonzero status still leaves bytes behind. The script
  // needs nothing from PATH beyond the recording lines, as printf is built into the shell.
  bin.add_script("osascript", "printf 'PNGDATA' > \"$NORVIX_CLIP_DEST\"\nexit " + std::to_string(exit_code));
}

TEST(ClipboardCapture, WritesTheFileAndDescribesIt) {
  TempHome home;
  FakeBin bin;
  add_capturing_osascript(bin);
  // Exits with 1 on purpose: the size is still expected in the result, so the output of sips
  // counts and not its status.
  bin.add("sips", "/x.png\n  pixelWidth: 1920\n  pixelHeight: 1080\n", 1);
  // Wrapped as base64 prints it; the line break in the middle must be gone from the data URL.
  bin.add("base64", "iVBORw0KGgo\nAAAANSUhEUg\n");
  // The file name holds a time in milliseconds, so reading the same clock on both sides of the
  // capture brackets it.
  const long long before = files::now_millis();
  auto r = save_clipboard_image_for_wsl();
  const long long after = files::now_millis();
  ASSERT_TRUE(r.ok()) << r.error();

  const fs::path dir = home.tmp() / "norvix-clips";
  const auto made = files_in(dir);
  ASSERT_EQ(made.size(), 1u);
  const std::string name = made[0].filename().string();
  ASSERT_EQ(name.rfind("clip-", 0), 0u);
  // The 9 is "clip-" (5) plus ".png" (4): a name of 22 characters leaves 22 - 9 = 13 digits
  // starting at index 5.
  const long long ms = std::stoll(name.substr(5, name.size() - 9));
  EXPECT_GE(ms, before);
  EXPECT_LE(ms, after);
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  EXPECT_EQ(read_file(made[0]), "PNGDATA");
  EXPECT_EQ(mode_of(dir), 0700u);
  // The fake writes with a plain redirection, which does not narrow permissions by itself, so 0600
  // has to come from the capture code.
  EXPECT_EQ(mode_of(made[0]), 0600u);

  const std::string path = made[0].string();
  // Both path fields are equal because the path has no drive letter or backslash to convert.
  EXPECT_EQ(*r, (ClipboardImageResult{path, path, "data:image/png;base64,iVBORw0KGgoAAAANSUhEUg", "1920x1080"}));
  const auto osa = bin.calls("osascript");
  ASSERT_EQ(osa.size(), 1u);
  EXPECT_EQ(osa[0].args, (std::vector<std::string>{"-e", clipboard::kCaptureScript}));
  EXPECT_EQ(osa[0].env.at("NORVIX_CLIP_DEST"), path);
  EXPECT_EQ(bin.calls("sips").at(0).args, (std::vector<std::string>{"-g", "pixelWidth", "-g", "pixelHeight", path}));
  EXPECT_EQ(bin.calls("base64").at(0).args, (std::vector<std::string>{"-i", path}));
}

// The size and the data URL are extras: when either cannot be had, the capture still succeeds,
// with "Imagem" as the size or an empty URL.
TEST(ClipboardCapture, SizeAndDataUrlFallbacks) {
  struct Case {
    const char* label;
    std::optional<std::string> sips_out;  // nullopt: no sips
    std::optional<int> base64_exit;       // nullopt: no base64
    std::string dimensions;
    std::string data_url;
  };
  const std::vector<Case> cases = {
      {"width only", "  pixelWidth: 10\n", 0, "Imagem", "data:image/png;base64,QUJD"},
      {"no sips, base64 fails", std::nullopt, 1, "Imagem", ""},
      {"no base64", "pixelWidth: 2\npixelHeight: 3\n", std::nullopt, "2x3", ""},
  };
  for (const auto& c : cases) {
    TempHome home;
    FakeBin bin;
    // Without this the machine's own base64 would answer in the case that wants none.
    RestrictedPath path(bin);
    add_capturing_osascript(bin);
    if (c.sips_out) bin.add("sips", *c.sips_out);
    // The fake prints the same text in both cases, so the empty URL for status 1 shows that output
    // of a failed base64 is discarded, unlike that of sips.
    if (c.base64_exit) bin.add("base64", "QU\nJD\n", *c.base64_exit);
    auto r = save_clipboard_image_for_wsl();
    ASSERT_TRUE(r.ok()) << c.label << ": " << r.error();
    EXPECT_EQ(r->dimensions, c.dimensions) << c.label;
    EXPECT_EQ(r->data_url, c.data_url) << c.label;
  }
}

// In the first case the script writes a byte and then fails, so the file has to be deleted by the
// capture code. In the second it reports success but the file is gone, which must count as no
// image.
TEST(ClipboardCapture, FailuresLeaveNoFileBehind) {
  struct Case {
    const char* label;
    std::optional<std::string> osascript_body;  // nullopt: no osascript
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no image on the clipboard", "printf 'x' > \"$NORVIX_CLIP_DEST\"\nexit 1", kNoImage},
      {"file gone afterwards", "rm -f \"$NORVIX_CLIP_DEST\"\nexit 0", kNoImage},
      {"osascript missing", std::nullopt, std::string("Falha ao acessar clipboard no macOS: ") + kMissing},
  };
  for (const auto& c : cases) {
    TempHome home;
    FakeBin bin;
    RestrictedPath path(bin);
    if (c.osascript_body) bin.add_script("osascript", *c.osascript_body);
    bin.add("sips");
    bin.add("base64");
    auto r = save_clipboard_image_for_wsl();
    ASSERT_FALSE(r.ok()) << c.label;
    EXPECT_EQ(r.error(), c.message) << c.label;
    EXPECT_TRUE(files_in(home.tmp() / "norvix-clips").empty()) << c.label;
    // A failed capture stops there: nothing is measured or encoded.
    EXPECT_TRUE(bin.calls("sips").empty()) << c.label;
  }
}

TEST(ClipboardCapture, UnsafeCaptureFolderIsRefused) {
  // A link planted in place of the folder, a file in its place, and a folder of another user.
  enum class Plant { Link, File, Foreign };
  for (Plant plant : {Plant::Link, Plant::File, Plant::Foreign}) {
    if (plant == Plant::Foreign && ::geteuid() != 0) continue;  // only root can hand a folder to another user
    TempHome home;
    TempDir elsewhere;
    const fs::path dir = home.tmp() / "norvix-clips";
    if (plant == Plant::Link) fs::create_directory_symlink(elsewhere.path(), dir);
    if (plant == Plant::File) write_file(dir, "x");
    if (plant == Plant::Foreign) {
      fs::create_directory(dir);
      // Hands the folder to an id that is not the running user's; without that it would be an
      // ordinary folder and the capture would go ahead.
      ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    }
    FakeBin bin;
    add_capturing_osascript(bin);
    auto r = save_clipboard_image_for_wsl();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kNoImage);
    // The refusal comes before the script starts, so nothing is written first and checked later.
    EXPECT_TRUE(bin.calls("osascript").empty());
    // For the planted link this is where a file would have landed had the link been followed.
    EXPECT_TRUE(files_in(elsewhere.path()).empty());
    if (plant == Plant::Foreign) {
      EXPECT_TRUE(files_in(dir).empty());
    }
  }
}

TEST(ClipboardCapture, PlantedLinksAreNeverFollowedAndLooseModesAreTightened) {
  TempHome home;
  TempDir elsewhere;
  const fs::path dir = home.tmp() / "norvix-clips";
  fs::create_directory(dir);
  ::chmod(dir.c_str(), 0755);
  // Links under every name the next capture may choose, all pointing at one victim file.
  const fs::path victim = elsewhere / "victim";
  write_file(victim, "keep");
  const long long start = files::now_millis();
  // The capture has to start and give up within these 1500 names, from start to start + 1499, for
  // the refusal below to hold. Names past the end are free.
  for (long long ms = start; ms < start + 1500; ++ms) {
    fs::create_symlink(victim, dir / ("clip-" + std::to_string(ms) + ".png"));
  }
  FakeBin bin;
  add_capturing_osascript(bin);
  auto r = save_clipboard_image_for_wsl();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kNoImage);
  EXPECT_TRUE(bin.calls("osascript").empty());
  // The links lead here, so any write through one of them would have replaced this text.
  EXPECT_EQ(read_file(victim), "keep");
  // The folder began as 0755, and its mode is tightened even though this capture then failed.
  EXPECT_EQ(mode_of(dir), 0700u);

  // With a free name again the capture goes ahead, in the tightened folder.
  for (const auto& p : files_in(dir)) fs::remove(p);
  // Removing the links left the victim alone, since fs::remove deletes a link and not its target.
  auto ok = save_clipboard_image_for_wsl();
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(read_file(ok->windows_path), "PNGDATA");
}

TEST(ClipboardCapture, MissingTemporaryFolderIsCreated) {
  TempHome home;
  // Two levels are missing below the temporary folder. Declared after TempHome, so its TMPDIR is
  // put back before TempHome restores the outer one.
  ScopedEnv tmpdir("TMPDIR", (home.tmp() / "a" / "b").string());
  FakeBin bin;
  add_capturing_osascript(bin);
  bin.add("sips");
  bin.add("base64");
  auto r = save_clipboard_image_for_wsl();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(fs::path(r->windows_path).parent_path(), home.tmp() / "a" / "b" / "norvix-clips");
  EXPECT_EQ(mode_of(home.tmp() / "a" / "b" / "norvix-clips"), 0700u);
}

TEST(ClipboardCapture, TakenNamesAreSkippedNotOverwritten) {
  TempHome home;
  const fs::path dir = home.tmp() / "norvix-clips";
  fs::create_directory(dir);
  const long long start = files::now_millis();
  // Takes the 50 names from start to start + 49. They are regular files, not links, so a plain
  // overwrite would show in their contents.
  for (long long ms = start; ms < start + 50; ++ms) write_file(dir / ("clip-" + std::to_string(ms) + ".png"), "old");
  FakeBin bin;
  add_capturing_osascript(bin);
  bin.add("sips");
  bin.add("base64");
  auto r = save_clipboard_image_for_wsl();
  ASSERT_TRUE(r.ok()) << r.error();
  const std::string name = fs::path(r->windows_path).filename().string();
  // A capture that begins at start + 3, say, finds 47 names taken and must move on to start + 50
  // or later.
  EXPECT_GE(std::stoll(name.substr(5, name.size() - 9)), start + 50);
  EXPECT_EQ(read_file(r->windows_path), "PNGDATA");
  for (long long ms = start; ms < start + 50; ++ms) {
    EXPECT_EQ(read_file(dir / ("clip-" + std::to_string(ms) + ".png")), "old");
  }
}

}  // namespace
}  // namespace norvix
