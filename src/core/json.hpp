#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallybook {

// One JSON value, read as JavaScript's JSON.parse reads it: an object keeps
// the last of members with the same name, a number is a double.
class JsonValue {
 public:
  enum class Type { Null, Boolean, Number, String, Array, Object };
  using Members = std::vector<std::pair<std::string, JsonValue>>;

  JsonValue() = default;
  static JsonValue boolean(bool value);
  static JsonValue number(double value);
  static JsonValue string(std::string text);
  static JsonValue array(std::vector<JsonValue> items);
  static JsonValue object(Members members);

  Type type() const { return type_; }
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }

  // Lenient reads for answers whose shape is not ours to promise: a member
  // of anything but an object is null, the text of anything but a string is
  // empty, the items of anything but an array are none.
  const JsonValue& operator[](std::string_view name) const;
  const std::string& text() const;
  const std::vector<JsonValue>& items() const;
  const Members& members() const;
  // JavaScript's truthiness: false, 0, "" and null are false.
  bool truthy() const;

 private:
  Type type_ = Type::Null;
  bool boolean_ = false;
  double number_ = 0;
  std::string text_;
  std::vector<JsonValue> items_;
  Members members_;
};

// Arrays and objects nested deeper than this make a text unreadable: the
// reader recurses, and the answers it reads are a few levels deep.
inline constexpr int kMaxJsonDepth = 256;

// One JSON text (RFC 8259, white space around it allowed), or nullopt when
// it is not one. Ill-formed UTF-8 and lone surrogates in strings become
// U+FFFD, so every string read is well-formed UTF-8 (a NUL stays in it).
std::optional<JsonValue> readJson(std::string_view text);

// `text` as a quoted JSON string: quotes, backslashes and control characters
// escaped, ill-formed UTF-8 replaced by U+FFFD, so that no text can end the
// string or break the document it is written into.
std::string jsonString(std::string_view text);

}  // namespace tallybook
