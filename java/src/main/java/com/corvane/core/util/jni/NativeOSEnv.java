package com.corvane.core.util.jni;

/**
 * Environment variables as the native library sees them.
 *
 * <p>Unlike {@link System#getenv(String)}, which reflects the environment at JVM start-up,
 * this reads the process environment at the time of the call.
 */
public final class NativeOSEnv {
  static {
    NativeLibrary.load();
  }

  private NativeOSEnv() {}

  /**
   * The value of an environment variable. Percent signs in the name are ignored ({@code
   * "%HOME%"} reads {@code HOME}).
   *
   * @param name the variable's name; may be null
   * @return the value, or {@code null} when the name is null or the variable is unset or
   *     empty; bytes that are not valid text in the process's encoding become U+FFFD
   */
  public static native String getNativeOSEnv(String name);
}
