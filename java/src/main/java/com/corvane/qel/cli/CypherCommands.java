package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeCypher;
import java.io.PrintStream;
import java.util.Arrays;
import java.util.List;
import java.util.Map;

/**
 * {@code encrypt}, {@code decrypt}, {@code pw} and {@code unpw}: scrambled forms are printed
 * and read as hex, without their terminating zero byte.
 */
final class CypherCommands {
  private CypherCommands() {}

  static void register(Map<String, Qel.Command> commands) {
    commands.put("encrypt", simple("encrypt TEXT", "scramble a text, print the form as hex", 1,
        (args, out) -> {
          try (NativeCypher c = new NativeCypher()) {
            out.println(hex(c.encrypt(args.get(0))));
          }
        }));
    commands.put("decrypt", simple("decrypt HEX", "restore a text from its scrambled hex form", 1,
        (args, out) -> {
          try (NativeCypher c = new NativeCypher()) {
            out.println(c.decrypt(form(args.get(0))));
          }
        }));
    commands.put("pw", new Qel.Command() {
      @Override
      public String usage() {
        return "pw PASSWORD | pw -d HEX";
      }

      @Override
      public String summary() {
        return "password form (40 characters) and back";
      }

      @Override
      public int run(List<String> args, PrintStream out) throws Qel.UsageException {
        try (NativeCypher c = new NativeCypher()) {
          if (args.size() == 2 && args.get(0).equals("-d")) {
            out.println(c.decryptPw(form(args.get(1))));
          } else if (args.size() == 1) {
            out.println(hex(c.encryptPw(args.get(0))));
          } else {
            throw new Qel.UsageException("expected a password, or -d and a hex form");
          }
        }
        return 0;
      }
    });
    commands.put("unpw", new Qel.Command() {
      @Override
      public String usage() {
        return "unpw USER PASSWORD | unpw -d HEX";
      }

      @Override
      public String summary() {
        return "user-name/password pair form and back";
      }

      @Override
      public int run(List<String> args, PrintStream out) throws Qel.UsageException {
        try (NativeCypher c = new NativeCypher()) {
          if (args.size() == 2 && args.get(0).equals("-d")) {
            c.decryptUnPw(form(args.get(1)));
            out.println("user:     " + c.userName());
            out.println("password: " + c.password());
          } else if (args.size() == 2) {
            out.println(hex(c.encryptUnPw(args.get(0), args.get(1))));
          } else {
            throw new Qel.UsageException("expected USER PASSWORD, or -d and a hex form");
          }
        }
        return 0;
      }
    });
  }

  /** The hex of a scrambled form, without its terminator. */
  static String hex(byte[] form) {
    return Hex.of(form, NativeCypher.length(form) - 1);
  }

  /** A scrambled form from hex, with its terminator. */
  static byte[] form(String hex) {
    byte[] bytes = Hex.parse(hex);
    return Arrays.copyOf(bytes, bytes.length + 1);
  }

  interface Action {
    void run(List<String> args, PrintStream out);
  }

  static Qel.Command simple(String usage, String summary, int argCount, Action action) {
    return new Qel.Command() {
      @Override
      public String usage() {
        return usage;
      }

      @Override
      public String summary() {
        return summary;
      }

      @Override
      public int run(List<String> args, PrintStream out) throws Qel.UsageException {
        if (args.size() != argCount) {
          throw new Qel.UsageException("expected " + argCount + " argument(s)");
        }
        action.run(args, out);
        return 0;
      }
    };
  }
}
