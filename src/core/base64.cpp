/*
 * Encodes bytes as padded base64 and decodes it strictly. Both directions work in groups of three
 * bytes, carried as 24 bits in a 32-bit integer, six bits per character. Decoding looks each
 * character up in a 256-entry table built at compile time from the same alphabet, where -1 marks
 * every byte outside it, '=' included.
 */
#include "base64.hpp"

#include <array>
#include <cstdint>

namespace tallybook {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> decodingTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 256> kValues = decodingTable();

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string text;
  // Four characters for each started group of three bytes.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // A short tail is shifted as if the missing bytes were zero; e.g. "Ma" gives the group
    // 0x4D6100 and encodes as "TWE=".
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Only the last one or two characters can be padding. An '=' anywhere else is not in the table
  // and fails below.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      // The shift happens even for padding positions, so the real digits keep their place in the
      // 24 bits.
      group <<= 6;
      if (j >= digits) continue;
      const std::int8_t value = kValues[static_cast<unsigned char>(text[i + j])];
      if (value < 0) return std::nullopt;
      group |= static_cast<std::uint32_t>(value);
    }
    // Bits an encoder leaves at zero must be zero, so each text has one meaning.
    if ((digits == 2 && (group & 0xffff)) || (digits == 3 && (group & 0xff))) return std::nullopt;
    // Two digits carry one byte, three carry two and four carry three; e.g. "TWF=" has three
    // digits but leaves 0x40 in the low byte, so it was refused just above.
    bytes += static_cast<char>(group >> 16);
    if (digits >= 3) bytes += static_cast<char>(group >> 8);
    if (digits == 4) bytes += static_cast<char>(group);
  }
  // Empty text passes the length test and decodes to an empty string.
  return bytes;
}

}  // namespace tallybook
