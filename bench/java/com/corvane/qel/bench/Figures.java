package com.corvane.qel.bench;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/**
 * The figures scripts/bench.sh turns into its table: "key nanoseconds" lines appended to the
 * file named by QEL_BENCH_FIGURES (nothing when it is unset). QEL_BENCH_SHORT set and not
 * empty asks for short runs: fewer operations and rounds, figures only roughly right.
 */
final class Figures {
  static final boolean SHORT = !System.getenv().getOrDefault("QEL_BENCH_SHORT", "").isEmpty();

  private Figures() {}

  /** Records one figure under key (no blanks), in nanoseconds per operation. */
  static synchronized void put(String key, double ns) {
    String file = System.getenv("QEL_BENCH_FIGURES");
    if (file == null || file.isEmpty()) {
      return;
    }
    try {
      Files.write(Path.of(file), String.format(java.util.Locale.ROOT, "%s %.3f%n", key, ns).getBytes(StandardCharsets.UTF_8),
          StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    } catch (IOException e) {
      throw new java.io.UncheckedIOException(e);
    }
  }

  /** The operation count to use for a run that does full operations in full mode. */
  static int ops(int full) {
    return SHORT ? Math.max(1, full / 50) : full;
  }

  /** The number of timed rounds. */
  static int rounds(int full) {
    return SHORT ? Math.min(full, 3) : full;
  }
}
