// StringMap: finds and reads the message files of one table.
//
// For a table name (the base, e.g. "InfoStrings") the files live in the
// installation's Lang directory, named base + "-" + suffix + ".properties":
// the English file (suffix "English"), then the region files and, when the
// language is not English and no region file was read, the language files
// (suffixes from LocaleNames: "de_DE" and "German_Germany", "de" and
// "German"). Files are read in that order and a key keeps the first text
// stored for it, so English texts win wherever the English file has them.
// When the installation provides no file at all, the files the host program
// carries (BundledMessages.h) are read instead, by the same names and in the
// same order; they count as read. When no English file is found, the English
// texts compiled into the library are added last: they fill only the keys no
// file provided.
//
// Status: 0, or -1 when no file could be opened or a file could not be read
// to its end (the pairs read so far stay). When no file at all is found, one
// report goes to the error log (class "StringMap", method
// "readStringFile"); it is made at most once per process, since every
// process manager loads a table.
//
// Ownership: the table is created by the first loadedTable() call and
// belongs to whoever takes it; StringMap never deletes it. One thread at a
// time per object.
#ifndef QEL_DIAGNOSTICS_STRINGMAP_H_
#define QEL_DIAGNOSTICS_STRINGMAP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "qelLib/MHashTable.h"
#include "qelLib/MString.h"

class StringMap {
 public:
  // Files in the installation's Lang directory, for the user's locale.
  explicit StringMap(const char* baseName);
  // Files in langDir, for the named locale (tests, tools).
  StringMap(const char* baseName, const char* langDir, const char* localeName);
  virtual ~StringMap();
  StringMap(const StringMap&) = delete;
  StringMap& operator=(const StringMap&) = delete;

  // The first call reads the files (readStringFile); every call returns the
  // same table, empty when nothing could be read.
  MHashTable<MString, MString>* loadedTable();
  // Reads the files into the table; does nothing once a load was made.
  void readStringFile();
  // Every file a load reads or looks for, in the order considered (English,
  // region, language). Resolved once per object: a load that follows reads
  // exactly these.
  std::vector<MString> filePaths();

  int loaded() const { return loaded_; }
  int status() const { return status_; }
  int english() const { return english_; }
  const MString& englishFilePath() const { return englishFilePath_; }
  const std::vector<MString>& regionFilePaths() const { return regionFilePaths_; }
  const std::vector<MString>& languageFilePaths() const { return languageFilePaths_; }

  // Lets the next load without any file report again (tests).
  static void resetMissingFilesReport();

 private:
  void composePaths();
  // 1 when the file was opened (whatever it held), 0 when not.
  int readOneFile(const MString& path);
  // The host's file of the same name as path's; 1 when there is one.
  int readBundled(const MString& path);
  void addPair(const MString& key, const MString& value);
  void reportMissingFiles() const;

  MHashTable<MString, MString>* table_;
  std::int32_t loaded_;
  std::int32_t status_;
  std::int32_t english_;
  std::int32_t attempted_;
  MString baseName_;
  MString langDir_;
  std::string localeName_;
  std::int32_t useInstallation_;
  std::int32_t composed_;
  MString englishFilePath_;
  std::vector<MString> regionFilePaths_;
  std::vector<MString> languageFilePaths_;
};

#endif  // QEL_DIAGNOSTICS_STRINGMAP_H_
