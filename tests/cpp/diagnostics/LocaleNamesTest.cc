/*
 * Checks that localeNamesFor maps a locale string to region names in both the POSIX scheme (de_DE)
 * and the Windows scheme (German_Germany), plus language names and an English flag. Encoding and
 * modifier suffixes are dropped, and unknown codes are passed through as given. C, C.UTF-8, POSIX
 * and the empty string give no names and count as English.
 */
#include "diagnostics/LocaleNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

struct Case {
  const char* locale;
  Names regions;
  Names languages;
  bool english;
};

// A region with no known Windows name, such as de_LI, keeps only its code, and a bare language
// such as fr gives no region.
TEST(LocaleNamesTest, RegionsAndLanguagesInBothSchemes) {
  const Case cases[] = {
      {"de_DE.UTF-8@euro", {"de_DE", "German_Germany"}, {"de", "German"}, false},
      {"German_Germany.1252", {"de_DE", "German_Germany"}, {"de", "German"}, false},
      {"English_United States.1252", {"en_US", "English_United States"}, {"en", "English"}, true},
      {"en_GB.UTF-8", {"en_GB", "English_United Kingdom"}, {"en", "English"}, true},
      {"fr", {}, {"fr", "French"}, false},
      {"de_LI.UTF-8", {"de_LI"}, {"de", "German"}, false},
      {"xx_YY", {"xx_YY"}, {"xx"}, false},
      {"Klingon_Empire.1252", {"Klingon_Empire"}, {"Klingon"}, false},
      {"C", {}, {}, true},
      {"C.UTF-8", {}, {}, true},
      {"POSIX", {}, {}, true},
      {"", {}, {}, true},
  };
  for (const Case& c : cases) {
    const qel::LocaleNames got = qel::localeNamesFor(c.locale);
    EXPECT_EQ(got.regions, c.regions) << c.locale;
    EXPECT_EQ(got.languages, c.languages) << c.locale;
    EXPECT_EQ(got.english, c.english) << c.locale;
  }
}

}  // namespace
