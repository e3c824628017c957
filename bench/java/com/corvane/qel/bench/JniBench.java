package com.corvane.qel.bench;

import com.corvane.core.util.jni.NativeChecksum;
import com.corvane.core.util.jni.NativeRandNum;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import com.corvane.core.zkid.ZKID;
import java.util.Arrays;
import java.util.UUID;
import java.util.function.LongSupplier;

/**
 * Java-side benchmarks of the native classes against their JDK peers, in one run: plain
 * System.nanoTime loops, a warm-up, several rounds, the median reported.
 */
public final class JniBench {
  private static final int ROUNDS = Figures.rounds(7);
  private static volatile Object sink;

  private JniBench() {}

  /** Runs every benchmark, or those whose name contains args[0]. */
  public static void main(String[] args) throws Exception {
    String filter = args.length > 0 ? args[0] : "";
    if ("checksum".contains(filter) || filter.isEmpty()) {
      checksums();
    }
    if ("bytes".contains(filter) || filter.isEmpty()) {
      BytesBench.run();
    }
    if ("random".contains(filter) || filter.isEmpty()) {
      random();
    }
    if ("uuid".contains(filter) || filter.isEmpty()) {
      identifiers();
    }
    if ("process".contains(filter) || filter.isEmpty()) {
      ProcessBench.run();
    }
  }

  /** Median nanoseconds per operation of body, which runs ops operations per call. */
  static double nsPerOp(String name, long ops, LongSupplier body) {
    warmUp(body);
    double[] results = new double[ROUNDS];
    for (int r = 0; r < ROUNDS; r++) {
      long t0 = System.nanoTime();
      sink = body.getAsLong();
      results[r] = (System.nanoTime() - t0) / (double) ops;
    }
    Arrays.sort(results);
    double median = results[ROUNDS / 2];
    System.out.printf("%-44s %10.1f ns/op%n", name, median);
    return median;
  }

  /**
   * Runs the bodies until the JIT has compiled them: three rounds at least, and for 0.3 s, so
   * that a short run (fewer operations per round) still times compiled code.
   */
  static void warmUp(LongSupplier... bodies) {
    final long until = System.nanoTime() + 300_000_000L;
    int rounds = 0;
    do {
      for (LongSupplier body : bodies) {
        sink = body.getAsLong();
      }
      rounds++;
    } while (rounds < 3 || System.nanoTime() - until < 0);
  }

  static String jdkHex(MessageDigest md, String s) {
    byte[] d = md.digest(s.getBytes(StandardCharsets.UTF_8));
    char[] out = new char[32];
    final char[] digits = "0123456789abcdef".toCharArray();
    for (int i = 0; i < 16; i++) {
      out[2 * i] = digits[(d[i] >> 4) & 0xF];
      out[2 * i + 1] = digits[d[i] & 0xF];
    }
    return new String(out);
  }

  /**
   * NativeChecksum.checksum(String) against MessageDigest + hex of the string's UTF-8 bytes.
   * The two run in alternating rounds after a shared warm-up, so drift on a busy machine hits
   * both; the ratio printed is the median of the per-round ratios.
   */
  static void checksums() throws NoSuchAlgorithmException {
    System.out.println("== NativeChecksum.checksum(String) vs MessageDigest + hex ==");
    MessageDigest md = MessageDigest.getInstance("MD5");
    try (NativeChecksum md5 = new NativeChecksum()) {
      for (int size : new int[] {3, 4096, 1 << 20}) {
        String text = "abcdefghijklmnopqrstuvwxyz".repeat(size / 26 + 1).substring(0, size);
        if (!md5.checksum(text).equals(jdkHex(md, text))) {
          throw new AssertionError("digests differ");
        }
        final int n = Figures.ops(size < 100 ? 1_000_000 : Math.max(50, (200 << 20) / size / 2));
        LongSupplier ours = () -> {
          long h = 0;
          for (int i = 0; i < n; i++) {
            h += md5.checksum(text).hashCode();
          }
          return h;
        };
        LongSupplier jdk = () -> {
          long h = 0;
          for (int i = 0; i < n; i++) {
            h += jdkHex(md, text).hashCode();
          }
          return h;
        };
        double[] t = pairedRatio("qel checksum, " + label(size),
            "jdk MessageDigest + hex, " + label(size), "ratio qel / jdk, " + label(size), n, ours,
            jdk);
        String key = label(size).replace(" ", "");
        Figures.put("java/qel_checksum/" + key, t[0]);
        Figures.put("java/jdk_md5_hex/" + key, t[1]);
      }
    }
  }

  static String label(int size) {
    return size >= 1 << 20 ? (size >> 20) + " MiB" : size >= 1024 ? (size >> 10) + " KiB"
        : size + " B";
  }

  /**
   * Times a and b in alternating rounds; prints both medians and the median ratio a/b, and
   * returns the two medians.
   */
  static double[] pairedRatio(
      String nameA, String nameB, String ratioName, long ops, LongSupplier a, LongSupplier b) {
    warmUp(a, b);
    final int rounds = 2 * ROUNDS + 1;
    double[] ta = new double[rounds];
    double[] tb = new double[rounds];
    double[] ratio = new double[rounds];
    for (int r = 0; r < rounds; r++) {
      long t0 = System.nanoTime();
      sink = a.getAsLong();
      long t1 = System.nanoTime();
      sink = b.getAsLong();
      long t2 = System.nanoTime();
      ta[r] = (t1 - t0) / (double) ops;
      tb[r] = (t2 - t1) / (double) ops;
      ratio[r] = ta[r] / tb[r];
    }
    Arrays.sort(ta);
    Arrays.sort(tb);
    Arrays.sort(ratio);
    System.out.printf("%-44s %10.1f ns/op%n", nameA, ta[rounds / 2]);
    System.out.printf("%-44s %10.1f ns/op%n", nameB, tb[rounds / 2]);
    System.out.printf("%-44s %10.3f (rounds from %.3f to %.3f)%n%n", ratioName,
        ratio[rounds / 2], ratio[0], ratio[rounds - 1]);
    return new double[] {ta[rounds / 2], tb[rounds / 2]};
  }

  static void identifiers() {
    System.out.println("== ZKID vs java.util.UUID.randomUUID().toString() ==");
    final int n = Figures.ops(100_000);
    double many = nsPerOp("ZKID.getMany(100000), per identifier", n, () -> {
      return ZKID.getMany(n).length;
    });
    double one = nsPerOp("ZKID.getOne() loop", n, () -> {
      long h = 0;
      for (int i = 0; i < n; i++) {
        h += ZKID.getOne().hashCode();
      }
      return h;
    });
    double jdk = nsPerOp("UUID.randomUUID().toString() loop", n, () -> {
      long h = 0;
      for (int i = 0; i < n; i++) {
        h += UUID.randomUUID().toString().hashCode();
      }
      return h;
    });
    System.out.printf("identifiers per second: getMany %.2fM, getOne %.2fM, JDK %.2fM%n",
        1e3 / many, 1e3 / one, 1e3 / jdk);
    System.out.printf("rate ratios vs JDK: getMany %.2f, getOne %.2f%n%n", jdk / many, jdk / one);
    Figures.put("java/zkid_getMany", many);
    Figures.put("java/zkid_getOne", one);
    Figures.put("java/jdk_uuid_toString", jdk);
  }

  static void random() throws InterruptedException {
    System.out.println("== NativeRandNum.rVal vs java.util.Random.nextInt(bound) ==");
    final int n = Figures.ops(5_000_000);
    try (NativeRandNum r = new NativeRandNum()) {
      Figures.put("java/qel_rVal/1_thread", nsPerOp("rVal, one thread", n, () -> {
        long s = 0;
        for (int i = 0; i < n; i++) {
          s += r.rVal();
        }
        return s;
      }));
    }
    java.util.Random jdk = new java.util.Random();
    Figures.put("java/jdk_random_nextInt/1_thread", nsPerOp("Random.nextInt(1000), one thread", n,
        () -> {
          long s = 0;
          for (int i = 0; i < n; i++) {
            s += jdk.nextInt(1000);
          }
          return s;
        }));
    for (int threads : new int[] {2, 8}) {
      Figures.put("java/qel_rVal/" + threads + "_threads", drawsInThreads(threads, n));
    }
    System.out.println();
  }

  /** Median wall time per draw while threads threads draw n values each, own engine each. */
  static double drawsInThreads(int threadCount, int n) throws InterruptedException {
    double[] results = new double[ROUNDS];
    for (int round = 0; round < ROUNDS + 1; round++) {
      Thread[] threads = new Thread[threadCount];
      long t0 = System.nanoTime();
      for (int t = 0; t < threads.length; t++) {
        threads[t] = new Thread(() -> {
          try (NativeRandNum own = new NativeRandNum()) {
            long s = 0;
            for (int i = 0; i < n; i++) {
              s += own.rVal();
            }
            sink = s;
          }
        });
        threads[t].start();
      }
      for (Thread t : threads) {
        t.join();
      }
      if (round > 0) {
        results[round - 1] = (System.nanoTime() - t0) / ((double) threadCount * n);
      }
    }
    Arrays.sort(results);
    System.out.printf("%-44s %10.1f ns/op (wall time per draw, all threads)%n",
        "rVal, " + threadCount + " threads with own engines", results[ROUNDS / 2]);
    return results[ROUNDS / 2];
  }
}
