package com.corvane.core.util.jni;

import java.io.BufferedInputStream;
import java.io.BufferedOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * A program started by {@link NativeProcessMgt#start()}.
 *
 * <p>Its end is observed by {@link ChildWaiter}'s one daemon thread, which collects it from the
 * engine, releases the engine's pin and completes {@link #exit}. Waiting parks on that future,
 * so it never holds a virtual thread's carrier. Until then the engine stays allocated (pinned),
 * so every native call here finds it; {@link #ended} (under this object's monitor) keeps them
 * from running after the collection.
 */
final class StartedProcess extends Process {
  static final boolean WINDOWS = System.getProperty("os.name", "").startsWith("Windows");

  private final NativeHandle engine;
  // Keeps the owner, and with it the engine, away from the cleaner until the program has been
  // collected: a caller may drop the NativeProcessMgt and keep only this Process.
  private Object owner; // guarded by this
  private final int handle;
  private final long pid;
  private final long waitHandle;
  private final long deadline; // System.nanoTime() at which the time limit passes
  private final boolean limited;
  private final OutputStream stdin;
  private final InputStream stdout;
  private final InputStream stderr;
  private final CompletableFuture<Process> exit = new CompletableFuture<>();
  private volatile int exitCode;
  private boolean ended; // guarded by this
  private boolean expired; // read and written by the waiter thread only

  /** values: {pid, wait handle, stdin, stdout, stderr} as the native start returns them. */
  StartedProcess(
      Object owner, NativeHandle engine, int handle, long[] values, long limitMillis) {
    this.owner = owner;
    this.engine = engine;
    this.handle = handle;
    this.pid = values[0];
    this.waitHandle = values[1];
    this.stdin =
        values[2] >= 0
            ? new BufferedOutputStream(ChildPipe.output(values[2]), 8192)
            : NullStreams.OUTPUT;
    this.stdout =
        values[3] >= 0 ? new BufferedInputStream(ChildPipe.input(values[3]), 8192) : NullStreams.INPUT;
    this.stderr =
        values[4] >= 0 ? new BufferedInputStream(ChildPipe.input(values[4]), 8192) : NullStreams.INPUT;
    this.limited = limitMillis != NativeProcessMgt.NO_TIME_LIMIT;
    this.deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(limited ? limitMillis : 0);
  }

  long waitHandle() {
    return waitHandle;
  }

  boolean limited() {
    return limited;
  }

  long deadline() {
    return deadline;
  }

  /** Waiter thread: the time limit has passed; ends the program once. */
  void expire() {
    if (expired) {
      return;
    }
    expired = true;
    synchronized (this) {
      if (!ended) {
        NativeProcessMgt.expireStarted(handle);
      }
    }
  }

  /**
   * Waiter thread: the program's handle says it ended. Collects it, frees the engine's pin and
   * completes the future.
   *
   * @return whether it was collected (false only if the handle was ready too early)
   */
  boolean collect() {
    synchronized (this) {
      if (ended) {
        return true;
      }
      long code = NativeProcessMgt.collectStarted(handle);
      if (code < 0) {
        return false;
      }
      exitCode = (int) code;
      ended = true;
    }
    engine.unpin();
    synchronized (this) {
      owner = null;
    }
    exit.complete(this);
    return true;
  }

  /** Waiter thread: the program can no longer be observed; waiting for it fails with e. */
  void fail(Throwable e) {
    exit.completeExceptionally(e);
  }

  @Override
  public OutputStream getOutputStream() {
    return stdin;
  }

  @Override
  public InputStream getInputStream() {
    return stdout;
  }

  @Override
  public InputStream getErrorStream() {
    return stderr;
  }

  @Override
  public int waitFor() throws InterruptedException {
    try {
      exit.get();
    } catch (ExecutionException e) {
      throw new IllegalStateException(e.getCause());
    }
    return exitCode;
  }

  @Override
  public boolean waitFor(long timeout, TimeUnit unit) throws InterruptedException {
    if (exit.isDone()) {
      return true;
    }
    if (timeout <= 0) {
      return false;
    }
    try {
      exit.get(timeout, unit);
      return true;
    } catch (TimeoutException e) {
      return false;
    } catch (ExecutionException e) {
      throw new IllegalStateException(e.getCause());
    }
  }

  @Override
  public int exitValue() {
    if (!exit.isDone()) {
      throw new IllegalThreadStateException("process hasn't exited");
    }
    return exitCode;
  }

  @Override
  public boolean isAlive() {
    return !exit.isDone();
  }

  @Override
  public long pid() {
    return pid;
  }

  @Override
  public CompletableFuture<Process> onExit() {
    // Callers' actions run in the common pool, never on the waiter thread.
    return exit.thenApplyAsync(p -> p);
  }

  @Override
  public ProcessHandle toHandle() {
    return new StartedProcessHandle(this);
  }

  @Override
  public boolean supportsNormalTermination() {
    return !WINDOWS;
  }

  @Override
  public void destroy() {
    signal(false);
  }

  @Override
  public Process destroyForcibly() {
    signal(true);
    return this;
  }

  /** Whether the program was asked to end (false when it had ended already). */
  synchronized boolean signal(boolean forcibly) {
    return !ended && NativeProcessMgt.signalStarted(handle, forcibly);
  }

  @Override
  public String toString() {
    return "Process[pid=" + pid + ", exitValue=" + (exit.isDone() ? exitCode : "\"not exited\"") + "]";
  }

  /** The streams of a started program that are not piped, as the JDK's own processes give. */
  static final class NullStreams {
    static final InputStream INPUT = InputStream.nullInputStream();

    static final OutputStream OUTPUT =
        new OutputStream() {
          @Override
          public void write(int b) throws IOException {
            throw new IOException("Stream closed");
          }
        };

    private NullStreams() {}
  }
}
