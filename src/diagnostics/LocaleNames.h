// Which message files suit a locale.
//
// A locale name gives a region and a language: the name without its code
// set and modifier ("de_DE.UTF-8@euro" -> "de_DE", "German_Germany.1252" ->
// "German_Germany") is the region when it has a "_", and the text in front of
// the "_" is the language. Both naming schemes are known, so one directory
// of message files serves POSIX and Windows hosts: each name also brings its
// counterpart in the other scheme when the language (and, for a region, the
// country) is in the built-in table. POSIX names come first.
#ifndef QEL_DIAGNOSTICS_LOCALENAMES_H_
#define QEL_DIAGNOSTICS_LOCALENAMES_H_

#include <string>
#include <vector>

namespace qel {

struct LocaleNames {
  std::vector<std::string> regions;    // "de_DE", "German_Germany"; empty without "_"
  std::vector<std::string> languages;  // "de", "German"
  // English texts are the base of every table: true for the language "en"
  // or "English" (any case), and for the C and POSIX locales.
  bool english = false;
};

LocaleNames localeNamesFor(const char* localeName);

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_LOCALENAMES_H_
