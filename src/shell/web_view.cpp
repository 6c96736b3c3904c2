#include "web_view.hpp"

#include "confirm_dialog.hpp"
#include "downloads.hpp"
#include "file_chooser.hpp"
#include "page_policy.hpp"
#include "scheme_handler.hpp"
#include "scheme_response.hpp"
#include "sync_bridge.hpp"

#include <string>

namespace tallybook {
namespace {

// WebKit's default folder is named after the executable, so renaming or
// moving the binary would lose every record; name it for the app instead.
WebKitWebsiteDataManager* createDataManager(std::string_view identifier) {
  const std::string data = dataDirectory(identifier);
  g_autofree gchar* cache = g_build_filename(g_get_user_cache_dir(), std::string(identifier).c_str(), nullptr);
  return webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache, nullptr);
}

// Refuses leaving the page: a link elsewhere, or a file dropped on the
// window, which WebKit would otherwise open in place of the app.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer policy) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      !mayNavigateTo(uri ? uri : "", *static_cast<const PagePolicy*>(policy))) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// One page from memory, never navigated away from: no cache of other pages
// or resources, and none of the engines it never uses, each of which holds
// memory once started.
void keepWebViewLean(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
}

}  // namespace

std::string dataDirectory(std::string_view identifier) {
  g_autofree gchar* path = g_build_filename(g_get_user_data_dir(), std::string(identifier).c_str(), nullptr);
  return path;
}

WebKitWebContext* createWebContext(const AppContext& context) {
  g_autoptr(WebKitWebsiteDataManager) manager = createDataManager(context.config.identifier);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(manager);
  // The page's locale, whatever the process's: date fields read day, month, year.
  const gchar* const languages[] = {"fr-FR", nullptr};
  webkit_web_context_set_preferred_languages(web, languages);
  registerSchemeHandler(web, context.bundle);
  keepSyncApprovals(web, dataDirectory(context.config.identifier));
  saveDownloadsToDownloadFolder(web);
  return web;
}

WebKitWebView* createWebView(WebKitWebContext* context, bool automated) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation", automated, nullptr));
  const PagePolicy& policy = automated ? kAutomationPolicy : kReleasePolicy;
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), const_cast<PagePolicy*>(&policy));
  keepWebViewLean(view);
  if (!automated) useNativeConfirmDialogs(view);
  useNativeFileChooser(view);
  useSyncBridge(view);
  return view;
}

void loadStartPage(WebKitWebView* view) {
  webkit_web_view_load_uri(view, (std::string(kOrigin) + "/").c_str());
}

}  // namespace tallybook
