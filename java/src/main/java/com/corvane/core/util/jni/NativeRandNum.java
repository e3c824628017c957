package com.corvane.core.util.jni;

/**
 * Bounded pseudo-random integers from one generator shared by the whole process.
 *
 * <p>Every instance draws from the same subtractive (lagged Fibonacci) generator, seeded from
 * the clock once per process; each instance keeps its own limits. A draw lies in {@code
 * [lower, upper - 1]}. Limits are compared and computed as <em>unsigned</em> 32-bit values,
 * and the draw is returned as the {@code int} with the same bits: the defaults (lower 0,
 * upper 0xFFFFFFFF) give any {@code int} except -1.
 *
 * <p>Setting limits with {@code upper <= lower} (unsigned) is a misuse: the library prints
 * an assertion report on the standard error stream and keeps the limits as given. With both
 * limits equal every draw returns the lower limit.
 *
 * <p>This generator is neither cryptographically strong nor statistically excellent; it
 * exists for callers that must share one reproducible-per-second sequence. Use {@link
 * java.security.SecureRandom} for secrets.
 *
 * <p>An instance owns one native engine: close it when done (it is {@link AutoCloseable});
 * one that is never closed frees its engine once garbage collected. Every method is safe to
 * call from any thread and throws {@link IllegalStateException} after {@link #close()}. {@link
 * #rVal()} takes no lock of its own: it draws from the shared generator in place, under the
 * generator's lock, with no call into the native library, so any number of threads draw
 * concurrently from one instance or many.
 */
public final class NativeRandNum implements AutoCloseable {
  static {
    NativeLibrary.load();
  }

  private final NativeHandle handle;

  /**
   * The engine's limits as it stored them: lower in the high half, upper in the low half.
   * Written under this object's monitor after each limit setting, read by {@link #rVal()}.
   */
  private volatile long limits;

  /** Set by {@link #close()}; {@link #rVal()} reads it instead of taking the monitor. */
  private volatile boolean closed;

  /**
   * Opens an engine with the default limits, seeding the shared generator if this is the
   * first use in the process.
   *
   * @throws OutOfMemoryError when the engine cannot be allocated
   */
  public NativeRandNum() {
    handle = new NativeHandle(this, "NativeRandNum", NativeRandNum::open, NativeRandNum::close);
    limits = limits(handle.get("limits"));
  }

  /**
   * Sets both limits.
   *
   * @param lower the smallest value a draw yields
   * @param upper the exclusive upper limit; must exceed {@code lower} as unsigned values
   * @return this object
   */
  public synchronized NativeRandNum limit(int lower, int upper) {
    limits = limit(handle.get("limit"), lower, upper);
    return this;
  }

  /**
   * Sets the lower limit.
   *
   * @param value the smallest value a draw yields; must be below the upper limit (unsigned)
   * @return this object
   */
  public synchronized NativeRandNum lower(int value) {
    limits = lower(handle.get("lower"), value);
    return this;
  }

  /**
   * Sets the exclusive upper limit.
   *
   * @param value the upper limit; must exceed the lower limit (unsigned)
   * @return this object
   */
  public synchronized NativeRandNum upper(int value) {
    limits = upper(handle.get("upper"), value);
    return this;
  }

  /**
   * Reseeds the shared generator from the clock (whole seconds), for every instance.
   * Reseeding twice within one second restarts the same sequence.
   *
   * @param force {@code true} to reseed; {@code false} seeds only a never-seeded generator
   * @return this object
   */
  public synchronized NativeRandNum seed(boolean force) {
    seed(handle.get("seed"), force);
    return this;
  }

  /**
   * Draws one value within this instance's limits.
   *
   * @return the draw, as the {@code int} with the bits of the unsigned value
   */
  public int rVal() {
    long stored = limits;
    if (closed) {
      handle.get("rVal");  // throws
    }
    int lower = (int) (stored >>> 32);
    int range = (int) stored - lower;
    return range == 0 ? lower : lower + Integer.remainderUnsigned(SharedGenerator.next(), range);
  }

  /**
   * Whether this engine is still open.
   *
   * @return {@code false} after {@link #close()}
   */
  public synchronized boolean isOpen() {
    return handle.isOpen();
  }

  /** Frees the native engine. Closing again does nothing. */
  @Override
  public synchronized void close() {
    closed = true;
    handle.close();
  }

  private static native int open();

  private static native void close(int h);

  private static native long limits(int h);

  private static native long limit(int h, int lower, int upper);

  private static native long lower(int h, int value);

  private static native long upper(int h, int value);

  private static native void seed(int h, boolean force);

  /** The next word of the shared generator, drawn under its lock by the library. */
  static native int nextShared();

  /** The shared generator's words (see {@link SharedGenerator}). */
  static native java.nio.ByteBuffer sharedGenerator();

  /** The word of the generator's lock, or null when it cannot be taken from Java. */
  static native java.nio.ByteBuffer sharedLock();

  /** Wakes a thread asleep on the generator's lock, after a release that found one. */
  static native void wakeAfterSharedRelease();
}
