package com.corvane.core.util.jni;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * Loads the native library {@code qelNative} once per class loader.
 *
 * <p>The places tried, in order:
 *
 * <ol>
 *   <li>the file named by the system property {@value #PATH_PROPERTY}, when it is set;
 *   <li>{@code System.loadLibrary("qelNative")}, which searches {@code java.library.path};
 *   <li>the copy bundled in the jar for this operating system and architecture, extracted to
 *       a private temporary directory.
 * </ol>
 *
 * <p>When all of them fail, {@link #load()} throws an {@link UnsatisfiedLinkError} listing
 * what was tried and why each attempt failed. The classes of this library call {@link
 * #load()} themselves; applications never need to.
 */
public final class NativeLibrary {
  /** System property naming the native library file to load before anything else. */
  public static final String PATH_PROPERTY = "qelNative.library.path";

  /** Base name of the native library. */
  public static final String NAME = "qelNative";

  private static boolean loaded;
  private static UnsatisfiedLinkError failure;
  private static String loadedFrom;

  private NativeLibrary() {}

  /**
   * Loads the native library unless it is loaded already.
   *
   * @throws UnsatisfiedLinkError when no candidate could be loaded; the message lists every
   *     attempt
   */
  public static synchronized void load() {
    if (loaded) {
      return;
    }
    if (failure != null) {
      throw failure;
    }
    List<String> tried = new ArrayList<>();
    String explicit = System.getProperty(PATH_PROPERTY);
    if (explicit != null && !explicit.isEmpty()) {
      if (attempt(tried, "property " + PATH_PROPERTY + "=" + explicit, () -> System.load(explicit))) {
        loadedFrom = explicit;
        return;
      }
    }
    if (attempt(tried, "System.loadLibrary(\"" + NAME + "\") on java.library.path="
        + System.getProperty("java.library.path"), () -> System.loadLibrary(NAME))) {
      loadedFrom = "java.library.path";
      return;
    }
    String resource = bundledResourceName();
    if (attempt(tried, "bundled resource " + resource, () -> loadBundled(resource))) {
      return;
    }
    failure = new UnsatisfiedLinkError(
        "cannot load the native library " + NAME + "; tried:\n  " + String.join("\n  ", tried));
    throw failure;
  }

  /**
   * Where the native library was loaded from, or {@code null} before it is loaded.
   *
   * @return the explicit path, {@code "java.library.path"} or the extracted file's path
   */
  public static synchronized String loadedFrom() {
    return loadedFrom;
  }

  /**
   * The jar resource holding the native library for this platform, such as {@code
   * /com/corvane/core/util/jni/native/linux-x86_64/libqelNative.so}.
   *
   * @return the absolute resource name
   */
  public static String bundledResourceName() {
    return "/com/corvane/core/util/jni/native/" + platformId() + "/" + System.mapLibraryName(NAME);
  }

  static String platformId() {
    String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT);
    if (os.startsWith("windows")) {
      os = "windows";
    } else if (os.startsWith("mac") || os.startsWith("darwin")) {
      os = "darwin";
    } else {
      os = os.replaceAll("[^a-z0-9]", "");
    }
    String arch = System.getProperty("os.arch", "").toLowerCase(Locale.ROOT);
    if (arch.equals("amd64") || arch.equals("x86-64")) {
      arch = "x86_64";
    } else if (arch.equals("arm64")) {
      arch = "aarch64";
    }
    return os + "-" + arch;
  }

  private interface Loader {
    void run() throws IOException;
  }

  private static boolean attempt(List<String> tried, String what, Loader loader) {
    try {
      loader.run();
      loaded = true;
      return true;
    } catch (IOException | UnsatisfiedLinkError | SecurityException e) {
      tried.add(what + ": " + e.getMessage());
      return false;
    }
  }

  private static void loadBundled(String resource) throws IOException {
    try (InputStream in = NativeLibrary.class.getResourceAsStream(resource)) {
      if (in == null) {
        throw new IOException("not in the jar");
      }
      Path dir = privateTempDirectory();
      Path file = dir.resolve(System.mapLibraryName(NAME));
      // deleteOnExit runs in reverse order of registration: the file first,
      // then its (then empty) directory.
      dir.toFile().deleteOnExit();
      Files.copy(in, file, StandardCopyOption.REPLACE_EXISTING);
      file.toFile().deleteOnExit();
      System.load(file.toAbsolutePath().toString());
      loadedFrom = file.toString();
    }
  }

  private static Path privateTempDirectory() throws IOException {
    if (FileSystems.getDefault().supportedFileAttributeViews().contains("posix")) {
      return Files.createTempDirectory(
          NAME, PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
    }
    return Files.createTempDirectory(NAME);
  }
}
