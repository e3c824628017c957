package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.logging.Handler;
import java.util.logging.Level;
import java.util.logging.LogRecord;
import java.util.logging.Logger;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Reports in java.util.logging, and texts from the jar, in a JVM with the jar alone. */
class ReportsToLoggerTest {
  /** Makes an error report, an assertion report and trace lines; logs records to args[0]. */
  public static final class Child {
    public static void main(String[] args) throws Exception {
      List<String> records = new ArrayList<>();
      Logger logger = Logger.getLogger(NativeSettings.LOGGER_NAME);
      logger.setUseParentHandlers(false);
      logger.setLevel(Level.ALL);
      Thread main = Thread.currentThread();
      logger.addHandler(new Handler() {
        @Override
        public void publish(LogRecord r) {
          records.add(r.getLevel() + "|" + (Thread.currentThread() == main) + "|" + r.getMessage());
        }

        @Override
        public void flush() {}

        @Override
        public void close() {}
      });
      try (NativeProcessMgt p = new NativeProcessMgt()) {
        p.setProcessName("/nonexistent/qel-missing-program").runWithWait(true);
        NativeSettings.setTrace(true);
        records.add("exit " + p.runProcess());
        NativeSettings.setTrace(false);
      }
      try (NativeChecksum md5 = new NativeChecksum()) {
        md5.update("x");  // while idle: an assertion report
      }
      Files.write(Paths.get(args[0]), records, StandardCharsets.UTF_8);
    }
  }

  // Runs Child with the jar alone and no installation; returns {stdout, stderr, records}.
  private static String[] runChild(Path dir, String... options) throws Exception {
    String jar = System.getProperty("qel.test.jar", ChildJvm.location(NativeSettings.class));
    List<String> command = ChildJvm.command(List.of(options),
        List.of(jar, ChildJvm.location(Child.class)), Child.class);
    command.add(dir.resolve("records").toString());
    ProcessBuilder builder = new ProcessBuilder(command)
        .redirectOutput(dir.resolve("out").toFile()).redirectError(dir.resolve("err").toFile());
    builder.environment().remove("ZKHome");
    builder.environment().keySet().removeIf(k -> k.startsWith("QEL_"));
    Process child = builder.start();
    assertEquals(0, child.waitFor(), Files.readString(dir.resolve("err")));
    return new String[] {Files.readString(dir.resolve("out")), Files.readString(dir.resolve("err")),
        Files.readString(dir.resolve("records"))};
  }

  @Test
  void loggerRouteLeavesTheStandardStreamsEmpty(@TempDir Path dir) throws Exception {
    String[] got = runChild(dir, "-Dqel.reports=logger");
    assertEquals("", got[0], "stdout");
    assertEquals("", got[1], "stderr");
    String records = got[2];
    // On the calling thread, at the documented levels, with class and method names.
    assertTrue(records.contains("SEVERE|true|ProcessMgt.executeProc: ")
        && records.contains("/nonexistent/qel-missing-program could not be started"), records);
    assertTrue(records.contains("WARNING|true|Assertion failed: file \"w:\\CPP\\Src\\core"
        + "\\qelLib\\QelDigest\", line 116: Can't update digest before initialize."), records);
    assertTrue(records.matches("(?s).*FINE\\|true\\|\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\|.*"), records);
    assertTrue(records.contains("exit -1"), records);
    assertFalse(records.contains("String File"), records);
  }

  @Test
  void jarAloneGivesTheTextsWithoutAMissingFilesReport(@TempDir Path dir) throws Exception {
    String[] got = runChild(dir);
    assertTrue(got[0].contains("/nonexistent/qel-missing-program could not be started"), got[0]);
    assertFalse(got[0].contains("Failed to open any String File"), got[0]);
    assertTrue(got[1].contains("Assertion failed"), got[1]);
  }
}
