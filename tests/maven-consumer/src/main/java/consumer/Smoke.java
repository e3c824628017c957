package consumer;

import com.corvane.core.util.jni.NativeChecksum;
import com.corvane.core.util.jni.NativeCypher;
import com.corvane.core.util.jni.NativeOSEnv;
import com.corvane.core.util.jni.NativeProcessMgt;
import com.corvane.core.util.jni.NativeRandNum;
import com.corvane.core.zkid.ZKID;

/**
 * Calls every class of qel.jar once, as an application depending on it would, and exits
 * with 1 on the first wrong answer.
 */
public final class Smoke {
  private Smoke() {}

  private static void check(boolean ok, String what) {
    if (!ok) {
      System.out.println("FAIL: " + what);
      System.exit(1);
    }
    System.out.println("ok: " + what);
  }

  public static void main(String[] args) {
    try (NativeChecksum sum = new NativeChecksum()) {
      check(sum.checksum("abc").equals("900150983cd24fb0d6963f7d28e17f72"), "checksum");
    }
    try (NativeCypher cypher = new NativeCypher()) {
      check(cypher.decrypt(cypher.encrypt("text")).equals("text"), "scrambling");
    }
    try (NativeRandNum rand = new NativeRandNum()) {
      int r = rand.limit(1, 6).rVal();
      check(r >= 1 && r <= 6, "random number " + r);
    }
    check("smoke".equals(NativeOSEnv.getNativeOSEnv("QEL_SMOKE")), "environment variable");
    String id = ZKID.getOne();
    check(id != null && ZKID.validateUUID(id), "identifier " + id);
    try (NativeProcessMgt p = new NativeProcessMgt()) {
      p.setProcessName("/bin/sh").setArguments("-c", "exit 3").runWithWait(true);
      check(p.runProcess() == 3, "process exit code");
    }
    if (args.length > 0 && args[0].equals("--logon-without-pam")) {
      // As root where libpam.so.0 is missing: the logon fails and says why.
      try (NativeProcessMgt p = new NativeProcessMgt()) {
        p.setProcessName("/bin/true").setUser("root", null, new char[] {'x'}).runWithWait(true);
        check(p.runProcess() == -1, "logon without PAM fails");
      }
    }
  }
}
