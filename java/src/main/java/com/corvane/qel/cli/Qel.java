package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeSettings;
import java.io.PrintStream;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The {@code qel} command-line tool: one subcommand per service of the native library, and
 * {@code demo}, a short tour of all of them. Global options before the subcommand switch on
 * the native library's diagnostics; the system property {@value #HOME_PROPERTY} names the
 * installation root whose {@code Lang} directory holds the message files.
 */
public final class Qel {
  /** A subcommand: its usage line and what it does with its arguments. */
  interface Command {
    String usage();

    String summary();

    /** Runs the command; returns the process exit code. */
    int run(List<String> args, PrintStream out) throws UsageException;
  }

  /** Wrong arguments: the message is printed with the command's usage. */
  static final class UsageException extends Exception {
    private static final long serialVersionUID = 1L;

    UsageException(String message) {
      super(message);
    }
  }

  /** System property naming the installation root (bin/qel sets it). */
  static final String HOME_PROPERTY = "qel.home";

  private static final Map<String, Command> COMMANDS = new LinkedHashMap<>();

  /** A global option: its line in the help and the native diagnostic it switches on. */
  private static final class Option {
    final String summary;
    final Runnable action;

    Option(String summary, Runnable action) {
      this.summary = summary;
      this.action = action;
    }
  }

  private static final Map<String, Option> OPTIONS = new LinkedHashMap<>();

  static {
    CypherCommands.register(COMMANDS);
    ChecksumCommands.register(COMMANDS);
    RandomCommands.register(COMMANDS);
    IdentityCommands.register(COMMANDS);
    ProcessCommands.register(COMMANDS);
    COMMANDS.put("demo", new Demo());
    OPTIONS.put("--trace", new Option("trace the native library on standard error",
        () -> NativeSettings.setTrace(true)));
    OPTIONS.put("--log-to-file", new Option("native error reports into an XML log file",
        () -> NativeSettings.setLogToFile(true)));
  }

  private Qel() {}

  /**
   * Runs one subcommand.
   *
   * @param args global options, then the subcommand and its arguments
   */
  public static void main(String[] args) {
    String home = System.getProperty(HOME_PROPERTY);
    if (home != null && !home.isEmpty()) {
      NativeSettings.setInstallRoot(home);
    }
    System.exit(run(Arrays.asList(args), System.out, System.err));
  }

  static int run(List<String> args, PrintStream out, PrintStream err) {
    int first = 0;
    while (first < args.size() && OPTIONS.containsKey(args.get(first))) {
      OPTIONS.get(args.get(first++)).action.run();
    }
    return runCommand(args.subList(first, args.size()), out, err);
  }

  private static int runCommand(List<String> args, PrintStream out, PrintStream err) {
    if (args.isEmpty() || args.get(0).equals("--help") || args.get(0).equals("-h")
        || args.get(0).equals("help")) {
      printHelp(args.isEmpty() ? err : out);
      return args.isEmpty() ? 2 : 0;
    }
    Command command = COMMANDS.get(args.get(0));
    if (command == null) {
      err.println("qel: unknown command '" + args.get(0) + "'");
      printHelp(err);
      return 2;
    }
    try {
      return command.run(args.subList(1, args.size()), out);
    } catch (UsageException e) {
      err.println("qel " + args.get(0) + ": " + e.getMessage());
      err.println("usage: qel " + command.usage());
      return 2;
    } catch (IllegalArgumentException | java.io.UncheckedIOException e) {
      err.println("qel " + args.get(0) + ": " + e.getMessage());
      return 1;
    }
  }

  static Map<String, Command> commands() {
    return COMMANDS;
  }

  private static void printHelp(PrintStream out) {
    out.println("usage: qel [OPTIONS] COMMAND [ARGS]");
    out.println();
    out.println("options:");
    OPTIONS.forEach((name, option) -> out.printf("  %-34s %s%n", name, option.summary));
    out.println();
    out.println("commands:");
    for (Command c : COMMANDS.values()) {
      out.printf("  %-34s %s%n", c.usage(), c.summary());
    }
    out.println("  --help                             this list");
  }
}
