/*
 * Wraps a WebKit script message reply together with its JavaScript context, so a reply object can
 * be built and returned later. The class holds its own reference to each. A move passes both to
 * the new object and leaves the source empty, so its destructor releases nothing.
 */
#include "script_reply.hpp"

#include <utility>

namespace tallybook {

JSCValue* newObject(JSCContext* context) { return jsc_value_new_object(context, nullptr, nullptr); }

void setProperty(JSCValue* object, const char* name, JSCValue* value) {
  jsc_value_object_set_property(object, name, value);
  // The property holds the value, so the caller's reference is dropped here.
  g_object_unref(value);
}

JSCValue* newString(JSCValue* beside, const std::string& text) {
  // The string is made in the same context as the object it will be stored on.
  return jsc_value_new_string(jsc_value_get_context(beside), text.c_str());
}

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

ScriptReply::ScriptReply(ScriptReply&& other) noexcept
    : reply_(std::exchange(other.reply_, nullptr)), context_(std::exchange(other.context_, nullptr)) {}

ScriptReply::~ScriptReply() {
  if (reply_) webkit_script_message_reply_unref(reply_);
  if (context_) g_object_unref(context_);
}

void ScriptReply::succeed(const ReplyFields& fields) {
  g_autoptr(JSCValue) value = newObject(context_);
  setProperty(value, "ok", jsc_value_new_boolean(context_, TRUE));
  // The fields run after ok is set to true and may overwrite it; fail relies on this to set ok to
  // false.
  if (fields) fields(value);
  webkit_script_message_reply_return_value(reply_, value);
}

// fail still goes through succeed, which gives the page an object whose ok is false.
void ScriptReply::fail(std::string_view code, const std::string& message) {
  succeed([&](JSCValue* value) {
    setProperty(value, "ok", jsc_value_new_boolean(context_, FALSE));
    setProperty(value, "error", jsc_value_new_string(context_, std::string(code).c_str()));
    setProperty(value, "message", jsc_value_new_string(context_, message.c_str()));
  });
}

}  // namespace tallybook
