/**
 * qelNative from Java: scrambling, MD5 checksums, random numbers, environment variables,
 * starting programs and unique identifiers, through the native library bundled in this jar.
 *
 * <p>On JDK 22 and later the application enables native access for this module: {@code
 * --enable-native-access=com.corvane.qelnative} on the module path, {@code
 * --enable-native-access=ALL-UNNAMED} when the jar is on the class path. See {@link
 * com.corvane.core.util.jni.NativeLibrary}.
 */
module com.corvane.qelnative {
  exports com.corvane.core.util.jni;
  exports com.corvane.core.zkid;
}
