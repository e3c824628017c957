package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeCypher;
import com.corvane.core.util.jni.NativeLibrary;
import java.io.PrintStream;
import java.util.List;

/** {@code qel demo}: a short tour of every service, through the Java classes. */
final class Demo implements Qel.Command {
  @Override
  public String usage() {
    return "demo";
  }

  @Override
  public String summary() {
    return "a short tour of every service";
  }

  @Override
  public int run(List<String> args, PrintStream out) {
    out.println("qelNative tour");
    scrambling(out);
    out.println();
    out.println("native library: " + NativeLibrary.loadedFrom());
    return 0;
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
