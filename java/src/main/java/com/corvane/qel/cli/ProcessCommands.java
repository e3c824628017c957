package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeProcessMgt;
import java.io.PrintStream;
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
    return "run [--detach] [--timeout MS] [--cwd DIR] [--priority NAME] [--new-group] [--]"
        + " PROGRAM [ARGS...]";
  }

  @Override
  public String summary() {
    return "runs PROGRAM (a path; no shell, no PATH search) and prints its report; exits with"
        + " its exit code, 101 after the time-out, 255 when it did not start or the wait"
        + " failed, 0 with --detach; NAME: idle, below-normal, normal, above-normal, high,"
        + " realtime";
  }

  @Override
  public int run(List<String> args, PrintStream out) throws Qel.UsageException {
    boolean detach = false;
    boolean newGroup = false;
    long timeout = NativeProcessMgt.NO_TIME_LIMIT;
    String cwd = null;
    NativeProcessMgt.Priority priority = null;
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
        default:
          throw new Qel.UsageException("unknown option '" + a + "'");
      }
    }
    if (i >= args.size()) {
      throw new Qel.UsageException("no program given");
    }
    try (NativeProcessMgt process = new NativeProcessMgt()) {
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
