package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeChecksum;
import java.io.BufferedInputStream;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystems;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.SecureRandom;
import java.util.EnumSet;

/**
 * Feeds the raw bytes of a stream to a {@link NativeChecksum}, whose API takes strings, ints
 * and longs only.
 *
 * <p>Longs and ints carry any 8 or 4 bytes (fed little-endian, so in stream order); a string
 * carries a run of ASCII bytes 0x01-0x7F unchanged. The stream is cut into 4-byte groups
 * counted back from its end; the {@code size % 4} bytes that do not fit a group are carried
 * by the first ASCII run long enough to realign the groups. Every byte reaches the digest in
 * order, so the result is the MD5 of the stream. A stream of that size % 4 with no ASCII
 * byte at any group boundary cannot be fed and is reported.
 *
 * <p>The cut needs the length up front. A stream of unknown length (a pipe, a terminal, a
 * {@code /proc} file that reports size 0) is read to its end first: up to {@value
 * #IN_MEMORY} bytes in memory, a longer one into a private temporary file that is deleted
 * when closed.
 */
final class StreamDigest {
  private static final int MIN_STRING_RUN = 16;

  /** Streams of unknown length up to this size are held in memory, longer ones in a file. */
  static final int IN_MEMORY = 1 << 20;

  private final NativeChecksum md5;
  private final InputStream in;
  private final byte[] buf = new byte[1 << 16];
  private int off;
  private int len;
  private long remaining;
  private int misfit;  // bytes still to carry in a string to realign the groups

  private StreamDigest(NativeChecksum md5, InputStream in, long size) {
    this.md5 = md5;
    this.in = in;
    this.remaining = size;
    this.misfit = (int) (size % 4);
  }

  /** Feeds exactly {@code size} bytes of {@code in}; the digest must be started already. */
  static void feed(NativeChecksum md5, InputStream in, long size) throws IOException {
    new StreamDigest(md5, in, size).run();
  }

  /** Feeds everything {@code in} yields up to its end; the digest must be started already. */
  static void feedToEnd(NativeChecksum md5, InputStream in) throws IOException {
    byte[] head = new byte[IN_MEMORY];
    int n = in.readNBytes(head, 0, head.length);
    if (n < head.length) {
      feed(md5, new ByteArrayInputStream(head, 0, n), n);
      return;
    }
    try (FileChannel spool = openSpool()) {
      long size = 0;
      ByteBuffer chunk = ByteBuffer.wrap(head);
      do {
        chunk.limit(n).position(0);
        while (chunk.hasRemaining()) {
          spool.write(chunk);
        }
        size += n;
        n = in.readNBytes(head, 0, head.length);
      } while (n > 0);
      spool.position(0);
      feed(md5, new BufferedInputStream(Channels.newInputStream(spool), 1 << 16), size);
    }
  }

  // A new file only this user can read, gone once closed (on POSIX systems it has no name
  // from the moment it is opened).
  private static FileChannel openSpool() throws IOException {
    Path dir = Paths.get(System.getProperty("java.io.tmpdir", ""));
    FileAttribute<?>[] attrs =
        FileSystems.getDefault().supportedFileAttributeViews().contains("posix")
            ? new FileAttribute<?>[] {
                PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------"))}
            : new FileAttribute<?>[0];
    SecureRandom random = new SecureRandom();
    for (int attempt = 0; ; attempt++) {
      Path file = dir.resolve("qel-md5-" + Long.toUnsignedString(random.nextLong(), 36));
      try {
        return FileChannel.open(file, EnumSet.of(StandardOpenOption.CREATE_NEW,
            StandardOpenOption.READ, StandardOpenOption.WRITE,
            StandardOpenOption.DELETE_ON_CLOSE), attrs);
      } catch (FileAlreadyExistsException e) {
        if (attempt == 10) {
          throw e;
        }
      } catch (IOException e) {
        throw new IOException("cannot keep the input in java.io.tmpdir=" + dir + ": "
            + Reasons.of(e), e);
      }
    }
  }

  private void run() throws IOException {
    while (remaining > 0) {
      fill(8);
      int run = asciiRun();
      // The longest prefix of the run that leaves the rest a multiple of 4.
      int m = run - Math.floorMod(run - misfit, 4);
      if (m > 0 && (misfit > 0 || m >= MIN_STRING_RUN)) {
        md5.update(new String(buf, off, m, StandardCharsets.US_ASCII));
        consume(m);
        misfit = 0;
      } else if (misfit > 0 && run > 0) {
        md5.update(new String(buf, off, run, StandardCharsets.US_ASCII));
        consume(run);
        misfit -= run;
      } else if (misfit == 0 && remaining >= 8 && len - off >= 8) {
        md5.update(littleEndian(8));
        consume(8);
      } else if (remaining - 4 >= misfit && len - off >= 4) {
        md5.update((int) littleEndian(4));
        consume(4);
      } else {
        throw new IOException("cannot feed these bytes through the checksum API: the last "
            + remaining + " bytes hold no ASCII character to realign on");
      }
    }
  }

  private int asciiRun() {
    int i = off;
    while (i < len && buf[i] > 0) {
      i++;
    }
    return i - off;
  }

  private long littleEndian(int n) {
    long v = 0;
    for (int i = n - 1; i >= 0; i--) {
      v = (v << 8) | (buf[off + i] & 0xFF);
    }
    return v;
  }

  private void consume(int n) {
    off += n;
    remaining -= n;
  }

  private void fill(int atLeast) throws IOException {
    if (len - off >= atLeast || len - off >= remaining) {
      return;
    }
    System.arraycopy(buf, off, buf, 0, len - off);
    len -= off;
    off = 0;
    while (len < buf.length && len < remaining) {
      int n = in.read(buf, len, (int) Math.min(buf.length - len, remaining - len));
      if (n < 0) {
        throw new IOException("stream ended " + (remaining - len) + " bytes early");
      }
      len += n;
    }
  }
}
