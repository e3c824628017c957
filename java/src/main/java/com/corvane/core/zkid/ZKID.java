package com.corvane.core.zkid;

import com.corvane.core.util.jni.NativeLibrary;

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
  public static native String getOne();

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
}
