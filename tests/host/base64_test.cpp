/*
 * Tests the Base64 codec against standard-alphabet vectors with padding, round-trips every input
 * length from 0 to 299, and checks that the decoder returns nullopt for any text a canonical
 * encoder would never write.
 */
#include "base64.hpp"

#include <gtest/gtest.h>

namespace tallybook {
namespace {

TEST(Base64Test, MatchesKnownEncodingsBothWays) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {"\xff\xfe\xfd", "//79"}, {std::string_view("\0\0", 2), "AAA="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encodeBase64(bytes), text);
    EXPECT_EQ(decodeBase64(text), std::string(bytes)) << text;
  }
}

// i * 37 cast to char cycles through byte values, and lengths 0 to 299 cover every remainder
// modulo 3, so every padding shape is exercised.
TEST(Base64Test, RoundTripsEveryByteAtEveryLength) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
    bytes += static_cast<char>(i * 37);
  }
}

// Refused inputs include missing or excess padding, padding mid-stream, whitespace, the URL-safe
// '-' and '_', an embedded NUL, and "Zh==" and "Zm9=", whose unused low bits are not zero.
TEST(Base64Test, RefusesWhatNoEncoderWrites) {
  const std::string_view bad[] = {
      "Zg",     "Zg=",      "Zm9",   "Z===",  "====",  "Zg==Zg==", "Zm=v", "Zm9v\n",
      "Zm9-",   "Zm9_",     " Zm9v", "Zh==",  "Zm9=",  std::string_view("Zm\0v", 4),
  };
  for (const std::string_view text : bad) EXPECT_EQ(decodeBase64(text), std::nullopt) << text;
}

}  // namespace
}  // namespace tallybook
