package com.corvane.core.util.jni;

import java.io.File;
import java.io.IOException;
import java.lang.ref.Reference;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.TreeMap;

/**
 * Starts one external program at a time and, in the waiting model, waits for it with an
 * optional time limit.
 *
 * <p>The program file named by {@link #setProcessName(String)} is executed directly: no shell
 * runs, and {@code PATH} is searched only after {@link #setSearchPath(boolean)
 * setSearchPath(true)}. Its arguments come from the command line, which the library splits by
 * the Windows rules (blanks separate arguments, double quotes group them, backslashes escape
 * quotes); {@link #setArguments(String...)} quotes a list of arguments so that each reaches the
 * program exactly. By default the child inherits this process's standard input, output and
 * error ({@link #redirectInput(ProcessBuilder.Redirect)} and its siblings change that) and its
 * {@linkplain #environment() environment}; it never inherits any other descriptor.
 *
 * <p><b>Started programs</b> ({@link #start()}): the program starts as an attached child and a
 * {@link Process} for it returns at once, with its streams, {@code onExit()}, {@code destroy()}
 * and the rest, as {@link ProcessBuilder#start()} gives. The time limit, the account, the
 * priority and the process group apply as to {@link #runProcess()}. One program per engine at
 * a time: until a started program has ended, {@code start()} and {@code runProcess()} throw
 * {@link IllegalStateException}. One daemon thread of the library waits for every started
 * program, so {@link Process#waitFor()} and {@link Process#onExit()} never block a virtual
 * thread's carrier. An engine closed while its started program runs neither kills it nor loses
 * it: the program runs on, its {@code Process} keeps working, and the engine is freed once the
 * program has ended.
 *
 * <p><b>Waiting model</b> (the default, {@link #runWithWait(boolean) runWithWait(true)}):
 * {@link #runProcess()} returns the program's exit code (on POSIX, 128 plus the signal number
 * for a program ended by a signal). A program still running when the {@linkplain
 * #setTimeLimit(long) time limit} passes is ended, with its process group when it leads one
 * ({@link #setNewProcessGroup(boolean)}); the launch then returns 101 and the state is {@link
 * State#TIMEOUT}. An exit code of 102 counts as a termination ({@link State#TERMINATED}).
 *
 * <p><b>Detached model</b> ({@code runWithWait(false)}): {@link #runProcess()} returns 0 as
 * soon as the program has started, the state stays {@link State#RUNNING} and the program is
 * never observed again; it runs on after this object is closed and never becomes a zombie.
 *
 * <p>{@link #runProcess()} returns -1 when no program name was set ({@link
 * State#NOT_STARTED}) or the program could not be started ({@link State#START_FAILED}). Start
 * failures are also reported to the library's error log.
 *
 * <p>A launch leaves the JVM as it was (credentials, dumpable flag, signal dispositions and
 * mask, working directory, descriptors), with one exception on POSIX: a JVM started with
 * SIGCHLD ignored would have every exit status discarded by the kernel, so a waiting launch
 * first sets SIGCHLD back to its default disposition, as the JDK does before its own first
 * {@link ProcessBuilder} start.
 *
 * <p><b>Threads.</b> {@link #runProcess()} does not hold this object's monitor while it waits
 * for the program, so {@link #getState()}, {@link #getExitCode()}, {@link #report()} and
 * {@link #isOpen()} answer from other threads meanwhile (they synchronize only briefly).
 * Configuration must not change under a running launch: while one is in progress every setter
 * and a second {@link #runProcess()} throw {@link IllegalStateException}. The native engine is
 * pinned while any call runs on it: {@link #close()} during a launch returns at once and marks
 * this object closed (later calls throw {@link IllegalStateException}, {@link #isOpen()} is
 * {@code false}); the engine is freed when the launch returns, never under it. Closing neither
 * waits for nor ends the program.
 *
 * <p>An instance owns one native engine: close it when done (it is {@link AutoCloseable}); one
 * that is never closed frees its engine once garbage collected. Every method throws {@link
 * IllegalStateException} after {@link #close()}.
 *
 * <pre>{@code
 * try (NativeProcessMgt p = new NativeProcessMgt()) {
 *   int code = p.setProcessName("/bin/sh")
 *       .setArguments("-c", "exit 3")
 *       .setTimeLimit(5_000)
 *       .runProcess();  // 3
 *   NativeProcessMgt.State state = p.getState();  // RUN_COMPLETE
 * }
 * }</pre>
 */
public final class NativeProcessMgt implements AutoCloseable {
  static {
    NativeLibrary.load();
  }

  /** The value of {@link #setTimeLimit(long)} that waits without a time limit. */
  public static final long NO_TIME_LIMIT = 0xFFFFFFFFL;

  /** The longest password line {@link #setUserWithPasswordFrom} reads, in bytes. */
  public static final int MAX_PASSWORD_BYTES = 4096;

  /** Progress of the current or last launch. */
  public enum State {
    /** No launch yet, or the last one had no program name. */
    NOT_STARTED(0),
    /** The program is suspended; not entered by this library. */
    SUSPENDED(1),
    /** The program is being started. */
    STARTING(2),
    /** The program runs (a detached program stays in this state). */
    RUNNING(3),
    /** The program could not be started. */
    START_FAILED(4),
    /** The program exceeded its time limit and was ended. */
    TIMEOUT(5),
    /** Waiting for the program failed. */
    WAIT_FAILED(6),
    /** The program failed several times; not entered by this library. */
    FAILED_MULTIPLE_TIMES(7),
    /** The program ended by itself. */
    RUN_COMPLETE(8),
    /** The program was terminated (it ended with exit code 102). */
    TERMINATED(9);

    private static final State[] BY_VALUE = values();

    private final int value;

    State(int value) {
      this.value = value;
    }

    /**
     * The state's number in the native library.
     *
     * @return 0 for {@link #NOT_STARTED} up to 9 for {@link #TERMINATED}
     */
    public int value() {
      return value;
    }

    static State of(int value) {
      if (value < 0 || value >= BY_VALUE.length) {
        throw new IllegalStateException("NativeProcessMgt.getState: unknown state " + value);
      }
      return BY_VALUE[value];
    }
  }

  /**
   * Scheduling priority of the program. The values are the Windows priority classes; on POSIX
   * each maps onto a nice value. Raising the priority above normal usually needs privileges;
   * without them the program starts at the priority it inherits and the refusal is reported to
   * the error log.
   */
  public enum Priority {
    /** Runs only when the system is otherwise idle. */
    IDLE(0x40),
    /** Below normal. */
    BELOW_NORMAL(0x4000),
    /** Normal: the default. */
    NORMAL(0x20),
    /** Above normal. */
    ABOVE_NORMAL(0x8000),
    /** High. */
    HIGH(0x80),
    /** The highest. */
    REALTIME(0x100);

    private final int bits;

    Priority(int bits) {
      this.bits = bits;
    }

    /**
     * The Windows priority class value.
     *
     * @return the class's bits
     */
    public int bits() {
      return bits;
    }
  }

  private final NativeHandle handle;
  private boolean launching;  // guarded by this
  private final ProcessBuilder.Redirect[] redirects = {
    ProcessBuilder.Redirect.INHERIT, ProcessBuilder.Redirect.INHERIT, ProcessBuilder.Redirect.INHERIT
  }; // guarded by this
  private boolean redirectErrorStream; // guarded by this
  private long timeLimit = NO_TIME_LIMIT; // guarded by this
  private Map<String, String> environmentBase; // guarded by this; null until environment()
  private Map<String, String> environment; // guarded by this

  /**
   * Opens an engine: no program, no command line, the waiting model, no time limit, normal
   * priority, state {@link State#NOT_STARTED}.
   *
   * @throws OutOfMemoryError when the engine cannot be allocated
   */
  public NativeProcessMgt() {
    handle =
        new NativeHandle(this, "NativeProcessMgt", NativeProcessMgt::open, NativeProcessMgt::close);
  }

  /**
   * Sets the program file to execute: a path, taken as it is (surrounding blanks trimmed); no
   * {@code PATH} search.
   *
   * @param name the program's path
   * @return this object
   * @throws NullPointerException when {@code name} is null
   * @throws IllegalArgumentException when {@code name} contains U+0000
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setProcessName(String name) {
    setProcessName(configHandle("setProcessName"), noNul(Objects.requireNonNull(name, "name")));
    return this;
  }

  /**
   * Asks for the program's console window to start minimized (Windows; no effect on POSIX).
   *
   * @param minimized whether to minimize
   * @return this object
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setConsoleMinimized(boolean minimized) {
    setConsoleMinimized(configHandle("setConsoleMinimized"), minimized);
    return this;
  }

  /**
   * Chooses the waiting model ({@code true}, the default) or the detached model.
   *
   * @param wait whether {@link #runProcess()} waits for the program
   * @return this object
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt runWithWait(boolean wait) {
    runWithWait(configHandle("runWithWait"), wait);
    return this;
  }

  /**
   * Sets the command line: the program's arguments as one text, split by the Windows rules.
   * Prefer {@link #setArguments(String...)}, which quotes each argument.
   *
   * @param commandLine the arguments' text; null clears it
   * @return this object
   * @throws IllegalArgumentException when {@code commandLine} contains U+0000
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setCommandLine(String commandLine) {
    setCommandLine(configHandle("setCommandLine"), commandLine == null ? null : noNul(commandLine));
    return this;
  }

  /**
   * Sets the program's arguments: each is quoted by the Windows command-line rules so that the
   * library's splitting gives it back exactly, and the command line becomes their quoted forms
   * joined by single blanks. No arguments clears the command line.
   *
   * @param args the arguments, after the program name
   * @return this object
   * @throws NullPointerException when {@code args} or one of them is null
   * @throws IllegalArgumentException when an argument contains U+0000
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public NativeProcessMgt setArguments(String... args) {
    return setArguments(Arrays.asList(Objects.requireNonNull(args, "args")));
  }

  /**
   * Sets the program's arguments; see {@link #setArguments(String...)}.
   *
   * @param args the arguments, after the program name
   * @return this object
   * @throws NullPointerException when {@code args} or one of them is null
   * @throws IllegalArgumentException when an argument contains U+0000
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public NativeProcessMgt setArguments(List<String> args) {
    StringBuilder line = new StringBuilder();
    for (String arg : Objects.requireNonNull(args, "args")) {
      if (line.length() > 0) {
        line.append(' ');
      }
      quoteArgument(noNul(Objects.requireNonNull(arg, "argument")), line);
    }
    return setCommandLine(args.isEmpty() ? null : line.toString());
  }

  /**
   * Appends one argument quoted so that the Windows command-line rules read it back exactly.
   * Outside quotes backslashes are literal, so an argument needs quoting only when it is empty
   * or holds a blank or a quote; inside quotes a run of backslashes is doubled where it ends
   * before a quote (the closing one included), and the quote itself is escaped.
   */
  private static void quoteArgument(String arg, StringBuilder out) {
    if (!arg.isEmpty() && arg.indexOf(' ') < 0 && arg.indexOf('\t') < 0 && arg.indexOf('"') < 0) {
      out.append(arg);
      return;
    }
    out.append('"');
    int backslashes = 0;
    for (int i = 0; i < arg.length(); i++) {
      char c = arg.charAt(i);
      if (c == '\\') {
        backslashes++;
        continue;
      }
      int n = c == '"' ? 2 * backslashes + 1 : backslashes;
      for (int k = 0; k < n; k++) {
        out.append('\\');
      }
      out.append(c);
      backslashes = 0;
    }
    for (int k = 0; k < 2 * backslashes; k++) {
      out.append('\\');
    }
    out.append('"');
  }

  /**
   * Sets the program's working directory.
   *
   * @param dir the directory; null clears it (the program starts in this process's)
   * @return this object
   * @throws IllegalArgumentException when {@code dir} contains U+0000
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setWorkingDirectory(String dir) {
    setWorkingDirectory(configHandle("setWorkingDirectory"), dir == null ? null : noNul(dir));
    return this;
  }

  /**
   * Sets the time limit of the waiting model.
   *
   * @param millis milliseconds, 0 to 0xFFFFFFFE, or {@link #NO_TIME_LIMIT}
   * @return this object
   * @throws IllegalArgumentException when {@code millis} is out of range
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setTimeLimit(long millis) {
    if (millis < 0 || millis > NO_TIME_LIMIT) {
      throw new IllegalArgumentException(
          "NativeProcessMgt.setTimeLimit: " + millis + " ms is outside 0 to 0xFFFFFFFE");
    }
    setTimeLimit(configHandle("setTimeLimit"), (int) millis);
    timeLimit = millis;
    return this;
  }

  /**
   * Sets the time limit of the waiting model, in whole milliseconds (rounded down).
   *
   * @param limit the limit, from zero to 0xFFFFFFFE milliseconds
   * @return this object
   * @throws NullPointerException when {@code limit} is null
   * @throws IllegalArgumentException when {@code limit} is out of range
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public NativeProcessMgt setTimeLimit(Duration limit) {
    Objects.requireNonNull(limit, "limit");
    if (limit.isNegative() || limit.compareTo(Duration.ofMillis(NO_TIME_LIMIT)) >= 0) {
      throw new IllegalArgumentException(
          "NativeProcessMgt.setTimeLimit: " + limit + " is outside 0 to 0xFFFFFFFE ms");
    }
    return setTimeLimit(limit.toMillis());
  }

  /**
   * Sets the program's scheduling priority.
   *
   * @param priority the priority class
   * @return this object
   * @throws NullPointerException when {@code priority} is null
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setPriority(Priority priority) {
    setPriority(configHandle("setPriority"), Objects.requireNonNull(priority, "priority").bits);
    return this;
  }

  /**
   * Starts the program as the leader of a new process group, so that a time-out ends its
   * children too.
   *
   * @param on whether to start a new group
   * @return this object
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setNewProcessGroup(boolean on) {
    setNewProcessGroup(configHandle("setNewProcessGroup"), on);
    return this;
  }

  /**
   * Starts programs from now on under another account: each launch logs on as {@code user}
   * anew, opens the account's session, and runs the program with the account's groups, group
   * and user, in its home directory (unless a working directory is set) and with the account's
   * own environment ({@code HOME}, {@code USER}, {@code LOGNAME}, {@code SHELL}, a fixed {@code
   * PATH} and what the session adds), never this process's. On POSIX this needs root and the
   * PAM service {@code qelnative} (shipped as {@code /etc/pam.d/qelnative}); otherwise the
   * launch fails with {@link State#START_FAILED} and an "ERR_LogonUser" report.
   *
   * <p>The password is copied: the caller may (and should) clear its array afterwards. The
   * native copy is kept while this object may log on again and wiped from memory when replaced
   * or when the object is closed; it never appears in a report, a trace or the error log.
   *
   * @param user the account's name
   * @param domain the account's domain (Windows); null or empty for none
   * @param password the password; null for none
   * @return this object
   * @throws NullPointerException when {@code user} is null
   * @throws IllegalArgumentException when {@code user}, {@code domain} or {@code password}
   *     contains U+0000
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setUser(String user, String domain, char[] password) {
    if (password != null) {
      for (char c : password) {
        if (c == '\0') {
          throw new IllegalArgumentException("password contains U+0000");
        }
      }
    }
    setUser(
        configHandle("setUser"),
        noNul(Objects.requireNonNull(user, "user")),
        domain == null ? null : noNul(domain),
        password);
    return this;
  }

  /**
   * {@link #setUser(String, String, char[])} with the password read, by the native library,
   * from descriptor {@code fd} that this process was started with (0 for standard input): its
   * first line, without the line end ({@code \n} or {@code \r\n}). Exactly that line is
   * consumed, up to and including its line feed and not one byte further, so a program started
   * later with the same descriptor reads what follows. The password never becomes a Java object.
   *
   * @param user the account's name
   * @param domain the account's domain (Windows); null or empty for none
   * @param fd the descriptor to read
   * @return this object
   * @throws NullPointerException when {@code user} is null
   * @throws IllegalArgumentException when the descriptor is not open, when its first line is
   *     longer than {@value #MAX_PASSWORD_BYTES} bytes or holds a NUL byte (nothing more of it
   *     is read and the account is not set), or when {@code user} or {@code domain} contains
   *     U+0000
   * @throws IOException when reading fails
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt setUserWithPasswordFrom(String user, String domain, int fd)
      throws IOException {
    setUserWithPasswordFrom(
        configHandle("setUserWithPasswordFrom"),
        noNul(Objects.requireNonNull(user, "user")),
        domain == null ? null : noNul(domain),
        fd);
    return this;
  }

  /**
   * Starts programs as this process's own user even after {@link #setUser}: the account stays
   * set (and shows in the report) but is not logged on.
   *
   * @param on whether to ignore the account
   * @return this object
   * @throws IllegalStateException during a launch or after {@link #close()}
   */
  public synchronized NativeProcessMgt useDefaultUser(boolean on) {
    useDefaultUser(configHandle("useDefaultUser"), on);
    return this;
  }


  /**
   * Sets where the program's standard input comes from: {@link ProcessBuilder.Redirect#INHERIT}
   * (the default), {@link ProcessBuilder.Redirect#PIPE} (written through {@link
   * Process#getOutputStream()}; {@link #start()} only) or a file ({@link
   * ProcessBuilder.Redirect#from(File)}), opened by the launch so that a bad path fails it with
   * an {@link IOException} naming the file. Not thread-safe against a launch on another thread.
   *
   * @param source the source
   * @return this object
   * @throws NullPointerException when {@code source} is null
   * @throws IllegalArgumentException when {@code source} writes to a file
   * @throws IllegalStateException during a {@link #runProcess()} or after {@link #close()}
   */
  public synchronized NativeProcessMgt redirectInput(ProcessBuilder.Redirect source) {
    Objects.requireNonNull(source, "source");
    if (source.type() == ProcessBuilder.Redirect.Type.WRITE
        || source.type() == ProcessBuilder.Redirect.Type.APPEND) {
      throw new IllegalArgumentException("Redirect invalid for reading: " + source);
    }
    setStream(0, source);
    return this;
  }

  /**
   * Sets where the program's standard output goes: {@link ProcessBuilder.Redirect#INHERIT} (the
   * default), {@link ProcessBuilder.Redirect#PIPE} (read through {@link
   * Process#getInputStream()}; {@link #start()} only), {@link ProcessBuilder.Redirect#DISCARD}
   * or a file ({@link ProcessBuilder.Redirect#to(File)}, {@link
   * ProcessBuilder.Redirect#appendTo(File)}), opened by the launch.
   *
   * @param destination the destination
   * @return this object
   * @throws NullPointerException when {@code destination} is null
   * @throws IllegalArgumentException when {@code destination} reads from a file
   * @throws IllegalStateException during a {@link #runProcess()} or after {@link #close()}
   */
  public synchronized NativeProcessMgt redirectOutput(ProcessBuilder.Redirect destination) {
    setStream(1, writable(destination));
    return this;
  }

  /**
   * Sets where the program's standard error goes, as {@link
   * #redirectOutput(ProcessBuilder.Redirect)} does for its output (a pipe is read through
   * {@link Process#getErrorStream()}). Ignored while {@link #redirectErrorStream(boolean)} is
   * on.
   *
   * @param destination the destination
   * @return this object
   * @throws NullPointerException when {@code destination} is null
   * @throws IllegalArgumentException when {@code destination} reads from a file
   * @throws IllegalStateException during a {@link #runProcess()} or after {@link #close()}
   */
  public synchronized NativeProcessMgt redirectError(ProcessBuilder.Redirect destination) {
    setStream(2, writable(destination));
    return this;
  }

  /**
   * Sends the program's standard error wherever its standard output goes; {@link
   * Process#getErrorStream()} then reads nothing.
   *
   * @param merge whether to merge
   * @return this object
   * @throws IllegalStateException during a {@link #runProcess()} or after {@link #close()}
   */
  public synchronized NativeProcessMgt redirectErrorStream(boolean merge) {
    setRedirectErrorStream(configHandle("redirectErrorStream"), merge);
    redirectErrorStream = merge;
    return this;
  }

  /**
   * The standard input's source.
   *
   * @return the redirect; {@link ProcessBuilder.Redirect#INHERIT} by default
   */
  public synchronized ProcessBuilder.Redirect redirectInput() {
    return redirects[0];
  }

  /**
   * The standard output's destination.
   *
   * @return the redirect; {@link ProcessBuilder.Redirect#INHERIT} by default
   */
  public synchronized ProcessBuilder.Redirect redirectOutput() {
    return redirects[1];
  }

  /**
   * The standard error's destination.
   *
   * @return the redirect; {@link ProcessBuilder.Redirect#INHERIT} by default
   */
  public synchronized ProcessBuilder.Redirect redirectError() {
    return redirects[2];
  }

  /**
   * Whether standard error is merged into standard output.
   *
   * @return {@code false} by default
   */
  public synchronized boolean redirectErrorStream() {
    return redirectErrorStream;
  }

  private static ProcessBuilder.Redirect writable(ProcessBuilder.Redirect destination) {
    Objects.requireNonNull(destination, "destination");
    if (destination.type() == ProcessBuilder.Redirect.Type.READ) {
      throw new IllegalArgumentException("Redirect invalid for writing: " + destination);
    }
    return destination;
  }

  /** Native kinds: 0 inherit, 1 pipe, 2 read, 3 write, 4 append. */
  private void setStream(int stream, ProcessBuilder.Redirect redirect) {
    int kind;
    switch (redirect.type()) {
      case PIPE:
        kind = 1;
        break;
      case READ:
        kind = 2;
        break;
      case WRITE:
        kind = 3;
        break;
      case APPEND:
        kind = 4;
        break;
      default:
        kind = 0;
        break;
    }
    File file = redirect.file();
    String path = file == null ? null : noNul(file.getPath());
    setRedirect(configHandle("redirect"), stream, kind, path);
    redirects[stream] = redirect;
  }

  /**
   * Looks the program up along {@code PATH} when its name has no slash, as {@code execvp} does:
   * the {@code PATH} of the environment the program gets (see {@link #environment()}), or {@code
   * /bin:/usr/bin} without one. Off by default: the name is then run as given.
   *
   * @param on whether to search
   * @return this object
   * @throws IllegalStateException during a {@link #runProcess()} or after {@link #close()}
   */
  public synchronized NativeProcessMgt setSearchPath(boolean on) {
    setSearchPath(configHandle("setSearchPath"), on);
    return this;
  }

  /**
   * The environment of later launches ({@link #start()} and {@link #runProcess()}), as {@link
   * ProcessBuilder#environment()} gives it: a mutable map, at first a copy of this process's
   * environment. For a launch as another account ({@link #setUser}) the program gets the
   * account's own environment with the variables put into or removed from this map applied on
   * top. Names must not contain {@code =} or U+0000, values not U+0000; a launch refuses a map
   * that breaks this. Guarded by this object's monitor: change it from one thread at a time.
   *
   * @return the map, the same one on every call
   * @throws IllegalStateException after {@link #close()}
   */
  public synchronized Map<String, String> environment() {
    handle.get("environment");
    if (environment == null) {
      environmentBase = System.getenv();
      // Windows names are the same whatever their case, as in ProcessBuilder's map there.
      environment = StartedProcess.WINDOWS ? new TreeMap<>(String.CASE_INSENSITIVE_ORDER)
          : new HashMap<>();
      environment.putAll(environmentBase);
    }
    return environment;
  }

  /** Passes the environment map's changes, as sets and removals, to the engine. */
  private void passEnvironment(int h) {
    if (environment == null) {
      return;
    }
    List<String> puts = new ArrayList<>();
    List<String> removes = new ArrayList<>();
    for (Map.Entry<String, String> e : environment.entrySet()) {
      String name = Objects.requireNonNull(e.getKey(), "environment variable name");
      String value = Objects.requireNonNull(e.getValue(), "environment variable value");
      if (name.isEmpty() || name.indexOf('=') >= 0 || name.indexOf('\0') >= 0) {
        throw new IllegalArgumentException("invalid environment variable name: \"" + name + "\"");
      }
      if (value.indexOf('\0') >= 0) {
        throw new IllegalArgumentException("invalid environment variable value of " + name);
      }
      if (!value.equals(environmentBase.get(name))) {
        puts.add(name + "=" + value);
      }
    }
    for (String name : environmentBase.keySet()) {
      if (!environment.containsKey(name)) {
        removes.add(name);
      }
    }
    setEnvironment(h, puts.toArray(new String[0]), removes.toArray(new String[0]));
  }

  /**
   * Starts the configured program as an attached child and returns at once with a {@link
   * Process} for it (see the class description). The time limit applies: when it passes, the
   * program (with its group when it leads one) is killed, its exit value is 101 and the state
   * is {@link State#TIMEOUT}. The state, exit code and report follow the program as they do
   * for {@link #runProcess()}. Thread-safe; the returned {@code Process} may be used from any
   * thread.
   *
   * @return the running program
   * @throws IOException when it cannot be started: the message names the program and the reason
   *     (the working directory or the redirect file when that is the cause); the state is then
   *     {@link State#START_FAILED} (or {@link State#NOT_STARTED} without a program name)
   * @throws IllegalStateException while a program started before still runs, during a {@link
   *     #runProcess()} or after {@link #close()}
   * @throws IllegalArgumentException when the {@linkplain #environment() environment} holds an
   *     invalid name or value
   */
  public Process start() throws IOException {
    synchronized (this) {
      configHandle("start");
      int h = handle.pin("start");
      boolean handedOver = false;
      try {
        passEnvironment(h);
        long[] values = start(h);
        if (values == null) {
          throw new IOException(startFailure(h));
        }
        StartedProcess p = new StartedProcess(this, handle, h, values, timeLimit);
        handedOver = true; // the waiter unpins once it has collected the program
        ChildWaiter.watch(p);
        return p;
      } finally {
        if (!handedOver) {
          handle.unpin();
        }
        Reference.reachabilityFence(this);
      }
    }
  }

  /**
   * The process id of the program of the latest launch (for a detached launch the program's
   * own); answers during a launch, from any thread.
   *
   * @return the id, or -1 before the first launch
   * @throws IllegalStateException after {@link #close()}
   */
  public synchronized long getProcessId() {
    return getProcessId(handle.get("getProcessId"));
  }

  /**
   * Ends the program of the current launch, with its process group when it leads one, as a
   * time-out does but with exit code 102: a {@link #runProcess()} waiting for it on another
   * thread returns 102 and the state is {@link State#TERMINATED}; a started program's {@link
   * Process} exits with 102. Does nothing when no program runs. Thread-safe: meant to be called
   * from another thread than the launch's.
   *
   * @throws IllegalStateException after {@link #close()}
   */
  public void terminate() {
    int h = handle.pin("terminate");
    try {
      terminate(h);
    } finally {
      handle.unpin();
      Reference.reachabilityFence(this);
    }
  }

  /**
   * Starts the program and, in the waiting model, waits for it. Does not hold this object's
   * monitor meanwhile (see the class description).
   *
   * @return the exit code; 101 after a time-out; 0 in the detached model; -1 when no program
   *     name was set, the program could not be started or waiting for it failed
   * @throws IllegalStateException while another launch is in progress or after {@link
   *     #close()}
   */
  public int runProcess() {
    int h;
    synchronized (this) {
      configHandle("runProcess");
      for (int i = 0; i < redirects.length; i++) {
        if (redirects[i].type() == ProcessBuilder.Redirect.Type.PIPE
            && !(i == 2 && redirectErrorStream)) {
          throw new IllegalStateException(
              "NativeProcessMgt.runProcess: a stream is redirected to a pipe; use start()");
        }
      }
      h = handle.pin("runProcess");
      try {
        passEnvironment(h);
      } catch (RuntimeException e) {
        handle.unpin();
        throw e;
      }
      launching = true;
    }
    try {
      return runProcess(h);
    } finally {
      synchronized (this) {
        launching = false;
      }
      handle.unpin();
      // Keeps this object, and so its engine, away from the cleaner until the call is over.
      Reference.reachabilityFence(this);
    }
  }

  /**
   * The progress of the current or last launch; answers during a launch.
   *
   * @return the state
   * @throws IllegalStateException after {@link #close()}
   */
  public synchronized State getState() {
    return State.of(getState(handle.get("getState")));
  }

  /**
   * The exit code of the last launch; answers during a launch.
   *
   * @return the exit code's bits; 101 after a time-out, -1 after a failed wait
   * @throws IllegalStateException after {@link #close()}
   */
  public synchronized int getExitCode() {
    return getExitCode(handle.get("getExitCode"));
  }

  /**
   * A readable report of the configuration and of the last launch (program, command line,
   * model, creation flags, the priority the program got, process id, state, exit code), one
   * item a line; answers during a launch.
   *
   * @return the report
   * @throws IllegalStateException after {@link #close()}
   */
  public synchronized String report() {
    return report(handle.get("report"));
  }

  /**
   * Whether this engine is still open.
   *
   * @return {@code false} after {@link #close()}, even while a launch is still running
   */
  public synchronized boolean isOpen() {
    return handle.isOpen();
  }

  /**
   * Frees the native engine, or, during a launch, marks this object closed and leaves the
   * freeing to the end of the launch. Returns at once; neither waits for nor ends the program.
   * Closing again does nothing.
   */
  @Override
  public synchronized void close() {
    handle.close();
  }

  /**
   * The handle for a setter or a launch: refused during a launch, whose configuration must not
   * change.
   */
  private int configHandle(String method) {
    int h = handle.get(method);
    if (launching) {
      throw new IllegalStateException("NativeProcessMgt." + method + ": a launch is in progress");
    }
    return h;
  }

  /** A text for the operating system, which ends strings at U+0000. */
  private static String noNul(String text) {
    if (text.indexOf('\0') >= 0) {
      throw new IllegalArgumentException("NativeProcessMgt: text contains U+0000");
    }
    return text;
  }

  private static native int open();

  private static native void close(int h);

  private static native void setProcessName(int h, String name);

  private static native void setConsoleMinimized(int h, boolean minimized);

  private static native void runWithWait(int h, boolean wait);

  private static native int runProcess(int h);

  private static native void setCommandLine(int h, String commandLine);

  private static native void setWorkingDirectory(int h, String dir);

  private static native void setTimeLimit(int h, int millisBits);

  private static native void setPriority(int h, int priorityClassBits);

  private static native void setNewProcessGroup(int h, boolean on);

  private static native void setUser(int h, String user, String domain, char[] password);

  private static native void setUserWithPasswordFrom(int h, String user, String domain, int fd)
      throws IOException;

  private static native void useDefaultUser(int h, boolean on);

  private static native int getState(int h);

  private static native int getExitCode(int h);

  private static native String report(int h);

  private static native void setRedirect(int h, int stream, int kind, String path);

  private static native void setRedirectErrorStream(int h, boolean on);

  private static native void setSearchPath(int h, boolean on);

  private static native void setEnvironment(int h, String[] puts, String[] removes);

  private static native long[] start(int h);

  private static native String startFailure(int h);

  private static native long getProcessId(int h);

  private static native void terminate(int h);

  static native long collectStarted(int h);

  static native void expireStarted(int h);

  static native boolean signalStarted(int h, boolean forcibly);

  static native int streamRead(long stream, byte[] b, int off, int len) throws IOException;

  static native void streamWrite(long stream, byte[] b, int off, int len) throws IOException;

  static native int streamAvailable(long stream);

  static native void streamClose(long stream);

  static native void waitSetWake();

  static native int waitSetWait(long[] handles, int count, int timeoutMs, byte[] ready);
}
