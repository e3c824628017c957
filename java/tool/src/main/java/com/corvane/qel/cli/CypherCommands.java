package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeCypher;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.Callable;
import picocli.CommandLine.Command;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Option;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.Parameters;
import picocli.CommandLine.ParentCommand;
import picocli.CommandLine.Spec;

/**
 * {@code encrypt}, {@code decrypt}, {@code pw} and {@code unpw}: scrambled forms are printed
 * and read as hex, without their terminating zero byte.
 */
final class CypherCommands {
  private CypherCommands() {}

  @Command(name = "encrypt", description = "Scrambles a text and prints the form as hex.")
  static final class Encrypt implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Parameters(paramLabel = "TEXT", description = "the text (after -- when it starts with -)")
    private String text;

    @Override
    public Integer call() {
      try (NativeCypher c = new NativeCypher()) {
        qel.out().println(hex(c.encrypt(text)));
      }
      return 0;
    }
  }

  @Command(name = "decrypt", description = "Restores a text from its scrambled hex form.")
  static final class Decrypt implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Parameters(paramLabel = "HEX", description = "the form printed by encrypt")
    private String hex;

    @Override
    public Integer call() {
      byte[] form = form(hex);
      try (NativeCypher c = new NativeCypher()) {
        qel.out().println(c.decrypt(form));
      }
      return 0;
    }
  }

  @Command(name = "pw", description = "The password form (40 characters) as hex, and back.")
  static final class Pw implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Option(names = {"-d", "--decode"}, description = "restore the password from a hex form")
    private boolean decode;

    @Parameters(paramLabel = "PASSWORD|HEX", description = "the password, or with -d the form")
    private String value;

    @Override
    public Integer call() {
      try (NativeCypher c = new NativeCypher()) {
        qel.out().println(decode ? c.decryptPw(form(value)) : hex(c.encryptPw(value)));
      }
      return 0;
    }
  }

  @Command(name = "unpw", description = "The user-name/password pair form as hex, and back.")
  static final class Unpw implements Callable<Integer> {
    @ParentCommand private Qel qel;

    @Spec private CommandSpec spec;

    @Option(names = {"-d", "--decode"}, description = "print the user name and password of a form")
    private boolean decode;

    @Parameters(arity = "1..2", paramLabel = "USER PASSWORD|HEX",
        description = "the user name and password, or with -d the form")
    private List<String> values;

    @Override
    public Integer call() {
      if (values.size() != (decode ? 1 : 2)) {
        throw new ParameterException(spec.commandLine(),
            decode ? "-d takes one hex form" : "give USER and PASSWORD");
      }
      try (NativeCypher c = new NativeCypher()) {
        if (decode) {
          c.decryptUnPw(form(values.get(0)));
          qel.out().println("user:     " + c.userName());
          qel.out().println("password: " + c.password());
        } else {
          qel.out().println(hex(c.encryptUnPw(values.get(0), values.get(1))));
        }
      }
      return 0;
    }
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
}
