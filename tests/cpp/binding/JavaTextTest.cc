/*
 * Checks the conversion of JVM modified UTF-8 to standard UTF-8, and to native text under the
 * current locale.
 */
#include "binding/JavaText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/TestPlatform.h"

namespace {

// An encoded NUL becomes a real zero byte, and a surrogate pair becomes one 4-byte sequence. Each
// lone surrogate, undecodable byte or truncated byte becomes U+FFFD (EF BF BD).
TEST(JavaTextTest, ModifiedUtf8BecomesStandardUtf8) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "plain"},
      {"\xC3\xBC", "\xC3\xBC"},                          // ü
      {"a\xC0\x80z", std::string("a\0z", 3)},            // U+0000
      {"\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},  // surrogate pair: U+1F600
      {"\xED\xA0\xBDx", "\xEF\xBF\xBDx"},                // lone high surrogate
      {"\xED\xB8\x80", "\xEF\xBF\xBD"},                  // lone low surrogate
      {"\xFF\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // bytes that decode to nothing
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // truncated sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qel::modifiedUtf8ToUtf8(c.in.data(), c.in.size()), c.out) << c.in;
  }
}

// The encoded NUL (C0 80) ends the native text, so tail is dropped. Under C.UTF-8, ü passes
// through; under C, it becomes '?'.
TEST(JavaTextTest, NativeTextFollowsTheLocaleAndEndsAtNul) {
  const std::string name = "tool-\xC3\xBC\xC0\x80tail";
  const std::string saved = qel::testing::savedLocale();
  ASSERT_TRUE(qel::testing::switchLocale("C.UTF-8"));
  EXPECT_EQ(qel::javaTextToNative(name.data(), name.size()), "tool-\xC3\xBC");
  qel::testing::switchLocale("C");
  EXPECT_EQ(qel::javaTextToNative(name.data(), name.size()), "tool-?");
  qel::testing::restoreLocale(saved);
}

}  // namespace
