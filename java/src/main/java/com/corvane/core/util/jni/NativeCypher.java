package com.corvane.core.util.jni;

/**
 * Reversible scrambling of texts, passwords and user-name/password pairs.
 *
 * <p><b>This is obfuscation, not encryption.</b> The scrambling uses substitution tables
 * built into the native library: anyone who has the library can restore every scrambled
 * form. Use it to keep values out of plain sight in files and logs, never to protect
 * secrets.
 *
 * <p>Scrambled forms are {@code byte[]} values holding characters 0x20-0x7E and 0xA0-0xFE,
 * ending in one zero byte; they are bytes, not Java strings, and should be stored as such.
 * Strings are scrambled as their modified UTF-8 bytes, the form JNI hands to native code:
 * standard UTF-8 except that U+0000 takes two bytes ({@code C0 80}) and a character outside
 * the Basic Multilingual Plane takes six (its two surrogates, three bytes each).
 * Each scrambling draws a random starting point, so scrambling one text twice usually gives
 * two different forms that both restore the text.
 *
 * <p>An instance owns one native engine. Close it when done (it is {@link AutoCloseable});
 * an instance that is never closed frees its engine once it is garbage collected. Methods
 * are synchronized: an instance may be shared between threads, but its calls run one at a
 * time. Every instance method throws {@link IllegalStateException} after {@link #close()};
 * every method throws {@link NullPointerException} for a null argument.
 *
 * <pre>{@code
 * try (NativeCypher cypher = new NativeCypher()) {
 *   byte[] form = cypher.encrypt("some text");
 *   String text = cypher.decrypt(form);
 * }
 * }</pre>
 */
public final class NativeCypher implements AutoCloseable {
  static {
    NativeLibrary.load();
  }

  /** Number of bytes of a password form, terminator included. */
  public static final int PASSWORD_FORM_LENGTH = 41;

  /**
   * Bytes of a password's modified UTF-8 form that count. A character takes 1 byte for ASCII
   * (U+0001-U+007F), 2 for U+0000 and U+0080-U+07FF (most accented Latin, Greek and Cyrillic
   * letters), 3 for the rest of the Basic Multilingual Plane (CJK among them) and 6 for a
   * character outside it (a surrogate pair). A longer password is cut after its last whole
   * character that ends within this many bytes; see {@link #passwordRestoresExactly(String)}.
   */
  public static final int PASSWORD_MAX_BYTES = 30;

  private final NativeHandle handle;

  /**
   * Opens a native scrambling engine.
   *
   * @throws OutOfMemoryError when the engine cannot be allocated
   * @throws UnsatisfiedLinkError when the native library cannot be loaded
   */
  public NativeCypher() {
    handle = new NativeHandle(this, "NativeCypher", NativeCypher::open, NativeCypher::close);
  }

  /**
   * Scrambles a text.
   *
   * @param text any text, including the empty one
   * @return the scrambled form: its bytes and a terminating zero byte (one byte for an empty
   *     text)
   */
  public synchronized byte[] encrypt(String text) {
    return encrypt(handle.get("encrypt"), text);
  }

  /**
   * Restores a text scrambled by {@link #encrypt(String)} with any engine.
   *
   * @param scrambled a scrambled form, read up to its first zero byte
   * @return the text; garbled text (never an exception) when the bytes are not a scrambled
   *     form
   */
  public synchronized String decrypt(byte[] scrambled) {
    return decrypt(handle.get("decrypt"), scrambled);
  }

  /**
   * Scrambles a password into the fixed-size password form.
   *
   * <p>Only the first {@value #PASSWORD_MAX_BYTES} bytes of the password's modified UTF-8 form
   * count: a longer password is cut on a character boundary (never inside a character or
   * between the two halves of a surrogate pair), so {@link #decryptPw(byte[])} gives back its
   * longest prefix of whole characters that fits in {@value #PASSWORD_MAX_BYTES} bytes.
   * {@link #passwordRestoresExactly(String)} tells beforehand whether the whole password comes
   * back.
   *
   * @param password the password
   * @return the password form, always {@value #PASSWORD_FORM_LENGTH} bytes with the zero
   *     byte
   * @throws IllegalArgumentException when the password does not fit the form (possible only
   *     with many control characters, backslashes, carets, tildes or non-ASCII characters)
   */
  public synchronized byte[] encryptPw(String password) {
    return encryptPw(handle.get("encryptPw"), password);
  }

  /**
   * Restores a password from its password form.
   *
   * @param scrambled a password form
   * @return the password (cut as {@link #encryptPw(String)} describes), or the empty string
   *     when the form is shorter than 40 characters
   */
  public synchronized String decryptPw(byte[] scrambled) {
    return decryptPw(handle.get("decryptPw"), scrambled);
  }

  /**
   * Scrambles a user name and a password into one pair form.
   *
   * <p>Forgets the pair this engine kept: afterwards {@link #userName()} is empty and {@link
   * #password()} is a run of {@code x} as long as the previous password. The password is cut
   * as {@link #encryptPw(String)} describes.
   *
   * @param userName the user name
   * @param password the password
   * @return the pair form with its terminating zero byte
   * @throws IllegalArgumentException when the user name or the password does not fit the
   *     form
   */
  public synchronized byte[] encryptUnPw(String userName, String password) {
    return encryptUnPw(handle.get("encryptUnPw"), userName, password);
  }

  /**
   * Reads a pair form and keeps its user name and password in this engine, for {@link
   * #userName()} and {@link #password()}.
   *
   * @param scrambled a pair form made by {@link #encryptUnPw(String, String)} of any engine
   */
  public synchronized void decryptUnPw(byte[] scrambled) {
    decryptUnPw(handle.get("decryptUnPw"), scrambled);
  }

  /**
   * The user name kept by the last {@link #decryptUnPw(byte[])}.
   *
   * @return the user name, empty when none is kept
   */
  public synchronized String userName() {
    return userName(handle.get("userName"));
  }

  /**
   * The password kept by the last {@link #decryptUnPw(byte[])}.
   *
   * @return the password, empty when none is kept
   */
  public synchronized String password() {
    return password(handle.get("password"));
  }

  /**
   * A run of {@code x} as long as the modified UTF-8 form of {@code text}, to overwrite a
   * displayed password.
   *
   * @param text the text to mask
   * @return as many {@code x} as {@code text} has modified UTF-8 bytes
   */
  public synchronized String erasePw(String text) {
    return erasePw(handle.get("erasePw"), text);
  }

  /**
   * The array length a scrambled form needs: its bytes before the first zero byte, plus one.
   *
   * @param scrambled a scrambled form
   * @return the length of the form with its terminator
   * @throws NullPointerException when {@code scrambled} is null
   */
  public static native int length(byte[] scrambled);

  /**
   * Whether {@link #decryptPw(byte[])} of the password's form gives back exactly this password:
   * {@code true} when the password is at most {@value #PASSWORD_MAX_BYTES} bytes of modified
   * UTF-8 (so it is not cut) and {@link #encryptPw(String)} accepts it. Needs no open engine;
   * the answer is the one the native engine itself computes.
   *
   * @param password the password
   * @return {@code false} when the password would be cut or refused
   * @throws NullPointerException when {@code password} is null
   */
  public static native boolean passwordRestoresExactly(String password);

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

  // Natives: the int handle names the engine; see NativeLibrary for loading.
  private static native int open();

  private static native void close(int h);

  private static native byte[] encrypt(int h, String text);

  private static native byte[] encryptPw(int h, String password);

  private static native byte[] encryptUnPw(int h, String userName, String password);

  private static native String decrypt(int h, byte[] scrambled);

  private static native String decryptPw(int h, byte[] scrambled);

  private static native void decryptUnPw(int h, byte[] scrambled);

  private static native String userName(int h);

  private static native String password(int h);

  private static native String erasePw(int h, String text);
}
