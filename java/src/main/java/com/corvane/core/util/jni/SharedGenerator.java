package com.corvane.core.util.jni;

import java.lang.invoke.MethodHandles;
import java.lang.invoke.VarHandle;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Draws from the library's process-wide generator in place, so a draw costs no call into the
 * native library: the generator's words and its lock's word are native memory this class sees
 * through direct buffers.
 *
 * <p>The lock is the library's own (the one its C++ engines draw under). Java takes it only
 * when it is free, by a compare-and-set of its word from 0 to 1, and releases it by setting 0;
 * a release that finds 2 (a native thread may sleep on the word) wakes that thread through the
 * library. A draw that finds the lock taken waits a little, looking again after longer and longer
 * pauses, and then draws through the library,
 * which waits for the lock there. Where the platform's lock has no such word, every draw goes
 * through the library.
 *
 * <p>The generator's layout: words 0 to 54 the lagged table, word 55 the index last drawn,
 * word 56 its partner 31 places ahead (modulo 55), in the machine's byte order. A draw
 * advances both indexes by one and replaces the table's word at the first by the difference
 * of the two words.
 */
final class SharedGenerator {
  private static final int TABLE_WORDS = 55;
  private static final int NEXT = TABLE_WORDS * Integer.BYTES;
  private static final int PARTNER = NEXT + Integer.BYTES;
  private static final int FREE = 0;
  private static final int HELD = 1;
  private static final int SLEEPERS = 2;
  /** The longest wait between looks, in spin-wait hints; about 2 000 in all before sleeping. */
  private static final int MAX_PAUSE = 1024;

  private static final VarHandle WORD =
      MethodHandles.byteBufferViewVarHandle(int[].class, ByteOrder.nativeOrder());
  private static final ByteBuffer WORDS =
      NativeRandNum.sharedGenerator().order(ByteOrder.nativeOrder());
  private static final ByteBuffer LOCK = NativeRandNum.sharedLock();

  private SharedGenerator() {}

  /** The next word of the shared generator. */
  static int next() {
    ByteBuffer lock = LOCK;
    if (lock == null || !acquire(lock)) {
      return NativeRandNum.nextShared();
    }
    try {
      int next = following(WORDS.getInt(NEXT));
      int partner = following(WORDS.getInt(PARTNER));
      int v = WORDS.getInt(next * Integer.BYTES) - WORDS.getInt(partner * Integer.BYTES);
      WORDS.putInt(next * Integer.BYTES, v);
      WORDS.putInt(NEXT, next);
      WORDS.putInt(PARTNER, partner);
      return v;
    } finally {
      if ((int) WORD.getAndSet(lock, 0, FREE) == SLEEPERS) {
        NativeRandNum.wakeAfterSharedRelease();
      }
    }
  }

  /** The index after index; one outside the table, whatever put it there, restarts at 0. */
  private static int following(int index) {
    return index >= 0 && index < TABLE_WORDS - 1 ? index + 1 : 0;
  }

  /**
   * Takes the lock when it is free or soon free. A thread that finds it taken waits twice as
   * long after each miss before it looks again: the holder then draws several times in a row
   * with the generator in its own cache rather than handing it over at every draw, which keeps
   * many threads drawing at once close to one thread's throughput.
   */
  private static boolean acquire(ByteBuffer lock) {
    if (WORD.compareAndSet(lock, 0, FREE, HELD)) {
      return true;
    }
    for (int pause = 1; pause <= MAX_PAUSE; pause <<= 1) {
      for (int i = 0; i < pause; i++) {
        Thread.onSpinWait();
      }
      if ((int) WORD.getOpaque(lock, 0) == FREE && WORD.compareAndSet(lock, 0, FREE, HELD)) {
        return true;
      }
    }
    return false;
  }
}
