// Tests of the packed page files: turning addresses into keys, the fallbacks, content types, the
// generated table and serving each file byte for byte.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bridge/asset_request.hpp"
#include "bridge/asset_table.hpp"
#include "tests/support/row_names.hpp"

namespace tarnwick {
// Checks each step between a page address and the bytes served for it, first alone and then joined
// in serve_asset. An address becomes a path, the path a key with a leading slash, and the entry
// found under that key is unpacked from Brotli and given a content type. The fallback tests build
// a small table by hand so that they can damage or remove entries. The serving tests use the
// generated table returned here and compare its contents with the fixture folder on disk. Lines
// reported during a lookup go to a callback, and collecting them shows whether a fallback took
// place.
const AssetTable& fixture_assets();
}

namespace tarnwick::testing {
namespace {

// Binary mode keeps line ends as they are on disk, which a byte for byte comparison needs. A file
// that cannot be opened gives an empty string and no error, so a test that depends on the file
// must check for that itself.
std::string read_fixture(const std::string& relative) {
  std::ifstream file(std::string(TARNWICK_FIXTURE_DIST) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<unsigned char> compress(std::string_view bytes) {
  // The one-shot encoder fails if its output does not fit, so the buffer starts at the encoder's
  // own worst case plus 16 bytes.
  std::vector<unsigned char> stored(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  // Goes in as the capacity of the buffer and comes back as the number of bytes written, which the
  // resize below relies on.
  std::size_t size = stored.size();
  const bool ok = BrotliEncoderCompress(
      BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
      reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, stored.data());
  // A fatal ASSERT needs a function that returns void, so a failure is only recorded here and the
  // helper still returns.
  EXPECT_TRUE(ok);
  stored.resize(size);
  return stored;
}

struct PathRow {
  std::string name;  // of the test
  std::string address;
  std::string path;
};

class AssetPathTest : public ::testing::TestWithParam<PathRow> {};

TEST_P(AssetPathTest, TurnsAnAddressIntoAPath) {
  EXPECT_EQ(asset_path(GetParam().address), GetParam().path);
}

// The default document is chosen before the leading slash goes: "/" loses its trailing slash, is
// empty and becomes index.html, while "//" is still "/" at that point and ends as an empty path. A
// percent sign without two hex digits after it stays as written, as in "%zz%4". The expected text
// for "a%FFb" is split into two literals because "\xBDb" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AssetPathTest,
    ::testing::Values(
        PathRow{"bare_origin", "tarnwick://localhost", "index.html"},
        PathRow{"origin_and_slash", "tarnwick://localhost/", "index.html"},
        PathRow{"two_slashes", "tarnwick://localhost//",
                ""},  // one "/" dropped, then the leading one
        PathRow{"query", "tarnwick://localhost/index.html?x=1", "index.html"},
        PathRow{"fragment", "tarnwick://localhost/index.html#top", "index.html"},
        PathRow{"query_and_fragment_on_the_origin", "tarnwick://localhost?x=1#top", "index.html"},
        PathRow{"escaped_dot", "tarnwick://localhost/index%2Ehtml", "index.html"},
        PathRow{"escaped_dot_in_lower_case", "tarnwick://localhost/index%2ehtml", "index.html"},
        PathRow{"folder_with_a_slash", "tarnwick://localhost/assets/", "assets"},
        PathRow{"missing_file", "tarnwick://localhost/nothing", "nothing"},
        PathRow{"nested_file", "tarnwick://localhost/assets/app.js", "assets/app.js"},
        PathRow{"escaped_space_and_slash", "tarnwick://localhost/a%20b%2Fc", "a b/c"},
        PathRow{"lone_percent", "tarnwick://localhost/100%", "100%"},
        PathRow{"broken_escapes", "tarnwick://localhost/%zz%4", "%zz%4"},
        PathRow{"invalid_utf8_escape", "tarnwick://localhost/a%FFb",
                "a\xEF\xBF\xBD"
                "b"},
        PathRow{"utf8_escape", "tarnwick://localhost/caf%C3%A9", "caf\xC3\xA9"},
        PathRow{"escaped_leading_slash", "tarnwick://localhost/%2Findex.html", "/index.html"},
        // Another host, or another scheme, is no path of ours.
        PathRow{"longer_host", "tarnwick://localhostile/index.js", "index.html"},
        PathRow{"other_host", "tarnwick://other/app.js", "index.html"},
        PathRow{"other_scheme", "https://localhost/app.js", "index.html"},
        PathRow{"empty_address", "", "index.html"}),
    RowName());

// A slash already in front is not doubled. The address with "%2Findex.html" therefore decodes to
// the path "/index.html" and still ends at the key of the real document.
TEST(AssetKeyTest, PutsOneSlashInFront) {
  EXPECT_EQ(asset_key("index.html"), "/index.html");
  EXPECT_EQ(asset_key("assets/app.js"), "/assets/app.js");
  EXPECT_EQ(asset_key("/index.html"), "/index.html");
}

struct Utf8Row {
  std::string name;  // of the test
  std::string encoded;
  std::string decoded;
};

class PercentDecodeTest : public ::testing::TestWithParam<Utf8Row> {};

// A broken sequence costs one U+FFFD for each longest piece that could have begun a valid
// character. E2 82 is a proper start of a three-byte character, so it gives one. C0 can never
// start a character, so C0 AF gives two. A0 may not follow ED, nor 90 follow F4, so those
// sequences give one replacement for each byte.
TEST_P(PercentDecodeTest, ReplacesEachMaximalInvalidPart) {
  EXPECT_EQ(percent_decode(GetParam().encoded), GetParam().decoded);
}

// The UTF-8 bytes of U+FFFD. It has to be a literal, not a constant, so that neighbouring copies
// and "x" join into one string at compile time.
#define REPLACEMENT "\xEF\xBF\xBD"
// The NUL row builds its string by length, since a plain "\0" literal would convert to an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PercentDecodeTest,
    ::testing::Values(Utf8Row{"two_byte_letter", "%C3%A9", "\xC3\xA9"},                // é
                      Utf8Row{"four_byte_emoji", "%F0%9F%98%80", "\xF0\x9F\x98\x80"},  // an emoji
                      Utf8Row{"overlong_form", "%C0%AF", REPLACEMENT REPLACEMENT},     // overlong
                      Utf8Row{"truncated_sequence", "%E2%82", REPLACEMENT},            // truncated
                      Utf8Row{"sequence_cut_short", "%E2%82x", REPLACEMENT "x"},       // cut short
                      Utf8Row{"surrogate", "%ED%A0%80",
                              REPLACEMENT REPLACEMENT REPLACEMENT},  // surrogate
                      Utf8Row{"above_the_last_code_point", "%F4%90%80%80",
                              REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT},
                      Utf8Row{"lone_continuation_byte", "%80", REPLACEMENT},
                      Utf8Row{"nul_byte", "%00", std::string(1, '\0')}),
    RowName());

// A table built by hand: index.html and a few fallback targets.
class FallbackTest : public ::testing::Test {
 protected:
  // The entries hold pointers and sizes, not copies, so each buffer must have its final content
  // before entries_ is filled.
  void SetUp() override {
    index_ = compress("<!doctype html><title>index</title>");
    docs_ = compress("<!doctype html><title>docs</title>");
    guide_ = compress("<!doctype html><title>guide</title>");
    broken_ = compress("<!doctype html><title>broken</title>");
    // Half a stream cannot be unpacked, which makes "/broken.html" a key that exists but cannot be
    // served.
    broken_.resize(broken_.size() / 2);
    // Kept in ascending order of key, as the generated table is. "/index.html" comes last, and a
    // test below removes it with pop_back.
    entries_ = {{"/broken.html", broken_.data(), broken_.size()},
                {"/docs.html", docs_.data(), docs_.size()},
                {"/guide/index.html", guide_.data(), guide_.size()},
                {"/index.html", index_.data(), index_.size()}};
    // The table refers to entries_ itself, as the lookup test shows by comparing addresses. After
    // a change in the number of entries it must be assigned again.
    table_.entries = entries_;
  }

  // Reported lines add up over calls, so a test with several lookups has to clear lines_ between
  // them.
  Result<FoundAsset> find(std::string_view path) {
    return find_asset(table_, path, [this](std::string_view line) { lines_.emplace_back(line); });
  }

  std::vector<unsigned char> index_, docs_, guide_, broken_;
  std::vector<AssetEntry> entries_;
  AssetTable table_;
  std::vector<std::string> lines_;
};

TEST_F(FallbackTest, ServesAKeyThatExistsWithoutALine) {
  auto found = find("index.html");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value().key, "/index.html");
  EXPECT_EQ(found.value().bytes, "<!doctype html><title>index</title>");
  EXPECT_TRUE(lines_.empty());
}

// The one line names only the first fallback, whatever is served in the end. For "guide" it speaks
// of guide.html although guide/index.html is served. For "broken" the entry /broken.html is found
// but does not unpack, and the search goes on to the document instead of failing.
TEST_F(FallbackTest, FallsBackInOrderAfterOneLine) {
  struct Row {
    std::string path;
    std::string served_key;
  };
  for (const Row& row :
       {Row{"docs", "/docs.html"}, Row{"guide", "/guide/index.html"}, Row{"assets", "/index.html"},
        Row{"nothing", "/index.html"}, Row{"broken", "/index.html"}}) {
    lines_.clear();
    auto found = find(row.path);
    ASSERT_TRUE(found.ok()) << row.path;
    EXPECT_EQ(found.value().key, row.served_key) << row.path;
    ASSERT_EQ(lines_.size(), 1u) << row.path;
    EXPECT_EQ(lines_[0], "Asset `" + row.path + "` not found; fallback to " + row.path + ".html");
  }
}

TEST_F(FallbackTest, FailsOnlyWhenEvenTheDocumentIsMissing) {
  // Without its last entry the table has nothing left to fall back to. The assignment below makes
  // the table see the shorter list.
  entries_.pop_back();  // "/index.html"
  table_.entries = entries_;
  auto found = find("nothing");
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error(), "asset `nothing` not found");
  EXPECT_EQ(lines_,
            std::vector<std::string>{"Asset `nothing` not found; fallback to nothing.html"});
}

// The misses cover the edges of a search in sorted keys: "/a" lies before the first key, "/zzz"
// after the last of those with a slash, and "/docs" is only the beginning of a key. "docs.html"
// shows that the lookup adds no slash; asset_key has to do that first.
TEST_F(FallbackTest, KeysAreFoundWithoutAScanAndOnlyExactly) {
  EXPECT_EQ(find_asset_entry(table_, "/docs.html"), &entries_[1]);
  EXPECT_EQ(find_asset_entry(table_, "/index.html"), &entries_[3]);
  EXPECT_EQ(find_asset_entry(table_, "/docs"), nullptr);
  EXPECT_EQ(find_asset_entry(table_, "/a"), nullptr);
  EXPECT_EQ(find_asset_entry(table_, "/zzz"), nullptr);
  EXPECT_EQ(find_asset_entry(table_, "docs.html"), nullptr);
}

// The requested path and the key served differ after a fallback, so a row gives both.
struct TypeRow {
  std::string name;  // of the test
  std::string bytes;
  std::string path;
  std::string served_key;
  std::string type;
};

class ContentTypeTest : public ::testing::TestWithParam<TypeRow> {};

// The bytes decide first, so a document sent in place of a missing script is not labelled as a
// script. For "docs" the bytes say nothing and the path has no extension, so the type comes from
// the served key "/docs.html". With no hint at all the type is application/octet-stream.
TEST_P(ContentTypeTest, SniffsDocumentsThenUsesExtensions) {
  const TypeRow& row = GetParam();
  EXPECT_EQ(asset_content_type(row.bytes, row.path, row.served_key), row.type);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ContentTypeTest,
    ::testing::Values(
        TypeRow{"doctype", "<!doctype html>", "index.html", "/index.html", "text/html"},
        TypeRow{"doctype_after_bom_and_blanks", "\xEF\xBB\xBF  \n<!DOCTYPE HTML>", "x", "/x",
                "text/html"},
        TypeRow{"html_element", "<html><body>", "page", "/page", "text/html"},
        // A document served for a missing script is still a document.
        TypeRow{"document_served_for_a_missing_script", "<!doctype html>", "assets/missing.js",
                "/index.html", "text/html"},
        TypeRow{"script", "export {}", "assets/index-x.js", "/assets/index-x.js",
                "text/javascript"},
        TypeRow{"style_sheet", "body{}", "assets/index-x.css", "/assets/index-x.css", "text/css"},
        TypeRow{"svg_image", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "icon.svg", "/icon.svg",
                "image/svg+xml"},
        TypeRow{"document_found_by_its_html_key", "<p>no doctype</p>", "docs", "/docs.html",
                "text/html"},
        TypeRow{"png_image", "\x89PNG", "logo.png", "/logo.png", "image/png"},
        TypeRow{"unknown_bytes", "data", "blob", "/blob", "application/octet-stream"}),
    RowName());

TEST(ServeAssetTest, AnswersWithTheBytesTypeAndOneCrossOriginHeader) {
  std::vector<std::string> lines;
  auto served = serve_asset(fixture_assets(), "tarnwick://localhost/assets/app.js",
                            [&](std::string_view line) { lines.emplace_back(line); });
  ASSERT_TRUE(served.ok());
  EXPECT_EQ(served.value().body, read_fixture("assets/app.js"));
  EXPECT_EQ(served.value().content_type, "text/javascript");
  using Header = std::pair<std::string, std::string>;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(served.value().headers,
            (std::vector<Header>{{"Access-Control-Allow-Origin", "tarnwick://localhost"}}));
  EXPECT_TRUE(lines.empty());
}

TEST(ServeAssetTest, ServesEveryPackedFileByteForByte) {
  struct Row {
    std::string address;
    std::string file;
    std::string type;
  };
  for (const Row& row :
       {Row{"tarnwick://localhost/", "index.html", "text/html"},
        Row{"tarnwick://localhost/index.html", "index.html", "text/html"},
        Row{"tarnwick://localhost/assets/app.js", "assets/app.js", "text/javascript"},
        Row{"tarnwick://localhost/assets/style.css", "assets/style.css", "text/css"},
        Row{"tarnwick://localhost/icon.svg", "icon.svg", "image/svg+xml"},
        Row{"tarnwick://localhost/docs.html", "docs.html", "text/html"},
        Row{"tarnwick://localhost/guide/index.html", "guide/index.html", "text/html"}}) {
    auto served = serve_asset(fixture_assets(), row.address, [](std::string_view) {});
    ASSERT_TRUE(served.ok()) << row.address;
    const std::string expected = read_fixture(row.file);
    // A fixture that cannot be read gives an empty string, which would match an empty body and
    // hide the mistake.
    ASSERT_FALSE(expected.empty()) << row.file;
    EXPECT_EQ(served.value().body, expected) << row.address;
    EXPECT_EQ(served.value().content_type, row.type) << row.address;
  }
}

// The query, the fragment and the escape are resolved before the lookup, so those addresses find
// the document directly and report nothing. The missing script is answered with the document and
// its type, text/html.
TEST(ServeAssetTest, UnknownAddressesShowTheDocumentAfterOneLine) {
  struct Row {
    std::string address;
    std::string line;  // empty: none expected
  };
  for (const Row& row :
       {Row{"tarnwick://localhost", ""}, Row{"tarnwick://localhost/", ""},
        Row{"tarnwick://localhost/index.html?x=1", ""},
        Row{"tarnwick://localhost/index.html#top", ""},
        Row{"tarnwick://localhost/index%2Ehtml", ""},
        Row{"tarnwick://localhost/assets/", "Asset `assets` not found; fallback to assets.html"},
        Row{"tarnwick://localhost/nothing", "Asset `nothing` not found; fallback to nothing.html"},
        Row{"tarnwick://localhost/assets/gone.js",
            "Asset `assets/gone.js` not found; fallback to assets/gone.js.html"}}) {
    std::vector<std::string> lines;
    auto served = serve_asset(fixture_assets(), row.address,
                              [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(served.ok()) << row.address;
    EXPECT_EQ(served.value().body, read_fixture("index.html")) << row.address;
    EXPECT_EQ(served.value().content_type, "text/html") << row.address;
    EXPECT_EQ(lines,
              row.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line})
        << row.address;
  }
}

TEST(AssetTableTest, GeneratedTableIsSortedAndCompressed) {
  const AssetTable& table = fixture_assets();
  ASSERT_EQ(table.entries.size(), 6u);
  // Strictly ascending order also rules out two entries with the same key.
  for (std::size_t i = 1; i < table.entries.size(); ++i) {
    EXPECT_LT(table.entries[i - 1].key, table.entries[i].key);
  }
  // Stored compressed: the table holds Brotli streams, not the files.
  const AssetEntry* script = find_asset_entry(table, "/assets/app.js");
  ASSERT_NE(script, nullptr);
  EXPECT_NE(std::string_view(reinterpret_cast<const char*>(script->stored), script->stored_size),
            read_fixture("assets/app.js"));
}

TEST(BrotliStreamTest, RoundTripsAcrossManyBuffers) {
  std::string text;
  // The largest product is 19999 * 7919 = 158,372,081, which fits an int. The remainders jump
  // about, so the text is not one simple run that shrinks to almost nothing.
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
  ASSERT_GT(text.size(), 4096u * 10);
  const auto stored = compress(text);
  EXPECT_EQ(decompress_brotli(stored), text);
  // An empty text still compresses to a stream of its own, and unpacking that gives an empty
  // string, not a missing value.
  EXPECT_EQ(decompress_brotli(compress("")), "");
}

// A stream must be complete and end exactly where the input ends: three missing bytes or one extra
// byte refuse the whole. Input of no bytes is not a stream either, unlike the compressed form of
// an empty text.
TEST(BrotliStreamTest, RefusesDamagedStreams) {
  auto stored = compress(std::string(50000, 'a') + "tail");
  auto truncated = stored;
  truncated.resize(truncated.size() - 3);
  auto trailing = stored;
  trailing.push_back(0x42);
  const std::vector<unsigned char> garbage{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
  EXPECT_EQ(decompress_brotli(truncated), std::nullopt);
  EXPECT_EQ(decompress_brotli(trailing), std::nullopt);
  EXPECT_EQ(decompress_brotli(garbage), std::nullopt);
  EXPECT_EQ(decompress_brotli({}), std::nullopt);
}

}  // namespace
}  // namespace tarnwick::testing
