package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeChecksum;
import com.corvane.core.util.jni.NativeCypher;
import com.corvane.core.util.jni.NativeLibrary;
import com.corvane.core.util.jni.NativeOSEnv;
import com.corvane.core.util.jni.NativeProcessMgt;
import com.corvane.core.util.jni.NativeRandNum;
import com.corvane.core.zkid.ZKID;
import java.io.PrintStream;
import java.util.concurrent.Callable;
import picocli.CommandLine.Command;
import picocli.CommandLine.ParentCommand;

/** {@code qel demo}: a short tour of every service, through the Java classes. */
@Command(name = "demo", description = "A short tour of every service.")
final class Demo implements Callable<Integer> {
  @ParentCommand private Qel qel;

  @Override
  public Integer call() {
    PrintStream out = qel.out();
    out.println("qelNative tour");
    scrambling(out);
    checksums(out);
    randomNumbers(out);
    identifiers(out);
    processes(out);
    out.println();
    out.println("native library: " + NativeLibrary.loadedFrom());
    return 0;
  }

  private static void checksums(PrintStream out) {
    out.println();
    out.println("== MD5 checksums ==");
    try (NativeChecksum md5 = new NativeChecksum()) {
      out.println("md5(\"abc\"):        " + md5.checksum("abc"));
      out.println("short form:        " + md5.shortChecksum("abc"));
      md5.initUpdate().update("answer=").update(42).update(42L).update(4.2).endUpdate();
      out.println("streamed text+int+long+double: " + md5.checksum());
      md5.setSecure(true);
      out.println("secure (built-in key): " + md5.checksum("abc"));
    }
  }

  private static void identifiers(PrintStream out) {
    out.println();
    out.println("== Identifiers and environment ==");
    String id = ZKID.getOne();
    byte[] gid = ZKID.gidFromString(id);
    out.println("new identifier:  " + id);
    out.println("as GID bytes:    " + Hex.of(gid, gid.length));
    out.println("back to text:    " + ZKID.stringFromGID(gid));
    out.println("hash code:       " + ZKID.getHashCode(gid));
    out.println("three more:      " + String.join(" ", ZKID.getMany(3)));
    out.println("HOME:            " + NativeOSEnv.getNativeOSEnv("HOME"));
    if (!System.getProperty("qel.paths.tool", "").isEmpty()) {
      out.print(IdentityCommands.paths());
    }
  }

  private static void processes(PrintStream out) {
    out.println();
    out.println("== Starting programs (executed directly: no shell, no PATH search) ==");
    try (NativeProcessMgt p = new NativeProcessMgt()) {
      int code = p.setProcessName("/bin/sh").setArguments("-c", "exit 3").runProcess();
      out.println("/bin/sh -c \"exit 3\":          exit code " + code + ", " + p.getState());
      long t0 = System.nanoTime();
      code = p.setProcessName("/bin/sleep").setArguments("5").setTimeLimit(200).runProcess();
      long ms = (System.nanoTime() - t0) / 1_000_000;
      out.println("/bin/sleep 5, 200 ms limit: exit code " + code + ", " + p.getState()
          + ", ended after " + ms + " ms");
    }
  }

  private static void randomNumbers(PrintStream out) {
    out.println();
    out.println("== Random numbers (one generator shared by the process) ==");
    try (NativeRandNum dice = new NativeRandNum(); NativeRandNum coin = new NativeRandNum()) {
      dice.limit(1, 7);
      coin.limit(0, 2);
      StringBuilder rolls = new StringBuilder();
      for (int i = 0; i < 10; i++) {
        rolls.append(dice.rVal()).append(' ');
      }
      out.println("ten dice:  " + rolls.toString().trim());
      StringBuilder flips = new StringBuilder();
      for (int i = 0; i < 10; i++) {
        flips.append(coin.rVal() == 0 ? "H" : "T");
      }
      out.println("ten coins: " + flips);
    }
  }

  private static void scrambling(PrintStream out) {
    out.println();
    out.println("== Scrambling (reversible obfuscation, not encryption) ==");
    try (NativeCypher cypher = new NativeCypher()) {
      String text = "Grüße from qelNative \\ ^ ~";
      byte[] form = cypher.encrypt(text);
      out.println("text:            " + text);
      out.println("scrambled (hex): " + CypherCommands.hex(form));
      out.println("restored:        " + cypher.decrypt(form));

      String password = "s3cret!";
      byte[] pw = cypher.encryptPw(password);
      out.println("password:        " + password);
      out.println("password form:   " + CypherCommands.hex(pw) + " (" + pw.length + " bytes)");
      out.println("restored:        " + cypher.decryptPw(pw));

      byte[] pair = cypher.encryptUnPw("alice", password);
      try (NativeCypher other = new NativeCypher()) {
        other.decryptUnPw(pair);
        out.println("pair form:       " + CypherCommands.hex(pair));
        out.println("read by another engine: user=" + other.userName()
            + " password=" + other.password());
      }
      out.println("erased:          " + cypher.erasePw(password));
    }
  }
}
