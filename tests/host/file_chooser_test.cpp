/*
 * Tests offerFilters, which is given a file chooser and the filter built from a page's accept
 * list. GTK is initialised once for the suite, and each case creates a fresh open-mode chooser.
 * The test reads back the filters the chooser lists and tries file names against them. accepts
 * fills in only the path and display name, so only name patterns can match.
 */
#include "file_chooser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallybook {
namespace {

bool accepts(GtkFileFilter* filter, const char* name) {
  const std::string path = std::string("/home/u/") + name;
  const GtkFileFilterInfo info{static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME),
                               path.c_str(), nullptr, name, nullptr};
  return gtk_file_filter_filter(filter, &info);
}

class OfferFilters : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  // g_object_ref_sink takes the widget's floating reference, so the unref in TearDown is what
  // destroys it.
  void SetUp() override { chooser_ = g_object_ref_sink(gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_OPEN)); }
  void TearDown() override { g_object_unref(chooser_); }
  GtkFileChooser* chooser() const { return GTK_FILE_CHOOSER(chooser_); }

  std::vector<GtkFileFilter*> filters() const {
    // The chooser keeps owning the filters, so only the returned list itself is freed.
    GSList* list = gtk_file_chooser_list_filters(chooser());
    std::vector<GtkFileFilter*> result;
    for (GSList* item = list; item; item = item->next) result.push_back(GTK_FILE_FILTER(item->data));
    g_slist_free(list);
    return result;
  }

 private:
  GtkWidget* chooser_;
};

// The page's <input accept=".csv,text/csv">, as WebKit builds its filter.
TEST_F(OfferFilters, ShowsEveryFileFirstAndKeepsThePageTypesOneClickAway) {
  // Sinking the floating reference keeps csv alive in the test after the chooser takes its own
  // reference, so it can still be compared and queried.
  GtkFileFilter* csv = g_object_ref_sink(gtk_file_filter_new());
  gtk_file_filter_add_mime_type(csv, "text/csv");
  gtk_file_filter_add_pattern(csv, "*.csv");
  offerFilters(chooser(), csv);

  const std::vector<GtkFileFilter*> offered = filters();
  // Expected result: a catch-all filter is added first and selected, then the page's own filter
  // follows under a new name, so a file of any type can still be picked.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(gtk_file_chooser_get_filter(chooser()), offered[0]);
  EXPECT_STREQ(gtk_file_filter_get_name(offered[0]), "Tous les fichiers");
  for (const char* name : {"relevé.txt", "sauvegarde", "relevé.csv"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(accepts(offered[0], name));
  }
  EXPECT_EQ(offered[1], csv);
  EXPECT_STREQ(gtk_file_filter_get_name(csv), "Fichiers attendus");
  EXPECT_TRUE(accepts(csv, "relevé.csv"));
  EXPECT_FALSE(accepts(csv, "relevé.txt"));
  g_object_unref(csv);
}

TEST_F(OfferFilters, OffersEveryFileAloneWhenThePageNamesNoType) {
  // With no page filter, only the catch-all is added and selected.
  offerFilters(chooser(), nullptr);
  const std::vector<GtkFileFilter*> offered = filters();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(gtk_file_chooser_get_filter(chooser()), offered[0]);
}

}  // namespace
}  // namespace tallybook
