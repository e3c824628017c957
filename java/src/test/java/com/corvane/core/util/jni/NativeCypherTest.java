package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class NativeCypherTest {
  private NativeCypher cypher;

  @BeforeEach
  void open() {
    cypher = new NativeCypher();
  }

  @AfterEach
  void close() {
    cypher.close();
  }

  private static void assertScrambledForm(byte[] form) {
    assertTrue(form.length >= 1);
    assertEquals(0, form[form.length - 1], "terminating zero byte");
    for (int i = 0; i < form.length - 1; i++) {
      int b = form[i] & 0xFF;
      assertTrue((b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b <= 0xFE),
          "byte " + i + " = " + Integer.toHexString(b) + " lies outside both pages");
    }
  }

  @ParameterizedTest
  @ValueSource(strings = {
      "", "a", "hello world", "control\u0001\u0002\t\n\r\u001f\u007f", "backslash \\ caret ^ tilde ~",
      "\\\\^^~~", "Grüße, ça va? naïve", "日本語のテキスト", "emoji \uD83D\uDE00 and \uD834\uDD1E",
      "lone surrogate \uD800 here", "\u0080\u0081\u009f\u00a0\u00ff", "exactly7", "1234567", "12345678"
  })
  void everyJavaStringRoundTrips(String text) {
    byte[] form = cypher.encrypt(text);
    assertScrambledForm(form);
    assertEquals(NativeCypher.length(form), form.length);
    assertEquals(text, cypher.decrypt(form));
    try (NativeCypher other = new NativeCypher()) {
      assertEquals(text, other.decrypt(form), "another engine reads the same form");
    }
  }

  @Test
  void randomStringsRoundTrip() {
    Random rnd = new Random(42);
    for (int i = 0; i < 500; i++) {
      StringBuilder sb = new StringBuilder();
      int n = rnd.nextInt(60);
      for (int j = 0; j < n; j++) {
        sb.appendCodePoint(rnd.nextInt(4) == 0 ? 1 + rnd.nextInt(0x10FFFE) : 1 + rnd.nextInt(0x7F));
      }
      String s = sb.toString();
      assertEquals(s, cypher.decrypt(cypher.encrypt(s)));
    }
  }

  @Test
  void emptyTextGivesOneZeroByte() {
    assertArrayEquals(new byte[] {0}, cypher.encrypt(""));
    assertEquals("", cypher.decrypt(new byte[] {0}));
    assertEquals("", cypher.decrypt(new byte[0]));
  }

  @Test
  void scramblingDrawsDifferentStartingPoints() {
    String text = "the same text every time";
    boolean differed = false;
    byte[] first = cypher.encrypt(text);
    for (int i = 0; i < 50 && !differed; i++) {
      differed = !java.util.Arrays.equals(first, cypher.encrypt(text));
    }
    assertTrue(differed);
  }

  @Test
  void decryptReadsUpToTheFirstZeroByte() {
    byte[] form = cypher.encrypt("abc");
    byte[] padded = java.util.Arrays.copyOf(form, form.length + 10);
    padded[form.length + 3] = 'z';
    assertEquals("abc", cypher.decrypt(padded));
    assertEquals(form.length, NativeCypher.length(padded));
    // Without any zero byte the whole array is the form.
    assertEquals("abc", cypher.decrypt(java.util.Arrays.copyOf(form, form.length - 1)));
  }

  @Test
  void passwordFormIsAlways41BytesAndRestores() {
    for (String pw : new String[] {"", "a", "s3cret!", "pässwörd", "~^\\", "123456789012345678901234567890"}) {
      byte[] form = cypher.encryptPw(pw);
      assertEquals(NativeCypher.PASSWORD_FORM_LENGTH, form.length, pw);
      assertScrambledForm(form);
      assertEquals(pw, cypher.decryptPw(form), pw);
    }
  }

  @Test
  void longPasswordsAreCutTo30Bytes() {
    String pw = "abcdefghijklmnopqrstuvwxyz0123456789";
    assertEquals(pw.substring(0, 30), cypher.decryptPw(cypher.encryptPw(pw)));
  }

  @Test
  void passwordCutKeepsWholeCharactersAndTheCheckForetellsIt() {
    String smiley = "\uD83D\uDE00";  // 6 bytes of modified UTF-8
    // {password, what comes back}: the 30-byte limit falls inside the last character.
    String[][] cases = {
        {"a".repeat(30), "a".repeat(30)},
        {"a".repeat(31), "a".repeat(30)},
        {"a".repeat(28) + "é", "a".repeat(28) + "é"},
        {"a".repeat(29) + "é", "a".repeat(29)},
        {"a".repeat(29) + "\u0000", "a".repeat(29)},
        {"a".repeat(27) + "日", "a".repeat(27) + "日"},
        {"a".repeat(28) + "日本", "a".repeat(28)},
        {"a".repeat(29) + "日", "a".repeat(29)},
        {"a".repeat(24) + smiley, "a".repeat(24) + smiley},
        {"a".repeat(25) + smiley, "a".repeat(25)},
        {"a".repeat(26) + smiley, "a".repeat(26)},
        {"a".repeat(27) + smiley, "a".repeat(27)},
    };
    for (String[] c : cases) {
      String back = cypher.decryptPw(cypher.encryptPw(c[0]));
      assertEquals(c[1], back, c[0]);
      assertEquals(c[0].equals(back), NativeCypher.passwordRestoresExactly(c[0]), c[0]);
    }
    String refused = "^".repeat(30);
    assertThrows(IllegalArgumentException.class, () -> cypher.encryptPw(refused));
    assertFalse(NativeCypher.passwordRestoresExactly(refused));
    assertThrows(NullPointerException.class, () -> NativeCypher.passwordRestoresExactly(null));
  }

  @Test
  void passwordThatCannotFitIsRefused() {
    assertThrows(IllegalArgumentException.class, () -> cypher.encryptPw("^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"));
    assertThrows(IllegalArgumentException.class, () -> cypher.encryptPw("\u0001\u0002\u0003\u0004\u0005"
        + "\u0006\u0007\u0008\u000b\u000c\u000e\u000f\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017"));
  }

  @Test
  void shortPasswordFormGivesEmptyPassword() {
    byte[] form = cypher.encryptPw("secret");
    byte[] shortForm = java.util.Arrays.copyOf(form, 40);
    shortForm[39] = 0;  // 39 characters
    assertEquals("", cypher.decryptPw(shortForm));
  }

  @Test
  void pairFormRoundTripsAcrossEnginesAndWipesTheKeptPair() {
    byte[] pair = cypher.encryptUnPw("alice", "wonderland");
    assertScrambledForm(pair);
    try (NativeCypher other = new NativeCypher()) {
      other.decryptUnPw(pair);
      assertEquals("alice", other.userName());
      assertEquals("wonderland", other.password());
      other.encryptUnPw("bob", "x");
      assertEquals("", other.userName());
      assertEquals("xxxxxxxxxx", other.password());
    }
    cypher.decryptUnPw(pair);
    assertEquals("alice", cypher.userName());
    cypher.decryptUnPw(new byte[] {0});
    assertEquals("", cypher.userName());
    assertEquals("", cypher.password());
  }

  @Test
  void pairWithNonAsciiUserNameRoundTrips() {
    byte[] pair = cypher.encryptUnPw("Jürgen Müller", "päss");
    cypher.decryptUnPw(pair);
    assertEquals("Jürgen Müller", cypher.userName());
    assertEquals("päss", cypher.password());
  }

  @Test
  void userNameTooLongForThePairFormIsRefused() {
    String longName = "u".repeat(120);
    assertThrows(IllegalArgumentException.class, () -> cypher.encryptUnPw(longName, "pw"));
  }

  @Test
  void erasePwCountsUtf8Bytes() {
    assertEquals("xxxxxx", cypher.erasePw("secret"));
    assertEquals("xx", cypher.erasePw("é"));
    assertEquals("", cypher.erasePw(""));
  }

  @Test
  void garbageNeverCrashesAndAlwaysGivesAValidString() {
    Random rnd = new Random(7);
    for (int i = 0; i < 3000; i++) {
      byte[] junk = new byte[rnd.nextInt(120)];
      rnd.nextBytes(junk);
      String s = cypher.decrypt(junk);
      // Whatever bytes came out reached the JVM as valid modified UTF-8 (the
      // -Xcheck:jni run fails on any warning).
      assertNotNull(s);
      assertNotNull(cypher.decryptPw(junk));
      cypher.decryptUnPw(junk);
      assertNotNull(cypher.userName());
      assertNotNull(cypher.password());
    }
  }

  @Test
  void nullArgumentsThrowNullPointerExceptionNamingTheArgument() {
    NullPointerException e = assertThrows(NullPointerException.class, () -> cypher.encrypt(null));
    assertTrue(e.getMessage().contains("NativeCypher.encrypt") && e.getMessage().contains("text"),
        e.getMessage());
    assertThrows(NullPointerException.class, () -> cypher.decrypt(null));
    assertThrows(NullPointerException.class, () -> cypher.encryptPw(null));
    assertThrows(NullPointerException.class, () -> cypher.decryptPw(null));
    e = assertThrows(NullPointerException.class, () -> cypher.encryptUnPw("u", null));
    assertTrue(e.getMessage().contains("password"), e.getMessage());
    assertThrows(NullPointerException.class, () -> cypher.encryptUnPw(null, "p"));
    assertThrows(NullPointerException.class, () -> cypher.decryptUnPw(null));
    assertThrows(NullPointerException.class, () -> cypher.erasePw(null));
    assertThrows(NullPointerException.class, () -> NativeCypher.length(null));
  }

  @Test
  void closeIsIdempotentAndLaterCallsThrow() {
    NativeCypher c = new NativeCypher();
    assertTrue(c.isOpen());
    c.close();
    assertFalse(c.isOpen());
    assertDoesNotThrow(c::close);
    IllegalStateException e = assertThrows(IllegalStateException.class, () -> c.encrypt("x"));
    assertTrue(e.getMessage().contains("NativeCypher.encrypt"), e.getMessage());
    assertThrows(IllegalStateException.class, () -> c.decrypt(new byte[] {0}));
    assertThrows(IllegalStateException.class, c::userName);
    assertEquals(4, NativeCypher.length(new byte[] {1, 2, 3, 0}), "length needs no engine");
  }

  @Test
  void oneEngineSharedByThreadsAndManyEnginesInParallel() throws Exception {
    ExecutorService pool = Executors.newFixedThreadPool(4);
    try {
      List<Future<?>> futures = new ArrayList<>();
      for (int t = 0; t < 4; t++) {
        final int id = t;
        futures.add(pool.submit(() -> {
          try (NativeCypher own = new NativeCypher()) {
            for (int i = 0; i < 300; i++) {
              String s = "thread " + id + " item " + i;
              assertEquals(s, own.decrypt(cypher.encrypt(s)));
              assertEquals(s, cypher.decrypt(own.encrypt(s)));
            }
          }
        }));
      }
      for (Future<?> f : futures) {
        f.get(60, TimeUnit.SECONDS);
      }
    } finally {
      pool.shutdownNow();
    }
  }

  @Test
  void closingWhileAnotherThreadUsesTheEngineNeverCrashes() throws Exception {
    for (int round = 0; round < 20; round++) {
      NativeCypher c = new NativeCypher();
      Thread user = new Thread(() -> {
        try {
          for (int i = 0; i < 1000; i++) {
            c.decrypt(c.encrypt("racing close " + i));
          }
        } catch (IllegalStateException expected) {
          // closed under our feet: the clean answer
        }
      });
      user.start();
      c.close();
      user.join();
    }
  }

  @Test
  void scrambledFormsDifferFromText() {
    byte[] form = cypher.encrypt("visible text");
    assertNotEquals("visible text", new String(form, 0, form.length - 1, StandardCharsets.ISO_8859_1));
  }
}
