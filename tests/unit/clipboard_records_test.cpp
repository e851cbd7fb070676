// Clipboard records: what the reader takes and refuses, and the writer's exact bytes.
#include <gtest/gtest.h>

#include "clipboard/clipboard.hpp"

namespace norvix {
namespace {

using json::from_text;
using json::from_value;
using json::Value;

// Holds five of a clip's thirteen keys. The eight left out are the optional ones, which read as
// absent rather than as an error.
const std::string kMinimalClip = R"({"id":"c1","content":"x","clip_type":"text","pinned":false,"timestamp":"10:00"})";

// Pastes the clip in as raw JSON, with no quoting or checks, so a caller can hand over an object,
// a 13-value array or deliberately broken text. The collections list is present and empty because
// a document without it is refused.
std::string doc_with_clip(const std::string& clip) {
  return R"({"clips":[)" + clip + R"(],"collections":[]})";
}

// Absent and null both read as an empty optional, while an empty string stays a value. The writer
// then has to bring out the difference: null for the first two, "" for the third.
TEST(ClipboardRecords, MinimalClipReadsAbsentAndWritesAllThirteenKeys) {
  auto lib = from_text<ClipboardLibraryData>(doc_with_clip(
      R"({"id":"c1","content":"x","clip_type":"text","pinned":false,"timestamp":"10:00","is_sensitive":null,"shortcut":""})"));
  // ASSERT rather than EXPECT, since the next lines reach through the result, which holds a
  // library only when the read succeeded.
  ASSERT_TRUE(lib.ok()) << lib.error();
  ASSERT_EQ(lib->clips.size(), 1u);
  const ClipItem& c = lib->clips[0];
  EXPECT_FALSE(c.is_sensitive.has_value());
  // One optional that holds a value makes the whole condition true, so this single check covers
  // all six keys the input never names.
  EXPECT_FALSE(c.image_preview || c.windows_path || c.wsl_path || c.dimensions || c.ocr_text || c.collection_id);
  ASSERT_TRUE(c.shortcut.has_value());
  EXPECT_EQ(*c.shortcut, "");
  // The input ends with is_sensitive and then shortcut, yet six other keys are written around
  // shortcut. Key order therefore comes from the record and not from the text that was read.
  EXPECT_EQ(json::to_compact(*lib),
            R"({"clips":[{"id":"c1","content":"x","clip_type":"text","pinned":false,"timestamp":"10:00",)"
            R"("is_sensitive":null,"image_preview":null,"windows_path":null,"wsl_path":null,"dimensions":null,)"
            R"("ocr_text":null,"shortcut":"","collection_id":null}],"collections":[]})");
}

// A row passes when the error contains error_part somewhere, so a part can leave out position
// details. An empty part matches whatever message comes, which suits a row where only the refusal
// counts.
struct ReadCase {
  const char* label;
  std::string text;
  const char* error_part;  // nullptr: reads
};

TEST(ClipboardRecords, TextReaderTable) {
  // Array form goes by position alone: five required values, six nulls from is_sensitive to
  // ocr_text, then ";a" as the twelfth value, shortcut, and null for collection_id. Moving one
  // value would put it in another field.
  const std::string clip13 = R"(["c1","x","text",true,"10:00",null,null,null,null,null,null,";a",null])";
  // Arrays of the wrong length fail in two ways here. With 12 values the reader runs out and
  // reports the length it got; with 14 it has all it needs after the thirteenth and meets further
  // text where the array should close, hence "trailing characters". Unknown keys may repeat, known
  // ones may not, even when the first value was null. A dropped value must still be well-formed
  // JSON.
  const std::vector<ReadCase> cases = {
      {"empty lists", R"({"clips":[],"collections":[]})", nullptr},
      {"white space around", " \t\r\n{\"clips\":[],\"collections\":[]} \n\t\r ", nullptr},
      {"unknown keys, repeated", R"({"x":1,"x":{"y":[null]},"clips":[],"collections":[]})", nullptr},
      {"escaped key spells a field", R"({"\u0063lips":[],"collections":[]})", nullptr},
      {"clip as 13-value array", doc_with_clip(clip13), nullptr},
      {"document as array", R"([[],[{"id":"a","name":"b","color":"#000000"}]])", nullptr},
      {"collection as array", R"({"clips":[],"collections":[["a","b","#000000"]]})", nullptr},
      {"clip without timestamp", doc_with_clip(R"({"id":"c1","content":"x","clip_type":"text","pinned":false})"),
       "missing field `timestamp`"},
      {"pinned null", doc_with_clip(R"({"id":"c","content":"x","clip_type":"t","pinned":null,"timestamp":"t"})"),
       "invalid type: null, expected a boolean"},
      {"pinned 1", doc_with_clip(R"({"id":"c","content":"x","clip_type":"t","pinned":1,"timestamp":"t"})"),
       "invalid type: integer `1`, expected a boolean"},
      {"pinned string", doc_with_clip(R"({"id":"c","content":"x","clip_type":"t","pinned":"true","timestamp":"t"})"),
       "expected a boolean"},
      {"number for text", doc_with_clip(R"({"id":5,"content":"x","clip_type":"t","pinned":true,"timestamp":"t"})"),
       "invalid type: integer `5`, expected a string"},
      {"clips null", R"({"clips":null,"collections":[]})", "invalid type: null, expected a sequence"},
      {"collections null", R"({"clips":[],"collections":null})", "invalid type: null, expected a sequence"},
      {"object for a list", R"({"clips":{},"collections":[]})", "invalid type: map, expected a sequence"},
      {"collections missing", R"({"clips":[]})", "missing field `collections`"},
      {"id and content missing names id", doc_with_clip(R"({"clip_type":"t","pinned":true,"timestamp":"t"})"),
       "missing field `id`"},
      {"capitalised key is not the field",
       doc_with_clip(R"({"ID":"c","content":"x","clip_type":"t","pinned":true,"timestamp":"t"})"),
       "missing field `id`"},
      {"repeated key",
       doc_with_clip(R"({"id":"c","id":"c","content":"x","clip_type":"t","pinned":true,"timestamp":"t"})"),
       "duplicate field `id`"},
      {"repeated key after null",
       doc_with_clip(
           R"({"id":"c","content":"x","clip_type":"t","pinned":true,"timestamp":"t","shortcut":null,"shortcut":";a"})"),
       "duplicate field `shortcut`"},
      {"repeated document key", R"({"clips":[],"clips":[],"collections":[]})", "duplicate field `clips`"},
      {"clip array of 12", doc_with_clip(R"(["c1","x","text",true,"10:00",null,null,null,null,null,null,null])"),
       "invalid length 12, expected struct ClipItem with 13 elements"},
      {"clip array of 14",
       doc_with_clip(R"(["c1","x","text",true,"10:00",null,null,null,null,null,null,null,null,null])"),
       "trailing characters"},
      {"collection array of 2", R"({"clips":[],"collections":[["a","b"]]})",
       "invalid length 2, expected struct ClipCollection with 3 elements"},
      {"document array of 1", R"([[]])", "invalid length 1, expected struct ClipboardLibraryData with 2 elements"},
      {"document null", "null", "invalid type: null, expected struct ClipboardLibraryData"},
      {"clip string", R"({"clips":["x"],"collections":[]})", "expected struct ClipItem"},
      {"collection number", R"({"clips":[],"collections":[1]})", "expected struct ClipCollection"},
      {"trailing text", R"({"clips":[],"collections":[]}x)", "trailing characters"},
      {"second document", R"({"clips":[],"collections":[]}{"clips":[],"collections":[]})", "trailing characters"},
      {"byte-order mark", "\xEF\xBB\xBF{\"clips\":[],\"collections\":[]}", "expected value"},
      {"form feed is not white space", "\f{\"clips\":[],\"collections\":[]}", "expected value"},
      {"empty text", "", "EOF while parsing a value"},
      {"bad UTF-8 in a string",
       doc_with_clip("{\"id\":\"\xff\",\"content\":\"x\",\"clip_type\":\"t\","
                     "\"pinned\":true,\"timestamp\":\"t\"}"),
       ""},
      {"malformed dropped value", R"({"x":[1,],"clips":[],"collections":[]})", "trailing comma"},
  };
  for (const auto& c : cases) {
    auto r = from_text<ClipboardLibraryData>(c.text);
    // The null pointer has to be sorted out first, because std::string::find must not be given
    // one.
    if (c.error_part == nullptr) {
      EXPECT_TRUE(r.ok()) << c.label << ": " << (r.ok() ? "" : r.error());
    } else {
      // The error is read on the next line, so a text that is wrongly accepted ends the test here
      // and the rows after it don't run.
      ASSERT_FALSE(r.ok()) << c.label;
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.label << ": " << r.error();
    }
  }
}

// Both texts describe the same library, one by position and one by key, and must give equal
// records.
TEST(ClipboardRecords, ArrayFormReadsLikeObjectForm) {
  // Counting through the clip: false is the sixth value, is_sensitive; four nulls cover
  // image_preview, windows_path, wsl_path and dimensions; "ocr", ";a" and "col" are the eleventh
  // to thirteenth.
  auto from_array = from_text<ClipboardLibraryData>(
      R"([[["c1","x","text",true,"10:00",false,null,null,null,null,"ocr",";a","col"]],[["col","Nome","#06B6D4"]]])");
  // The four keys that are null in the array are simply left out here, so the comparison also
  // relies on null and absent reading alike.
  auto from_object = from_text<ClipboardLibraryData>(
      R"({"clips":[{"id":"c1","content":"x","clip_type":"text","pinned":true,"timestamp":"10:00",)"
      R"("is_sensitive":false,"ocr_text":"ocr","shortcut":";a","collection_id":"col"}],)"
      R"("collections":[{"id":"col","name":"Nome","color":"#06B6D4"}]})");
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  ASSERT_TRUE(from_object.ok()) << from_object.error();
  EXPECT_EQ(*from_array, *from_object);
  // Two absent flags would satisfy the equality above just as well, so this checks that false
  // arrived as a value and was not dropped.
  EXPECT_EQ(*from_array->clips[0].is_sensitive, false);
}

// from_value starts from a tree that is already parsed, so syntax errors belong to Value::parse
// and only missing fields, wrong types and wrong lengths are left to it.
TEST(ClipboardRecords, TreeReaderFollowsTheSameRules) {
  // The additional key is unknown to the record and must be ignored, as in the text reader.
  const Value ok_value = Value::parse(R"({"clips":[)" + kMinimalClip + R"(],"collections":[],"extra":true})");
  auto ok = from_value<ClipboardLibraryData>(ok_value);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->clips[0].id, "c1");

  // A parsed tree keeps the last of a repeated key, so no duplicate error can arise.
  const Value repeated = Value::parse(
      R"({"clips":[{"id":"a","id":"b","content":"x","clip_type":"t","pinned":true,"timestamp":"t"}],"collections":[]})");
  // The text reader refuses this same repetition with "duplicate field". Here the first id is gone
  // before the record reader starts, so "b" is what remains.
  auto last = from_value<ClipboardLibraryData>(repeated);
  ASSERT_TRUE(last.ok()) << last.error();
  EXPECT_EQ(last->clips[0].id, "b");

  // Each text is valid JSON, so the error comes from the record reader. The 14-value clip is
  // reported by its length, unlike in the text reader, because a tree's array is complete and its
  // size is known before reading.
  const std::vector<std::pair<std::string, const char*>> bad = {
      {R"({"clips":[{"id":"c","content":"x","clip_type":"t","timestamp":"t"}],"collections":[]})",
       "missing field `pinned`"},
      {R"({"clips":[{"id":"c","content":"x","clip_type":"t","pinned":null,"timestamp":"t"}],"collections":[]})",
       "invalid type: null, expected a boolean"},
      {R"({"clips":[["c","x","t",true,"t",null,null,null,null,null,null,null,null,null]],"collections":[]})",
       "invalid length 14"},
      {R"({"clips":[["c","x","t",true,"t"]],"collections":[]})", "invalid length 5"},
      {R"("text")", "expected struct ClipboardLibraryData"},
  };
  for (const auto& [text, part] : bad) {
    auto r = from_value<ClipboardLibraryData>(Value::parse(text));
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_NE(r.error().find(part), std::string::npos) << r.error();
  }
}

// Pins the writer down byte by byte: two spaces per level, a null for each absent optional, and no
// line break after the last brace.
TEST(ClipboardRecords, PrettyFormBytesAndEscapes) {
  ClipboardLibraryData lib;
  ClipItem c;
  c.id = "clip-1";
  c.content = "a\"b\\c/d\ne\tf\x1b g\x7f h\b\f\r";
  c.clip_type = "text";
  c.pinned = true;
  c.timestamp = "09:05";
  c.is_sensitive = true;
  c.ocr_text = "Olá, ação ✓";
  lib.clips.push_back(c);
  lib.collections.push_back({"col-1", "Prompts", "#A855F7"});
  EXPECT_EQ(json::to_pretty(lib),
            "{\n"
            "  \"clips\": [\n"
            "    {\n"
            "      \"id\": \"clip-1\",\n"
            "      \"content\": \"a\\\"b\\\\c/d\\ne\\tf\\u001b g\x7f h\\b\\f\\r\",\n"
            "      \"clip_type\": \"text\",\n"
            "      \"pinned\": true,\n"
            "      \"timestamp\": \"09:05\",\n"
            "      \"is_sensitive\": true,\n"
            "      \"image_preview\": null,\n"
            "      \"windows_path\": null,\n"
            "      \"wsl_path\": null,\n"
            "      \"dimensions\": null,\n"
            "      \"ocr_text\": \"Olá, ação ✓\",\n"
            "      \"shortcut\": null,\n"
            "      \"collection_id\": null\n"
            "    }\n"
            "  ],\n"
            "  \"collections\": [\n"
            "    {\n"
            "      \"id\": \"col-1\",\n"
            "      \"name\": \"Prompts\",\n"
            "      \"color\": \"#A855F7\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // An empty list stays on its key's line as [] and is not opened over two lines.
  EXPECT_EQ(json::to_pretty(ClipboardLibraryData{}), "{\n  \"clips\": [],\n  \"collections\": []\n}");
  // What was written reads back as the same document.
  auto back = from_text<ClipboardLibraryData>(json::to_pretty(lib));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, lib);
}

// The reader checks shape, not meaning. Records that make no sense together must still load, and
// come back in the order they were given.
TEST(ClipboardRecords, OrderSurvivesAndNoInvariantIsEnforced) {
  std::string clips;
  // "z" stands twice on purpose: ids need not be unique, and neither clip may replace the other.
  for (const char* id : {"z", "a", "z", "m"}) {
    if (!clips.empty()) clips += ",";
    // More that is accepted without complaint: empty content and timestamp, a clip type not used
    // elsewhere, a shortcut without its semicolon, and a collection_id that names no collection in
    // the document.
    clips +=
        std::string(R"({"id":")") + id +
        R"(","content":"","clip_type":"anything","pinned":false,"timestamp":"","shortcut":"no-semicolon","collection_id":"nowhere"})";
  }
  const std::string text = R"({"clips":[)" + clips +
                           R"(],"collections":[{"id":"2","name":"","color":"red"},{"id":"1","name":"","color":""}]})";
  auto lib = from_text<ClipboardLibraryData>(text);
  ASSERT_TRUE(lib.ok()) << lib.error();
  // The library passes through the writer and a second read, so the order checks below cover both
  // directions. Sorting by id in either one would give a, m, z, z.
  auto again = from_text<ClipboardLibraryData>(json::to_compact(*lib));
  ASSERT_TRUE(again.ok());
  std::vector<std::string> ids;
  for (const auto& c : again->clips) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"z", "a", "z", "m"}));
  // Collection "2" was given before "1", so sorting the collections would show here.
  EXPECT_EQ(again->collections[0].id, "2");
  EXPECT_EQ(again->collections[1].id, "1");
}

// The values are given by position, so the expected text also fixes the order of the fields.
// Slashes in the paths and the data URL stay unescaped, and dimensions is one string, not two
// numbers.
TEST(ClipboardRecords, ImageResultCompactForm) {
  const ClipboardImageResult r{"/tmp/norvix-clips/clip-1.png", "/tmp/norvix-clips/clip-1.png",
                               "data:image/png;base64,AAAA", "1920x1080"};
  EXPECT_EQ(json::to_compact(r),
            R"({"windows_path":"/tmp/norvix-clips/clip-1.png","wsl_path":"/tmp/norvix-clips/clip-1.png",)"
            R"("data_url":"data:image/png;base64,AAAA","dimensions":"1920x1080"})");
}

}  // namespace
}  // namespace norvix
