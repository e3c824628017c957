/*
 * Checks MessageText's placeholder substitution and how StringMap builds its tables from
 * .properties files. It covers the English, then region, else language order; built-in English
 * texts for missing keys; a one-time report when no file opens; the ZKHome installation root;
 * bundled files as a fallback; and reloading only when files or the root change, counted through
 * messageTableLoads. StringMapTest writes its files into the Lang directory of a private temporary
 * tree.
 */
#include "diagnostics/MessageText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/BundledMessages.h"
#include "diagnostics/StringMap.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace {

using qel::testing::ScopedEnv;
using qel::testing::TempTree;

// Builds a table from literal key and text pairs; each text is a heap MString inserted under its
// key.
MHashTable<MString, MString>* tableOf(
    std::initializer_list<std::pair<const char*, const char*>> pairs) {
  auto* table = new MHashTable<MString, MString>(50);
  for (const auto& p : pairs) table->insertElement(MString(p.first), new MString(p.second));
  return table;
}

// Sets the key, adds the arguments and builds. A null result maps to "" so that comparisons work.
std::string build(MessageText& m, const char* key, const std::vector<const char*>& args) {
  m.setKey(key);
  for (const char* a : args) m.addArgument(a);
  const MString text = m.buildText();
  return text.cStr() != nullptr ? text.cStr() : "";
}

// A missing argument leaves its %n as it is, and surplus arguments are ignored. %10 is read before
// %1, giving "10|9". A % that starts no placeholder is kept, and an unknown key returns the key
// itself.
TEST(MessageTextTest, BuildTextSubstitutesPlaceholders) {
  MessageText m;
  m.adoptTable(tableOf({{"open", "Cannot open %1 (%2)"},
                        {"twice", "%1 and %1"},
                        {"ten", "%10|%9"},
                        {"pct", "100% of %1"}}));
  struct Case {
    const char* key;
    std::vector<const char*> args;
    const char* want;
  } cases[] = {
      {"open", {"a.txt", "5"}, "Cannot open a.txt (5)"},
      {"open", {"a.txt"}, "Cannot open a.txt (%2)"},
      {"open", {"a.txt", "5", "surplus"}, "Cannot open a.txt (5)"},
      {"twice", {"x"}, "x and x"},
      {"ten", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "10|9"},
      {"pct", {"all"}, "100% of all"},
      // What an argument brings in is text, not a template.
      {"open", {"%2", "5"}, "Cannot open %2 (5)"},
      {"missing", {"arg"}, "missing"},
      {"", {"arg"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build(m, c.key, c.args), c.want) << c.key;
  }
  // Key and arguments were consumed.
  EXPECT_STREQ(m.buildText().cStr(), "");
}

// Without a table the key is the whole text and the argument is dropped.
TEST(MessageTextTest, WithoutTableTheKeyIsTheText) {
  MessageText m;
  EXPECT_EQ(build(m, "ERR_X", {"a"}), "ERR_X");
}

class StringMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    tree_.makeDir("Lang");
  }
  void write(const char* name, const std::string& text) {
    std::ofstream(tree_.path(std::string("Lang/") + name), std::ios::binary) << text;
  }
  std::string lang() const { return tree_.path("Lang"); }
  // Returns "<absent>" for a key the table lacks or a null text, so that absence is visible in
  // comparisons.
  static std::string text(MHashTable<MString, MString>* t, const char* key) {
    const MString* v = t->item(MString(key));
    return v != nullptr && v->cStr() != nullptr ? v->cStr() : "<absent>";
  }
  TempTree tree_;
};

// The English file wins for a key it shares with the region file, and the region file adds only
// its own keys; once a region file is found, the language file is not read.
TEST_F(StringMapTest, EnglishFirstThenRegionElseLanguage) {
  write("T-English.properties", "both = english\nonly_en = e\n");
  write("T-de_DE.properties", "both = region\nonly_region = r\n");
  write("T-German.properties", "only_language = l\n");
  {
    StringMap map("T", lang().c_str(), "de_DE.UTF-8");
    std::unique_ptr<MHashTable<MString, MString>> t(map.loadedTable());
    EXPECT_EQ(text(t.get(), "both"), "english");
    EXPECT_EQ(text(t.get(), "only_region"), "r");
    EXPECT_EQ(text(t.get(), "only_language"), "<absent>");  // a region file was read
    EXPECT_EQ(map.status(), 0);
  }
  {
    // Neither de_AT nor German_Austria has a file: the language file under
    // its Windows-style name is read.
    StringMap map("T", lang().c_str(), "German_Austria.1252");
    std::unique_ptr<MHashTable<MString, MString>> t(map.loadedTable());
    EXPECT_EQ(text(t.get(), "only_region"), "<absent>");
    EXPECT_EQ(text(t.get(), "only_language"), "l");
  }
  {
    // For English the language file is the English file.
    write("T-en.properties", "only_en_file = x\n");
    StringMap map("T", lang().c_str(), "en_US.UTF-8");
    std::unique_ptr<MHashTable<MString, MString>> t(map.loadedTable());
    EXPECT_EQ(map.english(), 1);
    EXPECT_EQ(text(t.get(), "only_en_file"), "<absent>");
  }
}

// The German file supplies only ERR_FileCreate; every other key falls back to the built-in English
// text, and one file counts as loaded.
TEST_F(StringMapTest, BuiltinEnglishFillsWhatNoFileProvides) {
  write("InfoStrings-de.properties", "ERR_FileCreate = Datei %1 nicht angelegt.\n");
  StringMap map("InfoStrings", lang().c_str(), "de_DE.UTF-8");
  std::unique_ptr<MHashTable<MString, MString>> t(map.loadedTable());
  EXPECT_EQ(text(t.get(), "ERR_FileCreate"), "Datei %1 nicht angelegt.");
  EXPECT_EQ(text(t.get(), "ERR_CreateProcess"), "The program %1 could not be started.");
  EXPECT_EQ(map.loaded(), 1);
}

// Every load fails with status -1, yet texts stay the built-in English ones. The report lists each
// path tried and appears once across the three loads.
TEST_F(StringMapTest, NoFileIsReportedOnceAndTextsStayEnglish) {
  // A directory where the English file should be does not count as a file.
  tree_.makeDir("Lang/InfoStrings-English.properties");
  StringMap::resetMissingFilesReport();
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) {
    StringMap map("InfoStrings", lang().c_str(), "fr_FR.UTF-8");
    std::unique_ptr<MHashTable<MString, MString>> t(map.loadedTable());
    EXPECT_EQ(map.status(), -1);
    EXPECT_EQ(map.loaded(), 0);
    EXPECT_EQ(text(t.get(), "ERR_FileCreate"), "The file %1 could not be created.");
  }
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string head = "Failed to open any String File.\n   " +
                           tree_.path("Lang/InfoStrings-English.properties") + "\n   " +
                           tree_.path("Lang/InfoStrings-fr.properties") + "\n";
  EXPECT_NE(out.find("Class: StringMap  Method: readStringFile\n" + head), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Failed to open"), out.rfind("Failed to open")) << "reported more than once";
}

// MessageText finds its table in the Lang directory under the root that ZKHome names.
TEST_F(StringMapTest, InstallationLangDirectoryFromZKHome) {
  write("Inst-English.properties", "k = from the installation\n");
  ScopedEnv home("ZKHome", tree_.root().c_str());
  MessageText m("Inst");
  EXPECT_EQ(build(m, "k", {}), "from the installation");
}

// A bundled file is used only when the installation has no file of that table, and it adds no keys
// to an installed one. Content larger than kMaxBundledFileBytes is refused.
TEST_F(StringMapTest, BundledFilesServeOnlyWhereTheInstallationHasNone) {
  qel::addBundledMessageFile("Bun-English.properties", "k = bundled\nonly_bundled = b\n");
  {
    // An installation root without any file of the table: the bundled ones,
    // and no report.
    ScopedEnv home("ZKHome", tree_.root().c_str());
    StringMap::resetMissingFilesReport();
    testing::internal::CaptureStdout();
    MessageText m("Bun");
    EXPECT_EQ(build(m, "k", {}), "bundled");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The installation's own file wins, and the bundled one adds nothing.
    write("Bun-English.properties", "k = installed\n");
    MessageText installed("Bun");
    EXPECT_EQ(build(installed, "k", {}), "installed");
    // The bundled file adds nothing here, so the key itself is the text.
    EXPECT_EQ(build(installed, "only_bundled", {}), "only_bundled");
  }
  qel::clearBundledMessageFiles();
  EXPECT_FALSE(qel::addBundledMessageFile("big", std::string(qel::kMaxBundledFileBytes + 1, 'x')));
}

// Each step changes something, builds once and checks the text and how many loads it cost. "none"
// must cost no load. Removing the file or pointing ZKHome elsewhere leaves the key as its own
// text.
TEST_F(StringMapTest, TableIsReadOnceUntilItsFilesOrTheInstallationChange) {
  write("Once-English.properties", "k = one\n");
  const std::string file = tree_.path("Lang/Once-English.properties");
  TempTree other;
  ASSERT_TRUE(other.ok());
  ScopedEnv home("ZKHome", tree_.root().c_str());
  const struct {
    const char* change;
    std::function<void()> apply;
    const char* want;
    long loads;
  } steps[] = {
      {"first", [] {}, "one", 1},
      {"none", [] {}, "one", 0},
      {"size", [&] { write("Once-English.properties", "k = three\n"); }, "three", 1},
      {"time only",
       [&] {
         // "THREE" has the same length as "three", and the write time is pushed two seconds on, so
         // only the time tells the change.
         write("Once-English.properties", "k = THREE\n");
         std::filesystem::last_write_time(
             file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
       },
       "THREE", 1},
      {"removed", [&] { std::filesystem::remove(file); }, "k", 1},
      {"back again", [&] { write("Once-English.properties", "k = back\n"); }, "back", 1},
      {"root", [&] { qel::testing::setEnvironmentVariable("ZKHome", other.root().c_str()); }, "k",
       1},
  };
  for (const auto& step : steps) {
    step.apply();
    // Counts the loads this step's build adds to the process-wide total.
    const long before = qel::messageTableLoads();
    MessageText m("Once");
    EXPECT_EQ(build(m, "k", {}), step.want) << step.change;
    EXPECT_EQ(qel::messageTableLoads() - before, step.loads) << step.change;
  }
}

}  // namespace
