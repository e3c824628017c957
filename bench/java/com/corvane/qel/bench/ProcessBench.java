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
      double[] run = usPerLaunch("qel runProcess (wait), " + PROGRAM, process::runProcess,
          "jdk ProcessBuilder start + waitFor, " + PROGRAM, () -> builder.start().waitFor());
      double ours = run[0];
      double jdk = run[1];
      System.out.printf("ratio qel/jdk: %.2f%n%n", ours / jdk);
      Figures.put("java/qel_runProcess", ours * 1e3);
      Figures.put("java/jdk_processBuilder", jdk * 1e3);

      // start() with all three streams piped, as ProcessBuilder pipes them by default.
      process
          .redirectInput(ProcessBuilder.Redirect.PIPE)
          .redirectOutput(ProcessBuilder.Redirect.PIPE)
          .redirectError(ProcessBuilder.Redirect.PIPE);
      double[] piped = usPerLaunch("qel start + waitFor, piped, " + PROGRAM,
          () -> closed(process.start()), "jdk ProcessBuilder start + waitFor, piped, " + PROGRAM,
          () -> closed(builder.start()));
      double started = piped[0];
      double jdkPiped = piped[1];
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

  /**
   * Medians over the rounds of the mean microseconds per launch of a and of b, timed in
   * alternating rounds so that a busy stretch of the machine hits both; every launch must exit
   * 0.
   */
  private static double[] usPerLaunch(String nameA, Launch a, String nameB, Launch b)
      throws Exception {
    for (int i = 0; i < LAUNCHES / 4; i++) {
      check(a.once());  // warm-up
      check(b.once());
    }
    double[] resultsA = new double[ROUNDS];
    double[] resultsB = new double[ROUNDS];
    for (int r = 0; r < ROUNDS; r++) {
      resultsA[r] = usPerLaunchOnce(a);
      resultsB[r] = usPerLaunchOnce(b);
    }
    double[] medians = new double[2];
    String[] names = {nameA, nameB};
    double[][] results = {resultsA, resultsB};
    for (int k = 0; k < 2; k++) {
      Arrays.sort(results[k]);
      medians[k] = results[k][ROUNDS / 2];
      System.out.printf("%-44s %10.1f us/launch (%d launches x %d rounds)%n", names[k],
          medians[k], LAUNCHES, ROUNDS);
    }
    return medians;
  }

  private static double usPerLaunchOnce(Launch launch) throws Exception {
    long t0 = System.nanoTime();
    for (int i = 0; i < LAUNCHES; i++) {
      check(launch.once());
    }
    return (System.nanoTime() - t0) / 1e3 / LAUNCHES;
  }

  private static void check(int exitCode) {
    if (exitCode != 0) {
      throw new AssertionError(PROGRAM + " exited with " + exitCode);
    }
  }
}
