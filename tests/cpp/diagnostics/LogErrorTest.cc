/*
 * Checks LogError reporting: the console layout in full and brief modes, what pending key, message
 * and OS error state each report uses and clears, the assertion for a blank method name, and the
 * XML log file. For the log file it checks the name, the 0600 mode, escaping, well-formedness
 * after every report, concurrent writers and the console fallback when the file cannot be created.
 * parsedEntries reparses the file with libxml2 so that each check sees the file as a parser would.
 */
#include "diagnostics/LogError.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DiagnosticsFixture.h"

namespace {

using LogErrorTest = DiagnosticsFixture;

// The texts of the <excptMsg> elements of a well-formed log; fails the test
// when the file does not parse or is not shaped as a log.
std::vector<std::string> parsedEntries(const std::string& xml) {
  std::vector<std::string> out;
  // The network is disabled and libxml2's own messages are silenced; a parse failure shows up only
  // as the EXPECT below and an empty result.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "log.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  EXPECT_NE(doc, nullptr) << "not well-formed:\n" << xml;
  if (doc == nullptr) return out;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  // The root must be <logfile>; each element under it is one report.
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "logfile");
  for (xmlNodePtr e = root->children; e != nullptr; e = e->next) {
    if (e->type != XML_ELEMENT_NODE) continue;
    std::vector<std::string> names;
    for (xmlNodePtr c = e->children; c != nullptr; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      names.emplace_back(reinterpret_cast<const char*>(c->name));
      if (names.back() == "excptMsg") {
        // xmlNodeGetContent returns a copy that must be released with xmlFree once it is copied
        // into the string.
        xmlChar* text = xmlNodeGetContent(c);
        out.emplace_back(reinterpret_cast<const char*>(text));
        xmlFree(text);
      }
    }
    // Every report holds exactly these four child elements in this order; text nodes between them
    // are skipped.
    EXPECT_EQ(names, (std::vector<std::string>{"hostName", "excptMsg", "timeStamp", "stackTrace"}));
  }
  xmlFreeDoc(doc);
  return out;
}

// A full report is a header line, a Class/Method line, the text and a blank line. In brief mode
// only text is printed: an unknown key prints as itself, and an OS error prints strerror's text
// before the message.
TEST_F(LogErrorTest, ConsoleLayout) {
  LogError log("Debug", "debugToFile");
  testing::internal::CaptureStdout();
  log.setMessageKey("ERR_FileCreate").addArgument("/x/y.dbg");
  log.logAppError();
  LogError::setBriefConsole(1);
  log.setMessageKey("ERR_NotAKey").addArgument("ignored");
  log.logAppError();
  log.setMessageKey("ERR_ProcessName").addArgument("tool");
  log.logOSError(ENOENT);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::regex want(
      "[^\n]+\nClass: Debug  Method: debugToFile\nThe file /x/y.dbg could not be created\\.\n\n"
      "ERR_NotAKey\n" +
      std::string(std::strerror(ENOENT)) + "\nWaiting for the program tool failed\\.\n");
  EXPECT_TRUE(std::regex_match(out, want)) << out;
}

// The expected output shows the order: the explicit message is used first, the still-pending key
// gives the next report, and the -1 OS report prints errno's EACCES text.
TEST_F(LogErrorTest, PendingStateRules) {
  LogError::setBriefConsole(1);
  LogError log("C", "m");
  testing::internal::CaptureStdout();
  // An explicit message leaves a pending key for the next report.
  log.setMessageKey("ERR_FileCreate").addArgument("f");
  log.setMessage("explicit").logAppError();
  log.logAppError();
  // An OS error report does not show the explicit message; it clears it.
  log.setMessage("hidden");
  errno = EACCES;
  log.setOSError(-1).logOSError(-1);
  log.logAppError();
  const std::string want =
      "explicit\nThe file f could not be created.\n" + std::string(std::strerror(EACCES)) + "\n\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
}

// A blank method name writes the assertion text to standard error, and the report still reaches
// standard output with an empty method.
TEST_F(LogErrorTest, BlankMethodNameIsAssertedAndReported) {
  LogError::setBriefConsole(0);
  LogError log("C", "");
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  log.setMessage("text").logAppError();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Assertion failed: file \"w:\\CPP\\Src\\core\\qelLib\\LogError\", line 240\n"
            "Method Name is blank.\n");
  EXPECT_NE(out.find("Class: C  Method: \ntext\n"), std::string::npos) << out;
}

// With no application name set, the file name carries "$Unknown$" and a 14-digit stamp, and the
// file must be readable by its owner only.
TEST_F(LogErrorTest, XmlLogIsWellFormedAfterEveryReport) {
  tree_.makeDir("Log");
  LogError::setLogToFile(1);
  LogError log("Cls", "meth");
  log.setMessage("a <b> & c").logAppError();
  const std::string path = LogError::logFilePath().cStr();
  EXPECT_TRUE(std::regex_match(
      path, std::regex(tree_.path("Log") + "/[^$/]+\\$Unknown\\$[^$/]*\\$\\d{14}\\.xml")))
      << path;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string xml = slurp(path);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<logfile>\n<errmsg>\n<hostName>", 0), 0u) << xml;
  // The raw file holds <, > and & as entities, while the parser gets the original characters back.
  EXPECT_NE(xml.find("<excptMsg>(Cls.meth)a &lt;b&gt; &amp; c</excptMsg>\n"), std::string::npos);
  EXPECT_EQ(parsedEntries(xml), std::vector<std::string>{"(Cls.meth)a <b> & c"});

  // A control byte and an invalid byte in an argument each come back from the parser as the
  // replacement character, so the file stays well-formed.
  log.setMessageKey("ERR_FileCreate").addArgument("x\x01y\xff").logAppError();
  xml = slurp(path);
  EXPECT_EQ(parsedEntries(xml).at(1),
            "(Cls.meth)The file x\xef\xbf\xbdy\xef\xbf\xbd could not be created.");
  // The file must parse after every report, so the closing tags are present after each write, not
  // just at close.
  for (int i = 2; i < 100; ++i) {
    log.setMessage(std::to_string(i).c_str()).logAppError();
    ASSERT_EQ(parsedEntries(slurp(path)).size(), static_cast<std::size_t>(i + 1));
  }
  xml = slurp(path);
  // 21 is the length of "</errmsg>\n</logfile>\n".
  EXPECT_EQ(xml.substr(xml.size() - 21), "</errmsg>\n</logfile>\n");
}

// Eight threads each write 40 reports, so all 320 entries must be present and distinct. A key or
// argument leaking between threads would duplicate or garble an entry.
TEST_F(LogErrorTest, ConcurrentReportsKeepTheirOwnKeysAndArguments) {
  tree_.makeDir("Log");
  LogError::setLogToFile(1);
  constexpr int kThreads = 8;
  constexpr int kReports = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      LogError log("T", "run");
      for (int i = 0; i < kReports; ++i) {
        const std::string arg = std::to_string(t) + "-" + std::to_string(i);
        log.setMessageKey("ERR_FileCreate").addArgument(arg.c_str()).logAppError();
      }
    });
  }
  for (std::thread& th : threads) th.join();
  const std::vector<std::string> entries = parsedEntries(slurp(LogError::logFilePath().cStr()));
  const std::set<std::string> distinct(entries.begin(), entries.end());
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kReports));
  EXPECT_EQ(distinct.size(), entries.size());
  for (const std::string& e : entries) {
    EXPECT_TRUE(
        std::regex_match(e, std::regex(R"(\(T\.run\)The file \d-\d+ could not be created\.)")))
        << e;
  }
}

// TEMP names a directory that does not exist, and the expected path lies in it. The first case
// fails with ENOENT; the second fails with ENAMETOOLONG because of a 300-character application
// name.
TEST_F(LogErrorTest, UncreatableLogReportsGoToTheConsoleAndItIsRetried) {
  qel::testing::ScopedEnv temp("TEMP", tree_.path("missing").c_str());
  LogError::setLogToFile(1);
  LogError::setBriefConsole(1);
  LogError log("C", "m");
  const struct {
    const char* dir;
    std::string application;
    int error;
  } cases[] = {{"missing", "Unknown", ENOENT}, {"missing", std::string(300, 'a'), ENAMETOOLONG}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    LogError::closeLogFile();
    LogError::setApplicationName(c.application.c_str());
    const std::string name = tree_.path(c.dir) + "/" + LogError::logFileName().cStr();
    testing::internal::CaptureStdout();
    log.setMessage("first").logAppError();
    log.setMessage("second").logAppError();
    const std::string out = testing::internal::GetCapturedStdout();
    // The timestamp may have moved on by a second.
    const std::string head = "The log file " + name.substr(0, name.size() - 14);
    EXPECT_EQ(out.rfind(head, 0), 0u) << out;
    const std::string tail = ".xml could not be created (" + std::string(std::strerror(c.error)) +
                             "); reports follow on the console.\nfirst\nsecond\n";
    EXPECT_EQ(out.substr(head.size() + 14), tail) << out;
    // After the failure openLogFile reports 0, and reports go on to the console.
    EXPECT_EQ(LogError::openLogFile(), 0);
    if (c.error == ENOENT) {
      // Once the directory exists, the next report retries the file, and only the report made
      // after that is in it.
      tree_.makeDir("missing");
      log.setMessage("kept").logAppError();
      EXPECT_EQ(parsedEntries(slurp(LogError::logFilePath().cStr())),
                std::vector<std::string>{"(C.m)kept"});
    }
  }
  // The application name is process-wide, so it is cleared for later tests.
  LogError::setApplicationName("");
}

}  // namespace
