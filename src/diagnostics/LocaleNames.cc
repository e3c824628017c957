/*
 * Splits a locale name into region and language names in both POSIX and Windows spelling, so one
 * set of message files serves both hosts. The code set and modifier are stripped, and the part
 * before "_" is the language. Two built-in tables translate codes to names and names to codes.
 * Results come POSIX first, empty names are dropped and duplicates are removed. The result also
 * says whether the locale is English.
 */
#include "diagnostics/LocaleNames.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

struct NamePair {
  const char* code;  // ISO 639 language or ISO 3166 country code
  const char* name;  // the Windows runtime's name for it
};

// Both "nb" and "no" map to "Norwegian". Looking up by name returns the first match, so
// "Norwegian" gives "nb".
constexpr NamePair kLanguages[] = {
    {"ar", "Arabic"},    {"cs", "Czech"},   {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},     {"en", "English"}, {"es", "Spanish"},    {"fi", "Finnish"},
    {"fr", "French"},    {"he", "Hebrew"},  {"hu", "Hungarian"},  {"it", "Italian"},
    {"ja", "Japanese"},  {"ko", "Korean"},  {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"no", "Norwegian"}, {"pl", "Polish"},  {"pt", "Portuguese"}, {"ru", "Russian"},
    {"sk", "Slovak"},    {"sv", "Swedish"}, {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"zh", "Chinese"},
};

constexpr NamePair kCountries[] = {
    {"AT", "Austria"},      {"AU", "Australia"},      {"BE", "Belgium"},
    {"BR", "Brazil"},       {"CA", "Canada"},         {"CH", "Switzerland"},
    {"CN", "China"},        {"CZ", "Czech Republic"}, {"DE", "Germany"},
    {"DK", "Denmark"},      {"ES", "Spain"},          {"FI", "Finland"},
    {"FR", "France"},       {"GB", "United Kingdom"}, {"GR", "Greece"},
    {"HU", "Hungary"},      {"IE", "Ireland"},        {"IL", "Israel"},
    {"IN", "India"},        {"IT", "Italy"},          {"JP", "Japan"},
    {"KR", "Korea"},        {"LU", "Luxembourg"},     {"MX", "Mexico"},
    {"NL", "Netherlands"},  {"NO", "Norway"},         {"NZ", "New Zealand"},
    {"PL", "Poland"},       {"PT", "Portugal"},       {"RU", "Russia"},
    {"SE", "Sweden"},       {"SK", "Slovakia"},       {"TR", "Turkey"},
    {"TW", "Taiwan"},       {"UA", "Ukraine"},        {"US", "United States"},
    {"ZA", "South Africa"},
};

// Compares case-insensitively for ASCII letters only. Other bytes must match exactly.
bool sameIgnoringCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

template <std::size_t N>
const char* byCode(const NamePair (&table)[N], const std::string& code) {
  for (const NamePair& p : table) {
    // Code lookup is case-sensitive: "de" finds German, but the country "de" (lower case) finds
    // nothing.
    if (code == p.code) return p.name;
  }
  return nullptr;
}

template <std::size_t N>
const char* byName(const NamePair (&table)[N], const std::string& name) {
  for (const NamePair& p : table) {
    if (sameIgnoringCase(name, p.name)) return p.code;
  }
  return nullptr;
}

// POSIX language codes are two or three lower-case letters.
bool isPosixLanguage(const std::string& s) {
  // A name that fails this test, such as "German" or "EN", is treated as a Windows name and
  // translated back to a code.
  return (s.size() == 2 || s.size() == 3) &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Skips empty strings, so a failed lookup adds nothing.
void addOnce(std::vector<std::string>& list, const std::string& s) {
  if (!s.empty() && std::find(list.begin(), list.end(), s) == list.end()) {
    list.push_back(s);
  }
}

}  // namespace

LocaleNames localeNamesFor(const char* localeName) {
  LocaleNames out;
  std::string base = localeName != nullptr ? localeName : "";
  // Cuts at the first "." or "@". For example, "de_DE.UTF-8@euro" becomes "de_DE".
  base = base.substr(0, base.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") {
    out.english = true;
    return out;
  }
  const std::size_t bar = base.find('_');
  const std::string language = base.substr(0, bar);
  // Without "_", the country is empty and no region is produced.
  const std::string country = bar == std::string::npos ? std::string() : base.substr(bar + 1);

  std::string posixLanguage;
  std::string windowsLanguage;
  std::string posixCountry;
  std::string windowsCountry;
  // Example: "German_Germany" takes the else branch and gets "de" and "DE" by name, so the regions
  // are "de_DE" and "German_Germany" and the languages are "de" and "German".
  if (isPosixLanguage(language)) {
    posixLanguage = language;
    posixCountry = country;
    const char* name = byCode(kLanguages, language);
    windowsLanguage = name != nullptr ? name : "";
    name = byCode(kCountries, country);
    windowsCountry = name != nullptr ? name : "";
  } else {
    windowsLanguage = language;
    windowsCountry = country;
    const char* code = byName(kLanguages, language);
    posixLanguage = code != nullptr ? code : "";
    code = byName(kCountries, country);
    posixCountry = code != nullptr ? code : "";
  }

  // A region needs both parts in the same scheme. For example, "xx_DE" gives no POSIX region
  // because "xx" is not in the table.
  if (!country.empty()) {
    if (!posixLanguage.empty() && !posixCountry.empty()) {
      addOnce(out.regions, posixLanguage + "_" + posixCountry);
    }
    if (!windowsLanguage.empty() && !windowsCountry.empty()) {
      addOnce(out.regions, windowsLanguage + "_" + windowsCountry);
    }
  }
  addOnce(out.languages, posixLanguage);
  addOnce(out.languages, windowsLanguage);
  // Checked on the language as written, so "EN_us" and "english" count as English.
  out.english = sameIgnoringCase(language, "en") || sameIgnoringCase(language, "English");
  return out;
}

}  // namespace qel
