#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace tallybook {

// Adds a reply's fields to the object the page receives.
using ReplyFields = std::function<void(JSCValue* reply)>;

JSCValue* newObject(JSCContext* context);
// Sets `object[name]` and drops the caller's reference to `value`.
void setProperty(JSCValue* object, const char* name, JSCValue* value);
JSCValue* newString(JSCValue* beside, const std::string& text);

// The answer to one page message, given once, on the main thread: `{ok: true,
// …fields}` or `{ok: false, error, message}`.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ScriptReply(ScriptReply&& other) noexcept;
  ScriptReply& operator=(ScriptReply&&) = delete;
  ~ScriptReply();

  void succeed(const ReplyFields& fields = nullptr);
  void fail(std::string_view code, const std::string& message);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

}  // namespace tallybook
