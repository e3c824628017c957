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
import picocli.CommandLine.Command;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Option;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.Parameters;
import picocli.CommandLine.ParentCommand;
import picocli.CommandLine.Spec;

/** {@code md5}: checksums of texts and files. */
@Command(name = "md5",
    description = {"MD5 of a text or of a file's bytes: 32 hex digits, or the 10-character"
        + " short form; keyed with --key (the MD5 of K followed by the data).",
        "--file digests exactly the file's bytes, as md5sum does. TEXT is digested as Java"
        + " hands it to native code (modified UTF-8): the same as md5sum of its UTF-8 bytes"
        + " unless it holds U+0000 or characters above U+FFFF."})
final class ChecksumCommands implements Callable<Integer> {
  @ParentCommand private Qel qel;

  @Spec private CommandSpec spec;

  @Option(names = "--short", description = "print the short form")
  private boolean shortForm;

  @Option(names = "--key", paramLabel = "K", description = "digest K first (secure mode)")
  private String key;

  @Option(names = "--file", paramLabel = "PATH",
      description = "digest a file, device or pipe read to its end; - for standard input")
  private String file;

  // A list, not a single optional value: picocli 4.6 takes an option's name for an option
  // even after -- when the single value it could fill is optional.
  @Parameters(arity = "0..1", paramLabel = "TEXT",
      description = "the text (after -- when it starts with -)")
  private List<String> texts = new ArrayList<>();

  @Override
  public Integer call() {
    if (texts.size() > 1) {
      throw new ParameterException(spec.commandLine(),
          "unexpected argument '" + texts.get(1) + "'");
    }
    String text = texts.isEmpty() ? null : texts.get(0);
    if ((text == null) == (file == null)) {
      throw new ParameterException(spec.commandLine(), "give a TEXT or --file PATH");
    }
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
