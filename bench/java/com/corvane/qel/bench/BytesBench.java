package com.corvane.qel.bench;

import com.corvane.core.util.jni.NativeChecksum;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Arrays;
import java.util.Random;

/** NativeChecksum.checksum(byte[]) against MessageDigest.digest of the same bytes. */
final class BytesBench {
  private BytesBench() {}

  static void run() throws NoSuchAlgorithmException {
    System.out.println("== NativeChecksum.checksum(byte[]) vs MessageDigest.digest ==");
    MessageDigest md = MessageDigest.getInstance("MD5");
    try (NativeChecksum md5 = new NativeChecksum()) {
      for (int size : new int[] {64, 4096, 1 << 20}) {
        byte[] data = new byte[size];
        new Random(size).nextBytes(data);
        final int n =
            Figures.ops(size < 100 ? 1_000_000 : Math.max(50, (200 << 20) / size / 2));
        double[] t = JniBench.pairedRatio("qel checksum(byte[]), " + JniBench.label(size),
            "jdk MessageDigest.digest, " + JniBench.label(size),
            "ratio qel / jdk, bytes, " + JniBench.label(size), n, () -> {
              long h = 0;
              for (int i = 0; i < n; i++) {
                h += md5.checksum(data).hashCode();
              }
              return h;
            }, () -> {
              long h = 0;
              for (int i = 0; i < n; i++) {
                h += Arrays.hashCode(md.digest(data));
              }
              return h;
            });
        String key = JniBench.label(size).replace(" ", "");
        Figures.put("java/qel_checksum_bytes/" + key, t[0]);
        Figures.put("java/jdk_md5_bytes/" + key, t[1]);
      }
    }
  }
}
