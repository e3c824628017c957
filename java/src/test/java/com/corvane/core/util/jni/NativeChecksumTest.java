package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Paths;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.stream.Collectors;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class NativeChecksumTest {
  private NativeChecksum md5;

  @BeforeEach
  void open() {
    md5 = new NativeChecksum();
  }

  @AfterEach
  void close() {
    md5.close();
  }

  static String jdkMd5(byte[] data) throws Exception {
    StringBuilder sb = new StringBuilder();
    for (byte b : MessageDigest.getInstance("MD5").digest(data)) {
      sb.append(String.format("%02x", b & 0xFF));
    }
    return sb.toString();
  }

  static byte[] le(int bytes, long value) {
    ByteBuffer b = ByteBuffer.allocate(bytes).order(ByteOrder.LITTLE_ENDIAN);
    if (bytes == 4) {
      b.putInt((int) value);
    } else {
      b.putLong(value);
    }
    return b.array();
  }

  @Test
  void rfc1321TestSuite() {
    String[][] cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (String[] c : cases) {
      assertEquals(c[1], md5.checksum(c[0]), c[0]);
    }
    assertEquals("78e984bfdd", md5.shortChecksum(""));
    assertEquals("712f904c91", md5.shortChecksum("abc"));
  }

  @Test
  void agreesWithTheJdkAroundPaddingBoundaries() throws Exception {
    Random rnd = new Random(1);
    for (int len = 0; len < 200; len++) {
      StringBuilder mixed = new StringBuilder();
      StringBuilder ascii = new StringBuilder();  // short ones take the packed path
      for (int i = 0; i < len; i++) {
        mixed.append((char) (rnd.nextInt(4) == 0 ? 0x80 + rnd.nextInt(0x700) : 0x20 + rnd.nextInt(0x5F)));
        ascii.append((char) (1 + rnd.nextInt(0x7F)));
      }
      for (String s : new String[] {mixed.toString(), ascii.toString()}) {
        assertEquals(jdkMd5(s.getBytes(StandardCharsets.UTF_8)), md5.checksum(s), "length " + len);
      }
    }
    // U+0000 is two bytes (C0 80) in modified UTF-8, in short texts too.
    assertEquals(jdkMd5(new byte[] {'a', (byte) 0xC0, (byte) 0x80}), md5.checksum("a\0"));
  }

  @Test
  void streamedEqualsOneCall() {
    md5.initUpdate().update("a").update("bc").endUpdate();
    assertEquals(md5.checksum("abc"), md5.checksum());
    md5.initUpdate();
    assertEquals("", md5.checksum(), "empty right after initUpdate");
  }

  @Test
  void numbersAreFedLittleEndian() throws Exception {
    md5.initUpdate().update(1).endUpdate();
    assertEquals(jdkMd5(new byte[] {1, 0, 0, 0}), md5.checksum());
    md5.initUpdate().update(1L).endUpdate();
    assertEquals(jdkMd5(le(8, 1L)), md5.checksum());
    md5.initUpdate().update(0x0102030405060708L).endUpdate();
    assertEquals(jdkMd5(le(8, 0x0102030405060708L)), md5.checksum());
    md5.initUpdate().update(-2.5).endUpdate();
    assertEquals(jdkMd5(le(8, Double.doubleToRawLongBits(-2.5))), md5.checksum());
    md5.initUpdate().update(Integer.MIN_VALUE).update("x").update(3.0).endUpdate();
    ByteBuffer all = ByteBuffer.allocate(13).order(ByteOrder.LITTLE_ENDIAN);
    all.putInt(Integer.MIN_VALUE).put((byte) 'x').putDouble(3.0);
    assertEquals(jdkMd5(all.array()), md5.checksum());
  }

  @Test
  void shortFormWorksInPlace() {
    String full = md5.checksum("abc");
    String expected = new StringBuilder()
        .append(full.charAt(30)).append(full.charAt(27)).append(full.charAt(24))
        .append(full.charAt(21)).append(full.charAt(18)).append(full.charAt(15))
        .append(full.charAt(12)).append(full.charAt(9)).append(full.charAt(6))
        .append(full.charAt(3)).toString();
    assertEquals(expected, md5.shortChecksum());
    assertEquals(expected, md5.checksum(), "checksum() now gives the short form");
    assertEquals(expected, md5.shortChecksum(), "a second shortening changes nothing");
  }

  @Test
  void beforeAnyDigestResultsAreEmpty() {
    assertEquals("", md5.checksum());
    assertEquals("", md5.shortChecksum());
  }

  @Test
  void secureModeIsMd5OfKeyThenData() throws Exception {
    String plain = md5.checksum("data");
    assertFalse(md5.isSecure());
    md5.setSecureKey("my key").setSecure(true);
    assertTrue(md5.isSecure());
    assertEquals(jdkMd5("my keydata".getBytes(StandardCharsets.UTF_8)), md5.checksum("data"));
    md5.setSecureKey("");
    assertEquals(jdkMd5("my keydata".getBytes(StandardCharsets.UTF_8)), md5.checksum("data"),
        "an empty key keeps the old one");
    md5.setSecure(false);
    assertEquals(plain, md5.checksum("data"));
  }

  @Test
  void defaultKeyChangesTheResultAndStaysHidden() {
    String plain = md5.checksum("data");
    md5.setSecure(true);
    String keyed = md5.checksum("data");
    assertNotEquals(plain, keyed);
    try (NativeChecksum other = new NativeChecksum()) {
      assertEquals(keyed, other.setSecure(true).checksum("data"), "same default key everywhere");
    }
  }

  @Test
  void updateWhileIdleStartsAFreshDigest() {
    // The library prints an assertion report on stderr, then digests what follows.
    md5.update("abc").endUpdate();
    assertEquals("900150983cd24fb0d6963f7d28e17f72", md5.checksum());
    md5.update("abc").endUpdate();
    assertEquals("900150983cd24fb0d6963f7d28e17f72", md5.checksum());
  }

  /** Run in a child JVM: one update of its argument on an idle engine. */
  public static final class IdleUpdate {
    public static void main(String[] args) {
      try (NativeChecksum md5 = new NativeChecksum()) {
        md5.update(args[0]);
      }
    }
  }

  private static String classPathOf(Class<?> c) throws Exception {
    return Paths.get(c.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
  }

  // The assertion report lines a child JVM prints for update(text) while idle.
  private static List<String> idleUpdateReport(String text) throws Exception {
    List<String> command = new ArrayList<>(List.of(
        Paths.get(System.getProperty("java.home"), "bin", "java").toString(), "-Xcheck:jni",
        "-cp", classPathOf(NativeChecksum.class) + File.pathSeparator
            + classPathOf(IdleUpdate.class)));
    // The same native-access grant as this JVM, so that a JDK that warns about
    // restricted methods stays quiet in the child too.
    for (String arg : ProcessHandle.current().info().arguments().orElse(new String[0])) {
      if (arg.startsWith("--enable-native-access")) {
        command.add(arg);
      }
    }
    String library = System.getProperty("qelNative.library.path");
    if (library != null) {
      command.add("-DqelNative.library.path=" + library);
    }
    command.add(IdleUpdate.class.getName());
    command.add(text);
    Process child = new ProcessBuilder(command).redirectOutput(ProcessBuilder.Redirect.DISCARD)
        .start();
    String err = new String(child.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);
    System.err.print(err);  // JNI warnings of the child reach the checked output
    assertEquals(0, child.waitFor(), err);
    return err.lines()
        .filter(l -> l.startsWith("Assertion failed") || l.startsWith("Can't update"))
        .collect(Collectors.toList());
  }

  @Test
  void emptyUpdateWhileIdleIsReportedLikeAnyOther() throws Exception {
    List<String> report = idleUpdateReport("x");
    assertEquals(2, report.size(), report.toString());
    assertEquals(report, idleUpdateReport(""));
  }

  @Test
  void secondEndUpdateLeavesAnEmptyResult() {
    md5.initUpdate().update("abc").endUpdate().endUpdate();
    assertEquals("", md5.checksum());
  }

  @Test
  void misuseGivesExceptions() {
    assertThrows(NullPointerException.class, () -> md5.checksum((String) null));
    assertThrows(NullPointerException.class, () -> md5.update((String) null));
    assertThrows(NullPointerException.class, () -> md5.setSecureKey(null));
    NativeChecksum c = new NativeChecksum();
    c.close();
    c.close();
    IllegalStateException e = assertThrows(IllegalStateException.class, () -> c.checksum("x"));
    assertTrue(e.getMessage().startsWith("NativeChecksum.checksum"), e.getMessage());
    assertThrows(IllegalStateException.class, () -> c.update(1));
  }

  @Test
  void bytesDigestExactlyAsMessageDigest() throws Exception {
    Random random = new Random(17);
    List<Integer> sizes = new ArrayList<>(List.of(0, 1, 55, 56, 63, 64, 65, 16383, 16385, 1 << 20));
    for (int i = 0; i < 20; i++) {
      sizes.add(random.nextInt(100000));
    }
    for (int size : sizes) {
      byte[] data = new byte[size];
      random.nextBytes(data);
      String want = jdkMd5(data);
      assertEquals(want, md5.checksum(data), "size " + size);
      // Streamed in uneven pieces, with bytes around the range that must not count.
      byte[] padded = new byte[size + 7];
      System.arraycopy(data, 0, padded, 3, size);
      md5.initUpdate();
      int cut = size / 3;
      md5.update(padded, 3, cut).update(padded, 3 + cut, size - cut).endUpdate();
      assertEquals(want, md5.checksum(), "streamed size " + size);
    }
    // Secure mode: key bytes first; the short form as for strings.
    md5.setSecure(true).setSecureKey("k");
    assertEquals(jdkMd5("kabc".getBytes(StandardCharsets.US_ASCII)),
        md5.checksum("abc".getBytes(StandardCharsets.US_ASCII)));
    md5.setSecure(false);
    assertEquals("712f904c91", md5.shortChecksum("abc".getBytes(StandardCharsets.US_ASCII)));
    assertEquals(md5.checksum("abc"), md5.initUpdate().update("ab")
        .update(new byte[] {'c'}).endUpdate().checksum());
  }

  @Test
  void badByteArgumentsThrow() {
    byte[] b = new byte[4];
    assertThrows(NullPointerException.class, () -> md5.checksum((byte[]) null));
    assertThrows(NullPointerException.class, () -> md5.update((byte[]) null));
    for (int[] range : new int[][] {{-1, 1}, {0, 5}, {4, 1}, {1, -1}, {Integer.MAX_VALUE, 2}}) {
      assertThrows(IndexOutOfBoundsException.class, () -> md5.update(b, range[0], range[1]));
    }
  }
}
