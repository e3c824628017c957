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
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Model.OptionSpec;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.ParseResult;
import picocli.CommandLine.ScopeType;

/**
 * The {@code qel} command-line tool: one subcommand per service of the native library, and
 * {@code demo}, a short tour of all of them. Global options before the subcommand switch on
 * the native library's diagnostics; the system property {@value #HOME_PROPERTY} names the
 * installation root whose {@code Lang} directory holds the message files.
 *
 * <p>Exit codes: 0 success, 1 failure (including a failed write of the output), 2 wrong
 * arguments, 141 without a message when the reader of the output has gone (a closed pipe, as a
 * shell tool ended by SIGPIPE); {@code run} passes on the program's code.
 *
 * <p>Start-up is most of what a short command costs, and picocli's reflection over annotations
 * (a dynamic proxy class generated per annotation type, every member inspected) is most of
 * that. So the top command and {@code md5}, the command a script runs most, are modelled by
 * hand (see {@link #commandSpec} and {@link ChecksumCommands}); the others keep their
 * annotations and are built only when the command line names them or help lists them all.
 * Help, the manual page and the completion come from the one model either way.
 */
public final class Qel implements Callable<Integer> {
  /**
   * The annotated subcommands by name, in the order help lists them ({@code md5}, modelled by
   * hand, comes in at its place: {@link #MD5}). A command line that names a subcommand gets
   * only that one (see {@link #commandLine}). The names are written out so that nothing is
   * read from the other classes; a name that drifted from its annotation only costs the
   * shortcut.
   */
  private static final Map<String, Class<?>> SUBCOMMANDS = new LinkedHashMap<>();

  /** The name of the subcommand modelled by hand; a key of {@link #SUBCOMMANDS}. */
  private static final String MD5 = "md5";

  static {
    SUBCOMMANDS.put("encrypt", CypherCommands.Encrypt.class);
    SUBCOMMANDS.put("decrypt", CypherCommands.Decrypt.class);
    SUBCOMMANDS.put("pw", CypherCommands.Pw.class);
    SUBCOMMANDS.put("unpw", CypherCommands.Unpw.class);
    SUBCOMMANDS.put(MD5, ChecksumCommands.class);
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

  private static final String TRACE = "--trace";

  private static final String LOG_TO_FILE = "--log-to-file";

  private final CheckedOutput output;

  private final CommandSpec spec;

  private Qel(CheckedOutput output) {
    this.output = output;
    this.spec = commandSpec(this);
  }

  // What @Command(name = "qel", mixinStandardHelpOptions = true, scope = INHERIT, ...) and
  // two @Option fields would declare. Subcommands inherit the usage settings, the footer and
  // the version; those modelled by hand add the help options themselves (helpOptions), the
  // annotated ones get picocli's mixin (see addSubcommand). The automatic width of help is
  // set on the whole tree once it is built (see commandLine).
  private static CommandSpec commandSpec(Qel qel) {
    CommandSpec spec = CommandSpec.wrapWithoutInspection(qel);
    spec.name("qel").scopeType(ScopeType.INHERIT).versionProvider(new Version());
    spec.usageMessage()
        .sortOptions(false)
        .description("The services of the qelNative library from the command line.")
        .footer("", "Exit codes: 0 success, 1 failure (also when the output cannot be written),"
            + " 2 wrong arguments, 141 when the reader of the output has gone;"
            + " 'run' passes on the program's code.");
    spec.addOption(flag(TRACE, "trace the native library on standard error"));
    spec.addOption(flag(LOG_TO_FILE, "native error reports into an XML log file"));
    helpOptions(spec);
    return spec;
  }

  /** A boolean option of one name, as an {@code @Option boolean} field declares it. */
  static OptionSpec flag(String name, String description) {
    return OptionSpec.builder(name)
        .type(boolean.class)
        .initialValue(false)
        .description(description)
        .build();
  }

  /**
   * Adds {@code -h/--help} and {@code -V/--version} to a command modelled by hand, as
   * {@code mixinStandardHelpOptions} adds them (after the command's own options) without
   * reflecting over picocli's annotated mixin.
   */
  static void helpOptions(CommandSpec spec) {
    spec.addOption(OptionSpec.builder("-h", "--help")
        .type(boolean.class)
        .initialValue(false)
        .usageHelp(true)
        .descriptionKey("mixinStandardHelpOptions.help")
        .description("Show this help message and exit.")
        .build());
    spec.addOption(OptionSpec.builder("-V", "--version")
        .type(boolean.class)
        .initialValue(false)
        .versionHelp(true)
        .descriptionKey("mixinStandardHelpOptions.version")
        .description("Print version information and exit.")
        .build());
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
    Handlers handlers = qel.new Handlers(err);
    CommandLine cl = commandLine(qel, args)
        .setExpandAtFiles(false)  // an argument starting with @ is data, not a file of arguments
        .setOut(new PrintWriter(new OutputStreamWriter(output.stream(), output.charset()), true))
        .setErr(new PrintWriter(new OutputStreamWriter(err, output.charset()), true))
        .setExecutionStrategy(handlers)
        .setParameterExceptionHandler(handlers)
        .setExecutionExceptionHandler(handlers);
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
    CommandLine cl = new CommandLine(qel.spec);
    String only = null;
    for (String arg : args) {
      if (!arg.startsWith("-")) {
        only = "help".equals(arg) || !SUBCOMMANDS.containsKey(arg) ? null : arg;
        break;
      }
    }
    if (only != null) {
      addSubcommand(cl, qel, only);
    } else {
      for (String name : SUBCOMMANDS.keySet()) {
        addSubcommand(cl, qel, name);
      }
    }
    // Help fits the terminal's width (usageHelpAutoWidth), set once the tree is built: a
    // subcommand added below a command with automatic width takes over its width at once,
    // which asks for the terminal's (System.console() by reflection and, on a terminal, an
    // stty process) on every run, help or not.
    cl.getCommandSpec().usageMessage().autoWidth(true);
    for (CommandLine sub : cl.getSubcommands().values()) {
      sub.getCommandSpec().usageMessage().autoWidth(true);
    }
    return cl;
  }

  private static void addSubcommand(CommandLine cl, Qel qel, String name) {
    if (name.equals(MD5)) {
      cl.addSubcommand(MD5, new CommandLine(new ChecksumCommands(qel).spec()));
      return;
    }
    CommandLine sub = new CommandLine(SUBCOMMANDS.get(name));
    if (sub.getCommandSpec().helpCommand()) {
      cl.addSubcommand(sub);  // help's own options: it takes no -V
      return;
    }
    // The top command has no mixin to hand down; the annotated commands get it themselves,
    // before they are added, so their help options come after their own as before.
    sub.getCommandSpec().mixinStandardHelpOptions(true);
    cl.addSubcommand(sub);  // named by its annotation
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
        if (parsed.hasMatchedOption(TRACE)) {
          NativeSettings.setTrace(true);
        }
        if (parsed.hasMatchedOption(LOG_TO_FILE)) {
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

  /**
   * picocli's hooks, in a class rather than as lambdas: the first lambda a run links costs
   * several milliseconds of start-up.
   */
  private final class Handlers implements CommandLine.IExecutionStrategy,
      CommandLine.IParameterExceptionHandler, CommandLine.IExecutionExceptionHandler {
    private final PrintStream err;

    Handlers(PrintStream err) {
      this.err = err;
    }

    @Override
    public int execute(ParseResult parsed) {
      return Qel.this.execute(parsed);
    }

    @Override
    public int handleParseException(ParameterException e, String[] args) {
      return usageError(e);
    }

    @Override
    public int handleExecutionException(Exception e, CommandLine cmd, ParseResult parsed)
        throws Exception {
      return failure(e, cmd, err);
    }
  }

  private static int usageError(ParameterException e) {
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
      return usageError((ParameterException) e);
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
