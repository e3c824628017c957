package com.corvane.core.zkid;

import com.corvane.core.util.jni.NativeLibrary;
import java.nio.charset.StandardCharsets;
import java.util.Objects;
import java.util.UUID;

/**
 * 128-bit unique identifiers, as text (UUID: 32 lowercase hexadecimal digits) and as 16-byte
 * binary GIDs.
 *
 * <p>Identifiers are time-based (RFC 4122 version 1, with a random node per process) on
 * every system and never repeat within one process. Where the platform offers no time-based
 * generator, creation fails ({@code null}) rather than yielding identifiers of another
 * version. Texts are read in either case, with or without the
 * standard hyphens (8-4-4-4-12).
 *
 * <p>Both forms convert to and from {@link UUID}: {@link #toUUID(String)}, {@link
 * #fromUUID(UUID)}, {@link #toUUID(byte[])} and {@link #fromUUIDToGID(UUID)}. The text is the
 * standard UUID text without its hyphens, and the GID the UUID's 16 bytes, most significant
 * first, so {@code toUUID(getOne()).version()} is 1.
 *
 * <p>All methods are static and thread-safe.
 */
public final class ZKID {
  static {
    NativeLibrary.load();
  }

  private ZKID() {}

  /**
   * A new identifier.
   *
   * @return 32 lowercase hexadecimal digits, or {@code null} when none can be created
   */
  public static String getOne() {
    // The digits arrive in an array: a String made here is much cheaper than one the library
    // makes through JNI.
    byte[] text = new byte[TEXT_LENGTH];
    return getOneText(text) ? new String(text, StandardCharsets.ISO_8859_1) : null;
  }

  private static final int TEXT_LENGTH = 32;

  /** Puts a new identifier's 32 digits into text; false when none can be created. */
  private static native boolean getOneText(byte[] text);

  /**
   * New identifiers.
   *
   * @param count how many
   * @return {@code count} texts (an element is {@code null} where creation failed), or {@code
   *     null} when {@code count} is below 1
   * @throws OutOfMemoryError when the array cannot be allocated
   */
  public static native String[] getMany(int count);

  /**
   * Whether a text is an identifier: 32 hexadecimal digits, or 36 characters with hyphens at
   * positions 8, 13, 18 and 23.
   *
   * @param text the text; may be null
   * @return {@code false} for null or anything else
   */
  public static native boolean validateUUID(String text);

  /**
   * A new identifier in binary form.
   *
   * @return 16 bytes, or {@code null} when none can be created
   */
  public static native byte[] getOneGID();

  /**
   * New identifiers in binary form.
   *
   * @param count how many
   * @return {@code count} arrays of 16 bytes (all zero where creation failed); empty for 0,
   *     {@code null} for a negative count
   * @throws OutOfMemoryError when the arrays cannot be allocated
   */
  public static native byte[][] getManyGID(int count);

  /**
   * Whether an array can hold a GID.
   *
   * @param gid the bytes; may be null
   * @return {@code true} when it holds at least 16 bytes
   */
  public static native boolean validateGID(byte[] gid);

  /**
   * The text of a GID.
   *
   * @param gid at least 16 bytes (only the first 16 are read); may be null
   * @return 32 lowercase hexadecimal digits, or {@code null} for null or a short array
   */
  public static native String stringFromGID(byte[] gid);

  /**
   * The GID of an identifier's text. The all-zero text yields a newly created identifier.
   *
   * @param text the text; may be null
   * @return 16 bytes, or {@code null} for null or a text that is not an identifier
   */
  public static native byte[] gidFromString(String text);

  /**
   * A 31-bit hash of a GID, for hash tables keyed by GIDs.
   *
   * @param gid at least 16 bytes (only the first 16 are read)
   * @return a non-negative hash
   * @throws IllegalArgumentException for null or fewer than 16 bytes
   */
  public static native int getHashCode(byte[] gid);

  /**
   * The {@link UUID} of an identifier's text. Unlike {@link #gidFromString(String)}, the
   * all-zero text gives the nil UUID.
   *
   * @param text 32 hexadecimal digits, or 36 characters with hyphens at positions 8, 13, 18
   *     and 23 (either case); may be null
   * @return the UUID, or {@code null} for null or a text that is not an identifier
   */
  public static UUID toUUID(String text) {
    if (text == null) {
      return null;
    }
    int length = text.length();
    if (length != 32 && length != 36) {
      return null;
    }
    long msb = 0;
    long lsb = 0;
    int digits = 0;
    for (int i = 0; i < length; i++) {
      char c = text.charAt(i);
      if (length == 36 && (i == 8 || i == 13 || i == 18 || i == 23)) {
        if (c != '-') {
          return null;
        }
        continue;
      }
      int v = Character.digit(c, 16);
      if (v < 0 || c > 'f') {  // ASCII digits only, not other scripts' digits
        return null;
      }
      if (digits < 16) {
        msb = (msb << 4) | v;
      } else {
        lsb = (lsb << 4) | v;
      }
      digits++;
    }
    return new UUID(msb, lsb);
  }

  /**
   * The identifier text of a {@link UUID}.
   *
   * @param uuid the UUID
   * @return 32 lowercase hexadecimal digits
   * @throws NullPointerException when {@code uuid} is null
   */
  public static String fromUUID(UUID uuid) {
    Objects.requireNonNull(uuid, "uuid");
    char[] out = new char[32];
    hex(uuid.getMostSignificantBits(), out, 0);
    hex(uuid.getLeastSignificantBits(), out, 16);
    return new String(out);
  }

  /**
   * The {@link UUID} of a GID.
   *
   * @param gid at least 16 bytes (only the first 16 are read); may be null
   * @return the UUID, or {@code null} for null or a short array
   */
  public static UUID toUUID(byte[] gid) {
    if (gid == null || gid.length < 16) {
      return null;
    }
    return new UUID(bigEndian(gid, 0), bigEndian(gid, 8));
  }

  /**
   * The GID of a {@link UUID}.
   *
   * @param uuid the UUID
   * @return 16 new bytes, most significant first
   * @throws NullPointerException when {@code uuid} is null
   */
  public static byte[] fromUUIDToGID(UUID uuid) {
    Objects.requireNonNull(uuid, "uuid");
    byte[] gid = new byte[16];
    long msb = uuid.getMostSignificantBits();
    long lsb = uuid.getLeastSignificantBits();
    for (int i = 0; i < 8; i++) {
      gid[i] = (byte) (msb >>> (56 - 8 * i));
      gid[8 + i] = (byte) (lsb >>> (56 - 8 * i));
    }
    return gid;
  }

  private static long bigEndian(byte[] b, int at) {
    long v = 0;
    for (int i = 0; i < 8; i++) {
      v = (v << 8) | (b[at + i] & 0xFF);
    }
    return v;
  }

  private static void hex(long v, char[] out, int at) {
    for (int i = 15; i >= 0; i--) {
      out[at + i] = Character.forDigit((int) (v & 0xF), 16);
      v >>>= 4;
    }
  }
}
