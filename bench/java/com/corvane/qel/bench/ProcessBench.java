package com.corvane.qel.bench;

import com.corvane.core.util.jni.NativeProcessMgt;
import java.io.IOException;
import java.util.Arrays;

/**
 * Launch cost: a waiting {@link NativeProcessMgt#runProcess()} of /bin/true beside {@code new
 * ProcessBuilder("/bin/true").start().waitFor()}, after a warm-up, in several rounds; the
 * median mean per launch is reported. Before that, what one engine costs to open and close.
 */
public final class ProcessBench {
  private static final int LAUNCHES = Figures.SHORT ? 20 : 200;
  private static final int ROUNDS = Figures.rounds(5);
  private static final String PROGRAM = "/bin/true";

  private ProcessBench() {}

  /** Runs the comparison on its own. */
  public static void main(String[] args) throws Exception {
    run();
  }

  interface Launch {
    int once() throws IOException, InterruptedException;
  }

  static void run() throws Exception {
    int opens = Figures.SHORT ? 200 : 5000;
    Figures.put("java/qel_processMgt_open",
        JniBench.nsPerOp("new NativeProcessMgt() + close()", opens, () -> {
          long s = 0;
          for (int i = 0; i < opens; i++) {
            try (NativeProcessMgt p = new NativeProcessMgt()) {
              s += p.hashCode();
            }
          }
          return s;
        }));
    System.out.println("== NativeProcessMgt.runProcess vs ProcessBuilder.start().waitFor() ==");
    try (NativeProcessMgt process = new NativeProcessMgt()) {
      process.setProcessName(PROGRAM);
      ProcessBuilder builder = new ProcessBuilder(PROGRAM);
      double ours = usPerLaunch("qel runProcess (wait), " + PROGRAM, process::runProcess);
      double jdk = usPerLaunch("jdk ProcessBuilder start + waitFor, " + PROGRAM,
          () -> builder.start().waitFor());
      System.out.printf("ratio qel/jdk: %.2f%n%n", ours / jdk);
      Figures.put("java/qel_runProcess", ours * 1e3);
      Figures.put("java/jdk_processBuilder", jdk * 1e3);

      // start() with all three streams piped, as ProcessBuilder pipes them by default.
      process
          .redirectInput(ProcessBuilder.Redirect.PIPE)
          .redirectOutput(ProcessBuilder.Redirect.PIPE)
          .redirectError(ProcessBuilder.Redirect.PIPE);
      double started = usPerLaunch("qel start + waitFor, piped, " + PROGRAM,
          () -> closed(process.start()));
      double jdkPiped = usPerLaunch("jdk ProcessBuilder start + waitFor, piped, " + PROGRAM,
          () -> closed(builder.start()));
      System.out.printf("ratio qel/jdk: %.2f%n%n", started / jdkPiped);
      Figures.put("java/qel_start_piped", started * 1e3);
      Figures.put("java/jdk_start_piped", jdkPiped * 1e3);
    }
  }

  /** Waits for p and closes its three streams, as a careful caller does. */
  private static int closed(Process p) throws IOException, InterruptedException {
    int code = p.waitFor();
    p.getOutputStream().close();
    p.getInputStream().close();
    p.getErrorStream().close();
    return code;
  }

  /** Median over the rounds of the mean microseconds per launch; every launch must exit 0. */
  private static double usPerLaunch(String name, Launch launch) throws Exception {
    for (int i = 0; i < LAUNCHES / 4; i++) {
      check(launch.once());  // warm-up
    }
    double[] results = new double[ROUNDS];
    for (int r = 0; r < ROUNDS; r++) {
      long t0 = System.nanoTime();
      for (int i = 0; i < LAUNCHES; i++) {
        check(launch.once());
      }
      results[r] = (System.nanoTime() - t0) / 1e3 / LAUNCHES;
    }
    Arrays.sort(results);
    double median = results[ROUNDS / 2];
    System.out.printf("%-44s %10.1f us/launch (%d launches x %d rounds)%n", name, median,
        LAUNCHES, ROUNDS);
    return median;
  }

  private static void check(int exitCode) {
    if (exitCode != 0) {
      throw new AssertionError(PROGRAM + " exited with " + exitCode);
    }
  }
}
