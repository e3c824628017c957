#include "process/EnvironmentEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

TEST(EnvironmentEditsTest, SetsRemovesAndKeepsOrderWithExactNames) {
  qel::EnvironmentEdits edits(false);
  Entries env{"A=1", "B=2", "C=3", "B=dup", "Path=/x"};
  edits.assign({"B=new", "D=4", "C=5", "PATH=/y"}, {"A", "C", "Z"});
  edits.applyTo(&env);
  EXPECT_EQ(env, (Entries{"B=new", "C=5", "Path=/x", "D=4", "PATH=/y"}));
  edits.clear();
  edits.applyTo(&env);
  EXPECT_EQ(env.size(), 5u);
}

// Windows' rules: "path" names the same variable as "Path", and the block is
// sorted by name whatever the case.
TEST(EnvironmentEditsTest, IgnoringCaseReplacesRemovesAndSorts) {
  qel::EnvironmentEdits edits(true);
  Entries env{"windir=C:\\Windows", "Path=C:\\bin", "TEMP=C:\\t", "ComSpec=cmd.exe"};
  edits.assign({"PATH=D:\\bin", "apple=1"}, {"temp", "COMSPEC"});
  edits.applyTo(&env);
  EXPECT_EQ(env, (Entries{"apple=1", "PATH=D:\\bin", "windir=C:\\Windows"}));
}

}  // namespace
