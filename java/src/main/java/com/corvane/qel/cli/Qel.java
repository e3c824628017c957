package com.corvane.qel.cli;

import java.io.PrintStream;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The {@code qel} command-line tool: one subcommand per service of the native library, and
 * {@code demo}, a short tour of all of them.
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

  private static final Map<String, Command> COMMANDS = new LinkedHashMap<>();

  static {
    CypherCommands.register(COMMANDS);
    ChecksumCommands.register(COMMANDS);
    RandomCommands.register(COMMANDS);
    IdentityCommands.register(COMMANDS);
    COMMANDS.put("demo", new Demo());
  }

  private Qel() {}

  /**
   * Runs one subcommand.
   *
   * @param args the subcommand and its arguments
   */
  public static void main(String[] args) {
    System.exit(run(Arrays.asList(args), System.out, System.err));
  }

  static int run(List<String> args, PrintStream out, PrintStream err) {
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
    out.println("usage: qel COMMAND [ARGS]");
    out.println();
    out.println("commands:");
    for (Command c : COMMANDS.values()) {
      out.printf("  %-34s %s%n", c.usage(), c.summary());
    }
    out.println("  --help                             this list");
  }
}
