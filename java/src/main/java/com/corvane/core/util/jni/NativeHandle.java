package com.corvane.core.util.jni;

import java.lang.ref.Cleaner;
import java.util.concurrent.atomic.AtomicLong;
import java.util.function.IntConsumer;
import java.util.function.IntSupplier;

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
 *
 * <p>Engines are a bounded resource (the native handle table holds a fixed number, and each
 * engine holds native memory the Java heap does not see), so objects dropped without {@code
 * close()} can use them all up long before the collector runs on its own. An {@code open} that
 * fails therefore collects and waits for the cleaner before it gives up, as direct buffers do
 * for their native memory: see {@link #NativeHandle(Object, String, IntSupplier, IntConsumer)}.
 */
final class NativeHandle {
  private static final Cleaner CLEANER = Cleaner.create();

  /** Idle waits for the cleaner after a collection: 1, 2, 4 ... 256 ms, about half a second. */
  private static final int MAX_IDLE_SLEEPS = 9;

  /**
   * Engines the cleaner has freed so far: tells a waiting open that reclaiming is under way
   * (explicit closes do not count, so they cannot prolong the wait).
   */
  private static final AtomicLong CLEANED = new AtomicLong();

  /** One thread at a time collects and waits; the others retry once it is done. */
  private static final Object RECLAIM = new Object();

  private final String className;
  private final Release release;
  private final Cleaner.Cleanable cleanable;
  private volatile boolean closed;
  private int pins;  // guarded by this

  private static final class Release implements Runnable {
    private final IntConsumer closer;
    private volatile int handle;
    private volatile boolean byOwner;  // set before an explicit clean()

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
        if (!byOwner) {
          CLEANED.incrementAndGet();
        }
      }
    }

    int handle() {
      return handle;
    }
  }

  /**
   * Opens an engine with a family's {@code open} and takes ownership of its handle.
   *
   * <p>When {@code open} returns 0 (no engine can be had: the handle table is full or native
   * memory ran out), engines that became unreachable without {@code close()} are reclaimed
   * first, one thread at a time: {@code open} is retried every millisecond while the cleaner
   * frees engines; when it stops, the collector runs once, and then {@code open} is retried
   * after pauses that double from 1 ms, until {@value #MAX_IDLE_SLEEPS} of them have passed
   * with nothing freed. An interrupt does not cut the wait short; the thread's interrupt status
   * is kept.
   *
   * @throws OutOfMemoryError when no engine can be had even then
   */
  NativeHandle(Object owner, String className, IntSupplier open, IntConsumer closer) {
    this(owner, className, openReclaiming(open), closer);
  }

  /**
   * Takes ownership of a handle just returned by a family's {@code open}.
   *
   * @throws OutOfMemoryError when {@code handle} is 0 (the engine could not be allocated)
   */
  NativeHandle(Object owner, String className, int handle, IntConsumer closer) {
    if (handle == 0) {
      throw new OutOfMemoryError(exhaustedMessage(className));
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
    release.byOwner = true;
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
    release.byOwner = true;
    cleanable.clean();
  }

  private static int openReclaiming(IntSupplier open) {
    int h = open.getAsInt();
    if (h != 0) {
      return h;
    }
    boolean interrupted = false;
    try {
      synchronized (RECLAIM) {
        // Engines dropped earlier may be on their way through the cleaner already (a collection
        // found them): while it makes progress, wait for it rather than collect again.
        long cleaned = CLEANED.get();
        boolean collected = false;
        long sleep = 1;
        int idleSleeps = 0;
        while (true) {
          h = open.getAsInt();
          if (h != 0 || idleSleeps == MAX_IDLE_SLEEPS) {
            return h;
          }
          try {
            Thread.sleep(sleep);
          } catch (InterruptedException e) {
            interrupted = true;
          }
          long now = CLEANED.get();
          if (now != cleaned) {
            cleaned = now;
          } else if (!collected) {
            System.gc();
            collected = true;
          } else {
            idleSleeps++;
            sleep <<= 1;
          }
        }
      }
    } finally {
      if (interrupted) {
        Thread.currentThread().interrupt();
      }
    }
  }

  private static String exhaustedMessage(String className) {
    return className
        + ": no native engine can be had: too many engines are open or were dropped without"
        + " being closed; close every "
        + className
        + " when done with it (close(), or try-with-resources)";
  }
}
