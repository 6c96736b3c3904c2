/*
 * Lets a WebDriver session open windows of the app. acceptAutomation allows automation on the web
 * context and keeps the app, context and config in one Automation shared by the callbacks. When a
 * session starts, onAutomationStarted gives it the product's name and version and sends its
 * requests for views to onCreateWebView. That function builds a view in automation mode with the
 * policy-violation recorder, puts it in a main window and loads the start page.
 */
#include "automation.hpp"

#include "main_window.hpp"
#include "web_view.hpp"

#include <cstdio>
#include <string>

namespace tallybook {
namespace {

struct Automation {
  GtkApplication* app;
  WebKitWebContext* web;
  const HostConfig* config;
};

// The tests read what the content security policy refused from the start of
// each document, where a listener of the page's own would come too late.
constexpr const char* kRecordPolicyViolations =
    "window.tallybookPolicyViolations = [];"
    "document.addEventListener('securitypolicyviolation', (e) =>"
    "  window.tallybookPolicyViolations.push(e.effectiveDirective + ' ' + e.blockedURI));";

void recordPolicyViolations(WebKitWebView* view) {
  // Injected at document start in the top frame only, so the array exists before any of the page's
  // own scripts run.
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(kRecordPolicyViolations, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
}

WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer data) {
  const auto* automation = static_cast<Automation*>(data);
  WebKitWebView* view = createWebView(automation->web, true);
  recordPolicyViolations(view);
  createMainWindow(automation->app, view, automation->config->window, kAutomationPolicy);
  loadStartPage(view);
  return view;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto* config = static_cast<Automation*>(data)->config;
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(config->productName).c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that sscanf cannot read stay 0: "1.4" gives version 1.4.0.
  std::sscanf(std::string(config->version).c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), data);
}

}  // namespace

void acceptAutomation(GtkApplication* app, WebKitWebContext* web, const HostConfig& config) {
  webkit_web_context_set_automation_allowed(web, TRUE);
  // Never freed, and it keeps a pointer to `config`, so the config must outlive the app.
  auto* automation = new Automation{app, web, &config};  // lives as long as the app
  g_signal_connect(web, "automation-started", G_CALLBACK(onAutomationStarted), automation);
  // This hold has no matching release, so the app keeps running with no window open between
  // sessions.
  g_application_hold(G_APPLICATION(app));
}

}  // namespace tallybook
