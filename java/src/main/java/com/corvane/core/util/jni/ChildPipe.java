package com.corvane.core.util.jni;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.lang.ref.Cleaner;

/**
 * This process's end of a pipe to or from a started program, owned by one stream.
 *
 * <p>The native stream is closed exactly once: by {@code close()} or, for a stream dropped
 * without it, by the cleaner. A close while another thread reads or writes is deferred until
 * that call returns, so a descriptor number is never used after it was closed (and possibly
 * reused by an unrelated file).
 */
final class ChildPipe implements Runnable {
  private static final Cleaner CLEANER = Cleaner.create();

  private final long stream;
  private int users; // guarded by this
  private boolean closed; // guarded by this
  private boolean released; // guarded by this

  private ChildPipe(long stream) {
    this.stream = stream;
  }

  /** An unbuffered input stream over the read end {@code stream}. */
  static InputStream input(long stream) {
    ChildPipe pipe = new ChildPipe(stream);
    InputStream in = new In(pipe);
    CLEANER.register(in, pipe);
    return in;
  }

  /** An output stream over the write end {@code stream}. */
  static OutputStream output(long stream) {
    ChildPipe pipe = new ChildPipe(stream);
    OutputStream out = new Out(pipe);
    CLEANER.register(out, pipe);
    return out;
  }

  private synchronized long acquire() throws IOException {
    if (closed) {
      throw new IOException("Stream closed");
    }
    users++;
    return stream;
  }

  private void release() {
    boolean free;
    synchronized (this) {
      users--;
      free = closed && users == 0 && !released;
      released |= free;
    }
    if (free) {
      NativeProcessMgt.streamClose(stream);
    }
  }

  /** Closes now, or when the last call in progress returns; the cleaner's action too. */
  @Override
  public void run() {
    boolean free;
    synchronized (this) {
      closed = true;
      free = users == 0 && !released;
      released |= free;
    }
    if (free) {
      NativeProcessMgt.streamClose(stream);
    }
  }

  private static final class In extends InputStream {
    private final ChildPipe pipe;

    In(ChildPipe pipe) {
      this.pipe = pipe;
    }

    @Override
    public int read() throws IOException {
      byte[] one = new byte[1];
      int n = read(one, 0, 1);
      return n < 0 ? -1 : one[0] & 0xFF;
    }

    @Override
    public int read(byte[] b, int off, int len) throws IOException {
      java.util.Objects.checkFromIndexSize(off, len, b.length);
      if (len == 0) {
        return 0;
      }
      long s = pipe.acquire();
      try {
        return NativeProcessMgt.streamRead(s, b, off, len);
      } finally {
        pipe.release();
      }
    }

    @Override
    public int available() throws IOException {
      long s = pipe.acquire();
      try {
        return NativeProcessMgt.streamAvailable(s);
      } finally {
        pipe.release();
      }
    }

    @Override
    public void close() {
      pipe.run();
    }
  }

  private static final class Out extends OutputStream {
    private final ChildPipe pipe;

    Out(ChildPipe pipe) {
      this.pipe = pipe;
    }

    @Override
    public void write(int b) throws IOException {
      write(new byte[] {(byte) b}, 0, 1);
    }

    @Override
    public void write(byte[] b, int off, int len) throws IOException {
      java.util.Objects.checkFromIndexSize(off, len, b.length);
      long s = pipe.acquire();
      try {
        NativeProcessMgt.streamWrite(s, b, off, len);
      } finally {
        pipe.release();
      }
    }


    @Override
    public void close() {
      pipe.run();
    }
  }
}
