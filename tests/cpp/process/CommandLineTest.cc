/*
 * Checks splitCommandLine against a table of lines and the arguments they must split into.
 * Backslashes are literal unless they come before a quote, a doubled quote inside quotes gives one
 * literal quote, an unclosed quote runs to the end, and a null line gives no arguments.
 */
#include "process/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, SplitsLikeAWindowsProgram) {
  const struct {
    const char* line;
    Args args;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"a  b\tc", {"a", "b", "c"}},
      {R"("two words" x)", {"two words", "x"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"("" "")", {"", ""}},
      {R"(a\"b)", {R"(a"b)"}},
      {R"(a\\"b c")", {R"(a\b c)"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"(c:\dir\ x)", {R"(c:\dir\)", "x"}},
      {R"("e\\")", {R"(e\)"}},
      {R"("say ""hi""")", {R"(say "hi")"}},
      {R"("open)", {"open"}},
      {"trailing\\", {"trailing\\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(qel::splitCommandLine(c.line), c.args) << c.line;
  EXPECT_EQ(qel::splitCommandLine(nullptr), Args{});
}

}  // namespace
