/*
 * Parses JSON text into JsonValue trees and writes JSON strings. readJson first repairs the text
 * to valid UTF-8. A Reader then walks it once with a cursor, recursing into arrays and objects up
 * to kMaxJsonDepth, and any error fails the whole document. Values are built through static
 * factories that set the type and one payload field. Accessors for the wrong kind return shared
 * empty constants, and object lookups return a shared null, so the references they hand out stay
 * valid.
 */
#include "json.hpp"

#include "utf8.hpp"

#include <charconv>
#include <cstdio>
#include <limits>

namespace tallybook {
namespace {

// These live for the whole program, so the references that accessors return for missing values
// never dangle.
const JsonValue kNull;
const std::string kNoText;
const std::vector<JsonValue> kNoItems;
const JsonValue::Members kNoMembers;

// Writes one code point as one to four bytes; e.g. U+20AC is below 0x10000 and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number too large for a double reads as infinity and one too small as 0,
// as in JavaScript: `digits` are the mantissa's (integer part then fraction),
// `integerDigits` how many of them stand before the point.
double outOfRange(bool negative, std::string_view digits, std::size_t integerDigits, long exponent) {
  // magnitude is the power of ten of the first nonzero digit. E.g. "1e400" has digits "1" and
  // first 0, so 1-1-0+400 = 400 > 0 gives infinity. "0.001e-400" has digits "0001" and first 3, so
  // 1-1-3-400 = -403 gives 0.
  const std::size_t first = digits.find_first_not_of('0');
  const long magnitude = static_cast<long>(integerDigits) - 1 - static_cast<long>(first) + exponent;
  const double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

// Recursive descent over well-formed UTF-8 (the caller replaced the rest).
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> document() {
    JsonValue value;
    skipSpace();
    if (!read(value, 0)) return std::nullopt;
    skipSpace();
    // Anything but white space after the value fails the document.
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool atEnd() const { return at_ >= text_.size(); }
  // Returns '\0' at the end, which no case in read accepts, so an unexpected end falls to number
  // and fails.
  char peek() const { return atEnd() ? '\0' : text_[at_]; }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool literal(std::string_view word) {
    // substr clamps at the end, so a short tail simply compares unequal.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool read(JsonValue& value, int depth) {
    switch (peek()) {
      // value stays as it was constructed, since every caller passes a fresh one.
      case 'n': return literal("null");
      case 't':
        // Set before the check; if the word does not match, the whole parse fails anyway.
        value = JsonValue::boolean(true);
        return literal("true");
      case 'f':
        value = JsonValue::boolean(false);
        return literal("false");
      case '"': {
        std::string text;
        if (!string(text)) return false;
        value = JsonValue::string(std::move(text));
        return true;
      }
      // Depth counts open brackets, which bounds the recursion on deeply nested input.
      case '[': return array(value, depth + 1);
      case '{': return object(value, depth + 1);
      default: return number(value);
    }
  }

  bool array(JsonValue& value, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    std::vector<JsonValue> items;
    skipSpace();
    if (peek() == ']') {
      ++at_;
      value = JsonValue::array(std::move(items));
      return true;
    }
    for (;;) {
      skipSpace();
      // Each item is read in place into a new slot. A trailing comma, as in "[1,]", makes read
      // meet ']' and fail as a number.
      if (!read(items.emplace_back(), depth)) return false;
      skipSpace();
      if (peek() == ']') break;
      if (peek() != ',') return false;
      ++at_;
    }
    ++at_;
    value = JsonValue::array(std::move(items));
    return true;
  }

  bool object(JsonValue& value, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    JsonValue::Members members;
    skipSpace();
    if (peek() == '}') {
      ++at_;
      value = JsonValue::object(std::move(members));
      return true;
    }
    for (;;) {
      skipSpace();
      // Repeated names are all kept, in order; operator[] searches from the back, so the last one
      // wins.
      auto& [name, member] = members.emplace_back();
      if (peek() != '"' || !string(name)) return false;
      skipSpace();
      if (peek() != ':') return false;
      ++at_;
      skipSpace();
      if (!read(member, depth)) return false;
      skipSpace();
      if (peek() == '}') break;
      if (peek() != ',') return false;
      ++at_;
    }
    ++at_;
    value = JsonValue::object(std::move(members));
    return true;
  }

  bool hex4(char32_t& unit) {
    // at_ moves even when a digit is bad, which does no harm because failure ends the parse.
    if (at_ + 4 > text_.size()) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      unit <<= 4;
      if (isDigit(c)) {
        unit |= static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<char32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // After `\u`: one code point, a surrogate pair joined, a lone one U+FFFD.
  bool escapedUnit(std::string& out) {
    char32_t unit = 0;
    if (!hex4(unit)) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
      const std::size_t back = at_;
      at_ += 2;
      char32_t low = 0;
      if (!hex4(low)) return false;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        return true;
      }
      // at_ returns to the backslash, so the string loop reads the second escape again on its own,
      // and the high half becomes U+FFFD.
      at_ = back;  // the next escape stands on its own
    }
    appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    return true;
  }

  bool string(std::string& out) {
    ++at_;
    for (;;) {
      if (atEnd()) return false;
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control bytes must be escaped in JSON. Other bytes are copied as they are and stay
      // valid, because readJson repaired the text.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the very end reads as '\0' and fails.
      switch (atEnd() ? '\0' : text_[at_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!escapedUnit(out)) return false;
          break;
        default: return false;
      }
    }
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(JsonValue& value) {
    const std::size_t start = at_;
    const bool negative = peek() == '-';
    if (negative) ++at_;
    std::string digits;
    const auto run = [&] {
      const std::size_t from = at_;
      while (isDigit(peek())) digits += text_[at_++];
      return at_ - from;
    };
    // A leading 0 stands alone. In "01" the number ends after the 0, and the caller then fails on
    // the 1.
    if (peek() == '0') {
      digits += text_[at_++];
    } else if (run() == 0) {
      return false;
    }
    // Fraction digits are appended to the same string, so outOfRange can tell where the point
    // stood.
    const std::size_t integerDigits = digits.size();
    if (peek() == '.') {
      ++at_;
      if (run() == 0) return false;
    }
    long exponent = 0;
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      const bool below = peek() == '-';
      if (peek() == '+' || peek() == '-') ++at_;
      if (!isDigit(peek())) return false;
      while (isDigit(peek())) {
        // The exponent stops growing at 100000 so the long cannot overflow; exponents that large
        // are far past the double range either way.
        if (exponent < 100000) exponent = exponent * 10 + (text_[at_] - '0');
        ++at_;
      }
      if (below) exponent = -exponent;
    }
    double number = 0;
    // from_chars parses the original span, sign included. On out-of-range it leaves number
    // unchanged, so that case is worked out from the digits instead.
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, number);
    if (error == std::errc::result_out_of_range) {
      number = outOfRange(negative, digits, integerDigits, exponent);
    } else if (error != std::errc() || end != text_.data() + at_) {
      return false;
    }
    value = JsonValue::number(number);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

JsonValue JsonValue::boolean(bool value) {
  JsonValue v;
  v.type_ = Type::Boolean;
  v.boolean_ = value;
  return v;
}

JsonValue JsonValue::number(double value) {
  JsonValue v;
  v.type_ = Type::Number;
  v.number_ = value;
  return v;
}

JsonValue JsonValue::string(std::string text) {
  JsonValue v;
  v.type_ = Type::String;
  v.text_ = std::move(text);
  return v;
}

JsonValue JsonValue::array(std::vector<JsonValue> items) {
  JsonValue v;
  v.type_ = Type::Array;
  v.items_ = std::move(items);
  return v;
}

JsonValue JsonValue::object(Members members) {
  JsonValue v;
  v.type_ = Type::Object;
  v.members_ = std::move(members);
  return v;
}

// Members are searched from the last one, so a repeated name gives its last value. A missing name,
// or a non-object whose members_ stays empty, gives the shared null.
const JsonValue& JsonValue::operator[](std::string_view name) const {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return kNull;
}

// The wrong kind of value gives an empty string, list or member list instead of failing.
const std::string& JsonValue::text() const { return isString() ? text_ : kNoText; }
const std::vector<JsonValue>& JsonValue::items() const { return isArray() ? items_ : kNoItems; }
const JsonValue::Members& JsonValue::members() const { return isObject() ? members_ : kNoMembers; }

// A value counts as true unless it is null, false, zero or an empty string; empty arrays and
// objects count as true.
bool JsonValue::truthy() const {
  switch (type_) {
    case Type::Null: return false;
    case Type::Boolean: return boolean_;
    case Type::Number: return number_ != 0;
    case Type::String: return !text_.empty();
    case Type::Array:
    case Type::Object: return true;
  }
  // Only reached for a type_ outside the enumerators.
  return false;
}

std::optional<JsonValue> readJson(std::string_view text) {
  // The Reader keeps a view into this string, which lives until the parse within this statement is
  // done.
  const std::string valid = toValidUtf8(text);
  return Reader(valid).document();
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : toValidUtf8(text)) {
    // Works byte by byte on repaired UTF-8. Multi-byte characters pass through unchanged because
    // all their bytes are 0x80 or above.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace tallybook
