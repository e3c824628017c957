package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeOSEnv;
import com.corvane.core.zkid.ZKID;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.Map;

/** {@code env}, {@code uuid}, {@code gid} and {@code paths}. */
final class IdentityCommands {
  private IdentityCommands() {}

  static void register(Map<String, Qel.Command> commands) {
    commands.put("env", CypherCommands.simple("env NAME", "an environment variable's value", 1,
        (args, out) -> {
          String value = NativeOSEnv.getNativeOSEnv(args.get(0));
          if (value == null) {
            throw new IllegalArgumentException(args.get(0) + " is not set");
          }
          out.println(value);
        }));
    commands.put("uuid", new Qel.Command() {
      @Override
      public String usage() {
        return "uuid [--count N] [--gid] | --check TEXT";
      }

      @Override
      public String summary() {
        return "new identifiers (as GID hex with --gid), or check a text";
      }

      @Override
      public int run(List<String> args, PrintStream out) throws Qel.UsageException {
        int count = 1;
        boolean gid = false;
        for (int i = 0; i < args.size(); i++) {
          String a = args.get(i);
          if (a.equals("--check") && i + 1 == args.size() - 1) {
            boolean ok = ZKID.validateUUID(args.get(i + 1));
            out.println(ok ? "valid" : "not an identifier");
            return ok ? 0 : 1;
          } else if (a.equals("--count") && i + 1 < args.size()) {
            try {
              count = Integer.parseInt(args.get(++i));
            } catch (NumberFormatException e) {
              throw new Qel.UsageException("not a count: " + args.get(i));
            }
          } else if (a.equals("--gid")) {
            gid = true;
          } else {
            throw new Qel.UsageException("unexpected argument '" + a + "'");
          }
        }
        if (count < 1) {
          throw new Qel.UsageException("the count must be 1 or more");
        }
        if (gid) {
          for (byte[] g : ZKID.getManyGID(count)) {
            out.println(Hex.of(g, g.length));
          }
        } else {
          for (String id : ZKID.getMany(count)) {
            out.println(id);
          }
        }
        return 0;
      }
    });
    commands.put("gid", CypherCommands.simple("gid TEXT", "an identifier's 16 GID bytes as hex", 1,
        (args, out) -> {
          byte[] g = ZKID.gidFromString(args.get(0));
          if (g == null) {
            throw new IllegalArgumentException("not an identifier: " + args.get(0));
          }
          out.println(Hex.of(g, g.length));
        }));
    commands.put("paths", CypherCommands.simple("paths",
        "installation, language and log directories and system facts", 0,
        (args, out) -> out.print(paths())));
  }

  /** The report of the qel-paths tool built beside the jar (bin/qel says where). */
  static String paths() {
    String tool = System.getProperty("qel.paths.tool", "");
    Path path = Paths.get(tool);
    if (tool.isEmpty() || !Files.isExecutable(path)) {
      throw new IllegalArgumentException(
          "the qel-paths tool was not found; run through bin/qel from a build tree");
    }
    try {
      Process p = new ProcessBuilder(path.toString()).redirectErrorStream(true).start();
      String report = new String(p.getInputStream().readAllBytes(),
          java.nio.charset.StandardCharsets.UTF_8);
      p.waitFor();
      return report;
    } catch (IOException e) {
      throw new IllegalArgumentException("qel-paths: " + e.getMessage(), e);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new IllegalArgumentException("interrupted", e);
    }
  }
}
