package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeProcessMgt;
import java.io.Console;
import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.Callable;
import picocli.CommandLine.Command;
import picocli.CommandLine.ITypeConverter;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Option;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.Parameters;
import picocli.CommandLine.ParentCommand;
import picocli.CommandLine.Spec;
import picocli.CommandLine.TypeConversionException;

/** {@code run}: starts a program through the process manager. */
@Command(name = "run",
    description = {"Runs PROGRAM (a path, or with --path a name looked up along PATH; no shell)"
            + " and prints its report on standard error.",
        "Exits with its exit code, 101 after the time-out, 255 when it did not start or the"
            + " wait failed, 0 with --detach once it has started. Options end at PROGRAM (or"
            + " at --); everything after it goes to the program unchanged.",
        "--user runs it as that account (root only), the password read without echo from the"
            + " terminal, or its first line (at most 4096 bytes; the program reads what follows)"
            + " from descriptor N or standard input."})
final class ProcessCommands implements Callable<Integer> {
  /** The tool's exit code when the program did not start or could not be waited for. */
  static final int NOT_RUN_EXIT_CODE = 255;

  /** {@code --timeout}: milliseconds the process manager can wait, 0 to 0xFFFFFFFE. */
  static final class TimeLimit implements ITypeConverter<Long> {
    @Override
    public Long convert(String text) {
      try {
        long ms = Long.parseLong(text);
        if (ms >= 0 && ms < NativeProcessMgt.NO_TIME_LIMIT) {
          return ms;
        }
      } catch (NumberFormatException e) {
        // reported below
      }
      throw new TypeConversionException(
          "--timeout takes milliseconds, 0 to 4294967294: '" + text + "'");
    }
  }

  /** {@code --priority}: idle, below-normal, normal, above-normal, high, realtime. */
  static final class PriorityName implements ITypeConverter<NativeProcessMgt.Priority> {
    @Override
    public NativeProcessMgt.Priority convert(String name) {
      try {
        return NativeProcessMgt.Priority.valueOf(name.toUpperCase(Locale.ROOT).replace('-', '_'));
      } catch (IllegalArgumentException e) {
        throw new TypeConversionException("unknown priority '" + name + "'");
      }
    }
  }

  /** {@code --password-fd}: a descriptor number. */
  static final class Descriptor implements ITypeConverter<Integer> {
    @Override
    public Integer convert(String text) {
      try {
        int fd = Integer.parseInt(text);
        if (fd >= 0) {
          return fd;
        }
      } catch (NumberFormatException e) {
        // reported below
      }
      throw new TypeConversionException("--password-fd takes a descriptor number: '" + text + "'");
    }
  }

  @ParentCommand private Qel qel;

  @Spec private CommandSpec spec;

  @Option(names = "--detach", description = "return once it has started; never wait for it")
  private boolean detach;

  @Option(names = "--timeout", paramLabel = "MS", converter = TimeLimit.class,
      description = "end it (and its process group) after MS milliseconds")
  private long timeout = NativeProcessMgt.NO_TIME_LIMIT;

  @Option(names = "--cwd", paramLabel = "DIR", description = "its working directory")
  private String cwd;

  @Option(names = "--priority", paramLabel = "NAME", converter = PriorityName.class,
      description = "idle, below-normal, normal, above-normal, high or realtime")
  private NativeProcessMgt.Priority priority;

  @Option(names = "--new-group", description = "start it as the leader of a new process group")
  private boolean newGroup;

  @Option(names = "--user", paramLabel = "NAME", description = "run it as this account")
  private String user;

  @Option(names = "--domain", paramLabel = "D", description = "the account's domain")
  private String domain;

  @Option(names = "--password-fd", paramLabel = "N", converter = Descriptor.class,
      description = "read the password's first line from descriptor N")
  private Integer passwordFd;

  @Option(names = "--env", paramLabel = "NAME=VALUE",
      description = "set a variable of its environment (repeatable)")
  private List<String> setVariables = new ArrayList<>();

  @Option(names = "--unset", paramLabel = "NAME",
      description = "remove a variable from its environment (repeatable)")
  private List<String> unsetVariables = new ArrayList<>();

  @Option(names = "--clear-env",
      description = "start from an empty environment (then --unset, then --env)")
  private boolean clearEnvironment;

  @Option(names = "--path", description = "look PROGRAM up along PATH when it has no slash")
  private boolean searchPath;

  @Option(names = "--stdin", paramLabel = "FILE", description = "its standard input from FILE")
  private File stdin;

  @Option(names = "--stdout", paramLabel = "FILE", description = "its standard output to FILE")
  private File stdout;

  @Option(names = "--stderr", paramLabel = "FILE", description = "its standard error to FILE")
  private File stderr;

  @Option(names = "--merge-stderr",
      description = "its standard error where its standard output goes")
  private boolean mergeStderr;

  @Option(names = "--quiet", description = "print no report")
  private boolean quiet;

  @Parameters(index = "0", paramLabel = "PROGRAM", description = "the program's path")
  private String program;

  @Parameters(index = "1..*", paramLabel = "ARGS", description = "its arguments")
  private List<String> arguments = new ArrayList<>();

  @Override
  public Integer call() {
    if (user == null && (domain != null || passwordFd != null)) {
      throw new ParameterException(spec.commandLine(), "--domain and --password-fd need --user");
    }
    PrintStream out = qel.out();
    try (NativeProcessMgt process = new NativeProcessMgt()) {
      if (user != null) {
        setUser(process, user, passwordFd);
      }
      process
          .setProcessName(program)
          .setArguments(arguments)
          .runWithWait(!detach)
          .setTimeLimit(timeout)
          .setWorkingDirectory(cwd)
          .setNewProcessGroup(newGroup)
          .setSearchPath(searchPath)
          .redirectErrorStream(mergeStderr);
      if (priority != null) {
        process.setPriority(priority);
      }
      if (stdin != null) {
        process.redirectInput(ProcessBuilder.Redirect.from(stdin));
      }
      if (stdout != null) {
        process.redirectOutput(ProcessBuilder.Redirect.to(stdout));
      }
      if (stderr != null) {
        process.redirectError(ProcessBuilder.Redirect.to(stderr));
      }
      editEnvironment(process);
      out.flush();  // the program writes to the same descriptor
      int result = process.runProcess();
      out.flush();
      if (!quiet) {
        // Standard error, so that the program's output stays its own.
        System.err.print(process.report());
        System.err.flush();
      }
      return result == -1 ? NOT_RUN_EXIT_CODE : result;
    }
  }

  private void editEnvironment(NativeProcessMgt process) {
    if (!clearEnvironment && unsetVariables.isEmpty() && setVariables.isEmpty()) {
      return;
    }
    Map<String, String> env = process.environment();
    if (clearEnvironment) {
      env.clear();
    }
    for (String name : unsetVariables) {
      env.remove(name);
    }
    for (String assignment : setVariables) {
      int eq = assignment.indexOf('=');
      if (eq <= 0 || assignment.indexOf('\0') >= 0) {
        throw new ParameterException(
            spec.commandLine(), "--env takes NAME=VALUE: '" + assignment + "'");
      }
      env.put(assignment.substring(0, eq), assignment.substring(eq + 1));
    }
  }

  /** System property in which bin/qel names the descriptors its caller gave it ("0,1,2"). */
  static final String CALLER_DESCRIPTORS = "qel.callerDescriptors";

  /**
   * Sets the account, its password from the terminal without echo, else from descriptor fd
   * (standard input without --password-fd): its first line only, read by the library so that
   * the program gets the rest. A terminal line is bounded by the terminal itself.
   */
  private void setUser(NativeProcessMgt process, String user, Integer passwordFd) {
    Console console = passwordFd == null ? terminal() : null;
    if (console != null) {
      char[] password = console.readPassword("Password for %s: ", user);
      if (password == null) {
        password = new char[0];
      }
      try {
        process.setUser(user, domain, password);
      } finally {
        Arrays.fill(password, '\0');
      }
      return;
    }
    int fd = passwordFd != null ? passwordFd : 0;
    if (!openInCaller(fd)) {
      throw new ParameterException(spec.commandLine(), "descriptor " + fd + " is not open");
    }
    try {
      process.setUserWithPasswordFrom(user, domain, fd);
    } catch (IllegalArgumentException | IOException e) {
      throw new ParameterException(spec.commandLine(), e.getMessage());
    }
  }

  // Whether the caller gave this command descriptor fd. Only bin/qel can tell (the JVM opens
  // files of its own at free numbers before any code of ours runs); started otherwise, every
  // descriptor open now counts.
  private static boolean openInCaller(int fd) {
    String list = System.getProperty(CALLER_DESCRIPTORS);
    if (list == null) {
      return true;
    }
    for (String entry : list.split(",", -1)) {
      if (entry.equals(Integer.toString(fd))) {
        return true;
      }
    }
    return false;
  }

  // The console when standard input and output are a terminal. From JDK 22 on System.console()
  // answers for redirected streams too and Console.isTerminal() tells; it is called by
  // reflection because these classes target Java 11.
  private static Console terminal() {
    Console console = System.console();
    if (console == null) {
      return null;
    }
    try {
      Object isTerminal = Console.class.getMethod("isTerminal").invoke(console);
      return Boolean.TRUE.equals(isTerminal) ? console : null;
    } catch (ReflectiveOperationException e) {
      return console;  // before JDK 22: a console means a terminal
    }
  }
}
