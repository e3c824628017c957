package com.corvane.core.util.jni;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.Objects;

/**
 * MD5 message digests (RFC 1321) of strings, byte arrays and numbers, as 32 lowercase
 * hexadecimal digits or a 10-character short form, optionally keyed.
 *
 * <p>Data is digested in one call ({@link #checksum(String)}) or streamed: {@link
 * #initUpdate()}, any number of {@code update} calls, {@link #endUpdate()}, then {@link
 * #checksum()}. Strings are digested as their modified UTF-8 bytes, as JNI gives them:
 * identical to standard UTF-8 except for U+0000 ({@code C0 80}) and characters above U+FFFF
 * (two 3-byte surrogates); numbers as their little-endian bytes, a {@code double} as its
 * IEEE 754 bits; byte arrays as exactly their bytes, so {@link #checksum(byte[])} of a file's
 * contents equals {@code md5sum} of the file. A text whose characters all lie in the Basic
 * Multilingual Plane and contain no U+0000 digests as its standard UTF-8 bytes; for any
 * other, digest {@code text.getBytes(StandardCharsets.UTF_8)} when the result must match
 * other tools.
 *
 * <p>In secure mode every digest starts with the bytes of a key (a built-in default, or one
 * set with {@link #setSecureKey(String)}), so the result is the MD5 of key + data. The key is
 * never handed out. This is a keyed checksum, not an HMAC.
 *
 * <p>Calling {@code update} before {@link #initUpdate()} (or after {@link #endUpdate()}) is a
 * misuse: the library prints an assertion report on the standard error stream (or logs it, see
 * {@link NativeSettings#setReportsToLogger(boolean)}) and starts a
 * fresh digest, so the result is the MD5 of what was fed since. Every {@code update} counts,
 * {@code update("")} included.
 *
 * <p>An instance owns one native engine: close it when done (it is {@link AutoCloseable});
 * one that is never closed frees its engine once garbage collected. Methods are synchronized.
 * Every method throws {@link IllegalStateException} after {@link #close()} and {@link
 * NullPointerException} for a null argument.
 *
 * <pre>{@code
 * try (NativeChecksum md5 = new NativeChecksum()) {
 *   String hex = md5.checksum("abc");  // 900150983cd24fb0d6963f7d28e17f72
 * }
 * }</pre>
 */
public final class NativeChecksum implements AutoCloseable {
  static {
    NativeLibrary.load();
  }

  private final NativeHandle handle;

  /**
   * The engine's result text, read in place: valid while the engine is open, so read only
   * under this object's monitor after {@link NativeHandle#get(String)}.
   */
  private final ByteBuffer result;

  /** The longest text {@link #checksumPacked} takes. */
  private static final int PACKED_CHARS = 32;

  /**
   * Opens a native digest engine: secure mode off, the default key, no digest started.
   *
   * @throws OutOfMemoryError when the engine cannot be allocated
   */
  public NativeChecksum() {
    handle = new NativeHandle(this, "NativeChecksum", NativeChecksum::open, NativeChecksum::close);
    result = resultText(handle.get("checksum")).asReadOnlyBuffer();
  }

  /**
   * Starts a new digest, dropping any under way; in secure mode the key is fed first.
   *
   * @return this object
   */
  public synchronized NativeChecksum initUpdate() {
    initUpdate(handle.get("initUpdate"));
    return this;
  }

  /**
   * Feeds the modified UTF-8 bytes of a text (none for the empty text, which is still an
   * update: while idle it is reported like any other).
   *
   * @param text the text
   * @return this object
   */
  public synchronized NativeChecksum update(String text) {
    update(handle.get("update"), text);
    return this;
  }

  /**
   * Feeds the bytes of an array.
   *
   * @param bytes the bytes
   * @return this object
   */
  public synchronized NativeChecksum update(byte[] bytes) {
    Objects.requireNonNull(bytes, "bytes");
    update(handle.get("update"), bytes, 0, bytes.length);
    return this;
  }

  /**
   * Feeds {@code length} bytes of an array from {@code offset} on.
   *
   * @param bytes the bytes
   * @param offset the first byte fed
   * @param length how many bytes
   * @return this object
   * @throws IndexOutOfBoundsException when the range lies outside the array
   */
  public synchronized NativeChecksum update(byte[] bytes, int offset, int length) {
    Objects.checkFromIndexSize(offset, length, Objects.requireNonNull(bytes, "bytes").length);
    update(handle.get("update"), bytes, offset, length);
    return this;
  }

  /**
   * Feeds the 4 little-endian bytes of an {@code int}.
   *
   * @param value the value
   * @return this object
   */
  public synchronized NativeChecksum update(int value) {
    update(handle.get("update"), value);
    return this;
  }

  /**
   * Feeds the 8 little-endian bytes of a {@code long}.
   *
   * @param value the value
   * @return this object
   */
  public synchronized NativeChecksum update(long value) {
    update(handle.get("update"), value);
    return this;
  }

  /**
   * Feeds the 8 little-endian bytes of a {@code double}'s IEEE 754 representation.
   *
   * @param value the value
   * @return this object
   */
  public synchronized NativeChecksum update(double value) {
    update(handle.get("update"), value);
    return this;
  }

  /**
   * Finishes the digest; {@link #checksum()} then returns it. Without a digest under way
   * (before any {@link #initUpdate()}, or a second {@code endUpdate()} in a row) it only
   * empties the result.
   *
   * @return this object
   */
  public synchronized NativeChecksum endUpdate() {
    endUpdate(handle.get("endUpdate"));
    return this;
  }

  /**
   * The current result: 32 hex digits after {@link #endUpdate()}, the short form after
   * {@link #shortChecksum()}, empty before any digest and right after {@link #initUpdate()}.
   * An {@link #endUpdate()} with no digest under way, such as a second one in a row, leaves it
   * empty (never the MD5 of nothing).
   *
   * @return the current result
   */
  public synchronized String checksum() {
    return digits(result(handle.get("checksum")));
  }

  /**
   * The MD5 of exactly the bytes of an array (of key + bytes in secure mode), in one call;
   * drops any digest under way.
   *
   * @param bytes the bytes
   * @return 32 lowercase hexadecimal digits
   */
  public synchronized String checksum(byte[] bytes) {
    Objects.requireNonNull(bytes, "bytes");
    return digits(checksum(handle.get("checksum"), bytes));
  }

  /**
   * The short form of {@link #checksum(byte[])}.
   *
   * @param bytes the bytes
   * @return 10 lowercase hexadecimal digits
   */
  public synchronized String shortChecksum(byte[] bytes) {
    Objects.requireNonNull(bytes, "bytes");
    return digits(shortChecksum(handle.get("shortChecksum"), bytes));
  }

  /**
   * The MD5 of a text's modified UTF-8 bytes (of key + text in secure mode), in one call;
   * drops any digest under way.
   *
   * @param text the text
   * @return 32 lowercase hexadecimal digits
   */
  public synchronized String checksum(String text) {
    int h = handle.get("checksum");
    int n = lengthOf(text);
    int packed = n <= PACKED_CHARS ? checksumPacked(h, text, n, false) : -1;
    return digits(packed >= 0 ? packed : checksum(h, text, n));
  }

  /**
   * Shortens the current 32-digit result to its 10-character short form and returns it;
   * a result that is not 32 digits long (already short, or empty) is returned unchanged.
   *
   * @return the short form
   */
  public synchronized String shortChecksum() {
    return digits(shortResult(handle.get("shortChecksum")));
  }

  /**
   * The short form of {@link #checksum(String)}: ten of its digits, picked from fixed
   * positions.
   *
   * @param text the text
   * @return 10 lowercase hexadecimal digits
   */
  public synchronized String shortChecksum(String text) {
    int h = handle.get("shortChecksum");
    int n = lengthOf(text);
    int packed = n <= PACKED_CHARS ? checksumPacked(h, text, n, true) : -1;
    return digits(packed >= 0 ? packed : shortChecksum(h, text, n));
  }

  /**
   * Whether secure mode is on.
   *
   * @return {@code true} when every digest starts with the key
   */
  public synchronized boolean isSecure() {
    return secureChecksum(handle.get("isSecure"));
  }

  /**
   * Switches secure mode on or off, from the next digest on.
   *
   * @param on {@code true} to feed the key ahead of every digest
   * @return this object
   */
  public synchronized NativeChecksum setSecure(boolean on) {
    secureChecksum(handle.get("setSecure"), on);
    return this;
  }

  /**
   * Replaces the secure-mode key (from the next digest on); an empty key keeps the old one.
   * Does not switch secure mode on.
   *
   * @param key the new key
   * @return this object
   */
  public synchronized NativeChecksum setSecureKey(String key) {
    secureChecksum(handle.get("setSecureKey"), key);
    return this;
  }

  /**
   * Whether this engine is still open.
   *
   * @return {@code false} after {@link #close()}
   */
  public synchronized boolean isOpen() {
    return handle.isOpen();
  }

  /** Frees the native engine. Closing again does nothing. */
  @Override
  public synchronized void close() {
    handle.close();
  }

  /** The engine's result, n ASCII digits, as a String. */
  private String digits(int n) {
    byte[] digits = new byte[n];
    for (int i = 0; i < n; i++) {
      digits[i] = result.get(i);
    }
    return new String(digits, StandardCharsets.ISO_8859_1);
  }

  /**
   * The one-call digest of a short ASCII text (U+0001 to U+007F, one byte each in modified
   * UTF-8), packed into four longs, eight characters each from the lowest byte up, so the
   * library need not copy it out of the String; -1 when the text is null or not such a text.
   */
  private static int checksumPacked(int h, String text, int n, boolean shortForm) {
    if (n < 0) {
      return -1;
    }
    long w0 = packed(text, 0, n);
    long w1 = packed(text, 8, n);
    long w2 = packed(text, 16, n);
    long w3 = packed(text, 24, n);
    if (w0 == -1 || w1 == -1 || w2 == -1 || w3 == -1) {
      return -1;
    }
    return checksumPacked(h, w0, w1, w2, w3, n, shortForm);
  }

  /** Characters [from, min(n, from + 8)) of text as bytes of a long, or -1 if one is not ASCII. */
  private static long packed(String text, int from, int n) {
    long w = 0;
    for (int i = Math.min(n, from + 8) - 1; i >= from; i--) {
      char c = text.charAt(i);
      if (c == 0 || c > 0x7F) {
        return -1;
      }
      w = (w << 8) | c;
    }
    return w;
  }

  /** A text's length for the library, which then need not ask for it (-1 for null). */
  private static int lengthOf(String text) {
    return text == null ? -1 : text.length();
  }

  private static native int open();

  private static native void close(int h);

  private static native void initUpdate(int h);

  private static native void update(int h, String text);

  private static native void update(int h, byte[] bytes, int offset, int length);

  private static native void update(int h, int value);

  private static native void update(int h, long value);

  private static native void update(int h, double value);

  private static native void endUpdate(int h);

  // The engine's result text, in place: see {@link #result}.
  private static native ByteBuffer resultText(int h);

  // These leave their result in the result text and return its length.

  private static native int result(int h);

  private static native int checksum(int h, String text, int length);

  private static native int checksum(int h, byte[] bytes);

  private static native int shortResult(int h);

  private static native int shortChecksum(int h, byte[] bytes);

  private static native int shortChecksum(int h, String text, int length);

  private static native int checksumPacked(
      int h, long w0, long w1, long w2, long w3, int length, boolean shortForm);

  private static native boolean secureChecksum(int h);

  private static native void secureChecksum(int h, String key);

  private static native void secureChecksum(int h, boolean on);
}
