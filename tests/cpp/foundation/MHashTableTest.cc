// The hash table: sizes and growth, status codes, key snapshots, equality,
// the stats/dump text, contract reports, ownership of keys and data, and a
// randomized comparison with std::map.
#include "qelLib/MHashTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "foundation/CountedText.h"
#include "qelLib/MString.h"

namespace {

using Table = MHashTable<MString, MString>;

// Builds the exact text one contract report writes to stderr, so tests can compare the captured
// output in full, file path and line number included.
std::string report(int line, const char* message) {
  return "Assertion failed: file \"w:\\CPP\\inc\\qelLib\\MHashTable\", line " +
         std::to_string(line) + "\n" + message + "\n";
}

// Keys named by their index; distinct, never empty.
MString keyOf(int i) { return MString(("key" + std::to_string(i)).c_str()); }

std::string text(const MString* s) { return s == nullptr ? "<null>" : s->cStr(); }

// Replaces with a new data object, which the table adopts when the key is
// present.
template <class K>
void replaceNew(MHashTable<K, K>& t, const K& key, const char* value) {
  // The unique_ptr frees the data unless the table reports 4 (replaced), the only case in which it
  // adopts the pointer. Either way nothing leaks, whether the key was present or not.
  auto data = std::make_unique<K>(value);
  t.replaceData(key, data.get());
  if (t.status() == 4) {
    static_cast<void>(data.release());
  }
}

// Inserts a new data object, which the table adopts unless it refuses the key.
template <class K>
void insertNew(MHashTable<K, K>& t, const K& key, const char* value) {
  // Status 1 means the pair was stored and the table now owns the data. On -2 (duplicate key) the
  // table refused it and the unique_ptr deletes it.
  auto data = std::make_unique<K>(value);
  t.insertElement(key, data.get());
  if (t.status() == 1) {
    static_cast<void>(data.release());
  }
}

// Sizes are never below 29; larger requests are rounded up to a prime: 30 gives 31 and 100 gives
// 101, while 10 and -5 both give 29.
TEST(MHashTableTest, SizesArePrimesOfAtLeast29) {
  Table t;
  EXPECT_EQ(t.tableSize(), 29);
  EXPECT_EQ(t.length(), 0);
  EXPECT_EQ(t.empty(), 1);
  // A fresh table reports status 1 and has no key snapshot until currentKeys is called on a
  // non-empty table.
  EXPECT_EQ(t.status(), 1);
  EXPECT_EQ(t.currentKeys(), nullptr);
  EXPECT_EQ(t.keySize(), 0);
  EXPECT_EQ(Table(10).tableSize(), 29);
  EXPECT_EQ(Table(-5).tableSize(), 29);
  EXPECT_EQ(Table(30).tableSize(), 31);
  EXPECT_EQ(Table(100).tableSize(), 101);

  // isPrime rejects 0, 1 and negatives, and rejects squares of primes such as 9 and 49. nextPrime
  // reaches INT_MAX from INT_MAX - 1 and returns 2 for any negative start.
  EXPECT_EQ(Table::isPrime(1), 0);
  EXPECT_EQ(Table::isPrime(2), 1);
  EXPECT_EQ(Table::isPrime(0), 0);
  EXPECT_EQ(Table::isPrime(-7), 0);
  EXPECT_EQ(Table::isPrime(9), 0);
  EXPECT_EQ(Table::isPrime(49), 0);
  EXPECT_EQ(Table::isPrime(43), 1);
  EXPECT_EQ(Table::isPrime(INT_MAX), 1);
  EXPECT_EQ(Table::nextPrime(INT_MAX - 1), INT_MAX);
  EXPECT_EQ(Table::nextPrime(-100), 2);
  EXPECT_EQ(Table::nextPrime(64), 67);
}

// Sizes go 29 to 43 to 67. Twenty-three entries fit in 29 buckets; the 24th insert (i = 23) grows
// the table to 43, and the 35th (i = 34) grows it to 67.
TEST(MHashTableTest, GrowsAt24And35EntriesKeepingEveryPair) {
  Table t;
  const MString* firstData = nullptr;
  for (int i = 0; i < 35; ++i) {
    t.insertElement(keyOf(i), new MString(std::to_string(i * 7).c_str()));
    EXPECT_EQ(t.status(), 1);
    if (i == 0) {
      firstData = t.item(keyOf(0));
    }
    if (i == 22) {
      EXPECT_EQ(t.tableSize(), 29);
      EXPECT_EQ(t.resizeCount(), 0);
    }
    if (i == 23 || i == 33) {
      EXPECT_EQ(t.tableSize(), 43);
      EXPECT_EQ(t.resizeCount(), 1);
    }
  }
  EXPECT_EQ(t.tableSize(), 67);
  EXPECT_EQ(t.resizeCount(), 2);
  EXPECT_EQ(t.length(), 35);
  for (int i = 0; i < 35; ++i) {
    ASSERT_NE(t.item(keyOf(i)), nullptr) << i;
    EXPECT_EQ(*t.item(keyOf(i)), std::to_string(i * 7).c_str());
  }
  // Getting the same pointer back after two growths shows the rehash moves the stored pairs
  // instead of copying the data.
  EXPECT_EQ(t.item(keyOf(0)), firstData);  // pairs were moved, not copied

  // wipeOut deletes every pair and resets status to 1, but keeps the bucket count and resizeCount.
  t.wipeOut();
  EXPECT_EQ(t.length(), 0);
  EXPECT_EQ(t.status(), 1);
  EXPECT_EQ(t.tableSize(), 67);
  EXPECT_EQ(t.resizeCount(), 2);

  // newTable rebuilds with a fresh size (50 rounds up to 53) and resets resizeCount to 0.
  t.newTable(50);
  EXPECT_EQ(t.tableSize(), 53);
  EXPECT_EQ(t.resizeCount(), 0);
}

// Status codes: 1 inserted, -2 duplicate, 2 found, -3 not found, 3 deleted, 4 replaced. Only
// insert, item, replace and delete set it.
TEST(MHashTableTest, StatusCodesOfEachOperation) {
  Table t;
  t.insertElement("k", new MString("v"));
  EXPECT_EQ(t.status(), 1);

  std::unique_ptr<MString> rejected(new MString("other"));
  t.insertElement("k", rejected.get());  // stays ours
  EXPECT_EQ(t.status(), -2);
  EXPECT_EQ(*t.item("k"), "v");
  EXPECT_EQ(t.status(), 2);
  EXPECT_EQ(t.item("missing"), nullptr);
  EXPECT_EQ(t.status(), -3);

  EXPECT_EQ(t.keyExists("k"), 1);
  EXPECT_EQ(t.keyExists("missing"), 0);
  t.length();
  t.currentKeys();
  EXPECT_EQ(t.status(), -3);  // queries keep the last status

  std::unique_ptr<MString> notTaken(new MString("x"));
  t.replaceData("missing", notTaken.get());
  EXPECT_EQ(t.status(), -3);
  t.replaceData("k", new MString("w"));
  EXPECT_EQ(t.status(), 4);
  EXPECT_EQ(*t.item("k"), "w");
  // Replacing a value with the pointer the table already holds must leave it readable; item still
  // returns "w" afterwards.
  t.replaceData("k", const_cast<MString*>(t.item("k")));  // the data it already holds
  EXPECT_EQ(*t.item("k"), "w");

  // Null data is accepted, but item then returns null with status -3, just as for a missing key.
  // Only keyExists tells the two cases apart.
  t.insertElement("n", nullptr);
  EXPECT_EQ(t.status(), 1);
  EXPECT_EQ(t.item("n"), nullptr);  // present, but no data
  EXPECT_EQ(t.status(), -3);
  EXPECT_EQ(t.keyExists("n"), 1);

  t.deleteElement("missing");
  EXPECT_EQ(t.status(), -3);
  // A miss deletes nothing: both "k" and "n" are still present.
  EXPECT_EQ(t.length(), 2);
  t.deleteElement("k");
  EXPECT_EQ(t.status(), 3);
  EXPECT_EQ(t.length(), 1);
  EXPECT_EQ(t.keyExists("k"), 0);
}

// Bucket is hashValue % 29: "a" is 97 % 29 = 10, "~" is 126 % 29 = 10, and "b" is 98 % 29 = 11.
// Keys come out by ascending bucket, and within bucket 10 in insertion order, so "~" comes before
// "a".
TEST(MHashTableTest, CurrentKeysFollowBucketThenInsertionOrder) {
  Table t;
  // "a" (97) and "~" (126) share bucket 10; "b" is in bucket 11.
  t.insertElement("b", new MString("3"));
  t.insertElement("~", new MString("2"));
  t.insertElement("a", new MString("1"));
  // The snapshot is an array of key copies held by the table. keySize gives its length, and it is
  // only refreshed by the next currentKeys call.
  const MString* keys = t.currentKeys();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(t.keySize(), 3);
  EXPECT_EQ(keys[0], "~");
  EXPECT_EQ(keys[1], "a");
  EXPECT_EQ(keys[2], "b");

  t.deleteElement("~");
  const MString* again = t.currentKeys();
  EXPECT_EQ(t.keySize(), 2);
  EXPECT_EQ(again[0], "a");
  EXPECT_EQ(again[1], "b");
  t.wipeOut();
  EXPECT_EQ(t.keySize(), 2);  // the snapshot outlives wipeOut
  EXPECT_EQ(again[1], "b");
  EXPECT_EQ(t.currentKeys(), nullptr);
  EXPECT_EQ(t.keySize(), 0);
}

// Equality is structural: same bucket count, and in every chain the same keys in the same order
// with data equal by value, where null equals null. same() is identity only.
TEST(MHashTableTest, EqualityIsStructural) {
  Table a;
  Table b;
  EXPECT_EQ(a == b, 1);
  a.insertElement("a", new MString("1"));
  a.insertElement("~", new MString("2"));
  a.insertElement("n", nullptr);
  b.insertElement("a", new MString("1"));
  b.insertElement("~", new MString("2"));
  b.insertElement("n", nullptr);
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a.same(b), 0);
  EXPECT_EQ(a.same(a), 1);

  Table reordered;  // same pairs, other order in the shared chain
  reordered.insertElement("~", new MString("2"));
  reordered.insertElement("a", new MString("1"));
  reordered.insertElement("n", nullptr);
  // "~" and "a" share bucket 10, so inserting them in the other order reverses that chain and the
  // tables compare unequal.
  EXPECT_EQ(a != reordered, 1);

  Table bigger(31);
  bigger.insertElement("a", new MString("1"));
  bigger.insertElement("~", new MString("2"));
  bigger.insertElement("n", nullptr);
  EXPECT_EQ(a == bigger, 0);

  b.replaceData("a", new MString("changed"));
  EXPECT_EQ(a == b, 0);
  b.replaceData("a", new MString("1"));
  b.replaceData("n", new MString("now set"));
  EXPECT_EQ(a == b, 0);
}

// dump prints a header, a rule 75 wide less the indent, the title line, the stats, and then each
// non-empty bucket with a 60-hyphen rule and its key and data lines. Collisions is 1 because "a"
// and "~" share bucket 10, which also gives the chain length of 2.
TEST(MHashTableTest, StatsAndDumpText) {
  Table t;
  t.insertElement("a", new MString("1"));
  t.insertElement("~", new MString("2"));
  t.insertElement("b", new MString("3"));
  const std::string rule75(75, '-');
  const std::string rule60(60, '-');

  std::ostringstream plain;
  t.dump("Title", 0, plain);
  EXPECT_EQ(plain.str(), "\nObject type: MHashTable\n" + rule75 +
                             "\nTitle\n"
                             "Table entries: 3\n"
                             "Table size:    29\n"
                             "Collisions:    1\n"
                             "Longest chain: 2\n"
                             "Resize count:  0\n"
                             "\n"
                             "Hash Table Index(hash code): 10\n" +
                             rule60 +
                             "\n"
                             "a\n1\n"
                             "~\n2\n"
                             "Hash Table Index(hash code): 11\n" +
                             rule60 +
                             "\n"
                             "b\n3\n"
                             "\n");

  std::ostringstream indented;
  t.dump("", 4, indented);
  // With indent 4 the header rule shrinks to 71 and the empty title prints no line. Key lines are
  // indented but data lines are not.
  EXPECT_EQ(indented.str(), "\n    Object type: MHashTable\n    " + std::string(71, '-') +
                                "\n"
                                "    Table entries: 3\n"
                                "    Table size:    29\n"
                                "    Collisions:    1\n"
                                "    Longest chain: 2\n"
                                "    Resize count:  0\n"
                                "\n"
                                "    Hash Table Index(hash code): 10\n    " +
                                rule60 +
                                "\n"
                                "    a\n1\n"
                                "    ~\n2\n"
                                "    Hash Table Index(hash code): 11\n    " +
                                rule60 +
                                "\n"
                                "    b\n3\n"
                                "\n");

  std::ostringstream stats;
  t.stats(nullptr, 80, stats);  // no title; the rule has no hyphens left
  const std::string pad(80, ' ');
  EXPECT_EQ(stats.str(), "\n" + pad + "Object type: MHashTable\n" + pad + "\n" + pad +
                             "Table entries: 3\n" + pad + "Table size:    29\n" + pad +
                             "Collisions:    1\n" + pad + "Longest chain: 2\n" + pad +
                             "Resize count:  0\n\n");
}

// An empty key is reported on stderr by each operation, yet is still inserted, replaced and
// deleted with the usual status codes.
TEST(MHashTableTest, EmptyKeysAreReportedAndStillUsed) {
  Table t;
  testing::internal::CaptureStderr();
  t.insertElement("", new MString("e"));
  EXPECT_EQ(t.status(), 1);
  t.replaceData("", new MString("f"));
  EXPECT_EQ(t.status(), 4);
  EXPECT_EQ(*t.item(""), "f");
  t.deleteElement("");
  EXPECT_EQ(t.status(), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            report(178, "Insert with empty key value.") +
                report(244, "Replace with empty key value.") +
                report(219, "Delete with empty key."));
  EXPECT_EQ(t.length(), 0);
}

TEST(MHashTableTest, OwnsKeyCopiesAndAdoptedData) {
  const int before = CountedText::live;
  CountedText::deadDestroyed = 0;
  {
    MHashTable<CountedText, CountedText> t;
    const CountedText key("k");
    insertNew(t, key, "d");
    // The caller's key, the table's own copy of it, and the adopted "d" make 3. The refused
    // duplicate adds one and replacing "d" with "e" deletes one, giving 4.
    EXPECT_EQ(CountedText::live - before, 3);  // caller's key, table's copy, data
    std::unique_ptr<CountedText> duplicate(new CountedText("x"));
    t.insertElement(key, duplicate.get());
    EXPECT_EQ(t.status(), -2);
    replaceNew(t, key, "e");
    EXPECT_EQ(t.status(), 4);
    EXPECT_EQ(CountedText::live - before, 4);
    // Forty new keys on top of "k" make 41 entries, enough to pass both growth points seen above.
    // Each insert adds a key copy and a data object (80 in total), and the temporary keys die.
    for (int i = 0; i < 40; ++i) {  // two growths: pairs move, nothing is copied
      insertNew(t, CountedText(("g" + std::to_string(i)).c_str()), "v");
    }
    EXPECT_EQ(CountedText::live - before, 4 + 80);
    t.deleteElement("g0");
    EXPECT_EQ(CountedText::live - before, 4 + 78);
    t.currentKeys();
    // The snapshot holds 40 copies: "k" plus the 39 remaining "g" keys.
    EXPECT_EQ(CountedText::live - before, 4 + 78 + 40);  // the snapshot holds copies
    t.wipeOut();
    // wipeOut frees all 40 stored keys and their data (80 objects), leaving the caller's key, the
    // refused duplicate and the snapshot.
    EXPECT_EQ(CountedText::live - before, 2 + 40);
    t.newTable(0);
    // newTable releases the 40 snapshot copies.
    EXPECT_EQ(CountedText::live - before, 2);
    insertNew(t, CountedText("last"), "one");
  }
  EXPECT_EQ(CountedText::live, before);
  EXPECT_EQ(CountedText::deadDestroyed, 0);
}

// Thousands of random operations on the table and on std::map side by side;
// results, status codes and final contents must agree. A small key space
// keeps chains long and exercises deletes of present keys and re-insertion.
TEST(MHashTableTest, AgreesWithStdMapUnderRandomOperations) {
  // A fixed seed makes any failure reproducible with the same sequence of steps.
  std::mt19937 rng(20240611);
  Table t;
  std::map<std::string, std::string> m;
  auto randomKey = [&rng] {
    const int n = static_cast<int>(rng() % 400);
    // n in [0, 400) maps to a letter n % 26 and a number n / 26 (30 gives "e1"), so the 400 keys
    // are distinct.
    return std::string(1, static_cast<char>('a' + n % 26)) + std::to_string(n / 26);
  };
  for (int step = 0; step < 6000; ++step) {
    const std::string k = randomKey();
    const std::string v = std::to_string(rng() % 1000);
    const bool present = m.count(k) != 0;
    switch (rng() % 4) {
      case 0: {
        auto data = std::make_unique<MString>(v.c_str());
        t.insertElement(k.c_str(), data.get());
        if (present) {
          ASSERT_EQ(t.status(), -2);
        } else {
          ASSERT_EQ(t.status(), 1);
          static_cast<void>(data.release());  // the table owns it now
          m[k] = v;
        }
        break;
      }
      case 1:
        t.deleteElement(k.c_str());
        ASSERT_EQ(t.status(), present ? 3 : -3);
        // Erasing unconditionally is harmless when the key is absent from the map.
        m.erase(k);
        break;
      case 2: {
        auto data = std::make_unique<MString>(v.c_str());
        t.replaceData(k.c_str(), data.get());
        ASSERT_EQ(t.status(), present ? 4 : -3);
        if (present) {
          static_cast<void>(data.release());  // the table owns it now
          m[k] = v;
        }
        break;
      }
      default: {
        const MString* got = t.item(k.c_str());
        // m[k] is evaluated only when present, so the lookup never adds a key to the model.
        ASSERT_EQ(text(got), present ? m[k] : "<null>") << k;
        ASSERT_EQ(t.status(), present ? 2 : -3);
        ASSERT_EQ(t.keyExists(k.c_str()), present ? 1 : 0);
        break;
      }
    }
    ASSERT_EQ(t.length(), static_cast<int>(m.size()));
  }
  EXPECT_GT(t.resizeCount(), 0);

  const MString* keys = t.currentKeys();
  ASSERT_EQ(t.keySize(), static_cast<int>(m.size()));
  std::set<std::string> seen;
  int lastBucket = -1;
  for (int i = 0; i < t.keySize(); ++i) {
    // The final snapshot must be in non-decreasing bucket order, list each key once (the set size
    // matches the map size), and map each key to the model's data.
    const int bucket = keys[i].hashValue() % t.tableSize();
    EXPECT_GE(bucket, lastBucket);  // bucket order
    lastBucket = bucket;
    seen.insert(keys[i].cStr());
    EXPECT_EQ(text(t.item(keys[i])), m[keys[i].cStr()]);
  }
  EXPECT_EQ(seen.size(), m.size());
}

}  // namespace
