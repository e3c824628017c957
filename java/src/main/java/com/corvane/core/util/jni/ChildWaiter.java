package com.corvane.core.util.jni;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.TimeUnit;

/**
 * One daemon thread that waits for the ends of all started programs at once (their native wait
 * handles, in one native wait set), collects each as it ends and enforces their time limits.
 * Started lazily with the first program; it lives as long as the JVM and holds no program
 * longer than until it has been collected.
 */
final class ChildWaiter implements Runnable {
  private static final ChildWaiter INSTANCE = start();

  private final ConcurrentLinkedQueue<StartedProcess> added = new ConcurrentLinkedQueue<>();

  private static ChildWaiter start() {
    ChildWaiter waiter = new ChildWaiter();
    Thread thread = new Thread(null, waiter, "qelNative process waiter", 256 * 1024, false);
    thread.setDaemon(true);
    thread.start();
    return waiter;
  }

  /** Watches p from now on; any thread. */
  static void watch(StartedProcess p) {
    INSTANCE.added.add(p);
    NativeProcessMgt.waitSetWake();
  }

  @Override
  public void run() {
    List<StartedProcess> watched = new ArrayList<>();
    long[] handles = new long[16];
    byte[] ready = new byte[16];
    while (true) {
      for (StartedProcess p; (p = added.poll()) != null; ) {
        watched.add(p);
      }
      long now = System.nanoTime();
      long wait = Long.MAX_VALUE;
      for (StartedProcess p : watched) {
        if (p.limited()) {
          long left = p.deadline() - now;
          if (left <= 0) {
            expire(p); // its handle turns ready as it dies
          } else {
            wait = Math.min(wait, left);
          }
        }
      }
      int n = watched.size();
      if (handles.length < n) {
        handles = new long[2 * n];
        ready = new byte[2 * n];
      }
      for (int i = 0; i < n; i++) {
        handles[i] = watched.get(i).waitHandle();
      }
      int timeoutMs =
          wait == Long.MAX_VALUE ? -1 : (int) Math.min(Integer.MAX_VALUE, ceilMillis(wait));
      int got = NativeProcessMgt.waitSetWait(handles, n, timeoutMs, ready);
      if (got < 0) {
        // No wait set: look again shortly rather than never.
        java.util.Arrays.fill(ready, 0, n, (byte) 1);
        sleepBriefly();
      }
      for (int i = n - 1; i >= 0; i--) {
        if (ready[i] != 0 && collect(watched.get(i))) {
          watched.remove(i);
        }
      }
    }
  }

  // The waiter must outlive anything one program does to it: a failure is the program's alone
  // (it is dropped from the watch and its future fails), never the end of this thread.
  private static void expire(StartedProcess p) {
    try {
      p.expire();
    } catch (RuntimeException | Error e) {
      p.fail(e);
    }
  }

  private static boolean collect(StartedProcess p) {
    try {
      return p.collect();
    } catch (RuntimeException | Error e) {
      p.fail(e);
      return true;
    }
  }

  private static long ceilMillis(long nanos) {
    return TimeUnit.NANOSECONDS.toMillis(nanos + 999_999);
  }

  private static void sleepBriefly() {
    try {
      Thread.sleep(10);
    } catch (InterruptedException e) {
      // A daemon thread nobody interrupts; go on.
    }
  }
}
