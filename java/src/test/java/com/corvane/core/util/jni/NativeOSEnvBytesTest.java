package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/**
 * Environment values whose bytes are not UTF-8. A Java program cannot put such bytes into an
 * environment, so one child JVM is started through the shell, which can.
 */
class NativeOSEnvBytesTest {
  /** Variable name, value as printf(1) octal escapes, the UTF-16 units Java must see. */
  private static final String[][] CASES = {
    {"QEL_BYTES_OVERLONG_NUL", "a\\300\\200b", "a\uFFFD\uFFFDb"},
    {"QEL_BYTES_SURROGATE", "\\355\\240\\200", "\uFFFD"},
    {"QEL_BYTES_SURROGATE_PAIR", "\\355\\240\\275\\355\\270\\200", "\uFFFD\uFFFD"},
    {"QEL_BYTES_CUT", "x\\342\\202", "x\uFFFD"},
    {"QEL_BYTES_FOUR_BYTE", "\\360\\237\\230\\200", "\uD83D\uDE00"},
    {"QEL_BYTES_STRAY", "\\377\\200ok", "\uFFFD\uFFFDok"},
  };

  /** The child: prints each named variable as NativeOSEnv and System.getenv see it. */
  public static final class Child {
    private Child() {}

    /**
     * Prints one line per name: the name, the native value's units and the JDK's.
     *
     * @param names the variables to read
     */
    public static void main(String[] names) {
      for (String name : names) {
        String ours = units(NativeOSEnv.getNativeOSEnv(name));
        System.out.println(name + " " + ours + " " + units(System.getenv(name)));
      }
    }
  }

  static String units(String s) {
    if (s == null) {
      return "null";
    }
    StringBuilder out = new StringBuilder();
    for (int i = 0; i < s.length(); i++) {
      out.append(i == 0 ? "" : ",").append(Integer.toHexString(s.charAt(i)));
    }
    return out.toString();
  }

  @Test
  void bytesThatAreNotUtf8ArriveAsTheJdkDecodesThem() throws Exception {
    // The shell sets the variables and then runs the child JVM, its "$@".
    StringBuilder script = new StringBuilder();
    for (String[] c : CASES) {
      script.append("export ").append(c[0]).append("=\"$(printf '").append(c[1]).append("')\"; ");
    }
    script.append("exec \"$@\"");
    List<String> command = new ArrayList<>(List.of("/bin/sh", "-c", script.toString(), "sh"));
    command.addAll(ChildJvm.command(List.of(),
        List.of(ChildJvm.location(NativeOSEnv.class), ChildJvm.location(Child.class)),
        Child.class));
    for (String[] c : CASES) {
      command.add(c[0]);
    }
    ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
    builder.environment().put("LC_ALL", "C.UTF-8");
    String output = run(builder);

    Map<String, String[]> seen = new LinkedHashMap<>();
    for (String line : output.split("\n")) {
      String[] fields = line.split(" ");
      if (fields.length == 3) {
        seen.put(fields[0], fields);
      }
    }
    assertFalse(output.contains("WARNING") || output.contains("JNI"), output);
    for (String[] c : CASES) {
      String[] fields = seen.get(c[0]);
      assertEquals(units(c[2]), fields == null ? output : fields[1], c[0]);
      assertEquals(fields[2], fields[1], c[0] + ": System.getenv");
    }
  }

  private static String run(ProcessBuilder builder) throws IOException, InterruptedException {
    Process p = builder.start();
    String output = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertEquals(0, p.waitFor(), output);
    return output;
  }
}
