package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeChecksum;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.InvalidPathException;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Model.OptionSpec;
import picocli.CommandLine.Model.PositionalParamSpec;
import picocli.CommandLine.ParameterException;

/**
 * {@code md5}: checksums of texts and files. The command a script runs most, so its model is
 * built by hand rather than by picocli's reflection over annotations (see {@link Qel}): the
 * same options an annotated class with {@code @Option} and {@code @Parameters} fields would
 * declare, read back from the parse result when the command runs.
 */
final class ChecksumCommands implements Callable<Integer> {
  private final Qel qel;

  private final CommandSpec spec;

  private final OptionSpec shortForm;

  private final OptionSpec key;

  private final OptionSpec file;

  // A list, not a single optional value: picocli 4.6 takes an option's name for an option
  // even after -- when the single value it could fill is optional.
  private final PositionalParamSpec texts;

  ChecksumCommands(Qel qel) {
    this.qel = qel;
    spec = CommandSpec.wrapWithoutInspection(this);
    spec.name("md5");
    spec.usageMessage().description(
        "MD5 of a text or of a file's bytes: 32 hex digits, or the 10-character short form;"
            + " keyed with --key (the MD5 of K followed by the data).",
        "--file digests exactly the file's bytes, as md5sum does. TEXT is digested as Java"
            + " hands it to native code (modified UTF-8): the same as md5sum of its UTF-8 bytes"
            + " unless it holds U+0000 or characters above U+FFFF.");
    shortForm = Qel.flag("--short", "print the short form");
    key = text("--key", "K", "digest K first (secure mode)");
    file = text("--file", "PATH",
        "digest a file, device or pipe read to its end; - for standard input");
    texts = PositionalParamSpec.builder()
        .index("0..*")
        .arity("0..1")
        .paramLabel("TEXT")
        .type(List.class)
        .auxiliaryTypes(String.class)
        .initialValue(new ArrayList<String>())
        .description("the text (after -- when it starts with -)")
        .build();
    spec.addOption(shortForm);
    spec.addOption(key);
    spec.addOption(file);
    spec.addPositional(texts);
    Qel.helpOptions(spec);
  }

  private static OptionSpec text(String name, String label, String description) {
    return OptionSpec.builder(name)
        .type(String.class)
        .paramLabel(label)
        .description(description)
        .build();
  }

  /** The model of the command. */
  CommandSpec spec() {
    return spec;
  }

  @Override
  public Integer call() {
    List<String> texts = this.texts.getValue();  // the initial empty list when none is given
    if (texts.size() > 1) {
      throw new ParameterException(spec.commandLine(),
          "unexpected argument '" + texts.get(1) + "'");
    }
    String text = texts.isEmpty() ? null : texts.get(0);
    String file = this.file.getValue();
    if ((text == null) == (file == null)) {
      throw new ParameterException(spec.commandLine(), "give a TEXT or --file PATH");
    }
    boolean shortForm = Boolean.TRUE.equals(this.shortForm.getValue());
    String key = this.key.getValue();
    try (NativeChecksum md5 = new NativeChecksum()) {
      if (key != null) {
        md5.setSecureKey(key).setSecure(true);
      }
      if (text != null) {
        qel.out().println(shortForm ? md5.shortChecksum(text) : md5.checksum(text));
      } else {
        md5.initUpdate();
        feedFile(md5, file);
        md5.endUpdate();
        qel.out().println(shortForm ? md5.shortChecksum() : md5.checksum());
      }
    }
    return 0;
  }

  // FileInputStream reads pipes and devices as they come; the channel streams of java.nio
  // ask a pipe for its position and fail.
  private static void feedFile(NativeChecksum md5, String name) {
    try {
      if (name.equals("-")) {
        feed(md5, System.in);
        return;
      }
      try (InputStream in = new FileInputStream(Paths.get(name).toFile())) {
        feed(md5, in);
      }
    } catch (InvalidPathException e) {
      throw new Qel.Failure(name + ": not a valid path");
    } catch (IOException e) {
      throw new Qel.Failure((name.equals("-") ? "standard input" : name) + ": " + Reasons.of(e));
    }
  }

  private static void feed(NativeChecksum md5, InputStream in) throws IOException {
    byte[] buf = new byte[1 << 16];
    for (int n; (n = in.read(buf)) >= 0; ) {
      md5.update(buf, 0, n);
    }
  }
}
