// The released app's real window and page: what the page may not do to it.
// Each "nothing happened" is checked once the host has answered the page and
// a later event, which the forbidden one would have come before, was seen.
#include "app_context.hpp"
#include "app_menu.hpp"
#include "embedded_bundle.hpp"
#include "main_window.hpp"
#include "web_view.hpp"
#include "window_icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tallybook {
namespace {

// Runs the main loop until `done` holds or 30 s have passed; whether it holds.
bool waitUntil(const std::function<bool()>& done) {
  bool late = false;
  const guint timer = g_timeout_add_seconds(30, [](gpointer l) { *static_cast<bool*>(l) = true; return G_SOURCE_REMOVE; }, &late);
  while (!done() && !late) g_main_context_iteration(nullptr, TRUE);
  if (!late) g_source_remove(timer);
  return done();
}

void evaluate(WebKitWebView* view, const char* script) {
  bool done = false;
  webkit_web_view_evaluate_javascript(
      view, script, -1, nullptr, nullptr, nullptr,
      [](GObject* v, GAsyncResult* result, gpointer d) {
        g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), result, nullptr);
        *static_cast<bool*>(d) = true;
      },
      &done);
  ASSERT_TRUE(waitUntil([&] { return done; }));
}

// A script's result as text, filled in when the page answers.
struct Evaluation {
  std::string text;
  bool done = false;
};

void startEvaluation(WebKitWebView* view, const char* script, Evaluation& evaluation) {
  webkit_web_view_evaluate_javascript(
      view, script, -1, nullptr, nullptr, nullptr,
      [](GObject* v, GAsyncResult* result, gpointer e) {
        auto* evaluation = static_cast<Evaluation*>(e);
        g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), result, nullptr);
        g_autofree gchar* text = value ? jsc_value_to_string(value) : nullptr;
        evaluation->text = text ? text : "";
        evaluation->done = true;
      },
      &evaluation);
}

std::string evaluateText(WebKitWebView* view, const char* script) {
  Evaluation evaluation;
  startEvaluation(view, script, evaluation);
  EXPECT_TRUE(waitUntil([&] { return evaluation.done; }));
  return evaluation.text;
}

// Each label of a menu, depth first; a submenu's own label before its items.
void collectLabels(GMenuModel* model, std::vector<std::string>& labels) {
  for (int i = 0; i < g_menu_model_get_n_items(model); ++i) {
    g_autofree gchar* label = nullptr;
    if (g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", &label)) labels.emplace_back(label);
    for (const char* link : {G_MENU_LINK_SUBMENU, G_MENU_LINK_SECTION}) {
      g_autoptr(GMenuModel) linked = g_menu_model_get_item_link(model, i, link);
      if (linked) collectLabels(linked, labels);
    }
  }
}

GtkMessageDialog* openMessageDialog() {
  g_autoptr(GList) toplevels = gtk_window_list_toplevels();
  for (GList* window = toplevels; window; window = window->next)
    if (GTK_IS_MESSAGE_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data))) return GTK_MESSAGE_DIALOG(window->data);
  return nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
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
    watchView();
    loadStartPage(view_);
    ASSERT_TRUE(waitUntil([&] { return contains(loaded_, "tallybook://localhost/"); }));
  }

  void TearDown() override {
    g_signal_remove_emission_hook(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), policyHook_);
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  }

  // Records, in order, every address the view showed, every page it
  // finished loading, every navigation the host was asked about and a close
  // request. The host's handlers were connected first, so they have run by
  // the time these see their signal; the decision's hook runs before them,
  // within the same emission.
  void watchView() {
    g_signal_connect(view_, "notify::uri", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                       static_cast<ReleaseWindow*>(self)->shown_.emplace_back(webkit_web_view_get_uri(view));
                     }), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED)
                         static_cast<ReleaseWindow*>(self)->loaded_.emplace_back(webkit_web_view_get_uri(view));
                     }), this);
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                       static_cast<ReleaseWindow*>(self)->closeAsked_ = true;
                     }), this);
    policyHook_ = g_signal_add_emission_hook(
        g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), 0,
        [](GSignalInvocationHint*, guint, const GValue* params, gpointer self) -> gboolean {
          auto* test = static_cast<ReleaseWindow*>(self);
          auto* decision = static_cast<WebKitPolicyDecision*>(g_value_get_object(&params[1]));
          if (g_value_get_object(&params[0]) == test->view_ && WEBKIT_IS_NAVIGATION_POLICY_DECISION(decision)) {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            test->asked_.emplace_back(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
          }
          return TRUE;
        },
        this, nullptr);
  }

  std::string uri() const { return webkit_web_view_get_uri(view_); }

  static inline std::string home_;
  static inline GtkApplication* app_ = nullptr;
  static inline WebKitWebContext* web_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWindow* window_ = nullptr;
  gulong policyHook_ = 0;
  std::vector<std::string> shown_;
  std::vector<std::string> loaded_;
  std::vector<std::string> asked_;
  bool closeAsked_ = false;
};

TEST_F(ReleaseWindow, StaysOpenWhenThePageCallsWindowClose) {
  evaluate(view_, "window.close()");
  // The host saw the request: had it closed the window, that was done then.
  ASSERT_TRUE(waitUntil([&] { return closeAsked_ || !window_; }));
  EXPECT_NE(window_, nullptr);
}

TEST_F(ReleaseWindow, StaysOnThePageWhenItGoesToAboutBlank) {
  ASSERT_EQ(uri(), "tallybook://localhost/");
  evaluate(view_, "location.href = 'about:blank'");
  ASSERT_TRUE(waitUntil([&] { return contains(asked_, "about:blank"); }));
  // A navigation the host allows, asked for once it answered: about:blank,
  // had it been let through, would have shown before this one loaded.
  evaluate(view_, "location.href = 'tallybook://localhost/?after'");
  ASSERT_TRUE(waitUntil([&] { return contains(loaded_, "tallybook://localhost/?after") || contains(shown_, "about:blank"); }));
  EXPECT_FALSE(contains(shown_, "about:blank"));
  for (const std::string& shown : shown_) EXPECT_TRUE(shown.starts_with("tallybook://localhost/")) << shown;
}

TEST_F(ReleaseWindow, NamesItsMenusInFrench) {
  installMenuBar(app_, kHostConfig);
  std::vector<std::string> labels;
  collectLabels(gtk_application_get_menubar(app_), labels);
  EXPECT_EQ(labels, (std::vector<std::string>{"Fichier", "Fermer la fenêtre", "Quitter", "Édition", "Annuler", "Rétablir",
                                              "Couper", "Copier", "Coller", "Tout sélectionner", "Affichage", "Plein écran",
                                              "Aide", "À propos de Tallybook"}));
}

TEST_F(ReleaseWindow, AsksThePagesQuestionsInItsOwnFrenchDialog) {
  Evaluation answer;
  startEvaluation(view_, "String(confirm('Tout effacer ?'))", answer);
  GtkMessageDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = openMessageDialog()) != nullptr; }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Tallybook");
  auto buttonLabel = [&](gint response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    return std::string(button ? gtk_button_get_label(GTK_BUTTON(button)) : "");
  };
  EXPECT_EQ(buttonLabel(GTK_RESPONSE_CANCEL), "Annuler");
  EXPECT_EQ(buttonLabel(GTK_RESPONSE_OK), "OK");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  ASSERT_TRUE(waitUntil([&] { return answer.done; }));
  EXPECT_EQ(answer.text, "true");
}

TEST_F(ReleaseWindow, TellsThePageItsLanguageIsFrenchWhateverTheProcessLocale) {
  EXPECT_EQ(evaluateText(view_, "navigator.language"), "fr-FR");
  // Date fields and Intl take the page's default locale.
  EXPECT_EQ(evaluateText(view_, "new Intl.DateTimeFormat().resolvedOptions().locale"), "fr-FR");
}

}  // namespace
}  // namespace tallybook
