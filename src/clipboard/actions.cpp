// Clipboard actions through osascript: paste into the application in front, text recognition,
// and the helpers the image commands share.
#include <cstdint>

#include "clipboard/clipboard.hpp"
#include "support/process.hpp"
#include "support/text.hpp"

namespace norvix {

namespace clipboard {

// The text arrives through the environment instead of being spliced into the source, so quotes or
// line feeds in a clip cannot break the script. The clip stays on the clipboard after the paste.
const char* const kPasteScript = R"AS(
set clipText to system attribute "NORVIX_CLIP_TEXT"
set the clipboard to clipText
delay 0.12
tell application "System Events" to keystroke "v" using command down
)AS";

// Exits with 2 when no path is given and 1 when recognition fails; extract_image_ocr treats both
// alike. Each recognised piece contributes its best candidate as one line. The last expression is
// what osascript prints, so an image without text gives blank output and still succeeds.
const char* const kOcrScript = R"JXA(
ObjC.import('Foundation');
ObjC.import('Vision');
ObjC.import('AppKit');
var env = $.NSProcessInfo.processInfo.environment;
var rawPath = env.objectForKey('NORVIX_OCR_PATH');
var imagePath = rawPath ? ObjC.unwrap(rawPath) : '';
if (!imagePath) { $.exit(2); }
var url = $.NSURL.fileURLWithPath(imagePath);
var request = $.VNRecognizeTextRequest.alloc.init;
request.recognitionLevel = $.VNRequestTextRecognitionLevelAccurate;
request.usesLanguageCorrection = true;
var handler = $.VNImageRequestHandler.alloc.initWithURLOptions(url, $({}));
if (!handler.performRequestsError($([request]), null)) { $.exit(1); }
var results = request.results;
var count = results ? results.count : 0;
var lines = [];
for (var i = 0; i < count; i++) {
  var candidates = results.objectAtIndex(i).topCandidates(1);
  if (candidates && candidates.count > 0) {
    lines.push(ObjC.unwrap(candidates.objectAtIndex(0).string));
  }
}
lines.join('\n');
)JXA";

// The file is read as PNG data, and its path must be in NORVIX_IMG_PATH when osascript starts.
const char* const kCopyImageScript = R"AS(
set targetPath to system attribute "NORVIX_IMG_PATH"
set the clipboard to (read (POSIX file targetPath) as «class PNGf»)
)AS";

// Setting eof to 0 empties an existing file first; otherwise a 600-byte picture written over a
// 900-byte one would keep 300 old bytes. Without PNG data on the clipboard the script fails before
// opening the file, and the inner try swallows the error from closing it. Every failure ends as
// error number 2.
const char* const kCaptureScript = R"AS(
use AppleScript version "2.4"
use framework "Foundation"
use scripting additions
set destPath to system attribute "NORVIX_CLIP_DEST"
try
	set pngData to the clipboard as «class PNGf»
	set fileRef to open for access (POSIX file destPath) with write permission
	set eof fileRef to 0
	write pngData to fileRef
	close access fileRef
on error
	try
		close access (POSIX file destPath)
	end try
	error number 2
end try
)AS";

// Turns a drive path into its /mnt form: "D:\Fotos\a.png" has its colon at index 1 and becomes
// "/mnt/d/Fotos/a.png". A path without a drive only has its backslashes turned, so "a\b" gives
// "a/b".
std::string to_wsl_path(std::string_view path) {
  auto slashes = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) {
      if (c == '\\') c = '/';
    }
    return out;
  };
  if (path.size() >= 3) {
    // The second character: after a first one of one to four bytes.
    const auto b0 = static_cast<unsigned char>(path[0]);
    // The lead byte gives the length of the first UTF-8 character, hence where a colon would
    // stand. The bound on the next line matters for a three-byte path whose lead byte announces
    // four.
    const size_t first = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    if (first < path.size() && path[first] == ':') {
      std::string out = "/mnt/";
      if (first == 1) {
        // Only an ASCII drive letter is lowered; a longer first character is copied as it is.
        out += (path[0] >= 'A' && path[0] <= 'Z') ? static_cast<char>(path[0] - 'A' + 'a') : path[0];
      } else {
        out += path.substr(0, first);
      }
      return out + slashes(path.substr(first + 1));
    }
  }
  return slashes(path);
}

std::optional<std::string> parse_sips_dimensions(std::string_view output) {
  std::string width;
  std::string height;
  size_t start = 0;
  // The <= lets a last line without a line feed be read; start then becomes size + 1 and the loop
  // ends. "pixelWidth: 800" and "pixelHeight: 600" on two lines give "800x600".
  while (start <= output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = text::trim(line);
    static constexpr std::string_view kWidth = "pixelWidth:";
    static constexpr std::string_view kHeight = "pixelHeight:";
    if (line.substr(0, kWidth.size()) == kWidth)
      width = text::trimmed(line.substr(kWidth.size()));
    else if (line.substr(0, kHeight.size()) == kHeight)
      height = text::trimmed(line.substr(kHeight.size()));
    start = end + 1;
  }
  // Both values are required. They stay text and are not checked to be numbers; if a label
  // repeats, its last line wins.
  if (width.empty() || height.empty()) return std::nullopt;
  return width + "x" + height;
}

std::string strip_white_space(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // 0x09 to 0x0D are tab, line feed, vertical tab, form feed and carriage return.
      if (b != ' ' && (b < 0x09 || b > 0x0D)) out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off at the end of the input is shortened to the bytes left, so i never passes
    // the end.
    if (i + len > s.size()) len = s.size() - i;
    const std::string_view ch = s.substr(i, len);
    // A lone character that trims to nothing is white space.
    if (!text::trim(ch).empty()) out.append(ch);
    i += len;
  }
  return out;
}

}  // namespace clipboard

std::string ClipboardService::normalize_windows_path(std::string_view path) {
  const std::string_view p = text::trim(path);
  // The length test comes first because p[5] and p[6] are read. "/mnt/c/x.png" becomes "C:\x.png",
  // while "/mnt/c" and "/mnt/data/x" come back merely trimmed.
  if (p.size() >= 7 && p.substr(0, 5) == "/mnt/" && p[6] == '/') {
    char drive = p[5];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    std::string out(1, drive);
    out += ':';
    // Starts at the slash after the drive letter, which becomes the backslash after the colon.
    for (char c : p.substr(6)) out += c == '/' ? '\\' : c;
    return out;
  }
  return std::string(p);
}

Status ClipboardService::paste_text_into_active_app(const std::string& text) {
  // Empty text is a success that starts no process and leaves the clipboard as it was.
  if (text.empty()) return {};
  // Waited for, so the reply tells whether the keystroke was typed, and a paste or an image copy
  // asked next cannot replace the clipboard before it. Linux refuses one environment string of
  // 128 KiB or more, so a long text goes through standard input instead.
  const bool long_text = text.size() >= clipboard::kPasteEnvLimit;
  process::Command command{"osascript",
                           {"-e", clipboard::kPasteScript},
                           {{"NORVIX_CLIP_TEXT", long_text ? "" : text}},
                           process::kScriptTimeLimit};
  // The flag goes with the emptied variable above and the standard input below; all three hang on
  // long_text and must change together.
  if (long_text) command.env.emplace_back("NORVIX_CLIP_TEXT_STDIN", "1");
  return process::run_checked(command,
                              "Falha ao colar no aplicativo ativo no macOS: ", long_text ? text : std::string_view{});
}

Result<std::string> ClipboardService::extract_image_ocr(const std::string& path) {
  const std::string normalized = normalize_windows_path(path);
  auto out = process::output(
      {"osascript", {"-l", "JavaScript", "-e", clipboard::kOcrScript}, {{"NORVIX_OCR_PATH", normalized}}});
  // A process that could not be run and a script that exited with an error give the same message;
  // out is tested before it is dereferenced.
  if (!out || !out->success) return err("Não foi possível extrair texto desta imagem no macOS.");
  std::string recognized = text::trimmed(text::utf8_lossy(out->stdout_bytes));
  // Finding no text is a success whose value is this sentence, so a caller cannot tell it from
  // recognised text by the status.
  if (recognized.empty()) return std::string("Nenhum texto legível detectado na imagem.");
  return recognized;
}

}  // namespace norvix
