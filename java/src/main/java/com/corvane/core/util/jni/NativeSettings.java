package com.corvane.core.util.jni;

import java.util.Objects;

/**
 * The process-wide diagnostic switches of the native library.
 *
 * <p>Every switch starts off unless the environment switched it on when the library loaded:
 * {@code QEL_TRACE}, {@code QEL_TRACE_TO_FILE}, {@code QEL_LOG_TO_FILE} and {@code
 * QEL_BRIEF_CONSOLE} turn on with {@code 1}, {@code true}, {@code yes} or {@code on} (any
 * case); {@code QEL_APP_NAME} gives the application name. The setters here change them later.
 *
 * <p><b>Reports in the application's logging.</b> By default the native library prints its
 * error reports on standard output and its assertion reports and trace lines on standard
 * error, as native code: {@link System#setOut} does not capture them. With {@link
 * #setReportsToLogger(boolean) setReportsToLogger(true)}, or the system property {@code
 * qel.reports=logger} when the library loads, they go to the {@link System.Logger} named
 * {@value #LOGGER_NAME} instead, and the library writes nothing to descriptors 1 and 2: error
 * reports at {@code ERROR} (the message starts with the failing class and method, {@code
 * ProcessMgt.executeProc: ...}), assertion reports at {@code WARNING}, trace lines at {@code
 * DEBUG}. {@code System.Logger} is java.util.logging unless a logging framework installs its
 * own {@code LoggerFinder}. Files win: with {@link #setLogToFile(boolean) log to file} on,
 * error reports still go to the XML log, and with {@link #setTraceToFile(boolean) trace to
 * file} on, trace lines to the trace file.
 *
 * <p>A report is logged on the thread whose call made it, when that call returns to Java, so
 * a handler may use the thread's context. A report made on a thread that is not in a call from
 * Java (a C++ program's own thread using the library) waits and is logged by the next call
 * from Java on any thread. At most 1024 reports per call and 256 waiting ones are kept; the
 * next logged report says how many more were lost. A handler that throws is ignored and never
 * changes the outcome of the call.
 *
 * <p>A switch belongs to the process, not to a caller: it holds for every user of the native
 * library in this JVM. Every method may be called from any thread.
 */
public final class NativeSettings {
  /** Name of the {@link System.Logger} that receives the reports. */
  public static final String LOGGER_NAME = "com.corvane.qelnative";

  /** System property read when the library loads: {@code logger} routes reports there. */
  public static final String REPORTS_PROPERTY = "qel.reports";

  static {
    NativeLibrary.load();
  }

  private NativeSettings() {}

  /**
   * Sends error reports, assertion reports and trace lines to the {@link System.Logger} named
   * {@value #LOGGER_NAME} instead of standard output and standard error (see the class
   * description). Starts on when the system property {@code qel.reports} is {@code logger}
   * as the library loads, else off.
   *
   * @param on whether reports go to the logger
   */
  public static void setReportsToLogger(boolean on) {
    NativeLibrary.setReportsToLogger(on);
  }

  /**
   * Whether reports go to the logger.
   *
   * @return the current setting
   */
  public static boolean isReportsToLogger() {
    return NativeLibrary.isReportsToLogger();
  }

  /**
   * Turns the native library's diagnostic trace on or off. While it is on, trace lines (time
   * of day, thread id and text) go to the process's standard error stream, or into a trace
   * file when {@link #setTraceToFile(boolean) trace to file} is on. Starts as {@code
   * QEL_TRACE} says.
   *
   * @param on whether to trace
   */
  public static void setTrace(boolean on) {
    nativeSetTrace(on);
  }

  /**
   * Whether the diagnostic trace is on.
   *
   * @return the current setting
   */
  public static boolean isTraceOn() {
    return nativeIsTraceOn();
  }

  /**
   * Sends trace lines into a trace file in the log directory instead of standard error. The
   * file ({@code Debug-<executable>-<date>-<time>.dbg}) is created by the first line written
   * while the trace is on. Starts as {@code QEL_TRACE_TO_FILE} says.
   *
   * @param on whether trace lines go to a file
   */
  public static void setTraceToFile(boolean on) {
    nativeSetTraceToFile(on);
  }

  /**
   * Whether trace lines go to a trace file.
   *
   * @return the current setting
   */
  public static boolean isTraceToFile() {
    return nativeIsTraceToFile();
  }

  /**
   * Sends the native library's error reports into an XML log file in the log directory
   * instead of standard output. The file's name holds the user, the {@link
   * #setApplicationName(String) application name}, the host and the time of the first report.
   * Starts as {@code QEL_LOG_TO_FILE} says.
   *
   * @param on whether error reports go to the XML log
   */
  public static void setLogToFile(boolean on) {
    nativeSetLogToFile(on);
  }

  /**
   * Whether error reports go to the XML log.
   *
   * @return the current setting
   */
  public static boolean isLogToFile() {
    return nativeIsLogToFile();
  }

  /**
   * Shortens error reports on standard output to their texts, without the time and the
   * failing class and method. Starts as {@code QEL_BRIEF_CONSOLE} says.
   *
   * @param on whether console reports are brief
   */
  public static void setBriefConsole(boolean on) {
    nativeSetBriefConsole(on);
  }

  /**
   * Whether error reports on standard output are brief.
   *
   * @return the current setting
   */
  public static boolean isBriefConsole() {
    return nativeIsBriefConsole();
  }

  /**
   * Sets the application name that the XML log's file name carries. Path separators ({@code
   * /} and {@code \}) become {@code _}. A log file already open keeps its name. Starts as
   * {@code QEL_APP_NAME} says, else {@code "Unknown"}.
   *
   * @param name the name; the empty string restores {@code "Unknown"}
   * @throws NullPointerException when {@code name} is null
   * @throws IllegalArgumentException when {@code name} contains U+0000 (no file name can)
   */
  public static void setApplicationName(String name) {
    nativeSetApplicationName(noNul(Objects.requireNonNull(name, "name"), "name"));
  }

  /**
   * The application name in the XML log's file name.
   *
   * @return the name, {@code "Unknown"} when none was set
   */
  public static String getApplicationName() {
    return nativeApplicationName();
  }

  /**
   * Sets the installation root used when the environment variable {@code ZKHome} is not set:
   * its {@code Lang} directory holds the message files and its {@code Log} directory, when it
   * exists, receives error logs and trace files. Without either, the root is the parent of the
   * directory holding the process's executable. A directory already looked up (a message table
   * already loaded, a log file already open) is not looked up again.
   *
   * @param root the root directory; {@code null} or empty clears it
   * @throws IllegalArgumentException when {@code root} contains U+0000 (no path can)
   */
  public static void setInstallRoot(String root) {
    nativeSetInstallRoot(root == null ? "" : noNul(root, "root"));
  }

  private static String noNul(String text, String what) {
    if (text.indexOf('\0') >= 0) {
      throw new IllegalArgumentException(what + " contains U+0000");
    }
    return text;
  }

  /**
   * The installation root set by {@link #setInstallRoot(String)}.
   *
   * @return the root, or {@code null} when none is set
   */
  public static String getInstallRoot() {
    String root = nativeInstallRoot();
    return root.isEmpty() ? null : root;
  }

  private static native void nativeSetTrace(boolean on);

  private static native boolean nativeIsTraceOn();

  private static native void nativeSetTraceToFile(boolean on);

  private static native boolean nativeIsTraceToFile();

  private static native void nativeSetLogToFile(boolean on);

  private static native boolean nativeIsLogToFile();

  private static native void nativeSetBriefConsole(boolean on);

  private static native boolean nativeIsBriefConsole();

  private static native void nativeSetApplicationName(String name);

  private static native String nativeApplicationName();

  private static native void nativeSetInstallRoot(String root);

  private static native String nativeInstallRoot();
}
