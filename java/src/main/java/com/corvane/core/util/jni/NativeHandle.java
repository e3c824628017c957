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
 */
final class NativeHandle {
  private static final Cleaner CLEANER = Cleaner.create();

  private final String className;
  private final Release release;
  private final Cleaner.Cleanable cleanable;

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
    if (h == 0) {
      throw new IllegalStateException(className + "." + method + ": already closed");
    }
    return h;
  }

  boolean isOpen() {
    return release.handle() != 0;
  }

  /** Closes the engine; later calls do nothing. */
  void close() {
    cleanable.clean();
  }
}
