package com.corvane.qel.cli;

/** Hexadecimal text of byte arrays, for printing scrambled forms and digests. */
final class Hex {
  private static final char[] DIGITS = "0123456789abcdef".toCharArray();

  private Hex() {}

  /** Lower-case hex of bytes[0, n). */
  static String of(byte[] bytes, int n) {
    char[] out = new char[2 * n];
    for (int i = 0; i < n; i++) {
      out[2 * i] = DIGITS[(bytes[i] >> 4) & 0xF];
      out[2 * i + 1] = DIGITS[bytes[i] & 0xF];
    }
    return new String(out);
  }

  /**
   * The bytes of a hex text (either case, even length).
   *
   * @throws IllegalArgumentException when the text is not hex
   */
  static byte[] parse(String hex) {
    if (hex.length() % 2 != 0) {
      throw new IllegalArgumentException("hex text has an odd number of digits");
    }
    byte[] out = new byte[hex.length() / 2];
    for (int i = 0; i < out.length; i++) {
      int hi = Character.digit(hex.charAt(2 * i), 16);
      int lo = Character.digit(hex.charAt(2 * i + 1), 16);
      if (hi < 0 || lo < 0) {
        throw new IllegalArgumentException("not a hex text: " + hex);
      }
      out[i] = (byte) (hi << 4 | lo);
    }
    return out;
  }
}
