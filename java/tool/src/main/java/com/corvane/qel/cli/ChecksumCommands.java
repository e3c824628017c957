package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeChecksum;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.BasicFileAttributes;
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
        + " short form; keyed with --key (the MD5 of K followed by the data)."})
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

  // A regular file is fed by its size (and must not grow meanwhile); anything else, and
  // files that report no size such as those of /proc, are read to their end.
  private static void feedFile(NativeChecksum md5, String name) {
    try {
      if (name.equals("-")) {
        StreamDigest.feedToEnd(md5, System.in);
        return;
      }
      Path path = Paths.get(name);
      // FileInputStream reads pipes and devices as they come; the channel streams of
      // java.nio ask a pipe for its position and fail.
      try (InputStream in = new FileInputStream(path.toFile())) {
        BasicFileAttributes attrs = Files.readAttributes(path, BasicFileAttributes.class);
        if (attrs.isRegularFile() && attrs.size() >= StreamDigest.IN_MEMORY) {
          StreamDigest.feed(md5, in, attrs.size());
          if (in.read() >= 0) {
            throw new IOException("the file grew while it was read");
          }
        } else {
          StreamDigest.feedToEnd(md5, in);
        }
      }
    } catch (InvalidPathException e) {
      throw new Qel.Failure(name + ": not a valid path");
    } catch (IOException e) {
      throw new Qel.Failure((name.equals("-") ? "standard input" : name) + ": " + Reasons.of(e));
    }
  }
}
