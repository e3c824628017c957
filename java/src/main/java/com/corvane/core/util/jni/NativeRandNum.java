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
 * one that is never closed frees its engine once garbage collected. Methods are synchronized;
 * distinct instances draw concurrently. Every method throws {@link IllegalStateException}
 * after {@link #close()}.
 */
public final class NativeRandNum implements AutoCloseable {
  static {
    NativeLibrary.load();
  }

  private final NativeHandle handle;

  /**
   * Opens an engine with the default limits, seeding the shared generator if this is the
   * first use in the process.
   *
   * @throws OutOfMemoryError when the engine cannot be allocated
   */
  public NativeRandNum() {
    handle = new NativeHandle(this, "NativeRandNum", NativeRandNum::open, NativeRandNum::close);
  }

  /**
   * Sets both limits.
   *
   * @param lower the smallest value a draw yields
   * @param upper the exclusive upper limit; must exceed {@code lower} as unsigned values
   * @return this object
   */
  public synchronized NativeRandNum limit(int lower, int upper) {
    limit(handle.get("limit"), lower, upper);
    return this;
  }

  /**
   * Sets the lower limit.
   *
   * @param value the smallest value a draw yields; must be below the upper limit (unsigned)
   * @return this object
   */
  public synchronized NativeRandNum lower(int value) {
    lower(handle.get("lower"), value);
    return this;
  }

  /**
   * Sets the exclusive upper limit.
   *
   * @param value the upper limit; must exceed the lower limit (unsigned)
   * @return this object
   */
  public synchronized NativeRandNum upper(int value) {
    upper(handle.get("upper"), value);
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
  public synchronized int rVal() {
    return rVal(handle.get("rVal"));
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
    handle.close();
  }

  private static native int open();

  private static native void close(int h);

  private static native void limit(int h, int lower, int upper);

  private static native void lower(int h, int value);

  private static native void upper(int h, int value);

  private static native void seed(int h, boolean force);

  private static native int rVal(int h);
}
