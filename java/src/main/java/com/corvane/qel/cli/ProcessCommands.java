package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeProcessMgt;
import java.io.Console;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.io.Reader;
import java.nio.charset.Charset;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.Map;

/** {@code run}: starts a program through the process manager. */
final class ProcessCommands implements Qel.Command {
  /** The tool's exit code when the program did not start or could not be waited for. */
  static final int NOT_RUN_EXIT_CODE = 255;

  static void register(Map<String, Qel.Command> commands) {
    commands.put("run", new ProcessCommands());
  }

  @Override
  public String usage() {
    return "run [--detach] [--timeout MS] [--cwd DIR] [--priority NAME] [--new-group]"
        + " [--user NAME [--domain D] [--password-fd N]] [--] PROGRAM [ARGS...]";
  }

  @Override
  public String summary() {
    return "runs PROGRAM (a path; no shell, no PATH search) and prints its report; exits with"
        + " its exit code, 101 after the time-out, 255 when it did not start or the wait"
        + " failed, 0 with --detach; NAME: idle, below-normal, normal, above-normal, high,"
        + " realtime; --user runs it as that account (root only), the password read without"
        + " echo from the terminal, or its first line from descriptor N or standard input";
  }

  @Override
  public int run(List<String> args, PrintStream out) throws Qel.UsageException {
    boolean detach = false;
    boolean newGroup = false;
    long timeout = NativeProcessMgt.NO_TIME_LIMIT;
    String cwd = null;
    NativeProcessMgt.Priority priority = null;
    String user = null;
    String domain = null;
    int passwordFd = -1;
    int i = 0;
    options:
    for (; i < args.size() && args.get(i).startsWith("--"); i++) {
      String a = args.get(i);
      switch (a) {
        case "--":
          i++;
          break options;
        case "--detach":
          detach = true;
          break;
        case "--new-group":
          newGroup = true;
          break;
        case "--timeout":
          timeout = timeLimit(value(args, ++i, a));
          break;
        case "--cwd":
          cwd = value(args, ++i, a);
          break;
        case "--priority":
          priority = priority(value(args, ++i, a));
          break;
        case "--user":
          user = value(args, ++i, a);
          break;
        case "--domain":
          domain = value(args, ++i, a);
          break;
        case "--password-fd":
          passwordFd = descriptor(value(args, ++i, a));
          break;
        default:
          throw new Qel.UsageException("unknown option '" + a + "'");
      }
    }
    if (i >= args.size()) {
      throw new Qel.UsageException("no program given");
    }
    if (user == null && (domain != null || passwordFd >= 0)) {
      throw new Qel.UsageException("--domain and --password-fd need --user");
    }
    try (NativeProcessMgt process = new NativeProcessMgt()) {
      if (user != null) {
        char[] password = readPassword(user, passwordFd);
        try {
          process.setUser(user, domain, password);
        } finally {
          Arrays.fill(password, '\0');
        }
      }
      process
          .setProcessName(args.get(i))
          .setArguments(args.subList(i + 1, args.size()))
          .runWithWait(!detach)
          .setTimeLimit(timeout)
          .setWorkingDirectory(cwd)
          .setNewProcessGroup(newGroup);
      if (priority != null) {
        process.setPriority(priority);
      }
      int result = process.runProcess();
      out.print(process.report());
      out.flush();
      return result == -1 ? NOT_RUN_EXIT_CODE : result;
    }
  }

  private static String value(List<String> args, int i, String option)
      throws Qel.UsageException {
    if (i >= args.size()) {
      throw new Qel.UsageException(option + " needs a value");
    }
    return args.get(i);
  }

  private static int descriptor(String text) throws Qel.UsageException {
    try {
      int fd = Integer.parseInt(text);
      if (fd >= 0) {
        return fd;
      }
    } catch (NumberFormatException e) {
      // reported below
    }
    throw new Qel.UsageException("--password-fd takes a descriptor number: '" + text + "'");
  }

  /**
   * The password: from descriptor fd when given, else from the terminal without echo, else the
   * first line of standard input.
   */
  private static char[] readPassword(String user, int fd) throws Qel.UsageException {
    Console console = System.console();
    if (fd < 0 && console != null) {
      char[] password = console.readPassword("Password for %s: ", user);
      return password != null ? password : new char[0];
    }
    try {
      if (fd < 0) {
        return firstLine(System.in);
      }
      try (InputStream in = new FileInputStream("/dev/fd/" + fd)) {
        return firstLine(in);
      }
    } catch (IOException e) {
      throw new Qel.UsageException("cannot read the password: " + e.getMessage());
    }
  }

  // Reads up to the first line end into a char array, leaving no String behind.
  private static char[] firstLine(InputStream in) throws IOException {
    Reader reader = new InputStreamReader(in, Charset.defaultCharset());
    char[] buf = new char[64];
    int n = 0;
    for (int c = reader.read(); c >= 0 && c != '\n'; c = reader.read()) {
      if (n == buf.length) {
        char[] bigger = Arrays.copyOf(buf, n * 2);
        Arrays.fill(buf, '\0');
        buf = bigger;
      }
      buf[n++] = (char) c;
    }
    if (n > 0 && buf[n - 1] == '\r') {
      n--;
    }
    char[] password = Arrays.copyOf(buf, n);
    Arrays.fill(buf, '\0');
    return password;
  }

  private static long timeLimit(String text) throws Qel.UsageException {
    try {
      long ms = Long.parseLong(text);
      if (ms >= 0 && ms < NativeProcessMgt.NO_TIME_LIMIT) {
        return ms;
      }
    } catch (NumberFormatException e) {
      // reported below
    }
    throw new Qel.UsageException("--timeout takes milliseconds, 0 to 4294967294: '" + text + "'");
  }

  private static NativeProcessMgt.Priority priority(String name) throws Qel.UsageException {
    try {
      return NativeProcessMgt.Priority.valueOf(name.toUpperCase(Locale.ROOT).replace('-', '_'));
    } catch (IllegalArgumentException e) {
      throw new Qel.UsageException("unknown priority '" + name + "'");
    }
  }
}
