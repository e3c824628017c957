/*
 * Builds one message table from a chain of files. composePaths() fixes the English, region and
 * language paths once, either from the installation and the user's locale or from the values given
 * at construction. readStringFile() creates the table and reads those paths in order through
 * addPair(), falling back to the host's bundled files and then to the built-in English texts.
 * loadedTable() starts that single read; the attempted_ flag keeps any later call from reading
 * again, so a failed load is not retried on the same object.
 */
#include "diagnostics/StringMap.h"

#include <atomic>
#include <memory>

#include "diagnostics/BuiltinMessages.h"
#include "diagnostics/BundledMessages.h"
#include "diagnostics/LocaleNames.h"
#include "diagnostics/LogError.h"
#include "diagnostics/PropertiesParser.h"
#include "foundation/FilePath.h"
#include "foundation/InstallDirs.h"
#include "platform/TextFiles.h"
#include "platform/UserLocale.h"

namespace {

constexpr int kInitialTableSize = 50;
// Shared by every StringMap in the process; exchange() in readStringFile() lets only the first
// load that finds nothing make the report.
std::atomic<bool> gMissingFilesReported{false};

}  // namespace

StringMap::StringMap(const char* baseName)
    : table_(nullptr),
      loaded_(0),
      status_(0),
      english_(1),
      attempted_(0),
      baseName_(baseName),
      useInstallation_(1),
      composed_(0) {}

StringMap::StringMap(const char* baseName, const char* langDir, const char* localeName)
    : table_(nullptr),
      loaded_(0),
      status_(0),
      english_(1),
      attempted_(0),
      baseName_(baseName),
      langDir_(langDir),
      localeName_(localeName != nullptr ? localeName : ""),
      useInstallation_(0),
      composed_(0) {}

StringMap::~StringMap() = default;

MHashTable<MString, MString>* StringMap::loadedTable() {
  if (attempted_ == 0) {
    readStringFile();
  }
  return table_;
}

void StringMap::resetMissingFilesReport() { gMissingFilesReported.store(false); }

std::vector<MString> StringMap::filePaths() {
  composePaths();
  std::vector<MString> paths{englishFilePath_};
  paths.insert(paths.end(), regionFilePaths_.begin(), regionFilePaths_.end());
  paths.insert(paths.end(), languageFilePaths_.begin(), languageFilePaths_.end());
  return paths;
}

void StringMap::composePaths() {
  if (composed_ != 0) {
    return;
  }
  // Set before the work, so filePaths() and readStringFile() both see the paths resolved by the
  // first call.
  composed_ = 1;
  if (useInstallation_ != 0) {
    // Only the installation constructor looks up the locale and directory; the other keeps what it
    // was given.
    localeName_ = qel::port::messagesLocaleName();
    langDir_ = InstallDirs(1).langDir();
  }
  const qel::LocaleNames names = qel::localeNamesFor(localeName_.c_str());
  english_ = names.english ? 1 : 0;

  FilePath dir;
  dir.setDirectory(langDir_.cStr());
  // Example: base "InfoStrings" with suffix "de_DE" gives InfoStrings-de_DE.properties in the Lang
  // directory.
  const auto pathOf = [&dir, this](const char* suffix) {
    FilePath file = dir;
    file.setFname((baseName_ + "-" + suffix).cStr()).setExt("properties");
    return file.fullPath();
  };
  englishFilePath_ = pathOf("English");
  regionFilePaths_.clear();
  languageFilePaths_.clear();
  for (const std::string& region : names.regions) {
    regionFilePaths_.push_back(pathOf(region.c_str()));
  }
  for (const std::string& language : names.languages) {
    languageFilePaths_.push_back(pathOf(language.c_str()));
  }
}

void StringMap::readStringFile() {
  // Any earlier attempt, successful or not, ends here, so the table is created once and never
  // replaced.
  if (loaded_ != 0 || attempted_ != 0) {
    return;
  }
  attempted_ = 1;
  composePaths();
  table_ = new MHashTable<MString, MString>(kInitialTableSize);

  const int englishRead = readOneFile(englishFilePath_);
  int regionRead = 0;
  for (const MString& path : regionFilePaths_) {
    // One opened region file is enough to skip the language files below.
    regionRead |= readOneFile(path);
  }
  int languageRead = 0;
  if (english_ == 0 && regionRead == 0) {
    for (const MString& path : languageFilePaths_) {
      languageRead |= readOneFile(path);
    }
  }
  int bundledRead = 0;
  int bundledEnglish = 0;
  // Bundled files are consulted only by the installation constructor, and only when no
  // installation file opened.
  if ((englishRead | regionRead | languageRead) == 0 && useInstallation_ != 0) {
    // No installation files at all: the files the host program carries, in
    // the same order.
    bundledEnglish = readBundled(englishFilePath_);
    int bundledRegion = 0;
    for (const MString& path : regionFilePaths_) {
      bundledRegion |= readBundled(path);
    }
    int bundledLanguage = 0;
    if (english_ == 0 && bundledRegion == 0) {
      for (const MString& path : languageFilePaths_) {
        bundledLanguage |= readBundled(path);
      }
    }
    bundledRead = bundledEnglish | bundledRegion | bundledLanguage;
  }
  // The built-in English pairs are added after every file, so they only fill keys no file
  // provided.
  if ((englishRead | bundledEnglish) == 0) {
    const std::string_view text = qel::builtinEnglishMessages();
    qel::parseProperties(text.data(), text.size(),
                         [this](const MString& k, const MString& v) { addPair(k, v); });
  }
  // The built-in texts do not count as a load: with no file read, loaded_ stays 0 and status is -1
  // even though the table holds the built-in pairs.
  if ((englishRead | regionRead | languageRead | bundledRead) != 0) {
    loaded_ = 1;
  } else {
    status_ = -1;
    if (!gMissingFilesReported.exchange(true)) {
      reportMissingFiles();
    }
  }
}

int StringMap::readOneFile(const MString& path) {
  qel::port::InputFile file;
  if (!file.open(path.cStr())) {
    return 0;
  }
  qel::PropertiesParser parser([this](const MString& k, const MString& v) { addPair(k, v); });
  // The parser carries a line split across two reads, so the buffer size does not limit line
  // length.
  char buf[16384];
  for (;;) {
    const long n = file.read(buf, sizeof buf);
    // A read error still counts as an opened file (returns 1), so the fallbacks are not tried;
    // only the status records it.
    if (n < 0) {
      status_ = -1;  // what was read so far stays
      return 1;
    }
    if (n == 0) {
      break;
    }
    parser.feed(buf, static_cast<std::size_t>(n));
  }
  parser.finish();
  return 1;
}

int StringMap::readBundled(const MString& path) {
  std::string name = path.cStr() != nullptr ? path.cStr() : "";
  // Only the name after the last slash or backslash is looked up, so bundled files match whatever
  // the Lang directory is.
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::string content;
  if (!qel::bundledMessageFile(name, content)) return 0;
  qel::parseProperties(content.data(), content.size(),
                       [this](const MString& k, const MString& v) { addPair(k, v); });
  return 1;
}

void StringMap::addPair(const MString& key, const MString& value) {
  auto data = std::make_unique<MString>(value);
  // When the table reports any status other than 1, it has not adopted the value, and the
  // unique_ptr deletes it at the end of the call.
  table_->insertElement(key, data.get());
  if (table_->status() == 1) {
    static_cast<void>(data.release());  // adopted by the table
  }
}

void StringMap::reportMissingFiles() const {
  MString message("Failed to open any String File.");
  message.append("\n   ").append(englishFilePath_.cStr());
  for (const MString& path : languageFilePaths_) {
    message.append("\n   ").append(path.cStr());
  }
  if (regionFilePaths_.empty()) {
    message.append("\n   ");
  }
  for (const MString& path : regionFilePaths_) {
    message.append("\n   ").append(path.cStr());
  }
  LogError log("StringMap", "readStringFile");
  log.setMessage(message.cStr()).logAppError();
}
