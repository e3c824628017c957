package com.corvane.core.util.jni;

import java.lang.ref.Cleaner;
import java.util.function.IntConsumer;

/**
 * The native engine handle owned by one Java object of a handle family.
 *
 * <p>The handle is closed exactly once: by {@link #close()} or, for an object that became
 * unreachable without being closed, by the shared {@link Cleaner}. The cleaning action holds
 * only the handle and the family's static {@code close} native, never the owner.
 *
 * <p>Owners call {@link #get(String)} while holding their own monitor, and {@link #close()}
 * under the same monitor, so an engine is never closed while one of its calls runs (the
 * monitor also keeps the owner reachable for the duration of the call).
 *
 * <p>A call that must run outside the owner's monitor (one that blocks for long) brackets
 * itself with {@link #pin(String)} and {@link #unpin()} instead, and keeps the owner reachable
 * until it returns. {@link #close()} while the handle is pinned marks it closed at once (later
 * calls throw, {@link #isOpen()} is false) and the last {@link #unpin()} frees the engine:
 * never under a running call.
 */
final class NativeHandle {
  private static final Cleaner CLEANER = Cleaner.create();

  private final String className;
  private final Release release;
  private final Cleaner.Cleanable cleanable;
  private volatile boolean closed;
  private int pins;  // guarded by this

  private static final class Release implements Runnable {
    private final IntConsumer closer;
    private volatile int handle;

    Release(int handle, IntConsumer closer) {
      this.handle = handle;
      this.closer = closer;
    }

    // Cleanable.clean() runs this at most once, from close() or the cleaner.
    @Override
    public void run() {
      int h = handle;
      handle = 0;
      if (h != 0) {
        closer.accept(h);
      }
    }

    int handle() {
      return handle;
    }
  }

  /**
   * Takes ownership of a handle just returned by a family's {@code open}.
   *
   * @throws OutOfMemoryError when {@code handle} is 0 (the engine could not be allocated)
   */
  NativeHandle(Object owner, String className, int handle, IntConsumer closer) {
    if (handle == 0) {
      throw new OutOfMemoryError(className + ": cannot allocate the native engine");
    }
    this.className = className;
    this.release = new Release(handle, closer);
    this.cleanable = CLEANER.register(owner, release);
  }

  /**
   * The live handle, for a call of {@code method}.
   *
   * @throws IllegalStateException after {@link #close()}
   */
  int get(String method) {
    int h = release.handle();
    if (h == 0 || closed) {
      throw new IllegalStateException(className + "." + method + ": already closed");
    }
    return h;
  }

  /**
   * The live handle, for a call of {@code method} that runs outside the owner's monitor; the
   * engine stays allocated until the matching {@link #unpin()}.
   *
   * @throws IllegalStateException after {@link #close()}
   */
  synchronized int pin(String method) {
    int h = get(method);
    pins++;
    return h;
  }

  /** Ends a pinned call; frees the engine when it was closed meanwhile. */
  void unpin() {
    synchronized (this) {
      if (--pins > 0 || !closed) {
        return;
      }
    }
    cleanable.clean();
  }

  boolean isOpen() {
    return !closed && release.handle() != 0;
  }

  /**
   * Closes the engine, or, while a pinned call runs, marks it closed and leaves the freeing to
   * the last {@link #unpin()}; later calls do nothing.
   */
  void close() {
    synchronized (this) {
      closed = true;
      if (pins > 0) {
        return;
      }
    }
    cleanable.clean();
  }
}
