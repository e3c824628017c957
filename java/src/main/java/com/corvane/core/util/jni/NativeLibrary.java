package com.corvane.core.util.jni;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileSystemException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.NotDirectoryException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.TimeUnit;

/**
 * Loads the native library {@code qelNative} once per class loader.
 *
 * <p>The places tried, in order:
 *
 * <ol>
 *   <li>the file named by the system property {@value #PATH_PROPERTY}, when it is set. Then
 *       nothing else is tried: when that file cannot be loaded, or is not this library, {@link
 *       #load()} fails with the reason;
 *   <li>{@code System.loadLibrary("qelNative")}, which searches {@code java.library.path};
 *   <li>the copy bundled in the jar for this operating system and architecture, extracted to
 *       a private directory in {@code java.io.tmpdir}. The copy is deleted as soon as it is
 *       loaded (on Linux and other POSIX systems the loaded library stays mapped), so nothing
 *       is left behind however the JVM ends; an extraction that a killed JVM could not finish
 *       is removed by the next one.
 * </ol>
 *
 * <p>Every library loaded is asked for its interface number before it is used: a file that is
 * not this library, or a library built for other Java classes, fails at once with the reason
 * instead of failing later on every call. When all places fail, {@link #load()} throws an
 * {@link UnsatisfiedLinkError} listing each attempt and why it failed. The failure is final
 * for the class loader.
 *
 * <p><b>Native access (JDK 22 and later).</b> Loading a library is a restricted operation. The
 * application must enable it for this code: {@code --enable-native-access=com.corvane.qelnative}
 * when this jar is on the module path, {@code --enable-native-access=ALL-UNNAMED} when it is on
 * the class path (or the manifest attribute {@code Enable-Native-Access: ALL-UNNAMED} of the
 * jar started with {@code java -jar}). Without it the JVM prints warnings, and with {@code
 * --illegal-native-access=deny} loading fails with an {@link UnsatisfiedLinkError} naming the
 * option to add.
 *
 * <p><b>Class loaders.</b> The JVM binds a native library to one class loader. Each class
 * loader that loads these classes therefore loads its own copy of the library: the first one
 * the file itself, the others a private copy of the same file (or of the bundled library).
 * Everything the native side keeps is then per class loader, not per process: the shared
 * random generator of {@link NativeRandNum} and its seed, the switches of {@link
 * NativeSettings} (trace, trace file, error log, brief console, application name, installation
 * root, reports to the logger), the open trace and log files and the handles of open engines.
 *
 * <p>The classes of this library call {@link #load()} themselves; applications never need to.
 */
public final class NativeLibrary {
  /** System property naming the native library file to load instead of searching. */
  public static final String PATH_PROPERTY = "qelNative.library.path";

  /** Base name of the native library. */
  public static final String NAME = "qelNative";

  /**
   * The answer of the library's interface probe: "qel" and the generation of the interface
   * between these classes and the native entry points. Changes whenever a native signature or
   * meaning changes, together with the native side.
   */
  static final int INTERFACE_ID = 0x71656C03;

  /** Prefix of extraction directories: {@code qelNative-<pid>-<random>}. */
  private static final String EXTRACT_PREFIX = NAME + "-";

  /** An extraction directory of a dead process younger than this may still be in use. */
  private static final long STALE_AFTER_MS = TimeUnit.MINUTES.toMillis(1);

  private static boolean loaded;
  private static UnsatisfiedLinkError failure;
  private static String loadedFrom;

  private NativeLibrary() {}

  /**
   * Loads the native library unless it is loaded already.
   *
   * @throws UnsatisfiedLinkError when no candidate could be loaded (the message lists every
   *     attempt), when the explicit path fails, when a library found is not this one, and when
   *     the JVM denies native access (the message names the option to add)
   */
  public static synchronized void load() {
    if (loaded) {
      return;
    }
    if (failure != null) {
      throw failure;
    }
    try {
      loadedFrom = locateAndLoad();
      loaded = true;
    } catch (UnsatisfiedLinkError e) {
      failure = e;
      throw e;
    }
    afterLoad();
  }

  /**
   * Where the native library was loaded from, or {@code null} before it is loaded.
   *
   * @return the explicit path, {@code "java.library.path"}, or the path the library was
   *     extracted or copied to (deleted once loaded)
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

  /** The library's answer to the probe; {@link #INTERFACE_ID} for this library. */
  private static native int interfaceId();

  /** Where the jar keeps the message files, with their list in {@code files}. */
  private static final String MESSAGES_DIR = "/com/corvane/core/util/jni/native/Lang/";

  private static final System.Logger.Level[] LEVELS = {
    System.Logger.Level.ERROR, System.Logger.Level.WARNING, System.Logger.Level.DEBUG
  };

  private static volatile System.Logger logger;

  // Kept here rather than in NativeSettings: this class's initialisation depends on no other,
  // so load() never waits for another class's initialisation while holding its lock.
  static native void setReportsToLogger(boolean on);

  static native boolean isReportsToLogger();

  private static native boolean addMessageFile(String name, byte[] content);

  /** Called by the native library, on the thread whose call made the report. */
  private static void deliverReport(int kind, String text) {
    System.Logger l = logger;
    if (l == null) {
      l = System.getLogger(NativeSettings.LOGGER_NAME);
      logger = l;
    }
    l.log(LEVELS[kind >= 0 && kind < LEVELS.length ? kind : 0], text);
  }

  /** Settings taken once the library has loaded: the jar's message files, the report route. */
  private static void afterLoad() {
    try (InputStream index = NativeLibrary.class.getResourceAsStream(MESSAGES_DIR + "files")) {
      if (index != null) {
        for (String name : new String(index.readAllBytes(), StandardCharsets.UTF_8).split("\n")) {
          name = name.strip();
          if (name.isEmpty() || name.contains("/")) {
            continue;
          }
          try (InputStream in = NativeLibrary.class.getResourceAsStream(MESSAGES_DIR + name)) {
            if (in != null) {
              addMessageFile(name, in.readAllBytes());
            }
          }
        }
      }
    } catch (IOException e) {
      // The English texts compiled into the library remain.
    }
    if ("logger".equals(System.getProperty(NativeSettings.REPORTS_PROPERTY))) {
      setReportsToLogger(true);
    }
  }

  private static String locateAndLoad() {
    String explicit = System.getProperty(PATH_PROPERTY);
    if (explicit != null && !explicit.isEmpty()) {
      return loadExplicit(explicit);
    }
    List<String> tried = new ArrayList<>();
    try {
      System.loadLibrary(NAME);
      verify("the library found on java.library.path");
      return "java.library.path";
    } catch (UnsatisfiedLinkError e) {
      if (isOtherLoaderError(e)) {
        String copied = copyFromLibraryPath(tried);
        if (copied != null) {
          return copied;
        }
      } else if (e.getCause() instanceof ProbeFailure) {
        // Loaded and bound to this class loader: nothing else can be loaded next to it.
        throw e;
      } else {
        tried.add("System.loadLibrary(\"" + NAME + "\"): " + e.getMessage());
      }
    } catch (IllegalCallerException e) {
      throw nativeAccessDenied(e);
    }
    String resource = bundledResourceName();
    try (InputStream in = NativeLibrary.class.getResourceAsStream(resource)) {
      if (in == null) {
        tried.add("bundled resource " + resource + ": not in the jar");
      } else {
        return loadPrivateCopy(in, "the library bundled as " + resource);
      }
    } catch (IOException e) {
      tried.add("bundled resource " + resource + ": " + e.getMessage());
    }
    throw new UnsatisfiedLinkError(
        "cannot load the native library " + NAME + "; tried:\n  " + String.join("\n  ", tried));
  }

  /** Loads the file the user named, or fails saying why; never falls back. */
  private static String loadExplicit(String explicit) {
    String what = "property " + PATH_PROPERTY + "=" + explicit;
    Path path;
    try {
      path = Paths.get(explicit);
    } catch (InvalidPathException e) {
      throw failed(what + ": not a valid path: " + e.getMessage(), e);
    }
    if (!path.isAbsolute()) {
      throw failed(what + ": not an absolute path", null);
    }
    if (!Files.isRegularFile(path)) {
      throw failed(what + ": " + (Files.exists(path) ? "not a regular file" : "no such file"),
          null);
    }
    try {
      System.load(explicit);
    } catch (UnsatisfiedLinkError e) {
      if (!isOtherLoaderError(e)) {
        throw failed(what + ": " + e.getMessage(), e);
      }
      // Bound to another class loader already: this one gets its own copy of the same file.
      try (InputStream in = Files.newInputStream(path)) {
        return loadPrivateCopy(in, what);
      } catch (IOException io) {
        throw failed(what + ": cannot copy it for this class loader: " + reason(io), io);
      }
    } catch (IllegalCallerException e) {
      throw nativeAccessDenied(e);
    }
    verify(what);
    return explicit;
  }

  /**
   * Asks a just loaded library for its interface number.
   *
   * @throws UnsatisfiedLinkError with a {@link ProbeFailure} cause when it is not this library
   */
  private static void verify(String what) {
    int id;
    try {
      id = interfaceId();
    } catch (UnsatisfiedLinkError e) {
      throw failed(what + " is not the " + NAME + " library: it has no entry point for "
          + NativeLibrary.class.getName() + ".interfaceId", new ProbeFailure(e));
    }
    if (id != INTERFACE_ID) {
      throw failed(what + " is a " + NAME + " library for other Java classes: interface 0x"
          + Integer.toHexString(id) + ", these classes need 0x"
          + Integer.toHexString(INTERFACE_ID), new ProbeFailure(null));
    }
  }

  /** Marks a library that loaded but failed the probe. */
  private static final class ProbeFailure extends Exception {
    private static final long serialVersionUID = 1L;

    ProbeFailure(Throwable cause) {
      super("interface probe failed", cause);
    }
  }

  private static UnsatisfiedLinkError failed(String detail, Throwable cause) {
    UnsatisfiedLinkError e =
        new UnsatisfiedLinkError("cannot load the native library " + NAME + ": " + detail);
    if (cause != null) {
      e.initCause(cause);
    }
    return e;
  }

  private static boolean isOtherLoaderError(UnsatisfiedLinkError e) {
    String m = e.getMessage();
    return m != null && m.contains("already loaded in another classloader");
  }

  /** The library file System.loadLibrary found, copied for this class loader. */
  private static String copyFromLibraryPath(List<String> tried) {
    String mapped = System.mapLibraryName(NAME);
    for (String dir : System.getProperty("java.library.path", "").split(File.pathSeparator)) {
      if (dir.isEmpty()) {
        continue;
      }
      Path candidate = Paths.get(dir, mapped);
      if (Files.isRegularFile(candidate)) {
        String what = candidate + " (on java.library.path)";
        try (InputStream in = Files.newInputStream(candidate)) {
          return loadPrivateCopy(in, what);
        } catch (IOException e) {
          tried.add(what + ": cannot copy it for this class loader: " + reason(e));
          return null;
        }
      }
    }
    tried.add("java.library.path: loaded by another class loader, file not found again");
    return null;
  }

  /**
   * The JVM refused native access to this code. The option to add depends on where this class
   * lives: its module on the module path, the class path (ALL-UNNAMED) otherwise.
   */
  private static UnsatisfiedLinkError nativeAccessDenied(IllegalCallerException e) {
    Module module = NativeLibrary.class.getModule();
    String flag = "--enable-native-access=" + (module.isNamed() ? module.getName() : "ALL-UNNAMED");
    String where = module.isNamed() ? "module " + module.getName() : "the class path";
    String manifest = module.isNamed() ? ""
        : " (or the manifest attribute Enable-Native-Access: ALL-UNNAMED of the jar run with"
            + " java -jar)";
    return failed("the JVM denies native access to " + where + "; add " + flag
        + " to the java command line" + manifest, e);
  }

  /**
   * Copies a library into a fresh private directory, loads it from there and deletes the copy
   * and the directory at once. A shutdown hook held for the duration waits for this method, so
   * an exit racing the load cannot strand the copy.
   */
  private static String loadPrivateCopy(InputStream in, String what) throws IOException {
    Thread guard = new Thread(NativeLibrary::awaitExtraction, NAME + " extraction guard");
    try {
      Runtime.getRuntime().addShutdownHook(guard);
    } catch (IllegalStateException e) {
      throw new IOException("the JVM is shutting down");
    }
    Path dir = null;
    Path file = null;
    try {
      dir = privateDirectory();
      file = dir.resolve(System.mapLibraryName(NAME));
      try {
        Files.copy(in, file);
      } catch (IOException e) {
        throw new IOException("cannot write " + file + ": " + reason(e), e);
      }
      try {
        System.load(file.toString());
      } catch (UnsatisfiedLinkError e) {
        throw new IOException(e.getMessage() + noexecHint(e), e);
      } catch (IllegalCallerException e) {
        throw nativeAccessDenied(e);
      }
      verify(what);
      return file.toString();
    } finally {
      removeCopy(dir, file);
      try {
        Runtime.getRuntime().removeShutdownHook(guard);
      } catch (IllegalStateException e) {
        // Shutting down: the guard runs once this method has released the lock.
      }
    }
  }

  /** Runs at exit: holding the lock means no extraction is under way. */
  private static void awaitExtraction() {
    synchronized (NativeLibrary.class) {
      // Every extraction removes its files before it releases the lock.
    }
  }

  private static String noexecHint(UnsatisfiedLinkError e) {
    String m = e.getMessage();
    return m != null && m.contains("failed to map segment")
        ? " (is java.io.tmpdir on a file system mounted noexec? set java.io.tmpdir or "
            + PATH_PROPERTY + ")"
        : "";
  }

  /** Deletes the loaded copy; a system that keeps loaded files locked gets it at exit. */
  private static void removeCopy(Path dir, Path file) {
    for (Path p : new Path[] {file, dir}) {
      if (p == null) {
        continue;
      }
      try {
        Files.deleteIfExists(p);
      } catch (IOException e) {
        p.toFile().deleteOnExit();
      }
    }
  }

  /**
   * A new directory only this user can enter, in {@code java.io.tmpdir}; extraction directories
   * of dead processes found there are removed first.
   */
  private static Path privateDirectory() throws IOException {
    String tmp = System.getProperty("java.io.tmpdir", "");
    String what = "java.io.tmpdir=" + tmp + " is unusable: ";
    Path base;
    try {
      base = Paths.get(tmp);
    } catch (InvalidPathException e) {
      throw new IOException(what + "not a valid path", e);
    }
    if (tmp.isEmpty() || !Files.isDirectory(base)) {
      throw new IOException(what + (Files.exists(base) ? "not a directory" : "no such directory"));
    }
    removeStaleExtractions(base);
    String prefix = EXTRACT_PREFIX + ProcessHandle.current().pid() + "-";
    try {
      if (FileSystems.getDefault().supportedFileAttributeViews().contains("posix")) {
        return Files.createTempDirectory(base, prefix,
            PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
      }
      return Files.createTempDirectory(base, prefix);
    } catch (IOException e) {
      throw new IOException(what + reason(e), e);
    }
  }

  /**
   * Removes extraction directories left by processes that died between extracting and
   * deleting: named for a pid that no longer runs, owned by this user and not brand new.
   * Best effort: anything unexpected is left alone.
   */
  private static void removeStaleExtractions(Path base) {
    long now = System.currentTimeMillis();
    try (DirectoryStream<Path> dirs = Files.newDirectoryStream(base, EXTRACT_PREFIX + "*")) {
      for (Path dir : dirs) {
        long pid = pidOf(dir.getFileName().toString());
        if (pid < 0 || pid == ProcessHandle.current().pid()
            || ProcessHandle.of(pid).isPresent()
            || !Files.isDirectory(dir, LinkOption.NOFOLLOW_LINKS) || !ownedByUs(dir)) {
          continue;
        }
        FileTime modified = Files.getLastModifiedTime(dir, LinkOption.NOFOLLOW_LINKS);
        if (now - modified.toMillis() < STALE_AFTER_MS) {
          continue;
        }
        try (DirectoryStream<Path> files = Files.newDirectoryStream(dir)) {
          for (Path f : files) {
            Files.deleteIfExists(f);  // a symbolic link is removed, never followed
          }
        }
        Files.deleteIfExists(dir);
      }
    } catch (IOException | SecurityException | UnsupportedOperationException e) {
      // Someone else's or unreadable: not ours to clean.
    }
  }

  private static boolean ownedByUs(Path dir) throws IOException {
    String user = System.getProperty("user.name");
    return user != null && Files.getOwner(dir, LinkOption.NOFOLLOW_LINKS).getName().equals(user);
  }

  /** The pid in {@code qelNative-<pid>-<random>}, or -1. */
  private static long pidOf(String name) {
    int end = name.indexOf('-', EXTRACT_PREFIX.length());
    if (end <= EXTRACT_PREFIX.length()) {
      return -1;
    }
    try {
      return Long.parseLong(name.substring(EXTRACT_PREFIX.length(), end));
    } catch (NumberFormatException e) {
      return -1;
    }
  }

  /** What went wrong, in words: file exceptions name only the path in their message. */
  private static String reason(IOException e) {
    if (e instanceof NoSuchFileException) {
      return "No such file or directory";
    }
    if (e instanceof AccessDeniedException) {
      return "Permission denied";
    }
    if (e instanceof NotDirectoryException) {
      return "Not a directory";
    }
    if (e instanceof FileSystemException && ((FileSystemException) e).getReason() != null) {
      return ((FileSystemException) e).getReason();
    }
    return e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName();
  }
}
