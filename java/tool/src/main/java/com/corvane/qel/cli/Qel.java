package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeSettings;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.OutputStreamWriter;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.io.UncheckedIOException;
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
 * arguments; {@code run} passes on the program's code.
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
        + " 2 wrong arguments; 'run' passes on the program's code."},
    subcommands = {
      CypherCommands.Encrypt.class,
      CypherCommands.Decrypt.class,
      CypherCommands.Pw.class,
      CypherCommands.Unpw.class,
      ChecksumCommands.class,
      RandomCommands.class,
      IdentityCommands.Env.class,
      IdentityCommands.Uuid.class,
      IdentityCommands.Gid.class,
      IdentityCommands.Paths.class,
      ProcessCommands.class,
      Demo.class,
      CommandLine.HelpCommand.class
    })
public final class Qel implements Callable<Integer> {
  /** System property naming the installation root (bin/qel sets it). */
  static final String HOME_PROPERTY = "qel.home";

  /** The most lines a {@code --count} may ask for. */
  static final int MAX_COUNT = 1_000_000_000;

  /** Exit code of a failure that is not about the arguments. */
  static final int FAILURE = 1;

  /** Exit code of wrong arguments. */
  static final int USAGE = 2;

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
    CheckedOutput output = CheckedOutput.standardOutput(new FileOutputStream(FileDescriptor.out));
    System.exit(run(args, output, System.err));
  }

  /** Runs the tool with the given output; returns the exit code. */
  static int run(String[] args, CheckedOutput output, PrintStream err) {
    Qel qel = new Qel(output);
    CommandLine cl = new CommandLine(qel)
        .setExpandAtFiles(false)  // an argument starting with @ is data, not a file of arguments
        .setOut(new PrintWriter(new OutputStreamWriter(output.stream(), output.charset()), true))
        .setErr(new PrintWriter(new OutputStreamWriter(err, output.charset()), true))
        .setExecutionStrategy(qel::execute)
        .setParameterExceptionHandler(Qel::usageError)
        .setExecutionExceptionHandler((e, cmd, parsed) -> failure(e, cmd, err));
    cl.getSubcommands().get("run").getCommandSpec().parser().stopAtPositional(true);
    int code = cl.execute(args);
    cl.getOut().flush();
    String lost = output.failure();
    if (lost != null) {
      err.println("qel: cannot write the output: " + lost);
      return code == 0 ? FAILURE : code;
    }
    return code;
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
