package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeOSEnv;
import com.corvane.core.zkid.ZKID;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.Callable;
import picocli.CommandLine.Command;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Option;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.Parameters;
import picocli.CommandLine.ParentCommand;
import picocli.CommandLine.Spec;

/** {@code env}, {@code uuid}, {@code gid} and {@code paths}. */
final class IdentityCommands {
  /** Identifiers are made and printed in batches of this many, however many are asked for. */
  private static final int BATCH = 4096;

  private IdentityCommands() {}

  @Command(name = "env",
      description = "Prints an environment variable's value (an empty line when it is set to"
          + " the empty text); exit code 1 when it is not set.")
  static final class Env implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Parameters(paramLabel = "NAME", description = "the variable")
    private String name;

    @Override
    public Integer call() {
      String value = NativeOSEnv.getNativeOSEnv(name);
      if (value == null) {
        // The library answers null for an empty value too; the tool's own environment (the
        // process's, as it started) tells the two apart.
        if (System.getenv(name.replace("%", "")) == null) {
          throw new Qel.Failure(name + " is not set");
        }
        value = "";
      }
      qel.out().println(value);
      return 0;
    }
  }

  @Command(name = "uuid",
      description = {"Prints new identifiers (32 hex digits; the 16 GID bytes as hex with"
          + " --gid), or checks a text: exit code 0 when it is an identifier, 1 when not."})
  static final class Uuid implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Spec private CommandSpec spec;

    @Option(names = "--count", paramLabel = "N",
        description = "how many (1 to " + Qel.MAX_COUNT + ", default 1)")
    private Integer count;

    @Option(names = "--gid", description = "print them as GID bytes in hex")
    private boolean gid;

    @Option(names = "--check", paramLabel = "TEXT", description = "check TEXT instead")
    private String check;

    @Override
    public Integer call() {
      if (check != null) {
        if (count != null || gid) {
          throw new ParameterException(spec.commandLine(),
              "--check takes no --count or --gid");
        }
        boolean ok = ZKID.validateUUID(check);
        qel.out().println(ok ? "valid" : "not an identifier");
        return ok ? 0 : 1;
      }
      int n = count != null ? count : 1;
      if (n < 1 || n > Qel.MAX_COUNT) {
        throw new ParameterException(spec.commandLine(),
            "--count takes 1 to " + Qel.MAX_COUNT + ", not " + n);
      }
      PrintStream out = qel.out();
      for (int done = 0; done < n; ) {
        int batch = Math.min(BATCH, n - done);
        if (gid) {
          for (byte[] g : ZKID.getManyGID(batch)) {
            out.println(Hex.of(g, g.length));
          }
        } else {
          for (String id : ZKID.getMany(batch)) {
            out.println(id);
          }
        }
        qel.output().check();
        done += batch;
      }
      return 0;
    }
  }

  @Command(name = "gid", description = "Prints an identifier's 16 GID bytes as hex.")
  static final class Gid implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Parameters(paramLabel = "TEXT", description = "the identifier")
    private String text;

    @Override
    public Integer call() {
      byte[] g = ZKID.gidFromString(text);
      if (g == null) {
        throw new Qel.Failure("not an identifier: " + text);
      }
      qel.out().println(Hex.of(g, g.length));
      return 0;
    }
  }

  @Command(name = "paths",
      description = "Prints the installation, language and log directories and system facts.")
  static final class Paths implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Override
    public Integer call() {
      qel.out().print(paths());
      return 0;
    }
  }

  /**
   * The report of the qel-paths helper (bin/qel names it). It resolves the installation root
   * as the library does; the tool's own root ({@value Qel#HOME_PROPERTY}) is passed on as
   * ZKHome unless the environment sets one, so the report describes what the tool uses.
   */
  static String paths() {
    String tool = System.getProperty("qel.paths.tool", "");
    Path path = java.nio.file.Paths.get(tool);
    if (tool.isEmpty() || !Files.isExecutable(path)) {
      throw new Qel.Failure(
          "the qel-paths helper was not found; run the tool through bin/qel");
    }
    try {
      ProcessBuilder pb = new ProcessBuilder(path.toString()).redirectErrorStream(true);
      String home = System.getProperty(Qel.HOME_PROPERTY, "");
      if (!home.isEmpty() && System.getenv("ZKHome") == null) {
        pb.environment().put("ZKHome", home);
      }
      Process p = pb.start();
      String report = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
      int code = p.waitFor();
      if (code != 0) {
        throw new Qel.Failure(tool + " failed with exit code " + code + ": " + report.trim());
      }
      return report;
    } catch (IOException e) {
      throw new Qel.Failure(tool + ": " + Reasons.of(e));
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new Qel.Failure("interrupted");
    }
  }
}
