package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeSettings;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.OutputStreamWriter;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.io.UncheckedIOException;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.concurrent.Callable;
import picocli.CommandLine;
import picocli.CommandLine.Command;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Option;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.ParseResult;
import picocli.CommandLine.ScopeType;
import picocli.CommandLine.Spec;

/**
 * The {@code qel} command-line tool: one subcommand per service of the native library, and
 * {@code demo}, a short tour of all of them. Global options before the subcommand switch on
 * the native library's diagnostics; the system property {@value #HOME_PROPERTY} names the
 * installation root whose {@code Lang} directory holds the message files.
 *
 * <p>Exit codes: 0 success, 1 failure (including a failed write of the output), 2 wrong
 * arguments, 141 without a message when the reader of the output has gone (a closed pipe, as a
 * shell tool ended by SIGPIPE); {@code run} passes on the program's code.
 */
@Command(
    name = "qel",
    mixinStandardHelpOptions = true,
    scope = ScopeType.INHERIT,
    versionProvider = Qel.Version.class,
    sortOptions = false,
    usageHelpAutoWidth = true,
    description = "The services of the qelNative library from the command line.",
    footer = {"", "Exit codes: 0 success, 1 failure (also when the output cannot be written),"
        + " 2 wrong arguments, 141 when the reader of the output has gone;"
        + " 'run' passes on the program's code."})
public final class Qel implements Callable<Integer> {
  /**
   * The subcommands by name, in the order help lists them. Building picocli's model of a
   * command reflects over its class and annotations, which is most of the tool's start-up; a
   * command line that names a subcommand gets only that one (see {@link #commandLine}). The
   * names are written out so that nothing is read from the other classes; a name that drifted
   * from its annotation only costs the shortcut.
   */
  private static final Map<String, Class<?>> SUBCOMMANDS = new LinkedHashMap<>();

  static {
    SUBCOMMANDS.put("encrypt", CypherCommands.Encrypt.class);
    SUBCOMMANDS.put("decrypt", CypherCommands.Decrypt.class);
    SUBCOMMANDS.put("pw", CypherCommands.Pw.class);
    SUBCOMMANDS.put("unpw", CypherCommands.Unpw.class);
    SUBCOMMANDS.put("md5", ChecksumCommands.class);
    SUBCOMMANDS.put("random", RandomCommands.class);
    SUBCOMMANDS.put("env", IdentityCommands.Env.class);
    SUBCOMMANDS.put("uuid", IdentityCommands.Uuid.class);
    SUBCOMMANDS.put("gid", IdentityCommands.Gid.class);
    SUBCOMMANDS.put("paths", IdentityCommands.Paths.class);
    SUBCOMMANDS.put("run", ProcessCommands.class);
    SUBCOMMANDS.put("demo", Demo.class);
    SUBCOMMANDS.put("help", CommandLine.HelpCommand.class);
  }

  /** System property naming the installation root (bin/qel sets it). */
  static final String HOME_PROPERTY = "qel.home";

  private static final String CONVERTER_EXCLUDES = "picocli.converters.excludes";

  /** The most lines a {@code --count} may ask for. */
  static final int MAX_COUNT = 1_000_000_000;

  /** Exit code of a failure that is not about the arguments. */
  static final int FAILURE = 1;

  /** Exit code of wrong arguments. */
  static final int USAGE = 2;

  /** Exit code when the reader of standard output has gone: that of a shell tool SIGPIPE killed. */
  static final int BROKEN_PIPE = 128 + 13;

  @Spec private CommandSpec spec;

  @Option(names = "--trace", scope = ScopeType.LOCAL,
      description = "trace the native library on standard error")
  private boolean trace;

  @Option(names = "--log-to-file", scope = ScopeType.LOCAL,
      description = "native error reports into an XML log file")
  private boolean logToFile;

  private final CheckedOutput output;

  private Qel(CheckedOutput output) {
    this.output = output;
  }

  /**
   * Runs one subcommand and exits with its code.
   *
   * @param args global options, then the subcommand and its arguments
   */
  public static void main(String[] args) {
    // No option takes a date, a time or a JDBC type: picocli need not load those modules to
    // offer their converters (a good part of its start-up).
    if (System.getProperty(CONVERTER_EXCLUDES) == null) {
      System.setProperty(CONVERTER_EXCLUDES, "java\\.sql\\..*,java\\.time\\..*");
    }
    CheckedOutput output = CheckedOutput.standardOutput(new FileOutputStream(FileDescriptor.out));
    System.exit(run(args, output, System.err));
  }

  /** Runs the tool with the given output; returns the exit code. */
  static int run(String[] args, CheckedOutput output, PrintStream err) {
    Qel qel = new Qel(output);
    CommandLine cl = commandLine(qel, args)
        .setExpandAtFiles(false)  // an argument starting with @ is data, not a file of arguments
        .setOut(new PrintWriter(new OutputStreamWriter(output.stream(), output.charset()), true))
        .setErr(new PrintWriter(new OutputStreamWriter(err, output.charset()), true))
        .setExecutionStrategy(qel::execute)
        .setParameterExceptionHandler(Qel::usageError)
        .setExecutionExceptionHandler((e, cmd, parsed) -> failure(e, cmd, err));
    CommandLine run = cl.getSubcommands().get("run");
    if (run != null) {
      run.getCommandSpec().parser().stopAtPositional(true);
    }
    int code = cl.execute(args);
    cl.getOut().flush();
    String lost = output.failure();
    if (lost != null && output.readerGone()) {
      return BROKEN_PIPE;  // quietly, as a pipeline expects of a tool whose reader stopped
    }
    if (lost != null) {
      err.println("qel: cannot write the output: " + lost);
      return code == 0 ? FAILURE : code;
    }
    return code;
  }

  /**
   * The command line of the whole tool, every subcommand in it: for help, the manual page and
   * the shell completion.
   */
  static CommandLine fullCommandLine() {
    return commandLine(new Qel(CheckedOutput.standardOutput(new FileOutputStream(
        FileDescriptor.out))), new String[0]);
  }

  // The first word that is not a global option picks the subcommand. When it names one (other
  // than help, which describes the others) only that one is built; parse errors and help then
  // read exactly as with all of them, since nothing else is reachable from that command line.
  private static CommandLine commandLine(Qel qel, String[] args) {
    CommandLine cl = new CommandLine(qel);
    Class<?> only = null;
    for (String arg : args) {
      if (!arg.startsWith("-")) {
        only = "help".equals(arg) ? null : SUBCOMMANDS.get(arg);
        break;
      }
    }
    if (only != null) {
      cl.addSubcommand(only);  // named by its annotation, as when all are added
    } else {
      for (Class<?> c : SUBCOMMANDS.values()) {
        cl.addSubcommand(c);
      }
    }
    return cl;
  }

  /** Without a subcommand: the overview, on standard error, as a usage error. */
  @Override
  public Integer call() {
    spec.commandLine().usage(spec.commandLine().getErr());
    return USAGE;
  }

  /** The checked standard output every command prints to. */
  CheckedOutput output() {
    return output;
  }

  /** The standard output stream of the commands; see {@link CheckedOutput}. */
  PrintStream out() {
    return output.stream();
  }

  // Help and version need no native library; anything else applies the global settings
  // first, so that they hold from the library's first call. A library that cannot be loaded
  // is reported with its reason, not as a stack trace.
  private int execute(ParseResult parsed) {
    Integer help = CommandLine.executeHelpRequest(parsed);
    if (help != null) {
      return help;
    }
    try {
      if (parsed.hasSubcommand()) {
        String home = System.getProperty(HOME_PROPERTY);
        if (home != null && !home.isEmpty()) {
          NativeSettings.setInstallRoot(home);
        }
        if (trace) {
          NativeSettings.setTrace(true);
        }
        if (logToFile) {
          NativeSettings.setLogToFile(true);
        }
      }
      return new CommandLine.RunLast().execute(parsed);
    } catch (LinkageError e) {
      ParseResult last = parsed;
      while (last.hasSubcommand()) {
        last = last.subcommand();
      }
      spec.commandLine().getErr().println(last.commandSpec().qualifiedName() + ": "
          + (e instanceof UnsatisfiedLinkError ? "" : "the native library cannot be used: ")
          + e.getMessage());
      return FAILURE;
    }
  }

  private static int usageError(ParameterException e, String[] args) {
    CommandLine cmd = e.getCommandLine();
    PrintWriter err = cmd.getErr();
    String name = cmd.getCommandSpec().qualifiedName();
    err.println(name + ": " + e.getMessage());
    err.print(cmd.getHelp().synopsis(0));
    err.println("Try '" + name + " --help' for more information.");
    return USAGE;
  }

  private static int failure(Exception e, CommandLine cmd, PrintStream err) throws Exception {
    String name = cmd.getCommandSpec().qualifiedName();
    if (e instanceof CheckedOutput.Failed) {
      return FAILURE;  // reported once the command has ended
    }
    if (e instanceof ParameterException) {
      return usageError((ParameterException) e, new String[0]);
    }
    if (e instanceof Failure || e instanceof IllegalArgumentException
        || e instanceof UncheckedIOException) {
      err.println(name + ": " + e.getMessage());
      return FAILURE;
    }
    throw e;
  }

  /** A failure the user must see, with its reason: exit code 1 and the message. */
  static final class Failure extends RuntimeException {
    private static final long serialVersionUID = 1L;

    Failure(String message) {
      super(message);
    }
  }

  /** {@code --version}: the tool's version, from the jar's manifest. */
  static final class Version implements CommandLine.IVersionProvider {
    @Override
    public String[] getVersion() {
      String v = Qel.class.getPackage().getImplementationVersion();
      return new String[] {"qel " + (v != null ? v : "(development build)")};
    }
  }
}
