// The released app's real window and page: what the page may not do to it.
#include "app_context.hpp"
#include "embedded_bundle.hpp"
#include "main_window.hpp"
#include "web_view.hpp"
#include "window_icon.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tallybook {
namespace {

void spin(guint ms) {
  bool done = false;
  g_timeout_add(ms, [](gpointer d) { *static_cast<bool*>(d) = true; return G_SOURCE_REMOVE; }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

void evaluate(WebKitWebView* view, const char* script) {
  bool done = false;
  webkit_web_view_evaluate_javascript(
      view, script, -1, nullptr, nullptr, nullptr,
      [](GObject* v, GAsyncResult* result, gpointer d) {
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), result, nullptr)) {
          g_object_unref(value);
        }
        *static_cast<bool*>(d) = true;
      },
      &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

class ReleaseWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/release-window-XXXXXX";
    home_ = mkdtemp(folder);
    setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ + "/cache").c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    app_ = gtk_application_new("org.tallybookapp.desktop.ReleaseWindowTest", G_APPLICATION_NON_UNIQUE);
    ASSERT_TRUE(g_application_register(G_APPLICATION(app_), nullptr, nullptr));
    static const AppContext context{kHostConfig, embeddedBundle(), {32, 32, windowIconPixels()}};
    web_ = createWebContext(context);
  }

  void SetUp() override {
    view_ = createWebView(web_, false);
    window_ = createMainWindow(app_, view_, kHostConfig.window, kReleasePolicy);
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    loadStartPage(view_);
    for (int i = 0; i < 200 && webkit_web_view_is_loading(view_); ++i) spin(50);
    ASSERT_FALSE(webkit_web_view_is_loading(view_));
  }

  void TearDown() override {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  }

  std::string uri() const { return webkit_web_view_get_uri(view_); }

  static inline std::string home_;
  static inline GtkApplication* app_ = nullptr;
  static inline WebKitWebContext* web_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWindow* window_ = nullptr;
};

TEST_F(ReleaseWindow, StaysOpenWhenThePageCallsWindowClose) {
  evaluate(view_, "window.close()");
  spin(1000);
  EXPECT_NE(window_, nullptr);
}

TEST_F(ReleaseWindow, StaysOnThePageWhenItGoesToAboutBlank) {
  ASSERT_EQ(uri(), "tallybook://localhost/");
  evaluate(view_, "location.href = 'about:blank'");
  spin(1000);
  EXPECT_EQ(uri(), "tallybook://localhost/");
}

}  // namespace
}  // namespace tallybook
