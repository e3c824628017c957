// The key/data pair: what it adopts and deletes, equality with missing
// fields, and its stream form.
#include "qelLib/HashCntr.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "foundation/CountedText.h"
#include "qelLib/MString.h"

namespace {

using Pair = HashCntr<MString, MString>;
using CountedPair = HashCntr<CountedText, CountedText>;

TEST(HashCntrTest, OwnsKeyAndDataUntilUnlinked) {
  const int before = CountedText::live;
  auto* key = new CountedText("k");
  auto* data = new CountedText("d");
  std::unique_ptr<CountedText> keptKey;
  {
    CountedPair c(key, data);
    EXPECT_EQ(c.key(), key);
    EXPECT_EQ(c.data(), data);
    keptKey.reset(c.unlinkKey());
    EXPECT_EQ(c.key(), nullptr);
    c.replaceData(new CountedText("e"));  // deletes d
    EXPECT_EQ(CountedText::live - before, 2);
    c.replaceData(c.data());  // the same object is kept, not deleted
    EXPECT_EQ(c.data()->text(), "e");
    c.key(new CountedText("k2"));
    EXPECT_EQ(CountedText::live - before, 3);
  }
  EXPECT_EQ(CountedText::live - before, 1);  // the unlinked key
  keptKey.reset();
  EXPECT_EQ(CountedText::live, before);
}

TEST(HashCntrTest, EqualityNeedsEqualKeysAndEqualData) {
  Pair a(new MString("k"), new MString("v"));
  Pair same(new MString("k"), new MString("v"));
  Pair otherData(new MString("k"), new MString("w"));
  Pair otherKey(new MString("j"), new MString("v"));
  EXPECT_EQ(a == same, 1);
  EXPECT_EQ(a != same, 0);
  EXPECT_EQ(a == otherData, 0);
  EXPECT_EQ(a != otherKey, 1);

  // Missing fields equal only missing fields; nothing is dereferenced.
  Pair empty1;
  Pair empty2;
  Pair keyOnly(new MString("k"), nullptr);
  EXPECT_EQ(empty1 == empty2, 1);
  EXPECT_EQ(empty1 == a, 0);
  EXPECT_EQ(a == empty1, 0);
  EXPECT_EQ(keyOnly == a, 0);
  EXPECT_EQ(keyOnly == Pair(new MString("k"), nullptr), 1);
}

TEST(HashCntrTest, StreamsKeyNewlineData) {
  std::ostringstream os;
  os << Pair(new MString("k"), new MString("v")) << '|' << Pair(new MString("k"), nullptr) << '|'
     << Pair();
  EXPECT_EQ(os.str(), "k\nv|k\n|\n");
}

}  // namespace
