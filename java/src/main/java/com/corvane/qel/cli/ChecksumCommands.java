package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeChecksum;
import java.io.BufferedInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.Map;

/** {@code md5}: checksums of texts and files. */
final class ChecksumCommands implements Qel.Command {
  static void register(Map<String, Qel.Command> commands) {
    commands.put("md5", new ChecksumCommands());
  }

  @Override
  public String usage() {
    return "md5 [--short] [--key K] TEXT | --file PATH";
  }

  @Override
  public String summary() {
    return "MD5 of a text or a file (short form, keyed)";
  }

  @Override
  public int run(List<String> args, PrintStream out) throws Qel.UsageException {
    boolean shortForm = false;
    String key = null;
    String file = null;
    String text = null;
    for (int i = 0; i < args.size(); i++) {
      String a = args.get(i);
      if (a.equals("--short")) {
        shortForm = true;
      } else if (a.equals("--key") && i + 1 < args.size()) {
        key = args.get(++i);
      } else if (a.equals("--file") && i + 1 < args.size()) {
        file = args.get(++i);
      } else if (text == null && file == null) {
        text = a;
      } else {
        throw new Qel.UsageException("unexpected argument '" + a + "'");
      }
    }
    if ((text == null) == (file == null)) {
      throw new Qel.UsageException("give a TEXT or --file PATH");
    }
    try (NativeChecksum md5 = new NativeChecksum()) {
      if (key != null) {
        md5.setSecureKey(key).setSecure(true);
      }
      if (text != null) {
        out.println(shortForm ? md5.shortChecksum(text) : md5.checksum(text));
      } else {
        md5.initUpdate();
        feedFile(md5, Paths.get(file));
        md5.endUpdate();
        out.println(shortForm ? md5.shortChecksum() : md5.checksum());
      }
    }
    return 0;
  }

  private static void feedFile(NativeChecksum md5, Path path) {
    try (InputStream in = new BufferedInputStream(Files.newInputStream(path))) {
      StreamDigest.feed(md5, in, Files.size(path));
    } catch (IOException e) {
      throw new UncheckedIOException(path + ": " + e.getMessage(), e);
    }
  }
}
