package com.corvane.qel.cli;

import java.io.BufferedOutputStream;
import java.io.FilterOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * Standard output that keeps the first write error. {@link PrintStream} swallows errors (a
 * full disk, a closed pipe or descriptor), which would let the tool exit 0 having printed
 * nothing; the tool asks {@link #failure()} at the end and fails with the reason instead.
 * Lines are flushed as they are printed, so they keep their order with what the native
 * library writes to the same descriptor.
 */
final class CheckedOutput {
  /** Thrown by {@link #check()} after a failed write: stops a command that prints much. */
  static final class Failed extends RuntimeException {
    private static final long serialVersionUID = 1L;

    Failed() {
      super("the output cannot be written", null, false, false);
    }
  }

  /** Passes bytes on and remembers the first error; after it, every write fails at once. */
  private static final class Recorder extends FilterOutputStream {
    private volatile IOException error;

    Recorder(OutputStream out) {
      super(out);
    }

    @Override
    public void write(int b) throws IOException {
      failIfBroken();
      try {
        out.write(b);
      } catch (IOException e) {
        throw remember(e);
      }
    }

    @Override
    public void write(byte[] b, int off, int len) throws IOException {
      failIfBroken();
      try {
        out.write(b, off, len);
      } catch (IOException e) {
        throw remember(e);
      }
    }

    @Override
    public void flush() throws IOException {
      failIfBroken();
      try {
        out.flush();
      } catch (IOException e) {
        throw remember(e);
      }
    }

    private void failIfBroken() throws IOException {
      IOException e = error;
      if (e != null) {
        throw e;
      }
    }

    private synchronized IOException remember(IOException e) {
      if (error == null) {
        error = e;
      }
      return e;
    }
  }

  private final Recorder recorder;
  private final PrintStream stream;
  private final Charset charset;
  private final boolean standardOutput;

  CheckedOutput(OutputStream sink, Charset charset) {
    this(sink, charset, false);
  }

  /**
   * Output to {@code sink}; {@code standardOutput} says that the sink is descriptor 1, which
   * is then asked, once a write has failed, whether it is a pipe or socket, where a failed
   * write means that its reader has gone. (A flag, not a callback: a lambda's first use costs
   * the tool's start-up several milliseconds.)
   */
  private CheckedOutput(OutputStream sink, Charset charset, boolean standardOutput) {
    this.standardOutput = standardOutput;
    this.recorder = new Recorder(sink);
    this.charset = charset;
    this.stream = new PrintStream(new BufferedOutputStream(recorder, 1 << 13), true, charset);
  }

  /** The process's standard output, in the encoding System.out uses. */
  static CheckedOutput standardOutput(OutputStream fd1) {
    return new CheckedOutput(fd1, stdoutCharset(), true);
  }

  /** The stream to print to. */
  PrintStream stream() {
    return stream;
  }

  /** The encoding of the stream. */
  Charset charset() {
    return charset;
  }

  /**
   * Stops the command once a write has failed.
   *
   * @throws Failed after a failed write
   */
  void check() {
    if (recorder.error != null) {
      throw new Failed();
    }
  }

  /** Flushes; then the reason the output could not be written, or {@code null}. */
  String failure() {
    stream.flush();
    IOException e = recorder.error;
    if (e == null) {
      return null;
    }
    return e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName();
  }

  /**
   * Whether the output failed because its reader has gone: a broken pipe, or any failed write
   * to a pipe or socket (the only way such a write fails; the error's text may be translated).
   */
  boolean readerGone() {
    IOException e = recorder.error;
    return e != null
        && ("Broken pipe".equals(e.getMessage()) || standardOutput && standardOutputIsPipe());
  }

  // Descriptor 1 seen through /proc (Linux): a FIFO or a socket. Anywhere else, or when it
  // cannot be told, false: the failure is then reported with its reason.
  private static boolean standardOutputIsPipe() {
    try {
      Object mode = Files.getAttribute(Paths.get("/proc/self/fd/1"), "unix:mode");
      int type = mode instanceof Integer ? (Integer) mode & 0170000 : 0;
      return type == 0010000 || type == 0140000;
    } catch (IOException | RuntimeException e) {
      return false;
    }
  }

  // System.out's own choice: stdout.encoding (JDK 19+), sun.stdout.encoding (a terminal on
  // older JDKs), else the platform's native encoding.
  private static Charset stdoutCharset() {
    for (String property : new String[] {"stdout.encoding", "sun.stdout.encoding",
        "native.encoding"}) {
      String name = System.getProperty(property);
      if (name != null) {
        try {
          return Charset.forName(name);
        } catch (IllegalArgumentException e) {
          // an unknown name: try the next source
        }
      }
    }
    return Charset.defaultCharset();
  }
}
