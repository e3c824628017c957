/*
 * Tests a byte-scrambling engine. A text is first escaped onto two printable pages: bytes 0x20 to
 * 0x7E and bytes 0xA0 to 0xFE. A marker byte recording the starting table row is then inserted,
 * and thirteen substitution rounds run through the shared tables. Each round can be undone because
 * every table row is a permutation of its page. The tests check several things: pinned forms still
 * read back; every byte value round-trips; the marker and rounds match an independent reference;
 * the 40-byte password form and its 30-byte cut behave as described; the user/password pair form
 * wipes the pair it keeps; and garbage or concurrent use never breaks reading.
 */
#include "services/Cypher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "services/CypherTables.h"

namespace qel {
namespace {

// Each page holds 95 bytes: page 0 starts at 32 and page 1 at 160 (128 + 32), which is how the
// tables and the reference rounds index them.
bool onPages(unsigned char b) { return (b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b <= 0xFE); }

::testing::AssertionResult allOnPages(const std::string& s) {
  // Stops at the first byte off the pages and names its value and offset, so a failure shows which
  // byte escaped the alphabet.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!onPages(b)) {
      return ::testing::AssertionFailure() << "byte 0x" << std::hex << int(b) << " at " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

// Maps a null text to an empty string, so that tests can compare with "" whether the engine hands
// back a null or an empty text.
std::string str(const MString& s) { return s.cStr() == nullptr ? std::string() : s.cStr(); }

std::string fromHex(const char* hex) {
  std::string out;
  // Reads two hex digits per byte, so "5F5D" gives 0x5F 0x5D; a lone trailing digit is dropped
  // because both characters must be present.
  for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2) {
    out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
  }
  return out;
}

std::string randomBytes(std::mt19937& rng, std::size_t n, int lo, int hi) {
  // The bounds are inclusive; callers pass a low bound of 1 when the bytes later travel as a C
  // string, where a zero would end the text early.
  std::uniform_int_distribution<int> byte(lo, hi);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(byte(rng));
  return s;
}

std::size_t escapedLength(const std::string& s) {
  std::size_t m = 0;
  for (unsigned char b : s) {
    // Bytes that take two bytes after escaping: those below 0x20 (zero included), the three escape
    // leads backslash, caret and tilde, 0x7F to 0x9F, and 0xFF. For example "a\\~" gives 1 + 2 + 2
    // = 5.
    const bool two =
        b < 0x20 || b == '\\' || b == '^' || b == '~' || (b >= 0x7F && b <= 0x9F) || b == 0xFF;
    m += two ? 2 : 1;
  }
  return m;
}

// The substitution rounds written out from the tables, independently of the
// engine: text must already be on the pages.
std::string referenceRounds(std::string s, int row) {
  // In each of the 13 rounds, byte i is looked up on its own page, in row (row + i) mod 95, at its
  // index within the page. The row then advances by one mod 95. For example, with a starting row
  // of 94, byte 1 in round 0 uses row 0, and byte 0xA1 sits at index 1 of page 1.
  for (int round = 0; round < 13; ++round) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      const int page = b >= 0x80 ? 1 : 0;
      s[i] = static_cast<char>(substitutionTable[page][(row + i) % 95][b - 128 * page - 32]);
    }
    row = (row + 1) % 95;
  }
  return s;
}

// Checks that every row is a permutation of its page, which makes each substitution invertible and
// keeps its output on the same page.
TEST(CypherTablesTest, EveryRowIsAPermutationOfItsPage) {
  for (int p = 0; p < 2; ++p) {
    std::vector<unsigned char> page(95);
    // Page p is the sorted run 128p + 32 up to 128p + 126; a row matches it once sorted only if it
    // holds each of the 95 bytes exactly once.
    for (int c = 0; c < 95; ++c) page[c] = static_cast<unsigned char>(128 * p + 32 + c);
    auto isPermutation = [&](const unsigned char* row) {
      std::vector<unsigned char> sorted(row, row + 95);
      std::sort(sorted.begin(), sorted.end());
      return sorted == page;
    };
    EXPECT_TRUE(isPermutation(keyAlphabet[p])) << "key alphabet, page " << p;
    for (int r = 0; r < 95; ++r) {
      EXPECT_TRUE(isPermutation(substitutionTable[p][r])) << "page " << p << ", row " << r;
    }
  }
}

// Forms written once by this engine. Stored data depend on them: a change of
// the tables or of any of the algorithms breaks these.
TEST(CypherTest, PinnedFormsStillRead) {
  Cypher cy;
  const std::vector<std::pair<const char*, std::string>> plain = {
      {"5F5D", "a"},
      {"5B6A58582FA7", "hello"},
      {"217E3D5666612AD4524D6D247565225240514069", "The quick brown fox"},
      {"5F2B694579672A6349205C517A6150594E624D5F472A3976575C7D49455D3D46B57B7C",
       "tab\tcaret^tilde~back\\slash\x7f\xff"},
      {"455FA3A0AB64B9C178", "gr\xC3\xBC\xC3\x9F\x65"}};
  // The plain texts cover the cases that escaping changes: tab, caret, tilde, backslash, 0x7F,
  // 0xFF and multibyte UTF-8, alongside ordinary words.
  for (const auto& [hex, text] : plain)
    EXPECT_EQ(str(cy.decrypt(MString(fromHex(hex).c_str()))), text);

  // The empty password also has a full stored form, so an empty result cannot be taken to mean the
  // form was missing.
  const std::vector<std::pair<const char*, std::string>> passwords = {
      {"BCD5624AD56BA7392FD4347C3B3261A6BDA6ECFEF0E0EF36D6ABE1407DD4D077E2BBF8A54D462653", ""},
      {"235E333D3D6DE853DD5F29F2544CA7756D5B3A24315A6AAC4D3A5F4A74433D4AFD7A6841B067D032",
       "secret"},
      {"64783E2D25554A51C1337A29707E242ADFC06FFDBB68E3FCCEC4C2FC37EA55E6247E6DE8E9C1522C",
       "0123456789ab"},
      {"744C2635477C7C72F147682B22254B722A2A5732313E46594E24325E24534734343828DC79E02D5D",
       "correct horse battery staple, "},
      {"566A60444D332D31C64933F47D407662672B46A174B14CCA4A6B7C75F650427C4A5854D7FC5E4FD1",
       "p\\w^d~"}};
  for (const auto& [hex, pw] : passwords)
    EXPECT_EQ(str(cy.decryptPw(MString(fromHex(hex).c_str()))), pw);

  // One of these pairs has an empty user name, so that an empty name is also proven to survive the
  // stored form.
  const std::vector<std::tuple<const char*, std::string, std::string>> pairs = {
      {"51792B703E5F4FEB38513064397E7748CACF5B35CF665FCB4A79B8C378555D76EDB065B23146BFE0B3CCE8A941"
       "24FEC7BF",
       "alice", "secret"},
      {"432F7C42265728F57138497E407D67466C2D4F575350246345D2A567B77B64493ECE2A466ED3F7DC3D5BE65B43"
       "C35FFB5C4E7D54733866F0FCBDEEFA",
       "DOMAIN\\bob", "p^w~"},
      {"257D557823CCB9E663A0D62FB7D1337B5DB272D72676F5BBE4E2DB263F46573735D063D92FE43F76C5A03428",
       "", "pw"}};
  for (const auto& [hex, user, pw] : pairs) {
    // A single engine reads all the pairs; each decryptUnPw replaces the pair read before it, so
    // the checks always see the latest one.
    cy.decryptUnPw(MString(fromHex(hex).c_str()));
    EXPECT_EQ(str(cy.userName()), user);
    EXPECT_EQ(str(cy.password()), pw);
  }
}

TEST(CypherTest, EmptyTextsStayEmpty) {
  Cypher cy;
  // Empty input gets no marker, so it stays empty instead of growing to one byte; this holds for
  // every interface, including a null pointer passed with a nonzero length.
  EXPECT_EQ(str(cy.encrypt(MString(""))), "");
  EXPECT_EQ(str(cy.decrypt(MString(""))), "");
  EXPECT_EQ(str(cy.scramble(nullptr, 5)), "");
  EXPECT_EQ(str(cy.unscramble("", 0)), "");
  EXPECT_EQ(cy.scrambleBytes(""), "");
  EXPECT_EQ(cy.unscrambleBytes(""), "");
}

TEST(CypherTest, RoundTripsAnyBytesOntoThePages) {
  Cypher cy;
  std::mt19937 rng(7);
  std::vector<std::string> texts = {"a",
                                    "hello world",
                                    "\\",
                                    "^",
                                    "~",
                                    "\\^~\\\\^^~~",
                                    "\x7f\xff",
                                    "\x01\x1f\x1e tab\there\r\n",
                                    "gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC"};
  std::string all;
  // Covers every byte value from 1 to 255, both alone and all together; zero is left out because
  // these texts also pass through C strings.
  for (int b = 1; b < 256; ++b) {
    all += static_cast<char>(b);
    texts.emplace_back(1, static_cast<char>(b));
  }
  texts.push_back(all);
  texts.push_back(randomBytes(rng, 5000, 1, 255));
  // Lengths 1 to 39 cover texts shorter than, equal to and longer than the marker position.
  for (std::size_t n = 1; n < 40; ++n) texts.push_back(randomBytes(rng, n, 1, 255));

  for (const std::string& t : texts) {
    const std::string s = cy.scrambleBytes(t);
    // A scrambled form is the escaped length plus the marker byte. For example, a lone backslash
    // escapes to 2 bytes and scrambles to 3.
    ASSERT_EQ(s.size(), escapedLength(t) + 1) << t;
    EXPECT_TRUE(allOnPages(s));
    EXPECT_EQ(cy.unscrambleBytes(s), t);
    // Through MString: ended by a complete character, so that every byte
    // counts in a multibyte locale too.
    const std::string text = t + ".";
    const MString scrambled = cy.encrypt(MString(text.c_str()));
    // A scrambled form, like an escaped text, counts one byte per character, so the length through
    // MString equals the byte count plus the marker.
    EXPECT_EQ(scrambled.length(), static_cast<int>(escapedLength(text) + 1));
    EXPECT_EQ(str(cy.decrypt(scrambled)), text);
  }
  // A second engine reads them too; the byte interface also carries zero.
  Cypher other;
  // Built with an explicit length, so that the three zero bytes stay inside the string.
  const std::string withZero("a\0b\0\0\xff", 6);
  const std::string s = cy.scrambleBytes(withZero);
  EXPECT_TRUE(allOnPages(s));
  // A fresh engine decodes another engine's form, so a form depends only on the shared tables and
  // the marker it carries.
  EXPECT_EQ(other.unscrambleBytes(s), withZero);
  EXPECT_EQ(other.unscrambleBytes(cy.scrambleBytes(all)), all);
}

TEST(CypherTest, MarkerAndRoundsFollowTheTables) {
  Cypher cy;
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEF";
  for (std::size_t m = 1; m <= letters.size(); ++m) {
    const std::string t = letters.substr(0, m);
    // The starting row is drawn for each call, so several draws of the same text test different
    // rows.
    for (int draw = 0; draw < 5; ++draw) {
      std::string s = cy.scrambleBytes(t);
      ASSERT_EQ(s.size(), m + 1);
      // The marker sits right after a text shorter than 7 bytes, and at index 7 otherwise. For
      // example, m = 3 puts it last at index 3, and m = 20 puts it at index 7.
      const std::size_t markerPos = std::min<std::size_t>(m, 7);
      const auto marker = static_cast<unsigned char>(s[markerPos]);
      // The row is the marker's index within its page, 0 to 94, which is the row the reference
      // starts from.
      const int row = marker - 128 * (marker >= 0x80 ? 1 : 0) - 32;
      s.erase(markerPos, 1);
      EXPECT_EQ(s, referenceRounds(t, row)) << "m = " << m;
    }
  }
  // The escape code, byte by byte.
  // 01 -> 5E 21, 5C -> 5C 5C, 5E -> 5C 5E, 7E -> 5C 7E, 7F -> 7E A0,
  // 9F -> 7E C0, FF -> 7E 22, 1F -> 5E 3F, 41 -> 41.
  const std::string escaped = fromHex("5E215C5C5C5E5C7E7EA07EC07E225E3F41");
  // These nine bytes escape to 17 bytes, so the marker falls at index 7.
  std::string s = cy.scrambleBytes("\x01\\^~\x7f\x9f\xff\x1f\x41");
  const auto marker = static_cast<unsigned char>(s[7]);
  s.erase(7, 1);
  EXPECT_EQ(s, referenceRounds(escaped, marker - 128 * (marker >= 0x80 ? 1 : 0) - 32));
}

TEST(CypherTest, PrefixesUnscrambleIndependently) {
  Cypher cy;
  const std::string t = "The quick brown fox jumps over the lazy dog";
  const std::string s = cy.scrambleBytes(t);
  // A prefix of 8 or more bytes contains the marker and k - 1 text bytes. Each byte's substitution
  // depends only on the starting row and its position, and this text has no escapes. So each
  // prefix reads back as the matching prefix of the text.
  for (std::size_t k = 8; k <= s.size(); ++k) {
    EXPECT_EQ(cy.unscrambleBytes(s.substr(0, k)), t.substr(0, k - 1));
  }
}

TEST(CypherTest, StartingRowsVary) {
  Cypher cy;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string s = cy.scrambleBytes("same text");
    EXPECT_EQ(cy.unscrambleBytes(s), "same text");
    seen.insert(s);
  }
  // Fifty forms of one text must not all be equal; each must still read back.
  EXPECT_GT(seen.size(), 1u);
}

TEST(CypherTest, PasswordFormRoundTripsAndCuts) {
  Cypher cy;
  Cypher other;
  const std::vector<std::string> passwords = {"",
                                              "a",
                                              "secret",
                                              "0123456789a",
                                              "0123456789ab",
                                              std::string(30, 'q'),
                                              "correct horse battery staple plus more words",
                                              "p\xC3\xA4sswort",
                                              "!\"#$%&'()*+,-./:;<=>?@[]_`{|}"};
  for (const std::string& pw : passwords) {
    for (int draw = 0; draw < 20; ++draw) {
      const MString form = cy.encryptPw(MString(pw.c_str()));
      // Every accepted password, from empty to 44 bytes, gives a form of exactly 40 bytes.
      ASSERT_EQ(form.length(), 40) << pw;
      EXPECT_TRUE(allOnPages(str(form)));
      // Only the first 30 bytes come back; for example, the 44-byte sentence returns its first 30
      // characters.
      EXPECT_EQ(str(other.decryptPw(form)), pw.substr(0, 30));
    }
  }
  const std::string form = str(cy.encryptPw(MString("secret")));
  // A form one byte short, and the empty text, both read as an empty password rather than as a
  // partial one.
  EXPECT_EQ(str(cy.decryptPw(MString(form.substr(0, 39).c_str()))), "");
  EXPECT_EQ(str(cy.decryptPw(MString(""))), "");
}

TEST(CypherTest, PasswordFormRefusesWhatItCannotGiveBack) {
  Cypher cy;
  // Escaped length 37 or more: the first-level scramble exceeds 37 characters.
  EXPECT_EQ(str(cy.encryptPw(MString(std::string(30, '~').c_str()))), "");
  EXPECT_EQ(str(cy.encryptPw(MString(std::string(19, '\x01').c_str()))), "");
  EXPECT_EQ(str(cy.encryptPw(MString((std::string(18, '\x01') + "a").c_str()))), "");
  // The cut comes first: only the first 30 bytes are escaped.
  const std::string longPw = std::string(30, 'a') + std::string(20, '~');
  // The twenty tildes lie beyond the cut and are never escaped, so the form is accepted and gives
  // back the thirty a's.
  EXPECT_EQ(str(cy.decryptPw(cy.encryptPw(MString(longPw.c_str())))), std::string(30, 'a'));

  // Whatever is accepted comes back exactly; plain printable passwords without
  // backslash, caret and tilde are always accepted.
  std::mt19937 rng(11);
  // Lengths up to 34 cross the 30-byte cut.
  std::uniform_int_distribution<std::size_t> len(0, 34);
  for (int i = 0; i < 600; ++i) {
    // Even draws are printable bytes 0x20 to 0x7D, which leaves out tilde; odd draws may be any
    // nonzero byte.
    const bool plain = i % 2 == 0;
    std::string pw = randomBytes(rng, len(rng), plain ? 0x20 : 1, plain ? 0x7D : 255);
    // Backslash and caret become 'z', so a plain password has no byte that escapes to two.
    if (plain)
      std::replace_if(
          pw.begin(), pw.end(), [](char c) { return c == '\\' || c == '^'; }, 'z');
    const std::string cut = pw.substr(0, Cypher::passwordKeptBytes(pw));
    const std::string form = str(cy.encryptPw(MString(pw.c_str())));
    // passwordRestoresExactly must be true exactly when the form is accepted and nothing was cut
    // away.
    EXPECT_EQ(Cypher::passwordRestoresExactly(pw), !form.empty() && cut == pw) << pw;
    if (form.empty()) {
      // A refusal may only come from a non-plain password with an escaped cut of at least 11
      // bytes.
      EXPECT_FALSE(plain) << pw;
      EXPECT_GE(escapedLength(cut), 11u) << pw;  // f >= 12: F reaches the digits
      continue;
    }
    // Any accepted password has an escaped cut of at most 36 bytes, and its form reads back to
    // exactly the cut.
    EXPECT_LE(escapedLength(cut), 36u);
    ASSERT_EQ(form.size(), 40u);
    EXPECT_EQ(str(cy.decryptPw(MString(form.c_str()))), cut);
  }
  // At the edge: escaped length 36 fits only with an F free of the three
  // two-byte characters, which some starting row provides.
  const std::string edge = std::string(17, '\x01') + "ab";
  // Seventeen 0x01 bytes plus "ab" escape to exactly 36 bytes.
  EXPECT_EQ(str(cy.decryptPw(cy.encryptPw(MString(edge.c_str())))), edge);
}

// The cut at 30 bytes never splits a character of the modified UTF-8 that
// Java hands over: the password comes back as a prefix of whole characters.
TEST(CypherTest, PasswordCutKeepsWholeCharacters) {
  const std::string a(30, 'a');
  const std::string e = "\xC3\xA9";                     // U+00E9, 2 bytes
  const std::string euro = "\xE2\x82\xAC";              // U+20AC, 3 bytes
  const std::string nul = "\xC0\x80";                   // U+0000 in modified UTF-8
  const std::string pair = "\xED\xA0\xBD\xED\xB8\x80";  // U+1F600 as two surrogates
  // Each case gives a password and how many bytes the cut keeps. A character that would straddle
  // byte 30 is dropped whole, and a surrogate pair is kept or dropped as one unit. For example, 29
  // a's followed by é at bytes 29 to 30 keeps 29 bytes.
  const struct {
    std::string pw;
    std::size_t kept;
  } cases[] = {
      {a, 30},
      {a + "b", 30},
      {a.substr(0, 29) + e, 29},           // é at bytes 29-30
      {a.substr(0, 28) + e + "b", 30},     // é at 28-29
      {a.substr(0, 29) + euro, 29},        // € at 29-31
      {a.substr(0, 28) + euro, 28},        // € at 28-30
      {a.substr(0, 27) + euro + "b", 30},  // € at 27-29
      {a.substr(0, 29) + nul, 29},
      {a.substr(0, 24) + pair + "b", 30},  // the pair at 24-29
      {a.substr(0, 25) + pair, 25},        // the cut inside the low surrogate
      {a.substr(0, 26) + pair, 26},        // inside the low surrogate's lead
      {a.substr(0, 27) + pair, 27},        // between the two surrogates
      {a + "\x80\x80", 30},                // stray continuation bytes count alone
      {a.substr(0, 29) + "\x80\x80", 30},
  };
  Cypher cy;
  for (const auto& c : cases) {
    EXPECT_EQ(Cypher::passwordKeptBytes(c.pw), c.kept) << c.pw;
    // The password form must give back exactly the kept prefix, never a split character.
    EXPECT_EQ(str(cy.decryptPw(cy.encryptPw(MString(c.pw.c_str())))), c.pw.substr(0, c.kept));
    // A password restores exactly only when the cut keeps every byte of it.
    EXPECT_EQ(Cypher::passwordRestoresExactly(c.pw), c.kept == c.pw.size()) << c.pw;
  }
  // Kept whole but refused by the form: does not restore either.
  EXPECT_FALSE(Cypher::passwordRestoresExactly(std::string(30, '~')));
}

// Engines are cheap: the shared tables live once in the process, so an
// engine that a caller forgets to close holds next to nothing.
TEST(CypherTest, EngineHoldsNoTables) { EXPECT_LE(sizeof(Cypher), 256u); }

TEST(CypherTest, PairFormRoundTripsOnAnyEngine) {
  Cypher writer;
  Cypher reader;
  // The 98-byte user name lies just under the 99-byte limit that the next test refuses.
  const std::vector<std::pair<std::string, std::string>> pairs = {{"alice", "secret"},
                                                                  {"", "pw"},
                                                                  {"bob", ""},
                                                                  {"DOMAIN\\user^~", "p\\a^s~s"},
                                                                  {std::string(98, 'u'), "x"}};
  for (const auto& [user, pw] : pairs) {
    const MString form = writer.encryptUnPw(MString(user.c_str()), MString(pw.c_str()));
    // None of these pairs should be refused; the names with escapes still fit.
    ASSERT_FALSE(form.isEmpty()) << user;
    EXPECT_TRUE(allOnPages(str(form)));
    reader.decryptUnPw(form);
    EXPECT_EQ(str(reader.userName()), user);
    EXPECT_EQ(str(reader.password()), pw);
    // The writer can read back its own form, even though encrypting wiped the pair it kept.
    writer.decryptUnPw(form);
    EXPECT_EQ(str(writer.userName()), user);
    EXPECT_EQ(str(writer.password()), pw);
  }
  // An empty form leaves both names empty, not the last pair read.
  reader.decryptUnPw(MString(""));
  EXPECT_EQ(str(reader.userName()), "");
  EXPECT_EQ(str(reader.password()), "");
}

TEST(CypherTest, PairFormWipesTheKeptPairAndRefusesWhatDoesNotFit) {
  Cypher cy;
  // Leaves the engine keeping carol and hunter22, so the refusal below has a pair to wipe.
  cy.decryptUnPw(cy.encryptUnPw(MString("carol"), MString("hunter22")));
  ASSERT_EQ(str(cy.password()), "hunter22");

  // A scrambled user name of 100 characters (99 escaped bytes) is refused.
  EXPECT_TRUE(cy.encryptUnPw(MString(std::string(99, 'u').c_str()), MString("pw")).isEmpty());
  // A refusal wipes the kept pair: the user name becomes empty and the password becomes one 'x'
  // per byte, so the 8 bytes of hunter22 give 8 x's.
  EXPECT_EQ(str(cy.userName()), "");
  EXPECT_EQ(str(cy.password()), "xxxxxxxx");
  // Fifty tildes escape to 100 bytes, which is also over the limit.
  EXPECT_TRUE(cy.encryptUnPw(MString(std::string(50, '~').c_str()), MString("pw")).isEmpty());
  // A refused password refuses the pair.
  EXPECT_TRUE(cy.encryptUnPw(MString("dave"), MString(std::string(30, '~').c_str())).isEmpty());

  cy.decryptUnPw(cy.encryptUnPw(MString("erin"), MString("abc")));
  // Even an accepted encryptUnPw wipes the kept pair: erin's 3-byte password becomes "xxx".
  const MString form = cy.encryptUnPw(MString("frank"), MString("pw"));
  EXPECT_FALSE(form.isEmpty());
  EXPECT_EQ(str(cy.userName()), "");
  EXPECT_EQ(str(cy.password()), "xxx");
}

TEST(CypherTest, EraseAndStoredLength) {
  // One 'x' per byte, not per character: the 2-byte UTF-8 letter gives "xx".
  EXPECT_EQ(str(Cypher::erasePw(MString("secret"))), "xxxxxx");
  EXPECT_EQ(str(Cypher::erasePw(MString("\xC3\xA4"))), "xx");
  EXPECT_EQ(str(Cypher::erasePw(MString(""))), "");

  const std::int8_t bytes[] = {'a', 'b', 0, 'c'};
  // The result counts up to and including the first zero, or n + 1 when no zero is among the first
  // n bytes. For bytes {'a', 'b', 0, 'c'}: with n = 4 the zero at index 2 gives 3; with n = 2
  // there is no zero, giving 2 + 1 = 3.
  EXPECT_EQ(Cypher::storedLength(bytes, 4), 3u);
  EXPECT_EQ(Cypher::storedLength(bytes, 2), 3u);
  EXPECT_EQ(Cypher::storedLength(bytes, 0), 1u);
  EXPECT_EQ(Cypher::storedLength(nullptr, 0), 1u);
  Cypher cy;
  const MString s = cy.encrypt(MString("hello"));
  // A scrambled form has no zero inside it, so its stored length is its full length plus the
  // terminator.
  EXPECT_EQ(Cypher::storedLength(reinterpret_cast<const std::int8_t*>(s.cStr()),
                                 static_cast<std::size_t>(s.length()) + 1),
            static_cast<std::size_t>(s.length()) + 1);
}

TEST(CypherTest, IdentityAndEquality) {
  Cypher a;
  Cypher b;
  // isSame compares identity, while isEqual holds for two fresh engines.
  EXPECT_TRUE(a.isSame(a));
  EXPECT_FALSE(a.isSame(b));
  EXPECT_TRUE(a.isEqual(b));
  EXPECT_FALSE(a.isNotEqual(b));
}

TEST(CypherTest, GarbageNeverBreaksTheReaders) {
  Cypher cy;
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::size_t> len(0, 120);
  for (int i = 0; i < 3000; ++i) {
    // Every third string may hold zero bytes; MString then stops at the first zero, while
    // unscrambleBytes sees every byte.
    const std::string junk = randomBytes(rng, len(rng), i % 3 == 0 ? 0 : 1, 255);
    // Reading never makes output longer than its input, whatever the bytes are.
    EXPECT_LE(cy.unscrambleBytes(junk).size(), junk.size());
    const MString text(junk.c_str());
    cy.decrypt(text);
    EXPECT_LE(cy.decryptPw(text).length(), text.length());
    cy.decryptUnPw(text);
    EXPECT_LE(cy.userName().length() + cy.password().length(), text.length());
  }
  // Scrambled forms cut short or with a broken escape at the end.
  const std::string form = str(cy.encryptUnPw(MString("user"), MString("pass")));
  // Every prefix of a pair form must be read without breaking; the results are not checked.
  for (std::size_t k = 0; k < form.size(); ++k) cy.decryptUnPw(MString(form.substr(0, k).c_str()));
  // The escaped text is 10 bytes and the form is 11, with the marker at index 7. Cutting to 10
  // bytes drops the byte after the backslash lead, and the lone lead is then dropped too.
  const std::string cut = cy.scrambleBytes("abcdefgh\\").substr(0, 10);
  EXPECT_EQ(cy.unscrambleBytes(cut), "abcdefgh");
  // Bytes off the pages pass through; the marker is taken wherever it falls.
  EXPECT_EQ(cy.unscrambleBytes("\x01\x02\x03"), std::string("\x01\x02"));
}

TEST(CypherTest, EnginesOnSeveralThreads) {
  std::vector<std::thread> threads;
  threads.reserve(4);
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // Each thread has its own engine and writes only its own slot of failures, so the vector needs
    // no lock.
    threads.emplace_back([t, &failures] {
      Cypher cy;
      for (int i = 0; i < 300; ++i) {
        const std::string text = "thread " + std::to_string(t) + " text " + std::to_string(i);
        if (cy.unscrambleBytes(cy.scrambleBytes(text)) != text) ++failures[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace qel
